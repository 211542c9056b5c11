#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dialogs {

// The head of an I/O vector file (".iov", written by the I/O Vector
// Editor): the BSDL file the vector was made for, as the first string of
// the file, in the window framework's archive form (a length of one byte,
// or 0xFF and two bytes, or 0xFF 0xFFFF and four, little endian, then the
// characters; 0xFF 0xFFFE before the length marks two-byte characters).
// What follows the head is the editor's own.
struct IovHead {
    std::string bsdlFile;
};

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
};

} // namespace dialogs
