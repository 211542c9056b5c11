#include "algorithm/SvpEmbeddedSink.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <set>

#include "algorithm/SvpEngine.h"
#include "algorithm/SvpText.h"

namespace svpport {

namespace {

// The operations whose repeats alternate between the first and the second
// marker: their function is run twice, to program and to verify.
bool IsProgramAndVerify(const std::string& operation)
{
    static const std::set<std::string> names = {
        "Erase,Program,Verify",
        "XEE Erase,Program,Verify",
        "SRAM Program,Verify",
        "XEE Erase,Program,Verify,Secure",
        "XEE Erase,Program,Verify,Refresh",
        "SRAM Program Only",
        "Erase,Program,Verify,Secure",
        "FLASH Erase,Program,Verify",
        "FLASH Program,Verify,skip Erase",
        "FLASH Erase,Program,Verify,Refresh",
        "FLASH Erase,Program,Verify,Secure",
        "FLASH Erase,Program,Verify,Secure Plus",
        "XFLASH Erase,Program,Verify",
        "XFLASH Program,Verify,skip Erase",
        "XFLASH Erase,Program,Verify,Refresh",
        "XFLASH Erase,Program,Verify,Secure",
        "XFLASH Erase,Program,Verify,Secure Plus",
        "XFLASH Erase,Program,Secure",
        "I2C Erase,Program,Verify",
        "I2C Program,Verify,skip Erase",
        "I2C Erase,Program,Verify,Refresh",
        "I2C Erase,Program,Verify,Secure",
        "I2C Erase,Program,Verify,Secure Plus",
        "I2C Background Erase,Program,Verify",
        "I2C Background Erase,Program,Verify,Refresh",
        "I2C Background Erase,Program,Verify,Secure",
        "I2C Background Erase,Program,Verify,Secure Plus",
    };
    return names.count(operation) > 0;
}

bool IsDrScan(const ScanRequest& scan)
{
    return scan.IsDR() && !scan.ByteMode() && scan.kind != ScanKind::SDRwDMASK;
}

// Whole milliseconds of a wait; none for a time that does not fit.
bool WholeMs(float ms, long long* out)
{
    if (!std::isfinite(ms) || ms >= static_cast<float>(INT_MAX))
        return false;
    *out = static_cast<long long>(ms);
    return true;
}

} // namespace

bool EmbeddedSink::AlgoGateOpen() const
{
    return (m_files.writeSSPI && m_files.enableSSPI) || (m_files.writeSlim && m_port.enableSlimTKE) ||
           (m_files.writeI2C && m_files.enableI2C);
}

int EmbeddedSink::EmitAlgo(const Bytes& bytes)
{
    // A file the caller did not ask for (no name) takes nothing; only one
    // asked for and not writable fails the run.
    if (bytes.empty() || !AlgoGateOpen() || m_files.algoName.empty())
        return kSvpOk;
    if (!m_files.algo.IsOpen() || !m_files.algo.Good())
        return kSvpFailed;
    m_files.algo.Put(bytes.data(), bytes.size());
    return m_files.algo.Good() ? kSvpOk : kSvpFailed;
}

int EmbeddedSink::EmitData(const Bytes& bytes)
{
    if (bytes.empty() || !m_port.writeData || m_files.dataName.empty())
        return kSvpOk;
    if (!m_files.data.IsOpen() || !m_files.data.Good())
        return kSvpFailed;
    m_files.data.Put(bytes.data(), bytes.size());
    return m_files.data.Good() ? kSvpOk : kSvpFailed;
}

int EmbeddedSink::Emit(const Bytes& algo, const Bytes& data)
{
    // An instruction whose rows cannot be kept writes none of its bytes.
    if (!data.empty() && m_port.writeData && !m_files.dataName.empty() &&
        (!m_files.data.IsOpen() || !m_files.data.Good()))
        return kSvpFailed;
    const int r = EmitAlgo(algo);
    return r != kSvpOk ? r : EmitData(data);
}

int EmbeddedSink::AlgoNumber(int value)
{
    return EmitCounted({}, value);
}

int EmbeddedSink::EmitCounted(Bytes head, long long value, const Bytes& tail)
{
    if (!AppendNumber(head, value))
        return kSvpRefused;
    head.insert(head.end(), tail.begin(), tail.end());
    return EmitAlgo(head);
}

int EmbeddedSink::ShiftWithParts(Bytes algo, const ScanRequest& scan, const RowCodes& codes)
{
    if (!scan.tdi)
        return kSvpFailed;
    const int mode = m_port.writeDataMode;
    Bytes data;
    AppendNumber(algo, scan.bits);
    if (mode == 3) {
        // Address rows: the TDI row inline and the TDO row from the data, or
        // the TDI row from the data when nothing is compared.
        if (scan.tdo) {
            algo.push_back(codes.tdiInline);
            AppendRow(algo, data, scan.bits, scan.tdi, false);
            algo.push_back(codes.tdoData);
            AppendRow(algo, data, scan.bits, scan.tdo, true);
        } else {
            algo.push_back(codes.tdiData);
            AppendRow(algo, data, scan.bits, scan.tdi, true);
        }
    } else {
        algo.push_back(mode == 1 ? codes.tdiData : codes.tdiInline);
        AppendRow(algo, data, scan.bits, scan.tdi, mode == 1);
        if (scan.tdo) {
            algo.push_back(mode == 2 ? codes.tdoData : codes.tdoInline);
            AppendRow(algo, data, scan.bits, scan.tdo, mode == 2);
        }
    }
    if (scan.mask) {
        algo.push_back(codes.mask);
        AppendRow(algo, data, scan.bits, scan.mask, false);
    }
    algo.push_back(codes.end);
    return Emit(algo, data);
}

void EmbeddedSink::AppendRow(Bytes& algo, Bytes& data, int bits, const BByteBuffer* row, bool toData) const
{
    if (!toData) {
        AppendTkeRow(algo, bits, row);
        return;
    }
    Bytes bytes;
    AppendTkeRow(bytes, bits, row);
    if (m_port.compressData)
        CompressDataBuffer(bytes);
    data.insert(data.end(), bytes.begin(), bytes.end());
    AppendMarkers(algo, data);
}

bool EmbeddedSink::OpenPair(bool create)
{
    bool ok = true;
    auto open = [&](OutputFile& file, const std::string& name) {
        if (name.empty() || file.IsOpen())
            return;
        if (!(create ? file.Create(name) : file.Append(name)))
            ok = false;
    };
    open(m_files.algo, m_files.algoName);
    open(m_files.data, m_files.dataName);
    return ok;
}

int EmbeddedSink::ClosePair(int endMark)
{
    bool ok = true;
    if (endMark >= 0 && m_files.algo.IsOpen()) {
        const unsigned char mark = static_cast<unsigned char>(endMark);
        m_files.algo.Put(&mark, 1);
    }
    for (OutputFile* file : {&m_files.algo, &m_files.data})
        if (file->IsOpen() && !file->Close())
            ok = false;
    return ok ? kSvpOk : kSvpFailed;
}

unsigned char EmbeddedSink::RepeatMarker(unsigned char first, unsigned char other)
{
    if (!IsProgramAndVerify(m_files.operationName))
        return other;
    m_files.executeRepeat = !m_files.executeRepeat;
    return m_files.executeRepeat ? first : other;
}

Bytes EmbeddedSink::CommentBytes(const char* text, unsigned char open, unsigned char close) const
{
    Bytes out;
    for (const std::string& piece : CommentPieces(text)) {
        out.push_back(open);
        for (const char c : piece)
            out.push_back(static_cast<unsigned char>(c) == close ? ' ' : static_cast<unsigned char>(c));
        out.push_back(close);
    }
    return out;
}

// ---- Slim ----

int SlimSink::Write(int type, const char* header, bool compress)
{
    switch (type) {
    case 1: {
        m_port.compressData = compress;
        m_files.writeSlim = true;
        const bool newAlgo = !m_files.algo.IsOpen();
        const bool newData = !m_files.data.IsOpen();
        if (!OpenPair(true))
            return kSvpFailed;
        // The header goes in whatever the gates say: the files need it.
        if (newAlgo && header && *header)
            m_files.algo.Put(header, std::strlen(header));
        if (newData && header && *header && m_files.data.IsOpen()) {
            const unsigned char flag = compress ? 0x01 : 0x00;
            m_files.data.Put(&flag, 1);
        }
        return kSvpOk;
    }
    case 2:
        m_port.compressData = compress;
        m_files.writeSlim = true;
        return OpenPair(false) ? kSvpOk : kSvpFailed;
    case 3: m_files.writeSlim = false; return ClosePair(-1);
    default: m_files.writeSlim = false; return ClosePair(0x7F);
    }
}

void SlimSink::AppendMarkers(Bytes& algo, Bytes& data) const
{
    algo.push_back(0xA3);
    data.push_back(0xA2);
}

int SlimSink::Shift(const char* name, const ScanRequest& scan)
{
    const unsigned char opcode = std::strcmp(name, "SDR") == 0 ? 0x12 : std::strcmp(name, "LSDR") == 0 ? 0x68 : 0x11;
    return ShiftWithParts({opcode}, scan, {0x13, 0xA6, 0x14, 0xA7, 0x15, 0x70});
}

Outcome SlimSink::Scan(const ScanRequest& scan)
{
    if (scan.ByteMode() || scan.kind == ScanKind::SDRwDMASK)
        return std::nullopt;
    return Shift(scan.IsDR() ? "SDR" : "SIR", scan);
}

Outcome SlimSink::LoopScan(const ScanRequest& scan)
{
    return Shift("LSDR", scan);
}

Outcome SlimSink::Register(ChainRegister reg, int bits, BByteBuffer* data)
{
    static constexpr unsigned char kOpcodes[] = {0x08, 0x08, 0x06, 0x09, 0x07};
    Bytes out = {kOpcodes[static_cast<size_t>(reg)]};
    AppendNumber(out, bits);
    const int r = EmitAlgo(out);
    if (r != kSvpOk)
        return r;
    if (reg != ChainRegister::UHDR)
        SetEngineRegister(reg, bits, data);
    return kSvpOk;
}

Outcome SlimSink::EndState(bool ir, eStates state)
{
    const auto code = SlimStateCode(state, false);
    if (!code)
        return kSvpRefused;
    return EmitAlgo(Bytes{static_cast<unsigned char>(ir ? 0x03 : 0x02), *code});
}

Outcome SlimSink::LoopCountMax(int count)
{
    return EmitCounted({0x66}, count);
}

bool SlimSink::AppendWait(Bytes& out, eStates state, int tck, float ms, bool withCapture) const
{
    if (!fnGetSlaveSPISupport()) {
        const auto code = SlimStateCode(state, withCapture);
        if (!code)
            return false;
        out.push_back(0x10);
        out.push_back(*code);
    }
    if (tck >= 1) {
        out.push_back(0x1B);
        AppendNumber(out, tck);
    }
    if (ms > 0) {
        // Whole milliseconds, or microseconds for a wait below 1 ms.
        long long v = 0;
        if (!WholeMs(ms >= 1.0f ? ms : ms * 1000.0f, &v))
            return false;
        out.push_back(0x1A);
        AppendNumber(out, v);
    }
    return true;
}

Outcome SlimSink::LoopDelay(eStates state, int tck, float ms)
{
    Bytes out = {0x67};
    if (!AppendWait(out, state, tck, ms, false))
        return kSvpRefused;
    out.push_back(0x69);
    return EmitAlgo(out);
}

Outcome SlimSink::BeginLoop(int count)
{
    return EmitCounted({0x58}, count);
}

Outcome SlimSink::EndLoop()
{
    return EmitAlgo(Bytes{0x59});
}

Outcome SlimSink::Pin(ePinName pin, eSignal signal, bool)
{
    if (pin < PIN_TDI || pin > PIN_CABLE_EN)
        return kSvpRefused;
    if (pin != PIN_TRST && pin != PIN_QOREN)
        return std::nullopt;
    if (signal != HIGH && signal != LOW)
        return kSvpOk;
    // TRST is active low: ON asserts it with the line at 0.
    const unsigned char value = pin == PIN_TRST ? (signal == HIGH ? 0 : 1) : (signal == HIGH ? 1 : 0);
    return EmitAlgo(Bytes{static_cast<unsigned char>(pin == PIN_TRST ? 0x20 : 0x1C), value});
}

Outcome SlimSink::State(eStates state)
{
    const auto code = SlimStateCode(state, true);
    if (!code)
        return kSvpRefused;
    return EmitAlgo(Bytes{0x10, *code});
}

Outcome SlimSink::RunTest(eStates state, int tck, float ms)
{
    Bytes out;
    if (!AppendWait(out, state, tck, ms, false))
        return kSvpRefused;
    return EmitAlgo(out);
}

Outcome SlimSink::BeginRepeat(int count)
{
    if (count < 0)
        return kSvpRefused;
    return EmitCounted({0xA0}, count, {RepeatMarker(0xA4, 0xA5)});
}

Outcome SlimSink::EndRepeat()
{
    return EmitAlgo(Bytes{0xA1});
}

// ---- Slave SPI ----

int SspiSink::Write(int type, const char* header, bool comments, bool compress, unsigned char o0, unsigned char o1,
                    unsigned char o2)
{
    m_files.sspiSelected = false;
    switch (type) {
    case 1: {
        m_port.compressData = compress;
        m_port.writeComments = comments;
        m_files.writeSSPI = true;
        const bool newAlgo = !m_files.algo.IsOpen();
        const bool newData = !m_files.data.IsOpen();
        if (!OpenPair(true))
            return kSvpFailed;
        Bytes text;
        if (header) {
            text.push_back(0xA0);
            const size_t length = std::min<size_t>(std::strlen(header), 256);
            text.insert(text.end(), header, header + length);
            text.resize(257, 0xFF);
            text.push_back(0xA1);
        }
        if (newAlgo && m_files.algo.IsOpen()) {
            Bytes head = text;
            head.insert(head.end(), {0xA2, 0xFF, 0xFF, 0xFF, 0xFF, 0xA3, o0, o1, o2, 0xA4,
                                     static_cast<unsigned char>(o0 == 1 ? 0x32 : 0x04), 0xA5, 0x02, 0xA6, 0x04,
                                     0xA7, 0x00});
            if (o0 == 1)
                head.insert(head.end(), {0xA9, static_cast<unsigned char>(compress ? 0x01 : 0x00)});
            else
                head.insert(head.end(), {0xA0, 0xA1});
            unsigned int sum = 0;
            for (const unsigned char b : head)
                sum += b;
            head.insert(head.end(), {0xA8, static_cast<unsigned char>((sum >> 8) & 0xFF),
                                     static_cast<unsigned char>(sum & 0xFF), 0x60});
            m_files.algo.Put(head.data(), head.size());
        }
        if (newData && m_files.data.IsOpen()) {
            Bytes start = o0 != 1 ? text : Bytes{};
            start.push_back(compress ? 0x01 : 0x00);
            m_files.data.Put(start.data(), start.size());
        }
        return kSvpOk;
    }
    case 2:
        m_port.compressData = compress;
        m_files.writeSSPI = true;
        return OpenPair(false) ? kSvpOk : kSvpFailed;
    case 3: m_files.writeSSPI = false; return ClosePair(-1);
    default: m_files.writeSSPI = false; return ClosePair(0x61);
    }
}

Outcome SspiSink::Scan(const ScanRequest& scan)
{
    if (scan.ByteMode() || scan.kind == ScanKind::SDRwDMASK)
        return std::nullopt;
    if (!scan.tdi)
        return kSvpFailed;
    const int mode = m_port.writeDataMode;
    Bytes algo;
    Bytes data;
    if (scan.tdo) {
        algo.push_back(0x13);
        AppendNumber(algo, scan.bits);
        if (scan.mask) {
            algo.push_back(0x21);
            AppendRow(algo, data, scan.bits, scan.mask, false);
        }
        algo.push_back(mode == 2 ? 0x25 : 0x22);
        AppendRow(algo, data, scan.bits, scan.tdo, mode == 2);
    } else {
        algo.push_back(0x12);
        AppendNumber(algo, scan.bits);
        algo.push_back(mode == 1 ? 0x25 : 0x22);
        AppendRow(algo, data, scan.bits, scan.tdi, mode == 1);
    }
    return Emit(algo, data);
}

Outcome SspiSink::LoopDelay(eStates state, int tck, float ms)
{
    m_port.loopDelayState = state;
    m_port.loopDelayTCK = tck;
    m_port.loopDelayTime = ms;
    return kSvpOk;
}

Outcome SspiSink::BeginLoop(int count)
{
    return EmitCounted({0x43}, count);
}

Outcome SspiSink::EndLoop()
{
    return EmitAlgo(Bytes{0x44});
}

Outcome SspiSink::Pin(ePinName pin, eSignal signal, bool)
{
    if (pin < PIN_TDI || pin > PIN_CABLE_EN)
        return kSvpRefused;
    if (pin == PIN_TRST)
        return kSvpOk;
    if (pin != PIN_QOREN)
        return std::nullopt;
    // QOREN is the select line, driven low to select.
    if (signal == LOW && !m_files.sspiSelected) {
        const int r = EmitAlgo(Bytes{0x10});
        if (r == kSvpOk)
            m_files.sspiSelected = true;
        return r;
    }
    if (signal == HIGH && m_files.sspiSelected) {
        const int r = EmitAlgo(Bytes{0x1F});
        if (r == kSvpOk)
            m_files.sspiSelected = false;
        return r;
    }
    return kSvpOk;
}

Outcome SspiSink::RunTest(eStates, int tck, float ms)
{
    Bytes out;
    if (tck >= 1)
        out.push_back(0x14);
    long long v = 0;
    if (!(ms > 0))
        return EmitAlgo(out);
    if (!WholeMs(ms, &v))
        return kSvpRefused;
    out.push_back(0x40);
    return EmitCounted(out, v);
}

Outcome SspiSink::Comment(CommentKind kind, const char* text)
{
    if (kind != CommentKind::LOG || !m_port.writeComments)
        return std::nullopt;
    return EmitAlgo(CommentBytes(text, 0xA0, 0xA1));
}

Outcome SspiSink::BeginRepeat(int count)
{
    return EmitCounted({0x26, 0x41}, count);
}

Outcome SspiSink::EndRepeat()
{
    return EmitAlgo(Bytes{0x42});
}

// ---- I2C ----

int I2cSink::Write(int type, const char* comment, bool comments, bool compress, const char* headerBytes)
{
    switch (type) {
    case 1: {
        m_port.compressData = compress;
        m_port.writeComments = comments;
        m_files.writeI2C = true;
        const bool newAlgo = !m_files.algo.IsOpen();
        const bool newData = !m_files.data.IsOpen();
        if (!OpenPair(true))
            return kSvpFailed;
        const bool hasComment = comment && *comment;
        if (newAlgo && m_files.algo.IsOpen()) {
            Bytes head;
            if (headerBytes)
                head.insert(head.end(), headerBytes, headerBytes + std::strlen(headerBytes));
            if (comments && hasComment) {
                head.push_back(0x25);
                for (const char* c = comment; *c; ++c)
                    head.push_back(*c == 0x26 ? ' ' : static_cast<unsigned char>(*c));
                head.push_back(0x26);
            }
            m_files.algo.Put(head.data(), head.size());
        }
        if (newData && hasComment && m_files.data.IsOpen()) {
            const unsigned char flag = compress ? 0x01 : 0x00;
            m_files.data.Put(&flag, 1);
        }
        return kSvpOk;
    }
    case 2:
        m_port.compressData = compress;
        m_port.writeComments = comments;
        m_files.writeI2C = true;
        return OpenPair(false) ? kSvpOk : kSvpFailed;
    case 3: m_files.writeI2C = false; return ClosePair(-1);
    default: m_files.writeI2C = false; return ClosePair(0x7F);
    }
}

void I2cSink::AppendMarkers(Bytes& algo, Bytes& data) const
{
    algo.push_back(0x20);
    data.push_back(0x1F);
}

Outcome I2cSink::Scan(const ScanRequest& scan)
{
    if (!scan.IsDR())
        return kSvpOk; // I2C has no instruction register
    if (!IsDrScan(scan))
        return std::nullopt;
    return ShiftWithParts({static_cast<unsigned char>(scan.tdo ? 0x14 : 0x13)}, scan,
                          {0x19, 0x23, 0x1B, 0x24, 0x1C, 0x1A});
}

Outcome I2cSink::I2C(I2CCondition condition)
{
    switch (condition) {
    case I2CCondition::Start: return EmitAlgo(Bytes{0x10});
    case I2CCondition::ReStart: return EmitAlgo(Bytes{0x11});
    case I2CCondition::Stop: return EmitAlgo(Bytes{0x12});
    }
    return kSvpRefused;
}

Outcome I2cSink::BeginLoop(int count)
{
    return EmitCounted({0x17}, count);
}

Outcome I2cSink::EndLoop()
{
    return EmitAlgo(Bytes{0x18});
}

Outcome I2cSink::Pin(ePinName pin, eSignal, bool)
{
    if (pin < PIN_TDI || pin > PIN_CABLE_EN)
        return kSvpRefused;
    if (pin == PIN_TRST || pin == PIN_QOREN)
        return kSvpOk;
    return std::nullopt;
}

Outcome I2cSink::RunTest(eStates, int, float ms)
{
    long long v = 0;
    if (!(ms > 0))
        return kSvpOk;
    if (!WholeMs(ms, &v))
        return kSvpRefused;
    return EmitCounted({0x16}, v);
}

Outcome I2cSink::Comment(CommentKind kind, const char* text)
{
    if (!m_port.writeComments || kind == CommentKind::SVFWithQuote)
        return std::nullopt;
    if (kind == CommentKind::LOG)
        return kSvpOk; // the I2C file carries only the comments of the SVF form
    return EmitAlgo(CommentBytes(text, 0x25, 0x26));
}

Outcome I2cSink::BeginRepeat(int count)
{
    if (count < 0)
        return kSvpRefused;
    return EmitCounted({0x1D}, count, {RepeatMarker(0x21, 0x22)});
}

Outcome I2cSink::EndRepeat()
{
    return EmitAlgo(Bytes{0x1E});
}

} // namespace svpport
