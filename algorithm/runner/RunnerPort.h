#pragma once

// What the algorithm processor asks of the world around it: an execution
// interface that performs or writes each step of an algorithm, and a few
// settings of the cable engine. SvpRunner reaches both only through these
// two interfaces, so that a run can be recorded call by call; SvpPortLink
// puts them over SvpPort and CableLink.
//
// Every step operation returns 0, a negative code, or kSvpFailed (1000)
// when the cable operation failed.

#include <string>

#include "algorithm/SvpStaplFlags.h"
#include "base/BByteBuffer.h"
#include "cable/CableLink.h"
#include "cable/eSignal.h"

namespace svprunner {

// The scans of the execution interface, one per SvpPort operation.
enum class PortScan {
    SIR,
    SIRVerify,
    SIRExclusive,
    SIRExclusiveVerify,
    SDR,
    SDRVerify,
    SDRExclusive,
    SDRExclusiveVerify,
    SDRLoopVerify,
    BSDR,
    BSDRVerify,
};

// The header and trailer registers (UHDR: the DR header written as UHDR).
enum class Header { HDR, UHDR, HIR, TDR, TIR };

// The SvpPort name of a scan or register ("SDR_VERIFY" is SDRVerify).
const char* PortScanName(PortScan scan);
const char* HeaderName(Header header);

class RunnerPort {
public:
    virtual ~RunnerPort() = default;

    // ---- Set-up ----
    virtual int InitInterface(eInterfaceProtocols protocol) = 0;
    virtual int SetPin(ePinName pin, eSignal signal, bool revCRunTest) = 0;

    // ---- Output selection: mode 0 closes, 1 opens a new file, 2 appends ----
    virtual void SetSVFFilename(const char* name) = 0;
    // The SVF output opened next keeps nothing, until a file is named.
    virtual void SetSVFNowhere() = 0;
    virtual int WriteSVF(int mode, bool comments) = 0;
    virtual void SetTKEFilename(const char* name) = 0;
    virtual int WriteTKE(int mode, int size, const char* text, bool a, bool b, bool c) = 0;
    // The in-memory TKE stream: SetTKEBuffer(0) frees it.
    virtual int SetTKEBuffer(int size) = 0;
    virtual BByteBuffer* GetTKEBuffer() = 0;
    virtual int GetTKEBufferIndex() = 0;
    // The embedded forms write an algorithm file and a data file.
    virtual void SetAlgoFilename(const char* name) = 0;
    virtual void SetDataFilename(const char* name) = 0;
    virtual int WriteSlimTKE(int mode, const char* text, bool a) = 0;
    virtual int WriteSSPITKE(int mode, const char* text, bool a, bool b, const unsigned char* bytes) = 0;
    virtual int WriteI2CTKE(int mode, const char* text, bool a, bool b, const char* text2) = 0;

    // The STAPL program: mode 0 closes, 1 writes a new file, 2 appends.
    virtual void SetSTAPLFilename(const char* name) = 0;
    virtual int WriteSTAPL(int mode) = 0;
    // The program writer's own text, written unchanged.
    virtual int WriteSTAPLData(const char* text) = 0;
    // The text as PRINT statements (print) or as commented-out ones.
    virtual int WriteSTAPLComment(const char* text, bool print) = 0;
    virtual int WriteSTAPLCRC() = 0;
    virtual void setSTAPLMaskValue(const char* text) = 0;
    // The scans that follow lie in a function loop counted by the named
    // variable.
    virtual int SetSTAPLFuseOutputType(bool on, const char* name) = 0;
    // The program writer's state kept with the STAPL output.
    virtual svpport::StaplFlags& StaplFlags() = 0;

    // ---- Which output is on (none: live on the cable) ----
    virtual bool IsWriteSVF() = 0;
    virtual bool IsWriteSTAPL() = 0;
    virtual bool IsWriteTKE() = 0;
    virtual bool IsWriteSlimTKE() = 0;
    virtual bool IsWriteSSPITKE() = 0;
    virtual bool IsWriteI2CTKE() = 0;
    // Why an output file could not be opened or written, in the system's
    // words with the file's name; empty while every write went through.
    virtual std::string GetWriteError() { return std::string(); }
    // A TKE repeat block is open.
    virtual bool IsTKEExecuteRepeat() = 0;
    virtual void SetOperationName(const char* name) = 0;
    virtual const char* GetOperationName() = 0;

    // ---- Comments and messages ----
    virtual void WriteSVFComment(const char* text) = 0;
    virtual void WriteSVFCommentwithQuote(const char* text) = 0;
    virtual void WriteLOGComment(const char* text) = 0;
    virtual void WriteMessageComment(const char* text) = 0;
    // A line of the active text output (the LVDS pairs of a chain scan).
    virtual void fnWriteLVDS(const char* text) = 0;

    // ---- Steering of the embedded writers ----
    // Which operand of the coming scans carries fuse-array data (0 none,
    // 1 TDI, 2 TDO, 3 an address in TDI) and whether it goes to the data file.
    virtual void EnableWriteData(int kind, bool toDataFile) = 0;
    virtual void SetSDRVerifywCMASK(bool on) = 0;
    virtual void EnableWriteSlimTKE(bool on) = 0;
    virtual void EnableWriteSSPITKE(bool on) = 0;
    virtual void EnableWriteI2CTKE(bool on) = 0;

    // ---- Scans ----
    virtual int Scan(PortScan scan, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                     const char* tdiText, const char* tdoText, int label) = 0;
    virtual int SDRwDMASK(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* dmask) = 0;

    // ---- Header, trailer, end states ----
    virtual int SetHeader(Header header, int bits, BByteBuffer* data) = 0;
    virtual int GetHeader(Header header) = 0;
    virtual int SetEndState(bool ir, eStates state) = 0;
    virtual eStates GetEndState(bool ir) = 0;

    // ---- States, waits, loops ----
    virtual int State(eStates state) = 0;
    virtual int RunTest(eStates state, int tck, float milliseconds) = 0;
    virtual int SetLoopDelay(eStates state, int tck, float milliseconds) = 0;
    virtual int SetByteModeLoopDelay(eStates state, int tck, float milliseconds) = 0;
    virtual int SetFrequency(float hertz) = 0;
    virtual int SetLoopCountMax(int count) = 0;
    virtual int SetBeginLoop(int count) = 0;
    virtual int SetEndLoop() = 0;
    virtual int WriteBeginRepeatToken(int count) = 0;
    virtual int WriteEndRepeatToken() = 0;
    virtual int SetI2CStart() = 0;
    virtual int SetI2CReStart() = 0;
    virtual int SetI2CStop() = 0;
};

// The cable engine's settings that an algorithm run reads and changes.
class CableSettings {
public:
    virtual ~CableSettings() = default;

    // The TCK frequency last set, in kHz.
    virtual float GetFrequency() = 0;
    // Verify retries and traces count loop passes while on.
    virtual void SetLoop(int on) = 0;
    // Logs "Number of Loop = pass/count" when the engine has a log file.
    virtual void PrintNumberLoop(int pass, int count) = 0;
    virtual void SetRowCount(int row) = 0;
    virtual bool IsContinueOnError() = 0;
};

} // namespace svprunner
