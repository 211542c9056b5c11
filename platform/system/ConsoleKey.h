#pragma once

#include <string>

namespace platform {

// What the readers below return when a stop came while they waited: Ctrl-C
// or Ctrl-\ typed at the terminal (raised as SIGINT or SIGQUIT once the
// terminal is back as it was, so that it stops the run or ends the process
// as the key at any other time does) or a stop signal that StopSignals
// caught.
inline constexpr int kConsoleStopped = -2;

// One key typed on the terminal at file descriptor in, read without echo
// and without waiting for Enter; -1 at once when in is not a terminal or
// when it ends, kConsoleStopped after a stop.
int ReadConsoleKey(int in);

// The next key of an answer: typed on the terminal at in as ReadConsoleKey
// reads it, or the next byte when in is a pipe or a file (`echo y | ...`),
// waiting for it; -1 when in ends or cannot be read, kConsoleStopped after
// a stop.
int ReadAnswerKey(int in);

// Whether a key typed on the terminal at in waits unread (in line mode once
// its line is ended); false at once when in is not a terminal. Reads nothing.
bool ConsoleKeyWaiting(int in);

// One line typed on the terminal at in (its line end dropped), echoed as
// asked; false at once when in is not a terminal, or when it ends or a stop
// comes first.
bool ReadConsoleLine(int in, bool echo, std::string& line);

} // namespace platform
