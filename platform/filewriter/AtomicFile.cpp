#include "platform/filewriter/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kStreamBuffer = 1 << 16;
constexpr auto kReaderGrace = std::chrono::seconds(2);

// The process's umask without changing it (umask() can only be read by
// setting it, which races with other threads).
// Every new file asks, so the status is read with plain reads.
mode_t CurrentUmask()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 022;
    std::string status;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            status.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    for (std::size_t at = 0; at < status.size();) {
        if (status.compare(at, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(status.c_str() + at + 6, nullptr, 8));
        const std::size_t end = status.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return 022;
}

std::string ResolveTarget(const std::string& target)
{
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            std::string resolved = real;
            std::free(real);
            return resolved;
        }
    }
    return target;
}

std::string ErrnoText(const std::string& what, int err)
{
    return what + ": " + std::strerror(err);
}

struct ScratchFolders {
    std::mutex lock;
    std::vector<std::string> folders;
};

ScratchFolders& Scratch()
{
    static ScratchFolders* scratch = new ScratchFolders; // used until the process ends
    return *scratch;
}

std::string WithoutTrailingSlashes(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

ScratchFolder::ScratchFolder(const std::string& folder) : m_folder(WithoutTrailingSlashes(folder))
{
    if (m_folder.empty())
        return;
    std::lock_guard<std::mutex> hold(Scratch().lock);
    Scratch().folders.push_back(m_folder);
}

ScratchFolder::~ScratchFolder()
{
    Release();
}

void ScratchFolder::Release()
{
    if (m_folder.empty())
        return;
    std::lock_guard<std::mutex> hold(Scratch().lock);
    auto& folders = Scratch().folders;
    for (auto it = folders.begin(); it != folders.end(); ++it) {
        if (*it == m_folder) {
            folders.erase(it);
            break;
        }
    }
    m_folder.clear();
}

bool ScratchFolder::Holds(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return false;
    const std::string folder = WithoutTrailingSlashes(path.substr(0, slash + 1));
    std::lock_guard<std::mutex> hold(Scratch().lock);
    for (const std::string& f : Scratch().folders)
        if (f == folder)
            return true;
    return false;
}

AtomicFile::~AtomicFile()
{
    Discard();
}

std::string AtomicFile::ReplacedPath(const std::string& target)
{
    return ResolveTarget(target);
}

bool AtomicFile::Open(const std::string& target)
{
    return Open(target, std::string());
}

bool AtomicFile::Open(const std::string& target, const std::string& folder)
{
    if (!Prepare(target, false, folder))
        return false;
    m_stream = ::fdopen(m_fd, "wb");
    if (m_stream == nullptr) {
        m_error = ErrnoText("cannot write \"" + target + "\"", errno);
        Discard();
        return false;
    }
    m_fd = -1;
    // Left uncleared: the stream reads back only what it wrote. A buffer of
    // this size keeps a long file's writes few, and a small file's opening
    // from mapping a fresh block of memory for it.
    m_buffer = std::make_unique_for_overwrite<char[]>(kStreamBuffer);
    std::setvbuf(m_stream, m_buffer.get(), _IOFBF, kStreamBuffer);
    return true;
}

bool AtomicFile::Open(const std::string& target, const bkit::WritePermit& permit)
{
    m_permit = permit;
    return Open(target, std::string());
}

bool AtomicFile::OpenForPath(const std::string& target, const bkit::WritePermit& permit)
{
    m_permit = permit;
    return OpenForPath(target);
}

std::string AtomicFile::InUse(const std::string& target, const bkit::WritePermit& permit)
{
    return bkit::FilesInUse::Check(target, permit);
}

bool AtomicFile::OpenForPath(const std::string& target)
{
    if (!Prepare(target, true))
        return false;
    ::close(m_fd);
    m_fd = -1;
    m_forPath = true;
    return true;
}

bool AtomicFile::Prepare(const std::string& target, bool forPath, const std::string& folder)
{
    Discard();
    m_error.clear();
    if (target.empty()) {
        m_error = "no file name";
        return false;
    }
    m_target = ResolveTarget(target);
    // A private scratch file is in no one's use; every other target is
    // checked before anything is made.
    if (!ScratchFolder::Holds(m_target)) {
        if (std::string refused = bkit::FilesInUse::Check(target, m_permit); !refused.empty()) {
            m_error = std::move(refused);
            m_target.clear();
            return false;
        }
    }
    struct stat existing {};
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    if (exists) {
        // Replacing by rename would pass over what opening the file would
        // refuse: a directory, or a file the user may not write.
        if (S_ISDIR(existing.st_mode)) {
            m_error = "\"" + target + "\" is a directory";
            return false;
        }
        if (::access(m_target.c_str(), W_OK) != 0) {
            m_error = ErrnoText("\"" + target + "\" cannot be written", errno);
            return false;
        }
        if (!S_ISREG(existing.st_mode))
            return forPath ? Stage() : OpenInPlace(target);
    }

    const std::size_t slash = m_target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    if (base.empty()) {
        m_error = "\"" + target + "\" names a directory";
        return false;
    }
    if (ScratchFolder::Holds(m_target)) {
        const int fd = ::open(m_target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_error = ErrnoText("cannot write \"" + target + "\"", errno);
            return false;
        }
        // Private to the process: no other mode is needed.
        m_temp = m_target;
        m_scratch = true;
        m_fd = fd;
        m_mode = exists ? (existing.st_mode & 07777) : 0600;
        return true;
    }
    std::string pattern = folder.empty() ? dir + "." + base + ".XXXXXX" : folder + "/" + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        m_error = ErrnoText("cannot create a file in the directory of \"" + target + "\"", errno);
        return false;
    }
    m_temp = name.data();
    if (folder.empty())
        m_onStop = RemovedOnStop(m_temp);
    m_fd = fd;
    m_mode = exists ? (existing.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd, m_mode);
    return true;
}

bool AtomicFile::Commit()
{
    if (m_forPath)
        return CommitPath();
    const bool ok = Finish();
    if (!m_finished)
        return false;
    m_finished = false;
    if (m_direct) {
        m_direct = false;
        return ok;
    }
    return PutInPlace(ok);
}

bool AtomicFile::Finish()
{
    if (m_finished)
        return m_finishedOk;
    if (m_stream == nullptr) {
        if (m_error.empty())
            m_error = "no file is open";
        return false;
    }
    bool ok = std::fflush(m_stream) == 0 && std::ferror(m_stream) == 0;
    if (!ok)
        m_error = ErrnoText("cannot write \"" + m_target + "\"", errno);
    if (!m_direct && !m_scratch && ok && ::fsync(::fileno(m_stream)) != 0) {
        m_error = ErrnoText("cannot write \"" + m_target + "\" to disk", errno);
        ok = false;
    }
    if (std::fclose(m_stream) != 0 && ok) {
        m_error = ErrnoText("cannot close \"" + m_target + "\"", errno);
        ok = false;
    }
    m_stream = nullptr;
    m_buffer.reset();
    m_finished = true;
    m_finishedOk = ok;
    return ok;
}

bool AtomicFile::PutInPlace(bool written)
{
    bool ok = written;
    struct stat st {};
    const bool linked = ok && !m_scratch && !m_renameAlways && ::stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                        st.st_nlink > 1;
    if (linked) {
        ok = WriteLinkedInPlace();
    } else if (ok && !m_scratch && ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        m_error = ErrnoText("cannot replace \"" + m_target + "\"", errno);
        ok = false;
    }
    if (!ok)
        ::unlink(m_temp.c_str());
    m_temp.clear();
    m_scratch = false;
    m_onStop.Release();
    // The check reads the suite's settings afresh once they have changed.
    if (ok && m_permit.ownSettings)
        bkit::FilesInUse::SettingsWritten();
    return ok;
}

namespace {

// Copies the whole of one open file into another from their starts.
bool CopyBytes(int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0)
        return false;
    char chunk[1 << 15];
    for (;;) {
        const ssize_t n = ::read(from, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, chunk + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

} // namespace

bool AtomicFile::WriteLinkedInPlace()
{
    // The old bytes go aside first, beside the target, so that a write that
    // fails half way puts them back; the file itself keeps its inode and so
    // every one of its names.
    const std::size_t slash = m_target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    std::string pattern = dir + "." + base + ".old.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int backup = ::mkstemp(name.data());
    if (backup < 0) {
        m_error = ErrnoText("cannot create a file in the directory of \"" + m_target + "\"", errno);
        return false;
    }
    const std::string backupName = name.data();
    RemovedOnStop removeBackup(backupName);
    // A stop waits for the copy: a file cut in two would be worse than either.
    StopsHeld hold;
    const int target = ::open(m_target.c_str(), O_RDWR | O_CLOEXEC);
    const int fresh = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = target >= 0 && fresh >= 0 && CopyBytes(target, backup) && ::fsync(backup) == 0;
    if (!ok) {
        m_error = ErrnoText("cannot keep the old text of \"" + m_target + "\"", errno);
    } else {
        const off_t size = ::lseek(fresh, 0, SEEK_END);
        ok = size >= 0 && CopyBytes(fresh, target) && ::ftruncate(target, size) == 0 && ::fsync(target) == 0;
        if (!ok) {
            m_error = ErrnoText("cannot replace \"" + m_target + "\"", errno);
            const off_t old = ::lseek(backup, 0, SEEK_END);
            if (old >= 0 && CopyBytes(backup, target))
                (void)::ftruncate(target, old);
        }
    }
    if (target >= 0)
        ::close(target);
    if (fresh >= 0)
        ::close(fresh);
    ::close(backup);
    ::unlink(backupName.c_str());
    removeBackup.Release();
    // The temporary file is removed by the caller's tail.
    return ok ? (::unlink(m_temp.c_str()), true) : false;
}

bool AtomicFile::CommitPath()
{
    m_forPath = false;
    if (m_direct) {
        const bool ok = CopyInPlace();
        Discard();
        return ok;
    }
    // The writer may have made the file anew; it gets the mode chosen.
    bool ok = ::chmod(m_temp.c_str(), m_mode) == 0;
    if (!ok)
        m_error = ErrnoText("cannot write \"" + m_target + "\"", errno);
    if (ok && !m_scratch) {
        const int fd = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (!ok)
            m_error = ErrnoText("cannot write \"" + m_target + "\" to disk", errno);
        if (fd >= 0)
            ::close(fd);
    }
    return PutInPlace(ok);
}

bool AtomicFile::OpenInPlace(const std::string& target)
{
    // A FIFO without a reader would hold the open, and the program with it,
    // until one comes: a reader that is starting gets a moment, and then the
    // FIFO is refused.
    const auto giveUp = std::chrono::steady_clock::now() + kReaderGrace;
    int fd = -1;
    while ((fd = ::open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (fd < 0) {
        m_error = errno == ENXIO ? "\"" + target + "\" is a FIFO that no program reads"
                                 : ErrnoText("cannot write \"" + target + "\"", errno);
        return false;
    }
    // Writes wait for the reader as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_direct = true;
    return true;
}

bool AtomicFile::Stage()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarkon.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        m_error = ErrnoText("cannot create a private folder for \"" + m_target + "\"", errno);
        return false;
    }
    m_stage = name.data();
    m_onStop = RemovedOnStop(m_stage);
    const std::size_t slash = m_target.rfind('/');
    m_temp = m_stage + "/" + (slash == std::string::npos ? m_target : m_target.substr(slash + 1));
    const int fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = ErrnoText("cannot create a file for \"" + m_target + "\"", errno);
        return false;
    }
    m_fd = fd;
    m_direct = true;
    return true;
}

bool AtomicFile::CopyInPlace()
{
    const std::string staged = m_temp;
    if (!OpenInPlace(m_target))
        return false;
    const int in = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0;
    if (!ok)
        m_error = ErrnoText("cannot read \"" + staged + "\"", errno);
    std::vector<char> buffer(1 << 16);
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0) {
                m_error = ErrnoText("cannot read \"" + staged + "\"", errno);
                ok = false;
            }
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(m_fd, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                m_error = ErrnoText("cannot write \"" + m_target + "\"", w < 0 ? errno : ENOSPC);
                ok = false;
            } else {
                done += w;
            }
        }
    }
    if (in >= 0)
        ::close(in);
    if (::close(m_fd) != 0 && ok) {
        m_error = ErrnoText("cannot close \"" + m_target + "\"", errno);
        ok = false;
    }
    m_fd = -1;
    return ok;
}

bool AtomicFile::CopyFrom(const std::string& source)
{
    if (m_stream == nullptr) {
        m_error = "no file is open";
        return false;
    }
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (in == nullptr) {
        m_error = ErrnoText("cannot read \"" + source + "\"", errno);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    std::size_t n = 0;
    while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        if (std::fwrite(buffer.data(), 1, n, m_stream) != n) {
            m_error = ErrnoText("cannot write \"" + m_target + "\"", errno);
            ok = false;
        }
    }
    if (ok && std::ferror(in) != 0) {
        m_error = "cannot read \"" + source + "\"";
        ok = false;
    }
    std::fclose(in);
    return ok;
}

void AtomicFile::Discard()
{
    if (m_stream != nullptr) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_direct = false;
    m_forPath = false;
    m_finished = false;
    m_scratch = false;
    m_buffer.reset();
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    if (!m_stage.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_stage, ec);
        m_stage.clear();
    }
    m_onStop.Release();
}

} // namespace platform
