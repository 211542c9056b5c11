#pragma once

// fusehex: the fuse list of a JEDEC file for one of the built-in FPGA parts
// into a fuse image, the configuration rows packed into bytes, as raw bytes
// or as hex text, one line a row. The image is read back and compared with
// the fuses before it replaces the output.

#include <cstdio>
#include <string>
#include <vector>

namespace fusehex {

enum Result {
    kOk = 0,
    kUsage = -1,
    kNotJedName = -2,
    kCannotOpen = -3,
    kFuseCountMismatch = -10,
    kUnknownDevice = -11,
    kRowCountMismatch = -12,
    kImageShort = -22,
    kOutputShort = -23,
    kMismatch = -24,
    kCannotWrite = -25,
};

struct Device {
    const char* name;
    int bitsPerRow;
    int rows;
    bool exactCount; // the fuse count is rows times bits, no 32 fuses behind the rows
    long long FuseCount() const { return static_cast<long long>(bitsPerRow) * rows + (exactCount ? 0 : 32); }
};
const std::vector<Device>& Devices();

// The image of the fuse text of a JEDEC file; messages go to out. Returns a
// Result; on kOk `image` holds the rows.
struct Options {
    bool hexText = false;
    bool padAtEnd = false;
};
int BuildImage(const std::string& jedec, const Options& options, std::FILE* out, std::string& image,
               std::string& fuses, const Device*& device);

// The program with its arguments (the program name left out).
int Run(const std::vector<std::string>& args, std::FILE* out);

} // namespace fusehex
