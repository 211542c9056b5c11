// BURST and VERIFY_BURST move the bulk of a flash image over the JTAG
// lines; BSCAN_BURST and VERIFY_BSCAN_BURST do the same through the FPGA's
// boundary-scan pins.

#include <algorithm>

#include "cable/CableLink.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

constexpr unsigned kUsbQueueLimit = 60000;
constexpr int kMaxOpenBurst = 2048; // one flash page per statement when the count leaves it open
constexpr int kUsbReadBlock = 256;
// One burst statement moves at most this many bits (almost 256 MiB), and the
// burst position stays below it, so that every count of the statement, its
// command byte included, is an int.
constexpr int64_t kMaxBurstBits = (int64_t{1} << 31) - 64;
// Past the end of the data a command-form burst reads erased bytes (0xFF),
// at most this many: a page write that runs over the end of the image.
constexpr int64_t kMaxBurstPaddingBits = int64_t{8} << 16;

std::string TrimLeftKeepLast(const std::string& s)
{
    size_t i = 0;
    while (i + 1 < s.size() && bkit::IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

// The line break of long hex runs: after each byte whose index, counting
// down, is a non-zero multiple of 40.
void AppendBytes(std::string& line, const std::vector<uint8_t>& bytes, size_t count)
{
    for (size_t k = count; k-- > 0;) {
        line += Hex2(k < bytes.size() ? bytes[k] : 0xFF);
        if (k != 0 && k % 40 == 0)
            line += "\n\t\t";
    }
}

} // namespace

// "( count , operand )": count, and the operand (and for BURST the
// command operand before a "+").
struct BurstOperands {
    int count = 0;
    std::string command;
    std::string operand;
};

static bool ScanBurst(const std::string& argument, bool allowCommand, BurstOperands& out, std::string& error)
{
    if (argument.empty() || argument[0] != '(') {
        error += "Syntax Error : '(' expected.\n";
        return false;
    }
    std::string text = TrimLeftKeepLast(argument.substr(1));
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        error += "Syntax Error : ',' expected.\n";
        return false;
    }
    out.count = ToInt(TrimRight(std::string_view(text).substr(0, comma)));
    std::string rest = TrimLeftKeepLast(text.substr(comma + 1));
    if (rest.find(')') == std::string::npos) {
        error += "Syntax Error : ')' expected.\n";
        return false;
    }
    if (allowCommand) {
        const size_t plus = rest.find('+');
        if (plus != std::string::npos && plus < rest.find(')')) {
            out.command = TrimRight(std::string_view(rest).substr(0, plus));
            rest = TrimLeftKeepLast(rest.substr(plus + 1));
        }
    }
    out.operand = TrimRight(std::string_view(rest).substr(0, rest.find(')')));
    return true;
}

// A burst that asks for more than the data can mean is refused with its
// count, before anything is read, sent or written.
bool ScriptEngine::fnBurstSizeAllowed(int64_t bits, int count, bool movesPosition)
{
    const int64_t limit = movesPosition ? kMaxBurstBits - m_burstPosition : kMaxBurstBits;
    if (bits <= limit)
        return true;
    m_error += Format("Burst Count Out Of Range : %d\n", count);
    return false;
}

bool ScriptEngine::fnBurst(std::string argument)
{
    if (Stopped())
        return false;
    BurstOperands ops;
    if (!ScanBurst(argument, true, ops, m_error))
        return false;
    const int64_t remaining = 8 * static_cast<int64_t>(m_run.dataSize) - m_burstPosition;
    const bool commandForm = !ops.command.empty();
    int64_t d = 0;
    if (commandForm)
        d = ops.count >= 2 ? 8 * static_cast<int64_t>(ops.count - 1) : std::min<int64_t>(remaining, kMaxOpenBurst);
    else
        d = ops.count > 0 ? std::min<int64_t>(8 * static_cast<int64_t>(ops.count), remaining)
                          : std::min<int64_t>(remaining, kMaxOpenBurst);
    d = std::max<int64_t>(0, d);
    if (commandForm && d > std::max<int64_t>(remaining, 0) + kMaxBurstPaddingBits) {
        m_error += Format("Burst Count Out Of Range : %d\n", ops.count);
        return false;
    }
    if (!fnBurstSizeAllowed(d, ops.count, true))
        return false;
    if (remaining <= 0)
        m_endOfData = true;
    std::vector<uint8_t> data;
    if (fnReadBurstBits(static_cast<int>(d), data, ops.operand) < 0)
        return false;
    if (m_burstPosition >= 8 * static_cast<int64_t>(m_run.dataSize))
        m_endOfData = true;
    std::vector<uint8_t> send;
    if (commandForm) {
        uint8_t c = 0;
        for (ScriptDataBuffer& b : m_data) {
            if (b.name != ops.command)
                continue;
            if (const ScriptDataRow* r = b.Current(); r && !r->bytes.empty())
                c = ReverseBits(r->bytes[0]);
            break;
        }
        // The command byte, then every data byte read.
        send.push_back(c);
    }
    send.insert(send.end(), data.begin(), data.end());
    const int bits = static_cast<int>(8 * send.size());
    const int bytes = static_cast<int>(send.size());
    switch (Mode()) {
    case Output::Live:
        if (fnGetUSBSupport()) {
            std::vector<uint8_t> copy = send;
            fnUSBPumpData(copy.data(), nullptr, bits, 0, 0);
            if (m_run.live && fnGetUSBSupport() && fnGetUSBBufferIndex() > kUsbQueueLimit)
                fnSetBufferAcess();
            if (bits == 8) {
                m_progress += 1;
                if (m_progress % 100 == 0)
                    Report(m_progress);
            } else if (bits == 16) {
                ReportAtTens(m_progress + 1);
            } else {
                Report(m_progress + static_cast<uint32_t>(bytes));
            }
            return true;
        }
        for (int k = 0; k < bytes; ++k) {
            if (bits != 16 || k == 0)
                ReportAtTens(m_progress + 1);
            // Each byte leaves most significant bit first.
            uint8_t b = ReverseBits(send[static_cast<size_t>(k)]);
            for (int j = 0; j < 8; ++j) {
                SetPin(kPinTdi, b & 1);
                fnTClock();
                b = static_cast<uint8_t>(b >> 1);
            }
        }
        return true;
    case Output::File: {
        // A burst past the end of the data sends nothing: a scan of no length is no SVF.
        if (send.empty())
            return true;
        // The file carries the bytes in the order the cable shifts them.
        std::vector<uint8_t> shifted(send.size());
        for (size_t k = 0; k < send.size(); ++k)
            shifted[k] = ReverseBits(send[k]);
        std::string line = Format("SDR\t%.d\tTDI (", bits);
        AppendBytes(line, shifted, shifted.size());
        WriteVector(line + ") ;\n");
        for (int k = 0; k < bytes; ++k)
            if (bits != 16 || k == 0)
                ReportAtTens(m_progress + 1);
        return true;
    }
    default: return true;
    }
}

bool ScriptEngine::fnBscanBurst(std::string argument)
{
    if (Stopped())
        return false;
    BurstOperands ops;
    if (!ScanBurst(argument, false, ops, m_error))
        return false;
    const int64_t remaining = 8 * static_cast<int64_t>(m_run.dataSize) - m_burstPosition;
    int64_t d = ops.count > 0 ? std::min<int64_t>(8 * static_cast<int64_t>(ops.count), remaining)
                              : std::min<int64_t>(remaining, kMaxOpenBurst);
    d = std::max<int64_t>(0, d);
    if (!fnBurstSizeAllowed(d, ops.count, true))
        return false;
    if (remaining <= 0)
        m_endOfData = true;
    std::vector<uint8_t> data;
    if (fnReadBurstBits(static_cast<int>(d), data, ops.operand) < 0)
        return false;
    if (m_burstPosition >= 8 * static_cast<int64_t>(m_run.dataSize))
        m_endOfData = true;
    if (!fnFindSignal("B_spi_d"))
        return false;
    int previous = -1;
    bool first = true;
    for (uint8_t byte : data) {
        const uint8_t b = ReverseBits(byte);
        ReportAtTens(m_progress + 1);
        for (int j = 0; j < 8; ++j) {
            EmitBscanBit((b >> j) & 1, first, previous);
            first = false;
        }
    }
    m_clockPulse = false;
    return true;
}

bool ScriptEngine::fnVerifyBurst(std::string argument)
{
    BurstOperands ops;
    if (!ScanBurst(argument, false, ops, m_error))
        return false;
    const int64_t n = ops.count >= 1 ? ops.count : 8 * static_cast<int64_t>(m_run.dataSize);
    const bool query = !ops.operand.empty() && ops.operand[0] == '?';
    const bool literal = !query && !ops.operand.empty() && (ops.operand[0] == 'b' || ops.operand[0] == 'h');
    if (!fnBurstSizeAllowed(8 * ((n + 7) / 8), ops.count, !query && !literal))
        return false;
    const int u = static_cast<int>((n + 7) / 8);
    std::vector<uint8_t> expected(static_cast<size_t>(u), 0);
    if (!query) {
        if (!ops.operand.empty() && (ops.operand[0] == 'b' || ops.operand[0] == 'h')) {
            std::vector<uint8_t> literal;
            if (!fnParseDataLiteral(literal, u, ops.operand, false)) {
                m_error += "Invalid Data.\n";
                return false;
            }
            std::fill(expected.begin(), expected.end(), literal.empty() ? 0 : literal[0]);
        } else {
            std::vector<uint8_t> read;
            if (fnReadBurstBits(static_cast<int>(n), read, ops.operand) < 0)
                return false;
            // A count that is no multiple of 8 packs its odd bits first.
            for (size_t k = 0; k < read.size() && k < expected.size(); ++k)
                expected[k] = read[k];
        }
    }
    Report(0);
    const Output mode = Mode();
    if (mode == Output::File) {
        if (u == 0)
            return true;
        std::string line = Format("SDR\t%.d\tTDI (", 8 * u);
        for (int k = u - 1; k >= 0; --k) {
            line += "FF";
            if (k != 0 && k % 40 == 0)
                line += "\n\t\t";
        }
        if (!query) {
            // The cable receives each byte most significant bit first.
            std::vector<uint8_t> shifted(expected.size());
            for (size_t k = 0; k < expected.size(); ++k)
                shifted[k] = ReverseBits(expected[k]);
            line += ")\n\t\tTDO (";
            AppendBytes(line, shifted, shifted.size());
        }
        WriteVector(line + ") ;\n");
        return true;
    }
    if (mode != Output::Live)
        return true;
    if (query)
        OpenReadBack();
    // The byte read and the byte wanted, both in the same bit order; the
    // read-back data take the first bit read in bit 0.
    const auto finish = [&](uint8_t actual, uint8_t want, uint8_t saved, int& mismatches) {
        if (query) {
            if (m_readBackFile.IsOpen())
                fnAppendReadBackByte(saved);
            return true;
        }
        if (actual == want)
            return true;
        for (uint8_t x = static_cast<uint8_t>(actual ^ want); x; x = static_cast<uint8_t>(x & (x - 1)))
            ++mismatches;
        FunctionLine();
        m_error += "Failed at Address " + Format("h%.8X\n", m_progress - 1) +
                   "Data Expected: " + Format("h%.2X", want) + "  Actual: " + Format("h%.2X\n", actual);
        return false;
    };
    int mismatches = 0;
    if (fnGetUSBSupport() && g_intNumberOfDevice == 1) {
        std::vector<uint8_t> got(static_cast<size_t>(u), 0);
        for (int at = 0; at < u; at += kUsbReadBlock) {
            const int block = std::min(kUsbReadBlock, u - at);
            Report(m_progress + 1);
            fnUSBPumpData(nullptr, got.data() + at, 8 * block, 0, 2);
        }
        Report(0);
        for (int k = 0; k < u; ++k) {
            ReportAtTens(m_progress + 1);
            // The cable delivers the first bit read in bit 7.
            const uint8_t b = got[static_cast<size_t>(k)];
            if (!finish(b, expected[static_cast<size_t>(k)], ReverseBits(b), mismatches))
                break;
        }
        return mismatches == 0 || PassOver();
    }
    uint8_t actual = 0;
    for (int i = 0; i < 8 * u; ++i) {
        if (Stopped())
            return false;
        if (i % 8 == 0) {
            if (i != 0 && !finish(actual, ReverseBits(expected[static_cast<size_t>(i / 8 - 1)]), actual, mismatches))
                return PassOver();
            actual = 0;
            ReportAtTens(m_progress + 1);
        }
        const int bit = g_intNumberOfDevice == 2 ? GetINITBit() & 1 : GetTDOBit() & 1;
        if (bit)
            actual = static_cast<uint8_t>(actual | (1u << (i % 8)));
        SetPin(kPinTdi, 1);
        fnTClock();
    }
    if (u > 0 && !finish(actual, ReverseBits(expected[static_cast<size_t>(u - 1)]), actual, mismatches))
        return PassOver();
    return true;
}

bool ScriptEngine::fnVerifyBscanBurst(std::string argument)
{
    BurstOperands ops;
    if (!ScanBurst(argument, false, ops, m_error))
        return false;
    const int64_t n = ops.count >= 1 ? ops.count : 8 * static_cast<int64_t>(m_run.dataSize);
    const bool query = !ops.operand.empty() && ops.operand[0] == '?';
    const bool literal = !query && !ops.operand.empty() && (ops.operand[0] == 'b' || ops.operand[0] == 'h');
    if (!fnBurstSizeAllowed(8 * ((n + 7) / 8), ops.count, !query && !literal))
        return false;
    const int u = static_cast<int>((n + 7) / 8);
    std::vector<uint8_t> expected(static_cast<size_t>(u), 0);
    if (!query) {
        if (!ops.operand.empty() && (ops.operand[0] == 'b' || ops.operand[0] == 'h')) {
            std::vector<uint8_t> literal;
            if (!fnParseDataLiteral(literal, u, ops.operand, false)) {
                m_error += "Invalid Data.\n";
                return false;
            }
            std::fill(expected.begin(), expected.end(), literal.empty() ? 0 : literal[0]);
        } else {
            std::vector<uint8_t> read;
            if (fnReadBurstBits(static_cast<int>(n), read, ops.operand) < 0)
                return false;
            for (size_t k = 0; k < read.size() && k < expected.size(); ++k)
                expected[k] = read[k];
        }
    }
    Report(0);
    ScriptSignal* q = fnFindSignal("B_spi_q");
    if (!q)
        return false;
    const bool live = Mode() == Output::Live;
    int last = 0;
    if (query) {
        m_burstReadMark = true;
        if (live)
            OpenReadBack();
        uint8_t byte = 0;
        for (int i = 0; i < 8 * u; ++i) {
            if (Stopped()) {
                m_burstReadMark = false;
                return false;
            }
            if (i % 8 == 0) {
                if (i != 0 && m_readBackFile.IsOpen())
                    fnAppendReadBackByte(byte);
                byte = 0;
                ReportAtTens(m_progress + 1);
            }
            q->read = true;
            q->value = kValX;
            StepCounters();
            if (live)
                last = fnDriveLiveVectors(1);
            else
                EmitOne();
            if (!m_bsdlSignals.empty() && m_bsdlSignals.front().value == kValHigh)
                byte = static_cast<uint8_t>(byte | (1u << (i % 8)));
            q->read = false;
            ClockPulse();
        }
        if (u > 0 && m_readBackFile.IsOpen())
            fnAppendReadBackByte(byte);
        m_burstReadMark = false;
        return last == 0 || PassOver();
    }
    m_player.SvfSetVerifyDeferral(8 * u);
    uint8_t want = 0;
    for (int i = 0; i < 8 * u; ++i) {
        if (Stopped())
            return false;
        if (i % 8 == 0) {
            want = ReverseBits(expected[static_cast<size_t>(i / 8)]);
            ReportAtTens(m_progress + 1);
        }
        q->read = true;
        q->value = (want >> (i % 8)) & 1 ? kValHigh : kValLow;
        StepCounters();
        if (live) {
            last = fnDriveLiveVectors(1);
            if (last != 0) {
                q->read = false;
                return PassOver();
            }
        } else {
            EmitOne();
        }
        q->read = false;
        ClockPulse();
    }
    return true;
}

} // namespace vecscript
