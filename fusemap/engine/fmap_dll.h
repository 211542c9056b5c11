#pragma once

#include <cstdint>

extern "C" {

// A part handed to the engine's entries.
struct PLD_Dev {
    char* name;    // the part's JDF name
    int32_t value; // instruction register width
};

// One engine run from a console-style argument vector: 0 success, 1 stopped by an Error
// or an "Exit" answer, 6 a part failed, 7 options rejected or no chain file.
int ProcessJTAGChain(int argc, char** argv);

// JEDEC data (action "p") or erase/init data (action "e") into workDir/fmapData.tdi, .tdo, .msk.
int KORDEL_IN(PLD_Dev* dev, const char* jedecFile, const char* action, const char* resultsFile, const char* unused,
              const char* workDir, const char* jdfDir);

// Read-back rows of responseFile into the JEDEC file jedecFile; *checksum gets its fuse checksum.
int KORDEL_OUT(PLD_Dev* dev, const char* responseFile, const char* jedecFile, uint32_t* checksum, const char* action,
               const char* resultsFile, const char* unused, const char* workDir, const char* jdfDir,
               const char* deviceName, const char* version);
}
