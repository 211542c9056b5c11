#include "base/BString.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/BCString.h"
#include "base/Blanks.h"

namespace {

char FoldLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Copies the result into the destination; the result was built apart from
// the source, so the two may share one buffer.
void Store(char* dest, const std::string& result)
{
    std::memcpy(dest, result.c_str(), result.size() + 1);
}

} // namespace

BString::~BString() = default;

int BString::FindOneOf(const char* text, const char* set) const
{
    if (text == nullptr || *text == '\0' || set == nullptr)
        return -1;
    const char* hit = std::strpbrk(text, set);
    return hit ? static_cast<int>(hit - text) : -1;
}

int BString::Find(const char* text, const char* sub) const
{
    if (text == nullptr || *text == '\0' || sub == nullptr)
        return -1;
    const char* hit = std::strstr(text, sub);
    return hit ? static_cast<int>(hit - text) : -1;
}

int BString::Find(const char* text, char c) const
{
    if (text == nullptr || *text == '\0')
        return -1;
    if (c == '\0')
        return 0;
    const char* hit = std::strchr(text, c);
    return hit ? static_cast<int>(hit - text) : -1;
}

int BString::ReverseFindOneOf(const char* text, const char* set) const
{
    if (text == nullptr || *text == '\0' || set == nullptr)
        return -1;
    for (int i = static_cast<int>(std::strlen(text)) - 1; i >= 0; --i)
        if (std::strchr(set, text[i]) != nullptr)
            return i;
    return -1;
}

int BString::ReverseFind(const char* text, const char* sub) const
{
    if (text == nullptr || *text == '\0' || sub == nullptr || *sub == '\0')
        return -1;
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(sub);
    if (m > n)
        return -1;
    for (size_t i = n - m + 1; i-- > 0;)
        if (std::memcmp(text + i, sub, m) == 0)
            return static_cast<int>(i);
    return -1;
}

int BString::ReverseFind(const char* text, char c) const
{
    if (text == nullptr || *text == '\0' || c == '\0')
        return -1;
    const char* hit = std::strrchr(text, c);
    return hit ? static_cast<int>(hit - text) : -1;
}

void BString::Left(std::string& dest, const char* src, int count) const
{
    if (src == nullptr)
        return;
    const std::string s(src);
    dest = count <= 0 ? std::string() : s.substr(0, static_cast<size_t>(count));
}

void BString::Right(std::string& dest, const char* src, int count) const
{
    if (src == nullptr)
        return;
    const std::string s(src);
    if (count <= 0)
        dest.clear();
    else if (static_cast<size_t>(count) >= s.size())
        dest = s;
    else
        dest = s.substr(s.size() - static_cast<size_t>(count));
}

void BString::Mid(std::string& dest, const char* src, int start, int count) const
{
    if (src == nullptr)
        return;
    const std::string s(src);
    if (start < 0)
        start = 0;
    if (count <= 0 || static_cast<size_t>(start) >= s.size())
        dest.clear();
    else
        dest = s.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

void BString::Left(char* dest, const char* src, int count) const
{
    if (dest == nullptr || src == nullptr)
        return;
    std::string result;
    Left(result, src, count);
    Store(dest, result);
}

void BString::Right(char* dest, const char* src, int count) const
{
    if (dest == nullptr || src == nullptr)
        return;
    std::string result;
    Right(result, src, count);
    Store(dest, result);
}

void BString::Mid(char* dest, const char* src, int start, int count) const
{
    if (dest == nullptr || src == nullptr)
        return;
    std::string result;
    Mid(result, src, start, count);
    Store(dest, result);
}

void BString::TrimRight(char* text) const
{
    if (text == nullptr)
        return;
    size_t n = std::strlen(text);
    while (n > 0 && bkit::IsBlank(text[n - 1]))
        --n;
    text[n] = '\0';
}

void BString::TrimLeft(char* text) const
{
    if (text == nullptr)
        return;
    size_t skip = 0;
    while (text[skip] != '\0' && bkit::IsBlank(text[skip]))
        ++skip;
    if (skip > 0)
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void strlwr(std::string& s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void strupr(std::string& s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

char util_Hex2HexAnsi(unsigned char value)
{
    if (value < 10)
        return static_cast<char>('0' + value);
    if (value < 16)
        return static_cast<char>('A' + value - 10);
    return '\0';
}

unsigned char util_HexAnsi2Hex(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    return 0;
}

void util_SplitBin2Char(unsigned char byte, unsigned char& high, unsigned char& low)
{
    high = static_cast<unsigned char>(util_Hex2HexAnsi(static_cast<unsigned char>(byte >> 4)));
    low = static_cast<unsigned char>(util_Hex2HexAnsi(static_cast<unsigned char>(byte & 0x0F)));
}

void util_Bin2HexAnsi(const unsigned char* src, unsigned char* dest, int count)
{
    if (src == nullptr || dest == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        util_SplitBin2Char(src[i], dest[2 * i], dest[2 * i + 1]);
    dest[count > 0 ? 2 * count : 0] = 0;
}

unsigned short util_HexStr2Hex16(char* text)
{
    if (text == nullptr)
        return 0;
    // The prefix is expected at the start, but "0x" anywhere in the text
    // takes the first two characters away, in the caller's buffer.
    if (std::strstr(text, "0x") != nullptr)
        std::memmove(text, text + 2, std::strlen(text + 2) + 1);
    unsigned value = 0;
    for (const char* p = text; *p != '\0'; ++p)
        value = ((value << 4) | util_HexAnsi2Hex(*p)) & 0xFFFFu;
    return static_cast<unsigned short>(value);
}

void util_FlipByte(char& c)
{
    c = static_cast<char>(BObject::Flip(static_cast<unsigned char>(c)));
}

std::string base::AscTimeStamp(const std::tm& when)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = (when.tm_wday >= 0 && when.tm_wday < 7) ? kDays[when.tm_wday] : "???";
    const char* month = (when.tm_mon >= 0 && when.tm_mon < 12) ? kMonths[when.tm_mon] : "???";
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%.3s %.3s%3d %.2d:%.2d:%.2d %d  ", day, month,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec, 1900 + when.tm_year);
    return stamp;
}

void util_GetTime(BCString& stamp)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    stamp = BCString(base::AscTimeStamp(local));
}

int FindSubString(const char* text, const char* sub, int start, bool ignoreCase)
{
    if (text == nullptr || sub == nullptr || start < 0)
        return -1;
    std::string t(text);
    std::string s(sub);
    if (static_cast<size_t>(start) + s.size() > t.size())
        return -1;
    if (s.empty())
        return static_cast<size_t>(start) < t.size() ? start : -1;
    if (ignoreCase) {
        for (char& c : t)
            c = FoldLower(c);
        for (char& c : s)
            c = FoldLower(c);
    }
    // Every start position is tried, so a match that begins inside a partial
    // match is found ("ab" in "aab").
    const size_t hit = t.find(s, static_cast<size_t>(start));
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}
