#pragma once

#include <string>

namespace platform {

// One key typed on the terminal at file descriptor in, read without echo
// and without waiting for Enter; -1 at once when in is not a terminal or
// when it ends.
int ReadConsoleKey(int in);

// One line typed on the terminal at in (its line end dropped), echoed as
// asked; false at once when in is not a terminal, or when it ends first.
bool ReadConsoleLine(int in, bool echo, std::string& line);

} // namespace platform
