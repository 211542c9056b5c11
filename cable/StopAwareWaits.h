#pragma once

#include <atomic>

// The engine's waits and clock runs for the players, cut short once the
// process has been asked to stop (Ctrl-C, SIGTERM) or the program's windows
// have stopped the run: a player that then ends its step stops within one
// slice instead of at the end of a long wait.

namespace cablelink {

// fnDelay(ms) in slices, none after a stop; false once a stop was asked.
bool DelayUnlessStopped(float ms);
// RunTCK(count) in the same way.
bool RunTckUnlessStopped(int count);
// The process has been asked to stop, or the watched run flag is set.
bool StopAsked();

// While it stands, StopAsked also answers true while flag is set: the run's
// abort flag that a program's windows set (Abort, Esc, closing mid-run).
// The one made last counts; the flag must outlive it.
class WatchedStop {
public:
    explicit WatchedStop(const std::atomic<bool>& flag);
    ~WatchedStop();
    WatchedStop(const WatchedStop&) = delete;
    WatchedStop& operator=(const WatchedStop&) = delete;

private:
    const std::atomic<bool>* m_previous;
};

} // namespace cablelink
