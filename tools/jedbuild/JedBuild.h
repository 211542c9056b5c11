#pragma once

// jedbuild: a device's JEDEC file rebuilt from a read-back SVF file (the
// expected data in its SDR TDO operands) or from a composite file (a
// recorded run with the device's responses), and its fuse checksum.

#include <cstdio>
#include <string>
#include <vector>

class DeviceList;
class DeviceInfo;
class SvpData;

namespace jedbuild {

enum Result {
    kOk = 0,
    kFail = -1, // every failure of the program
};

// Codes of the capture pass.
enum CaptureResult {
    kCaptureOk = 0,
    kBadState = -1,
    kUnrecognizable = -7,
    kNoMemory = -20,
    kQorenValue = -70,
    kNegativeLength = -75,
    kZeroLength = -78,
    kScanTooLong = -79, // a read-back longer than any device row, or more than any fuse map holds
};

// The capture pass over a read-back SVF text: the fuse data set of the
// first device it identifies. `line` is the line it stopped at.
struct Capture {
    int result = kCaptureOk;
    int line = 0;
    DeviceInfo* device = nullptr;
};
Capture CaptureReadBack(const std::string& svf, const DeviceList& db, SvpData& data);

// Where the program finds its files, and its console.
struct Environment {
    std::string programDir; // DTDs, ErrorList.txt, PackagePinMap.dat and DataBase/
    std::FILE* in = stdin;  // answers to the overwrite question
    std::FILE* out = stdout;
};

// The program with its arguments (the program name left out).
int Run(const std::vector<std::string>& args, const Environment& env);

} // namespace jedbuild
