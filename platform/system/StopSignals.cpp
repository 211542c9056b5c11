#include "platform/system/StopSignals.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

volatile std::sig_atomic_t g_received = 0;
std::atomic<std::atomic<bool>*> g_stop{nullptr};

// What RemovedOnStop holds, read by the handler as it stands: a slot is
// filled and emptied whole, and an emptied entry is freed only while no
// handler is removing (one that is never comes back).
struct Entry {
    pid_t owner;
    std::string path;
};
constexpr int kSlots = 256;
std::atomic<Entry*> g_entries[kSlots];
std::atomic<bool> g_ending{false};

// Private folders are shallow; a deeper tree is not ours to walk.
constexpr int kMaxDepth = 16;

// Removes name (below the folder dirFd) with only calls a signal handler may
// make: a file or link at once, a folder after what it holds.
void RemoveTree(int dirFd, const char* name, int depth)
{
    if (::unlinkat(dirFd, name, 0) == 0 || errno != EISDIR || depth > kMaxDepth)
        return;
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    alignas(struct dirent64) char buffer[2048];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                RemoveTree(fd, entry->d_name, depth + 1);
        }
    }
    ::close(fd);
    ::unlinkat(dirFd, name, AT_REMOVEDIR);
}

[[noreturn]] void EndBySignal(int signal)
{
    g_ending.store(true);
    const pid_t self = ::getpid();
    for (std::atomic<Entry*>& slot : g_entries) {
        const Entry* entry = slot.load();
        if (entry && entry->owner == self)
            RemoveTree(AT_FDCWD, entry->path.c_str(), 0);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &pending, nullptr);
    ::_exit(128 + signal); // not reached: the signal ends the process
}

void OnSignal(int signal)
{
    std::atomic<bool>* stop = g_stop.load();
    if (stop && g_received == 0) {
        g_received = signal;
        stop->store(true);
        return;
    }
    EndBySignal(signal);
}

void Catch(int signal, struct sigaction* before)
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // One stop signal at a time: the removal is never cut short by the other.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    // Reads and writes in progress go on; the run looks at the flag at its
    // own stopping points.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, before);
}

// SIGINT and SIGTERM that still end the process by default remove the
// registered paths first; an ignored signal or a program's own handler
// stays as it is.
void CatchDefaultEnds()
{
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL)
            Catch(signal, nullptr);
    }
}

bool AnyRegistered()
{
    for (std::atomic<Entry*>& slot : g_entries)
        if (slot.load())
            return true;
    return false;
}

} // namespace

StopSignals::StopSignals(std::atomic<bool>* stop)
{
    g_stop = stop;
    g_received = 0;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &m_pipe);

    if (::sigaction(SIGINT, nullptr, &m_interrupt) != 0 || m_interrupt.sa_handler != SIG_IGN)
        Catch(SIGINT, &m_interrupt);
    Catch(SIGTERM, &m_terminate);
}

StopSignals::~StopSignals()
{
    ::sigaction(SIGTERM, &m_terminate, nullptr);
    ::sigaction(SIGINT, &m_interrupt, nullptr);
    ::sigaction(SIGPIPE, &m_pipe, nullptr);
    g_stop = nullptr;
    if (AnyRegistered())
        CatchDefaultEnds();
}

int StopSignalReceived()
{
    return g_received;
}

RemovedOnStop::RemovedOnStop(const std::string& path)
{
    if (path.empty())
        return;
    // The handler cannot rely on the working folder staying where it was.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    auto* entry = new Entry{::getpid(), ec ? path : absolute.string()};
    for (int i = 0; i < kSlots; ++i) {
        Entry* empty = nullptr;
        if (g_entries[i].compare_exchange_strong(empty, entry)) {
            m_slot = i;
            CatchDefaultEnds();
            return;
        }
    }
    delete entry; // every slot taken: the owner's own removal still holds
}

RemovedOnStop::~RemovedOnStop()
{
    Release();
}

RemovedOnStop::RemovedOnStop(RemovedOnStop&& other) noexcept : m_slot(other.m_slot)
{
    other.m_slot = -1;
}

RemovedOnStop& RemovedOnStop::operator=(RemovedOnStop&& other) noexcept
{
    if (this != &other) {
        Release();
        m_slot = other.m_slot;
        other.m_slot = -1;
    }
    return *this;
}

void RemovedOnStop::Release()
{
    if (m_slot < 0)
        return;
    Entry* entry = g_entries[m_slot].exchange(nullptr);
    m_slot = -1;
    if (!g_ending.load())
        delete entry;
}

} // namespace platform
