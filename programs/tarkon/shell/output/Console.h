#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tarkon {

// Writes text to out exactly as it stands (never as a format), adding
// nothing, and flushes it so that it shows in order with other output.
void WriteConsoleText(std::FILE* out, std::string_view text);

// One key typed on the terminal at file descriptor in, read without echo
// and without waiting for Enter; -1 at once when in is not a terminal or
// when it ends.
int ReadConsoleKey(int in);

// One line typed on the terminal at in (its line end dropped), echoed as
// asked; false at once when in is not a terminal, or when it ends first.
bool ReadConsoleLine(int in, bool echo, std::string& line);

} // namespace tarkon
