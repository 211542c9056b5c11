#include "platform/system/CableLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/Clock.h"

namespace platform {

namespace {

std::string SafeFileName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        out += ok ? c : '_';
    }
    // "." and ".." would name directories.
    if (out.empty() || out.find_first_not_of('.') == std::string::npos)
        out = "_" + out;
    return out;
}

// A directory of ours: created 0700 when missing, and refused when it is a
// link, not ours, or writable by others (a shared /tmp could hold a trap).
bool PrivateDirectory(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0022) == 0;
}

} // namespace

CableLock::CableLock(std::string name) : m_name(std::move(name)) {}

CableLock::~CableLock()
{
    Unlock();
}

std::string CableLock::Directory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string dir = std::string(runtime) + "/tarkon";
        if (PrivateDirectory(dir))
            return dir;
    }
    std::string dir = "/tmp/tarkon-" + std::to_string(getuid());
    if (PrivateDirectory(dir))
        return dir;
    return std::string();
}

std::string CableLock::Path() const
{
    const std::string dir = Directory();
    if (dir.empty())
        return std::string();
    return dir + "/" + SafeFileName(m_name) + ".lock";
}

int CableLock::TryLock()
{
    if (m_held)
        return kAcquired;
    if (m_fd < 0) {
        const std::string path = Path();
        if (path.empty())
            return kError;
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return kError;
    }
    if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_held = true;
        return kAcquired;
    }
    if (errno == EWOULDBLOCK || errno == EINTR)
        return kBusy;
    return kError;
}

int CableLock::Lock(uint32_t maxSeconds, const std::function<bool()>& keepWaiting)
{
    int r = TryLock();
    if (r != kBusy)
        return r;
    Clock& clock = GetClock();
    const int64_t start = clock.WallSeconds();
    for (;;) {
        if (keepWaiting && !keepWaiting())
            return kCancelled;
        clock.Sleep(std::chrono::milliseconds(5));
        r = TryLock();
        if (r != kBusy)
            return r;
        if (clock.WallSeconds() - start > static_cast<int64_t>(maxSeconds))
            return kBusy;
    }
}

void CableLock::Unlock()
{
    if (m_fd >= 0) {
        if (m_held)
            flock(m_fd, LOCK_UN);
        close(m_fd);
    }
    m_fd = -1;
    m_held = false;
}

} // namespace platform
