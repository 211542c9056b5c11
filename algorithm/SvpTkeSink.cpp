#include "algorithm/SvpTkeSink.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "algorithm/SvpText.h"

namespace svpport {

namespace {

constexpr int kMaxPiece = 256000; // bits: one 32000-byte row
constexpr int kMemoryBlock = 32000;
constexpr float kMaxChunkMs = 32767.0f;

unsigned char PinValue(eSignal signal)
{
    return signal == HIGH ? 1 : 0;
}

bool Drives(eSignal signal)
{
    return signal == HIGH || signal == LOW;
}

} // namespace

TkeSink::~TkeSink()
{
    // An open file is kept as far as it was written, without the end mark.
    m_file.Close();
}

void TkeSink::SetFilename(const char* name)
{
    if (!name || !*name)
        return;
    m_name = name;
    m_hasName = true;
}

void TkeSink::SetMaxSize(int bits)
{
    if (bits <= 0)
        return;
    bits = std::min(bits, kMaxPiece);
    m_maxSize = std::max(8, bits - bits % 8);
}

int TkeSink::SetBuffer(int size)
{
    m_buffer.reset();
    m_index = 0;
    m_memoryLoops = 0;
    if (size <= 0)
        return kSvpOk;
    try {
        auto buffer = std::make_unique<BByteBuffer>(kMemoryBlock);
        for (int i = 0; i < kMemoryBlock; ++i)
            buffer->WriteData(static_cast<unsigned char>(0));
        m_buffer = std::move(buffer);
    } catch (const std::bad_alloc&) {
        return kSvpFailed;
    }
    return kSvpOk;
}

bool TkeSink::Grow()
{
    // The new stream is made before the old one goes, so a failure keeps
    // every byte written so far.
    const long long wanted = std::min<long long>(10LL * m_index, INT_MAX);
    if (wanted <= m_index)
        return false;
    try {
        auto fresh = std::make_unique<BByteBuffer>(static_cast<int>(wanted));
        for (long long i = 0; i < wanted; ++i)
            fresh->WriteData(static_cast<unsigned char>(0));
        std::memcpy(fresh->GetDataBlock(), m_buffer->GetDataBlock(), static_cast<size_t>(m_index));
        m_buffer = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int TkeSink::PutMemory(unsigned char byte)
{
    if (m_index >= static_cast<int>(m_buffer->GetTotalSize()) && !Grow())
        return kSvpFailed;
    m_buffer->GetDataBlock()[m_index++] = byte;
    return kSvpOk;
}

int TkeSink::Emit(const Bytes& bytes)
{
    if (!m_port.enableSlimTKE)
        return kSvpOk;
    if (Memory()) {
        for (const unsigned char b : bytes)
            if (PutMemory(b) != kSvpOk)
                return kSvpFailed;
        return kSvpOk;
    }
    if (!m_file.IsOpen() || !m_file.Good())
        return kSvpFailed;
    if (m_inLoop)
        m_loopBody.insert(m_loopBody.end(), bytes.begin(), bytes.end());
    else if (m_repeatOpen)
        m_repeatBody.insert(m_repeatBody.end(), bytes.begin(), bytes.end());
    else
        m_file.Put(bytes.data(), bytes.size());
    return m_file.Good() ? kSvpOk : kSvpFailed;
}

int TkeSink::PutByte(unsigned char byte)
{
    return Emit(Bytes{byte}) == kSvpOk ? 0 : kSvpRefused;
}

int TkeSink::PutNumber(int value)
{
    Bytes out;
    if (!AppendNumber(out, value))
        return kSvpRefused;
    return Emit(out);
}

int TkeSink::CloseFile(bool endMark)
{
    const bool bodyOpen = m_inLoop || m_repeatOpen;
    int r = kSvpOk;
    if (endMark && !bodyOpen)
        r = Emit(Bytes{0x7F});
    m_inLoop = false;
    m_repeatOpen = false;
    if (bodyOpen) {
        // The open body never reached the file: the file would not play.
        m_file.Discard();
        return kSvpFailed;
    }
    if (!m_file.Close())
        return kSvpFailed;
    return r;
}

int TkeSink::Write(int type, int size, const char* headerText, bool compress, bool comments, bool markUsercode)
{
    m_write = type != 0;
    if (type == 0) {
        m_openFailed = false;
        if (m_hasName && m_file.IsOpen())
            return CloseFile(true);
        return Memory() ? Emit(Bytes{0x00}) : kSvpOk;
    }
    if (type < 1 || type > 3)
        return kSvpOk;
    if (m_hasName && !m_file.IsOpen()) {
        m_port.compressData = compress;
        m_port.writeComments = comments;
        m_markUsercode = markUsercode;
        m_openFailed = false;
        if (type == 3)
            return kSvpOk;
        if (type == 2) {
            m_openFailed = !m_file.Append(m_name);
            return m_openFailed ? kSvpFailed : kSvpOk;
        }
        m_openFailed = !m_file.Create(m_name);
        if (m_openFailed)
            return kSvpFailed;
        Bytes header = {'_', '_', '_', '_', '1', '2', '.', '1'};
        header.push_back(compress ? 0xF1 : 0xF2);
        if (fnGetSlaveSPISupport()) {
            header.push_back(0x30);
            header.push_back(0x02);
        }
        header.push_back(0x19);
        AppendNumber(header, size > 0 ? std::min(size, m_maxSize) : m_maxSize);
        if (headerText && *headerText) {
            const size_t length = std::strlen(headerText);
            header.push_back(0x63);
            AppendNumber(header, static_cast<long long>(length));
            header.insert(header.end(), headerText, headerText + length);
        }
        return Emit(header);
    }
    if (type == 3 && m_hasName && m_file.IsOpen())
        return CloseFile(false);
    if (Memory()) {
        Bytes header = {'_', '_', 'T', 'K', 'E', '1', '.', '0', 0xF2, 0x12};
        AppendLong(header, static_cast<unsigned int>(std::max(size, 0)));
        return Emit(header);
    }
    m_openFailed = !m_file.IsOpen();
    return m_openFailed ? kSvpFailed : kSvpOk;
}

void TkeSink::AppendPiece(Bytes& out, int bits, const BByteBuffer* row, long offset) const
{
    if (!m_port.compressData) {
        AppendTkeRow(out, bits, row, offset);
        return;
    }
    Bytes plain;
    AppendTkeRow(plain, bits, row, offset);
    convertToqorSTREAM(bits, plain, out, 2);
}

int TkeSink::FileShift(const char* name, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, bool dr)
{
    const int mode = m_port.writeDataMode;
    // Data rows go behind their repeat block; a row shifted outside one (an
    // algorithm that spells its rows out) stays in its record.
    const bool toData = (mode == 1 || mode == 2) && m_repeatOpen;
    unsigned char opcode = 0x11;
    if (std::strcmp(name, "SDR") == 0 || std::strcmp(name, "SDRwDMASK") == 0)
        opcode = 0x12;
    else if (std::strcmp(name, "LSDR") == 0)
        opcode = 0x68;
    else if (std::strcmp(name, "BSDR") == 0)
        opcode = 0x2D;
    Bytes algo;
    Bytes data;
    long offset = 0;
    for (int remaining = bits; remaining > 0; remaining -= m_maxSize, offset += m_maxSize / 8) {
        const bool split = remaining > m_maxSize;
        const int len = split ? m_maxSize : remaining;
        if (split) {
            algo.push_back(0x30);
            algo.push_back(0x02);
        }
        if (mode == 3 && std::strcmp(name, "SDR") == 0) {
            algo.push_back(0x23);
            algo.push_back(0x01);
        }
        algo.push_back(opcode);
        AppendNumber(algo, len);
        if (toData) {
            algo.insert(algo.end(), {0x13, 0x55});
            AppendPiece(data, len, tdi, offset);
            if (tdo) {
                algo.insert(algo.end(), {0x14, 0x55});
                AppendPiece(data, len, tdo, offset);
            }
        } else {
            algo.push_back(0x13);
            AppendPiece(algo, len, tdi, offset);
            if (tdo && mode != 3) {
                algo.push_back(0x14);
                AppendPiece(algo, len, tdo, offset);
            }
        }
        if (mask) {
            // The mask has no form in the data part: it stays in the record.
            if (std::strcmp(name, "SDRwDMASK") == 0)
                algo.push_back(0x62);
            else
                algo.push_back(m_port.sdrVerifyWithCMASK && dr ? 0x48 : 0x15);
            AppendPiece(algo, len, mask, offset);
        }
        algo.push_back(0x70);
        if (split) {
            algo.push_back(0x31);
            algo.push_back(0x02);
        }
    }
    const int r = Emit(algo);
    if (r == kSvpOk && toData)
        m_repeatData.insert(m_repeatData.end(), data.begin(), data.end());
    return r;
}

int TkeSink::MemoryShift(const char* name, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    const bool dmask = std::strcmp(name, "SDRwDMASK") == 0;
    if (dmask && !mask)
        return kSvpOk;
    unsigned char opcode = 0x01;
    if (std::strcmp(name, "SDR") == 0 || dmask)
        opcode = 0x02;
    else if (std::strcmp(name, "LSDR") == 0)
        opcode = 0x68;
    else if (std::strcmp(name, "BSDR") == 0)
        opcode = 0x2D;
    Bytes out = {opcode};
    AppendLong(out, static_cast<unsigned int>(bits));
    out.push_back(0x03);
    AppendTkeRow(out, bits, tdi);
    if (dmask) {
        out.push_back(0x2F);
        AppendTkeRow(out, bits, mask);
        return Emit(out);
    }
    if (tdo) {
        out.push_back(0x04);
        AppendTkeRow(out, bits, tdo);
    }
    if (mask) {
        out.push_back(0x05);
        AppendTkeRow(out, bits, mask);
    }
    return Emit(out);
}

int TkeSink::Shift(const char* name, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask, bool dr)
{
    if (!tdi)
        return kSvpFailed;
    return Memory() ? MemoryShift(name, bits, tdi, tdo, mask) : FileShift(name, bits, tdi, tdo, mask, dr);
}

Outcome TkeSink::Scan(const ScanRequest& scan)
{
    if (scan.kind == ScanKind::SDRwDMASK)
        return Shift("SDRwDMASK", scan.bits, scan.tdi, nullptr, scan.mask, true);
    return Shift(ScanName(scan.kind), scan.bits, scan.tdi, scan.tdo, scan.mask, scan.IsDR());
}

Outcome TkeSink::LoopScan(const ScanRequest& scan)
{
    return Shift("LSDR", scan.bits, scan.tdi, scan.tdo, scan.mask, true);
}

Outcome TkeSink::Register(ChainRegister reg, int bits, BByteBuffer* data)
{
    static constexpr unsigned char kFile[] = {0x08, 0x08, 0x06, 0x09, 0x07};
    static constexpr unsigned char kMemory[] = {0x10, 0x10, 0x0E, 0x11, 0x0F};
    const size_t i = static_cast<size_t>(reg);
    Bytes out;
    if (Memory()) {
        out.push_back(kMemory[i]);
        if (!AppendHiLo(out, bits))
            return kSvpRefused;
        return Emit(out);
    }
    out.push_back(kFile[i]);
    AppendNumber(out, bits);
    if (data) {
        out.push_back(0x13);
        AppendTkeRow(out, bits, data);
        out.push_back(0x70);
    }
    return Emit(out);
}

Outcome TkeSink::EndState(bool ir, eStates state)
{
    const auto code = TkeStateCode(state);
    if (!code || state == CAPTURE_DR)
        return kSvpRefused;
    const unsigned char opcode = Memory() ? (ir ? 0x0D : 0x0C) : (ir ? 0x03 : 0x02);
    return Emit(Bytes{opcode, *code});
}

Outcome TkeSink::Frequency(float hertz)
{
    if (!(hertz > 0.0f) || !std::isfinite(hertz) || hertz >= 32768.0e6f)
        return kSvpRefused;
    long long code = static_cast<long long>(hertz / 1000.0f);
    if (code > 0x7FFF)
        code = code / 1000 + 0x8000;
    if (code == 0)
        code = static_cast<long long>(hertz);
    Bytes out;
    if (Memory()) {
        out.push_back(0x16);
        AppendHiLo(out, code);
    } else {
        out.push_back(0x0B);
        AppendNumber(out, code);
    }
    return Emit(out);
}

Outcome TkeSink::LoopCountMax(int count)
{
    Bytes out = {0x66};
    if (!(Memory() ? AppendHiLo(out, count) : AppendNumber(out, count)))
        return kSvpRefused;
    return Emit(out);
}

bool TkeSink::AppendState(Bytes& out, eStates state) const
{
    // In slave-SPI mode there is no TAP to move.
    if (fnGetSlaveSPISupport())
        return true;
    const auto code = TkeStateCode(state);
    if (!code)
        return false;
    out.push_back(Memory() ? 0x06 : 0x10);
    out.push_back(*code);
    return true;
}

bool TkeSink::AppendClocks(Bytes& out, int tck, bool fixed) const
{
    if (tck < 1)
        return true;
    out.push_back(fixed ? 0x07 : 0x1B);
    return fixed ? AppendHiLo(out, tck) : AppendNumber(out, tck);
}

bool TkeSink::AppendTime(Bytes& out, float ms, bool fixed) const
{
    if (!(ms > 0))
        return true;
    if (!std::isfinite(ms) || ms > 1.0e9f)
        return false;
    const unsigned char opcode = fixed ? 0x08 : 0x1A;
    // Bit 15 marks milliseconds; each record holds at most 32767 of them.
    for (; ms > kMaxChunkMs; ms -= kMaxChunkMs) {
        out.push_back(opcode);
        fixed ? AppendHiLo(out, 0xFFFF) : AppendNumber(out, 0xFFFF);
    }
    out.push_back(opcode);
    const long long v = static_cast<long long>(ms + 32768.0f);
    return fixed ? AppendHiLo(out, v) : AppendNumber(out, v);
}

Outcome TkeSink::LoopDelay(eStates state, int tck, float ms)
{
    const bool fixed = Memory();
    Bytes out = {0x67};
    if (!AppendState(out, state) || !AppendClocks(out, tck, fixed) || !AppendTime(out, ms, fixed))
        return kSvpRefused;
    out.push_back(fixed ? 0x14 : 0x04);
    return Emit(out);
}

Outcome TkeSink::ByteModeLoopDelay(eStates state, int tck, float ms)
{
    Bytes out = {0x2E};
    if (!AppendState(out, state) || !AppendClocks(out, tck, true) || !AppendTime(out, ms, true))
        return kSvpRefused;
    return Emit(out);
}

Outcome TkeSink::BeginLoop(int count)
{
    Bytes out;
    if (Memory()) {
        out.push_back(0x58);
        if (!AppendHiLo(out, count))
            return kSvpRefused;
        const int r = Emit(out);
        if (r == kSvpOk)
            ++m_memoryLoops;
        return r;
    }
    // One loop body is collected at a time.
    if (m_inLoop || count < 0)
        return kSvpRefused;
    out.push_back(0x66);
    AppendNumber(out, count);
    const int r = Emit(out);
    if (r != kSvpOk)
        return r;
    m_inLoop = true;
    m_loopBody.clear();
    return kSvpOk;
}

Outcome TkeSink::EndLoop()
{
    if (Memory()) {
        if (m_memoryLoops == 0)
            return kSvpRefused;
        const int r = Emit(Bytes{0x59});
        if (r == kSvpOk)
            --m_memoryLoops;
        return r;
    }
    if (!m_inLoop)
        return kSvpRefused;
    const int r = Emit(Bytes{0x59});
    m_inLoop = false;
    if (r != kSvpOk)
        return r;
    Bytes out;
    AppendNumber(out, static_cast<long long>(m_loopBody.size()));
    out.insert(out.end(), m_loopBody.begin(), m_loopBody.end());
    m_loopBody.clear();
    return Emit(out);
}

Outcome TkeSink::BeginRepeat(int count)
{
    if (Memory())
        return kSvpOk;
    // A repeat block holds loops, but neither a loop nor another repeat
    // block holds one.
    if (m_inLoop || m_repeatOpen || count < 0)
        return kSvpRefused;
    const int r = Emit(Bytes{0x32, 0x60});
    if (r != kSvpOk)
        return r;
    m_repeatOpen = true;
    m_repeatBody.clear();
    m_repeatData.clear();
    m_repeatCount = count;
    return kSvpOk;
}

Outcome TkeSink::EndRepeat()
{
    if (Memory())
        return kSvpOk;
    if (!m_repeatOpen || m_inLoop)
        return kSvpRefused;
    const int r = Emit(Bytes{0x59});
    m_repeatOpen = false;
    if (r != kSvpOk)
        return r;
    Bytes out;
    AppendNumber(out, static_cast<long long>(m_repeatBody.size()));
    out.push_back(0x33);
    AppendNumber(out, m_repeatCount);
    out.insert(out.end(), m_repeatBody.begin(), m_repeatBody.end());
    out.insert(out.end(), m_repeatData.begin(), m_repeatData.end());
    m_repeatBody.clear();
    m_repeatData.clear();
    return Emit(out);
}

Outcome TkeSink::Pin(ePinName pin, eSignal signal, bool)
{
    unsigned char opcode = 0;
    unsigned char value = PinValue(signal);
    switch (pin) {
    case PIN_TDI: opcode = 0x1F; break;
    case PIN_TDO: opcode = 0x21; break;
    case PIN_TMS: opcode = 0x1D; break;
    case PIN_TCK: opcode = 0x1E; break;
    case PIN_CABLE_EN: opcode = 0x22; break;
    case PIN_QOREN: opcode = Memory() ? 0x1C : 0x0A; break;
    case PIN_TRST:
        // TRST is active low: ON asserts it with the line at 0.
        opcode = Memory() ? 0x20 : 0x05;
        value = signal == HIGH ? 0 : 1;
        break;
    default: return kSvpRefused;
    }
    if (!Drives(signal))
        return kSvpOk;
    return Emit(Bytes{opcode, value});
}

Outcome TkeSink::Direct(DirectPin pin, eSignal signal)
{
    static constexpr unsigned char kOpcodes[] = {0x20, 0x1F, 0x1D, 0x1E, 0x21, 0x1C, 0x22, 0x1C};
    if (!Drives(signal))
        return kSvpOk;
    return Emit(Bytes{kOpcodes[static_cast<size_t>(pin)], PinValue(signal)});
}

Outcome TkeSink::State(eStates state)
{
    Bytes out;
    if (!AppendState(out, state))
        return kSvpRefused;
    return Emit(out);
}

Outcome TkeSink::InitWrapState(eStates state)
{
    if (fnGetSlaveSPISupport())
        return kSvpOk;
    return State(state);
}

Outcome TkeSink::RunTest(eStates state, int tck, float ms)
{
    const bool fixed = Memory();
    Bytes out;
    if (!AppendState(out, state))
        return kSvpRefused;
    // The two-byte clock record runs at most 65535 cycles: more take several.
    for (; fixed && tck > 0xFFFF; tck -= 0xFFFF)
        AppendClocks(out, 0xFFFF, true);
    if (!AppendClocks(out, tck, fixed) || !AppendTime(out, ms, fixed))
        return kSvpRefused;
    return Emit(out);
}

Outcome TkeSink::Comment(CommentKind kind, const char* text)
{
    if (Memory() || !m_file.IsOpen() || kind == CommentKind::SVFWithQuote)
        return std::nullopt;
    Bytes out;
    if (kind == CommentKind::SVF && m_markUsercode && std::strstr(text, "! Verify USERCODE"))
        out.push_back(0x61);
    if (m_port.writeComments) {
        for (const std::string& piece : CommentPieces(text)) {
            out.push_back(0x63);
            AppendNumber(out, static_cast<long long>(piece.size()));
            out.insert(out.end(), piece.begin(), piece.end());
        }
    } else if (kind == CommentKind::LOG) {
        return std::nullopt;
    }
    return Emit(out);
}

} // namespace svpport
