#pragma once

#include <atomic>
#include <csignal>

namespace platform {

// How a command-line run meets the signals a terminal and a shell send it,
// for as long as the object stands (the dispositions before it come back
// afterwards):
// - SIGPIPE is ignored: a write to a pipe whose reader has gone (output
//   piped into `head`) fails with EPIPE instead of ending the process
//   between two devices;
// - SIGINT (Ctrl-C) and SIGTERM ask the run to stop: `stop` is set (the run's
//   abort flag, which the work polls) and the signal is kept for
//   StopSignalReceived. A second one ends the process as the signal does,
//   for a run that does not come to a stopping point.
// SIGINT ignored when the process started (a background job of a shell)
// stays ignored.
class StopSignals {
public:
    explicit StopSignals(std::atomic<bool>* stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction m_pipe {};
    struct sigaction m_interrupt {};
    struct sigaction m_terminate {};
};

// The stop signal that arrived since the last StopSignals was made, or 0.
int StopSignalReceived();

} // namespace platform
