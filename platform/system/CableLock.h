#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// A lock between processes for one cable, by name ("CableLinkParallel",
// "EzUSB-0", "FTUSB-1", ...): an advisory flock on the file "<name>.lock" in
// the user's runtime directory. The kernel drops it when the process ends,
// however it ends. Two CableLock objects of one name exclude each other also
// within one process.
class CableLock {
public:
    enum Result : int {
        kAcquired = 0,   // this object holds the lock
        kBusy = 1,       // another holder has it (TryLock), or the wait ran out (Lock)
        kCancelled = -63,// the caller gave up waiting
        kError = -1,     // the lock file could not be opened
    };

    // Characters outside letters, digits, '-', '_' and '.' in the name are
    // replaced by '_' in the file name, so a name cannot leave the directory.
    explicit CableLock(std::string name);
    ~CableLock();
    CableLock(const CableLock&) = delete;
    CableLock& operator=(const CableLock&) = delete;

    const std::string& Name() const { return m_name; }
    std::string Path() const;
    bool IsHeld() const { return m_held; }

    // One attempt: kAcquired, kBusy or kError. Holding already: kAcquired.
    int TryLock();

    // Tries, then polls every 5 ms (on the process's Clock) until the lock is
    // granted or more than `maxSeconds` calendar seconds have passed since the
    // wait began. `keepWaiting`, when given, is asked before each poll; false
    // ends the wait with kCancelled. A wait that runs out gives kBusy and the
    // caller may go on without the lock.
    int Lock(uint32_t maxSeconds, const std::function<bool()>& keepWaiting = {});

    void Unlock();

    // The directory of the lock files: $XDG_RUNTIME_DIR/tarkon when that is
    // set and usable, else /tmp/tarkon-<uid>; created (mode 0700) on first use.
    static std::string Directory();

private:
    std::string m_name;
    int m_fd = -1;
    bool m_held = false;
};

} // namespace platform
