#include "platform/system/StopSignals.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>

namespace platform {

struct RemovalEntry {
    pid_t owner;
    std::string path;
};

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set from a signal handler");

volatile std::sig_atomic_t g_received = 0;
std::atomic<std::atomic<bool>*> g_stop{nullptr};

// What RemovedOnStop holds, read by the handler as it stands: a slot is
// filled and emptied whole, and an emptied entry is freed only while no
// handler is removing (one that is never comes back). The slots come in
// blocks chained as they are needed and never freed, so that any number of
// paths is held and the handler walks them without a lock.
using Entry = RemovalEntry;
constexpr int kSlots = 256;
struct Block {
    std::atomic<Entry*> slots[kSlots] = {};
    std::atomic<Block*> next{nullptr};
};
Block g_entries;
std::atomic<bool> g_ending{false};
static_assert(std::atomic<Block*>::is_always_lock_free, "the handler walks the blocks");

template <class Visit>
void ForEachSlot(Visit&& visit)
{
    for (Block* block = &g_entries; block; block = block->next.load())
        for (std::atomic<Entry*>& slot : block->slots)
            if (!visit(slot))
                return;
}

// A free slot that now holds entry; a new block when every slot is taken.
std::atomic<Entry*>* TakeSlot(Entry* entry)
{
    for (Block* block = &g_entries;;) {
        for (std::atomic<Entry*>& slot : block->slots) {
            Entry* empty = nullptr;
            if (slot.compare_exchange_strong(empty, entry))
                return &slot;
        }
        Block* next = block->next.load();
        if (!next) {
            auto fresh = std::make_unique<Block>();
            if (block->next.compare_exchange_strong(next, fresh.get()))
                next = fresh.release();
        }
        block = next;
    }
}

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
    ForEachSlot([self](std::atomic<Entry*>& slot) {
        const Entry* entry = slot.load();
        if (entry && entry->owner == self)
            RemoveTree(AT_FDCWD, entry->path.c_str(), 0);
        return true;
    });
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

// Deferred work under way in the process, and the signal that is to end
// the process when it is done.
std::atomic<int> g_deferrals{0};
volatile std::sig_atomic_t g_endAfterDeferral = 0;
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the deferrals");

void OnSignal(int signal)
{
    std::atomic<bool>* stop = g_stop.load();
    if (stop && g_received == 0) {
        g_received = signal;
        stop->store(true);
        return;
    }
    if (g_deferrals.load() > 0) {
        if (g_received == 0)
            g_received = signal;
        g_endAfterDeferral = signal;
        return;
    }
    EndBySignal(signal);
}

void Catch(int signal, struct sigaction* before)
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // One stop signal at a time: the removal is never cut short by another.
    action.sa_mask = StopSignalSet();
    // Reads and writes in progress go on; the run looks at the flag at its
    // own stopping points.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, before);
}

// Stop signals that still end the process by default remove the registered
// paths first; an ignored signal or a program's own handler stays as it is.
void CatchDefaultEnds()
{
    for (int signal : kStopSignalList) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL)
            Catch(signal, nullptr);
    }
}

bool AnyRegistered()
{
    bool any = false;
    ForEachSlot([&any](std::atomic<Entry*>& slot) { return !(any = slot.load() != nullptr); });
    return any;
}

} // namespace

sigset_t StopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kStopSignalList)
        sigaddset(&set, signal);
    return set;
}

StopSignals::StopSignals(std::atomic<bool>* stop)
{
    g_stop = stop;
    g_received = 0;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &m_pipe);

    for (std::size_t i = 0; i < std::size(kStopSignalList); ++i) {
        const int signal = kStopSignalList[i];
        // What a shell or nohup ignored for the process stays ignored; a
        // SIGTERM is always a stop.
        if (signal != SIGTERM && ::sigaction(signal, nullptr, &m_before[i]) == 0 && m_before[i].sa_handler == SIG_IGN)
            continue;
        Catch(signal, &m_before[i]);
    }
}

StopSignals::~StopSignals()
{
    for (std::size_t i = std::size(kStopSignalList); i-- > 0;)
        ::sigaction(kStopSignalList[i], &m_before[i], nullptr);
    ::sigaction(SIGPIPE, &m_pipe, nullptr);
    g_stop = nullptr;
    if (AnyRegistered())
        CatchDefaultEnds();
}

int StopSignalReceived()
{
    return g_received;
}

namespace {

// Set on the GUI thread, read by the run's worker.
std::atomic<const std::atomic<bool>*> g_watchedStop{nullptr};

thread_local int t_deferred = 0;

} // namespace

StopsDeferred::StopsDeferred()
{
    ++t_deferred;
    g_deferrals.fetch_add(1);
}

StopsDeferred::~StopsDeferred()
{
    --t_deferred;
    if (g_deferrals.fetch_sub(1) == 1 && g_endAfterDeferral != 0)
        EndBySignal(g_endAfterDeferral);
}

bool StopAsked()
{
    if (t_deferred > 0)
        return false;
    if (StopSignalReceived() != 0)
        return true;
    const std::atomic<bool>* flag = g_watchedStop.load();
    return flag != nullptr && flag->load();
}

WatchedStop::WatchedStop(const std::atomic<bool>& flag) : m_previous(g_watchedStop.exchange(&flag)) {}

WatchedStop::~WatchedStop()
{
    g_watchedStop.store(m_previous);
}

RemovedOnStop::RemovedOnStop(const std::string& path)
{
    if (path.empty())
        return;
    // The handler cannot rely on the working folder staying where it was.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    auto entry = std::make_unique<Entry>(Entry{::getpid(), ec ? path : absolute.string()});
    m_slot = TakeSlot(entry.get());
    entry.release();
    CatchDefaultEnds();
}

RemovedOnStop::~RemovedOnStop()
{
    Release();
}

RemovedOnStop::RemovedOnStop(RemovedOnStop&& other) noexcept : m_slot(other.m_slot)
{
    other.m_slot = nullptr;
}

RemovedOnStop& RemovedOnStop::operator=(RemovedOnStop&& other) noexcept
{
    if (this != &other) {
        Release();
        m_slot = other.m_slot;
        other.m_slot = nullptr;
    }
    return *this;
}

void RemovedOnStop::Release()
{
    if (!m_slot)
        return;
    Entry* entry = m_slot->exchange(nullptr);
    m_slot = nullptr;
    if (!g_ending.load())
        delete entry;
}

StopsHeld::StopsHeld()
{
    const sigset_t stops = StopSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &stops, &m_before);
}

StopsHeld::~StopsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

} // namespace platform
