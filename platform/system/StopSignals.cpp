#include "platform/system/StopSignals.h"

namespace platform {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

volatile std::sig_atomic_t g_received = 0;
std::atomic<std::atomic<bool>*> g_stop{nullptr};

void OnStop(int signal)
{
    if (g_received != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_received = signal;
    if (std::atomic<bool>* stop = g_stop.load())
        stop->store(true);
}

void Catch(int signal, struct sigaction& before)
{
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    // Reads and writes in progress go on; the run looks at the flag at its
    // own stopping points.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, &before);
}

} // namespace

StopSignals::StopSignals(std::atomic<bool>* stop)
{
    g_stop = stop;
    g_received = 0;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &m_pipe);

    if (sigaction(SIGINT, nullptr, &m_interrupt) != 0 || m_interrupt.sa_handler != SIG_IGN)
        Catch(SIGINT, m_interrupt);
    Catch(SIGTERM, m_terminate);
}

StopSignals::~StopSignals()
{
    sigaction(SIGTERM, &m_terminate, nullptr);
    sigaction(SIGINT, &m_interrupt, nullptr);
    sigaction(SIGPIPE, &m_pipe, nullptr);
    g_stop = nullptr;
}

int StopSignalReceived()
{
    return g_received;
}

} // namespace platform
