#include "platform/system/StopSignals.h"

#include <csignal>

namespace platform {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

volatile std::sig_atomic_t g_received = 0;
std::atomic<bool>* g_stop = nullptr;

void OnStop(int signal)
{
    if (g_received != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_received = signal;
    if (g_stop)
        g_stop->store(true);
}

void Catch(int signal)
{
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    // Reads and writes in progress go on; the run looks at the flag at its
    // own stopping points.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

void InstallStopSignals(std::atomic<bool>* stop)
{
    g_stop = stop;
    g_received = 0;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    struct sigaction before {};
    if (sigaction(SIGINT, nullptr, &before) != 0 || before.sa_handler != SIG_IGN)
        Catch(SIGINT);
    Catch(SIGTERM);
}

int StopSignalReceived()
{
    return g_received;
}

} // namespace platform
