#pragma once

#include "platform/system/StopSignals.h"

// The engine's waits and clock runs for the players, cut short once the
// process has been asked to stop (Ctrl-C, SIGTERM) or the program's windows
// have stopped the run: a player that then ends its step stops within one
// slice instead of at the end of a long wait.

namespace cablelink {

// fnDelay(ms) in slices, none after a stop; false once a stop was asked.
bool DelayUnlessStopped(float ms);
// RunTCK(count) in the same way.
bool RunTckUnlessStopped(int count);

// The process's stop and the watched run flag, as the waits see them.
using platform::StopAsked;
using platform::WatchedStop;

} // namespace cablelink
