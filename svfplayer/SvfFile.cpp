#include "svfplayer/SvfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace svfplayer {

SvfFile::~SvfFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bkit::WholeFile SvfFile::Open(const std::string& path, std::size_t limit)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = m_read = 0;
    m_limit = limit;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return bkit::WholeFile::kCannotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return bkit::WholeFile::kNotRegular;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        return bkit::WholeFile::kTooLarge;
    }
    m_fd = fd;
    m_size = static_cast<std::size_t>(st.st_size);
    return bkit::WholeFile::kRead;
}

long long SvfFile::Read(char* to, std::size_t size)
{
    if (m_fd < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::read(m_fd, to, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        m_read += static_cast<std::size_t>(n);
        // A file that grows while it plays is read on to the cap only.
        if (m_read > m_limit)
            return -1;
        return n;
    }
}

} // namespace svfplayer
