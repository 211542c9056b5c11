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

#include "svfplayer/CablePort.h"
#include "svfplayer/SvfPlayer.h"
#include "vecscript/PlayerCable.h"
#include "vecscript/RunSettings.h"
#include "vecscript/ScriptRecords.h"

namespace vecscript {

// The player's TAP states: the shared player's numbering.
enum PlayerState : int {
    kPsUnknown = svfplayer::kUnknown,
    kPsReset = svfplayer::kReset,
    kPsIdle = svfplayer::kIdle,
    kPsCaptureDR = svfplayer::kDrCapture,
    kPsCaptureIR = svfplayer::kIrCapture,
    kPsExit1DR = svfplayer::kDrExit1,
    kPsExit1IR = svfplayer::kIrExit1,
    kPsExit2DR = svfplayer::kDrExit2,
    kPsExit2IR = svfplayer::kIrExit2,
    kPsPauseDR = svfplayer::kDrPause,
    kPsPauseIR = svfplayer::kIrPause,
    kPsSelectDR = svfplayer::kDrSelect,
    kPsSelectIR = svfplayer::kIrSelect,
    kPsUpdateDR = svfplayer::kDrUpdate,
    kPsUpdateIR = svfplayer::kIrUpdate,
    kPsShiftDR = svfplayer::kDrShift,
    kPsShiftIR = svfplayer::kIrShift,
};

// Results of the player.
enum PlayerResult : int {
    kPlayOk = 0,
    kPlayNoPath = svfplayer::kPlayNoRoute,
    kPlayFailed = -1,
    kPlayNoCable = -5,
    kPlayMismatch = svfplayer::kPlayMismatch,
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

// VecScript's player keeps its SVF state between command texts and opens
// the cable with the first one; the reading, the moves and the scans are
// the shared player's (svfplayer::SvfPlayer in its VecScript flavour). Its
// port adds what only VecScript does on a cable (the driver queue's sample
// batches, in-cable verification), its host the result rules, the pin
// captures, the read-back store and the TDO log.
class SvfPlayer : private svfplayer::PlayerPort, private svfplayer::PlayerHost {
public:
    explicit SvfPlayer(PlayerLinks links);
    ~SvfPlayer() override;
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
                   bool maskGiven);
    int SvfSetPin(unsigned char pin, unsigned char level);
    int SvfSetVerifyDeferral(int count);

    // A player that takes commands only for their settings: no cable is
    // opened and nothing reaches one (vector and TKE files).
    void OpenDry();
    bool Initialised() const { return m_initialised; }
    // Forgets an opened player without a closing command (end of a run).
    void Release();

    int State() const;
    void SetState(int state);
    // A compare that failed, or a cable that did not open, passed over
    // since the last call (continue-on-error plays on past them).
    bool TakeErrorsPassedOver();

    // Loop settings of LCOUNT, LDELAY and END_LOOP.
    int RetryLimit() const { return m_play.LoopCount(); }
    void SetRetryLimit(int count) { m_play.SetLoopCount(count); }
    int PollState() const { return m_play.LoopRunState(); }
    int PollClocks() const { return m_play.LoopDelayTck(); }
    int PollDelay() const { return m_play.LoopDelayMs(); }
    void SetPollDelay(int ms) { m_play.SetLoopDelayMs(ms); }

    // The TAP state name of the player's numbering ("RESET" ...), or
    // nullopt for a name it does not accept.
    static std::optional<int> StateOfName(const std::string& name);

private:
    // The scan in hand for the host's rules: pins to capture or verify.
    struct PinScan {
        std::deque<ScriptSignal>* pins = nullptr;
        bool verify = false;
        uint32_t address = 0;
    };

    bool OpenCable();
    int OpenLive(int tir, int tdr, int hir, int hdr);
    void Open(bool dry, int tir, int tdr, int hir, int hdr);
    void Close();
    int Shift(bool ir, int length, const ShiftBits& tdi, const ShiftBits* tdo, const ShiftBits* mask);

    // svfplayer::PlayerPort
    void SetPins(uint8_t mask, int level) override;
    void TckPulse() override;
    void ClockN(int count) override;
    void WaitMs(int ms) override;
    void WalkTms(const uint8_t* tms, int count) override;
    void Shift(const svfplayer::ShiftRequest& request) override;
    void ExitToPause() override;
    void SetFrequency(float kHz) override;
    void Flush() override;
    bool IsBulk() const override;
    void DeclareIdle() override;
    void QueuedShift(const svfplayer::ShiftRequest& request);
    void VerifyInCable(const svfplayer::ShiftRequest& request);

    // svfplayer::PlayerHost
    bool CaptureScan(bool ir) const override;
    int DecideScan(const svfplayer::ScanView& scan) override;
    void SaveReadBack(const svfplayer::ScanView& scan, const ShiftBits& received);
    int WriteLog(const svfplayer::ScanView& scan, const ShiftBits& received, bool differs);

    PlayerLinks m_links;
    svfplayer::SvfPlayer m_play;
    std::unique_ptr<PlayerCable> m_cable;
    std::unique_ptr<svfplayer::CablePort> m_cablePort;
    std::unique_ptr<PlayerCable> m_pinCable;
    bool m_initialised = false;
    bool m_dry = false;
    int m_state = kPsUnknown; // while no play is open
    PinScan m_pinScan;
    int m_verifyDeferral = 0;
    // The result an in-cable verification gave the scan in hand.
    std::optional<int> m_verdict;
    bool m_errorsPassedOver = false;
};

} // namespace vecscript
