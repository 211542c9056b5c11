#pragma once

#include <atomic>
#include <csignal>
#include <iterator>
#include <string>

namespace platform {

// The signals that ask a process to stop: Ctrl-C, SIGTERM, the hang-up of a
// terminal that closed, and Ctrl-\.
inline constexpr int kStopSignalList[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
sigset_t StopSignalSet();

// How a command-line run meets the signals a terminal and a shell send it,
// for as long as the object stands (the dispositions before it come back
// afterwards):
// - SIGPIPE is ignored: a write to a pipe whose reader has gone (output
//   piped into `head`) fails with EPIPE instead of ending the process
//   between two devices;
// - each stop signal asks the run to stop: `stop` is set (the run's abort
//   flag, which the work polls) and the signal is kept for
//   StopSignalReceived. A second one ends the process as the signal does,
//   for a run that does not come to a stopping point. A run without
//   stopping points passes no flag: the first signal ends it.
// A signal that ends the process removes what RemovedOnStop names first.
// A stop signal other than SIGTERM that was ignored when the process
// started (a background job of a shell, nohup) stays ignored.
class StopSignals {
public:
    explicit StopSignals(std::atomic<bool>* stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction m_pipe {};
    struct sigaction m_before[std::size(kStopSignalList)] {};
};

// The stop signal that arrived since the last StopSignals was made, or 0.
int StopSignalReceived();

// The process has been asked to stop: a stop signal arrived, or the watched
// run flag is set.
bool StopAsked();

// For as long as it stands, StopAsked answers false on the calling thread:
// work that a stop must not cut in two (a part's operation, from the step
// that puts it in programming mode to the one that takes it out) runs to
// its end, and the stop is met at the next point where the run tests for
// one. A second stop signal that comes meanwhile ends the process once the
// last of them is gone, not in the middle.
class StopsDeferred {
public:
    StopsDeferred();
    ~StopsDeferred();
    StopsDeferred(const StopsDeferred&) = delete;
    StopsDeferred& operator=(const StopsDeferred&) = delete;
};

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

// A path that a signal ending the process removes before it ends (a file, or
// a folder with all it holds, links never followed), for as long as the
// object holds it: the process's private folders and the temporary files of
// outputs not yet in place, so that a stop signal leaves neither behind.
// While one is held, stop signals that would end the process by default
// end it the same way after the removal; a process forked from the
// one that registered the path never removes it.
struct RemovalEntry;

class RemovedOnStop {
public:
    RemovedOnStop() = default;
    explicit RemovedOnStop(const std::string& path);
    ~RemovedOnStop();
    RemovedOnStop(RemovedOnStop&& other) noexcept;
    RemovedOnStop& operator=(RemovedOnStop&& other) noexcept;
    RemovedOnStop(const RemovedOnStop&) = delete;
    RemovedOnStop& operator=(const RemovedOnStop&) = delete;

    // Forgets the path; nothing is removed.
    void Release();
    bool Holds() const { return m_slot != nullptr; }

private:
    std::atomic<struct RemovalEntry*>* m_slot = nullptr;
};

// For as long as it stands, the stop signals wait on the calling
// thread: work that must be done whole or not at all (the renames that put
// a set of files in place) is never cut in two. One that came meanwhile
// takes effect when the object goes.
class StopsHeld {
public:
    StopsHeld();
    ~StopsHeld();
    StopsHeld(const StopsHeld&) = delete;
    StopsHeld& operator=(const StopsHeld&) = delete;

private:
    sigset_t m_before {};
};

} // namespace platform
