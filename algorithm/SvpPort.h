#pragma once

// SvpPort: the execution interface of the algorithm processor. Every
// instruction of an algorithm run goes through one SvpPort, which either
// performs it on the download cable through CableLink or writes it into the
// one selected output file (SVF).
//
// Each operation is handed to one output: the first selected output file
// that has a form for it; with no output selected, the cable. While an
// output is selected nothing is driven on the cable: an operation that the
// output cannot write does nothing. A selected output whose file could not
// be opened makes its operations fail (kSvpFailed) instead of reaching the
// cable.
//
// Header and trailer lengths and bits, end states, frequency and protocol
// live in the cable engine, also while a file is written: the getters read
// them there, and the file forms of the header, trailer and end-state
// setters update the engine, so that it holds the file's values.
//
// Results: 0; kSvpFailed (1000) when a live shift, poll or I2C condition
// fails or the output file is not open; kSvpRefused (-1) for a request the
// output cannot express (an unknown pin; in SVF a state without a name);
// kSvpNoCable (-5) for a live pin or state operation with no cable chosen.
// Scans of 0 or fewer bits return 0 and do nothing.

#include <memory>
#include <string>
#include <vector>

#include "algorithm/SvpOutputSink.h"
#include "base/BByteBuffer.h"
#include "cable/CableLink.h"

namespace svpport {
class LiveSink;
class SvfSink;
} // namespace svpport

class SvpPort {
public:
    SvpPort();
    SvpPort(const SvpPort&) = delete;
    SvpPort& operator=(const SvpPort&) = delete;
    // Releases the parallel-port driver's byte queue and closes (and puts in
    // place) an open SVF file.
    ~SvpPort();

    // Sets the engine's protocol and the run-test state (IDLE for JTAG, the
    // older protocol's idle state otherwise) and prepares the driver queue.
    int InitInterface(eInterfaceProtocols protocol);
    eInterfaceProtocols GetProtocol();

    // ---- Scans ----
    // tdo holds the expected bits of a verify scan, else it receives the
    // captured bits; the texts and the number are the algorithm's TDI and
    // TDO expressions and a processor number, for outputs that write them.
    int SIR(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* tdiText = nullptr,
            const char* tdoText = nullptr, int number = 0);
    int SIRVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* tdiText = nullptr,
                  const char* tdoText = nullptr, int number = 0);
    int SIRExclusive(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                     const char* tdiText = nullptr, const char* tdoText = nullptr, int number = 0);
    int SIRExclusiveVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                           const char* tdiText = nullptr, const char* tdoText = nullptr, int number = 0);
    int SDR(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* tdiText = nullptr,
            const char* tdoText = nullptr, int number = 0);
    int SDRVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* tdiText = nullptr,
                  const char* tdoText = nullptr, int number = 0);
    int SDRExclusive(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                     const char* tdiText = nullptr, const char* tdoText = nullptr, int number = 0);
    int SDRExclusiveVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                           const char* tdiText = nullptr, const char* tdoText = nullptr, int number = 0);
    // Byte-wide DR scans (the CPU parallel cable's slave-parallel transfer).
    int BSDR(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* tdiText = nullptr,
             const char* tdoText = nullptr, int number = 0);
    int BSDRVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                   const char* tdiText = nullptr, const char* tdoText = nullptr, int number = 0);
    // A DR scan whose captured bits the caller uses where the DMASK has ones.
    int SDRwDMASK(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* dmask);
    void SetSDRVerifywCMASK(bool on);
    int SetI2CStart();
    int SetI2CReStart();
    int SetI2CStop();

    // ---- Header, trailer, end states, frequency ----
    // Lengths below 0 are refused.
    int SetHDR(int bits, BByteBuffer* data);
    // As SetHDR, written as UHDR; it reaches the engine only live.
    int SetUHDR(int bits, BByteBuffer* data);
    int SetHIR(int bits, BByteBuffer* data);
    int SetTDR(int bits, BByteBuffer* data);
    int SetTIR(int bits, BByteBuffer* data);
    int SetENDIR(eStates state);
    int SetENDDR(eStates state);
    void SetSVFRevD(bool on);
    int SetFrequency(float hertz);
    int GetHDR();
    int GetHIR();
    int GetTDR();
    int GetTIR();
    eStates GetENDIR();
    eStates GetENDDR();
    float GetFrequency();

    // ---- Loops ----
    // Live, SetLoopDelay only stores the delay that SDRLoopVerify makes
    // between its tries; SDRLoopVerify scans up to GetLoopCountMax() times.
    int SetLoopCountMax(int count);
    int GetLoopCountMax() const;
    int SetLoopDelay(eStates state, int tck, float milliseconds);
    int SetByteModeLoopDelay(eStates state, int tck, float milliseconds);
    eStates GetLoopDelayState() const;
    int GetLoopDelayTCK() const;
    float GetLoopDelayTime() const;
    int SDRLoopVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                      const char* tdiText = nullptr, const char* tdoText = nullptr, int number = 0);
    int SetBeginLoop(int count);
    int SetEndLoop();

    // ---- SVF output ----
    // A null or empty name keeps the previous one.
    void SetSVFFilename(const char* name);
    const char* GetSVFFilename() const;
    // Mode 0 closes the SVF output; 2 appends to the named file; any other
    // mode writes it anew (the earlier file is replaced when the output is
    // closed). `comments` decides whether comments are written. 0, or
    // kSvpFailed when the file cannot be opened or, on closing, written.
    int WriteSVF(int mode, bool comments);
    bool IsWriteSVF() const;
    // The longest scan written as one statement, in bits (a multiple of 8);
    // 0 or less leaves the limit as it was.
    void SetSVFMaxSize(int bits);
    // Writes the line (composed by the algorithm processor) with SVF active.
    void fnWriteLVDS(const char* text);

    // ---- Comments and log ----
    void WriteSVFComment(const char* text);
    void WriteSVFCommentwithQuote(const char* text);
    void WriteLOGComment(const char* text);
    // A message for the user during a live run: into the log file and the
    // host's log view. Nothing while an output file is selected.
    void WriteMessageComment(const char* text);

    // ---- Pins ----
    int SetPin(ePinName pin, eSignal signal, bool qorenAsComment = false);
    int SetTRST(eSignal signal);
    int SetTDI(eSignal signal);
    int SetTMS(eSignal signal);
    int SetTCK(eSignal signal);
    int SetTDO(eSignal signal);
    int SetQorEN(eSignal signal);
    int SetCableEN(eSignal signal);
    int SetPROG(eSignal signal);

    // ---- TAP states and waits ----
    int State(eStates state);
    // State 0 is the default: the older protocol's idle state, else RESET
    // (InitState) or IDLE (WrapState).
    int InitState(eStates state);
    int WrapState(eStates state);
    // State 0 is IDLE.
    int RunTest(eStates state, int tck, float milliseconds);
    int _RunTCK(int n);
    int Delay(float milliseconds);
    eStates GetRunTestState() const;

private:
    int CheckOperatingSystem();
    int Scan(svpport::ScanKind kind, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
             const char* tdiText, const char* tdoText, int number);
    int SetRegister(svpport::ChainRegister reg, int bits, BByteBuffer* data);
    int SetDirect(svpport::DirectPin pin, eSignal signal);
    void Comment(svpport::CommentKind kind, const char* text);
    // Hands the operation to the first selected output that has a form for
    // it; with no output selected, to the cable. `toLog` operations (whose
    // live form only writes the log) go live also when the selected outputs
    // have no form for them.
    template <typename Op>
    int Dispatch(Op op, bool toLog = false);

    svpport::PortState m_state;
    std::unique_ptr<svpport::SvfSink> m_svf;
    std::unique_ptr<svpport::LiveSink> m_live;
    // The file outputs in the order of precedence.
    std::vector<svpport::OutputSink*> m_outputs;
};
