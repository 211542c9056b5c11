#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "widgets/models/PinGridModel.h"

namespace dialogs {

// The head of an I/O vector file (".iov", written by the I/O Vector
// Editor): the BSDL file the vector was made for, as the first string of
// the file, in the window framework's archive form (a length of one byte,
// or 0xFF and two bytes, or 0xFF 0xFFFF and four, little endian, then the
// characters; 0xFF 0xFFFE before the length marks two-byte characters).
struct IovHead {
    std::string bsdlFile;
};

// The I/O vector file whole: the head, the grid's font, its labels and
// cells, then the pin count, the tag "Tarkon" and the layout flag, each of
// those three read only while bytes are left. Little endian throughout.
class IovCodec {
public:
    // The head of a file; none when the file cannot be read or does not
    // begin with a whole string.
    static std::optional<IovHead> ReadHead(const std::string& path);
    // The same from bytes in memory; used: the bytes the string took.
    static std::optional<std::string> DecodeString(const std::uint8_t* data, std::size_t size, std::size_t& used);
    // A string in the archive form (one-byte characters).
    static std::vector<std::uint8_t> EncodeString(const std::string& text);
    // The longest head string read; a BSDL path is far shorter.
    static constexpr std::size_t kMostHeadBytes = 1 << 16;

    // The file's bytes, byte for byte as the editor writes them.
    static std::vector<std::uint8_t> Encode(const widgets::PinGridFile& file);
    // None when the bytes end inside the first nine fields or do not hold
    // the grid the editor writes (a row count other than the row labels', a
    // row of another cell count than the column labels').
    static std::optional<widgets::PinGridFile> Decode(const std::uint8_t* data, std::size_t size);

    enum class ReadResult { kRead, kCannotOpen, kForeign };
    // kForeign also for a file whose tag is not "Tarkon".
    static ReadResult Read(const std::string& path, widgets::PinGridFile& file);
    // Replaces the file as a whole; false (and error) when it cannot.
    static bool Write(const std::string& path, const widgets::PinGridFile& file, std::string& error);

    // Files the editor writes are far smaller; a larger one is refused.
    static constexpr std::size_t kMostFileBytes = 64u << 20;
};

} // namespace dialogs
