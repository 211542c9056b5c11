#include "staplrunner/SvfBackend.h"

#include <cinttypes>
#include <cstdio>

namespace stapl {

namespace {

using S = TapState;

bool Stable(TapState s) { return s == S::TestLogicReset || s == S::RunTestIdle || s == S::PauseDR || s == S::PauseIR; }

// SVF prints scan data as one hexadecimal number, most significant digit first.
std::string Hex(const BitBytes& bits, int count)
{
    std::string out;
    const int digits = (count + 3) / 4;
    out.reserve(static_cast<size_t>(digits));
    for (int d = digits - 1; d >= 0; --d) {
        int v = 0;
        for (int b = 3; b >= 0; --b) {
            const int i = d * 4 + b;
            v = v * 2 + (i < count && GetBit(bits, i) ? 1 : 0);
        }
        out += "0123456789ABCDEF"[v];
    }
    return out;
}

} // namespace

SvfBackend::SvfBackend()
{
    Line("HDR 0;");
    Line("HIR 0;");
    Line("TDR 0;");
    Line("TIR 0;");
    Line("ENDIR IDLE;");
    Line("ENDDR IDLE;");
}

void SvfBackend::SetEnd(bool ir, TapState state)
{
    TapState& end = ir ? m_endIr : m_endDr;
    if (end == state)
        return;
    end = state;
    Line(std::string(ir ? "ENDIR " : "ENDDR ") + StateName(state) + ";");
}

int SvfBackend::Move(TapState from, platform::jtag::TmsPath path)
{
    const TapState to = platform::jtag::Walk(from, path);
    if (m_afterScan) {
        m_afterScan = false;
        return kTapOk; // the scan's end state
    }
    // SVF moves only between stable states; a program that stops elsewhere
    // goes on from there, and the next stable state is written.
    if (path.clocks == 5 && path.pattern == 0x1F)
        Line("STATE RESET;");
    else if (Stable(to) && path.clocks > 0)
        Line(std::string("STATE ") + StateName(to) + ";");
    return kTapOk;
}

int SvfBackend::Shift(const Scan& scan)
{
    const TapState end = Stable(scan.end) ? scan.end : TapState::RunTestIdle;
    // A scan out of its own register's pause goes on shifting, as SVF
    // players take the pause's way back into Shift.
    SetEnd(scan.ir, end);
    std::string line = std::string(scan.ir ? "SIR " : "SDR ") + std::to_string(scan.bits) + " TDI (" +
                       Hex(*scan.tdi, scan.bits) + ")";
    if (scan.expected && scan.mask)
        line += " TDO (" + Hex(*scan.expected, scan.bits) + ") MASK (" + Hex(*scan.mask, scan.bits) + ")";
    Line(line + ";");
    if (scan.tdo && scan.expected)
        *scan.tdo = *scan.expected;
    else if (scan.tdo)
        std::fill(scan.tdo->begin(), scan.tdo->end(), 0);
    m_afterScan = scan.end == end;
    return kTapOk;
}

int SvfBackend::Clocks(TapState state, int64_t count)
{
    Line(std::string("RUNTEST ") + StateName(state) + " " + std::to_string(count) + " TCK;");
    return kTapOk;
}

int SvfBackend::WaitUs(TapState state, int64_t us)
{
    // Exact to the microsecond: a rounded time could wait too short.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%" PRId64 ".%06" PRId64 "E+00", us / 1000000, us % 1000000);
    Line(std::string("RUNTEST ") + StateName(state) + " " + buf + " SEC;");
    return kTapOk;
}

int SvfBackend::Trst(bool asserted)
{
    Line(asserted ? "TRST ON;" : "TRST OFF;");
    return kTapOk;
}

int SvfBackend::Frequency(double hertz)
{
    if (hertz <= 0)
        return kTapOk;
    char buf[64];
    std::snprintf(buf, sizeof buf, "FREQUENCY %.2E HZ;", hertz);
    Line(buf);
    return kTapOk;
}

} // namespace stapl
