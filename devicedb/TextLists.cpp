/*
 * Trims, splits and converts the short texts of the device records. The trimming helpers return
 * views into the caller's text, so that text must outlive them, while the splitters hand out
 * strings of their own. None of these calls reports an error: a null or malformed text gives an
 * empty list, a shorter one, or the value of the digits read so far.
 */
#include "devicedb/TextLists.h"

#include <cstdio>

namespace devicedb {

std::string_view TrimmedLeftView(std::string_view text)
{
    std::size_t b = 0;
    while (b < text.size() && IsTrimmable(text[b]))
        ++b;
    return text.substr(b);
}

std::string_view TrimmedView(std::string_view text)
{
    text = TrimmedLeftView(text);
    std::size_t e = text.size();
    while (e > 0 && IsTrimmable(text[e - 1]))
        --e;
    return text.substr(0, e);
}

std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text)); }

// For ";a;b;" the first pass drops the leading ';' and takes a. The text then starts at "a;b;",
// whose next ';' leads to b, and the last pass finds no closing ';'. What precedes the first ';'
// is never an item: "a;b;" gives b alone.
std::vector<std::string> SplitSemicolonList(const char* text)
{
    std::vector<std::string> items;
    if (!text)
        return items;
    std::string_view work(text);
    while (!work.empty()) {
        const std::size_t first = work.find(';');
        const std::string_view rest = first == std::string_view::npos ? work : work.substr(first + 1);
        const std::size_t next = rest.find(';');
        // The emptiness test comes before the trimming: "; ;" is an empty item.
        if (next == std::string_view::npos || next == 0)
            break;
        items.push_back(Trimmed(rest.substr(0, next)));
        work = rest;
    }
    return items;
}

std::vector<std::string> SplitQuotedList(const char* text)
{
    std::vector<std::string> items;
    if (!text)
        return items;
    std::string_view work(text);
    while (!work.empty()) {
        const std::size_t open = work.find('"');
        if (open == std::string_view::npos)
            break;
        const std::size_t close = work.find('"', open + 1);
        if (close == std::string_view::npos || close == open + 1)
            break;
        // Whatever stands between a closing quote and the next opening one is ignored, be it
        // commas, line ends or other text.
        items.push_back(Trimmed(work.substr(open + 1, close - open - 1)));
        work = TrimmedLeftView(work.substr(close + 1));
    }
    return items;
}

int32_t DecimalValue(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // Unsigned arithmetic gives the wrap a defined result: "4294967295" comes out as -1.
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

uint32_t HexValue(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2;
    uint32_t value = 0;
    for (;; ++p) {
        unsigned digit;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<unsigned>(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            digit = static_cast<unsigned>(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            digit = static_cast<unsigned>(*p - 'A' + 10);
        else
            break;
        // Each digit pushes the older ones up by four bits, so just the last eight count:
        // "0x123456789" gives 0x23456789.
        value = (value << 4) | digit;
    }
    return value;
}

std::string HexText(uint32_t value, int minDigits)
{
    // Eight digits hold any 32-bit value; the rest of the buffer is room for padding, up to 15
    // digits in all. HexText(5, 2) gives "0x05".
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*X", minDigits, static_cast<unsigned>(value));
    return std::string("0x") + digits;
}

} // namespace devicedb
