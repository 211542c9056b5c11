#pragma once

#include <ctime>
#include <functional>

class XcfProject;

// Writes the vector files of a chain project as a program for an in-circuit
// tester in one dialect ("hp3070", "hp3065", "genrad", "tera1800",
// "teral200", "tst"): one file, or numbered files split by vectorsPerFile.
// 0, or -8 a vector file or the project missing, -20 out of memory, -70 an
// output or configuration file that cannot be opened, or an unknown dialect.
// The files are written beside their targets and replace them only when the
// whole run succeeded: a run that fails leaves every target as it was.
extern "C" int DoHP(char* jtagVectors, char* legacyVectors, char* dialect, int vectorsPerFile, char* outFile,
                    char* header, int numbered, char* dialectParam, int* fileCount, XcfProject* project,
                    int legacyPinNames, int splitAtClock);

namespace ateout {

enum Result {
    kPass = 0,
    kFileNotFound = -8,
    kOutOfMemory = -20,
    kCannotCreate = -70,
};

// The local time the programs are stamped with; an empty function restores
// the system clock.
using Clock = std::function<std::time_t()>;
void SetClock(Clock clock);

} // namespace ateout
