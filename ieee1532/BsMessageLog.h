#pragma once

#include <functional>
#include <string>

#include "ieee1532/BsErrors.h"

// The unit's one message log. Components open a context named after what
// they work on, add messages (each prefixed with that name and, when given,
// the source line), and end the context; contexts do not nest. Check turns
// collected errors into a BsErrorList. The entry points write the messages
// to the caller's log file at the end of every call and clear the log.
class BsMessageLog {
public:
    // The process's log (part of the unit's resettable state).
    static BsMessageLog& Instance();

    // Opens a context; BsErrorNotSupported while one is open.
    void Begin(const std::string& name);
    // Needs an open context; a non-empty name gets ": " appended.
    void SetName(const std::string& name);
    void Add(int code, const std::string& text, int line = 0);
    void End();
    // Throws a BsErrorList (and clears the log) when an error was logged.
    void Check();
    void RequireContext() const;
    // Messages, flags and name go; the depth stays.
    void Clear();
    // One call of the sink per message, oldest first, each rendered by Format.
    void WriteTo(const std::function<void(const std::string&)>& sink) const;

    int Count() const { return static_cast<int>(m_log.messages.size()); }
    const BsMessageCollection& Messages() const { return m_log; }
    unsigned Depth() const { return m_depth; }
    bool ErrorSeen() const { return m_log.errorSeen; }
    bool WarningSeen() const { return m_log.warningSeen; }
    const std::string& Name() const { return m_name; }

    // Ends the open context if there is one (the entry points' handlers).
    void EndIfOpen() { m_depth = 0; }

private:
    BsMessageCollection m_log;
    unsigned m_depth = 0;
    std::string m_name;
};

// Adds a message without a line to the log (0.17's BsReport).
inline void BsReport(int code, const std::string& text)
{
    BsMessageLog::Instance().Add(code, text);
}

// Opens a log context for a scope and ends it on every way out, unless the
// context was already ended inside (Done).
class BsLogContext {
public:
    explicit BsLogContext(const std::string& name) { BsMessageLog::Instance().Begin(name); }
    ~BsLogContext()
    {
        if (m_open && BsMessageLog::Instance().Depth() > 0)
            BsMessageLog::Instance().End();
    }
    void Done()
    {
        if (m_open)
            BsMessageLog::Instance().End();
        m_open = false;
    }
    BsLogContext(const BsLogContext&) = delete;
    BsLogContext& operator=(const BsLogContext&) = delete;

private:
    bool m_open = true;
};

// The unit's product information and clock.
const char* BsProductName();
const char* BsProductVersion();
// Seconds since the unit's clock started (the process clock of platform/).
double BsClockSeconds();
// printf("%.3g") of a duration, as the timing lines write it.
std::string BsSeconds(double seconds);
// Lowercase hexadecimal of at least `digits` digits, zero-filled.
std::string BsHex(unsigned long value, int digits);
