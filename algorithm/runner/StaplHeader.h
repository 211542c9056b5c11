#pragma once

// The text that opens a generated STAPL file: the comment block, the NOTE
// statements of the file and those of each device, and a data file's
// comment as STAPL comment lines. Every line ends with "\n" alone; the
// writer turns them into "\r\n" on disk.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace staplheader {

// One device of the file's device list and NOTE group.
struct DeviceNotes {
    int target = 1; // 1-based position in the chain
    std::string name;
    std::string usercode; // written only when not empty
    bool hasChecksum = false;
    std::string checksum; // written when hasChecksum and not empty
    unsigned long idcode = 0;
    bool hasIdcode = true;
    bool idcodeFirst = false; // the turbo files' order: IDCODE before USERCODE and CHECKSUM
};

// "' " and the line for every line of comment (trimmed at both ends, lines
// split at their line breaks and trimmed), each followed by "\n", then one
// more "\n"; empty for an empty comment. Every line stays a comment, so no
// text of a data file can become a statement of the program.
std::string CommentLines(std::string_view comment);

// The opening comment lines: the maker, the format, the user information,
// the file name and the creation date (asctime of local time).
std::string Banner(const std::string& fileName, std::time_t when);

// NOTE "DATE", "CREATOR" (creator text), the lines of afterCreator,
// "STAPL_VERSION", "ALG_VERSION" and "STACK_DEPTH".
std::string FileNotes(std::time_t when, const std::string& creator, const std::string& afterCreator = {});

// NOTE "MAX_FREQ", "TARGET", "DEVICE", then "USERCODE", "CHECKSUM" and
// "IDCODE" as the device holds them, and an empty line.
std::string DeviceNoteGroup(const DeviceNotes& device);

// A USERCODE text as the notes carry it: the digits after "0x" of a text
// that holds "0x", else empty.
std::string UsercodeNote(const std::string& text);
// A checksum text without any "0x".
std::string ChecksumNote(std::string text);

} // namespace staplheader
