#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

namespace bkit {

// What tells one state of a file or folder from another without reading it:
// its identity, size and times. A reader that keeps what it read of a file
// reuses it only while the stamp stays the same, and only when the stamp was
// settled when taken: a file changed within the same tick of the file
// system's clock as it was read would keep its times, so a file that
// changed a moment before it was read is read again each time.
struct FileStamp {
    bool valid = false; // the path could be looked at
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};

    // The stamp of path (links followed) or of an open file; invalid when it
    // cannot be looked at.
    static FileStamp Of(const std::string& path);
    static FileStamp OfOpenFile(int fd);

    // Both valid and the same state.
    bool Same(const FileStamp& other) const;
    // Valid, and last written well before now.
    bool Settled() const;
};

} // namespace bkit
