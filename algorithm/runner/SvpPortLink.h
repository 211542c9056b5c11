#pragma once

// The algorithm processor's interfaces over the suite's own execution
// interface (SvpPort) and cable engine (CableLink).

#include "algorithm/runner/RunnerPort.h"

class SvpPort;

namespace svprunner {

// RunnerPort over an SvpPort, which it borrows: the live cable and every
// output form the port writes.
class SvpPortLink final : public RunnerPort {
public:
    explicit SvpPortLink(SvpPort& port) : m_port(port) {}

    SvpPort& Port() const { return m_port; }

    int InitInterface(eInterfaceProtocols protocol) override;
    int SetPin(ePinName pin, eSignal signal, bool revCRunTest) override;

    void SetSVFFilename(const char* name) override;
    void SetSVFNowhere() override;
    int WriteSVF(int mode, bool comments) override;
    void SetTKEFilename(const char* name) override;
    int WriteTKE(int mode, int size, const char* text, bool a, bool b, bool c) override;
    int SetTKEBuffer(int size) override;
    BByteBuffer* GetTKEBuffer() override;
    int GetTKEBufferIndex() override;
    void SetAlgoFilename(const char* name) override;
    void SetDataFilename(const char* name) override;
    int WriteSlimTKE(int mode, const char* text, bool a) override;
    int WriteSSPITKE(int mode, const char* text, bool a, bool b, const unsigned char* bytes) override;
    int WriteI2CTKE(int mode, const char* text, bool a, bool b, const char* text2) override;

    void SetSTAPLFilename(const char* name) override;
    int WriteSTAPL(int mode) override;
    int WriteSTAPLData(const char* text) override;
    int WriteSTAPLComment(const char* text, bool print) override;
    int WriteSTAPLCRC() override;
    void setSTAPLMaskValue(const char* text) override;
    int SetSTAPLFuseOutputType(bool on, const char* name) override;
    svpport::StaplFlags& StaplFlags() override;

    bool IsWriteSVF() override;
    bool IsWriteSTAPL() override;
    bool IsWriteTKE() override;
    bool IsWriteSlimTKE() override;
    bool IsWriteSSPITKE() override;
    bool IsWriteI2CTKE() override;
    std::string GetWriteError() override;
    bool IsTKEExecuteRepeat() override;
    void SetOperationName(const char* name) override;
    const char* GetOperationName() override;

    void WriteSVFComment(const char* text) override;
    void WriteSVFCommentwithQuote(const char* text) override;
    void WriteLOGComment(const char* text) override;
    void WriteMessageComment(const char* text) override;
    void fnWriteLVDS(const char* text) override;

    void EnableWriteData(int kind, bool toDataFile) override;
    void SetSDRVerifywCMASK(bool on) override;
    void EnableWriteSlimTKE(bool on) override;
    void EnableWriteSSPITKE(bool on) override;
    void EnableWriteI2CTKE(bool on) override;

    int Scan(PortScan scan, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* tdiText,
             const char* tdoText, int label) override;
    int SDRwDMASK(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* dmask) override;

    int SetHeader(Header header, int bits, BByteBuffer* data) override;
    int GetHeader(Header header) override;
    int SetEndState(bool ir, eStates state) override;
    eStates GetEndState(bool ir) override;

    int State(eStates state) override;
    int RunTest(eStates state, int tck, float milliseconds) override;
    int SetLoopDelay(eStates state, int tck, float milliseconds) override;
    int SetByteModeLoopDelay(eStates state, int tck, float milliseconds) override;
    int SetFrequency(float hertz) override;
    int SetLoopCountMax(int count) override;
    int SetBeginLoop(int count) override;
    int SetEndLoop() override;
    int WriteBeginRepeatToken(int count) override;
    int WriteEndRepeatToken() override;
    int SetI2CStart() override;
    int SetI2CReStart() override;
    int SetI2CStop() override;

private:
    SvpPort& m_port;
};

// CableSettings over the process's cable engine.
class CableLinkSettings final : public CableSettings {
public:
    float GetFrequency() override;
    void SetLoop(int on) override;
    void PrintNumberLoop(int pass, int count) override;
    void SetRowCount(int row) override;
    bool IsContinueOnError() override;
};

// The one instance a runner uses unless it is given other settings: the
// cable engine is one per process.
CableSettings& ProcessCableSettings();

} // namespace svprunner
