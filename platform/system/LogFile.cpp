/*
 * Appends text to a log that several processes may share, holding a shared flock on it for as long
 * as it is open. Open sets m_fd, and the writing and emptying calls do nothing while IsOpen finds
 * it negative. Text passes through Filtered and reaches the file in Append, the one place that
 * calls write. Clear and SaveHistoryAndClear trade the shared lock for an exclusive one while they
 * empty the file, then take the shared one back. The functions in platform stand apart from the
 * class: they choose a log's path, probe whether it opens and build the end of its header.
 */
#include "platform/system/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/WholeFile.h"
#include "platform/system/Clock.h"
#include "base/FileDoor.h"
#include "platform/filewriter/AtomicFile.h"

namespace {

void Lock(int fd, int how)
{
    // A signal handler that runs during the wait makes flock fail with EINTR, so the call is
    // repeated; any other failure ends the loop unreported.
    while (::flock(fd, how) != 0 && errno == EINTR) {
    }
}

std::string Stamp()
{
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char text[64];
    // strftime returns the length without the closing zero, so the string holds just the stamp and
    // the two blanks that part it from the text.
    const std::size_t n = std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S  ", &tm);
    return std::string(text, n);
}

// Copies from the descriptor's current offset to its end, 64 KiB at a time. After false, out may
// hold part of the data, so the caller must not commit it.
bool CopyAll(int in, std::FILE* out)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n))
            return false;
    }
}

} // namespace

CLogFile::CLogFile(Hooks hooks) : m_hooks(std::move(hooks)) {}

CLogFile::CLogFile(Hooks hooks, std::string fileName) : m_hooks(std::move(hooks)), m_fileName(std::move(fileName))
{
    Open();
}

CLogFile::~CLogFile()
{
    Close();
}

void CLogFile::SetFileName(std::string fileName)
{
    if (!IsOpen())
        m_fileName = std::move(fileName);
}

void CLogFile::Open()
{
    if (IsOpen() || m_fileName.empty())
        return;
    // Asked before open, which would already create a missing file. On a refusal m_fd stays -1 and
    // the reason is kept for GetRefusal.
    m_refusal = bkit::FilesInUse::Check(m_fileName, bkit::WritePermit::Log(m_hooks.program));
    if (!m_refusal.empty()) {
        if (m_hooks.openFailed)
            m_hooks.openFailed("Unable to open Log file for writing\r\n");
        return;
    }
    // Appending: every write lands at the end, whoever appended before it.
    // A FIFO or a device is no log: opened without waiting, and refused.
    m_fd = ::open(m_fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    struct stat st {};
    if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)))
        Close();
    // O_NONBLOCK was wanted for the opening only. F_SETFL replaces all the changeable status flags
    // at once, so O_APPEND has to be named again or it would be lost.
    if (m_fd >= 0)
        ::fcntl(m_fd, F_SETFL, O_APPEND);
    m_writeFailed = false;
    if (m_fd < 0) {
        if (m_hooks.openFailed)
            m_hooks.openFailed("Unable to open Log file for writing\r\n");
        return;
    }
    // Waits while another run holds the exclusive lock, which it keeps only while it empties the
    // log.
    Lock(m_fd, LOCK_SH);
}

void CLogFile::Append(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(m_fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Not the run's error: said once, and the run goes on.
            const std::string reason = std::strerror(errno);
            if (!m_writeFailed && m_hooks.writeFailed)
                m_hooks.writeFailed("Cannot write the log file \"" + m_fileName + "\": " + reason + "\r\n");
            m_writeFailed = true;
            return;
        }
        // write may take less than it was given: if 60 of 100 bytes went out, the last 40 go round
        // again.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void CLogFile::Write(std::string_view text)
{
    if (!IsOpen() || text.empty())
        return;
    // Joined into one string so that stamp, text and line end normally leave in a single write,
    // with no other process's line between them.
    Append(Stamp() + Filtered(text) + "\r\n");
}

void CLogFile::WriteText(std::string_view text)
{
    if (!IsOpen() || text.empty())
        return;
    Append(Filtered(text));
}

bool CLogFile::Clear()
{
    if (!IsOpen())
        return false;
    // With LOCK_NB, another run's shared lock makes this fail at once instead of holding the
    // caller until that run ends.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // A refused upgrade may have dropped the shared lock.
        Lock(m_fd, LOCK_SH);
        return false;
    }
    const bool emptied = ::ftruncate(m_fd, 0) == 0;
    // Other runs can open the log again from here. O_APPEND puts the next write at the new end,
    // offset 0.
    Lock(m_fd, LOCK_SH);
    return emptied;
}

bool CLogFile::SaveHistoryAndClear(const std::string& historyPath, bool& historySaved)
{
    historySaved = false;
    if (!IsOpen())
        return false;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        Lock(m_fd, LOCK_SH);
        return false;
    }
    if (!historyPath.empty()) {
        // The log is opened first: without it the older history stays.
        const int in = ::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC);
        // m_fd is write-only, so the copy reads through a descriptor of its own.
        if (in >= 0) {
            platform::AtomicFile out;
            // Each step runs only when the one before it succeeded, so Commit is reached with a
            // complete copy only. The function's return value speaks for the emptying alone.
            historySaved = out.Open(historyPath, bkit::WritePermit::Log(m_hooks.program)) && CopyAll(in, out.Stream()) && out.Commit();
            ::close(in);
        }
    }
    const bool emptied = ::ftruncate(m_fd, 0) == 0;
    Lock(m_fd, LOCK_SH);
    return emptied;
}

std::string CLogFile::Filtered(std::string_view text) const
{
    return m_hooks.filter ? m_hooks.filter(text) : std::string(text);
}

void CLogFile::WriteHeader(std::string_view version)
{
    if (!IsOpen() || !m_hooks.header)
        return;
    Append(m_hooks.header(version));
}

void CLogFile::Close()
{
    // Closing the descriptor also gives up its flock. With m_fd back at -1, a second Close, such
    // as the destructor's, does nothing.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

namespace platform {

std::string LogHeaderSystemLines(const SystemSources& sources)
{
    std::string block = "\r\n\r\nSystem Information:\r\n" + std::string(53, '-') + "\r\n";
    const SystemLogForm form = BuildSystemLogForm(sources);
    if (!form.osLine.empty())
        block += form.osLine + "\r\n";
    if (!form.processorLine.empty())
        block += form.processorLine + "\r\n\r\n\r\n";
    return block;
}

std::string LogFileProblem(const std::string& path, bool leaveNoFile)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return " " + bkit::NotRegularFileWords(st.st_mode);
    // Opened without waiting, and looked at again once open: the name may
    // have changed hands in between. A file made here is told apart from
    // one that was there by O_EXCL.
    bool made = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
        made = fd >= 0;
        // Another process made the file between the two opens. It is opened as an existing one,
        // and made stays false so that it is not removed below.
        if (fd < 0 && errno == EEXIST)
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0)
        return std::string(": ") + std::strerror(errno);
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (made && leaveNoFile)
        ::unlink(path.c_str());
    return regular ? std::string() : " " + bkit::NotRegularFileWords(st.st_mode);
}

bool LogWritable(const std::string& path)
{
    return LogFileProblem(path).empty();
}

std::string DefaultLogPath(const std::string& stateDir, const std::string& otherDir, const std::string& name)
{
    namespace fs = std::filesystem;
    if (stateDir.empty())
        return otherDir + "/" + name;
    std::error_code ec;
    // Only a folder made here is narrowed to its owner; one that was already there keeps its mode.
    if (!fs::exists(stateDir, ec)) {
        fs::create_directories(stateDir, ec);
        fs::permissions(stateDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return stateDir + "/" + name;
}

} // namespace platform
