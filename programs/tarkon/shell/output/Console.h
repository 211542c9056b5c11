#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/system/ConsoleKey.h"

namespace tarkon {

// Writes text to out exactly as it stands (never as a format), adding
// nothing, and flushes it so that it shows in order with other output.
void WriteConsoleText(std::FILE* out, std::string_view text);

// The terminal readers live in the platform layer, shared with Promwright.
using platform::ReadConsoleKey;
using platform::ReadConsoleLine;

} // namespace tarkon
