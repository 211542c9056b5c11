#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A folder on a small file system of its own that Fill() leaves without
// room, as a full disk is: empty files can still be made there, no byte
// more can be written. The file system is mounted (tmpfs), so as root
// only; Ready() is false, with Why(), where it could not be.
class FullFolder {
public:
    explicit FullFolder(const std::string& path) : m_path(path)
    {
        std::filesystem::create_directories(m_path);
        if (::geteuid() != 0) {
            m_why = "only root can mount a small file system on " + m_path;
            return;
        }
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
            m_why = "cannot mount a small file system on " + m_path + ": " + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    ~FullFolder()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }

    bool Ready() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    // What the system says to a write there.
    static std::string Refusal() { return std::strerror(ENOSPC); }

    // Takes every byte of room that is left.
    void Fill()
    {
        const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const std::vector<char> block(4096, 'x');
        for (std::size_t size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
    }
    // Room again.
    void MakeRoom() { ::unlink(Filler().c_str()); }

private:
    std::string Filler() const { return m_path + "/.filler"; }

    std::string m_path;
    std::string m_why;
    bool m_mounted = false;
};

} // namespace testsupport
