#pragma once

#include <string>

// The instruction length a chain member given as an SVF or STAPL file
// declares: the number of its first "SIR" (SVF) or "IRSCAN" (STAPL)
// statement, or of the first code line after a statement that has none on
// its own line. -8 when the file cannot be opened, -1 when it has no such
// statement, kIRLengthTooLong when the number is beyond any device's
// (bkit::kMaxInstructionLength). Keywords inside comments do not count;
// lines of any length.
inline constexpr int kIRLengthTooLong = -2;
int ReadSVFInstructionLength(const std::string& path);
int ReadStaplInstructionLength(const std::string& path);
