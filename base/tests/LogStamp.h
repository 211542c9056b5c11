#pragma once

#include <cctype>
#include <string>

namespace base::test {

// True when s is a 26-character log stamp: "Sun Dec  7 05:02:54 2026  ".
inline bool IsLogStamp(const std::string& s)
{
    // A letter, lower-case letter, digit, digit-or-blank, or the character itself.
    static const char* const kShape = "Aaa Aaa _9 99:99:99 9999  ";
    if (s.size() != 26)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (kShape[i]) {
        case 'A': if (!std::isupper(c)) return false; break;
        case 'a': if (!std::islower(c)) return false; break;
        case '9': if (!std::isdigit(c)) return false; break;
        case '_': if (c != ' ' && !std::isdigit(c)) return false; break;
        default: if (s[i] != kShape[i]) return false;
        }
    }
    return true;
}

// True when line is a log stamp followed by exactly text.
inline bool IsLogLine(const std::string& line, const std::string& text)
{
    return line.size() >= 26 && IsLogStamp(line.substr(0, 26)) && line.substr(26) == text;
}

} // namespace base::test
