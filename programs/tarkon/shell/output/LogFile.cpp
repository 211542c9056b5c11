#include "programs/tarkon/shell/output/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <vector>

#include "base/Blanks.h"
#include "platform/system/Clock.h"
#include "platform/xmlwalker/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace {

void Lock(int fd, int how)
{
    while (::flock(fd, how) != 0 && errno == EINTR) {
    }
}

std::string Stamp()
{
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S  ", &tm);
    return std::string(text, n);
}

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

namespace {

CLogFile::Hooks TarkonHooks(tarkon::ShellContext& context)
{
    CLogFile::Hooks hooks;
    hooks.header = [&context](std::string_view version) { return tarkon::TarkonLogHeader(context, version); };
    hooks.openFailed = [&context](const std::string& text) { DisplayMessageBox(context, text); };
    return hooks;
}

} // namespace

CLogFile::CLogFile(tarkon::ShellContext& context) : m_hooks(TarkonHooks(context)) {}

CLogFile::CLogFile(tarkon::ShellContext& context, std::string fileName)
    : m_hooks(TarkonHooks(context)), m_fileName(std::move(fileName))
{
    Open();
}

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
    // Appending: every write lands at the end, whoever appended before it.
    m_fd = ::open(m_fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        if (m_hooks.openFailed)
            m_hooks.openFailed("Unable to open Log file for writing\r\n");
        return;
    }
    Lock(m_fd, LOCK_SH);
}

void CLogFile::Append(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(m_fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // write errors of the log are not the run's errors
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void CLogFile::Write(std::string_view text)
{
    if (!IsOpen() || text.empty())
        return;
    Append(Stamp() + tarkon::WithoutLogHint(text) + "\r\n");
}

void CLogFile::WriteText(std::string_view text)
{
    if (!IsOpen() || text.empty())
        return;
    Append(tarkon::WithoutLogHint(text));
}

bool CLogFile::Clear()
{
    if (!IsOpen())
        return false;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // A refused upgrade may have dropped the shared lock.
        Lock(m_fd, LOCK_SH);
        return false;
    }
    const bool emptied = ::ftruncate(m_fd, 0) == 0;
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
        if (in >= 0) {
            platform::AtomicFile out;
            historySaved = out.Open(historyPath) && CopyAll(in, out.Stream()) && out.Commit();
            ::close(in);
        }
    }
    const bool emptied = ::ftruncate(m_fd, 0) == 0;
    Lock(m_fd, LOCK_SH);
    return emptied;
}

void CLogFile::WriteHeader(std::string_view version)
{
    if (!IsOpen() || !m_hooks.header)
        return;
    Append(m_hooks.header(version));
}

void CLogFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

namespace tarkon {

std::string TarkonLogHeader(ShellContext& context, std::string_view version)
{
    std::string block = "\t\tBrenvok\r\n\t\tTarkon\xAE System V";
    block += version;
    if (context.g_pDeviceList) {
        const char* dbVersion = context.g_pDeviceList->GetVersion();
        const std::string_view trimmed = dbVersion ? bkit::TrimSpace(dbVersion) : std::string_view();
        if (!trimmed.empty()) {
            block += "\r\n\t\tDevice Database V";
            block += trimmed;
        }
    }
    block += "\r\n";
    return block + LogHeaderSystemLines(context);
}

std::string LogHeaderSystemLines(ShellContext& context)
{
    std::string block = "\r\n\r\nSystem Information:\r\n" + std::string(53, '-') + "\r\n";
    const SystemSources sources = context.readSystemSources ? context.readSystemSources() : ReadSystemSources();
    const SystemLogForm form = BuildSystemLogForm(sources);
    if (!form.osLine.empty())
        block += form.osLine + "\r\n";
    if (!form.processorLine.empty())
        block += form.processorLine + "\r\n\r\n\r\n";
    return block;
}

std::string WithoutLogHint(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (;;) {
        const std::size_t at = text.find(CLogFile::kLogHint);
        if (at == std::string_view::npos) {
            out += text;
            return out;
        }
        out += text.substr(0, at);
        text.remove_prefix(at + CLogFile::kLogHint.size());
    }
}

void StartLogFile(ShellContext& context)
{
    if (!context.g_bWriteLogFile || context.g_strLogFileName.empty())
        return;
    CLogFile& log = context.log;
    if (!log.IsOpen()) {
        log.SetFileName(context.g_strLogFileName);
        log.Open();
    }
    if (context.g_bClearLogAtStart) {
        const bool chainJob = context.g_bCmdChainFileInput || context.g_bCmdLegacyChainInput;
        std::string history;
        if (!chainJob) {
            history = context.g_strWorkingDir + "/Tarkon_History.log";
            context.g_strHistoryLogFileName = history;
        }
        bool saved = false;
        log.SaveHistoryAndClear(history, saved);
        std::error_code ec;
        if (!chainJob && !saved && !std::filesystem::exists(history, ec))
            context.g_strHistoryLogFileName.clear();
    }
    std::string version = kProgramVersion;
    if (context.g_bCommandLineMode)
        version += " - Command Line";
    log.WriteHeader(version);
}

} // namespace tarkon
