#include "algorithm/SvpPort.h"

#include <cctype>

#include "algorithm/SvpEmbeddedSink.h"
#include "algorithm/SvpEngine.h"
#include "algorithm/SvpLiveSink.h"
#include "algorithm/SvpStaplSink.h"
#include "algorithm/SvpSvfSink.h"
#include "algorithm/SvpTkeSink.h"
#include "cable/ports/LptGate.h"

using svpport::ChainRegister;
using svpport::CommentKind;
using svpport::DirectPin;
using svpport::I2CCondition;
using svpport::OutputSink;
using svpport::ScanKind;

namespace svpport {

bool ScanRequest::IsDR() const
{
    switch (kind) {
    case ScanKind::SIR:
    case ScanKind::SIRVerify:
    case ScanKind::SIRExclusive:
    case ScanKind::SIRExclusiveVerify: return false;
    default: return true;
    }
}

bool ScanRequest::Compares() const
{
    switch (kind) {
    case ScanKind::SIRVerify:
    case ScanKind::SIRExclusiveVerify:
    case ScanKind::SDRVerify:
    case ScanKind::SDRExclusiveVerify:
    case ScanKind::BSDRVerify: return true;
    default: return false;
    }
}

bool ScanRequest::Exclusive() const
{
    switch (kind) {
    case ScanKind::SIRExclusive:
    case ScanKind::SIRExclusiveVerify:
    case ScanKind::SDRExclusive:
    case ScanKind::SDRExclusiveVerify: return true;
    default: return false;
    }
}

bool ScanRequest::ByteMode() const
{
    return kind == ScanKind::BSDR || kind == ScanKind::BSDRVerify;
}

const char* ScanName(ScanKind kind)
{
    switch (kind) {
    case ScanKind::SIR:
    case ScanKind::SIRVerify:
    case ScanKind::SIRExclusive:
    case ScanKind::SIRExclusiveVerify: return "SIR";
    case ScanKind::BSDR:
    case ScanKind::BSDRVerify: return "BSDR";
    case ScanKind::SDRwDMASK: return "SDRwDMASK";
    default: return "SDR";
    }
}

} // namespace svpport

SvpPort::SvpPort()
    : m_svf(std::make_unique<svpport::SvfSink>(m_state)),
      m_stapl(std::make_unique<svpport::StaplSink>(m_state, m_staplFlags)),
      m_tke(std::make_unique<svpport::TkeSink>(m_state)), m_files(std::make_unique<svpport::EmbeddedFiles>()),
      m_slim(std::make_unique<svpport::SlimSink>(m_state, *m_files)),
      m_sspi(std::make_unique<svpport::SspiSink>(m_state, *m_files)),
      m_i2c(std::make_unique<svpport::I2cSink>(m_state, *m_files)),
      m_live(std::make_unique<svpport::LiveSink>(m_state))
{
    m_outputs = {m_svf.get(), m_stapl.get(), m_tke.get(), m_slim.get(), m_sspi.get(), m_i2c.get()};
}

SvpPort::~SvpPort()
{
    if (boolIsNT_System()) {
        // What the run left in the driver queue still goes to the cable
        // before the queue is released.
        if (m_live->Used() && svpport::CableChosen())
            fnSetBufferAcess();
        fnFreePort();
    }
    m_svf->Write(0);
    m_stapl->Write(0);
}

template <typename Op>
int SvpPort::Dispatch(Op op, bool toLog)
{
    bool selected = false;
    for (OutputSink* output : m_outputs) {
        if (!output->Enabled())
            continue;
        selected = true;
        if (const svpport::Outcome r = op(*output))
            return *r;
    }
    if (selected && !toLog)
        return kSvpOk;
    m_live->MarkUsed();
    const svpport::Outcome r = op(*m_live);
    return r ? *r : kSvpOk;
}

int SvpPort::CheckOperatingSystem()
{
    // The driver queue carries every parallel-port access here, as on the
    // protected systems the suite was made for.
    fnSetOS(true);
    if (nGetHandle()) {
        boolZEVChangeLPTPort(fnGetOutputPort());
        boolIOCtrlInit(1000);
        fnSetBufferIndex(0);
    }
    return 0;
}

int SvpPort::InitInterface(eInterfaceProtocols protocol)
{
    fnSetProtocol(protocol);
    m_state.runTestState = protocol == JTAG_1149_1 ? IDLE : qorIDLE;
    return CheckOperatingSystem();
}

eInterfaceProtocols SvpPort::GetProtocol()
{
    return fnGetProtocol();
}

// ---- Scans ----

int SvpPort::Scan(ScanKind kind, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask,
                  const char* tdiText, const char* tdoText, int number)
{
    if (bits <= 0)
        return kSvpOk;
    const svpport::ScanRequest scan{kind, bits, tdi, tdo, mask, tdiText, tdoText, number};
    return Dispatch([&](OutputSink& o) { return o.Scan(scan); });
}

int SvpPort::SIR(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a, const char* b, int n)
{
    return Scan(ScanKind::SIR, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::SIRVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a, const char* b,
                       int n)
{
    return Scan(ScanKind::SIRVerify, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::SIRExclusive(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a,
                          const char* b, int n)
{
    return Scan(ScanKind::SIRExclusive, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::SIRExclusiveVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a,
                                const char* b, int n)
{
    return Scan(ScanKind::SIRExclusiveVerify, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::SDR(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a, const char* b, int n)
{
    return Scan(ScanKind::SDR, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::SDRVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a, const char* b,
                       int n)
{
    return Scan(ScanKind::SDRVerify, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::SDRExclusive(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a,
                          const char* b, int n)
{
    return Scan(ScanKind::SDRExclusive, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::SDRExclusiveVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a,
                                const char* b, int n)
{
    return Scan(ScanKind::SDRExclusiveVerify, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::BSDR(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a, const char* b,
                  int n)
{
    return Scan(ScanKind::BSDR, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::BSDRVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* a,
                        const char* b, int n)
{
    return Scan(ScanKind::BSDRVerify, bits, tdi, tdo, mask, a, b, n);
}

int SvpPort::SDRwDMASK(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* dmask)
{
    return Scan(ScanKind::SDRwDMASK, bits, tdi, tdo, dmask, nullptr, nullptr, 0);
}

void SvpPort::SetSDRVerifywCMASK(bool on)
{
    m_state.sdrVerifyWithCMASK = on;
}

int SvpPort::SetI2CStart()
{
    return Dispatch([](OutputSink& o) { return o.I2C(I2CCondition::Start); });
}

int SvpPort::SetI2CReStart()
{
    return Dispatch([](OutputSink& o) { return o.I2C(I2CCondition::ReStart); });
}

int SvpPort::SetI2CStop()
{
    return Dispatch([](OutputSink& o) { return o.I2C(I2CCondition::Stop); });
}

// ---- Header, trailer, end states, frequency ----

int SvpPort::SetRegister(ChainRegister reg, int bits, BByteBuffer* data)
{
    if (bits < 0)
        return kSvpRefused;
    return Dispatch([&](OutputSink& o) { return o.Register(reg, bits, data); });
}

int SvpPort::SetHDR(int bits, BByteBuffer* data) { return SetRegister(ChainRegister::HDR, bits, data); }
int SvpPort::SetUHDR(int bits, BByteBuffer* data) { return SetRegister(ChainRegister::UHDR, bits, data); }
int SvpPort::SetHIR(int bits, BByteBuffer* data) { return SetRegister(ChainRegister::HIR, bits, data); }
int SvpPort::SetTDR(int bits, BByteBuffer* data) { return SetRegister(ChainRegister::TDR, bits, data); }
int SvpPort::SetTIR(int bits, BByteBuffer* data) { return SetRegister(ChainRegister::TIR, bits, data); }

int SvpPort::SetENDIR(eStates state)
{
    return Dispatch([&](OutputSink& o) { return o.EndState(true, state); });
}

int SvpPort::SetENDDR(eStates state)
{
    return Dispatch([&](OutputSink& o) { return o.EndState(false, state); });
}

void SvpPort::SetSVFRevD(bool on)
{
    m_svf->SetRevD(on);
}

int SvpPort::SetFrequency(float hertz)
{
    return Dispatch([&](OutputSink& o) { return o.Frequency(hertz); });
}

int SvpPort::GetHDR() { return fnGetHDR(); }
int SvpPort::GetHIR() { return fnGetHIR(); }
int SvpPort::GetTDR() { return fnGetTDR(); }
int SvpPort::GetTIR() { return fnGetTIR(); }
eStates SvpPort::GetENDIR() { return fnGetEndIR(); }
eStates SvpPort::GetENDDR() { return fnGetEndDR(); }
float SvpPort::GetFrequency() { return fnGetFrequency(); }

// ---- Loops ----

int SvpPort::SetLoopCountMax(int count)
{
    m_state.loopCountMax = count;
    return Dispatch([&](OutputSink& o) { return o.LoopCountMax(count); });
}

int SvpPort::GetLoopCountMax() const { return m_state.loopCountMax; }

int SvpPort::SetLoopDelay(eStates state, int tck, float milliseconds)
{
    return Dispatch([&](OutputSink& o) { return o.LoopDelay(state, tck, milliseconds); });
}

int SvpPort::SetByteModeLoopDelay(eStates state, int tck, float milliseconds)
{
    return Dispatch([&](OutputSink& o) { return o.ByteModeLoopDelay(state, tck, milliseconds); });
}

eStates SvpPort::GetLoopDelayState() const { return m_state.loopDelayState; }
int SvpPort::GetLoopDelayTCK() const { return m_state.loopDelayTCK; }
float SvpPort::GetLoopDelayTime() const { return m_state.loopDelayTime; }

int SvpPort::SDRLoopVerify(int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, const char* tdiText,
                           const char* tdoText, int number)
{
    if (bits <= 0)
        return kSvpOk;
    const svpport::ScanRequest scan{ScanKind::SDRVerify, bits, tdi, tdo, mask, tdiText, tdoText, number};
    return Dispatch([&](OutputSink& o) { return o.LoopScan(scan); });
}

int SvpPort::SetBeginLoop(int count)
{
    return Dispatch([&](OutputSink& o) { return o.BeginLoop(count); });
}

int SvpPort::SetEndLoop()
{
    return Dispatch([](OutputSink& o) { return o.EndLoop(); });
}

// ---- SVF output ----

void SvpPort::SetSVFFilename(const char* name) { m_svf->SetFilename(name); }
const char* SvpPort::GetSVFFilename() const { return m_svf->GetFilename(); }
void SvpPort::SetSVFNowhere() { m_svf->SetNowhere(); }

int SvpPort::WriteSVF(int mode, bool comments)
{
    m_state.writeComments = comments;
    return m_svf->Write(mode);
}

bool SvpPort::IsWriteSVF() const { return m_svf->Enabled(); }
void SvpPort::SetSVFMaxSize(int bits) { m_svf->SetMaxSize(bits); }
void SvpPort::SetSVFTap(std::function<void(std::string_view)> tap) { m_svf->SetTap(std::move(tap)); }

void SvpPort::fnWriteLVDS(const char* text)
{
    if (text)
        Dispatch([&](OutputSink& o) { return o.Lvds(text); });
}

// ---- STAPL output ----

void SvpPort::SetSTAPLFilename(const char* name) { m_stapl->SetFilename(name); }
const char* SvpPort::GetSTAPLFilename() const { return m_stapl->GetFilename(); }
int SvpPort::WriteSTAPL(int type) { return m_stapl->Write(type); }
bool SvpPort::IsWriteSTAPL() const { return m_stapl->Enabled(); }
int SvpPort::WriteSTAPLData(const char* text) { return m_stapl->WriteData(text); }
int SvpPort::WriteSTAPLComment(const char* text, bool print) { return m_stapl->WriteComment(text, print); }
void SvpPort::setSTAPLMaskValue(const char* text) { m_stapl->SetMaskValue(text); }
int SvpPort::WriteSTAPLCRC() { return m_stapl->WriteCRC(); }

unsigned short SvpPort::CalcSTAPLCRC(const char* text, int length)
{
    m_staplCRC = text && length > 0 ? svpport::StaplCrc(text, static_cast<size_t>(length)) : 0;
    return m_staplCRC;
}

int SvpPort::SetSTAPLFuseOutputType(bool on, const char* name)
{
    if (!name || !std::isalpha(static_cast<unsigned char>(*name)))
        return kSvpRefused;
    for (const char* c = name; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_')
            return kSvpRefused;
    m_staplFlags.fuseOutputType = on;
    m_staplFlags.fuseOutputName = name;
    return kSvpOk;
}

// ---- TKE ----

void SvpPort::SetTKEFilename(const char* name) { m_tke->SetFilename(name); }
const char* SvpPort::GetTKEFilename() const { return m_tke->GetFilename(); }

int SvpPort::WriteTKE(int type, int size, const char* headerText, bool compress, bool comments, bool markUsercode)
{
    return m_tke->Write(type, size, headerText, compress, comments, markUsercode);
}

bool SvpPort::IsWriteTKE() const { return m_tke->IsWrite(); }
int SvpPort::SetTKEBuffer(int size) { return m_tke->SetBuffer(size); }
BByteBuffer* SvpPort::GetTKEBuffer() const { return m_tke->GetBuffer(); }
int SvpPort::GetTKEBufferIndex() const { return m_tke->GetBufferIndex(); }
int SvpPort::TKWrite(unsigned char byte) { return m_tke->PutByte(byte); }

int SvpPort::ConvNumber(int value)
{
    return m_tke->FileOpen() ? m_tke->PutNumber(value) : m_slim->AlgoNumber(value);
}

void SvpPort::SetTKEMaxSize(int bits) { m_tke->SetMaxSize(bits); }
bool SvpPort::IsTKEExecuteRepeat() const { return m_tke->InRepeat() || m_files->executeRepeat; }

int SvpPort::WriteBeginRepeatToken(int count)
{
    return Dispatch([&](OutputSink& o) { return o.BeginRepeat(count); });
}

int SvpPort::WriteEndRepeatToken()
{
    return Dispatch([](OutputSink& o) { return o.EndRepeat(); });
}

void SvpPort::EnableWriteData(int mode, bool writeData)
{
    m_state.writeDataMode = mode;
    m_state.writeData = writeData;
}

void SvpPort::CompressDataFile(bool on) { m_state.compressData = on; }

// ---- Slim, slave-SPI and I2C TKE ----

void SvpPort::SetAlgoFilename(const char* name)
{
    if (name)
        m_files->algoName = name;
}

void SvpPort::SetDataFilename(const char* name)
{
    if (name)
        m_files->dataName = name;
}

const char* SvpPort::GetAlgoFilename() const { return m_files->algoName.c_str(); }
const char* SvpPort::GetDataFilename() const { return m_files->dataName.c_str(); }

int SvpPort::WriteSlimTKE(int type, const char* header, bool compress)
{
    return m_slim->Write(type, header, compress);
}

int SvpPort::WriteSSPITKE(int type, const char* header, bool comments, bool compress, unsigned char option0,
                          unsigned char option1, unsigned char option2)
{
    return m_sspi->Write(type, header, comments, compress, option0, option1, option2);
}

int SvpPort::WriteI2CTKE(int type, const char* comment, bool comments, bool compress, const char* headerBytes)
{
    return m_i2c->Write(type, comment, comments, compress, headerBytes);
}

bool SvpPort::IsWriteSlimTKE() const { return m_files->writeSlim; }
bool SvpPort::IsWriteSSPITKE() const { return m_files->writeSSPI; }
bool SvpPort::IsWriteI2CTKE() const { return m_files->writeI2C; }

std::string SvpPort::GetWriteError() const
{
    for (const std::string* error : {&m_svf->WriteError(), &m_stapl->WriteError(), &m_tke->WriteError(),
                                     &m_files->algo.Error(), &m_files->data.Error()})
        if (!error->empty())
            return *error;
    return std::string();
}
void SvpPort::EnableWriteSSPITKE(bool on) { m_files->enableSSPI = on; }
void SvpPort::EnableWriteI2CTKE(bool on) { m_files->enableI2C = on; }

void SvpPort::SetOperationName(const char* name)
{
    m_files->operationName = name ? name : "";
}

const char* SvpPort::GetOperationName() const { return m_files->operationName.c_str(); }

// ---- Comments and log ----

void SvpPort::Comment(CommentKind kind, const char* text)
{
    if (text)
        Dispatch([&](OutputSink& o) { return o.Comment(kind, text); }, true);
}

void SvpPort::WriteSVFComment(const char* text) { Comment(CommentKind::SVF, text); }
void SvpPort::WriteSVFCommentwithQuote(const char* text) { Comment(CommentKind::SVFWithQuote, text); }
void SvpPort::WriteLOGComment(const char* text) { Comment(CommentKind::LOG, text); }

void SvpPort::WriteMessageComment(const char* text)
{
    if (!text)
        return;
    for (const OutputSink* output : m_outputs)
        if (output->QuietsMessages())
            return;
    const std::string line = std::string("\n\t") + text + "\n";
    if (!svpport::AppendToLog(line))
        return;
    // The host shows engine messages only in debug mode.
    const bool debug = fnGetDebugMode();
    if (!debug)
        fnSetDebugMode(true);
    svpport::ShowInHost(line);
    if (!debug)
        fnSetDebugMode(false);
}

// ---- Pins ----

int SvpPort::SetPin(ePinName pin, eSignal signal, bool qorenAsComment)
{
    return Dispatch([&](OutputSink& o) { return o.Pin(pin, signal, qorenAsComment); });
}

int SvpPort::SetDirect(DirectPin pin, eSignal signal)
{
    return Dispatch([&](OutputSink& o) { return o.Direct(pin, signal); });
}

int SvpPort::SetTRST(eSignal signal) { return SetDirect(DirectPin::TRST, signal); }
int SvpPort::SetTDI(eSignal signal) { return SetDirect(DirectPin::TDI, signal); }
int SvpPort::SetTMS(eSignal signal) { return SetDirect(DirectPin::TMS, signal); }
int SvpPort::SetTCK(eSignal signal) { return SetDirect(DirectPin::TCK, signal); }
int SvpPort::SetTDO(eSignal signal) { return SetDirect(DirectPin::TDO, signal); }
int SvpPort::SetQorEN(eSignal signal) { return SetDirect(DirectPin::QorEN, signal); }
int SvpPort::SetCableEN(eSignal signal) { return SetDirect(DirectPin::CableEN, signal); }
int SvpPort::SetPROG(eSignal signal) { return SetDirect(DirectPin::PROG, signal); }

// ---- TAP states and waits ----

int SvpPort::State(eStates state)
{
    // In slave-SPI mode there is no TAP to move, in any output.
    if (fnGetSlaveSPISupport())
        return kSvpOk;
    return Dispatch([&](OutputSink& o) { return o.State(state); });
}

int SvpPort::InitState(eStates state)
{
    if (state == STATE_UNDEFINED)
        state = fnGetProtocol() == ISP_PROTOCOL ? qorIDLE : RESET;
    return Dispatch([&](OutputSink& o) { return o.InitWrapState(state); });
}

int SvpPort::WrapState(eStates state)
{
    if (state == STATE_UNDEFINED)
        state = fnGetProtocol() == ISP_PROTOCOL ? qorIDLE : IDLE;
    return Dispatch([&](OutputSink& o) { return o.InitWrapState(state); });
}

int SvpPort::RunTest(eStates state, int tck, float milliseconds)
{
    if (state == STATE_UNDEFINED)
        state = IDLE;
    return Dispatch([&](OutputSink& o) { return o.RunTest(state, tck, milliseconds); });
}

int SvpPort::_RunTCK(int n)
{
    return Dispatch([&](OutputSink& o) { return o.RunTck(n); });
}

int SvpPort::Delay(float milliseconds)
{
    return Dispatch([&](OutputSink& o) { return o.Delay(milliseconds); });
}

eStates SvpPort::GetRunTestState() const { return m_state.runTestState; }
