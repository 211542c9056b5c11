#pragma once

#include <string>

#include "algorithm/SvpOutputSink.h"
#include "algorithm/SvpTextFile.h"
#include "algorithm/SvpTkeBytes.h"

namespace svpport {

// The file pair the slim, slave-SPI and I2C outputs share: an algorithm file
// of opcodes and a data file of the fuse rows the algorithm consumes.
struct EmbeddedFiles {
    std::string algoName;
    std::string dataName;
    OutputFile algo;
    OutputFile data;
    bool writeSlim = false;
    bool writeSSPI = false;
    bool writeI2C = false;
    bool enableSSPI = true;
    bool enableI2C = true;
    bool sspiSelected = false; // the slave-SPI select line is low
    std::string operationName;
    bool executeRepeat = false; // slim, I2C: the first repeat of a program-and-verify operation was written
};

// What the three embedded outputs share: the byte sinks of the pair, rows,
// repeat markers, opening and closing.
class EmbeddedSink : public OutputSink {
public:
    EmbeddedSink(PortState& port, EmbeddedFiles& files) : m_port(port), m_files(files) {}

    // A number through the algorithm file's gate.
    int AlgoNumber(int value);

protected:
    // The bytes to the algorithm file when its gate is open (dropped when it
    // is closed): 0, or kSvpFailed when the file is not open or a write
    // failed.
    int EmitAlgo(const Bytes& bytes);
    // The bytes to the data file when data writing is on.
    int EmitData(const Bytes& bytes);
    int Emit(const Bytes& algo, const Bytes& data);
    // The head, a number and the tail to the algorithm file; kSvpRefused
    // for a negative number.
    int EmitCounted(Bytes head, long long value, const Bytes& tail = {});
    // The opcodes of a shift's parts in a format.
    struct RowCodes {
        unsigned char tdiInline, tdiData, tdoInline, tdoData, mask, end;
    };
    // A shift: the head, the bit count, the rows (inline, or to the data file
    // by the data mode) and the end.
    int ShiftWithParts(Bytes head, const ScanRequest& scan, const RowCodes& codes);
    // A row inline in the algorithm bytes, or to the data bytes (compressed
    // where compression is on) followed by the format's markers.
    void AppendRow(Bytes& algo, Bytes& data, int bits, const BByteBuffer* row, bool toData) const;
    virtual void AppendMarkers(Bytes& /*algo*/, Bytes& /*data*/) const {}
    // Opens the pair (type 1 creates, else appends); false when a named
    // file does not open.
    bool OpenPair(bool create);
    // Writes the end mark (when given) and closes both files.
    int ClosePair(int endMark);
    // The marker of a repeat begin: the first or second repeat of a
    // program-and-verify operation, or any other.
    unsigned char RepeatMarker(unsigned char first, unsigned char other);
    // The comment pieces of a text, each framed by open and close (a close
    // character inside the text becomes a blank).
    Bytes CommentBytes(const char* text, unsigned char open, unsigned char close) const;
    bool AlgoGateOpen() const;

    PortState& m_port;
    EmbeddedFiles& m_files;
};

// The slim TKE output.
class SlimSink final : public EmbeddedSink {
public:
    using EmbeddedSink::EmbeddedSink;
    int Write(int type, const char* header, bool compress);

    bool Enabled() const override { return m_files.writeSlim; }
    Outcome Scan(const ScanRequest& scan) override;
    Outcome LoopScan(const ScanRequest& scan) override;
    Outcome Register(ChainRegister reg, int bits, BByteBuffer* data) override;
    Outcome EndState(bool ir, eStates state) override;
    Outcome Frequency(float) override { return kSvpOk; }
    Outcome LoopCountMax(int count) override;
    Outcome LoopDelay(eStates state, int tck, float ms) override;
    Outcome BeginLoop(int count) override;
    Outcome EndLoop() override;
    Outcome Pin(ePinName pin, eSignal signal, bool asComment) override;
    Outcome State(eStates state) override;
    Outcome RunTest(eStates state, int tck, float ms) override;
    Outcome BeginRepeat(int count) override;
    Outcome EndRepeat() override;

private:
    void AppendMarkers(Bytes& algo, Bytes& data) const override;
    int Shift(const char* name, const ScanRequest& scan);
    bool AppendWait(Bytes& out, eStates state, int tck, float ms, bool withCapture) const;
};

// The slave-SPI TKE output: shifts without TAP states, a header with a text
// block and a checksum.
class SspiSink final : public EmbeddedSink {
public:
    using EmbeddedSink::EmbeddedSink;
    int Write(int type, const char* header, bool comments, bool compress, unsigned char o0, unsigned char o1,
              unsigned char o2);

    bool Enabled() const override { return m_files.writeSSPI; }
    Outcome Scan(const ScanRequest& scan) override;
    Outcome Register(ChainRegister, int, BByteBuffer*) override { return kSvpOk; }
    Outcome EndState(bool, eStates) override { return kSvpOk; }
    Outcome Frequency(float) override { return kSvpOk; }
    Outcome LoopCountMax(int) override { return kSvpOk; }
    Outcome LoopDelay(eStates state, int tck, float ms) override;
    Outcome BeginLoop(int count) override;
    Outcome EndLoop() override;
    Outcome Pin(ePinName pin, eSignal signal, bool asComment) override;
    Outcome State(eStates) override { return kSvpOk; }
    Outcome RunTest(eStates state, int tck, float ms) override;
    Outcome Comment(CommentKind kind, const char* text) override;
    Outcome BeginRepeat(int count) override;
    Outcome EndRepeat() override;
};

// The I2C TKE output: transfers, waits, loops, repeat blocks and the bus
// conditions.
class I2cSink final : public EmbeddedSink {
public:
    using EmbeddedSink::EmbeddedSink;
    int Write(int type, const char* comment, bool comments, bool compress, const char* headerBytes);

    bool Enabled() const override { return m_files.writeI2C; }
    Outcome Scan(const ScanRequest& scan) override;
    Outcome LoopScan(const ScanRequest&) override { return kSvpOk; }
    Outcome I2C(I2CCondition condition) override;
    Outcome Register(ChainRegister, int, BByteBuffer*) override { return kSvpOk; }
    Outcome EndState(bool, eStates) override { return kSvpOk; }
    Outcome Frequency(float) override { return kSvpOk; }
    Outcome LoopCountMax(int) override { return kSvpOk; }
    Outcome LoopDelay(eStates, int, float) override { return kSvpOk; }
    Outcome BeginLoop(int count) override;
    Outcome EndLoop() override;
    Outcome Pin(ePinName pin, eSignal signal, bool asComment) override;
    Outcome State(eStates) override { return kSvpOk; }
    Outcome RunTest(eStates state, int tck, float ms) override;
    Outcome Comment(CommentKind kind, const char* text) override;
    Outcome BeginRepeat(int count) override;
    Outcome EndRepeat() override;

private:
    void AppendMarkers(Bytes& algo, Bytes& data) const override;
};

} // namespace svpport
