// The TAP engine of a run: the TAP state, the header and trailer padding,
// the end states of scans, and the paths into and out of the shift states.

#include <cinttypes>
#include <algorithm>
#include <cstdio>

#include "staplrunner/StaplRunImpl.h"

namespace stapl {

using platform::jtag::ShortestPath;
using platform::jtag::TmsPath;

namespace {

const char* const kStateNames[] = {"RESET",    "IDLE",    "DRSELECT", "DRCAPTURE", "DRSHIFT",  "DREXIT1",
                                   "DRPAUSE",  "DREXIT2", "DRUPDATE", "IRSELECT",  "IRCAPTURE", "IRSHIFT",
                                   "IREXIT1",  "IRPAUSE", "IREXIT2",  "IRUPDATE"};

std::string Format(const char* fmt, long long a)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

} // namespace

const char* StateName(TapState state)
{
    const int i = static_cast<int>(state);
    return i >= 0 && i < 16 ? kStateNames[i] : "";
}

bool StateByName(const std::string& name, TapState& state)
{
    for (int i = 0; i < 16; ++i)
        if (name == kStateNames[i]) {
            state = static_cast<TapState>(i);
            return true;
        }
    return false;
}

std::string TraceWords(const BitBytes& bits, int64_t first, int64_t count, const char* lineBreak, bool fullWidth,
                       TraceBreaks breaks)
{
    std::string out;
    if (count <= 0)
        return out;
    const int64_t words = (count + 31) / 32;
    for (int64_t w = words - 1, printed = 0; w >= 0; --w, ++printed) {
        uint32_t v = 0;
        const int64_t n = std::min<int64_t>(32, count - w * 32);
        for (int64_t k = 0; k < n; ++k)
            if (GetBit(bits, first + w * 32 + k))
                v |= 1u << k;
        char buf[16];
        if (w == words - 1 && n < 32)
            std::snprintf(buf, sizeof buf, "%.*X", fullWidth ? static_cast<int>((n + 3) / 4) : 1, v);
        else
            std::snprintf(buf, sizeof buf, "%.8X", v);
        out += buf;
        if (printed % breaks.every == breaks.every - 1 && (w != 0 || breaks.afterLast))
            out += lineBreak;
    }
    return out;
}

int TapEngine::Start(const RunRequest& request)
{
    m_started = true;
    Enter(request.startAtIdle ? TapState::RunTestIdle : TapState::TestLogicReset, request.startAtIdle);
    m_irStop = m_drStop = TapState::RunTestIdle;
    m_fixedPadding = false;
    for (auto& p : m_pad)
        p = Pad{};
    for (auto& p : m_programPad)
        p = Pad{};
    const RunRequest::Padding* chain[4] = {&request.chainHir, &request.chainTir, &request.chainHdr, &request.chainTdr};
    for (int which = 0; which < 4; ++which) {
        Pad& p = m_chain[which];
        p.count = std::max(0, chain[which]->bits);
        p.bits.assign(static_cast<size_t>((p.count + 7) / 8), which < 2 ? 0xFF : 0x00);
        if (!chain[which]->data.empty())
            for (int64_t i = 0; i < p.count && (i >> 3) < static_cast<int64_t>(chain[which]->data.size()); ++i)
                SetBit(p.bits, i, GetBit(chain[which]->data, i));
    }
    const int counts[4] = {request.hir, request.tir, request.hdr, request.tdr};
    UsePadding(request.ignoreHeaderTrailer, counts);
    return kOk;
}

void TapEngine::UsePadding(bool fixed, const int counts[4])
{
    if (!fixed) {
        if (m_fixedPadding)
            for (int which = 0; which < 4; ++which)
                m_pad[which] = m_programPad[which];
        m_fixedPadding = false;
        return;
    }
    if (m_fixedPadding && m_pad[0].count == counts[0] && m_pad[1].count == counts[1] &&
        m_pad[2].count == counts[2] && m_pad[3].count == counts[3])
        return;
    m_fixedPadding = true;
    static const char* const names[4] = {"HIR", "TIR", "HDR", "TDR"};
    for (int which : {3, 1, 2, 0}) {
        Pad& p = m_pad[which];
        p.count = std::max(0, counts[which]);
        p.bits.assign(static_cast<size_t>((p.count + 7) / 8), which < 2 ? 0xFF : 0x00);
        if (m_trace) {
            std::string line = std::string(names[which]) + "\t" + std::to_string(p.count);
            line += p.count > 0 ? "\tTDI (" + TraceWords(p.bits, 0, p.count, "") + ");\n" : ";\n";
            m_out.Trace(line);
        }
    }
}

int TapEngine::Ensure()
{
    if (m_known)
        return kOk;
    // From an unknown state, five clocks with TMS high reach Test-Logic-Reset;
    // the run then starts from Run-Test/Idle, as a TAP assumed there would.
    int rc = m_backend.Move(TapState::TestLogicReset, platform::jtag::kResetPath);
    if (rc != kTapOk)
        return rc;
    if (m_trace)
        m_out.Trace("STATE\tRESET;\n");
    Enter(TapState::TestLogicReset, true);
    rc = m_backend.Move(TapState::TestLogicReset, ShortestPath(TapState::TestLogicReset, TapState::RunTestIdle));
    if (rc != kTapOk)
        return rc;
    if (m_trace)
        m_out.Trace("STATE\tIDLE;\n");
    Enter(TapState::RunTestIdle, true);
    return kOk;
}

int TapEngine::End()
{
    if (!m_started)
        return kOk;
    m_started = false;
    int rc = m_backend.Move(m_state, platform::jtag::kResetPath);
    if (m_trace)
        m_out.Trace("STATE\tRESET;\n");
    Enter(TapState::TestLogicReset, m_known);
    const int flushed = m_backend.Flush();
    return rc != kTapOk ? rc : flushed;
}

void TapEngine::SetPadding(int which, int64_t count, const BitBytes* data, int64_t first)
{
    Pad& p = m_programPad[which];
    p.count = count;
    p.bits.assign(static_cast<size_t>((count + 7) / 8), which < 2 ? 0xFF : 0x00);
    if (data)
        for (int64_t i = 0; i < count; ++i)
            SetBit(p.bits, i, GetBit(*data, first + i));
    if (!m_fixedPadding)
        m_pad[which] = p;
}

int TapEngine::GoTo(TapState state)
{
    int rc = Ensure();
    if (rc != kOk)
        return rc;
    if (state == m_state)
        return kOk;
    rc = m_backend.Move(m_state, ShortestPath(m_state, state));
    if (rc != kTapOk)
        return rc;
    Enter(state, true);
    return kOk;
}

int TapEngine::Scan(bool ir, int64_t bits, const BitBytes& data, int64_t first, BitBytes* capture,
                    const BitOperand* expected, const BitOperand* mask)
{
    int rc = Ensure();
    if (rc != kOk)
        return rc;
    // The chain's header, the program's header, the data, the program's
    // trailer, the chain's trailer: in the order they are shifted.
    const Pad* parts[4] = {&m_chain[ir ? 0 : 2], &m_pad[ir ? 0 : 2], &m_pad[ir ? 1 : 3], &m_chain[ir ? 1 : 3]};
    const int64_t lead = parts[0]->count + parts[1]->count;
    const int64_t total = lead + bits + parts[2]->count + parts[3]->count;
    BitBytes tdi(static_cast<size_t>((total + 7) / 8), 0);
    int64_t at = 0;
    for (int k = 0; k < 4; ++k) {
        if (k == 2) {
            for (int64_t i = 0; i < bits; ++i)
                SetBit(tdi, at + i, GetBit(data, first + i));
            at += bits;
        }
        for (int64_t i = 0; i < parts[k]->count; ++i)
            SetBit(tdi, at + i, GetBit(parts[k]->bits, i));
        at += parts[k]->count;
    }

    // From its own register's pause a scan goes on shifting through Exit2,
    // without Update and Capture: a long scan written as pieces that each
    // end in the pause is one scan, as the suite's earlier STAPL files split
    // them. Moves take the standard's shortest paths, which STAPL files
    // written for any player rely on.
    const TmsPath entry = ShortestPath(m_state, ir ? TapState::ShiftIR : TapState::ShiftDR);
    BitBytes tdo;
    TapBackend::Scan scan;
    scan.ir = ir;
    scan.from = m_state;
    scan.entry = entry;
    scan.end = ir ? m_irStop : m_drStop;
    scan.bits = static_cast<int>(total);
    scan.tdi = &tdi;
    BitBytes tdoExpected, tdoMask;
    if (expected && mask) {
        tdoExpected.assign(tdi.size(), 0);
        tdoMask.assign(tdi.size(), 0);
        for (int64_t i = 0; i < bits; ++i) {
            SetBit(tdoExpected, lead + i, GetBit(*expected->bits, expected->low + i));
            SetBit(tdoMask, lead + i, GetBit(*mask->bits, mask->low + i));
        }
        scan.expected = &tdoExpected;
        scan.mask = &tdoMask;
    }
    if (capture) {
        tdo.assign(tdi.size(), 0);
        scan.tdo = &tdo;
    }
    rc = m_backend.Shift(scan);
    if (rc != kTapOk)
        return rc;
    Enter(ir ? TapState::Exit1IR : TapState::Exit1DR, true);
    if (capture) {
        capture->assign(static_cast<size_t>((bits + 7) / 8), 0);
        for (int64_t i = 0; i < bits; ++i)
            SetBit(*capture, i, GetBit(tdo, lead + i));
    }
    return GoTo(scan.end);
}

int TapEngine::WaitCycles(TapState state, int64_t count)
{
    int rc = GoTo(state);
    if (rc != kOk)
        return rc;
    return count > 0 ? m_backend.Clocks(state, count) : kOk;
}

int TapEngine::WaitUs(TapState state, int64_t us)
{
    int rc = GoTo(state);
    if (rc != kOk)
        return rc;
    return us > 0 ? m_backend.WaitUs(state, us) : kOk;
}

int TapEngine::Trst(bool asserted)
{
    int rc = m_backend.Trst(asserted);
    if (asserted)
        Enter(TapState::TestLogicReset, true);
    return rc;
}

int TapEngine::Frequency(double hertz)
{
    return m_backend.Frequency(hertz);
}

// ---- The recording backend ----

int RecordingBackend::Move(TapState from, TmsPath path)
{
    clocks += path.clocks;
    if (!keep)
        return kTapOk;
    for (int i = 0; i < path.clocks; ++i)
        tms += ((path.pattern >> i) & 1) ? '1' : '0';
    lines.push_back(std::string("MOVE ") + StateName(from) + " " +
                    StateName(platform::jtag::Walk(from, path)));
    return kTapOk;
}

int RecordingBackend::Shift(const Scan& scan)
{
    if (!keep) {
        clocks += scan.entry.clocks + scan.bits;
        return kTapOk;
    }
    Move(scan.from, scan.entry);
    lines.back() = std::string("ENTER ") + StateName(scan.from);
    for (int i = 0; i + 1 < scan.bits; ++i)
        tms += '0';
    if (scan.bits > 0)
        tms += '1';
    clocks += scan.bits;
    std::string line = std::string(scan.ir ? "SIR " : "SDR ") + std::to_string(scan.bits) + " TDI(" +
                       TraceWords(*scan.tdi, 0, scan.bits, "") + ")";
    lines.push_back(line);
    return kTapOk;
}

int RecordingBackend::Clocks(TapState state, int64_t count)
{
    clocks += count;
    if (!keep)
        return kTapOk;
    lines.push_back(std::string("CLOCKS ") + StateName(state) + " " + std::to_string(count));
    return kTapOk;
}

int RecordingBackend::WaitUs(TapState state, int64_t us)
{
    if (!keep)
        return kTapOk;
    lines.push_back(std::string("WAIT ") + StateName(state) + " " + std::to_string(us) + "us");
    return kTapOk;
}

int RecordingBackend::Trst(bool asserted)
{
    if (!keep)
        return kTapOk;
    lines.push_back(asserted ? "TRST ON" : "TRST OFF");
    return kTapOk;
}

int RecordingBackend::Frequency(double hertz)
{
    if (maxFrequency > 0 && hertz > maxFrequency)
        return kTapRefused;
    lines.push_back("FREQUENCY " + Format("%lld", static_cast<long long>(hertz)));
    return kTapOk;
}

} // namespace stapl
