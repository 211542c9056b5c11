#pragma once

// What the SVF player drives: pins, pulses, TMS routes, n-bit shifts, waits
// and a flush. The player decides what to clock; a port only moves bits, on
// a cable, into a tester vector file, or nowhere.

#include <cstdint>
#include <vector>

namespace svfplayer {

// Pin masks as the cable engine takes them.
inline constexpr uint8_t kPinTdi = 0x01;
inline constexpr uint8_t kPinTck = 0x02;
inline constexpr uint8_t kPinTms = 0x04;
inline constexpr uint8_t kPinQoren = 0x08;
inline constexpr uint8_t kPinTrst = 0x10;
inline constexpr uint8_t kPinCableEnable = 0x20;

// A scan value of n bits: bit i in byte i / 8 at bit 7 - i % 8 (bit 0 is
// the first shifted), with one spare byte.
using ScanBits = std::vector<uint8_t>;

inline std::size_t ScanBytes(int bits) { return static_cast<std::size_t>(bits + 7) / 8 + 1; }
inline int ScanBit(const uint8_t* b, int i) { return (b[i >> 3] >> (7 - (i & 7))) & 1; }
inline void SetScanBit(uint8_t* b, int i, int v)
{
    const uint8_t m = static_cast<uint8_t>(0x80u >> (i & 7));
    b[i >> 3] = v ? static_cast<uint8_t>(b[i >> 3] | m) : static_cast<uint8_t>(b[i >> 3] & ~m);
}

// One shift inside Shift-DR or Shift-IR. `received` is null when nothing is
// captured; `expected` and `mask` (either may be null) are what a tester
// file strobes.
struct ShiftRequest {
    int bits = 0;
    const uint8_t* tdi = nullptr;     // null: all ones
    uint8_t* received = nullptr;
    const uint8_t* expected = nullptr;
    const uint8_t* mask = nullptr;
    bool exitOnLast = false;          // TMS high with the last bit
    // The scan's own bits (not its header or trailer), and of which register.
    bool body = false;
    bool ir = false;
};

class PlayerPort {
public:
    virtual ~PlayerPort() = default;
    virtual void SetPins(uint8_t mask, int level) = 0;
    // One TCK pulse with the pins as they are.
    virtual void TckPulse() = 0;
    virtual void ClockN(int count) = 0;
    virtual void WaitMs(int ms) = 0;
    // The TMS levels of one route, first clock first, TDI as it is.
    virtual void WalkTms(const uint8_t* tms, int count);
    virtual void Shift(const ShiftRequest& request) = 0;
    // Exit1 to Pause after a shift that left the shift state.
    virtual void ExitToPause();
    // Tells the port the TCK frequency in kHz (waits in clocks, vector timing).
    virtual void SetFrequency(float kHz) { m_kHz = kHz; }
    float Frequency() const { return m_kHz; }
    // Queued transports: send what is pending.
    virtual void Flush() {}
    // A transport that runs clocks in bulk (the USB cables): it waits in
    // milliseconds rather than by a hundred clocks, and has no single pulse.
    virtual bool IsBulk() const { return false; }
    // False where TDO cannot be read (tester files strobe it instead).
    virtual bool Captures() const { return true; }
    // Tester files only: a text line of the played file's comments.
    virtual void Comment(const char* /*text*/) {}
    // Cables only: the PROG pin, and the TAP declared in Run-Test/Idle
    // without a clock (a play that does not start from reset).
    virtual void SetProg(int /*level*/) {}
    virtual void DeclareIdle() {}

protected:
    float m_kHz = 1000;
};

// Plays nothing: every shift reads back what it shifted in.
class NullPort : public PlayerPort {
public:
    void SetPins(uint8_t, int) override {}
    void TckPulse() override {}
    void ClockN(int) override {}
    void WaitMs(int) override {}
    void WalkTms(const uint8_t*, int) override {}
    void Shift(const ShiftRequest& request) override;
    void ExitToPause() override {}
};

} // namespace svfplayer
