#pragma once

// The embedded SVF command player: takes one SVF command text at a time,
// keeps the SVF state between commands (end states, header and trailer,
// stored masks, loop settings, frequency, TAP state) and performs it on the
// cable: pin by pin on a parallel cable, through the cable engine's USB
// shifts and UsbLink's in-cable verification on an EZ-USB cable.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vecscript/PlayerCable.h"
#include "vecscript/RunSettings.h"
#include "vecscript/ScriptRecords.h"

namespace vecscript {

// The player's TAP states (its own numbering).
enum PlayerState : int {
    kPsUnknown = 0,
    kPsReset = 1,
    kPsIdle = 2,
    kPsCaptureDR = 3,
    kPsCaptureIR = 4,
    kPsExit1DR = 5,
    kPsExit1IR = 6,
    kPsExit2DR = 7,
    kPsExit2IR = 8,
    kPsPauseDR = 9,
    kPsPauseIR = 10,
    kPsSelectDR = 11,
    kPsSelectIR = 12,
    kPsUpdateDR = 13,
    kPsUpdateIR = 14,
    kPsShiftDR = 15,
    kPsShiftIR = 16,
};

// Results of the player.
enum PlayerResult : int {
    kPlayOk = 0,
    kPlayNoPath = 1,
    kPlayFailed = -1,
    kPlayNoCable = -5,
    kPlayMismatch = -11,
    kPlayNoMemory = -20,
    kPlayZeroLength = -74,
    kPlayNegativeLength = -75,
};

// A scan's bits in shift order: bit i is bit 7 - i % 8 of byte i / 8.
using ShiftBits = std::vector<uint8_t>;

inline int GetShiftBit(const ShiftBits& b, size_t i)
{
    return i / 8 < b.size() ? (b[i / 8] >> (7 - i % 8)) & 1 : 0;
}
inline void SetShiftBit(ShiftBits& b, size_t i, int v)
{
    if (i / 8 >= b.size())
        return;
    const uint8_t m = static_cast<uint8_t>(0x80u >> (i % 8));
    b[i / 8] = v ? static_cast<uint8_t>(b[i / 8] | m) : static_cast<uint8_t>(b[i / 8] & ~m);
}

// What the player reads of the run and writes back into it.
struct PlayerLinks {
    const RunSettings* run = nullptr;
    ShiftAttributes* attributes = nullptr;
    std::vector<uint8_t>* readBack = nullptr;
};

class SvfPlayer {
public:
    explicit SvfPlayer(PlayerLinks links);
    ~SvfPlayer();
    SvfPlayer(const SvfPlayer&) = delete;
    SvfPlayer& operator=(const SvfPlayer&) = delete;

    // One command ending with ";" (a trailing line feed is trimmed). The
    // first command opens the cable; `closing` releases it afterwards.
    int SvfPlayCommand(const std::string& text, int tir, int tdr, int hir, int hdr, int ignored, double mhz,
                       bool closing);
    // 0, or kPlayNoPath; other targets than RESET, IDLE, DRPAUSE, IRPAUSE do nothing.
    int SvfMoveToState(int target);
    int SvfShiftDR(int length, const ShiftBits& tdi, const ShiftBits& tdo, const ShiftBits& mask, bool tdoGiven,
                   bool maskGiven);
    int SvfShiftDRVerifyPins(int length, std::deque<ScriptSignal>& pins, const ShiftBits& tdi, const ShiftBits& tdo,
                             const ShiftBits& mask, bool tdoGiven, bool maskGiven, uint32_t address);
    int SvfShiftDRCapturePins(int length, std::deque<ScriptSignal>& pins, const ShiftBits& tdi, const ShiftBits& mask,
                              bool tdoGiven, bool maskGiven);
    int SvfShiftIR(int length, const ShiftBits& tdi, const ShiftBits& tdo, const ShiftBits& mask, bool tdoGiven,
                   bool maskGiven)
    {
        return ShiftIR(length, tdi, tdo, mask, tdoGiven, maskGiven);
    }
    int SvfSetPin(unsigned char pin, unsigned char level);
    int SvfSetVerifyDeferral(int count);

    // A player that takes commands only for their settings: no cable is
    // opened and nothing reaches one (vector and TKE files).
    void OpenDry();
    bool Initialised() const { return m_initialised; }
    // Forgets an opened player without a closing command (end of a run).
    void Release();

    int State() const { return m_state; }
    void SetState(int state) { m_state = state; }

    // Loop settings of LCOUNT, LDELAY and END_LOOP.
    int RetryLimit() const { return m_loopCount; }
    void SetRetryLimit(int count) { m_loopCount = count; }
    int PollState() const { return m_pollState; }
    int PollClocks() const { return m_pollClocks; }
    int PollDelay() const { return m_pollDelay; }
    void SetPollDelay(int ms) { m_pollDelay = ms; }

    // The TAP state name of the player's numbering ("RESET" ...), or
    // nullopt for a name it does not accept.
    static std::optional<int> StateOfName(const std::string& name);

private:
    struct Scan;
    struct Register {
        int length = 0;
        ShiftBits bits;
        bool hasBits = false;
    };

    bool OpenCable();
    void ResetDefaults();
    int Dispatch(const std::vector<std::string>& words);
    int StateCommand(const std::vector<std::string>& words, bool endState, bool ir);
    bool StatePathStep(const std::string& name);
    int HeaderCommand(const std::vector<std::string>& words, Register& reg);
    int ScanCommand(const std::vector<std::string>& words, bool ir, bool looped);
    int RunTestCommand(const std::vector<std::string>& words, bool loopDelay);
    int FrequencyCommand(const std::vector<std::string>& words);
    int QorenCommand(const std::vector<std::string>& words);

    int ShiftIR(int length, const ShiftBits& tdi, const ShiftBits& tdo, const ShiftBits& mask, bool tdoGiven,
                bool maskGiven);
    int ShiftData(Scan& scan);
    void Walk(const std::vector<int>& tms);
    void ShiftPad(const Register& reg, bool onesDefault, bool exitOnLast);
    void ShiftBody(Scan& scan, bool exitOnLast);
    void Pin(unsigned char pin, unsigned char level);
    void Clock();
    int ScanResult(Scan& scan);
    void SaveReadBack(const Scan& scan);
    int WriteLog(const Scan& scan, bool differs);
    bool Usb() const;
    void RunClocks(int count);
    void Wait(double ms);
    int VerifyInCable(Scan& scan, uint32_t address, bool verifyPins);

    PlayerLinks m_links;
    std::unique_ptr<PlayerCable> m_cable;
    std::unique_ptr<PlayerCable> m_pinCable;
    bool m_initialised = false;
    bool m_dry = false;
    int m_state = kPsUnknown;
    int m_endIR = kPsIdle;
    int m_endDR = kPsIdle;
    double m_frequency = 1000; // kHz; -1 the entry frequency
    double m_entryMhz = 1;
    Register m_hir, m_hdr, m_tir, m_tdr;
    Register m_maskIR, m_maskDR, m_smaskIR, m_smaskDR;
    Register m_lastTdiIR, m_lastTdiDR;
    int m_loopCount = 0;
    int m_pollState = kPsIdle;
    int m_pollClocks = 0;
    int m_pollDelay = 0;
    int m_verifyDeferral = 0;
};

} // namespace vecscript
