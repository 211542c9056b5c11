#pragma once

// The player's port on the JTAG cable engine: parallel cables and "SIM" bit
// by bit through the cable object, USB cables through the engine's bulk
// shifts (one pump for each header, data and trailer).

#include "svfplayer/PlayerPort.h"

class CInterface;

namespace svfplayer {

class CablePort : public PlayerPort {
public:
    explicit CablePort(CInterface& cable) : m_cable(cable) {}
    void SetPins(uint8_t mask, int level) override;
    void TckPulse() override;
    void ClockN(int count) override;
    void WaitMs(int ms) override;
    void WalkTms(const uint8_t* tms, int count) override;
    void Shift(const ShiftRequest& request) override;
    void ExitToPause() override;
    void SetFrequency(float kHz) override;
    void Flush() override;
    bool IsBulk() const override;
    void SetProg(int level) override;
    void DeclareIdle() override;

private:
    CInterface& m_cable;
};

} // namespace svfplayer
