#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace platform {

// Writes a file so that a failure never harms the file it replaces: the
// bytes go to a temporary file in the target's directory, which is renamed
// over the target only when everything was written and synced. A target
// that is a symbolic link is replaced where the link points. The new file
// keeps the mode of the file it replaces (a new one gets 0666 less the
// umask). Destroying an uncommitted writer removes the temporary file.
// A target that exists and is not a regular file (a device such as
// /dev/null, a FIFO) is written in place: renaming over it would destroy
// the device node.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Creates the temporary file for target; false (with GetError) when it
    // cannot be created, or when target is a directory or a file the process
    // may not write. A writer that is open is discarded first.
    bool Open(const std::string& target);
    // The stream to write to; null when not open.
    std::FILE* Stream() const { return m_stream; }
    bool IsOpen() const { return m_stream != nullptr; }
    // Flushes, syncs and renames the temporary file over the target. False
    // when any write or the rename failed: the temporary file is removed
    // and the target stays as it was.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();
    // Appends the bytes of the file at source, for writers that can only
    // write to a path of their own; false (with GetError) when it cannot be
    // read or the bytes cannot be written.
    bool CopyFrom(const std::string& source);

    const std::string& GetTarget() const { return m_target; }
    const std::string& GetTempName() const { return m_temp; }
    const std::string& GetError() const { return m_error; }

private:
    bool OpenInPlace(const std::string& target);

    std::FILE* m_stream = nullptr;
    std::unique_ptr<char[]> m_buffer;
    std::string m_target;   // the file that is replaced (links resolved)
    std::string m_temp;
    std::string m_error;
    bool m_direct = false;  // writing straight into a device or FIFO
};

} // namespace platform
