/*
 * Carries out the calls of a decoded stream in two ways: on the cable, through the engine's global
 * functions, or as lines of a vector file. The cable side keeps no state of its own, so TAP state,
 * end states and padding stay in the engine. The vector side has two modes, fixed at construction:
 * one hands scans, moves and padding to an SVF player that writes through a vector port, the other
 * drives that port's pins itself for the older protocol. In both, padding and end states have to
 * be set before the scan they are meant for. Callers get either one through the two factories at
 * the end.
 */
#include "tkprocessor/PlaySink.h"

#include <string>

#include "base/BByteBuffer.h"
#include "cable/StopAwareWaits.h"
#include "svfplayer/SvfPlayer.h"
#include "svfplayer/VectorPort.h"
#include "tkprocessor/TkeDecoder.h"

namespace tkprocessor {
namespace {

// An empty row still gives a buffer object. In a scan a null pointer therefore means that the
// operand was not given, not that it was empty.
std::unique_ptr<BByteBuffer> Buffer(const SinkBytes& row)
{
    auto buffer = std::make_unique<BByteBuffer>();
    bkit::AppendBytes(buffer.get(), row.data(), row.size());
    return buffer;
}

class CableSink : public PlaySink {
public:
    int Shift(bool dr, bool byteMode, std::uint32_t bits, const SinkBytes& tdi, const SinkBytes* tdo,
              const SinkBytes* mask) override
    {
        // RowOrder gets a bare pointer and the bit count, so it cannot check a length: each
        // operand must hold the bytes that bits calls for.
        auto tdiBuffer = Buffer(tkedecode::RowOrder(tdi.data(), bits));
        std::unique_ptr<BByteBuffer> tdoBuffer, maskBuffer;
        if (tdo)
            tdoBuffer = Buffer(tkedecode::RowOrder(tdo->data(), bits));
        // A mask counts only beside expected data; without tdo it is dropped and the engine gets
        // null for both.
        if (tdo && mask)
            maskBuffer = Buffer(tkedecode::RowOrder(mask->data(), bits));
        // A data scan with expected bits carries both flags, an instruction scan without them
        // carries 0.
        const unsigned short flags = static_cast<unsigned short>((dr ? kScanDR : 0) | (tdo ? kScanCompare : 0));
        const int n = static_cast<int>(bits);
        return byteMode ? jtagShiftByteData(flags, n, tdiBuffer.get(), tdoBuffer.get(), maskBuffer.get())
                        : jtagShiftData(flags, n, tdiBuffer.get(), tdoBuffer.get(), maskBuffer.get());
    }
    eStates State() override { return fnGetCurrentState(); }
    void JumpState(eStates state) override { fnJumpState(state); }
    // A stop cuts a long wait short; the player ends at its next opcode.
    void Clocks(int count) override { cablelink::RunTckUnlessStopped(count); }
    void WaitUs(std::uint64_t us) override
    {
        // The engine's delay is in milliseconds: 1500 us becomes 1.5. Dividing as double keeps the
        // fraction, which an integer division would lose.
        if (us > 0)
            cablelink::DelayUnlessStopped(static_cast<float>(static_cast<double>(us) / 1000.0));
    }
    void SetPin(StreamPin pin, bool high) override
    {
        const eSignal level = high ? HIGH : LOW;
        switch (pin) {
        case StreamPin::kQoren: jtagSetQorEN(level); break;
        case StreamPin::kTms: jtagSetTMS(level); break;
        case StreamPin::kTck: jtagSetTCK(level); break;
        case StreamPin::kTdi: jtagSetTDI(level); break;
        case StreamPin::kTrst: jtagSetTRST(level); break;
        case StreamPin::kTdo: jtagSetTDO(level); break;
        case StreamPin::kCableEnable: jtagSetCableEN(level); break;
        }
        // Runs after each single pin change, whichever pin it was, so changes are not gathered up.
        fnSetBufferAcess();
    }
    void SetEnd(bool dr, eStates state) override { dr ? fnSetEndDR(state) : fnSetEndIR(state); }
    // Tells "bits given" from "count only": with a value the pattern pointer is never null, even
    // for 0 bits, and without one it is null. The pattern points into a local row, so it is valid
    // only during the engine call.
    void SetPadding(Padding which, std::uint32_t bits, const SinkBytes* value) override
    {
        SinkBytes row;
        if (value) {
            row = tkedecode::RowOrder(value->data(), bits);
            row.push_back(0); // never empty: "bits given"
        }
        const unsigned char* pattern = row.empty() ? nullptr : row.data();
        const int n = static_cast<int>(bits);
        switch (which) {
        case Padding::kHir: fnSetHIR(n, pattern, true); break;
        case Padding::kTir: fnSetTIR(n, pattern, true); break;
        case Padding::kHdr: fnSetHDR(n, pattern, true); break;
        case Padding::kTdr: fnSetTDR(n, pattern, true); break;
        }
    }
    void SetFrequency(float kHz) override { fnSetFrequency(kHz); }
    void PollBatch(int tries) override { fnSetLoop(tries); }
    void PollDone(int tries, int total) override
    {
        // A poll that passed at its first try prints nothing.
        if (tries > 1)
            fnPrintNumberLoop(tries, total);
    }
    int Ceo() override { return GetCEOPin(); }
    bool Compares() const override { return true; }
};

// The vector file's player host: it has nobody to tell.
class QuietHost : public svfplayer::PlayerHost {};

// States without a counterpart, the older protocol's among them, become kUnknown, which JumpState
// takes as "no move".
int PlayerStateOf(eStates state)
{
    switch (state) {
    case RESET: return svfplayer::kReset;
    case IDLE: return svfplayer::kIdle;
    case PAUSE_IR: return svfplayer::kIrPause;
    case PAUSE_DR: return svfplayer::kDrPause;
    case SHIFT_IR: return svfplayer::kIrShift;
    case SHIFT_DR: return svfplayer::kDrShift;
    case CAPTURE_DR: return svfplayer::kDrCapture;
    default: return svfplayer::kUnknown;
    }
}

// The inverse for the same seven states; a player whose state is unknown reports STATE_UNDEFINED.
eStates EngineStateOf(int state)
{
    switch (state) {
    case svfplayer::kReset: return RESET;
    case svfplayer::kIdle: return IDLE;
    case svfplayer::kIrPause: return PAUSE_IR;
    case svfplayer::kDrPause: return PAUSE_DR;
    case svfplayer::kIrShift: return SHIFT_IR;
    case svfplayer::kDrShift: return SHIFT_DR;
    case svfplayer::kDrCapture: return CAPTURE_DR;
    default: return STATE_UNDEFINED;
    }
}

// Any state other than the first three, SHIFT_DR for example, is written as DRPAUSE.
const char* SvfStateName(eStates state)
{
    switch (state) {
    case RESET: return "RESET";
    case IDLE: return "IDLE";
    case PAUSE_IR: return "IRPAUSE";
    default: return "DRPAUSE";
    }
}

// The moves, headers, trailers and end states are the SVF player's: the
// stream's statements become its calls, and its vector port writes the lines.
class VectorSink : public PlaySink {
public:
    VectorSink(std::FILE* out, bool olderProtocol) : m_port(out), m_player(m_port, m_host), m_older(olderProtocol)
    {
        svfplayer::PlayOptions o;
        o.vectorMode = true;
        o.resetAtStart = 0; // the stream drives its own pins and moves
        m_player.Begin(o);
        // Set after Begin, so that the first move or scan starts with the five reset clocks
        // instead of relying on an assumed state.
        m_player.SetState(svfplayer::kUnknown);
    }

    int Shift(bool dr, bool, std::uint32_t bits, const SinkBytes& tdi, const SinkBytes* tdo,
              const SinkBytes* mask) override
    {
        if (m_older)
            return OlderShift(dr, bits, tdi, tdo, mask);
        // A scan needs a known state to start its route from, so an unplaced TAP is reset first.
        if (m_player.State() == svfplayer::kUnknown)
            JumpState(RESET);
        // The player's first argument is true for an instruction scan, hence the negation. Only a
        // negative result is reported, as kCableNoPath.
        const int r = m_player.ShiftScanBits(!dr, static_cast<int>(bits), tdi, tdo, tdo ? mask : nullptr);
        return r < 0 ? kCableNoPath : kCableOk;
    }

    // m_legacy is set by LegacyMove alone, so outside the older protocol the player's state is
    // what counts.
    eStates State() override { return m_legacy != STATE_UNDEFINED ? m_legacy : EngineStateOf(m_player.State()); }

    void JumpState(eStates target) override
    {
        if (m_older) {
            // The older protocol has its three states only.
            if (target == qorIDLE || target == qorEXECUTE || target == qorSHIFT)
                LegacyMove(target);
            return;
        }
        const int to = PlayerStateOf(target);
        if (to == svfplayer::kUnknown)
            return;
        // As on the cable: a move into the state the TAP stands in clocks
        // nothing (no Pause-DR loop through Update-DR), RESET excepted.
        if (to == m_player.State() && target != RESET)
            return;
        // Five clocks with TMS high reach Test-Logic-Reset from any TAP state. A move to IDLE from
        // an unknown state thus writes these first and then goes on from reset; a move to RESET
        // writes them even when already there.
        if (target == RESET || m_player.State() == svfplayer::kUnknown) {
            static const std::uint8_t ones[5] = {1, 1, 1, 1, 1};
            m_port.WalkTms(ones, 5);
            m_player.SetState(svfplayer::kReset);
            if (target == RESET)
                return;
        }
        // The player's own move comes first and counts only if it also landed on the target.
        // Otherwise the route is walked level by level: a route "110" becomes TMS 1, 1, 0. An
        // empty route leaves the recorded state alone.
        if (m_player.MoveToState(to) == svfplayer::kPlayOk && m_player.State() == to)
            return;
        const std::string_view route = svfplayer::SvfPlayer::Route(m_player.State(), to);
        std::uint8_t levels[16] = {};
        const std::size_t n = std::min(route.size(), sizeof levels);
        for (std::size_t i = 0; i < n; ++i)
            levels[i] = route[i] == '1';
        m_port.WalkTms(levels, static_cast<int>(n));
        if (n > 0)
            m_player.SetState(to);
    }

    void Clocks(int count) override { m_port.ClockN(count); }
    void WaitUs(std::uint64_t us) override
    {
        if (us > 0)
            m_port.WaitUs(us);
    }

    void SetPin(StreamPin pin, bool high) override
    {
        switch (pin) {
        case StreamPin::kQoren: m_port.SetPins(svfplayer::kPinQoren, high); break;
        case StreamPin::kTms: m_port.SetPins(svfplayer::kPinTms, high); break;
        case StreamPin::kTck: m_port.SetPins(svfplayer::kPinTck, high); break;
        case StreamPin::kTdi: m_port.SetPins(svfplayer::kPinTdi, high); break;
        case StreamPin::kTrst: m_port.SetPins(svfplayer::kPinTrst, high); break;
        // TDO is the board's, and the cable enable has no column.
        case StreamPin::kTdo:
        case StreamPin::kCableEnable: break;
        }
    }

    // The stored end states are read only by the older protocol's scan; otherwise the player
    // learns them from a statement such as "ENDDR IDLE;".
    void SetEnd(bool dr, eStates state) override
    {
        (dr ? m_endDR : m_endIR) = state;
        if (!m_older)
            Statement(std::string(dr ? "ENDDR " : "ENDIR ") + SvfStateName(state) + ";");
    }

    void SetPadding(Padding which, std::uint32_t bits, const SinkBytes* value) override
    {
        // Kept for OlderShift, which clocks bypass bits around an instruction scan. The older
        // protocol takes no account of data padding.
        if (which == Padding::kHir)
            m_hir = bits;
        else if (which == Padding::kTir)
            m_tir = bits;
        if (m_older)
            return;
        // Indexed by the enum's value, so the names must stay in the order of Padding.
        static const char* const names[] = {"HIR", "TIR", "HDR", "TDR"};
        const bool ir = which == Padding::kHir || which == Padding::kTir;
        std::string text = std::string(names[static_cast<int>(which)]) + " " + std::to_string(bits);
        // Zero bits give a plain "HIR 0;". Without a value, instruction padding is all ones, which
        // selects BYPASS, and data padding is zeros.
        if (bits > 0) {
            // Always with its bits: a header given without them is the
            // register's default, never the bits of an earlier one.
            SinkBytes bytes = value ? *value : SinkBytes((bits + 7) / 8 + 1, ir ? 0xFF : 0x00);
            // Brings a given value to the size used for the default, filling with zeros or
            // cutting: 12 bits take 2 bytes plus 1 spare.
            bytes.resize((bits + 7) / 8 + 1, 0);
            text += " TDI (" + svfplayer::HexText(bytes.data(), static_cast<int>(bits)) + ")";
        }
        Statement(text + ";");
    }

    void SetFrequency(float kHz) override { m_port.SetFrequency(kHz); }
    void PollBatch(int) override {}
    void PollDone(int, int) override {}
    // There is no board to read, so the level is a constant.
    int Ceo() override { return 1; }
    bool Compares() const override { return false; }

private:
    void Statement(const std::string& text) { m_player.PlayText(text, 1); }

    // The older protocol's scan: its bypass instruction for the other
    // devices of an instruction scan, every bit clocked, then the end state.
    int OlderShift(bool dr, std::uint32_t bits, const SinkBytes& tdi, const SinkBytes* tdo, const SinkBytes* mask)
    {
        // Bits go out in the order header, instruction, trailer, and only then comes the end
        // state.
        if (!dr)
            OlderBypass(m_hir);
        svfplayer::ShiftRequest r;
        r.bits = static_cast<int>(bits);
        r.tdi = tdi.data();
        r.expected = tdo ? tdo->data() : nullptr;
        r.mask = tdo && mask ? mask->data() : nullptr;
        m_port.Shift(r);
        if (!dr)
            OlderBypass(m_tir);
        // An end state that was never set, or is not one of the three older states, leaves the TAP
        // where it is.
        JumpState(dr ? m_endDR : m_endIR);
        return kCableOk;
    }

    void OlderBypass(std::uint32_t length)
    {
        static const int kBypass[5] = {0, 1, 1, 1, 0};
        // Whole groups of five only: a length of 10 gives two groups and ten clocks. The pattern
        // reads the same from both ends, so bit order does not matter.
        for (std::uint32_t g = 0; g < length / 5; ++g)
            for (int bit : kBypass) {
                m_port.SetPins(svfplayer::kPinTdi, bit);
                m_port.TckPulse();
            }
    }

    // The older protocol's states: MODE is the TMS pin, SDI the TDI pin.
    void LegacyMove(eStates target)
    {
        // Moving to the current state writes nothing, so a scan whose end state is already reached
        // adds no clocks.
        if (target == m_legacy)
            return;
        if (target == qorIDLE) {
            static const std::uint8_t high[5] = {1, 1, 1, 1, 1};
            m_port.SetPins(svfplayer::kPinTdi, 0);
            m_port.WalkTms(high, 5);
        } else {
            // Execute and shift are both entered by one clock with SDI and MODE high; the recorded
            // state tells them apart.
            static const std::uint8_t one[1] = {1};
            m_port.SetPins(svfplayer::kPinTdi, 1);
            m_port.WalkTms(one, 1);
        }
        // As the cable leaves a move: SDI and MODE low.
        m_port.SetPins(svfplayer::kPinTdi, 0);
        m_port.SetPins(svfplayer::kPinTms, 0);
        m_legacy = target;
    }

    // The player is built on references to the host and the port, so both must be declared before
    // it.
    QuietHost m_host;
    svfplayer::VectorPort m_port;
    svfplayer::SvfPlayer m_player;
    bool m_older;
    // Undefined matches no older state, so the first LegacyMove is always written.
    eStates m_legacy = STATE_UNDEFINED;
    eStates m_endDR = STATE_UNDEFINED, m_endIR = STATE_UNDEFINED;
    std::uint32_t m_hir = 0, m_tir = 0;
};

} // namespace

std::unique_ptr<PlaySink> MakeCableSink()
{
    return std::make_unique<CableSink>();
}

// The vector port writes through out, so the file must stay open as long as the sink is in use.
std::unique_ptr<PlaySink> MakeVectorSink(std::FILE* out, bool olderProtocol)
{
    return std::make_unique<VectorSink>(out, olderProtocol);
}

} // namespace tkprocessor
