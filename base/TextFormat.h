#pragma once

#include <cstdarg>
#include <string>

namespace base {

// printf into a string of the length the text needs.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

} // namespace base
