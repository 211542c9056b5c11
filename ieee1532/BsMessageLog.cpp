#include "ieee1532/BsMessageLog.h"

#include <chrono>
#include <cstdio>

#include "ieee1532/BsUnit.h"
#include "platform/system/Clock.h"

std::string BsMessage::Format() const
{
    const char* level = bscode::IsError(code) ? "Error" : bscode::IsWarning(code) ? "Warning" : "Info";
    return std::string(level) + ": " + text;
}

BsMessageLog& BsMessageLog::Instance()
{
    return BsUnit::Get().Log();
}

void BsMessageLog::Begin(const std::string& name)
{
    if (m_depth != 0)
        throw BsErrorNotSupported();
    m_depth = 1;
    SetName(name);
}

void BsMessageLog::SetName(const std::string& name)
{
    RequireContext();
    m_name = name.empty() ? name : name + ": ";
}

void BsMessageLog::Add(int code, const std::string& text, int line)
{
    RequireContext();
    BsMessage m;
    m.code = code;
    m.line = line;
    m.text = m_name;
    if (line != 0)
        m.text += "at or near line " + std::to_string(line) + ": ";
    m.text += text;
    m_log.messages.push_back(std::move(m));
    if (bscode::IsError(code))
        m_log.errorSeen = true;
    else if (bscode::IsWarning(code))
        m_log.warningSeen = true;
}

void BsMessageLog::End()
{
    RequireContext();
    --m_depth;
}

void BsMessageLog::Check()
{
    if (m_log.messages.empty() || !m_log.errorSeen)
        return;
    BsMessageCollection copy = std::move(m_log);
    Clear();
    throw BsErrorList(std::move(copy));
}

void BsMessageLog::RequireContext() const
{
    if (m_depth == 0)
        throw BsErrorNoContext();
}

void BsMessageLog::Clear()
{
    m_log = BsMessageCollection();
    m_name.clear();
}

void BsMessageLog::WriteTo(const std::function<void(const std::string&)>& sink) const
{
    for (const BsMessage& m : m_log.messages)
        sink(m.Format());
}

const char* BsProductName()
{
    return "Ostravel";
}

const char* BsProductVersion()
{
    return "1.01";
}

double BsClockSeconds()
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(platform::GetClock().Now()).count();
}

std::string BsSeconds(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3g", seconds);
    return text;
}

std::string BsHex(unsigned long value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*lx", digits, value);
    return text;
}
