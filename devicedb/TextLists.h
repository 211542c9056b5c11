#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text helpers shared by the device records, the database lookups and the
// XDF codec. Case-blind means: only the ASCII letters a to z fold.
namespace devicedb {

inline bool IsTrimmable(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
}

inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Blanks and control characters removed at both ends.
std::string Trimmed(std::string_view text);
std::string_view TrimmedView(std::string_view text);
std::string_view TrimmedLeftView(std::string_view text);

// Case-blind equality without copying either text. Compared from the end:
// names of one database mostly share their beginnings.
inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i] && ToUpper(a[i]) != ToUpper(b[i]))
            return false;
    }
    return true;
}

// Items between consecutive ';' (";a;b;" holds a and b); two ';' in a row or
// a missing closing ';' end the list; items are trimmed.
std::vector<std::string> SplitSemicolonList(const char* text);
// Items each between a pair of double quotes; an empty pair or a missing
// closing quote ends the list; items are trimmed.
std::vector<std::string> SplitQuotedList(const char* text);

// Leading blanks, an optional sign and decimal digits, as a C atoi but with
// no overflow: the value wraps to 32 bits. No digits give 0.
int32_t DecimalValue(const char* text);
// Optional blanks, an optional "0x", hexadecimal digits; kept to 32 bits. No
// digits give 0.
uint32_t HexValue(const char* text);

// "0x" followed by upper-case hexadecimal digits, at least minDigits of them.
std::string HexText(uint32_t value, int minDigits);

} // namespace devicedb
