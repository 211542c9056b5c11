// Locks between processes, one per cable: the parallel lock for every
// parallel-port cable of the machine, one per USB cable instance. A process
// that finds a lock held waits, showing the host's wait message until the
// lock comes free, the host cancels or the waiting run is stopped, and
// gives up with kCableLockTimeout when the wait limit passes: two processes
// never drive one cable at once.

#include <chrono>

#include "cable/Engine.h"
#include "cable/StopAwareWaits.h"
#include "platform/system/CableLock.h"
#include "platform/system/Clock.h"

namespace cablelink {

namespace {

constexpr const char* kWaitText = "The other process currently running. Please wait...(or click Cancel to stop)";
constexpr const char* kWaitTitle = "Warning";
constexpr float kSettleMs = 10.0f;

thread_local const std::atomic<bool>* t_waitStop = nullptr;

} // namespace

CableWaitStop::CableWaitStop(const std::atomic<bool>& stop) : m_previous(t_waitStop)
{
    t_waitStop = &stop;
}

CableWaitStop::~CableWaitStop()
{
    t_waitStop = m_previous;
}

bool CableWaitStop::Asked()
{
    return t_waitStop != nullptr && t_waitStop->load();
}

std::unique_ptr<platform::CableLock>& Engine::LockSlot(const std::string& name)
{
    if (name == kParallelLock)
        return m_parallelLock;
    return m_usbLocks[name];
}

bool Engine::HoldsCableLock(const std::string& name) const
{
    if (name == kParallelLock)
        return m_parallelLock && m_parallelLock->IsHeld();
    const auto it = m_usbLocks.find(name);
    return it != m_usbLocks.end() && it->second && it->second->IsHeld();
}

int Engine::TakeCableLock(const std::string& name, LockWait wait)
{
    const uint32_t limit = m_state.maxMutexDelay;
    if (limit == 0)
        return kCableOk; // locking is off
    std::unique_ptr<platform::CableLock>& slot = LockSlot(name);
    if (!slot)
        slot = std::make_unique<platform::CableLock>(name);
    int r = slot->TryLock();
    if (r == platform::CableLock::kError) {
        // No lock can be had here at all (no runtime directory): nothing to wait for.
        m_log.Problem("The cable lock \"" + name + "\" cannot be made in " + platform::CableLock::Directory() + ".");
        return kCableOk;
    }
    if (r == platform::CableLock::kAcquired)
        return kCableOk;
    if (wait == LockWait::AskAfterSlice) {
        platform::GetClock().Sleep(std::chrono::milliseconds(5));
        if (slot->TryLock() == platform::CableLock::kAcquired)
            return kCableOk;
    }
    // A run stopped already waits for nothing (and shows no message).
    if (CableWaitStop::Asked())
        return kCableWaitCancelled;
    const bool shown = wait != LockWait::Silent && m_waitPrompt.show;
    struct EndWait {
        const CableWaitPrompt& prompt;
        bool shown;
        ~EndWait()
        {
            if (shown && prompt.end)
                prompt.end();
        }
    } ending{m_waitPrompt, shown};
    if (shown && !m_waitPrompt.show(kWaitText, kWaitTitle, name))
        return kCableWaitCancelled;
    TestDelay(kSettleMs);
    const auto keepWaiting = [this] {
        return !CableWaitStop::Asked() && (!m_waitPrompt.keepWaiting || m_waitPrompt.keepWaiting());
    };
    r = slot->Lock(limit, keepWaiting);
    if (r == platform::CableLock::kCancelled)
        return kCableWaitCancelled;
    if (r == platform::CableLock::kAcquired || r == platform::CableLock::kError)
        return kCableOk;
    m_log.Problem(
        Format("Another process kept the cable (%s) for more than %u seconds; the run stops.", name.c_str(), limit));
    return kCableLockTimeout;
}

void Engine::DropCableLock(const std::string& name)
{
    if (name == kParallelLock) {
        m_parallelLock.reset();
        return;
    }
    m_usbLocks.erase(name);
}

void Engine::ReleaseCableLock(const std::string& name)
{
    // A run keeps what it took until its end.
    if (m_runs > 0)
        return;
    DropCableLock(name);
}

void Engine::EndRun()
{
    if (m_runs == 0 || --m_runs > 0)
        return;
    m_parallelLock.reset();
    for (auto it = m_usbLocks.begin(); it != m_usbLocks.end();) {
        if (UsbOpen() && it->first == m_usbLockName)
            ++it;
        else
            it = m_usbLocks.erase(it);
    }
}

int Engine::LockMutex()
{
    const std::string name = UsbOpen() && !m_usbLockName.empty() ? m_usbLockName : std::string(kParallelLock);
    // Letting go of a lock this process holds only to take it again would
    // open a gap for another process.
    if (HoldsCableLock(name))
        return kCableOk;
    DropCableLock(name);
    return TakeCableLock(name, LockWait::Silent);
}

void Engine::ReleaseMutex()
{
    if (UsbOpen() && HoldsCableLock(m_usbLockName)) {
        DropCableLock(m_usbLockName);
        return;
    }
    if (!m_parallelLock) {
        // No lock stands in the parallel slot: every lock this process holds goes.
        m_usbLocks.clear();
        return;
    }
    m_parallelLock.reset();
}

CableRun::CableRun() : m_engine(Current())
{
    m_engine.BeginRun();
}

CableRun::~CableRun()
{
    m_engine.EndRun();
}

} // namespace cablelink

int fnLockMutex()
{
    return cablelink::Current().LockMutex();
}

void fnReleaseMutex()
{
    cablelink::Current().ReleaseMutex();
}
