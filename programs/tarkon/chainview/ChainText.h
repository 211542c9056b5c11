#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers of the chain view's routines.
namespace chainview {

// The text of a chain-model getter; "" for none.
inline std::string Text(const char* t) { return t ? t : ""; }

// Case-sensitive substring tests.
inline bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
inline bool HasAny(std::string_view text, std::initializer_list<std::string_view> parts)
{
    for (std::string_view p : parts)
        if (Has(text, p))
            return true;
    return false;
}

// A message format filled with up to two texts, of any length.
inline std::string Format(const char* format, const std::string& a, const std::string& b = "")
{
    std::vector<char> text(std::char_traits<char>::length(format) + a.size() + b.size() + 64);
    std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str());
    return text.data();
}

} // namespace chainview
