#include "base/BLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/BCString.h"
#include "base/BFile.h"
#include "base/BString.h"

namespace {

bool Empty(const char* s)
{
    return s == nullptr || *s == '\0';
}

// One number through the C formatter, sized to fit (a width beyond 64 KiB
// gives nothing rather than a huge piece).
template <typename T>
std::string Format(const std::string& conversion, T value)
{
    const int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (n <= 0 || n > 65536)
        return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), conversion.c_str(), value);
    out.resize(static_cast<size_t>(n));
    return out;
}

} // namespace

BLog::BLog(const char* name, const char* mode)
{
    SetLogFilename(name, mode);
}

BLog::~BLog() = default;

void BLog::SetLogFilename(const char* name, const char* mode)
{
    if (Empty(name) || Empty(mode))
        return;
    m_name = name;
    m_mode = mode;
    // A library's log is any program's log; never a settings file or a file
    // the run reads or writes otherwise.
    if (!m_file.SetPath(m_name, bkit::WritePermit::Log("")))
        return;
    // Naming the log creates it; appending to a file that is there already
    // would create nothing (every conversion names its log again).
    struct stat st {};
    if (std::strcmp(mode, "a") == 0 && ::stat(name, &st) == 0 && S_ISREG(st.st_mode))
        return;
    if (std::strchr(mode, 'w') != nullptr)
        m_file.Truncate();
    else
        m_file.Append(std::string());
}

bool BLog::IsOpen() const
{
    if (m_name.empty() || m_file.GetPath().empty())
        return false;
    // Only a regular file or a missing one: a log is created, never emptied here.
    struct stat st {};
    if (::stat(m_name.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) && ::access(m_name.c_str(), W_OK) == 0;
    return m_file.Append(std::string());
}

bool BLog::Append(const std::string& text) const
{
    // One write in append mode per message, so that whole messages from
    // several writers follow each other.
    return !m_name.empty() && m_file.Append(text);
}

void BLog::WriteMessage(const char* message)
{
    if (m_name.empty() || message == nullptr)
        return;
    BCString stamp;
    util_GetTime(stamp);
    Append(std::string(stamp.c_str()) + message);
}

void BLog::LogHeader(const char* title)
{
    Append(std::string("\t\t\tBrenvok\n\t\t\t") + (title ? title : "") + "\n\n");
}

void BLog::Clear()
{
    if (m_name.empty())
        return;
    m_file.Truncate();
}

BMsgOutput::BMsgOutput() = default;

BMsgOutput::~BMsgOutput() = default;

int BMsgOutput::InitLogFile(const char* name, bool truncate)
{
    m_pfileLogFile = std::make_unique<BFile>(name, truncate ? "wt" : "at");
    return m_pfileLogFile->GetErrorCode();
}

int BMsgOutput::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int rc = OutputV(format, args);
    va_end(args);
    return rc;
}

int BMsgOutput::Output(unsigned short options, const char* format, ...)
{
    m_options = options;
    va_list args;
    va_start(args, format);
    const int rc = OutputV(format, args);
    va_end(args);
    return rc;
}

int BMsgOutput::OutputV(const char* format, va_list args)
{
    const std::string fmt = format != nullptr ? format : "";
    // Every piece goes to the log, an empty one too: a log that is asked for
    // but not there is reported even when there is nothing to write.
    auto emit = [this](const std::string& text) {
        Print(text.c_str());
        return PrintLog(text.c_str()) == 0;
    };

    size_t pos = 0;
    for (;;) {
        const size_t pct = fmt.find('%', pos);
        if (pct == std::string::npos)
            return emit(fmt.substr(pos)) ? 0 : -2;
        const size_t conv = fmt.find_first_of("dfxXes", pct + 1);
        if (conv == std::string::npos || conv - pct > 255)
            return -1;
        // Only flags, width and precision may stand between: anything else
        // would make the C formatter read an argument of another type.
        if (fmt.find_first_not_of("-+ #0123456789.", pct + 1) < conv)
            return -1;
        if (!emit(fmt.substr(pos, pct - pos)))
            return -2;

        const std::string conversion = fmt.substr(pct, conv - pct + 1);
        std::string piece;
        switch (fmt[conv]) {
        case 'd':
        case 'x':
        case 'X':
            piece = Format(conversion, va_arg(args, int));
            break;
        case 'f':
        case 'e':
            piece = Format(conversion, va_arg(args, double));
            break;
        default: { // 's': the text itself, width and precision not applied
            const char* text = va_arg(args, const char*);
            piece = text != nullptr ? text : "(null)";
            break;
        }
        }
        if (!emit(piece))
            return -2;
        pos = conv + 1;
    }
}

void BMsgOutput::Print(const char* text)
{
    std::FILE* stream = (m_options & 2) ? stderr : (m_options & 1) ? stdout : nullptr;
    if (stream == nullptr || text == nullptr)
        return;
    std::fputs(text, stream);
    std::fflush(stream);
}

int BMsgOutput::PrintLog(const char* text)
{
    if ((m_options & 4) == 0)
        return 0;
    if (!m_pfileLogFile) {
        Print("Log File not initialized!\n");
        return -1;
    }
    m_pfileLogFile->Write(static_cast<int>(std::strlen(text)), reinterpret_cast<const unsigned char*>(text));
    if (m_pfileLogFile->GetErrorCode() != 0) {
        Print("Error Writing to Log File:\n");
        Print((std::string("\t\t") + m_pfileLogFile->GetErrorMessage()).c_str());
        return -1;
    }
    return 0;
}
