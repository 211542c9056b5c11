#pragma once

#include <memory>
#include <string>

#include "algorithm/SvpFileSink.h"

namespace svpport {

// The SVF output: every operation as a statement of the suite's SVF dialect.
// Statements the format cannot express (a state a player cannot stop in, an
// unknown pin) are refused and nothing is written for them.
class SvfSink final : public TextFileSink {
public:
    explicit SvfSink(PortState& port) : m_port(port) {}

    void SetMaxSize(int bits)
    {
        if (bits > 0)
            m_maxSize = bits;
    }
    void SetRevD(bool on) { m_revD = on; }

    Outcome Scan(const ScanRequest& scan) override;
    Outcome LoopScan(const ScanRequest& scan) override;
    Outcome I2C(I2CCondition condition) override;
    Outcome Register(ChainRegister reg, int bits, BByteBuffer* data) override;
    Outcome EndState(bool ir, eStates state) override;
    Outcome Frequency(float hertz) override;
    Outcome LoopCountMax(int count) override;
    Outcome LoopDelay(eStates state, int tck, float ms) override;
    Outcome ByteModeLoopDelay(eStates state, int tck, float ms) override;
    Outcome BeginLoop(int count) override;
    Outcome EndLoop() override;
    Outcome Pin(ePinName pin, eSignal signal, bool asComment) override;
    Outcome Direct(DirectPin pin, eSignal signal) override;
    Outcome State(eStates state) override;
    Outcome InitWrapState(eStates state) override;
    Outcome RunTest(eStates state, int tck, float ms) override;
    Outcome Comment(CommentKind kind, const char* text) override;
    Outcome Lvds(const char* text) override;

private:
    // One scan statement, split into several when that is safe.
    int Shift(const char* name, bool ir, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask);
    static std::unique_ptr<BByteBuffer> WholeMask(bool compares, int bits, const BByteBuffer* tdo,
                                                  const BByteBuffer* mask);
    bool SplitIsSafe(const char* name, bool ir, int bits) const;
    void AppendStatement(std::string& out, const char* name, int bits, const BByteBuffer* tdi,
                         const BByteBuffer* tdo, const BByteBuffer* mask) const;
    // The delay statements LDELAY and BDELAY (and their "! Step to" comment).
    Outcome DelayStatement(const char* keyword, bool withComment, eStates state, int tck, float ms);

    PortState& m_port;
    int m_maxSize = 0;
    bool m_revD = false;
};

} // namespace svpport
