/*
 * Turns typed hexadecimal or binary text into bytes and computes their CRC in normal and flipped
 * form. CalculateCrc trims the text, lets one of the two validators rewrite it as plain hex
 * digits, and feeds the byte pairs to the CRC factory.
 */
#include "programs/promwright/app/CrcCalculator.h"

#include <cctype>
#include <vector>

#include "base/TextFormat.h"
#include "bitstream/XFPCRCFactory.h"
#include "programs/promwright/app/MessageSinks.h"

namespace promwright {

namespace {

// Returns false so that a check can report and leave in one statement.
bool Refuse(const std::string& text)
{
    WarnAndLog(text.c_str());
    return false;
}

bool Blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// The text is replaced on success alone: "0A fF" becomes "0aff".
bool ValidateHex(std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (Blank(c))
            continue;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!std::isdigit(static_cast<unsigned char>(lower)) && (lower < 'a' || lower > 'f'))
            return Refuse(std::string("'") + lower + "' is not hex.");
        digits += lower;
    }
    if (digits.size() % 2)
        return Refuse("Hex data must be byte-bounded.");
    text = digits;
    return true;
}

bool ValidateAsciiBinary(std::string& text)
{
    std::string bits;
    for (char c : text) {
        if (Blank(c))
            continue;
        if (c != '0' && c != '1')
            return Refuse(std::string("'") + c + "' is not ASCII binary.");
        bits += c;
    }
    if (bits.size() % 8)
        return Refuse("ASCII binary data must be byte-bounded.");
    static const char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    // Four bits make one digit, so "1010 0101" becomes "A5". The test for multiples of eight keeps
    // i + j inside the string.
    for (size_t i = 0; i < bits.size(); i += 4) {
        int v = 0;
        for (size_t j = 0; j < 4; ++j)
            v = v << 1 | (bits[i + j] - '0');
        digits += kDigits[v];
    }
    text = digits;
    return true;
}

// Both results stay untouched after a refusal.
bool CalculateCrc(const std::string& typed, bool hex, unsigned& crc, unsigned& flipped)
{
    BusyCursor busy;
    const size_t b = typed.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos)
        return Refuse("Please enter data to be calculated.");
    std::string text = typed.substr(b, typed.find_last_not_of(" \t\r\n\v\f") - b + 1);
    if (!(hex ? ValidateHex(text) : ValidateAsciiBinary(text)))
        return false;
    std::vector<unsigned char> bytes;
    // The validators guarantee an even number of hex digits, so each pair converts to 0 to 255
    // without an exception.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    XFPCRCFactory factory;
    factory.Reset();
    factory.CalcCRC16(bytes);
    crc = factory.GetCRC(false);
    flipped = factory.GetCRC(true);
    InformAndLog(base::FormatText("Calculated CRC:       0x%.4X\nFlipped CRC:          0x%.4X", crc, flipped).c_str());
    return true;
}

} // namespace promwright
