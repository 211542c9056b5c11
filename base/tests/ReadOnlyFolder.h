#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

// A folder that takes no write while this stands, as a read-only medium
// does. Permission bits do not stop root, so as root the folder is mounted
// on itself read-only and a write fails with "Read-only file system", as
// the user meets it; as an ordinary user its write bits are taken away.
// Ready() is false, with Why(), where neither could be done.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path) : m_path(path)
    {
        std::filesystem::create_directories(m_path);
        if (::geteuid() == 0) {
            if (::mount(m_path.c_str(), m_path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                m_why = "cannot mount " + m_path + ": " + std::strerror(errno);
                return;
            }
            m_mounted = true;
            if (::mount(nullptr, m_path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
                m_why = "cannot make " + m_path + " read-only: " + std::strerror(errno);
                Release();
                return;
            }
        } else {
            struct stat st {};
            if (::stat(m_path.c_str(), &st) != 0 || ::chmod(m_path.c_str(), st.st_mode & ~0222) != 0) {
                m_why = "cannot take the write bits of " + m_path + ": " + std::strerror(errno);
                return;
            }
            m_mode = st.st_mode;
            m_chmodded = true;
        }
        // Whatever was done, a file must not be made there.
        const std::string probe = m_path + "/.probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            m_why = m_path + " still takes a new file";
            Release();
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    ~ReadOnlyFolder() { Release(); }

    bool Ready() const { return m_mounted || m_chmodded; }
    // What the system says to a write there: "Read-only file system" for
    // the mount, "Permission denied" for the write bits.
    std::string Refusal() const { return std::strerror(m_mounted ? EROFS : EACCES); }
    const std::string& Why() const { return m_why; }

    // Writable again (the folder and what it holds stay).
    void Release()
    {
        if (m_mounted && ::umount2(m_path.c_str(), MNT_DETACH) == 0)
            m_mounted = false;
        if (m_chmodded && ::chmod(m_path.c_str(), m_mode) == 0)
            m_chmodded = false;
    }

private:
    std::string m_path;
    std::string m_why;
    bool m_mounted = false;
    bool m_chmodded = false;
    mode_t m_mode = 0;
};

} // namespace testsupport
