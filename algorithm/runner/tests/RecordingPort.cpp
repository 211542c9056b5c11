#include "algorithm/runner/tests/RecordingPort.h"

#include <cstdio>

namespace runnertest {

namespace {

std::string Text(const char* text)
{
    return text != nullptr ? text : "(null)";
}

std::string Number(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

} // namespace

std::string Hex(const BByteBuffer* buffer)
{
    if (buffer == nullptr)
        return "-";
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < buffer->GetTotalSize(); ++i) {
        const unsigned char b = buffer->ReadData(static_cast<int>(i));
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<std::string> RecordingPort::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0)
            out.push_back(c);
    return out;
}

int RecordingPort::Record(const std::string& line)
{
    calls.push_back(line);
    return 0;
}

int RecordingPort::InitInterface(eInterfaceProtocols protocol)
{
    return Record("InitInterface " + std::to_string(protocol));
}

int RecordingPort::SetPin(ePinName pin, eSignal signal, bool revCRunTest)
{
    Record("SetPin " + std::to_string(pin) + " " + std::to_string(signal) + (revCRunTest ? " revC" : ""));
    return pinResult;
}

void RecordingPort::SetSVFFilename(const char* name)
{
    Record("SetSVFFilename " + Text(name));
}

void RecordingPort::SetSVFNowhere()
{
    Record("SetSVFNowhere");
}

int RecordingPort::WriteSVF(int mode, bool comments)
{
    svf = mode != 0;
    return Record("WriteSVF " + std::to_string(mode) + " " + std::to_string(comments));
}

void RecordingPort::SetTKEFilename(const char* name)
{
    Record("SetTKEFilename " + Text(name));
}

int RecordingPort::WriteTKE(int mode, int size, const char* text, bool a, bool b, bool c)
{
    tke = mode != 0;
    return Record("WriteTKE " + std::to_string(mode) + " " + std::to_string(size) + " " + Text(text) + " " +
                  std::to_string(a) + std::to_string(b) + std::to_string(c));
}

int RecordingPort::SetTKEBuffer(int size)
{
    return Record("SetTKEBuffer " + std::to_string(size));
}
void RecordingPort::SetAlgoFilename(const char* name)
{
    Record("SetAlgoFilename " + Text(name));
}
void RecordingPort::SetDataFilename(const char* name)
{
    Record("SetDataFilename " + Text(name));
}

int RecordingPort::WriteSlimTKE(int mode, const char* text, bool a)
{
    slim = mode != 0;
    return Record("WriteSlimTKE " + std::to_string(mode) + " " + Text(text) + " " + std::to_string(a));
}

int RecordingPort::WriteSSPITKE(int mode, const char* text, bool a, bool b, const unsigned char* bytes)
{
    sspi = mode != 0;
    return Record("WriteSSPITKE " + std::to_string(mode) + " " + Text(text) + " " + std::to_string(a) +
                  std::to_string(b) + (bytes != nullptr ? " bytes" : " -"));
}

int RecordingPort::WriteI2CTKE(int mode, const char* text, bool a, bool b, const char* text2)
{
    i2c = mode != 0;
    return Record("WriteI2CTKE " + std::to_string(mode) + " " + Text(text) + " " + std::to_string(a) +
                  std::to_string(b) + " " + Text(text2));
}

void RecordingPort::SetOperationName(const char* name)
{
    operationName = Text(name);
    Record("SetOperationName " + operationName);
}

void RecordingPort::WriteSVFComment(const char* text)
{
    Record("WriteSVFComment " + Text(text));
}
void RecordingPort::WriteSVFCommentwithQuote(const char* text)
{
    Record("WriteSVFCommentwithQuote " + Text(text));
}
void RecordingPort::WriteLOGComment(const char* text)
{
    Record("WriteLOGComment " + Text(text));
}
void RecordingPort::WriteMessageComment(const char* text)
{
    Record("WriteMessageComment " + Text(text));
}

void RecordingPort::fnWriteLVDS(const char* text)
{
    Record("fnWriteLVDS " + Text(text));
}

void RecordingPort::SetSTAPLFilename(const char* name)
{
    Record("SetSTAPLFilename " + Text(name));
}

int RecordingPort::WriteSTAPL(int mode)
{
    stapl = mode != 0;
    return Record("WriteSTAPL " + std::to_string(mode));
}

int RecordingPort::WriteSTAPLData(const char* text)
{
    return Record("WriteSTAPLData " + Text(text));
}

int RecordingPort::WriteSTAPLComment(const char* text, bool print)
{
    return Record("WriteSTAPLComment " + Text(text) + " " + std::to_string(print));
}

int RecordingPort::WriteSTAPLCRC()
{
    return Record("WriteSTAPLCRC");
}

void RecordingPort::setSTAPLMaskValue(const char* text)
{
    Record("setSTAPLMaskValue " + Text(text));
}

int RecordingPort::SetSTAPLFuseOutputType(bool on, const char* name)
{
    return Record("SetSTAPLFuseOutputType " + std::to_string(on) + " " + Text(name));
}

void RecordingPort::EnableWriteData(int kind, bool toDataFile)
{
    Record("EnableWriteData " + std::to_string(kind) + " " + std::to_string(toDataFile));
}

void RecordingPort::SetSDRVerifywCMASK(bool on)
{
    Record("SetSDRVerifywCMASK " + std::to_string(on));
}
void RecordingPort::EnableWriteSlimTKE(bool on)
{
    Record("EnableWriteSlimTKE " + std::to_string(on));
}
void RecordingPort::EnableWriteSSPITKE(bool on)
{
    Record("EnableWriteSSPITKE " + std::to_string(on));
}
void RecordingPort::EnableWriteI2CTKE(bool on)
{
    Record("EnableWriteI2CTKE " + std::to_string(on));
}

int RecordingPort::Scan(svprunner::PortScan scan, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                        const char* tdiText, const char* tdoText, int label)
{
    (void)tdiText;
    (void)tdoText;
    (void)label;
    Record(std::string(svprunner::PortScanName(scan)) + " " + std::to_string(bits) + " TDI=" + Hex(tdi) +
           " TDO=" + Hex(tdo) + " MASK=" + Hex(mask));
    if (!scanResults.empty()) {
        const int r = scanResults.front();
        scanResults.pop_front();
        return r;
    }
    return onScan ? onScan(scan, bits, tdi, tdo, mask) : 0;
}

int RecordingPort::SDRwDMASK(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* dmask)
{
    Record("SDRwDMASK " + std::to_string(bits) + " TDI=" + Hex(tdi) + " TDO=" + Hex(tdo) + " DMASK=" + Hex(dmask));
    if (!scanResults.empty()) {
        const int r = scanResults.front();
        scanResults.pop_front();
        return r;
    }
    return onScan ? onScan(svprunner::PortScan::SDR, bits, tdi, tdo, dmask) : 0;
}

int RecordingPort::SetHeader(svprunner::Header header, int bits, BByteBuffer* data)
{
    return Record(std::string("Set") + svprunner::HeaderName(header) + " " + std::to_string(bits) +
                  (data != nullptr ? " TDI=" + Hex(data) : ""));
}

int RecordingPort::SetEndState(bool ir, eStates state)
{
    return Record(std::string(ir ? "SetENDIR " : "SetENDDR ") + std::to_string(state));
}

int RecordingPort::State(eStates state)
{
    return Record("State " + std::to_string(state));
}

int RecordingPort::RunTest(eStates state, int tck, float ms)
{
    Record("RunTest " + std::to_string(state) + " " + std::to_string(tck) + " " + Number(ms));
    return delayResult;
}

int RecordingPort::SetLoopDelay(eStates state, int tck, float ms)
{
    Record("SetLoopDelay " + std::to_string(state) + " " + std::to_string(tck) + " " + Number(ms));
    return delayResult;
}

int RecordingPort::SetByteModeLoopDelay(eStates state, int tck, float ms)
{
    Record("SetByteModeLoopDelay " + std::to_string(state) + " " + std::to_string(tck) + " " + Number(ms));
    return delayResult;
}

int RecordingPort::SetFrequency(float hertz)
{
    return Record("SetFrequency " + Number(hertz));
}
int RecordingPort::SetLoopCountMax(int count)
{
    return Record("SetLoopCountMax " + std::to_string(count));
}
int RecordingPort::SetBeginLoop(int count)
{
    return Record("SetBeginLoop " + std::to_string(count));
}
int RecordingPort::SetEndLoop()
{
    return Record("SetEndLoop");
}
int RecordingPort::WriteBeginRepeatToken(int count)
{
    return Record("WriteBeginRepeatToken " + std::to_string(count));
}
int RecordingPort::WriteEndRepeatToken()
{
    return Record("WriteEndRepeatToken");
}
int RecordingPort::SetI2CStart()
{
    return Record("SetI2CStart");
}
int RecordingPort::SetI2CReStart()
{
    return Record("SetI2CReStart");
}
int RecordingPort::SetI2CStop()
{
    return Record("SetI2CStop");
}

} // namespace runnertest
