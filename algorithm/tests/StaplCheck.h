#pragma once

// A conformance check of STAPL (JESD71) program text, written from the
// standard, for every STAPL file the tests produce: lexical form, statement
// syntax, the order of the file's parts, procedures and data blocks,
// declarations before use with their types, labels and loops, array data
// (hexadecimal, binary and ACA-compressed, with their lengths), TAP state
// names and paths, exit codes, and the closing CRC statement. Beyond the
// standard's rules, the faults that make a player's run meaningless: a
// compare result that no statement tests before it is written again or the
// procedure ends, and a range of constants that leaves its array or holds
// another number of bits than its scan or assignment.

#include <string>
#include <vector>

namespace svptest {

// The errors found, each "line N: text"; empty for a conforming program.
std::vector<std::string> CheckStapl(const std::string& text);

// Decodes the six-bit text of an ACA literal (the characters after "@";
// blanks and line breaks are ignored) as a STAPL player does: false with a
// reason when the text or the compressed stream is malformed.
bool AcaDecodeText(const std::string& text, int version, std::vector<unsigned char>& out, std::string& error);
// The same from the compressed bytes.
bool AcaDecodeStream(const std::vector<unsigned char>& stream, int version, std::vector<unsigned char>& out,
                     std::string& error);

} // namespace svptest
