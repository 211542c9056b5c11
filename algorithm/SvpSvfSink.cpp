#include "algorithm/SvpSvfSink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "algorithm/SvpEngine.h"
#include "algorithm/SvpText.h"
#include "base/NumberText.h"

namespace svpport {

namespace {

std::string Seconds(float ms, bool upper)
{
    return base::FormatExponent(static_cast<double>(ms) / 1000.0, 2, upper);
}

bool WaitsAtAll(int tck, float ms)
{
    return tck >= 1 || ms > 0;
}

// The clocks and time of a RUNTEST, LDELAY or BDELAY statement and its end.
void AppendWait(std::string& out, int tck, float ms)
{
    if (tck >= 1)
        out += "\t" + std::to_string(tck) + " TCK";
    if (ms > 0)
        out += "\t" + Seconds(ms, true) + " SEC";
    out += ";\n";
}

const char* RegisterName(ChainRegister reg)
{
    switch (reg) {
    case ChainRegister::HDR: return "HDR";
    case ChainRegister::UHDR: return "UHDR";
    case ChainRegister::HIR: return "HIR";
    case ChainRegister::TDR: return "TDR";
    case ChainRegister::TIR: return "TIR";
    }
    return "HDR";
}

// A state that the statement must name, and has no name.
bool Nameless(eStates state)
{
    return *StateName(state) == '\0';
}

// The states a player can stop in and name in STATE, ENDIR, ENDDR and
// RUNTEST: the four stable states of the TAP (the older protocol's idle
// state is written as IDLE). Capture-DR passes at once, and the older
// protocol's execute and shift states have no place in the TAP diagram.
bool Stable(eStates state)
{
    return state == RESET || state == IDLE || state == PAUSE_IR || state == PAUSE_DR || state == qorIDLE;
}

} // namespace

void SvfSink::AppendStatement(std::string& out, const char* name, int bits, const BByteBuffer* tdi,
                              const BByteBuffer* tdo, const BByteBuffer* mask) const
{
    const bool dmask = std::strcmp(name, "SDRwDMASK") == 0;
    out += dmask ? "SDR" : name;
    out += '\t';
    out += std::to_string(bits);
    out += "\tTDI  (";
    AppendDataRow(out, bits, tdi);
    out += ')';
    if (dmask) {
        out += "\n\t\tDMASK (";
        AppendDataRow(out, bits, mask);
        out += ");\n";
        return;
    }
    if (tdo) {
        out += "\n\t\tTDO  (";
        AppendDataRow(out, bits, tdo);
        out += ')';
    }
    if (mask) {
        // CMASK is a field of DR scans only.
        const bool cmask = m_port.sdrVerifyWithCMASK && std::strcmp(name, "SIR") != 0;
        out += cmask ? "\n\t\tCMASK (" : "\n\t\tMASK (";
        AppendDataRow(out, bits, mask);
        out += ')';
    }
    out += ";\n";
}

bool SvfSink::SplitIsSafe(const char* name, bool ir, int bits) const
{
    if (m_maxSize <= 0 || bits <= m_maxSize || m_maxSize % 8 != 0)
        return false;
    // A loop scan is one try of a poll and a byte-mode scan one transfer.
    if (std::strcmp(name, "LSDR") == 0 || std::strcmp(name, "BSDR") == 0)
        return false;
    // Only a scan that ends in its pause state goes on shifting in the next
    // statement without an update and capture between them, and only
    // without header and trailer bits between the pieces.
    if (ir)
        return fnGetEndIR() == PAUSE_IR && fnGetHIR() == 0 && fnGetTIR() == 0;
    return fnGetEndDR() == PAUSE_DR && fnGetHDR() == 0 && fnGetTDR() == 0;
}

int SvfSink::Shift(const char* name, bool ir, int bits, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    std::string out;
    if (!SplitIsSafe(name, ir, bits)) {
        AppendStatement(out, name, bits, tdi, tdo, mask);
        return Emit(out);
    }
    // The first statement carries the lowest bits, the ones shifted first.
    long offset = 0;
    for (int remaining = bits; remaining > 0; remaining -= m_maxSize) {
        const int c = std::min(remaining, m_maxSize);
        const auto t = SliceRow(tdi, offset, c);
        const auto o = SliceRow(tdo, offset, c);
        const auto m = SliceRow(mask, offset, c);
        out.clear();
        AppendStatement(out, name, c, t.get(), o.get(), m.get());
        if (const int r = Emit(out); r != kSvpOk)
            return r;
        offset += m_maxSize / 8;
    }
    return kSvpOk;
}

// The mask of a compare: without one, every bit is compared live, and a
// player would keep the last MASK given instead, so it is written whole.
std::unique_ptr<BByteBuffer> SvfSink::WholeMask(bool compares, int bits, const BByteBuffer* tdo,
                                                const BByteBuffer* mask)
{
    if (!compares || !tdo || mask)
        return nullptr;
    return FilledRow(bits, 0xFF);
}

Outcome SvfSink::Scan(const ScanRequest& scan)
{
    if (!scan.tdi)
        return kSvpFailed;
    if (scan.kind == ScanKind::SDRwDMASK && !scan.mask)
        return kSvpOk; // nothing to write without the DMASK
    const char* name = ScanName(scan.kind);
    // What a read keeps without a mask has no expected value: written as
    // TDO, a player would compare the bits with the zeros it started from.
    if (!scan.Compares() && !scan.mask)
        return Shift(name, !scan.IsDR(), scan.bits, scan.tdi, nullptr, nullptr);
    const auto whole = WholeMask(scan.Compares(), scan.bits, scan.tdo, scan.mask);
    return Shift(name, !scan.IsDR(), scan.bits, scan.tdi, scan.tdo, whole ? whole.get() : scan.mask);
}

Outcome SvfSink::LoopScan(const ScanRequest& scan)
{
    if (!scan.tdi)
        return kSvpFailed;
    const std::string comment = "! Test for the completed status. Match means pass.\n"
                                "! Loop back to the LDELAY line if not match and loop count less than " +
                                std::to_string(m_port.loopCountMax) + ".\n";
    if (const int r = Emit(comment); r != kSvpOk)
        return r;
    const auto whole = WholeMask(true, scan.bits, scan.tdo, scan.mask);
    return Shift("LSDR", false, scan.bits, scan.tdi, scan.tdo, whole ? whole.get() : scan.mask);
}

Outcome SvfSink::I2C(I2CCondition condition)
{
    switch (condition) {
    case I2CCondition::Start: return Emit("I2C_START;\n");
    case I2CCondition::ReStart: return Emit("I2C_RESTART;\n");
    case I2CCondition::Stop: return Emit("I2C_STOP;\n");
    }
    return kSvpRefused;
}

Outcome SvfSink::Register(ChainRegister reg, int bits, BByteBuffer* data)
{
    std::string out = RegisterName(reg);
    out += '\t';
    out += std::to_string(bits);
    // Without data the engine shifts its default bits (ones into an
    // instruction register, zeros into a data register), and a player would
    // shift the last TDI given instead, or refuse a new length without one.
    std::unique_ptr<BByteBuffer> fill;
    if (!data && bits > 0 && reg != ChainRegister::UHDR)
        fill = FilledRow(bits, reg == ChainRegister::HIR || reg == ChainRegister::TIR ? 0xFF : 0x00);
    if (const BByteBuffer* row = data ? data : fill.get()) {
        out += "\tTDI(";
        AppendDataRow(out, bits, row);
        out += ')';
    }
    out += ";\n";
    const int r = Emit(out);
    if (r != kSvpOk)
        return r;
    // The engine keeps the file's values; UHDR leaves them.
    if (reg != ChainRegister::UHDR)
        SetEngineRegister(reg, bits, data);
    return kSvpOk;
}

Outcome SvfSink::EndState(bool ir, eStates state)
{
    if (!Stable(state))
        return kSvpRefused;
    const int r = Emit(std::string(ir ? "ENDIR\t" : "ENDDR\t") + StateName(state) + ";\n");
    if (r != kSvpOk)
        return r;
    SetEngineEndState(ir, state);
    return kSvpOk;
}

Outcome SvfSink::Frequency(float hertz)
{
    if (!(hertz > 0.0f) || !std::isfinite(hertz))
        return kSvpRefused;
    const std::string line = "FREQUENCY\t" + base::FormatExponent(hertz) + " HZ;\n";
    return Emit(m_revD ? "! " + line : line);
}

Outcome SvfSink::LoopCountMax(int count)
{
    const std::string n = std::to_string(count);
    return Emit("! Set the maximum loop count to " + n + ".\nLCOUNT\t" + n + ";\n");
}

Outcome SvfSink::DelayStatement(const char* keyword, bool withComment, eStates state, int tck, float ms)
{
    if (state != STATE_UNDEFINED && Nameless(state))
        return kSvpRefused;
    const std::string name = StateName(state);
    std::string out;
    if (withComment) {
        out = "! Step to " + name;
        if (tck >= 1 && ms > 0)
            out += " give " + std::to_string(tck) + " clocks and wait for " + Seconds(ms, false) + " SEC.\n";
        else if (tck >= 1)
            out += " and give " + std::to_string(tck) + " clocks.\n";
        else if (ms > 0)
            out += " and wait for " + Seconds(ms, false) + " SEC.\n";
        else
            out += ".\n";
    }
    out += keyword;
    out += '\t';
    out += name;
    AppendWait(out, tck, ms); // with neither: the move to the state alone
    return Emit(out);
}

Outcome SvfSink::LoopDelay(eStates state, int tck, float ms)
{
    return DelayStatement("LDELAY", true, state, tck, ms);
}

Outcome SvfSink::ByteModeLoopDelay(eStates state, int tck, float ms)
{
    return DelayStatement("BDELAY", false, state, tck, ms);
}

Outcome SvfSink::BeginLoop(int count)
{
    return Emit("LOOP " + std::to_string(count) + " ;\n");
}

Outcome SvfSink::EndLoop()
{
    return Emit("ENDLOOP ;\n");
}

Outcome SvfSink::Pin(ePinName pin, eSignal signal, bool asComment)
{
    const std::string word = SignalWord(signal);
    switch (pin) {
    case PIN_TDI: return Emit("!TDI\t" + word + ";\n");
    case PIN_TDO: return Emit("!TDO\t" + word + ";\n");
    case PIN_TMS: return Emit("!TMS\t" + word + ";\n");
    case PIN_TCK: return Emit("!TCK\t" + word + ";\n");
    case PIN_CABLE_EN: return Emit("!CableEN\t" + word + ";\n");
    case PIN_TRST: return Direct(DirectPin::TRST, signal);
    case PIN_QOREN: {
        if (signal != HIGH && signal != LOW)
            return kSvpOk;
        const std::string line = std::string("QOREN\t") + (signal == HIGH ? "HIGH" : "LOW") + ";\n";
        return Emit(asComment ? "!" + line : line);
    }
    default: {
        const int r = Emit("!Error: Unknown Pin;\n");
        return r == kSvpOk ? kSvpRefused : r;
    }
    }
}

Outcome SvfSink::Direct(DirectPin pin, eSignal signal)
{
    if (pin != DirectPin::TRST)
        return std::nullopt;
    const char* word = SignalWord(signal);
    if (!*word)
        return kSvpRefused; // "TRST;" has no meaning
    // SVF has no don't-care level for TRST: the line stays as a note.
    if (signal == DONTCARE)
        return Emit(std::string("!TRST\t") + word + ";\n");
    return Emit(std::string("TRST\t") + word + ";\n");
}

Outcome SvfSink::State(eStates state)
{
    if (!Stable(state))
        return kSvpRefused;
    return Emit(std::string("STATE\t") + StateName(state) + ";\n");
}

Outcome SvfSink::InitWrapState(eStates state)
{
    if (fnGetSlaveSPISupport())
        return kSvpOk;
    return State(state);
}

Outcome SvfSink::RunTest(eStates state, int tck, float ms)
{
    if (!Stable(state))
        return kSvpRefused;
    // A RUNTEST needs a count or a time; without either it is the move.
    std::string out;
    if (WaitsAtAll(tck, ms)) {
        out = std::string("RUNTEST\t") + StateName(state);
        AppendWait(out, tck, ms);
    } else {
        out = std::string("STATE\t") + StateName(state) + ";\n";
    }
    const int r = Emit(out);
    if (r == kSvpOk)
        m_port.runTestState = state;
    return r;
}

Outcome SvfSink::Comment(CommentKind kind, const char* text)
{
    if (!m_port.writeComments)
        return std::nullopt;
    const std::vector<std::string> pieces = CommentPieces(text);
    std::string out;
    switch (kind) {
    case CommentKind::LOG:
        for (const std::string& piece : pieces)
            out += CommentLines(piece);
        break;
    case CommentKind::SVF:
        out = "\n\n";
        for (const std::string& piece : pieces)
            out += CommentLines(piece);
        out += '\n';
        break;
    case CommentKind::SVFWithQuote:
        out = "\n\n";
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i + 1 < pieces.size()) {
                out += CommentLines(pieces[i]);
                continue;
            }
            // The rest after the last cut: every line marked.
            for (const std::string& line : TrimmedLines(pieces[i]))
                out += "! " + line + "\n";
        }
        out += '\n';
        break;
    }
    return Emit(out);
}

Outcome SvfSink::Lvds(const char* text)
{
    return Emit(std::string(text) + "\n");
}

} // namespace svpport
