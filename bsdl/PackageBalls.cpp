#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bsdl/BScanParser.h"
#include "bsdl/BsdlText.h"
#include "bsdl/PinMapString.h"

// Grid-array packages name their balls by row letters and a column number;
// the reader numbers them by sorting the balls of the selected pin map: the
// highest column first, and within a column the rows in letter order (a
// shorter row text first). Numbered packages keep the numbers they write.

namespace {

struct Ball {
    std::string row;     // the letters, upper case
    unsigned column = 0; // the number the digits make
};

// The ball a pin name stands for: its letters in order and the number of its
// digits in order, other characters dropped, so that A01 and A1 (and 1A) are
// one ball. False when the name holds no letter.
bool ToBall(std::string_view pin, Ball& ball)
{
    ball = Ball();
    for (char c : pin) {
        if (bsdl::IsLetter(c))
            ball.row += bsdl::UpperAscii(c);
        else if (bsdl::IsDigit(c) && ball.column < 100000000u)
            ball.column = ball.column * 10 + static_cast<unsigned>(c - '0');
    }
    return !ball.row.empty();
}

std::string BallName(const Ball& ball)
{
    return ball.row + std::to_string(ball.column);
}

bool NumbersBefore(const Ball& a, const Ball& b)
{
    if (a.column != b.column)
        return a.column > b.column;
    if (a.row.size() != b.row.size())
        return a.row.size() < b.row.size();
    return a.row < b.row;
}

} // namespace

// Numbers the balls of the pin map that the reading will use: the
// PIN_MAP_STRING constant that PHYSICAL_PIN_MAP names, or the first one when
// it names none. A package whose first pin is a number needs no ball list.
int BScanParser::ReadPackageDB(const char* fileName)
{
    bsdl::BsdlSource source;
    return ReadPackageDB(fileName, source);
}

// The file is read into source, which the statement pass can then walk again.
int BScanParser::ReadPackageDB(const char* fileName, bsdl::BsdlSource& source)
{
    m_package.reset();
    m_ballPlace.clear();
    m_pinMapName.clear();
    if (fileName == nullptr || *fileName == '\0' || !source.Open(fileName))
        return bsdl::kPackageFile;

    std::string selected;   // PHYSICAL_PIN_MAP
    std::string firstName;
    std::string firstValue;
    std::string chosenValue;
    bool chosen = false;
    bsdl::Statement statement;
    // Only the generic clause and the constants matter here.
    const auto wanted = [](std::string_view word) {
        return bsdl::EqualsNoCase(word, "entity") || bsdl::EqualsNoCase(word, "generic") ||
               bsdl::EqualsNoCase(word, "constant");
    };
    while (!chosen && source.NextStatement(statement, wanted) == 0) {
        const std::string& text = statement.text;
        const std::string word = bsdl::FirstWord(text);
        if (bsdl::EqualsNoCase(word, "end"))
            break;
        if (bsdl::EqualsNoCase(word, "entity") || bsdl::EqualsNoCase(word, "generic")) {
            const std::size_t at = bsdl::FindWord(text, "PHYSICAL_PIN_MAP");
            const std::size_t open = at == std::string::npos ? at : text.find('"', at);
            const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
            if (close != std::string::npos)
                selected = std::string(bsdl::Trim(std::string_view(text).substr(open + 1, close - open - 1)));
            continue;
        }
        if (!bsdl::EqualsNoCase(word, "constant"))
            continue;
        const std::size_t assign = text.find(":=");
        if (assign == std::string::npos)
            continue;
        const std::string_view header = std::string_view(text).substr(0, assign);
        std::size_t at = 0;
        bsdl::FirstWord(header, &at);
        const std::string name = bsdl::FirstWord(header.substr(at));
        const std::size_t colon = header.find(':');
        if (colon == std::string::npos || !bsdl::EqualsNoCase(bsdl::FirstWord(header.substr(colon + 1)), "PIN_MAP_STRING"))
            continue;
        if (!selected.empty() && bsdl::EqualsNoCase(name, selected)) {
            m_pinMapName = name;
            chosenValue = bsdl::StringValue(statement, assign + 2);
            chosen = true;
        } else if (firstName.empty()) {
            firstName = name;
            firstValue = bsdl::StringValue(statement, assign + 2);
        }
    }
    if (!chosen) {
        m_pinMapName = firstName;
        chosenValue.swap(firstValue);
    }
    if (!m_pinMapName.empty())
        RecordBalls(chosenValue);
    return 0;
}

void BScanParser::RecordBalls(const std::string& value)
{
    std::vector<Ball> balls;
    bool grid = false;
    bool numbered = false;
    Ball ball;
    bsdl::ForEachPin(value, [&](std::string_view, int, std::string_view pin) {
        if (numbered)
            return;
        const bool hasLetter = ToBall(pin, ball);
        if (!hasLetter && !grid) {
            numbered = true;
            return;
        }
        grid = true;
        balls.push_back(ball);
    });
    if (numbered || !grid)
        return;
    std::sort(balls.begin(), balls.end(), NumbersBefore);
    auto package = std::make_unique<BPackagePinList>();
    package->SetName(bsdl::LowerCopy(m_pinMapName).c_str());
    for (const Ball& b : balls) {
        const std::string name = BallName(b);
        if (m_ballPlace.emplace(name, package->GetBallCount() + 1).second)
            package->AddBallName(name.c_str());
    }
    m_package = std::move(package);
}

int BScanParser::MapPinNametoPinNumber(const char* pin)
{
    if (pin == nullptr)
        return bsdl::kNoPinName;
    if (m_package != nullptr) {
        Ball ball;
        ToBall(std::string_view(pin), ball);
        auto it = m_ballPlace.find(BallName(ball));
        return it == m_ballPlace.end() ? bsdl::kBallNotInPackage : it->second;
    }
    long value = 0;
    const char* p = pin;
    while (bsdl::IsDigit(*p) && value < 100000000)
        value = value * 10 + (*p++ - '0');
    return static_cast<int>(value);
}
