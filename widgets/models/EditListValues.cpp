/*
 * Converts the edit list's text values through free functions that hold no state, so calls may
 * come in any order. A colour text is cut at its commas and closing bracket, and ReadNumber reads
 * the field between two such positions. Input that does not fit gives a fallback (black, entry 0,
 * an empty folder) instead of an error.
 */
#include "widgets/models/EditListValues.h"

#include <cctype>

#include "base/TextFormat.h"

namespace widgets {

namespace {

// A decimal number from pos up to stop (exclusive): blanks, a sign,
// digits; reading ends at the first other character.
int ReadNumber(const std::string& text, std::size_t pos, std::size_t stop)
{
    // Covers npos for a missing delimiter and a start past the end: for "RGB" pos is 4 and stop 3,
    // so the loops are skipped and the result is 0.
    if (stop > text.size())
        stop = text.size();
    while (pos < stop && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    if (pos < stop && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    unsigned value = 0;
    for (; pos < stop && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos)
        value = value * 10u + static_cast<unsigned>(text[pos] - '0'); // wraps; only the low 8 bits count
    // Negating as unsigned avoids signed overflow: 300 gives 44, -1 gives 255.
    return static_cast<int>((negative ? 0u - value : value) & 0xFFu);
}

} // namespace

RgbValue ParseRgbValue(const std::string& value)
{
    if (value.find("RGB") == std::string::npos)
        return {};
    const std::size_t npos = std::string::npos;
    const std::size_t c1 = value.find(',', 3);
    const std::size_t c2 = c1 == npos ? npos : value.find(',', c1 + 1);
    const std::size_t close = c2 == npos ? npos : value.find(')', c2 + 1);
    RgbValue rgb;
    rgb.red = ReadNumber(value, 4, c1);
    if (c1 != npos)
        rgb.green = ReadNumber(value, c1 + 1, c2);
    if (c2 != npos)
        rgb.blue = ReadNumber(value, c2 + 1, close);
    return rgb;
}

std::string FormatRgbValue(const RgbValue& colour)
{
    return base::FormatText("RGB(%d,%d,%d)", colour.red, colour.green, colour.blue);
}

std::vector<std::string> SplitOptions(const std::string& options)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // "A|B|C" gives A and B; "A||" gives A and an empty piece.
    for (std::size_t bar = options.find('|'); bar != std::string::npos; bar = options.find('|', start)) {
        pieces.push_back(options.substr(start, bar - start));
        start = bar + 1;
    }
    return pieces;
}

int OptionIndex(const std::vector<std::string>& choices, const std::string& value)
{
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const std::string& c = choices[i];
        if (c.size() != value.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < c.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(c[k])) == std::tolower(static_cast<unsigned char>(value[k]));
        if (same)
            return static_cast<int>(i);
    }
    // Also the answer for an empty list, so check the list before indexing with it.
    return 0;
}

std::string ChooserFolder(const std::string& value)
{
    const std::size_t last = value.find_last_of("\\/");
    if (last == std::string::npos)
        return {};
    // A separator at position 0 is kept: "/a" gives "/".
    return last == 0 ? value.substr(0, 1) : value.substr(0, last);
}

} // namespace widgets
