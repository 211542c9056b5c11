#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xmlwalker/AtomicFile.h"

namespace svpport {

// A text output file of the execution interface. Every line feed written is
// stored as "\r\n", the line end the suite's files carry (a "\r\n" already
// in the text stays as it is). A new file is written beside its target and
// replaces it only when it is closed after every write went through, so an
// interrupted run leaves the earlier file as it was; appending writes to the
// file itself.
class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    bool Create(const std::string& path);
    bool Append(const std::string& path);
    bool IsOpen() const { return m_stream != nullptr; }
    // False once a write has failed; later writes are not attempted.
    bool Good() const { return m_good; }
    void Write(std::string_view text);
    // Closes (and, for a new file, puts it in place); false when a write or
    // the close failed, or nothing was open.
    bool Close();

private:
    void Put(const char* data, size_t size);

    platform::AtomicFile m_atomic;
    std::FILE* m_stream = nullptr;
    bool m_appending = false;
    bool m_good = true;
    char m_last = '\0'; // the last character written, to see "\r\n" split over writes
};

} // namespace svpport
