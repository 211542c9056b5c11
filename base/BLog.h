#pragma once

#include <cstdarg>
#include <memory>
#include <string>

#include "base/BObject.h"
#include "base/FileDoor.h"

class BFile;

// The log file of the libraries: knows a file name and appends time-stamped
// messages to it, opening and closing the file for every message, so that
// several objects and programs can append to one log file by name.
// Line layout: the 26-character stamp of util_GetTime, then the message
// (which carries its own line end).
class BLog : public BObject {
public:
    BLog() = default;
    BLog(const char* name, const char* mode);
    BLog(const BLog& other) = default;
    BLog& operator=(const BLog& other) = default;
    ~BLog() override;

    // Both non-null and non-empty: stores them and opens the file once with
    // the mode ("a" creates it, "w" empties it); otherwise nothing changes.
    // A file the process has in use otherwise (bkit::FilesInUse) is not
    // taken: the log stays closed, and GetRefusal says why.
    void SetLogFilename(const char* name, const char* mode);
    const char* GetLogFilename() const { return m_name.c_str(); }
    // True when the file can be opened for appending or else for writing.
    bool IsOpen() const;
    void WriteMessage(const char* message);
    // "\t\t\tBrenvok\n", then "\t\t\t<title>\n\n".
    void LogHeader(const char* title);
    // Removes the file and creates it again empty.
    void Clear();
    const std::string& GetRefusal() const { return m_file.GetError(); }

private:
    // Appends the text in one write; false when the file cannot be opened.
    bool Append(const std::string& text) const;

    std::string m_name;
    std::string m_mode;
    bkit::AppendFile m_file;
};

// Formatted message writer to standard output or standard error and to a log
// file. Options: 1 standard output, 2 standard error (takes precedence over
// 1), 4 log file. Not copyable: it owns its log file object.
class BMsgOutput {
public:
    BMsgOutput();
    BMsgOutput(const BMsgOutput&) = delete;
    BMsgOutput& operator=(const BMsgOutput&) = delete;
    ~BMsgOutput();

    // Replaces the log file object by one for the name, opened "wt" when
    // truncate is set, else "at"; that object's error code (0 when opened).
    int InitLogFile(const char* name, bool truncate);
    void SetOutputOptions(unsigned short options) { m_options = options; }
    // Conversions %d %x %X (int), %f %e (double), %s (char*), with flags,
    // width and precision. 0; -1 for an unsupported conversion; -2 when
    // writing the log file failed.
    int Output(const char* format, ...);
    // Stores the options (they stay in force), then as Output.
    int Output(unsigned short options, const char* format, ...);

protected:
    void Print(const char* text);
    int PrintLog(const char* text);

private:
    int OutputV(const char* format, va_list args);

    std::unique_ptr<BFile> m_pfileLogFile;
    unsigned short m_options = 0;
};
