#include "cable/EngineLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/BFile.h"
#include "platform/system/HostCallbacks.h"

namespace cablelink {

namespace {

constexpr int kNoHostCallback = -1;

bool OpenForAppending(const std::string& name)
{
    BFile file;
    return file.Open(name.c_str(), "a", true) == 0 && file.Close() == 0;
}

bool AppendTo(const std::string& name, const std::string& text)
{
    BFile file;
    if (file.Open(name.c_str(), "a", true) != 0)
        return false;
    const int written = file.Write(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()));
    const int closed = file.Close();
    return written == 0 && closed == 0;
}

} // namespace

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

bool EngineLog::Tracing() const
{
    return (m_state.continueOnError || m_state.debug) && LogNamed();
}

bool EngineLog::Append(const std::string& file, const std::string& text)
{
    if (file.empty() || text.empty() || AppendTo(file, text))
        return true;
    Failed(file);
    return false;
}

bool EngineLog::OpensFile(const std::string& file)
{
    if (file.empty() || OpenForAppending(file))
        return true;
    Failed(file);
    return false;
}

bool EngineLog::Opens(bool output)
{
    return OpensFile(m_state.logFile) && (!output || OpensFile(m_state.outputFile));
}

void EngineLog::Failed(const std::string& file)
{
    const std::string problem = "Cannot write the log file \"" + file + "\": " + std::strerror(errno);
    for (const std::string& f : m_failedFiles)
        if (f == file) {
            m_lastProblem = problem;
            return;
        }
    m_failedFiles.push_back(file);
    Problem(problem);
}

bool EngineLog::Write(const std::string& text)
{
    return Append(m_state.logFile, text);
}

void EngineLog::Trace(const std::string& text)
{
    Write(text);
    std::string copy = text;
    ExportMessage(copy.data());
}

void EngineLog::Output(const std::string& text)
{
    Append(m_state.outputFile, text);
}

int EngineLog::ExportMessage(char* text) const
{
    if (!text || !m_state.debug)
        return 0;
    // Looked up at every call: the host may register or drop it at any time.
    if (!platform::CallHostCallback("DisplayDLLMessage", text))
        return kNoHostCallback;
    return kHostMessageShown;
}

void EngineLog::Problem(const std::string& text)
{
    m_lastProblem = text;
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace cablelink
