#pragma once

// What the cable engine keeps between calls: the settings the programs make,
// the pin images, and the TAP state the engine tracks.

#include <cstdint>
#include <string>
#include <vector>

#include "cable/CableLink.h"

namespace cablelink {

// A header or trailer register: its length and optional bit pattern, in
// row order ((length + 7) / 8 bytes, first byte most significant).
struct ChainRegister {
    int length = 0;
    bool hasPattern = false;
    std::vector<uint8_t> pattern;

    // The setter rule of fnSetHDR and its kin: a pattern replaces the old
    // one, a null pattern with `clear` drops it, else it stays.
    void Set(int newLength, const unsigned char* newPattern, bool clear);
    // Bit i (0 = the first bit shifted); without a pattern the default bit.
    bool Bit(int i, bool fallback) const;
    // The bits in shift order, (length + 7) / 8 bytes.
    std::vector<uint8_t> ShiftOrder(bool fallback) const;
};

struct EngineState {
    uint16_t outputPort = 0x378;
    uint16_t inputPort = 0x379;
    std::string cable;
    bool cpuCable = false;
    std::string usbLink = "EzUSB-0";
    bool nt = false;
    bool hasNtDriver = false;
    std::string ntDriver;

    uint8_t pinImage = 0;
    uint8_t pelmorControl = 0;
    uint8_t pelmorQoren = 0;
    // Last driven levels of TRST, TMS, TDI, TCK, TDO, cable enable, QOREN/PROG.
    int levelTrst = 9, levelTms = 9, levelTdi = 9, levelTck = 9, levelTdo = 9, levelCableEn = 9, levelQoren = 9;

    int currentState = STATE_UNDEFINED;
    int endIR = STATE_UNDEFINED;
    int endDR = STATE_UNDEFINED;
    ChainRegister hdr, hir, tdr, tir;
    bool drTrailerDone = true;
    bool irTrailerDone = true;
    bool stacking = false;
    bool mixedChain = false;
    bool parityCheck = false;
    int slaveSpi = 0;
    int i2c = 0;
    int protocol = JTAG_1149_1;
    float frequency = 1000.0f;
    int tckDelay = 1;
    int continueOnError = 0;
    bool debug = false;
    std::string logFile;
    std::string outputFile;
    std::string debugFile;
    int keyAttach = 0;
    int errorCode = 0;
    int rowCount = -1;
    int loop = 0;
    bool readRegInit = false;
    uint32_t maxMutexDelay = 1000000;
    bool portDirectionSet = false;
    bool kestradUnit = false;
    std::string cableDescription;
    // The first failure that no result of its call carried (a pin write the
    // port's queue could not take), kept until it is taken.
    int cableFailure = kCableOk;
    std::string cableFailureText;

    // ---- Port modes and the CPU cable ----
    // The port registers as the port-mode check last read them, the data
    // port they belong to, and the copy that puts the port back as it was.
    uint16_t portBase = 0x378;
    uint16_t ecr = 0, control = 0, status = 0, data = 0;
    uint16_t savedEcr = 0, savedControl = 0, savedStatus = 0, savedData = 0;
    std::string cpuReadBackFile = "out.tst";

    bool Jtag() const { return protocol == JTAG_1149_1; }
    // The scans and moves drive a TAP whose state the engine follows (not in
    // the older protocol, slave-SPI or I2C mode).
    bool TracksTap() const { return Jtag() && !slaveSpi && !i2c; }
};

} // namespace cablelink
