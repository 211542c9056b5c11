#pragma once

#include <atomic>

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

// For as long as it stands, a wait of this thread for a cable that another
// process holds ends as a Cancel does once `stop` is set, also with no wait
// message up: a run's own stop (its window's Reset, or the window closing)
// reaches a wait that nobody may be there to answer. Only that wait: the
// run's delays and clocks belong to its statements and run whole. Made on
// the thread that waits; one made later on it counts until it goes.
class CableWaitStop {
public:
    explicit CableWaitStop(const std::atomic<bool>& stop);
    ~CableWaitStop();
    CableWaitStop(const CableWaitStop&) = delete;
    CableWaitStop& operator=(const CableWaitStop&) = delete;

    // The stop of this thread's run was asked.
    static bool Asked();

private:
    const std::atomic<bool>* m_previous;
};

} // namespace cablelink
