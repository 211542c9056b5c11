#pragma once

#include <string>

namespace platform {

// One key typed on the terminal at file descriptor in, read without echo
// and without waiting for Enter; -1 at once when in is not a terminal or
// when it ends.
int ReadConsoleKey(int in);

// The next key of an answer: typed on the terminal at in as ReadConsoleKey
// reads it, or the next byte when in is a pipe or a file (`echo y | ...`),
// waiting for it; -1 when in ends or cannot be read.
int ReadAnswerKey(int in);

// One line typed on the terminal at in (its line end dropped), echoed as
// asked; false at once when in is not a terminal, or when it ends first.
bool ReadConsoleLine(int in, bool echo, std::string& line);

} // namespace platform
