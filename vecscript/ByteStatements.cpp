// SEND_BYTE and RECEIVE_BYTE on the cable's JTAG lines, and their
// boundary-scan forms through the FPGA pins "B_spi_d" and "B_spi_q".

#include <algorithm>

#include "cable/CableLink.h"
#include "platform/usblink/UsbLink.h"
#include "platform/usblink/UsbLinkFlash.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

// Leading blanks go, but the last character always stays.
std::string TrimLeftKeepLast(const std::string& s)
{
    size_t i = 0;
    while (i + 1 < s.size() && bkit::IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

bool IsSendOption(const std::string& o)
{
    return o == "--" || o == "CONTINUE" || o == "CONTINUE_0" || o == "CONTINUE_1" || o == "BREAK";
}

} // namespace

bool ScriptEngine::ScanOperands(std::string text, int count, std::vector<std::string>& out, bool optionalLast)
{
    out.clear();
    if (text.empty() || text[0] != '(') {
        m_error += "Syntax Error: '(' expected.\n";
        return false;
    }
    text = TrimLeftKeepLast(text.substr(1));
    const size_t close = text.find(')');
    if (close == std::string::npos || close == 0) {
        m_error += "Syntax Error: ')' expected.\n";
        return false;
    }
    std::string rest = TrimRight(std::string_view(text).substr(0, close));
    for (int i = 0; i < count - 1; ++i) {
        const size_t comma = rest.find(',');
        if (comma == std::string::npos && optionalLast && i == count - 2) {
            out.push_back(rest);
            rest.clear();
            break;
        }
        if (comma == std::string::npos || comma == 0) {
            m_error += "Syntax Error: ',' expected.\n";
            return false;
        }
        out.push_back(TrimRight(std::string_view(rest).substr(0, comma)));
        rest = TrimLeftKeepLast(rest.substr(comma + 1));
        if (i == 0 && ToInt(out[0]) <= 0) {
            m_error += "Fatal Error: Invalid byte count\n";
            return false;
        }
    }
    out.push_back(rest);
    return true;
}

void ScriptEngine::FunctionLine()
{
    if (!m_currentFunction.empty())
        m_error += "Function:" + m_currentFunction + "\n";
}

// The bytes of a data operand: a literal, an integer variable (its low 24
// bits in reversed order, so that bit 23 leaves first), a bus, or a data
// buffer's current row.
bool ScriptEngine::ResolveData(const std::string& operand, int count, std::vector<uint8_t>& bytes, ScriptBus*& bus)
{
    bus = nullptr;
    bytes.assign(static_cast<size_t>(count), 0);
    if (!operand.empty() && (operand[0] == 'b' || operand[0] == 'h')) {
        if (fnParseDataLiteral(bytes, count, operand, false))
            return true;
        m_error += "Invalid TDI Data.\n";
        return false;
    }
    if (const ScriptIntVar* v = fnFindIntVar(operand)) {
        const uint32_t r = Reverse24(static_cast<uint32_t>(v->value) & 0xFFFFFF);
        for (int k = 0; k < count && k < 3; ++k)
            bytes[static_cast<size_t>(k)] = static_cast<uint8_t>(r >> (8 * k));
        return true;
    }
    if ((bus = fnFindBus(operand)) != nullptr) {
        if (bus->members.size() < static_cast<size_t>(8 * count)) {
            m_error.clear();
            return false;
        }
        for (int i = 0; i < 8 * count; ++i)
            if (bus->members[static_cast<size_t>(i)]->value == kValHigh)
                bytes[static_cast<size_t>(i / 8)] =
                    static_cast<uint8_t>(bytes[static_cast<size_t>(i / 8)] | (1u << (i % 8)));
        return true;
    }
    if (ScriptDataBuffer* d = fnFindData(operand)) {
        const ScriptDataRow* row = d->Current();
        // Bytes beyond the row are erased flash: all ones.
        for (int k = 0; k < count; ++k)
            bytes[static_cast<size_t>(k)] =
                row && static_cast<size_t>(k) < row->bytes.size() ? row->bytes[static_cast<size_t>(k)] : 0xFF;
        return true;
    }
    m_error += "Undeclared BitStream : " + operand;
    return false;
}

// 0 when resolved, 1 for "?" (nothing expected), -1 on failure.
int ScriptEngine::ResolveExpected(const std::string& operand, int count, std::vector<uint8_t>& bytes, bool isMask,
                                  bool& fromBuffer)
{
    fromBuffer = false;
    bytes.assign(static_cast<size_t>(count), 0);
    const char* invalid = isMask ? "Invalid MASK Data.\n" : "Invalid TDO Data.\n";
    if (!operand.empty() && (operand[0] == 'b' || operand[0] == 'h')) {
        if (fnParseDataLiteral(bytes, count, operand, false))
            return 0;
        m_error += invalid;
        return -1;
    }
    if (!isMask && !operand.empty() && operand[0] == '?')
        return 1;
    if (ScriptDataBuffer* d = fnFindData(operand)) {
        const ScriptDataRow* row = d->Current();
        for (int k = 0; k < count; ++k)
            bytes[static_cast<size_t>(k)] =
                row && static_cast<size_t>(k) < row->bytes.size() ? row->bytes[static_cast<size_t>(k)] : 0;
        fromBuffer = true;
        return 0;
    }
    m_error += std::string("Fatal Error.\n") + invalid;
    return -1;
}

void ScriptEngine::ReadPass(int count, std::vector<uint8_t>& actual)
{
    actual.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < 8 * count; ++i) {
        const int bit = g_intNumberOfDevice == 2 ? GetINITBit() & 1 : GetTDOBit() & 1;
        SetPin(kPinTdi, 1);
        fnTClock();
        if (bit)
            actual[static_cast<size_t>(i / 8)] =
                static_cast<uint8_t>(actual[static_cast<size_t>(i / 8)] | (0x80u >> (i % 8)));
    }
}

bool ScriptEngine::fnSendByte(std::string argument)
{
    return ShiftByte(std::move(argument), false);
}

bool ScriptEngine::fnReceiveByte(std::string argument)
{
    return ShiftByte(std::move(argument), true);
}

bool ScriptEngine::ShiftByte(std::string argument, bool receive)
{
    if (Stopped())
        return false;
    std::vector<std::string> ops;
    if (!ScanOperands(argument, receive ? 4 : 3, ops, !receive))
        return false;
    const int count = ToInt(ops[0]);
    const Output mode = Mode();
    if (!receive) {
        const std::string& option = ops[2];
        if (option.empty()) {
            m_error += "Fatal Error: Overflow handle option required.\n";
            return false;
        }
        if (!IsSendOption(option)) {
            m_error += "Fatal Error: Invalid overflow handle option required.\n";
            return false;
        }
        std::vector<uint8_t> bytes;
        ScriptBus* bus = nullptr;
        if (!ResolveData(ops[1], count, bytes, bus))
            return false;
        if (mode == Output::Live) {
            for (uint8_t b : bytes) {
                for (int j = 0; j < 8; ++j) {
                    SetPin(kPinTdi, b & 1);
                    fnTClock();
                    b = static_cast<uint8_t>(b >> 1);
                }
            }
        } else if (mode == Output::File) {
            std::string line = Format("SDR\t%.d\tTDI (", 8 * count);
            if (bus) {
                // A bus prints its members from the last one.
                const int m = static_cast<int>(bus->members.size());
                for (int p = 0; p < count; ++p) {
                    uint8_t byte = 0;
                    for (int i = 0; i < 8; ++i) {
                        const int member = m - 1 - 8 * p - i;
                        if (member < 0)
                            return false;
                        if (bus->members[static_cast<size_t>(member)]->value == kValHigh)
                            byte = static_cast<uint8_t>(byte | (1u << i));
                    }
                    line += Hex2(byte);
                }
            } else {
                for (int k = count - 1; k >= 0; --k)
                    line += Hex2(bytes[static_cast<size_t>(k)]);
            }
            WriteVector(line + ") ;\n");
        }
        return true;
    }

    std::vector<uint8_t> expected, mask;
    bool expectedFromBuffer = false, maskFromBuffer = false;
    const int e = ResolveExpected(ops[1], count, expected, false, expectedFromBuffer);
    if (e < 0 || ResolveExpected(ops[2], count, mask, true, maskFromBuffer) < 0)
        return false;
    const bool query = e == 1;
    const std::string& option = ops[3];
    const bool inLoop = m_loopCount >= 1;
    const auto matches = [&](const std::vector<uint8_t>& actual, size_t& bad) {
        for (size_t k = 0; k < actual.size(); ++k) {
            if (((actual[k] ^ expected[k]) & mask[k]) != 0) {
                bad = k;
                return false;
            }
        }
        return true;
    };
    if (mode == Output::File) {
        std::string line = Format("SDR\t%.d\tTDI (", 8 * count);
        for (int k = 0; k < count; ++k)
            line += "FF";
        if (!query) {
            line += ")\n\t\tTDO (";
            for (int k = count - 1; k >= 0; --k) {
                const uint8_t b = expected[static_cast<size_t>(k)];
                line += Hex2(expectedFromBuffer ? ReverseBits(b) : b);
            }
            line += ")\n\t\tMASK (";
            for (int k = count - 1; k >= 0; --k)
                line += Hex2(mask[static_cast<size_t>(k)]);
        }
        WriteVector(line + ") ;\n");
        if (inLoop) {
            if (option == "CONTINUE")
                for (const char* s : {"SETPIN jtagQOREN_PIN 1;", "SETPIN jtagQOREN_PIN 0;", "SEND_BYTE (1,RDSR,--);"})
                    fnEvaluateStatement(s);
            if (!m_run.standardSvf)
                WriteVector("ENDLOOP ;\n");
        }
        return true;
    }
    if (mode != Output::Live)
        return true;

    std::vector<uint8_t> actual;
    size_t bad = 0;
    if (!inLoop) {
        ReadPass(count, actual);
        if (query) {
            // Every byte read goes to the read-back data, the first bit read in bit 0.
            if (OpenReadBack())
                for (uint8_t b : actual)
                    fnAppendReadBackByte(ReverseBits(b));
            return true;
        }
        if (matches(actual, bad))
            return true;
        FunctionLine();
        m_error += "Data Expected: " + Format("h%.2X", expected[bad]) + "  Actual: " + Format("h%.2X\n", actual[bad]);
        return PassOver();
    }
    const int limit = m_player.RetryLimit();
    const int attempts = std::max(1, limit);
    const bool usbPoll = option != "CONTINUE" && limit < 100 && fnGetUSBSupport() && !fnGetFTUSBSupport();
    bool matched = false;
    if (usbPoll) {
        auto* h = static_cast<USBHANDLE*>(fnGetHandleUSB());
        matched = boolJTAGReadDataWithLoop(h, 0xFF, query ? 0 : expected[0], mask[0], static_cast<uint16_t>(attempts),
                                           0, static_cast<uint8_t>(std::clamp(m_player.PollDelay(), 0, 255))) == 1;
        if (!matched)
            ReadPass(count, actual);
    } else {
        for (int i = 0; i < attempts && !matched; ++i) {
            if (Stopped())
                return false;
            ReadPass(count, actual);
            matched = matches(actual, bad);
            if (matched)
                break;
            if (option == "CONTINUE") {
                fnEvaluateStatement("SETPIN jtagQOREN_PIN 1;");
                if (m_player.PollDelay() > 0)
                    fnDelay(static_cast<float>(m_player.PollDelay()));
                fnEvaluateStatement("SETPIN jtagQOREN_PIN 0;");
                fnEvaluateStatement("SEND_BYTE (1,RDSR,--);");
            } else if (m_player.PollDelay() > 0) {
                fnDelay(static_cast<float>(m_player.PollDelay()));
            }
        }
    }
    if (matched)
        return true;
    if (actual.empty())
        actual.assign(static_cast<size_t>(count), 0);
    matches(actual, bad);
    m_error.clear();
    FunctionLine();
    m_error += "Failed at Address " + Format("h%.8X\n", m_progress) +
               "Status Register Bit Expected: " + Format("h%.2X", expected[bad]) +
               "  Actual: " + Format("h%.2X\n", actual[bad]);
    return PassOver();
}

// ---- Boundary scan ----

void ScriptEngine::EmitBscanBit(int bit, bool force, int& previous)
{
    if (force || bit != previous) {
        for (ScriptSignal& s : m_signals)
            if (s.name == "B_spi_d")
                s.value = bit ? kValHigh : kValLow;
        fnEmitVectors(1);
    }
    previous = bit;
    ClockPulse();
}

void ScriptEngine::ClockPulse()
{
    m_clockPulse = true;
    fnEmitVectors(1);
    m_clockPulse = false;
}

bool ScriptEngine::fnBscanSendByte(std::string argument)
{
    if (Stopped())
        return false;
    std::vector<std::string> ops;
    if (!ScanOperands(argument, 3, ops, true))
        return false;
    const int count = ToInt(ops[0]);
    if (ops[2].empty()) {
        m_error += "Fatal Error: Overflow handle option required.\n";
        return false;
    }
    if (!IsSendOption(ops[2])) {
        m_error += "Fatal Error: Invalid overflow handle option required.\n";
        return false;
    }
    if (!fnFindSignal("B_spi_d"))
        return false;
    std::vector<uint8_t> bytes;
    ScriptBus* bus = nullptr;
    if (!ResolveData(ops[1], count, bytes, bus))
        return false;
    int previous = -1;
    for (int i = 0; i < 8 * count; ++i) {
        const int bit = bus ? (bus->members[static_cast<size_t>(i)]->value == kValHigh ? 1 : 0)
                            : (bytes[static_cast<size_t>(i / 8)] >> (i % 8)) & 1;
        EmitBscanBit(bit, i % 8 == 0, previous);
    }
    m_clockPulse = false;
    return true;
}

bool ScriptEngine::fnBscanReceiveByte(std::string argument)
{
    if (Stopped())
        return false;
    std::vector<std::string> ops;
    if (!ScanOperands(argument, 4, ops, false))
        return false;
    const int count = ToInt(ops[0]);
    std::vector<uint8_t> expected, mask;
    bool fromBuffer = false;
    const int e = ResolveExpected(ops[1], count, expected, false, fromBuffer);
    if (e < 0 || ResolveExpected(ops[2], count, mask, true, fromBuffer) < 0)
        return false;
    const bool query = e == 1;
    if (!fnFindSignal("B_spi_d"))
        return false;
    ScriptSignal* q = fnFindSignal("B_spi_q");
    if (!q)
        return false;
    const bool live = Mode() == Output::Live;
    const auto expectedBit = [&](int i) { return (ReverseBits(expected[static_cast<size_t>(i / 8)]) >> (i % 8)) & 1; };
    if (m_loopCount <= 0) {
        m_player.SvfSetVerifyDeferral(7);
        for (int i = 0; i < 8 * count; ++i) {
            fnSetReadFlag("B_spi_q", true);
            q->value = query ? kValX : (expectedBit(i) ? kValHigh : kValLow);
            StepCounters();
            if (live) {
                if (fnDriveLiveVectors(1) != 0) {
                    q->read = false;
                    return PassOver();
                }
            } else {
                EmitOne();
            }
            fnSetReadFlag("B_spi_q", false);
            ClockPulse();
        }
        return true;
    }
    int first = -1;
    for (int i = 0; i < 8 * count && first < 0; ++i)
        if ((mask[static_cast<size_t>(i / 8)] >> (i % 8)) & 1)
            first = i;
    if (first < 0)
        return true;
    if (live) {
        m_player.SvfMoveToState(m_player.PollState());
        if (m_player.PollClocks() > 0)
            RunTCK(m_player.PollClocks());
        if (m_player.PollDelay() > 0)
            fnDelay(static_cast<float>(m_player.PollDelay()));
    }
    fnSetReadFlag("B_spi_q", true);
    q->value = !query && expectedBit(first) ? kValHigh : kValLow;
    for (ScriptSignal& s : m_signals)
        if (s.name == "B_spi_d")
            s.value = kValLow;
    fnEmitVectors(1);
    if (!m_error.empty())
        return false;
    fnSetReadFlag("B_spi_q", false);
    return true;
}

} // namespace vecscript
