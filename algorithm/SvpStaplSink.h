#pragma once

#include <string>

#include "algorithm/SvpFileSink.h"
#include "algorithm/SvpStaplFlags.h"

namespace svpport {

// The STAPL output: every instruction as a statement of a STAPL (JESD71)
// program, in the frame the algorithm processor's program writer writes
// into the same file (WriteData). Array data is written as hexadecimal
// digits ("$") or compressed ("@"). The file ends with its CRC statement.
// Requests STAPL cannot express (a state without a stable STAPL name, a
// name that is no STAPL identifier) are refused and write nothing.
class StaplSink final : public TextFileSink {
public:
    StaplSink(PortState& port, StaplFlags& flags) : m_port(port), m_flags(flags) {}

    // The program writer's text, unchanged.
    int WriteData(const char* text);
    // The text as PRINT statements (print) or as commented-out PRINT lines.
    int WriteComment(const char* text, bool print);
    void SetMaskValue(const char* text);
    // Appends "CRC xxxx;" over everything the file holds.
    int WriteCRC();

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
    Outcome State(eStates state) override;
    Outcome RunTest(eStates state, int tck, float ms) override;
    Outcome Comment(CommentKind kind, const char* text) override;

private:
    // The CRC follows every character written but carriage returns, and
    // what an appended file held before.
    void Opening(bool append) override;
    void Writing(std::string_view text) override;
    // The register with every text written so far.
    unsigned short Crc();
    int Shift(const char* name, int bits, const ScanRequest& scan);
    void PlainForm(std::string& out, const char* name, int bits, const ScanRequest& scan);
    void RepeatForm(std::string& out, const char* name, int bits, const ScanRequest& scan);
    // The compare part of a scan without fuse-array indexes.
    void PlainCompare(std::string& out, int bits, const ScanRequest& scan);
    // ", CAPTURE" into the array named after the TDO expression; ends the
    // statement.
    void AppendCapture(std::string& out, const char* tdoText) const;
    void Tail(std::string& out, int label);
    // The result variable of a compare; `tryAware` where try mode has one
    // of its own.
    std::string ResultName(bool tryAware) const;
    std::string LoopHead(int count) const;
    // WAIT for RunTest and the loop delays; empty when the state has no
    // stable STAPL name or the time does not fit.
    std::string WaitStatement(eStates state, int tck, float ms) const;

    PortState& m_port;
    StaplFlags& m_flags;
    unsigned short m_crc = 0xFFFF; // running register of what the file holds, but
    std::string m_crcPending;      // the texts written since, taken in large runs
    std::string m_scanText;
};

// The CRC of a STAPL text: CRC-CCITT (reflected 0x8408, start 0xFFFF,
// complemented) over every character but carriage returns, so that "\r\n"
// and "\n" files give the same value.
unsigned short StaplCrc(const char* text, size_t length);

// The stable states a STAPL statement can name ("RESET", "IDLE", "IRPAUSE",
// "DRPAUSE"); "" for any other.
const char* StaplStateName(int state);

} // namespace svpport
