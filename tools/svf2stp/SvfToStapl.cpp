#include "tools/svf2stp/SvfToStapl.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "algorithm/SvpPort.h"
#include "base/BByteBuffer.h"
#include "base/SameFile.h"
#include "base/SvfStatements.h"
#include "base/WholeFile.h"
#include "platform/jtag/TapGraph.h"
#include "platform/filewriter/AtomicFile.h"
#include "svfplayer/SvfFile.h"
#include "svfplayer/SvfPlayer.h"

namespace svf2stp {

namespace {

using platform::jtag::NextTapState;
using platform::jtag::ShortestPath;
using platform::jtag::TapState;
using svfplayer::ScanBit;
using svfplayer::ScanBits;
using svfplayer::SetScanBit;
using Path = std::vector<TapState>;

bool Stable(TapState s)
{
    return s == TapState::TestLogicReset || s == TapState::RunTestIdle || s == TapState::PauseDR ||
           s == TapState::PauseIR;
}

eStates StableState(TapState s)
{
    switch (s) {
    case TapState::TestLogicReset: return RESET;
    case TapState::RunTestIdle: return IDLE;
    case TapState::PauseDR: return PAUSE_DR;
    case TapState::PauseIR: return PAUSE_IR;
    default: return STATE_UNDEFINED;
    }
}

// The STAPL names of the sixteen states, in TapState order.
const char* StaplName(TapState s)
{
    static const char* const kNames[] = {"RESET",   "IDLE",    "DRSELECT", "DRCAPTURE", "DRSHIFT",   "DREXIT1",
                                         "DRPAUSE", "DREXIT2", "DRUPDATE", "IRSELECT",  "IRCAPTURE", "IRSHIFT",
                                         "IREXIT1", "IRPAUSE", "IREXIT2",  "IRUPDATE"};
    return kNames[static_cast<int>(s)];
}

// The states one TMS sequence passes, in a fixed array: the moves are
// matched at every scan, which must not cost an allocation.
struct Steps {
    TapState state[32];
    std::size_t count = 0;
    std::size_t size() const { return count; }
    TapState operator[](std::size_t i) const { return state[i]; }
};

Steps StatesOf(TapState from, platform::jtag::TmsPath tms)
{
    Steps steps;
    for (int i = 0; i < tms.clocks && i < 32; ++i) {
        from = NextTapState(from, (tms.pattern >> i) & 1);
        steps.state[steps.count++] = from;
    }
    return steps;
}

// The states of the shortest walk between two states, worked out once for
// each pair: every scan asks for two of them.
const Steps& Walk(TapState from, TapState to)
{
    static const std::array<std::array<Steps, 16>, 16> kWalks = [] {
        std::array<std::array<Steps, 16>, 16> walks{};
        for (int f = 0; f < 16; ++f)
            for (int t = 0; t < 16; ++t)
                walks[f][t] = StatesOf(static_cast<TapState>(f), ShortestPath(static_cast<TapState>(f), static_cast<TapState>(t)));
        return walks;
    }();
    return kWalks[static_cast<std::size_t>(from)][static_cast<std::size_t>(to)];
}

// The states in which a clock does something to a device: the others
// (selects, exits, pauses) only lead on.
bool Acts(TapState s)
{
    switch (s) {
    case TapState::TestLogicReset:
    case TapState::RunTestIdle:
    case TapState::CaptureDR:
    case TapState::UpdateDR:
    case TapState::CaptureIR:
    case TapState::UpdateIR:
    case TapState::ShiftDR:
    case TapState::ShiftIR: return true;
    default: return false;
    }
}

// Two walks between the same states that do the same to every device.
bool SameEffect(const Path& a, std::size_t aFrom, std::size_t aTo, const Steps& b)
{
    std::size_t j = 0;
    for (std::size_t i = aFrom; i < aTo; ++i) {
        if (!Acts(a[i]))
            continue;
        while (j < b.size() && !Acts(b[j]))
            ++j;
        if (j == b.size() || b[j] != a[i])
            return false;
        ++j;
    }
    while (j < b.size() && !Acts(b[j]))
        ++j;
    return j == b.size();
}

// The byte with its bits in the other order.
constexpr std::array<uint8_t, 256> kReversed = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k)
            if (b & (1 << k))
                table[static_cast<std::size_t>(b)] |= static_cast<uint8_t>(0x80 >> k);
    return table;
}();

// The longest scan the writer spells in one statement; a longer one it may
// write in pieces.
constexpr int kPlainScan = 64000;

// A scan value of the player in the STAPL writer's row order: the most
// significant byte first, bit 0 (the first shifted) in the last byte's bit
// 0. The player keeps bit 0 in the first byte's top bit, so each byte is
// the player's byte reversed. `row` and `bytes` are reused from scan to
// scan.
void Row(const ScanBits& bits, int n, BByteBuffer& row, std::vector<uint8_t>& bytes)
{
    const std::size_t count = static_cast<std::size_t>(n + 7) / 8;
    bytes.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        uint8_t b = bits[k];
        if (k == count - 1 && n % 8)
            b &= static_cast<uint8_t>(0xFF << (8 - n % 8));
        bytes[count - 1 - k] = kReversed[b];
    }
    row.ClearBuffer();
    bkit::AppendBytes(&row, bytes.data(), bytes.size());
}

// Copies n bits from `from` (bit 0 first, as the player keeps them) to bit
// `at` on of `to`, or ones where `from` is null; whole bytes at once where
// the bits start on a byte.
void CopyBits(uint8_t* to, int at, const uint8_t* from, int n)
{
    int i = 0;
    if (at % 8 == 0) {
        const std::size_t whole = static_cast<std::size_t>(n / 8);
        if (from)
            std::memmove(to + at / 8, from, whole);
        else
            std::memset(to + at / 8, 0xFF, whole);
        i = static_cast<int>(whole * 8);
    }
    for (; i < n; ++i)
        SetScanBit(to, at + i, from ? ScanBit(from, i) : 1);
}

// Whether any of the first n bits is set (null: all are).
bool AnySet(const uint8_t* bits, int n)
{
    if (!bits)
        return n > 0;
    for (int k = 0; k < n / 8; ++k)
        if (bits[k])
            return true;
    for (int i = n / 8 * 8; i < n; ++i)
        if (ScanBit(bits, i))
            return true;
    return false;
}

// The two hex digits of each byte with its bits in the other order.
constexpr std::array<std::array<char, 2>, 256> kReversedDigits = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> table{};
    for (std::size_t b = 0; b < 256; ++b)
        table[b] = {digits[kReversed[b] >> 4], digits[kReversed[b] & 0x0F]};
    return table;
}();

// A scan row as the writer spells it, from `at` on: hex digits, the most
// significant first, a top byte of one to four bits as one digit, and a
// line break after every forty bytes that are not the last. The end of the
// digits.
char* SpellRow(const ScanBits& bits, int n, char* at)
{
    const std::size_t count = static_cast<std::size_t>(n + 7) / 8;
    if (count == 0)
        return at;
    const int top = n % 8;
    // The row's byte k is the player's byte count-1-k, its bits reversed;
    // the top byte holds only the scan's own bits.
    const uint8_t* from = bits.data() + count - 1;
    {
        const uint8_t b = top ? static_cast<uint8_t>(*from & (0xFF << (8 - top))) : *from;
        const std::array<char, 2>& d = kReversedDigits[b];
        if (top >= 1 && top <= 4) {
            *at++ = d[1];
        } else {
            *at++ = d[0];
            *at++ = d[1];
        }
    }
    if (count <= 40) {
        for (std::size_t k = 1; k < count; ++k, at += 2)
            std::memcpy(at, kReversedDigits[*--from].data(), 2);
        return at;
    }
    for (std::size_t k = 1; k < count;) {
        if (k % 40 == 0)
            at = std::copy_n("\r\n\t\t\t ", 6, at);
        const std::size_t stop = std::min(count, k - k % 40 + 40);
        for (; k < stop; ++k) {
            std::memcpy(at, kReversedDigits[*--from].data(), 2);
            at += 2;
        }
    }
    return at;
}

// One scan as the chain sees it: header, body and trailer bits together.
struct Scan {
    bool ir = false;
    int bits = 0;
    ScanBits tdi, expected, mask;
    bool compares = false;
    bool shifted = false; // the last bit has left the shift state
    int line = 0;

    // A new scan, keeping the storage of the last.
    void Start(bool isIr)
    {
        ir = isIr;
        bits = 0;
        tdi.clear();
        expected.clear();
        mask.clear();
        compares = false;
        shifted = false;
        line = 0;
    }

    void Append(const svfplayer::ShiftRequest& r)
    {
        if (bits == 0) {
            First(r);
            return;
        }
        const int at = bits;
        bits += r.bits;
        for (ScanBits* v : {&tdi, &expected, &mask})
            v->resize(svfplayer::ScanBytes(bits), 0);
        CopyBits(tdi.data(), at, r.tdi, r.bits);
        if (!r.expected)
            return;
        CopyBits(expected.data(), at, r.expected, r.bits);
        CopyBits(mask.data(), at, r.mask, r.bits);
        compares = compares || AnySet(r.mask, r.bits);
    }

    // The first shift of the scan, the usual one: its bytes copied whole
    // (ones where it gives none), the bits after its last left clear.
    void First(const svfplayer::ShiftRequest& r)
    {
        bits = r.bits;
        // The storage holds more bytes than the bits fill: those stay clear.
        const std::size_t n = svfplayer::ScanBytes(bits);
        const std::size_t used = static_cast<std::size_t>(bits + 7) / 8;
        const auto copy = [&](ScanBits& v, const uint8_t* from) {
            v.assign(n, 0);
            if (used == 0)
                return;
            if (from)
                std::memcpy(v.data(), from, used);
            else
                std::memset(v.data(), 0xFF, used);
            if (bits % 8)
                v[used - 1] &= static_cast<uint8_t>(0xFF << (8 - bits % 8));
        };
        copy(tdi, r.tdi);
        if (!r.expected) {
            expected.assign(n, 0);
            mask.assign(n, 0);
            return;
        }
        copy(expected, r.expected);
        copy(mask, r.mask);
        compares = AnySet(r.mask, r.bits);
    }
};

// The player's port that writes STAPL: it follows the TAP through every
// clock the player gives and writes each stretch of moves once it knows
// where the stretch ends, as STAPL moves that do the same to the chain.
class StaplPort final : public svfplayer::PlayerPort {
public:
    StaplPort(SvpPort& writer, bool comments) : m_writer(writer), m_comments(comments) {}
    void SetPlayer(const svfplayer::SvfPlayer* player) { m_player = player; }

    // The first move or shift without a STAPL form: its message and line.
    const std::string& Error() const { return m_error; }
    int ErrorLine() const { return m_errorLine; }
    // The first failed write of the STAPL file.
    int WriteResult() const { return m_writeResult; }

    void SetPins(uint8_t mask, int level) override
    {
        if (mask & svfplayer::kPinTms)
            m_tms = level != 0;
        if (mask & svfplayer::kPinTrst)
            m_trstHeld = level == 0;
    }
    void TckPulse() override { Step(m_tms, 1); }
    void WalkTms(const uint8_t* tms, int count) override
    {
        int i = 0;
        // The clocks that move the TAP on, one after another: only followed.
        if (m_tap && m_error.empty() && !(m_stay > 0 && m_path.empty())) {
            TapState tap = *m_tap;
            for (; i < count; ++i) {
                const bool high = tms[i] != 0;
                const TapState next = NextTapState(tap, high);
                if (next == tap)
                    break;
                m_tms = high;
                m_path.push_back(next);
                tap = next;
            }
            m_tap = tap;
        }
        for (; i < count; ++i) {
            m_tms = tms[i] != 0;
            Step(m_tms, 1);
        }
    }
    void ClockN(int count) override { Step(m_tms, count); }
    void WaitMs(int ms) override
    {
        if (ms <= 0 || !Settle())
            return;
        Wait(0, static_cast<long long>(ms) * 1000);
    }
    void Shift(const svfplayer::ShiftRequest& r) override;
    void Comment(const char* text) override
    {
        if (m_comments && Settle())
            Put(Writer().WriteSTAPLComment(text, true));
    }
    void SetFrequency(float kHz) override
    {
        PlayerPort::SetFrequency(kHz);
        if (kHz != m_writtenKHz && Settle()) {
            m_writtenKHz = kHz;
            Put(Writer().SetFrequency(kHz * 1000.0f));
        }
    }
    // The end of the play: the moves still open are written.
    void Flush() override
    {
        Settle();
        Drain();
    }
    // The text gathered so far goes to the writer.
    void Drain()
    {
        if (m_batch.empty())
            return;
        Put(m_writer.WriteSTAPLData(m_batch.c_str()));
        m_batch.clear();
    }

private:
    bool Failed() const { return !m_error.empty(); }
    void Fail(const std::string& text)
    {
        if (Failed())
            return;
        m_error = text;
        m_errorLine = m_player ? m_player->LineNumber() : 0;
    }
    void Put(int result)
    {
        if (result != kSvpOk && m_writeResult == kSvpOk)
            m_writeResult = result;
    }
    // The writer, once the text gathered before has reached it.
    SvpPort& Writer()
    {
        Drain();
        return m_writer;
    }
    // Plain statements are gathered and given to the writer a large piece
    // at a time, their line ends already as the file has them: the writer's
    // own work on each statement costs more than the statement.
    void Text(std::string_view text)
    {
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) {
                m_batch.append(text.substr(at));
                break;
            }
            m_batch.append(text.substr(at, end - at)).append("\r\n");
            at = end + 1;
        }
        Gathered();
    }
    void Gathered()
    {
        if (m_batch.size() >= kBatch)
            Drain();
    }
    static constexpr std::size_t kBatch = std::size_t{1} << 16;

    // One clock that moves the TAP on, the usual step, here; the rest (the
    // reset, waits, a wait's clocks to write first) in StepOn.
    void Step(bool tms, long long count)
    {
        if (count == 1 && m_tap && m_error.empty() && !(m_stay > 0 && m_path.empty())) {
            const TapState next = NextTapState(*m_tap, tms);
            if (next != *m_tap) {
                m_path.push_back(next);
                m_tap = next;
                return;
            }
        }
        StepOn(tms, count);
    }
    void StepOn(bool tms, long long count);
    // Writes the open moves and the scan in hand: the TAP must stand in a
    // stable state. False when it does not (the conversion fails).
    bool WriteOpen();
    // The same, and the clocks kept after them.
    bool Settle();
    // Writes the moves path[0, to) from where the program stands, `to`
    // leading to a stable state.
    void WriteMoves(std::size_t to);
    void WriteScan(TapState stop);
    void Wait(long long clocks, long long us);
    void Clocks();

    SvpPort& m_writer;
    bool m_comments;
    const svfplayer::SvfPlayer* m_player = nullptr;
    std::string m_error;
    int m_errorLine = 0;
    int m_writeResult = kSvpOk;

    bool m_tms = false;
    bool m_trstHeld = false;
    // Where the TAP is, once five clocks with TMS high have put it in a
    // known state; how many such clocks were given before.
    std::optional<TapState> m_tap;
    int m_resetClocks = 0;
    // Where the program's TAP stands: a stable state, or the Exit1 of the
    // scan in hand, which is written once its stop state is known.
    TapState m_program = TapState::TestLogicReset;
    bool m_programKnown = false;
    // The scan shifting, or shifted and not yet written (null: none), in
    // storage that every scan reuses.
    Scan* m_scan = nullptr;
    Scan m_scanStore;
    // The rows of the scan being written, reused likewise.
    BByteBuffer m_rows[3];
    std::vector<uint8_t> m_rowBytes;
    std::string m_text;
    std::string m_batch;
    // The states passed since m_program, and the clocks kept in it after them.
    Path m_path;
    long long m_stay = 0;
    // The way in and way out of the last scan of each register, and what
    // was found for them (kept in storage of their own: no allocation).
    struct Entry {
        bool known = false;
        TapState shift = TapState::ShiftDR;
        bool fromProgram = false;
        TapState program = TapState::TestLogicReset;
        Path path;
        std::optional<std::size_t> from;
    } m_lastEntry[2];
    struct Exit {
        bool known = false;
        TapState exit = TapState::TestLogicReset;
        std::size_t to = 0;
        Path path;
        std::size_t stop = 0;
    } m_lastExit[2];
    // DRSTOP and IRSTOP as the program has them.
    TapState m_stop[2] = {TapState::RunTestIdle, TapState::RunTestIdle};
    float m_writtenKHz = -1;
};

void StaplPort::StepOn(bool tms, long long count)
{
    if (Failed() || count <= 0)
        return;
    if (!m_tap) {
        // The first move is the reset the player starts with.
        if (!tms) {
            Fail("a clock with TMS low before the TAP was reset");
            return;
        }
        m_resetClocks += static_cast<int>(std::min<long long>(count, 5));
        if (m_resetClocks >= 5) {
            m_tap = TapState::TestLogicReset;
            m_path.push_back(TapState::TestLogicReset);
        }
        return;
    }
    const TapState next = NextTapState(*m_tap, tms);
    if (next != *m_tap) {
        if (m_stay > 0 && m_path.empty())
            Clocks();
        m_path.push_back(next);
        m_tap = next;
        if (--count == 0)
            return;
    }
    // Clocks that keep the TAP where it is: a wait in that state.
    if (*m_tap == TapState::ShiftDR || *m_tap == TapState::ShiftIR) {
        Fail("clocks in a shift state outside a scan");
        return;
    }
    if (!WriteOpen())
        return;
    m_stay += count;
}

void StaplPort::Shift(const svfplayer::ShiftRequest& r)
{
    if (Failed())
        return;
    if (r.received) {
        // The scan reads what it expects, so the play goes on as on a
        // board that passes: the STAPL program makes the compare.
        CopyBits(r.received, 0, r.expected ? r.expected : r.tdi, r.bits);
    }
    if (m_trstHeld) {
        Fail("a scan while TRST holds the TAP in reset");
        return;
    }
    const TapState shift = m_tap ? *m_tap : TapState::TestLogicReset;
    if (!m_tap || (shift != TapState::ShiftDR && shift != TapState::ShiftIR)) {
        Fail("a shift outside Shift-DR and Shift-IR");
        return;
    }
    const bool ir = shift == TapState::ShiftIR;
    if (!m_path.empty()) {
        // A new scan: the program scans from the earliest stable state from
        // which its own entry does what the player's moves did.
        const bool fromProgram = !m_scan && m_programKnown;
        std::optional<std::size_t> from; // moves path[0, from) come first
        // Scans mostly enter as the one before: the answer is kept for it.
        Entry& last = m_lastEntry[ir ? 1 : 0];
        if (last.known && last.shift == shift && last.fromProgram == fromProgram &&
            (!fromProgram || last.program == m_program) && last.path == m_path) {
            from = last.from;
        } else {
            if (fromProgram && SameEffect(m_path, 0, m_path.size(), Walk(m_program, shift)))
                from = 0;
            for (std::size_t i = 0; !from && i + 1 < m_path.size(); ++i)
                if (Stable(m_path[i]) && SameEffect(m_path, i + 1, m_path.size(), Walk(m_path[i], shift)))
                    from = i + 1;
            last.known = true;
            last.shift = shift;
            last.fromProgram = fromProgram;
            last.program = m_program;
            last.path.assign(m_path.begin(), m_path.end());
            last.from = from;
        }
        if (!from) {
            Fail("a scan entered through states that STAPL cannot name");
            return;
        }
        m_path.resize(*from);
        if (!Settle())
            return;
        m_scanStore.Start(ir);
        m_scan = &m_scanStore;
    } else if (!m_scan || m_scan->ir != ir) {
        Fail("a shift outside a scan");
        return;
    }
    m_scan->Append(r);
    if (m_player)
        m_scan->line = m_player->LineNumber();
    if (r.exitOnLast) {
        m_tap = ir ? TapState::Exit1IR : TapState::Exit1DR;
        m_program = *m_tap;
        m_scan->shifted = true;
    }
}

bool StaplPort::WriteOpen()
{
    if (Failed())
        return false;
    if (m_scan && !m_scan->shifted) {
        Fail("a scan that does not leave its shift state");
        return false;
    }
    if (m_path.empty() && !m_scan)
        return true;
    if (m_path.empty() || !Stable(m_path.back())) {
        Fail(std::string("the TAP left in ") + (m_path.empty() ? StaplName(*m_tap) : StaplName(m_path.back())) +
             ", a state STAPL cannot stop in");
        return false;
    }
    WriteMoves(m_path.size());
    return !Failed();
}

bool StaplPort::Settle()
{
    if (!WriteOpen())
        return false;
    Clocks();
    return true;
}

void StaplPort::WriteMoves(std::size_t to)
{
    const TapState target = m_path[to - 1];
    std::size_t from = 0;
    if (m_scan) {
        // The scan stops in the first stable state from which the rest of
        // the moves are the same as the player's.
        const TapState exit = m_program;
        std::size_t stop = to;
        // Scans mostly leave as the one before: the answer is kept for it.
        Exit& last = m_lastExit[m_scan->ir ? 1 : 0];
        if (last.known && last.exit == exit && last.to == to &&
            std::equal(m_path.begin(), m_path.begin() + static_cast<std::ptrdiff_t>(to), last.path.begin(),
                       last.path.end())) {
            stop = last.stop;
        } else {
            if (!SameEffect(m_path, 0, to, Walk(exit, target))) {
                stop = 0;
                while (stop < to &&
                       !(Stable(m_path[stop]) && SameEffect(m_path, 0, stop + 1, Walk(exit, m_path[stop]))))
                    ++stop;
                if (stop == to) {
                    Fail("a scan that leaves its shift state through states STAPL cannot name");
                    return;
                }
                ++stop;
            }
            last.known = true;
            last.exit = exit;
            last.to = to;
            last.path.assign(m_path.begin(), m_path.begin() + static_cast<std::ptrdiff_t>(to));
            last.stop = stop;
        }
        WriteScan(m_path[stop - 1]);
        from = stop;
    }
    if (from < to) {
        const TapState start = m_program;
        if (m_programKnown && SameEffect(m_path, from, to, Walk(start, target))) {
            if (target != start)
                Text(std::string("STATE\t") + StaplName(target) + ";\n");
        } else {
            // Every state the player passed, one clock apart.
            std::string line = "STATE";
            for (std::size_t i = from; i < to; ++i)
                line += std::string(" ") + StaplName(m_path[i]);
            Text(line + ";\n");
        }
        m_program = target;
        m_programKnown = true;
    }
    m_path.erase(m_path.begin(), m_path.begin() + static_cast<std::ptrdiff_t>(to));
}

void StaplPort::WriteScan(TapState stop)
{
    const Scan& scan = *m_scan;
    m_scan = nullptr;
    m_program = stop;
    m_programKnown = true;
    TapState& current = m_stop[scan.ir ? 1 : 0];
    if (stop != current) {
        current = stop;
        Put(scan.ir ? Writer().SetENDIR(StableState(stop)) : Writer().SetENDDR(StableState(stop)));
    }
    if (scan.bits <= kPlainScan) {
        // The writer's plain form of the scan, spelt here into room made
        // for the longest it can be.
        const std::size_t rowBytes = static_cast<std::size_t>(scan.bits + 7) / 8;
        const std::size_t rowRoom = rowBytes * 2 + (rowBytes / 40 + 1) * 6;
        const std::size_t start = m_batch.size();
        m_batch.resize(start + 160 + 3 * rowRoom);
        char* at = m_batch.data() + start;
        const auto put = [&at](std::string_view text) {
            std::memcpy(at, text.data(), text.size());
            at += text.size();
        };
        if (scan.compares) {
            put("SVF_LINE = ");
            at = std::to_chars(at, at + 12, scan.line).ptr;
            put(";\r\n");
        }
        put(scan.ir ? "IRSCAN " : "DRSCAN ");
        at = std::to_chars(at, at + 12, scan.bits).ptr;
        put(", $");
        at = SpellRow(scan.tdi, scan.bits, at);
        if (!scan.compares) {
            put(";\r\n");
        } else {
            put(", COMPARE $");
            at = SpellRow(scan.expected, scan.bits, at);
            put(", $");
            at = SpellRow(scan.mask, scan.bits, at);
            put(", RESULT_0;\r\nIF (!RESULT_0) THEN GOTO FAIL_VERIFY_0;\r\n");
        }
        m_batch.resize(static_cast<std::size_t>(at - m_batch.data()));
        Gathered();
        return;
    }
    Drain();
    BByteBuffer* tdi = &m_rows[0];
    Row(scan.tdi, scan.bits, *tdi, m_rowBytes);
    if (!scan.compares) {
        Put(scan.ir ? m_writer.SIR(scan.bits, tdi, nullptr, nullptr) : m_writer.SDR(scan.bits, tdi, nullptr, nullptr));
        return;
    }
    // The line of the compare, for the failure's message.
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, scan.line).ptr;
    m_text.assign("SVF_LINE = ").append(number, end).append(";\n");
    Put(m_writer.WriteSTAPLData(m_text.c_str()));
    BByteBuffer* expected = &m_rows[1];
    BByteBuffer* mask = &m_rows[2];
    Row(scan.expected, scan.bits, *expected, m_rowBytes);
    Row(scan.mask, scan.bits, *mask, m_rowBytes);
    Put(scan.ir ? m_writer.SIRVerify(scan.bits, tdi, expected, mask)
                : m_writer.SDRVerify(scan.bits, tdi, expected, mask));
}

void StaplPort::Clocks()
{
    if (m_stay <= 0)
        return;
    const long long clocks = m_stay;
    m_stay = 0;
    // Clocks in Test-Logic-Reset do nothing to any device.
    if (m_program != TapState::TestLogicReset)
        Wait(clocks, 0);
}

void StaplPort::Wait(long long clocks, long long us)
{
    const std::string state = StaplName(m_program);
    // A WAIT's own end state is Run-Test/Idle: one elsewhere names its own.
    const std::string end = m_program == TapState::RunTestIdle ? std::string() : ",\t" + state;
    const bool cycles = clocks > 0;
    long long left = cycles ? clocks : us;
    while (left > 0) {
        const long long piece = std::min<long long>(left, INT32_MAX);
        left -= piece;
        Text("WAIT\t" + state + ",\t" + std::to_string(piece) + (cycles ? " CYCLES" : " USEC") + end + ";\n");
    }
}

// What a statement the player plays has no STAPL form for: the suite's own
// loops, retried scans, PROM data, pins, byte-mode and I2C statements, and
// the masks by which the player picks data bits; "" for a statement that
// converts (or one the player refuses itself).
std::string NoStaplForm(const svfplayer::Statement& s)
{
    static constexpr std::string_view kWords[] = {"SIR",   "SDR",   "HIR",     "HDR",   "TIR",       "TDR",
                                                  "ENDIR", "ENDDR", "RUNTEST", "STATE", "FREQUENCY", "TRST"};
    const std::string_view k = s.Keyword();
    // The scans first: nearly every statement is one.
    if (bkit::svfwords::Same(k, "SIR"))
        return {};
    if (!bkit::svfwords::Same(k, "SDR") && !bkit::svfwords::OneOf(k, kWords))
        return bkit::IsSvfStatementWord(k) ? std::string(k) : std::string();
    if (bkit::svfwords::Same(k, "SDR")) {
        // One pass over the words; DMASK is told before CMASK.
        bool dmask = false, cmask = false;
        for (std::size_t i = 1; i < s.Size(); ++i) {
            const std::string_view w = s.Word(i);
            if (w.size() != 5 || s.IsValue(i) || s.IsQuoted(i))
                continue;
            dmask = dmask || bkit::svfwords::Same(w, "DMASK");
            cmask = cmask || bkit::svfwords::Same(w, "CMASK");
        }
        if (dmask)
            return "SDR with DMASK";
        if (cmask)
            return "SDR with CMASK";
    }
    return {};
}

// The program's frame: its action, the variables the scans use, and the
// exits after them.
std::string Head(const std::string& source)
{
    std::string name = source;
    for (char& c : name)
        if (c == '"' || static_cast<unsigned char>(c) < ' ')
            c = '_';
    return std::string("NOTE \"CREATOR\" \"svf2stp\";\n") + "NOTE \"STAPL_VERSION\" \"JESD71\";\n" +
           "NOTE \"SOURCE\" \"" + name + "\";\n" + "ACTION " + kActionName + " = DO_" + kActionName + ";\n\n" +
           "PROCEDURE DO_" + kActionName + ";\n" + "BOOLEAN RESULT_0;\n" + "INTEGER SVF_LINE;\n" + "SVF_LINE = 0;\n";
}

const char* const kTail = "PRINT \"Successful File Execution.\";\n"
                          "EXIT 0;\n\n"
                          "FAIL_VERIFY_0:\n"
                          "PRINT \"Verification Failure at SVF line \", SVF_LINE, \".\";\n"
                          "EXIT 11;\n"
                          "ENDPROC;\n";

// Where the play stopped at a statement without a STAPL form: its line
// and what it is (line 0 where none was met).
struct Refusal {
    int line = 0;
    std::string what;
};

// One play of the file into the port: 0, or the player's failure with its
// message and line. The first statement without a STAPL form stops it
// before it plays, told in `refusal`.
int Play(svfplayer::SvfFile& file, StaplPort& port, std::string& message, int& line, Refusal& refusal)
{
    class Host final : public svfplayer::PlayerHost {
    public:
        Host(const StaplPort& port, Refusal& refusal) : m_port(port), m_refusal(refusal) {}
        void SetPlayer(const svfplayer::SvfPlayer* player) { m_player = player; }
        bool StopRequested() const override { return !m_port.Error().empty(); }
        int Admit(const svfplayer::Statement& s) override
        {
            std::string what = NoStaplForm(s);
            if (what.empty())
                return svfplayer::kPlayOk;
            m_refusal.line = m_player ? m_player->LineNumber() : 0;
            m_refusal.what = std::move(what);
            return svfplayer::kPlayFailed;
        }

    private:
        const StaplPort& m_port;
        Refusal& m_refusal;
        const svfplayer::SvfPlayer* m_player = nullptr;
    } host(port, refusal);
    svfplayer::SvfPlayer player(port, host);
    host.SetPlayer(&player);
    port.SetPlayer(&player);
    svfplayer::PlayOptions options;
    // Comments reach the port, as they reach a tester file's.
    options.vectorMode = true;
    const int rc = player.Play(file, file.Size(), options);
    port.SetPlayer(nullptr);
    if (refusal.line > 0)
        return kNotConverted;
    if (!port.Error().empty()) {
        line = port.ErrorLine();
        message = "cannot convert " + port.Error();
        return kNotConverted;
    }
    if (rc != svfplayer::kPlayOk) {
        line = player.LineNumber();
        message = player.ErrorText().empty() ? "the statement cannot be played" : player.ErrorText();
        return kNotConverted;
    }
    return kConverted;
}

} // namespace

int Convert(const Request& request, std::string& message)
{
    if (bkit::IsSameTarget(request.input, request.output)) {
        message = "the output " + request.output + " is the SVF file itself";
        return kUsage;
    }
    svfplayer::SvfFile file;
    const bkit::WholeFile opened = file.Open(request.input, bkit::kMaxDataFile);
    if (opened != bkit::WholeFile::kRead) {
        message = request.input + " " + bkit::WholeFileProblem(opened, bkit::kMaxDataFile);
        return kInputUnreadable;
    }
    // The program is written beside the output and replaces it only once
    // the whole file has converted.
    platform::AtomicFile target;
    if (!target.OpenForPath(request.output)) {
        message = target.GetError();
        return kOutputFailed;
    }
    SvpPort writer;
    writer.SetSTAPLFilename(target.GetPath().c_str());
    writer.setSTAPLWriteACAFormat(false);
    int written = writer.WriteSTAPL(1);
    if (written == kSvpOk)
        written = writer.WriteSTAPLData(Head(request.input).c_str());
    StaplPort port(writer, request.comments);
    int line = 0;
    Refusal refusal;
    int rc = Play(file, port, message, line, refusal);
    if (refusal.line > 0) {
        message = "line " + std::to_string(refusal.line) + ": " + refusal.what + " has no STAPL form";
        rc = kNotConverted;
    } else if (rc == kNotConverted) {
        message = "line " + std::to_string(line) + ": " + message;
    }
    if (rc != kConverted) {
        writer.WriteSTAPL(0);
        target.Discard();
        return rc;
    }
    port.Drain();
    if (written == kSvpOk)
        written = port.WriteResult();
    if (written == kSvpOk)
        written = writer.WriteSTAPLData(kTail);
    if (written == kSvpOk)
        written = writer.WriteSTAPLCRC();
    const int closed = writer.WriteSTAPL(0);
    if (written != kSvpOk || closed != kSvpOk || !target.Commit()) {
        message = !writer.GetWriteError().empty() ? writer.GetWriteError()
                  : !target.GetError().empty()    ? target.GetError()
                                                  : "cannot write " + request.output;
        target.Discard();
        return kOutputFailed;
    }
    return kConverted;
}

int RunProgram(const std::vector<std::string>& args, const std::function<void(const std::string&)>& print)
{
    Request request;
    bool usage = args.empty();
    for (std::size_t i = 0; i < args.size() && !usage; ++i) {
        const std::string& a = args[i];
        if ((a == "-if" || a == "-of") && i + 1 < args.size())
            (a == "-if" ? request.input : request.output) = args[++i];
        else if (a == "-comment")
            request.comments = true;
        else
            usage = true;
    }
    if (usage || request.input.empty() || request.output.empty()) {
        print("Usage: svf2stp -if <input SVF file> -of <output STAPL file> [-comment]\n"
              "    -comment: the SVF comments become PRINT statements.\n");
        return kUsage;
    }
    std::string message;
    const int rc = Convert(request, message);
    if (rc == kConverted)
        print("svf2stp: " + request.output + " written.\n");
    else
        print("svf2stp: " + request.input + ": " + message + "\n");
    return rc;
}

} // namespace svf2stp
