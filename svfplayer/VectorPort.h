#pragma once

// The player's port into a tester vector file: one line of pin levels per
// tester cycle, wait lines for waits, comment lines for the file's
// comments; every line ends with CR LF.

#include <cstdio>

#include "svfplayer/PlayerPort.h"

namespace svfplayer {

class VectorPort : public PlayerPort {
public:
    // Writes to out (borrowed). Every pin starts undriven, so each run's
    // file depends on its own statements only.
    explicit VectorPort(std::FILE* out);
    void SetPins(uint8_t mask, int level) override;
    void TckPulse() override;
    void ClockN(int count) override;
    void WaitMs(int ms) override;
    // A wait line of exactly the time asked: in milliseconds when it is a
    // whole number of them, else in microseconds.
    void WaitUs(unsigned long long us);
    void Shift(const ShiftRequest& request) override;
    void Comment(const char* text) override;
    bool Captures() const override { return false; }

private:
    enum Pin { kQoren, kTms, kTck, kTdi, kTdo, kTrst, kPinCount };
    void PinLine();
    void FirstBitLine();
    void WaitLine(unsigned long long value, char unit);
    char Expected(const ShiftRequest& r, int i) const;

    std::FILE* m_out;
    char m_level[kPinCount];
    // A slow pulse's wait line, made once for its length: a file holds two
    // of them for every clock.
    int m_pulseUs = -1;
    char m_pulseLine[32] = {};
    std::size_t m_pulseLength = 0;
};

} // namespace svfplayer
