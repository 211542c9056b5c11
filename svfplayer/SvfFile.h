#pragma once

// An SVF file read in blocks by the player: opened as the whole-file
// readers open a user's file (a regular file only, refused over a cap
// before a byte is read), then read on to its end or to the cap.

#include <cstddef>
#include <string>

#include "base/WholeFile.h"
#include "svfplayer/StatementReader.h"

namespace svfplayer {

class SvfFile : public TextSource {
public:
    SvfFile() = default;
    SvfFile(const SvfFile&) = delete;
    SvfFile& operator=(const SvfFile&) = delete;

    // kRead when the file can be played; the other results as the
    // whole-file reader gives them.
    bkit::WholeFile Open(const std::string& path, std::size_t limit) { return m_file.Open(path, limit); }
    // Its size when it was opened.
    std::size_t Size() const { return m_file.Size(); }
    // Fails (-1) on a read error, or once the file has grown past the cap.
    long long Read(char* to, std::size_t size) override { return m_file.Read(to, size); }

private:
    bkit::RegularFileBlocks m_file;
};

} // namespace svfplayer
