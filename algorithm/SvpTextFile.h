#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/filewriter/AtomicFile.h"

namespace svpport {

// An output file of the execution interface. A new file is written beside
// its target and replaces it only when it is closed after every write went
// through, so an interrupted run leaves the earlier file as it was;
// appending writes to the file itself.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    virtual ~OutputFile();

    bool Create(const std::string& path);
    bool Append(const std::string& path);
    // Opens an output that keeps nothing: no file is made or asked about,
    // every write is dropped and closing succeeds.
    void CreateNowhere();
    bool IsOpen() const { return m_stream != nullptr || m_nowhere; }
    // False once a write has failed; later writes are not attempted.
    bool Good() const { return m_good; }
    // Why the file could not be opened or written, in the system's words
    // with the file's name ("cannot write \"...\": No space left on
    // device"); empty while all went through. Kept after Close, until the
    // next Create or Append.
    const std::string& Error() const { return m_error; }
    // Writes the bytes as they are (into a new file gathered into large
    // writes, as its stream's buffer does: a failure shows once they go out,
    // at the latest on closing).
    void Put(const char* data, size_t size);
    void Put(const unsigned char* data, size_t size) { Put(reinterpret_cast<const char*>(data), size); }
    // Closes (and, for a new file, puts it in place); false when a write or
    // the close failed, or nothing was open.
    bool Close();
    // Drops a new file unfinished (the earlier target stays) or closes an
    // appended one where it stands.
    void Discard();

protected:
    char Last() const { return m_last; }

private:
    void Fail(int error);
    // Writes what Put gathered.
    void Flush();

    platform::AtomicFile m_atomic;
    std::string m_path;
    std::string m_error;
    std::FILE* m_stream = nullptr;
    std::string m_pending;
    bool m_appending = false;
    bool m_nowhere = false;
    bool m_good = true;
    char m_last = '\0';
};

// A text output file: every line feed written is stored as "\r\n", the line
// end the suite's files carry (a "\r\n" already in the text stays as it is).
class TextFile : public OutputFile {
public:
    void Write(std::string_view text);
};

} // namespace svpport
