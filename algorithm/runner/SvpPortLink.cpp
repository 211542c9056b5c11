#include "algorithm/runner/SvpPortLink.h"

#include "algorithm/SvpPort.h"

namespace svprunner {

const char* PortScanName(PortScan scan)
{
    switch (scan) {
    case PortScan::SIR: return "SIR";
    case PortScan::SIRVerify: return "SIRVerify";
    case PortScan::SIRExclusive: return "SIRExclusive";
    case PortScan::SIRExclusiveVerify: return "SIRExclusiveVerify";
    case PortScan::SDR: return "SDR";
    case PortScan::SDRVerify: return "SDRVerify";
    case PortScan::SDRExclusive: return "SDRExclusive";
    case PortScan::SDRExclusiveVerify: return "SDRExclusiveVerify";
    case PortScan::SDRLoopVerify: return "SDRLoopVerify";
    case PortScan::BSDR: return "BSDR";
    case PortScan::BSDRVerify: return "BSDRVerify";
    }
    return "?";
}

const char* HeaderName(Header header)
{
    switch (header) {
    case Header::HDR: return "HDR";
    case Header::UHDR: return "UHDR";
    case Header::HIR: return "HIR";
    case Header::TDR: return "TDR";
    case Header::TIR: return "TIR";
    }
    return "?";
}

int SvpPortLink::InitInterface(eInterfaceProtocols protocol)
{
    return m_port.InitInterface(protocol);
}

int SvpPortLink::SetPin(ePinName pin, eSignal signal, bool revCRunTest)
{
    return m_port.SetPin(pin, signal, revCRunTest);
}

void SvpPortLink::SetSVFFilename(const char* name)
{
    m_port.SetSVFFilename(name);
}
void SvpPortLink::SetSVFNowhere()
{
    m_port.SetSVFNowhere();
}
int SvpPortLink::WriteSVF(int mode, bool comments)
{
    return m_port.WriteSVF(mode, comments);
}

// ---- The TKE forms ----

void SvpPortLink::SetTKEFilename(const char* name)
{
    m_port.SetTKEFilename(name);
}
int SvpPortLink::WriteTKE(int mode, int size, const char* text, bool a, bool b, bool c)
{
    return m_port.WriteTKE(mode, size, text, a, b, c);
}
int SvpPortLink::SetTKEBuffer(int size)
{
    return m_port.SetTKEBuffer(size);
}
BByteBuffer* SvpPortLink::GetTKEBuffer()
{
    return m_port.GetTKEBuffer();
}
int SvpPortLink::GetTKEBufferIndex()
{
    return m_port.GetTKEBufferIndex();
}
void SvpPortLink::SetAlgoFilename(const char* name)
{
    m_port.SetAlgoFilename(name);
}
void SvpPortLink::SetDataFilename(const char* name)
{
    m_port.SetDataFilename(name);
}
int SvpPortLink::WriteSlimTKE(int mode, const char* text, bool a)
{
    return m_port.WriteSlimTKE(mode, text, a);
}

int SvpPortLink::WriteSSPITKE(int mode, const char* text, bool a, bool b, const unsigned char* bytes)
{
    // The three option bytes of the slave-SPI header; none given: zeros.
    const unsigned char none[3] = {0, 0, 0};
    const unsigned char* options = bytes != nullptr ? bytes : none;
    return m_port.WriteSSPITKE(mode, text, a, b, options[0], options[1], options[2]);
}

int SvpPortLink::WriteI2CTKE(int mode, const char* text, bool a, bool b, const char* text2)
{
    return m_port.WriteI2CTKE(mode, text, a, b, text2);
}

// ---- STAPL ----

void SvpPortLink::SetSTAPLFilename(const char* name)
{
    m_port.SetSTAPLFilename(name);
}
int SvpPortLink::WriteSTAPL(int mode)
{
    return m_port.WriteSTAPL(mode);
}
int SvpPortLink::WriteSTAPLData(const char* text)
{
    return m_port.WriteSTAPLData(text);
}
int SvpPortLink::WriteSTAPLComment(const char* text, bool print)
{
    return m_port.WriteSTAPLComment(text, print);
}
int SvpPortLink::WriteSTAPLCRC()
{
    return m_port.WriteSTAPLCRC();
}
void SvpPortLink::setSTAPLMaskValue(const char* text)
{
    m_port.setSTAPLMaskValue(text);
}
int SvpPortLink::SetSTAPLFuseOutputType(bool on, const char* name)
{
    return m_port.SetSTAPLFuseOutputType(on, name);
}
svpport::StaplFlags& SvpPortLink::StaplFlags()
{
    return m_port.GetStaplFlags();
}

bool SvpPortLink::IsWriteSVF()
{
    return m_port.IsWriteSVF();
}
bool SvpPortLink::IsWriteSTAPL()
{
    return m_port.IsWriteSTAPL();
}
bool SvpPortLink::IsWriteTKE()
{
    return m_port.IsWriteTKE();
}
bool SvpPortLink::IsWriteSlimTKE()
{
    return m_port.IsWriteSlimTKE();
}
bool SvpPortLink::IsWriteSSPITKE()
{
    return m_port.IsWriteSSPITKE();
}
bool SvpPortLink::IsWriteI2CTKE()
{
    return m_port.IsWriteI2CTKE();
}

std::string SvpPortLink::GetWriteError()
{
    return m_port.GetWriteError();
}
bool SvpPortLink::IsTKEExecuteRepeat()
{
    return m_port.IsTKEExecuteRepeat();
}
void SvpPortLink::EnableWriteData(int kind, bool toDataFile)
{
    m_port.EnableWriteData(kind, toDataFile);
}
void SvpPortLink::EnableWriteSlimTKE(bool on)
{
    m_port.EnableWriteSlimTKE(on);
}
void SvpPortLink::EnableWriteSSPITKE(bool on)
{
    m_port.EnableWriteSSPITKE(on);
}
void SvpPortLink::EnableWriteI2CTKE(bool on)
{
    m_port.EnableWriteI2CTKE(on);
}
int SvpPortLink::WriteBeginRepeatToken(int count)
{
    return m_port.WriteBeginRepeatToken(count);
}
int SvpPortLink::WriteEndRepeatToken()
{
    return m_port.WriteEndRepeatToken();
}
void SvpPortLink::SetOperationName(const char* name)
{
    m_port.SetOperationName(name);
}
const char* SvpPortLink::GetOperationName()
{
    return m_port.GetOperationName();
}

// ---- Comments ----

void SvpPortLink::WriteSVFComment(const char* text)
{
    m_port.WriteSVFComment(text);
}
void SvpPortLink::WriteSVFCommentwithQuote(const char* text)
{
    m_port.WriteSVFCommentwithQuote(text);
}
void SvpPortLink::WriteLOGComment(const char* text)
{
    m_port.WriteLOGComment(text);
}
void SvpPortLink::WriteMessageComment(const char* text)
{
    m_port.WriteMessageComment(text);
}
void SvpPortLink::fnWriteLVDS(const char* text)
{
    m_port.fnWriteLVDS(text);
}
void SvpPortLink::SetSDRVerifywCMASK(bool on)
{
    m_port.SetSDRVerifywCMASK(on);
}

// ---- Scans ----

int SvpPortLink::Scan(PortScan scan, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                      const char* tdiText, const char* tdoText, int label)
{
    using ScanOp = int (SvpPort::*)(int, BByteBuffer*, BByteBuffer*, BByteBuffer*, const char*, const char*, int);
    ScanOp op = &SvpPort::SIR;
    switch (scan) {
    case PortScan::SIR: op = &SvpPort::SIR; break;
    case PortScan::SIRVerify: op = &SvpPort::SIRVerify; break;
    case PortScan::SIRExclusive: op = &SvpPort::SIRExclusive; break;
    case PortScan::SIRExclusiveVerify: op = &SvpPort::SIRExclusiveVerify; break;
    case PortScan::SDR: op = &SvpPort::SDR; break;
    case PortScan::SDRVerify: op = &SvpPort::SDRVerify; break;
    case PortScan::SDRExclusive: op = &SvpPort::SDRExclusive; break;
    case PortScan::SDRExclusiveVerify: op = &SvpPort::SDRExclusiveVerify; break;
    case PortScan::SDRLoopVerify: op = &SvpPort::SDRLoopVerify; break;
    case PortScan::BSDR: op = &SvpPort::BSDR; break;
    case PortScan::BSDRVerify: op = &SvpPort::BSDRVerify; break;
    }
    return (m_port.*op)(bits, tdi, tdo, mask, tdiText, tdoText, label);
}

int SvpPortLink::SDRwDMASK(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* dmask)
{
    return m_port.SDRwDMASK(bits, tdi, tdo, dmask);
}

// ---- Header, trailer, end states ----

int SvpPortLink::SetHeader(Header header, int bits, BByteBuffer* data)
{
    switch (header) {
    case Header::HDR: return m_port.SetHDR(bits, data);
    case Header::UHDR: return m_port.SetUHDR(bits, data);
    case Header::HIR: return m_port.SetHIR(bits, data);
    case Header::TDR: return m_port.SetTDR(bits, data);
    case Header::TIR: return m_port.SetTIR(bits, data);
    }
    return kSvpRefused;
}

int SvpPortLink::GetHeader(Header header)
{
    switch (header) {
    case Header::HDR:
    case Header::UHDR: return m_port.GetHDR();
    case Header::HIR: return m_port.GetHIR();
    case Header::TDR: return m_port.GetTDR();
    case Header::TIR: return m_port.GetTIR();
    }
    return 0;
}

int SvpPortLink::SetEndState(bool ir, eStates state)
{
    return ir ? m_port.SetENDIR(state) : m_port.SetENDDR(state);
}
eStates SvpPortLink::GetEndState(bool ir)
{
    return ir ? m_port.GetENDIR() : m_port.GetENDDR();
}

// ---- States, waits, loops ----

int SvpPortLink::State(eStates state)
{
    return m_port.State(state);
}
int SvpPortLink::RunTest(eStates state, int tck, float ms)
{
    return m_port.RunTest(state, tck, ms);
}
int SvpPortLink::SetLoopDelay(eStates state, int tck, float ms)
{
    return m_port.SetLoopDelay(state, tck, ms);
}

int SvpPortLink::SetByteModeLoopDelay(eStates state, int tck, float ms)
{
    return m_port.SetByteModeLoopDelay(state, tck, ms);
}

int SvpPortLink::SetFrequency(float hertz)
{
    return m_port.SetFrequency(hertz);
}
int SvpPortLink::SetLoopCountMax(int count)
{
    return m_port.SetLoopCountMax(count);
}
int SvpPortLink::SetBeginLoop(int count)
{
    return m_port.SetBeginLoop(count);
}
int SvpPortLink::SetEndLoop()
{
    return m_port.SetEndLoop();
}
int SvpPortLink::SetI2CStart()
{
    return m_port.SetI2CStart();
}
int SvpPortLink::SetI2CReStart()
{
    return m_port.SetI2CReStart();
}
int SvpPortLink::SetI2CStop()
{
    return m_port.SetI2CStop();
}

// ---- The cable engine's settings ----

float CableLinkSettings::GetFrequency()
{
    return fnGetFrequency();
}
void CableLinkSettings::SetLoop(int on)
{
    fnSetLoop(on);
}
void CableLinkSettings::PrintNumberLoop(int pass, int count)
{
    fnPrintNumberLoop(pass, count);
}
void CableLinkSettings::SetRowCount(int row)
{
    fnSetRowCount(row);
}
bool CableLinkSettings::IsContinueOnError()
{
    return ::IsContinueOnError();
}

CableSettings& ProcessCableSettings()
{
    static CableLinkSettings settings;
    return settings;
}

} // namespace svprunner
