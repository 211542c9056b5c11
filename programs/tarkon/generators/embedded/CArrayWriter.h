#pragma once

// The C source form of an embedded file: its bytes as an "xdata" constant
// array under a comment box that says what made it, ready to be compiled
// into the firmware that drives an embedded player.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class XcfProject;

namespace tarkon::embedded {

// The text inside the comment box, with "\n" line ends: the maker's line,
// the title ("Slim TKE Algo File."), the program version, the local time of
// the platform clock, the devices of the project's first chain (position,
// part number, operation, data file) and the note on external data. A null
// project lists no devices.
std::string CArrayComment(const std::string& title, const XcfProject* project);

// The complete C text, with "\r\n" line ends: the comment box around
// comment (a "*/" or "/*" inside it is broken up, so that it cannot end the
// comment early),
// "xdata const int g_i<name>Size" and "xdata const unsigned char
// g_puc<name>Array[ n ]" holding the bytes, 15 a line.
std::string FormatCArray(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                         const std::string& comment);

// The same text written to out; false when a write failed.
bool WriteCArray(std::FILE* out, const std::uint8_t* bytes, std::size_t size, const std::string& name,
                 const std::string& comment);

// Rewrites the binary file at path as its C text. The C text is built
// beside the file and renamed over it once complete, so the binary stays as
// it was on any failure. 0 on success, -1 otherwise (no file at path, an
// unreadable file, a folder that cannot be written).
int ConvertFileToCArray(const std::string& path, const std::string& name, const std::string& comment);

} // namespace tarkon::embedded
