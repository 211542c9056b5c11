#pragma once

// The outputs of the execution interface. SvpPort hands each operation to
// one output: the first enabled file output that has a form for it, or, when
// no file output is enabled, the live cable. A new file format is one more
// OutputSink that overrides the operations it can write; the operations it
// leaves alone are passed on to the next enabled output, and never to the
// cable while a file output is enabled.

#include <optional>

#include "base/BByteBuffer.h"
#include "cable/CableLink.h"

// SvpPort's results besides 0.
enum : int {
    kSvpOk = 0,
    // The operation failed: a live shift or poll failed, or the selected
    // output's file is not open or could not be written.
    kSvpFailed = 1000,
    // The request cannot be carried out in the selected output: an unknown
    // pin, a state the file format has no name for, a negative length.
    kSvpRefused = -1,
    // A live pin or state operation with no cable chosen (fnSetCable).
    kSvpNoCable = -5,
};

namespace svpport {

enum class ScanKind {
    SIR,
    SIRVerify,
    SIRExclusive,
    SIRExclusiveVerify,
    SDR,
    SDRVerify,
    SDRExclusive,
    SDRExclusiveVerify,
    BSDR,
    BSDRVerify,
    SDRwDMASK, // `mask` holds the DMASK
};

// One scan as the algorithm processor asks for it. The texts and the number
// are the algorithm's TDI and TDO expressions and a processor number, for
// the outputs that write them.
struct ScanRequest {
    ScanKind kind = ScanKind::SIR;
    int bits = 0;
    BByteBuffer* tdi = nullptr;
    BByteBuffer* tdo = nullptr;
    BByteBuffer* mask = nullptr;
    const char* tdiText = nullptr;
    const char* tdoText = nullptr;
    int number = 0;

    bool IsDR() const;
    bool Compares() const;
    bool Exclusive() const;
    bool ByteMode() const;
};

// The statement name of a scan in the file outputs: "SIR", "SDR", "BSDR" or
// "SDRwDMASK".
const char* ScanName(ScanKind kind);

// The header and trailer registers of the chain.
enum class ChainRegister { HDR, UHDR, HIR, TDR, TIR };

enum class I2CCondition { Start, ReStart, Stop };

// The direct pin setters SetTRST ... SetPROG.
enum class DirectPin { TRST, TDI, TMS, TCK, TDO, QorEN, CableEN, PROG };

enum class CommentKind {
    SVF,          // WriteSVFComment
    SVFWithQuote, // WriteSVFCommentwithQuote
    LOG,          // WriteLOGComment
};

// What the port keeps for every output.
struct PortState {
    bool writeComments = false;
    bool sdrVerifyWithCMASK = false;
    eStates runTestState = STATE_UNDEFINED;
    int loopCountMax = 0;
    eStates loopDelayState = STATE_UNDEFINED;
    int loopDelayTCK = 0;
    float loopDelayTime = 0.0f; // milliseconds
    // The embedded outputs (TKE, slim, slave-SPI, I2C).
    bool compressData = false;
    int writeDataMode = 0; // 0 inline, 1 TDI rows, 2 TDO rows, 3 address rows
    bool writeData = false; // data rows may reach the data file
    bool enableSlimTKE = true; // gates the slim bytes and every TKE byte
};

// The result of an operation in one output; empty when the output has no
// form for it.
using Outcome = std::optional<int>;

class OutputSink {
public:
    virtual ~OutputSink() = default;

    // The output is selected (its write flag is on), whether or not its file
    // could be opened.
    virtual bool Enabled() const = 0;
    // While selected, WriteMessageComment writes nothing.
    virtual bool QuietsMessages() const { return false; }

    virtual Outcome Scan(const ScanRequest&) { return std::nullopt; }
    virtual Outcome LoopScan(const ScanRequest&) { return std::nullopt; }
    virtual Outcome I2C(I2CCondition) { return std::nullopt; }
    virtual Outcome Register(ChainRegister, int /*bits*/, BByteBuffer* /*data*/) { return std::nullopt; }
    virtual Outcome EndState(bool /*ir*/, eStates) { return std::nullopt; }
    virtual Outcome Frequency(float /*hertz*/) { return std::nullopt; }
    virtual Outcome LoopCountMax(int) { return std::nullopt; }
    virtual Outcome LoopDelay(eStates, int /*tck*/, float /*ms*/) { return std::nullopt; }
    virtual Outcome ByteModeLoopDelay(eStates, int /*tck*/, float /*ms*/) { return std::nullopt; }
    virtual Outcome BeginLoop(int) { return std::nullopt; }
    virtual Outcome EndLoop() { return std::nullopt; }
    virtual Outcome Pin(ePinName, eSignal, bool /*asComment*/) { return std::nullopt; }
    virtual Outcome Direct(DirectPin, eSignal) { return std::nullopt; }
    virtual Outcome State(eStates) { return std::nullopt; }
    // InitState and WrapState, with the default state already resolved.
    virtual Outcome InitWrapState(eStates) { return std::nullopt; }
    virtual Outcome RunTest(eStates, int /*tck*/, float /*ms*/) { return std::nullopt; }
    virtual Outcome RunTck(int) { return std::nullopt; }
    virtual Outcome Delay(float /*ms*/) { return std::nullopt; }
    virtual Outcome Comment(CommentKind, const char* /*text*/) { return std::nullopt; }
    virtual Outcome Lvds(const char* /*text*/) { return std::nullopt; }
    // WriteBeginRepeatToken and WriteEndRepeatToken.
    virtual Outcome BeginRepeat(int /*count*/) { return std::nullopt; }
    virtual Outcome EndRepeat() { return std::nullopt; }
};

} // namespace svpport
