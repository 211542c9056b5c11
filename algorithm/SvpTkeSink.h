#pragma once

#include <memory>
#include <string>

#include "algorithm/SvpOutputSink.h"
#include "algorithm/SvpTextFile.h"
#include "algorithm/SvpTkeBytes.h"

namespace svpport {

// The TKE output in its two forms, one writer for both: the TKE 12.1 file
// (variable-length numbers, shifts cut into pieces, compressed rows, loop and
// repeat blocks with their lengths in front) and the TKE memory stream of
// turbo runs (fixed-width numbers, no compression, comments or repeat
// blocks). The memory form is taken whenever a memory stream exists.
// Requests a form cannot carry (a state without a code, a number that does
// not fit, a nested body) are refused and write nothing.
class TkeSink final : public OutputSink {
public:
    explicit TkeSink(PortState& port) : m_port(port) {}
    ~TkeSink() override;

    void SetFilename(const char* name);
    const char* GetFilename() const { return m_hasName ? m_name.c_str() : nullptr; }
    // Type 1 creates the file and writes its header, 2 appends, 3 suspends
    // (closes without the end mark, or opens nothing); with a memory stream
    // instead, types 1 to 3 write the stream's header. Type 0 ends and
    // closes. 0, or kSvpFailed when the file cannot be opened or written, or
    // a loop or repeat body is still open at the end.
    int Write(int type, int size, const char* headerText, bool compress, bool comments, bool markUsercode);
    // Frees the memory stream; a size above 0 makes a new one.
    int SetBuffer(int size);
    BByteBuffer* GetBuffer() const { return m_buffer.get(); }
    int GetBufferIndex() const { return m_index; }
    // One byte through the output's routing: 0, or -1 when it is lost.
    int PutByte(unsigned char byte);
    bool FileOpen() const { return m_write && m_file.IsOpen(); }
    int PutNumber(int value);
    // The longest shift piece in bits: at most 256000 (the largest row a
    // player holds), a multiple of 8 so that pieces start at whole bytes.
    void SetMaxSize(int bits);
    int GetMaxSize() const { return m_maxSize; }
    bool InRepeat() const { return m_repeatOpen; }
    bool IsWrite() const { return m_write; }
    // Why the file could not be opened or written; empty while all went
    // through (and for the memory stream).
    const std::string& WriteError() const { return m_file.Error(); }

    bool Enabled() const override { return m_write && (m_file.IsOpen() || m_buffer || m_openFailed); }
    bool QuietsMessages() const override { return m_write; }

    Outcome Scan(const ScanRequest& scan) override;
    Outcome LoopScan(const ScanRequest& scan) override;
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
    Outcome BeginRepeat(int count) override;
    Outcome EndRepeat() override;

private:
    bool Memory() const { return m_buffer != nullptr; }
    // The bytes through the gate, to the memory stream, the open loop or
    // repeat body, or the file: 0, or kSvpFailed when they cannot be kept.
    int Emit(const Bytes& bytes);
    int PutMemory(unsigned char byte);
    bool Grow();
    int Shift(const char* name, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, bool dr);
    int FileShift(const char* name, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, bool dr);
    int MemoryShift(const char* name, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask);
    void AppendPiece(Bytes& out, int bits, const BByteBuffer* row, long offset) const;
    // The move that opens a wait; false when the state has no code.
    bool AppendState(Bytes& out, eStates state) const;
    // Clock and time records; `fixed` for the two-byte records.
    bool AppendClocks(Bytes& out, int tck, bool fixed) const;
    bool AppendTime(Bytes& out, float ms, bool fixed) const;
    int CloseFile(bool endMark);

    PortState& m_port;
    OutputFile m_file;
    std::string m_name;
    bool m_hasName = false;
    bool m_write = false;
    bool m_openFailed = false;
    bool m_markUsercode = false;
    std::unique_ptr<BByteBuffer> m_buffer;
    int m_index = 0;
    int m_maxSize = 64000;
    bool m_inLoop = false;
    Bytes m_loopBody;
    int m_memoryLoops = 0;
    bool m_repeatOpen = false;
    Bytes m_repeatBody;
    Bytes m_repeatData;
    int m_repeatCount = 0;
};

} // namespace svpport
