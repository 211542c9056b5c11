#pragma once

#include "algorithm/SvpOutputSink.h"

namespace svpport {

// The cable: every operation through CableLink's exported functions. It is
// the output when no file output is selected.
class LiveSink final : public OutputSink {
public:
    explicit LiveSink(PortState& port) : m_port(port) {}

    bool Enabled() const override { return true; }
    // Whether an operation has gone to the cable through this port.
    bool Used() const { return m_used; }
    void MarkUsed() { m_used = true; }

    Outcome Scan(const ScanRequest& scan) override;
    Outcome LoopScan(const ScanRequest& scan) override;
    Outcome I2C(I2CCondition condition) override;
    Outcome Register(ChainRegister reg, int bits, BByteBuffer* data) override;
    Outcome EndState(bool ir, eStates state) override;
    Outcome Frequency(float hertz) override;
    Outcome LoopCountMax(int) override { return kSvpOk; }
    Outcome LoopDelay(eStates state, int tck, float ms) override;
    Outcome ByteModeLoopDelay(eStates state, int tck, float ms) override;
    Outcome BeginLoop(int) override { return kSvpOk; }
    Outcome EndLoop() override { return kSvpOk; }
    Outcome Pin(ePinName pin, eSignal signal, bool asComment) override;
    Outcome Direct(DirectPin pin, eSignal signal) override;
    Outcome State(eStates state) override;
    Outcome InitWrapState(eStates state) override;
    Outcome RunTest(eStates state, int tck, float ms) override;
    Outcome RunTck(int n) override;
    Outcome Delay(float ms) override;
    Outcome Comment(CommentKind kind, const char* text) override;
    Outcome Lvds(const char*) override { return kSvpOk; }

private:
    // The shift of one device alone: the other devices' header and trailer
    // lengths are 0 for it, their stored bits stay.
    int ExclusiveShift(unsigned short flags, const ScanRequest& scan);
    // What a poll does after a try that did not match.
    void LoopDelayStep();
    int RunTestOnCable(eStates state, int tck, float ms);

    PortState& m_port;
    bool m_used = false;
};

} // namespace svpport
