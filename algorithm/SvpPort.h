#pragma once

// SvpPort: the execution interface of the algorithm processor. Every
// instruction of an algorithm run goes through one SvpPort, which either
// performs it on the download cable through CableLink or writes it into the
// one selected output: an SVF or STAPL file, a TKE 12.1 file or the TKE
// memory stream, or the file pair of the slim, slave-SPI or I2C TKE forms.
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

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "algorithm/SvpOutputSink.h"
#include "algorithm/SvpStaplFlags.h"
#include "base/BByteBuffer.h"
#include "cable/CableLink.h"

namespace svpport {
class LiveSink;
class SvfSink;
class StaplSink;
class TkeSink;
struct EmbeddedFiles;
class SlimSink;
class SspiSink;
class I2cSink;
} // namespace svpport

class SvpPort {
public:
    SvpPort();
    SvpPort(const SvpPort&) = delete;
    SvpPort& operator=(const SvpPort&) = delete;
    // Releases the parallel-port driver's byte queue and closes (and puts in
    // place) the open output files: SVF and STAPL as they stand, the TKE file
    // and the slim, slave-SPI and I2C pair without their end marks.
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
    // The SVF output opened next keeps nothing, until a file is named.
    void SetSVFNowhere();
    // Mode 0 closes the SVF output; 2 appends to the named file; any other
    // mode writes it anew (the earlier file is replaced when the output is
    // closed). `comments` decides whether comments are written. 0, or
    // kSvpFailed when the file cannot be opened or, on closing, written.
    int WriteSVF(int mode, bool comments);
    bool IsWriteSVF() const;
    // The longest scan written as one statement, in bits (a multiple of 8);
    // 0 or less leaves the limit as it was.
    void SetSVFMaxSize(int bits);
    // Sees every text the SVF output writes, in order.
    void SetSVFTap(std::function<void(std::string_view)> tap);
    // Writes the line (composed by the algorithm processor) with SVF active.
    void fnWriteLVDS(const char* text);

    // ---- STAPL output ----
    // A null or empty name keeps the previous one.
    void SetSTAPLFilename(const char* name);
    const char* GetSTAPLFilename() const;
    // Type 0 closes; 2 appends to the named file; any other type writes it
    // anew. 0, or kSvpFailed when the file cannot be opened or written.
    int WriteSTAPL(int type);
    bool IsWriteSTAPL() const;
    // The program writer's frame text, written unchanged.
    int WriteSTAPLData(const char* text);
    // The comment as PRINT statements (print) or as commented-out ones.
    int WriteSTAPLComment(const char* text, bool print);
    // "F" gives masks of ones, any other text masks of zeros; kept only
    // while the STAPL file is open.
    void setSTAPLMaskValue(const char* text);
    // Ends the file's text with "CRC xxxx;" over everything it holds.
    int WriteSTAPLCRC();
    // The CRC of a text as the CRC statement computes it.
    unsigned short CalcSTAPLCRC(const char* text, int length);
    void init_crc() { m_staplCRC = 0xFFFF; }

    // The state the STAPL program writer keeps with the STAPL output, all of
    // it at once (the accessors below reach one field each).
    svpport::StaplFlags& GetStaplFlags() { return m_staplFlags; }
    void SetSTAPLRepeat(bool on) { m_staplFlags.repeat = on; }
    bool IsSTAPLRepeat() const { return m_staplFlags.repeat; }
    void setIsSTAPLTDI(bool on) { m_staplFlags.isTDI = on; }
    void setIsSTAPLTDO(bool on) { m_staplFlags.isTDO = on; }
    void SetSTAPLLoop(bool on) { m_staplFlags.loop = on; }
    bool GetSTAPLLoop() const { return m_staplFlags.loop; }
    void SetSTAPLLoopMain(bool on) { m_staplFlags.loopMain = on; }
    bool GetSTAPLLoopMain() const { return m_staplFlags.loopMain; }
    void SetSTAPLTry(int mode) { m_staplFlags.tryMode = mode; }
    int GetSTAPLTry() const { return m_staplFlags.tryMode; }
    void SetLoopFailure(bool on) { m_staplFlags.loopFailure = on; }
    bool GetLoopFailure() const { return m_staplFlags.loopFailure; }
    void SetLoopMainFailure(bool on) { m_staplFlags.loopMainFailure = on; }
    bool GetLoopMainFailure() const { return m_staplFlags.loopMainFailure; }
    void SetFailVerify(bool on) { m_staplFlags.failVerify = on; }
    bool GetFailVerify() const { return m_staplFlags.failVerify; }
    void SetloopFailureItr(int n) { m_staplFlags.loopFailureItr = n; }
    int GetloopFailureItr() const { return m_staplFlags.loopFailureItr; }
    void SetloopMainFailureItr(int n) { m_staplFlags.loopMainFailureItr = n; }
    int GetloopMainFailureItr() const { return m_staplFlags.loopMainFailureItr; }
    void SetfailVerifyItr(int n) { m_staplFlags.failVerifyItr = n; }
    int GetfailVerifyItr() const { return m_staplFlags.failVerifyItr; }
    void SetUserCodeDecl(bool on) { m_staplFlags.userCodeDecl = on; }
    bool GetUserCodeDecl() const { return m_staplFlags.userCodeDecl; }
    void SetFuseArrayDecl(bool on) { m_staplFlags.fuseArrayDecl = on; }
    bool GetFuseArrayDecl() const { return m_staplFlags.fuseArrayDecl; }
    void SetFullSTAPLFile(bool on) { m_staplFlags.fullFile = on; }
    bool GetFullSTAPLFile() const { return m_staplFlags.fullFile; }
    void SetisSTAPLChainDevice(bool on) { m_staplFlags.chainDevice = on; }
    bool GetisSTAPLChainDevice() const { return m_staplFlags.chainDevice; }
    void SetSTAPLChainFileItr(int n) { m_staplFlags.chainFileItr = n; }
    int GetSTAPLChainFileItr() const { return m_staplFlags.chainFileItr; }
    void SetSTAPLTotNumFile(int n) { m_staplFlags.totNumFile = n; }
    int GetSTAPLTotNumFile() const { return m_staplFlags.totNumFile; }
    void SetSTAPLFunctionItr(int n) { m_staplFlags.functionItr = n; }
    void SetSTAPLOverRideMask(bool on) { m_staplFlags.overRideMask = on; }
    void setSTAPLWriteACAFormat(bool on) { m_staplFlags.writeACA = on; }
    // The scans that follow lie in a function loop counted by the named
    // variable; the name must be a STAPL identifier (kSvpRefused, nothing
    // changed, otherwise).
    int SetSTAPLFuseOutputType(bool on, const char* name);

    // ---- TKE 12.1 file and TKE memory stream ----
    // A null or empty name keeps the previous one.
    void SetTKEFilename(const char* name);
    const char* GetTKEFilename() const;
    // Type 1 creates the file with its header (size caps the header's data
    // size), 2 appends, 3 suspends (closes without the end mark); with a
    // memory stream, types 1 to 3 write its header. Type 0 ends and closes.
    // `compress`, `comments` and `markUsercode` take effect when a file is
    // opened. 0, or kSvpFailed when the file cannot be opened or written.
    int WriteTKE(int type, int size = 0, const char* headerText = nullptr, bool compress = false,
                 bool comments = false, bool markUsercode = false);
    bool IsWriteTKE() const;
    // Frees the memory stream; a size above 0 makes a new, empty one.
    int SetTKEBuffer(int size);
    // The memory stream (owned by the port) and the bytes written to it.
    BByteBuffer* GetTKEBuffer() const;
    int GetTKEBufferIndex() const;
    // One byte of TKE output: 0, or -1 when it cannot be kept.
    int TKWrite(unsigned char byte);
    // A number in the files' variable-length form: into the TKE file while
    // it is open, else into the algorithm file of the embedded forms.
    int ConvNumber(int value);
    // The longest shift piece of the TKE file, in bits; 0 or less is
    // ignored, larger values are capped at 256000 and made a multiple of 8.
    void SetTKEMaxSize(int bits);
    bool IsTKEExecuteRepeat() const;
    int WriteBeginRepeatToken(int count);
    int WriteEndRepeatToken();
    // Where the rows of the next shifts go (0 inline, 1 TDI rows to the data,
    // 2 TDO rows to the data, 3 address rows) and whether data rows are
    // written.
    void EnableWriteData(int mode, bool writeData);
    void CompressDataFile(bool on);

    // ---- Slim, slave-SPI and I2C TKE ----
    void SetAlgoFilename(const char* name);
    void SetDataFilename(const char* name);
    const char* GetAlgoFilename() const;
    const char* GetDataFilename() const;
    // Type 1 creates the pair, 2 appends, 3 closes without the end mark, 0
    // ends and closes. 0, or kSvpFailed when a named file cannot be opened
    // or written.
    int WriteSlimTKE(int type, const char* header = nullptr, bool compress = false);
    int WriteSSPITKE(int type, const char* header, bool comments, bool compress, unsigned char option0,
                     unsigned char option1, unsigned char option2);
    int WriteI2CTKE(int type, const char* comment, bool comments, bool compress, const char* headerBytes);
    bool IsWriteSlimTKE() const;
    bool IsWriteSSPITKE() const;
    bool IsWriteI2CTKE() const;
    // The gates of the algorithm files; the slim gate also gates the TKE
    // output.
    void EnableWriteSlimTKE(bool on) { m_state.enableSlimTKE = on; }
    void EnableWriteSSPITKE(bool on);
    void EnableWriteI2CTKE(bool on);
    void SetOperationName(const char* name);
    const char* GetOperationName() const;

    // Why an output file (SVF, STAPL, TKE, or one of an embedded pair) could
    // not be opened or written, in the system's words with the file's name;
    // empty while every file write went through. A file keeps its cause
    // after it is closed, until it is opened again.
    std::string GetWriteError() const;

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
    svpport::StaplFlags m_staplFlags;
    unsigned short m_staplCRC = 0;
    std::unique_ptr<svpport::SvfSink> m_svf;
    std::unique_ptr<svpport::StaplSink> m_stapl;
    std::unique_ptr<svpport::TkeSink> m_tke;
    std::unique_ptr<svpport::EmbeddedFiles> m_files;
    std::unique_ptr<svpport::SlimSink> m_slim;
    std::unique_ptr<svpport::SspiSink> m_sspi;
    std::unique_ptr<svpport::I2cSink> m_i2c;
    std::unique_ptr<svpport::LiveSink> m_live;
    // The file outputs in the order of precedence.
    std::vector<svpport::OutputSink*> m_outputs;
};
