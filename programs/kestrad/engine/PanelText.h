#pragma once

#include <algorithm>
#include <cctype>
#include <string>

#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"

namespace kestrad {

using chainview::Format;
using chainview::Text;

// Kestrad's words in the configuration and data-file checks.
const engine::CheckTexts& CheckTexts();

inline std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The panel's framed message: "\r\n\t%s\r\n".
inline std::string Framed(const std::string& text)
{
    return "\r\n\t" + text + "\r\n";
}

} // namespace kestrad
