#pragma once

#include <string>

#include "algorithm/SvpOutputSink.h"
#include "algorithm/SvpTextFile.h"

namespace svpport {

// The SVF output: every operation as a statement of the suite's SVF dialect.
// Statements the format cannot express (a state without a name, an unknown
// pin) are refused and nothing is written for them.
class SvfSink final : public OutputSink {
public:
    explicit SvfSink(PortState& port) : m_port(port) {}

    // Set-up, as SvpPort offers it.
    void SetFilename(const char* name);
    const char* GetFilename() const { return m_hasName ? m_name.c_str() : nullptr; }
    // Mode 0 closes; 2 appends to the named file; any other mode writes it
    // anew. The output is selected by any mode but 0, also when the file
    // cannot be opened. Result 0, or kSvpFailed when the file could not be
    // opened or (on closing) written.
    int Write(int mode);
    void SetMaxSize(int bits)
    {
        if (bits > 0)
            m_maxSize = bits;
    }
    void SetRevD(bool on) { m_revD = on; }

    bool Enabled() const override { return m_enabled; }
    bool QuietsMessages() const override { return m_enabled; }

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
    // Writes the text: 0, or kSvpFailed when the file is not open or the
    // write failed.
    int Emit(const std::string& text);
    // One scan statement, split into several when that is safe.
    int Shift(const char* name, bool ir, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask);
    bool SplitIsSafe(const char* name, bool ir, int bits) const;
    void AppendStatement(std::string& out, const char* name, int bits, const BByteBuffer* tdi,
                         const BByteBuffer* tdo, const BByteBuffer* mask) const;
    // The delay statements LDELAY and BDELAY (and their "! Step to" comment).
    Outcome DelayStatement(const char* keyword, bool withComment, eStates state, int tck, float ms);

    PortState& m_port;
    TextFile m_file;
    std::string m_name;
    bool m_hasName = false;
    bool m_enabled = false;
    int m_maxSize = 0;
    bool m_revD = false;
};

} // namespace svpport
