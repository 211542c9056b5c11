#pragma once

// The engine's waits and clock runs for the players, cut short once the
// process has been asked to stop (Ctrl-C, SIGTERM): a player that then ends
// its step stops within one slice instead of at the end of a long wait.

namespace cablelink {

// fnDelay(ms) in slices, none after a stop; false once a stop was asked.
bool DelayUnlessStopped(float ms);
// RunTCK(count) in the same way.
bool RunTckUnlessStopped(int count);
// The process has been asked to stop.
bool StopAsked();

} // namespace cablelink
