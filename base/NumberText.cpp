#include "base/NumberText.h"

#include <cstdio>
#include <cstring>

namespace base {

std::string FormatExponent(double value, int precision, bool upperCase)
{
    if (precision < 0)
        precision = 0;
    const char* format = upperCase ? "%.*E" : "%.*e";
    const int length = std::snprintf(nullptr, 0, format, precision, value);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    text.resize(static_cast<size_t>(length));

    const size_t mark = text.find_first_of("eE");
    if (mark == std::string::npos || mark + 1 >= text.size())
        return text; // inf or nan
    const size_t digits = mark + 2; // after the sign
    const size_t count = text.size() - digits;
    if (count < 3)
        text.insert(digits, 3 - count, '0');
    return text;
}

} // namespace base
