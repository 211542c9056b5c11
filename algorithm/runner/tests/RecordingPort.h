#pragma once

// An execution interface that records every call the algorithm processor
// makes, one line per call, and cable settings that do the same; the
// outputs it reports as on and the results of its scans are set by the test.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "algorithm/runner/RunnerPort.h"

namespace runnertest {

// The bytes of a buffer as hexadecimal digits; "-" for none.
std::string Hex(const BByteBuffer* buffer);

class RecordingPort final : public svprunner::RunnerPort {
public:
    // What a scan returns; the default answers 0 and leaves tdo alone.
    using ScanHandler =
        std::function<int(svprunner::PortScan, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)>;

    std::vector<std::string> calls;
    bool svf = false, stapl = false, tke = false, slim = false, sspi = false, i2c = false, tkeRepeat = false;
    ScanHandler onScan;
    svpport::StaplFlags staplFlags;
    // Results of the next scans, in order, before onScan is asked.
    std::deque<int> scanResults;
    int pinResult = 0;
    // What RunTest, SetLoopDelay and SetByteModeLoopDelay return.
    int delayResult = 0;
    std::string operationName;

    // The calls whose line starts with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

    int InitInterface(eInterfaceProtocols protocol) override;
    int SetPin(ePinName pin, eSignal signal, bool revCRunTest) override;
    void SetSVFFilename(const char* name) override;
    void SetSVFNowhere() override;
    int WriteSVF(int mode, bool comments) override;
    void SetTKEFilename(const char* name) override;
    int WriteTKE(int mode, int size, const char* text, bool a, bool b, bool c) override;
    int SetTKEBuffer(int size) override;
    BByteBuffer* GetTKEBuffer() override { return nullptr; }
    int GetTKEBufferIndex() override { return 0; }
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
    svpport::StaplFlags& StaplFlags() override { return staplFlags; }
    bool IsWriteSVF() override { return svf; }
    bool IsWriteSTAPL() override { return stapl; }
    bool IsWriteTKE() override { return tke; }
    bool IsWriteSlimTKE() override { return slim; }
    bool IsWriteSSPITKE() override { return sspi; }
    bool IsWriteI2CTKE() override { return i2c; }
    bool IsTKEExecuteRepeat() override { return tkeRepeat; }
    void SetOperationName(const char* name) override;
    const char* GetOperationName() override { return operationName.c_str(); }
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
    int Scan(svprunner::PortScan scan, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
             const char* tdiText, const char* tdoText, int label) override;
    int SDRwDMASK(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* dmask) override;
    int SetHeader(svprunner::Header header, int bits, BByteBuffer* data) override;
    int GetHeader(svprunner::Header) override { return 0; }
    int SetEndState(bool ir, eStates state) override;
    eStates GetEndState(bool) override { return STATE_UNDEFINED; }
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
    int Record(const std::string& line);
};

class RecordingSettings final : public svprunner::CableSettings {
public:
    std::vector<std::string> calls;
    float kHz = 1000.0f;
    bool continueOnError = false;

    float GetFrequency() override { return kHz; }
    void SetLoop(int on) override { calls.push_back("SetLoop " + std::to_string(on)); }
    void PrintNumberLoop(int pass, int count) override
    {
        calls.push_back("PrintNumberLoop " + std::to_string(pass) + "/" + std::to_string(count));
    }
    void SetRowCount(int row) override { calls.push_back("SetRowCount " + std::to_string(row)); }
    bool IsContinueOnError() override { return continueOnError; }
};

} // namespace runnertest
