/*
 * Clocks single bits and whole register shifts out to the cable. The three public shifts check
 * their input in Start, then ShiftData sends the header, the data and the trailer, sampling TDO
 * before each data bit. Which register is meant comes from m_current alone: it should be Shift-DR
 * or Shift-IR before a shift, and it is updated only after the last bit, because the padding and
 * the end state are chosen by it.
 */
#include "stepper/TapBitDriver.h"

#include "cable/CInterface.h"
#include "cable/CableLink.h"

namespace stepper {

namespace {

constexpr unsigned char kTdi = 1, kTms = 4;

// The states a shift may end in, by the interpreter's number.
std::optional<TapState> EndState(int number)
{
    if (number < 0 || number >= platform::jtag::kTapStateCount)
        return std::nullopt;
    // Other states, like a number out of range such as -1, give no value, and ShiftToEndState then
    // keeps the end state it had.
    switch (const auto state = static_cast<TapState>(number)) {
    case TapState::TestLogicReset:
    case TapState::RunTestIdle:
    case TapState::ShiftDR:
    case TapState::PauseDR:
    case TapState::ShiftIR:
    case TapState::PauseIR: return state;
    default: return std::nullopt;
    }
}

} // namespace

// From Exit1 of the shifted register to the end state.
const char* ShiftEndMove(TapState end, bool dr)
{
    // Each digit is one TMS level. From Exit1-DR, "11100" goes through Update-DR, Select-DR-Scan,
    // Select-IR-Scan and Capture-IR to Shift-IR.
    switch (end) {
    case TapState::TestLogicReset: return "11111";
    case TapState::RunTestIdle: return "10";
    case TapState::ShiftDR: return dr ? "010" : "1100";
    case TapState::ShiftIR: return dr ? "11100" : "010";
    case TapState::PauseDR: return dr ? "0" : "11010";
    case TapState::PauseIR: return dr ? "111010" : "0";
    default: return nullptr;
    }
}

namespace {

// Padding bit k: from the run's bits where it holds them, else the
// register's default.
char PadBit(const std::vector<uint8_t>& bits, int k, bool dr)
{
    // Bit 10 is in byte 1, at bit 5. The default of 1s for IR matters: an instruction of all ones
    // is BYPASS in JTAG.
    const auto byte = static_cast<std::size_t>(k / 8);
    if (byte >= bits.size())
        return dr ? '0' : '1';
    return ((bits[byte] >> (7 - k % 8)) & 1) ? '1' : '0';
}

} // namespace

CTapBitDriver::CTapBitDriver(CInterface* cable, Source padding, Box box)
    : m_cable(cable), m_source(std::move(padding)), m_box(std::move(box))
{
    if (m_source)
        m_counts = m_source();
}

// Sets one pin and clocks. The plain data clocks leave TMS as it is, so it has to be low already
// for the TAP to stay in its Shift state.
void CTapBitDriver::Pulse(unsigned char pin, unsigned char level)
{
    if (!m_cable)
        return;
    m_cable->qor_setpin(pin, level);
    m_cable->sclock();
}

void CTapBitDriver::ClockTMS1() { Pulse(kTms, 1); }
void CTapBitDriver::ClockTMS0() { Pulse(kTms, 0); }
void CTapBitDriver::ClockTDI1() { Pulse(kTdi, 1); }
void CTapBitDriver::ClockTDI0() { Pulse(kTdi, 0); }

void CTapBitDriver::ClockTDI1Exit()
{
    if (!m_cable)
        return;
    // The last bit and the TMS 1 must share one clock, since the TAP still shifts on the edge that
    // leaves the Shift state.
    m_cable->qor_setpin(kTdi, 1);
    Pulse(kTms, 1);
}

void CTapBitDriver::ClockTDI0Exit()
{
    if (!m_cable)
        return;
    m_cable->qor_setpin(kTdi, 0);
    Pulse(kTms, 1);
}

bool CTapBitDriver::SampleTDO() const { return m_cable && GetTDOBit() == 1; }

void CTapBitDriver::Data(char c, bool exit)
{
    if (exit)
        c == '0' ? ClockTDI0Exit() : ClockTDI1Exit();
    else
        c == '0' ? ClockTDI0() : ClockTDI1();
}

bool CTapBitDriver::Start(int n, const std::string& input, bool exiting)
{
    const int len = static_cast<int>(input.size());
    // A shift that leaves needs at least one bit to carry the TMS 1; ShiftNoExit accepts 0 bits
    // and then sends the padding only.
    if (n < 0 || len < n || (exiting && (len < 1 || n < 1))) {
        if (m_box)
            m_box(kTooShort);
        return false;
    }
    return true;
}

bool CTapBitDriver::HasTrailer() const
{
    return (m_current == TapState::ShiftDR && m_counts.drTrailer > 0) ||
           (m_current == TapState::ShiftIR && m_counts.irTrailer > 0);
}

void CTapBitDriver::Header(const TapPadding& p)
{
    const bool dr = DrShift();
    if (!dr && m_current != TapState::ShiftIR)
        return;
    const int count = dr ? m_counts.drHeader : m_counts.irHeader;
    const std::vector<uint8_t>& bits = dr ? p.drHeaderBits : p.irHeaderBits;
    for (int i = 0; i < count; ++i)
        Data(PadBit(bits, i, dr), false);
}

void CTapBitDriver::Trailer(const TapPadding& p, bool exit)
{
    const bool dr = DrShift();
    const int count = dr ? m_counts.drTrailer : m_counts.irTrailer;
    const std::vector<uint8_t>& bits = dr ? p.drTrailerBits : p.irTrailerBits;
    // The exit rides on the last trailer bit, so with a count of 0 the TAP would stay in Shift;
    // ShiftData calls this only when HasTrailer found a count above 0.
    for (int i = 0; i < count; ++i)
        Data(PadBit(bits, i, dr), exit && i == count - 1);
}

// Header, data and trailer; `exit` leaves the Shift state with the last bit.
std::string CTapBitDriver::ShiftData(int n, const std::string& input, bool exit)
{
    const int len = static_cast<int>(input.size());
    std::string result(n, '1');
    const TapPadding bits = m_source ? m_source() : TapPadding{};
    Header(bits);

    // Here every data bit stays in the Shift state. With n = 3 and input "10110", the characters
    // at 4, 3 and 2 go out in that order, and their samples land in result at 2, 1 and 0.
    if (HasTrailer() || !exit) {
        const bool trailer = HasTrailer();
        for (int i = 0; i < n; ++i) {
            if (!SampleTDO())
                result[n - 1 - i] = '0';
            Data(input[len - 1 - i], false);
        }
        if (trailer)
            Trailer(bits, exit);
        return result;
    }
    // With no trailer the last data bit itself has to leave the Shift state, so it is sent apart
    // from the loop.
    for (int i = 1; i < n; ++i) {
        if (!SampleTDO())
            result[n - i] = '0';
        Data(input[len - i], false);
    }
    if (!SampleTDO())
        result[0] = '0';
    Data(input[len - n], true);
    return result;
}

std::string CTapBitDriver::ShiftAndExit(int n, const std::string& input)
{
    if (!Start(n, input, true))
        return std::string();
    std::string result = ShiftData(n, input, true);
    LeftForExit1();
    return result;
}

void CTapBitDriver::LeftForExit1()
{
    if (m_current == TapState::ShiftDR)
        m_current = TapState::Exit1DR;
    else if (m_current == TapState::ShiftIR)
        m_current = TapState::Exit1IR;
}

std::string CTapBitDriver::ShiftNoExit(int n, const std::string& input)
{
    if (!Start(n, input, false))
        return std::string();
    return ShiftData(n, input, false);
}

std::string CTapBitDriver::ShiftToEndState(int n, const std::string& input)
{
    if (!Start(n, input, true))
        return std::string();
    if (m_source) {
        const TapPadding ends = m_source();
        if (const auto s = EndState(ends.drEnd))
            m_drEnd = s;
        if (const auto s = EndState(ends.irEnd))
            m_irEnd = s;
    }
    std::string result = ShiftData(n, input, true);
    const bool dr = DrShift();
    const std::optional<TapState> end = dr ? m_drEnd : m_irEnd;
    // ShiftEndMove cannot return null here, as EndState lets only states with a path into m_drEnd
    // and m_irEnd.
    if (end)
        for (const char* c = ShiftEndMove(*end, dr); *c; ++c)
            *c == '0' ? ClockTMS0() : ClockTMS1();
    if (m_cable)
        fnSetBufferAcess();
    // Without an end state the last bit left the TAP in Exit1.
    if (end)
        m_current = end;
    else
        LeftForExit1();
    return result;
}

} // namespace stepper
