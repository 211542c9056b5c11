#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/filewriter/AtomicFile.h"

// A text file opened for writing: every newline goes out as CR LF. It is
// written beside its target and replaces it when closed, so a failed write
// never leaves half a file in place of the old one.
class BsOutputFile {
public:
    // BsErrorFileAccess when the file cannot be created.
    explicit BsOutputFile(const std::string& fileName);
    // Closes the file when Close was not called.
    virtual ~BsOutputFile();
    BsOutputFile(const BsOutputFile&) = delete;
    BsOutputFile& operator=(const BsOutputFile&) = delete;

    std::ostream& Stream() { return m_stream; }
    // Writes everything and replaces the target; BsErrorFileAccess when a
    // write or the replacement failed (the target then stays as it was).
    void Close();

private:
    class CrlfBuffer : public std::streambuf {
    public:
        explicit CrlfBuffer(std::FILE* file) : m_file(file) {}
        bool Failed() const { return m_failed; }

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        std::FILE* m_file;
        bool m_failed = false;
    };

    platform::AtomicFile m_file;
    std::unique_ptr<CrlfBuffer> m_buffer;
    std::ostream m_stream;
    bool m_closed = false;
};
