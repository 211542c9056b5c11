#pragma once

// tke2hex12, tke2hex10 and tke2hex8: a TKE file into C arrays of at most
// 60,000 bytes each and a header `tke_file.h` that declares them, a table of
// them and the embedded player's buffers. Every file is replaced only when
// the whole run succeeds.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/tkehex/TkeSizing.h"

namespace tkehex {

// tke2hex12's result codes (also its exit codes).
enum Tke2Hex12Result {
    kPass = 0,
    kVerifyFail = -1,
    kCannotFind = -2,
    kWrongType = -3,
    kFileError = -4,
    kOptionError = -5,
    kCrcError = -6,
};

// tke2hex10 and tke2hex8 end with 1 on any failure.
constexpr int kLegacyFailure = 1;
constexpr std::size_t kArrayBytes = 60000;

// The text of a tke2hex12 result code.
const char* ResultText(int code);

// The CRC behind the marker byte of TKE 3.0 and 12.1 files.
unsigned short TkeCrc(const unsigned char* data, std::size_t count);

// Where the outputs go for an output path: the header beside it, array i
// as stem + i + extension.
struct OutputNames {
    std::string header;
    std::string stem;
    std::string extension;
    std::string Array(std::size_t i) const { return stem + std::to_string(i) + extension; }
};
OutputNames NamesFor(const std::string& outputPath);

// The files a run writes from a TKE file of inputBytes bytes, in the order
// it asks about the older ones: the header, then each array.
std::vector<std::string> OutputFiles(const std::string& outputPath, std::size_t inputBytes);

// The program of `dialect` with its arguments (the program name left out);
// messages go to out, and the answers to its questions (whether an existing
// tke_file.h or array file is replaced, one a file) are read from the file
// descriptor in: the terminal or a pipe; -1 has nobody to ask, and the
// answer is No. Returns the exit code.
int Run(Dialect dialect, const std::vector<std::string>& args, std::FILE* out, int in = -1);

// The array file's text (CR LF line ends) of `count` bytes as array `number`.
std::string ArrayText(std::size_t number, const unsigned char* data, std::size_t count);

} // namespace tkehex
