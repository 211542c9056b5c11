#include "base/FileStamp.h"

#include <sys/stat.h>

namespace bkit {
namespace {

// Well above any file system's timestamp granularity.
constexpr time_t kSettleSeconds = 2;

FileStamp FromStat(const struct stat& st)
{
    FileStamp s;
    s.valid = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

bool Equal(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

FileStamp FileStamp::Of(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? FromStat(st) : FileStamp();
}

FileStamp FileStamp::OfOpenFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? FromStat(st) : FileStamp();
}

bool FileStamp::Same(const FileStamp& other) const
{
    return valid && other.valid && device == other.device && inode == other.inode && size == other.size &&
           Equal(modified, other.modified) && Equal(changed, other.changed);
}

bool FileStamp::Settled() const
{
    if (!valid)
        return false;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A write moves the modification time to the present; a tool that sets
    // it back (an unpacked archive, a copy that keeps times) changes the
    // status time, which Same compares.
    return modified.tv_sec + kSettleSeconds < now.tv_sec;
}

} // namespace bkit
