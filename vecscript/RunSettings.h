#pragma once

// The settings of one vector script run: what the run entry and the option
// setters fill, read by every part of the processor and restored to these
// defaults at the end of every run.

#include <array>
#include <cstdint>
#include <string>

class BScanPinMap;

namespace vecscript {

struct RunSettings {
    bool live = false;
    bool quiet = false;
    bool continueOnError = false;
    // The script's own compares or vectors failed and were passed over.
    bool errorsPassedOver = false;
    std::string scriptPath;
    std::string dataPath;
    std::string readBackPath;
    std::string outputPath;
    std::string headText;
    std::string logPath;
    std::string programDir;
    std::string operation;
    uint32_t dataSize = 0;
    uint32_t startAddress = 0;
    uint32_t endAddress = 0;
    uint16_t deviceSize = 0; // 512 and 513 are size codes, else megabits
    uint16_t deviceId = 0;
    uint16_t vendorId = 0;
    int tirLength = 0, tdrLength = 0, hirLength = 0, hdrLength = 0;
    std::string tirData, tdrData, hirData, hdrData;
    bool extraHeaderBit = false;
    std::string busyConnected;             // "true", "false", or empty (connected)
    std::array<BScanPinMap*, 3> pinMaps{}; // borrowed
    bool startReset = false;
    bool endReset = false;
    bool reinitialize = false;
    int tckDelay = 0;

    // Options of the setters.
    bool ipId = false;
    int spiIndex = 0;
    bool toggleProgramN = false;
    bool standardSvf = false;
    bool splitSvf = false;
    int vondraDevice = 0;
    std::string spiInstruction;
    bool sectorProtection = false;
    bool turbo = false;
    int rovip3Device = 0;
    int sspiMode = 0;
    int juvo2Device = 0;

    BScanPinMap* Map(int i) const { return pinMaps[static_cast<size_t>(i)]; }
};

// The attributes an SDR or SIR statement sets for the player's shift.
struct ShiftAttributes {
    bool saveCapture = false;
    int saveWidth = 0;
    int saveSkip = 0;
    bool patternRead = false;
    bool patternCompare = false;
    bool blankCheck = false;
    bool compareData = false;
    bool retryPending = false;

    // All but pattern read and retry pending.
    void ClearForStatement()
    {
        const bool read = patternRead;
        const bool retry = retryPending;
        *this = ShiftAttributes{};
        patternRead = read;
        retryPending = retry;
    }
};

} // namespace vecscript
