/*
 * Plays a TKE stream: Player::Run checks the header and CRC, then walks the opcodes and turns them
 * into calls on a PlaySink. Play (cable) and WriteVectors (tester vector file) each make a sink
 * and meet in PlayInto, which runs one Player per play. Walk and Step handle versions 2.0 to 12.1,
 * Walk10 and Step10 version 1.0; both pairs share the held values, the loop state and the budgets,
 * and send their scans through Player::Scan. A Flow value carries the outcome up through nested
 * blocks, while m_code keeps the reason for a stop. The global functions at the end wrap this for
 * callers that hold a file name or a byte buffer.
 */
#include "tkprocessor/TKProcessor.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/FileDoor.h"
#include "base/TextFormat.h"
#include "base/WholeFile.h"
#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/StopAwareWaits.h"
#include "platform/filewriter/AtomicFile.h"
#include "tkprocessor/PlaySink.h"

namespace tkprocessor {
namespace {

using tkedecode::Bytes;
using tkedecode::Source;
using tkedecode::Tke10Layout;
namespace op = tkedecode::op;
namespace op10 = tkedecode::op10;

// A TKE file larger than this is no stream a player is given.
constexpr std::size_t kMaxFile = std::size_t{1} << 31;
// Repeat blocks and loops inside each other deeper than this are malformed.
constexpr int kMaxDepth = 32;
// The engine counts polling tries in 16 bits.
constexpr int kLoopBatch = 65535;

// What a statement leaves: go on, the block or file ended, or the play ends
// with a code.
enum class Flow { kGoOn, kEnd, kStop };

// The position in the table is the state code of the stream: 0 gives RESET, 1 IDLE, 9 CAPTURE_DR.
// A code of 10 or more, such as 0xFF, gives STATE_UNDEFINED, which the callers take as "no state
// given". Reordering the table changes what the streams mean.
eStates StateOf(unsigned code)
{
    static const eStates states[] = {RESET,   IDLE,       PAUSE_IR, PAUSE_DR, SHIFT_IR,
                                     SHIFT_DR, qorIDLE, qorEXECUTE, qorSHIFT, CAPTURE_DR};
    return code < std::size(states) ? states[code] : STATE_UNDEFINED;
}

// One piece of a scan, in TKE order; a scan cut into pieces is played as one.
struct Piece {
    // An empty tdo means the piece is not compared; an empty mask beside a tdo means every bit of
    // it is. The byte vectors may be longer than the bits need, since the decoders leave a spare
    // byte; JoinedScan::Add cuts them.
    std::uint32_t bits = 0;
    Bytes tdi, tdo, mask;
};

// A scan cut into pieces, joined as the pieces come, so that it holds no
// more than the one scan they make: TDI, and TDO with its mask where a piece
// compares (a piece without TDO is left out of the compare).
struct JoinedScan {
    // Invariant after each Add of a piece with bits: tdi holds (bits + 7) / 8 bytes and what lies
    // past the last bit is zero. tdo and mask are either both unused (anyTdo false) or as long as
    // tdi.
    std::size_t bits = 0;
    Bytes tdi, tdo, mask;
    bool anyTdo = false;
    // False, adding nothing, when the scan would grow past any scan's length.
    bool Add(Piece p);
};

// The items of one scan: each stands once. A field costs the scan's length
// to decode, so a scan that repeated one would cost its length again and
// again for a value that only the last one sets.
class ItemsSeen {
public:
    // Asks and marks in one step, so it must be called once per item read: the first call for an
    // item returns false, the next one true.
    bool Again(unsigned char item)
    {
        const bool again = m_seen[item];
        m_seen[item] = true;
        return again;
    }

private:
    std::bitset<256> m_seen;
};

// The bits of from (or ones, without from) after the first `have` bits of
// to. A piece ends at its last bit: what its last byte holds past it never
// reaches the piece after it.
void AppendBits(Bytes& to, std::size_t& have, const Bytes* from, std::uint32_t bits)
{
    // New bytes come in as zeros and the code below only ORs ones into them. This relies on the
    // bits of `to` past `have` being zero already, which TakeBits and this function both see to.
    to.resize((have + bits + 7) / 8, 0);
    // Bit 0 is the top bit of byte 0, the TKE order. Without `from` the answer is one for each
    // position, which is how an all-ones mask is made.
    const auto bit = [from](std::uint32_t i) { return !from || ((*from)[i / 8] >> (7 - i % 8)) & 1; };
    if (have % 8 == 0) {
        // On a byte boundary the whole bytes are copied and just the tail goes bit by bit. With
        // have = 16 and bits = 20, two bytes land in bytes 2 and 3, and the last four bits fill
        // the upper half of byte 4.
        const std::size_t whole = bits / 8;
        if (from)
            std::copy(from->begin(), from->begin() + static_cast<long>(whole), to.begin() + static_cast<long>(have / 8));
        else
            std::fill(to.begin() + static_cast<long>(have / 8), to.begin() + static_cast<long>(have / 8 + whole), 0xFF);
        for (std::uint32_t i = static_cast<std::uint32_t>(whole * 8); i < bits; ++i)
            if (bit(i))
                to[(have + i) / 8] |= static_cast<unsigned char>(0x80 >> ((have + i) % 8));
    } else {
        // Off a byte boundary each bit finds its own place. With have = 3 and bits = 7 the piece
        // covers positions 3 to 9: its first bit is 0x10 in byte 0, its last 0x40 in byte 1.
        for (std::uint32_t i = 0; i < bits; ++i) {
            const std::size_t at = have + i;
            if (bit(i))
                to[at / 8] |= static_cast<unsigned char>(0x80 >> (at % 8));
        }
    }
    // `have` is the caller's own counter and moves on here. A caller that appends to several
    // vectors from the same start needs a separate counter for each.
    have += bits;
}

// State of one play. It borrows the stream bytes and the sink, so both must outlive it, and it is
// built anew for each play: nothing here resets the held values, budgets or report for a second
// Run.
class Player {
public:
    Player(const unsigned char* data, std::size_t size, const PlayOptions& options, PlaySink& sink)
        : m_file(data, size), m_options(options), m_sink(sink)
    {
    }

    PlayReport Run();

private:
    // ---- messages ----
    void Log(const std::string& text);
    // Records the code, logs the reason and returns kStop, so that a statement can end the play
    // with a single return.
    Flow Stop(int code, const std::string& why);
    Flow Malformed(const Source& src, const char* what);
    Flow Stopped() { return Stop(kTkeStopped, "the play was stopped"); }
    // A stop asked for, or the statement budget spent: the play ends here.
    bool MustStop(Flow& flow);
    // A statement asks for `bits`: true (with the flow that ends the play)
    // when they pass the play's bit budget.
    bool PastBitBudget(std::uint64_t bits, Flow& flow);

    // ---- the cable ----
    Flow Scan(unsigned char kind, const JoinedScan& all, const Source& src);
    int ShiftOnce(bool dr, bool byteMode, std::uint32_t bits, const Bytes& tdi, const Bytes* tdo, const Bytes* mask);
    Flow Poll(std::uint32_t bits, const Bytes& tdi, const Bytes& tdo, const Bytes* mask, const Source& src);
    Flow PollInVectors(std::uint32_t bits, const Bytes& tdi, const Bytes& tdo, const Bytes* mask, const Source& src);
    void LoopDelayStep();
    void Pin(unsigned char which, bool high);
    void MoveTo(eStates state);
    void Wait(std::uint32_t code, bool microseconds);
    void SetPadding(unsigned char opcode, std::uint32_t bits, const Bytes* value);
    Flow CompareFailed(const Source& src);

    // ---- versions 2.0 to 12.1 ----
    Flow Walk(Source& src, int depth);
    Flow Step(Source& src, unsigned char opcode, int depth);
    Flow ShiftStatement(Source& src, unsigned char opcode);
    Flow Register(Source& src, unsigned char opcode);
    Flow RepeatBlock(Source& src, int depth);
    Flow LoopBlock(Source& src, int depth);
    Flow LoopDelay(Source& src);
    Flow ByteDelay(Source& src);
    bool Field(Source& src, std::uint32_t bits, bool compressed, Bytes& value);
    void ShiftRequests(Bytes& value, std::size_t n);
    void Frequency(std::uint32_t code);

    // ---- version 1.0 ----
    Flow Walk10(Source& src, int depth);
    Flow Step10(Source& src, unsigned char opcode, int& next, int depth);
    Flow Shift10(Source& src, unsigned char opcode, int& next);
    bool Number10(Source& src, bool wide, std::uint32_t& value);

    Source m_file;
    PlayOptions m_options;
    // Borrowed; PlayInto's caller owns it.
    PlaySink& m_sink;
    PlayReport m_report;
    // Zero as long as nothing has stopped the play. Run takes a nonzero value as the result, so a
    // path that returns kStop should set it first.
    int m_code = 0; // why the play stopped
    std::uint64_t m_statements = 0;
    // Sums the lengths that scans, headers and trailers declare, before their data is decoded.
    // Statements inside a repeated block or loop count again on each pass.
    std::uint64_t m_bitsAsked = 0;
    bool m_compressed = false;
    // Matters for version 1.0 alone, where it sets the width of some numbers and which opcodes
    // exist.
    Tke10Layout m_layout = Tke10Layout::kTwoByte;

    // Held values in TKE order; each item replaces its own.
    Bytes m_tdi, m_tdo, m_mask;
    // Version 1.0 reads this: until a scan has carried a TDO of its own, Shift10 does not put a
    // scan's TDI in the held TDO's place.
    bool m_tdoHeld = false;
    JoinedScan m_pieces; // a scan cut into pieces, so far
    // Two more flags are used here: 0x0080 asks for a left shift and 0x0100 for a right shift of
    // the next scan's TDI and TDO. ShiftStatement clears both once it has read its items.
    unsigned m_flow = 0;         // flow flags; 0x0002: another piece follows
    unsigned m_leftShift = 0, m_rightShift = 0;
    // Pass number of the running repeat block, from 0. The shift statements multiply their step by
    // it, which makes a value walk from pass to pass.
    unsigned m_repeatIndex = 0;
    // Set by 0x32 and used up by the next 0x33: m_blockSized falls again there, so one size serves
    // one repeat block.
    std::uint32_t m_blockSize = 0;
    bool m_blockSized = false;
    // m_inRepeat also opens the way for a block's fields to take data from m_file (see Field);
    // m_inLoop is there to refuse a loop inside a loop.
    bool m_inRepeat = false, m_inLoop = false;
    int m_loopDepth = 0;      // loops that retry a failed pass
    // Cleared before each pass and set by CompareFailed; the loop reads it after the pass to
    // choose between going on and trying again.
    bool m_passFailed = false; // a compare of the loop's pass failed
    // Polling: tries, and what runs between them.
    int m_loopCount = 0;
    eStates m_delayState = STATE_UNDEFINED;
    std::uint32_t m_delayTck = 0;
    std::uint64_t m_delayUs = 0;
};

// A wait code's microseconds: bit 15 marks milliseconds in its low 15 bits.
std::uint64_t WaitMicros(std::uint32_t code, bool microseconds)
{
    // Worked values: 0x8005 is 5 ms and gives 5000. 0x0005 gives 5 when the caller counts in
    // microseconds and 5000 when it does not. Bits above the low 16 are dropped.
    code &= 0xFFFF;
    if (code & 0x8000)
        return static_cast<std::uint64_t>(code & 0x7FFF) * 1000;
    return microseconds ? code : static_cast<std::uint64_t>(code) * 1000;
}

// The file is opened and closed for each message, so each one is handed over before the play goes
// on and the log is not held open while the engine reports into the same file. Binary mode keeps
// the "\r\n" of the messages as written. If the log cannot be opened the text is dropped and the
// play continues.
void AppendToLog(const std::string& logFile, const std::string& text)
{
    if (logFile.empty())
        return;
    if (std::FILE* f = bkit::OpenForWriting(logFile, "ab", bkit::WritePermit::Log(""))) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

void Player::Log(const std::string& text)
{
    AppendToLog(m_options.logFile, text);
}

Flow Player::Stop(int code, const std::string& why)
{
    m_code = code;
    Log("TKE Player: " + why + "\r\n");
    return Flow::kStop;
}

// Both walkers call this before they act on an opcode, in nested blocks too, so a long loop can
// still be stopped between two statements.
bool Player::MustStop(Flow& flow)
{
    if (cablelink::StopAsked()) {
        flow = Stopped();
        return true;
    }
    // The count moves only when a budget is set. End marks count like statements: a budget of 5
    // lets five opcodes through and ends the play at the sixth.
    if (m_options.statementBudget != 0 && ++m_statements > m_options.statementBudget) {
        flow = Stop(kTkeStopped, "the play ran past its statement budget");
        return true;
    }
    return false;
}

// Callers ask this after they have read a length and before they allocate or decode for it, so
// that a stream is stopped ahead of the work it asks for. A budget of 0 means no limit, and
// reaching the budget exactly is still allowed.
bool Player::PastBitBudget(std::uint64_t bits, Flow& flow)
{
    m_bitsAsked += bits;
    if (m_options.bitBudget == 0 || m_bitsAsked <= m_options.bitBudget)
        return false;
    flow = Stop(kTkeStopped, "the play ran past its bit budget");
    return true;
}

// The position is that of the Source handed in. Inside a repeat block or a sized loop body it
// counts from the start of that block, not from the start of the file.
Flow Player::Malformed(const Source& src, const char* what)
{
    return Stop(kTkeFileError, base::FormatText("file error at byte %zu: %s", src.pos, what));
}

Flow Player::CompareFailed(const Source& src)
{
    // Inside a loop the pass runs on to its end, failed, and the loop decides.
    if (m_loopDepth > 0) {
        // A failed compare inside a loop is a retry and not a failure of the play: failedCompares
        // stays as it is. The loop calls this function again after it has lowered m_loopDepth, and
        // that call counts the failure if no pass succeeded.
        m_passFailed = true;
        ++m_report.retries;
        return Flow::kGoOn;
    }
    ++m_report.failedCompares;
    Log(base::FormatText("TKE Player: TDO compare failed in the statement before byte %zu\r\n", src.pos));
    if (m_options.continueOnError)
        return Flow::kGoOn;
    // Set directly rather than through Stop, because the reason has just been logged.
    m_code = kTkeVerifyFailed;
    return Flow::kStop;
}

// Each shift goes through here, so the report counts every try of a polling scan: three tries of
// 100 bits add 3 scans and 300 bits.
int Player::ShiftOnce(bool dr, bool byteMode, std::uint32_t bits, const Bytes& tdi, const Bytes* tdo,
                      const Bytes* mask)
{
    ++m_report.scans;
    m_report.bits += bits;
    return m_sink.Shift(dr, byteMode, bits, tdi, tdo, mask);
}

// The first piece's bytes become the scan's own, cut at its last bit.
void TakeBits(Bytes& to, Bytes&& from, std::uint32_t bits)
{
    to = std::move(from);
    to.resize((bits + 7) / 8, 0);
    // Clears what the last byte holds past the final bit. For 12 bits the second byte is masked
    // with 0xF0. A remainder means at least one byte is there, so back() has something to return.
    if (bits % 8 != 0)
        to.back() = static_cast<unsigned char>(to.back() & (0xFF00 >> (bits % 8)));
}

// Adds one piece behind those already held. The first one is moved in whole, which spares a copy
// for the common scan of one piece; later ones are appended bit by bit where they do not start on
// a byte.
bool JoinedScan::Add(Piece p)
{
    if (bits + p.bits > tkedecode::kMaxScanBits)
        return false;
    // Kept because AppendBits advances `bits` for the TDI, while TDO and mask must start at the
    // same old position.
    const std::size_t start = bits;
    if (start == 0) {
        TakeBits(tdi, std::move(p.tdi), p.bits);
        bits = p.bits;
        if (!p.tdo.empty()) {
            anyTdo = true;
            TakeBits(tdo, std::move(p.tdo), p.bits);
            // Without a mask of its own the piece is compared in full, so its mask becomes ones
            // for each of its bits.
            if (p.mask.empty()) {
                std::size_t none = 0;
                mask.clear();
                AppendBits(mask, none, nullptr, p.bits);
            } else {
                TakeBits(mask, std::move(p.mask), p.bits);
            }
        }
        return true;
    }
    AppendBits(tdi, bits, &p.tdi, p.bits);
    // TDO and its mask are made once a piece compares: zeros (not compared)
    // for the bits of the pieces without TDO.
    if (p.tdo.empty()) {
        // Keeps TDO and mask as long as TDI. A piece of 8 compared bits followed by 4 bits without
        // TDO gives two bytes each, the second one zero, so that those 4 bits are not compared.
        if (anyTdo) {
            tdo.resize((bits + 7) / 8, 0);
            mask.resize((bits + 7) / 8, 0);
        }
        return true;
    }
    // The first piece with a TDO after some without. If 12 bits came before and this piece has 4,
    // TDO and mask start as two zero bytes and the new bits land at 12 to 15; with no mask given
    // the mask becomes 0x00 0x0F.
    if (!anyTdo) {
        tdo.assign((start + 7) / 8, 0);
        mask.assign((start + 7) / 8, 0);
        anyTdo = true;
    }
    std::size_t haveTdo = start, haveMask = start;
    AppendBits(tdo, haveTdo, &p.tdo, p.bits);
    AppendBits(mask, haveMask, p.mask.empty() ? nullptr : &p.mask, p.bits);
    return true;
}

// Common end of both stream versions: `kind` is always an op:: code, so Shift10 translates its own
// opcodes first. An empty scan is passed over without touching the sink. A negative result is a
// failed compare only if there was a TDO to compare; otherwise it counts as a cable failure.
Flow Player::Scan(unsigned char kind, const JoinedScan& all, const Source& src)
{
    if (all.bits == 0)
        return Flow::kGoOn;
    const bool anyTdo = all.anyTdo;
    const auto bits = static_cast<std::uint32_t>(all.bits);
    // The TDO goes over as it is, perhaps empty; Poll tells from that whether there is anything to
    // wait for.
    if (kind == op::kLsdr)
        return Poll(bits, all.tdi, all.tdo, anyTdo ? &all.mask : nullptr, src);
    const bool dr = kind != op::kSir;
    const int r = ShiftOnce(dr, kind == op::kBsdr, bits, all.tdi, anyTdo ? &all.tdo : nullptr,
                            anyTdo ? &all.mask : nullptr);
    if (r >= 0)
        return Flow::kGoOn;
    if (r == kCableFailed && anyTdo)
        return CompareFailed(src);
    return Stop(kTkeCableError, base::FormatText("the cable failed with %d", r));
}

// The order matters: the clocks and the wait belong to the delay state, so the TAP is moved there
// first. With no state given, both happen in the state the scan left.
void Player::LoopDelayStep()
{
    if (m_delayState != STATE_UNDEFINED && m_delayState != m_sink.State())
        m_sink.JumpState(m_delayState);
    if (m_delayTck > 0)
        m_sink.Clocks(static_cast<int>(m_delayTck));
    m_sink.WaitUs(m_delayUs);
}

// A polling scan: tried until TDO matches, at most the LCOUNT times.
Flow Player::Poll(std::uint32_t bits, const Bytes& tdi, const Bytes& tdo, const Bytes* mask, const Source& src)
{
    // A sink that cannot read TDO back gives no answer to poll for, so the retries are replaced by
    // their waiting time.
    if (!m_sink.Compares())
        return PollInVectors(bits, tdi, tdo, mask, src);
    // Starts as a failed compare, so a loop count of 0 makes no try and the poll ends as failed.
    int last = kCableFailed;
    int tries = 0;
    // The sink is told the number of tries ahead of each batch, and 0 once the polling is over.
    // With a count of 3 and a match on the third try, two delay steps run between the scans and
    // PollDone reports 3 of 3.
    for (int left = m_loopCount; left > 0;) {
        const int batch = std::min(left, kLoopBatch);
        left -= batch;
        m_sink.PollBatch(batch);
        for (int i = 0; i < batch; ++i) {
            ++tries;
            last = ShiftOnce(true, false, bits, tdi, tdo.empty() ? nullptr : &tdo, mask);
            // Only a failed compare is worth another try. A match ends the poll, any other failure
            // would not be cured by waiting, and without a TDO nothing could ever match.
            if (last >= 0 || last != kCableFailed || tdo.empty())
                break;
            LoopDelayStep();
        }
        if (last >= 0 || last != kCableFailed || tdo.empty())
            break;
    }
    // Must run on each way out of the loop, failed ones included, so that the scans after this one
    // are not taken for polling tries.
    m_sink.PollBatch(0);
    if (last >= 0)
        m_sink.PollDone(tries, m_loopCount);
    if (last >= 0)
        return Flow::kGoOn;
    if (last == kCableFailed)
        return CompareFailed(src);
    return Stop(kTkeCableError, base::FormatText("the cable failed with %d", last));
}

// A file that nobody reads back while it is written cannot retry: it waits
// as long as every try but the last would, then strobes the last one.
Flow Player::PollInVectors(std::uint32_t bits, const Bytes& tdi, const Bytes& tdo, const Bytes* mask,
                           const Source& src)
{
    // Starts at 1 because the last try has no delay before its result counts: a loop count of 5
    // gives four delay steps and then the one scan. A scan without TDO waits for nothing and is
    // written at once.
    for (int i = 1; i < m_loopCount && !tdo.empty(); ++i)
        LoopDelayStep();
    // No compare takes place here, so any negative result is a failure of the writing itself and
    // not a retry or a failed compare.
    const int r = ShiftOnce(true, false, bits, tdi, tdo.empty() ? nullptr : &tdo, mask);
    return r >= 0 ? Flow::kGoOn
                  : Stop(kTkeCableError, base::FormatText("the scan before byte %zu failed with %d", src.pos, r));
}

// The writers put the wait's state in front of each wait: a move into the
// state the TAP is in clocks nothing, as the live wait does; RESET is always
// walked into.
void Player::MoveTo(eStates state)
{
    if (state == STATE_UNDEFINED || (state == m_sink.State() && state != RESET))
        return;
    m_sink.JumpState(state);
}

// Takes op:: pin codes, and Step10 passes its op10 pin codes unchanged. The two sets must
// therefore agree, as a code not listed here is ignored without a message.
void Player::Pin(unsigned char which, bool high)
{
    switch (which) {
    case op::kPinQoren: m_sink.SetPin(StreamPin::kQoren, high); break;
    case op::kPinTms: m_sink.SetPin(StreamPin::kTms, high); break;
    case op::kPinTck: m_sink.SetPin(StreamPin::kTck, high); break;
    case op::kPinTdi: m_sink.SetPin(StreamPin::kTdi, high); break;
    case op::kPinTrst: m_sink.SetPin(StreamPin::kTrst, high); break;
    case op::kPinTdo: m_sink.SetPin(StreamPin::kTdo, high); break;
    case op::kPinCableEn: m_sink.SetPin(StreamPin::kCableEnable, high); break;
    default: return;
    }
}

void Player::Wait(std::uint32_t code, bool microseconds)
{
    m_sink.WaitUs(WaitMicros(code, microseconds));
}

// Kilohertz, or megahertz with bit 15; a record of no frequency (0 in
// either unit) keeps the one the play runs at.
void Player::Frequency(std::uint32_t code)
{
    // Worked values: 0x0064 sets 100 kHz, and 0x8019 is 25 MHz and sets 25000 kHz.
    code &= 0xFFFF;
    const std::uint32_t count = code & 0x7FFF;
    if (count != 0)
        m_sink.SetFrequency(code & 0x8000 ? static_cast<float>(count) * 1000.0f : static_cast<float>(count));
}

// Expects an op:: code and treats whatever is not HIR, TIR or HDR as TDR. Step10 therefore maps
// its own opcodes before the call.
void Player::SetPadding(unsigned char opcode, std::uint32_t bits, const Bytes* value)
{
    const Padding which = opcode == op::kHir ? Padding::kHir
                          : opcode == op::kTir ? Padding::kTir
                          : opcode == op::kHdr ? Padding::kHdr
                                               : Padding::kTdr;
    m_sink.SetPadding(which, bits, value);
}

// ---- versions 2.0 to 12.1 ----

// A walking value: the scan's TDI and TDO moved by the pending requests.
void Player::ShiftRequests(Bytes& value, std::size_t n)
{
    // The right shift comes before the left when both are asked for. The flags stay set here
    // because one scan may move both its TDI and its TDO; ShiftStatement clears them after the
    // last item. `n` leaves out the spare byte at the end of the value.
    if (m_flow & 0x0100)
        tkedecode::ApplyShiftRequest(value.data(), n, false, m_rightShift);
    if (m_flow & 0x0080)
        tkedecode::ApplyShiftRequest(value.data(), n, true, m_leftShift);
}

bool Player::Field(Source& src, std::uint32_t bits, bool compressed, Bytes& value)
{
    const std::size_t n = (bits + 7) / 8;
    value.assign(n + 1, 0); // a spare byte: a piece's bits may be cut short
    // Inside a repeat block a field may draw its data from m_file instead of the block. m_file
    // keeps its own position, so while the block is rewound for each pass, the data read from the
    // file moves on. When the statement itself comes from m_file there is no second source.
    Source* escape = m_inRepeat && &src != &m_file ? &m_file : nullptr;
    return tkedecode::DecodeField(src, escape, n, {compressed, false}, value.data());
}

// Runs statements until an end mark, an error or a stop. For a nested block the caller passes a
// Source that covers just that block and turns the kEnd it gets back into kGoOn.
Flow Player::Walk(Source& src, int depth)
{
    for (;;) {
        if (Flow stop = Flow::kGoOn; MustStop(stop))
            return stop;
        // The overrun flag has to be looked at before the opcode, because a byte read past the end
        // is no part of the stream.
        const unsigned char opcode = src.Get();
        if (src.overrun)
            return depth == 0 ? Malformed(src, "the stream ends before 0x7F") : Malformed(src, "a block ends early");
        if (opcode >= 0x80)
            return Malformed(src, "an opcode above 0x7F");
        if (opcode == op::kEndFile || opcode == op::kEndLoop)
            return Flow::kEnd;
        const Flow flow = Step(src, opcode, depth);
        if (flow != Flow::kGoOn)
            return flow;
    }
}

// Plays one statement. Each case must consume its operands exactly, since Walk reads the next byte
// as an opcode; that is also why data of no use here is still read, and why an unknown opcode ends
// the play, its length being unknown.
Flow Player::Step(Source& src, unsigned char opcode, int depth)
{
    std::uint32_t n = 0;
    switch (opcode) {
    case op::kEndDr:
    case op::kEndIr: {
        // 0xFF: no end state given; the engine's stays.
        if (const eStates state = StateOf(src.Get()); state != STATE_UNDEFINED)
            m_sink.SetEnd(opcode == op::kEndDr, state);
        return Flow::kGoOn;
    }
    case op::kTrst:
        // TRST is active low: 0x01 releases it.
        m_sink.SetPin(StreamPin::kTrst, src.Get() == 0x01);
        return Flow::kGoOn;
    case op::kQoren: {
        const unsigned char v = src.Get();
        m_sink.SetPin(StreamPin::kQoren, v == 0x01 || v == 0x1F);
        return Flow::kGoOn;
    }
    case op::kPinQoren:
    case op::kPinTms:
    case op::kPinTck:
    case op::kPinTdi:
    case op::kPinTrst:
    case op::kPinTdo:
    case op::kPinCableEn: Pin(opcode, src.Get() == 0x01); return Flow::kGoOn;
    case op::kHir:
    case op::kTir:
    case op::kHdr:
    case op::kTdr: return Register(src, opcode);
    case op::kFrequency:
        if (!tkedecode::ReadNumber(src, n))
            return Malformed(src, "a number runs past the end");
        Frequency(n);
        return Flow::kGoOn;
    case op::kState: {
        const unsigned char code = src.Get();
        MoveTo(StateOf(code));
        return Flow::kGoOn;
    }
    case op::kSir:
    case op::kSdr:
    case op::kXsdr:
    case op::kLsdr:
    case op::kBsdr: return ShiftStatement(src, opcode);
    // The number is read to get past it. The effect is on the flow flag: the next scan statement
    // is no longer held back for another piece but played, together with the pieces already
    // joined.
    case op::kMem:
        if (!tkedecode::ReadNumber(src, n))
            return Malformed(src, "a number runs past the end");
        m_flow &= ~0x0002u;
        return Flow::kGoOn;
    case op::kWait:
    case op::kTck:
        if (!tkedecode::ReadNumber(src, n))
            return Malformed(src, "a number runs past the end");
        if (opcode == op::kTck)
            m_sink.Clocks(static_cast<int>(n & 0xFFFF));
        else
            Wait(n, true);
        return Flow::kGoOn;
    // Sets a request for the fields of the next scan statement; nothing moves yet. With a step of
    // 3 the amount is 0 in pass 0 and 12 in pass 4. A second request of the same direction
    // replaces the first.
    case op::kShiftLeft:
    case op::kShiftRight: {
        const unsigned amount = (m_repeatIndex * src.Get()) & 0xFFFF;
        (opcode == op::kShiftLeft ? m_leftShift : m_rightShift) = amount;
        m_flow |= opcode == op::kShiftLeft ? 0x0080u : 0x0100u;
        return Flow::kGoOn;
    }
    case op::kSetFlow:
    case op::kResetFlow:
        if (!tkedecode::ReadNumber(src, n))
            return Malformed(src, "a number runs past the end");
        if (opcode == op::kSetFlow)
            m_flow |= n & 0xFFFF;
        else
            m_flow &= ~(n & 0xFFFF);
        return Flow::kGoOn;
    case op::kLoopSize:
        if (src.Get() != op::kLoopMark)
            return Malformed(src, "0x32 without 0x60");
        if (!tkedecode::ReadNumber(src, m_blockSize))
            return Malformed(src, "a number runs past the end");
        m_blockSized = true;
        return Flow::kGoOn;
    case op::kRepeat: return RepeatBlock(src, depth);
    case op::kVendor: src.Get(); return Flow::kGoOn;
    case op::kVues: m_flow |= 0x0200; return Flow::kGoOn;
    case op::kComment:
    case op::kComment2:
        // The length is checked against what is left before the skip, so a wrong one is reported
        // here and not by a later statement.
        if (!tkedecode::ReadNumber(src, n) || n > src.Left())
            return Malformed(src, "a comment runs past the end");
        src.Skip(n);
        return Flow::kGoOn;
    case op::kLoop: return LoopBlock(src, depth);
    case op::kLoopDelay: return LoopDelay(src);
    case op::kByteDelay: return ByteDelay(src);
    case op::kLvds: {
        if (!tkedecode::ReadNumber(src, n) || n > src.Left())
            return Malformed(src, "an LVDS list runs past the end");
        // The list is n pairs, read to reach the statement after it: n = 3 passes over six
        // numbers.
        for (std::uint32_t i = 0; i < 2 * n; ++i) {
            std::uint32_t v = 0;
            if (!tkedecode::ReadNumber(src, v))
                return Malformed(src, "an LVDS list runs past the end");
        }
        return Flow::kGoOn;
    }
    default: return Stop(kTkeFileError, base::FormatText("INVALID OPCODE: 0x%.2X at byte %zu", opcode, src.pos - 1));
    }
}

// A header or trailer in front of or behind later scans. The length is checked against the limit
// and the bit budget before the field is allocated. A length of 0 has neither data nor end mark in
// the stream and hands the sink a null value.
Flow Player::Register(Source& src, unsigned char opcode)
{
    std::uint32_t bits = 0;
    if (!tkedecode::ReadNumber(src, bits))
        return Malformed(src, "a number runs past the end");
    if (bits > tkedecode::kMaxScanBits)
        return Malformed(src, "a header or trailer longer than 2^26 bits");
    if (Flow stop = Flow::kGoOn; PastBitBudget(bits, stop))
        return stop;
    Bytes value;
    if (bits != 0) {
        // Steps over the item byte in front of the field; its value is not looked at.
        src.Get();
        if (!Field(src, bits, false, value) || src.Get() != op::kEndScan)
            return Malformed(src, "a header or trailer without its data");
    }
    SetPadding(opcode, bits, bits ? &value : nullptr);
    return Flow::kGoOn;
}

// Reads the items of one scan up to its end mark, updates the held values and either joins the
// result to the pieces so far or plays the whole scan. Nothing reaches the sink until all items
// are read, so a malformed statement shifts nothing.
Flow Player::ShiftStatement(Source& src, unsigned char opcode)
{
    std::uint32_t bits = 0;
    if (!tkedecode::ReadNumber(src, bits))
        return Malformed(src, "a number runs past the end");
    if (bits > tkedecode::kMaxScanBits)
        return Malformed(src, "a scan longer than 2^26 bits");
    if (Flow stop = Flow::kGoOn; PastBitBudget(bits, stop))
        return stop;
    const std::size_t n = (bits + 7) / 8;
    // Fits the held values to this scan, with zeros where they grow. A scan without a TDI item
    // then shifts the held TDI again. The spare byte matches the size that Field produces.
    m_tdi.resize(n + 1, 0);
    m_tdo.resize(n + 1, 0);
    m_mask.resize(n + 1, 0);
    Piece piece;
    piece.bits = bits;
    ItemsSeen seen;
    for (;;) {
        const unsigned char item = src.Get();
        if (src.overrun)
            return Malformed(src, "a scan's data runs past the end");
        if (item == op::kEndScan)
            break;
        if (seen.Again(item))
            return Malformed(src, "an item given twice in one scan");
        Bytes value;
        switch (item) {
        case op::kTdi:
        case op::kXtdi:
            if (!Field(src, bits, m_compressed, value))
                return Malformed(src, "a bad TDI field");
            ShiftRequests(value, n);
            m_tdi = value;
            break;
        case op::kTdo:
            if (!Field(src, bits, m_compressed, value))
                return Malformed(src, "a bad TDO field");
            ShiftRequests(value, n);
            m_tdo = value;
            piece.tdo = value;
            break;
        // Compares against the held TDO. After an SDR or XSDR that is the TDI of that scan, so a
        // stream can check that what went in comes out again without repeating the data.
        case op::kXtdo: piece.tdo = m_tdo; break;
        case op::kMask:
        case op::kCmask:
            if (!Field(src, bits, m_compressed, value))
                return Malformed(src, "a bad MASK field");
            m_mask = value;
            piece.mask = value;
            break;
        case op::kDmask:
        case op::kCrc:
        case op::kRmask:
        case op::kRead:
            // Fields a live play does not use.
            if (!Field(src, bits, m_compressed, value))
                return Malformed(src, "a bad data field");
            break;
        default: return Malformed(src, "an unknown item in a scan");
        }
    }
    m_flow &= ~0x0180u; // the requests were this scan's
    piece.tdi = m_tdi;
    piece.tdi.resize(n + 1, 0);
    if (!piece.tdo.empty())
        piece.tdo.resize(n + 1, 0);
    if (!piece.mask.empty())
        piece.mask.resize(n + 1, 0);
    // Has to come after the items: an item asking for the held TDO in this same scan must still
    // find the earlier value, and the next scan finds this one's TDI.
    if (opcode == op::kSdr || opcode == op::kXsdr) {
        m_tdo = m_tdi;
        m_tdoHeld = true;
    }
    // The pieces are dropped on failure, so a half-joined scan is not left behind.
    if (!m_pieces.Add(std::move(piece))) {
        m_pieces = {};
        return Malformed(src, "a scan longer than 2^26 bits");
    }
    // No shift yet: the piece waits in m_pieces. When the flag is clear, the opcode of the last
    // piece decides how the joined scan is played.
    if (m_flow & 0x0002)
        return Flow::kGoOn; // another piece follows
    // Emptied before the scan is played, so that the next statement starts a new scan whatever
    // this one returns.
    const JoinedScan all = std::exchange(m_pieces, {});
    return Scan(opcode, all, src);
}

// 0x33: the block of the last 0x32's size, run R times; its fields may take
// their data from the file after it.
Flow Player::RepeatBlock(Source& src, int depth)
{
    std::uint32_t count = 0;
    if (!tkedecode::ReadNumber(src, count))
        return Malformed(src, "a number runs past the end");
    if (!m_blockSized)
        return Malformed(src, "0x33 without 0x32");
    if (m_inRepeat)
        return Malformed(src, "a repeat block inside a repeat block");
    if (depth >= kMaxDepth)
        return Malformed(src, "blocks nested too deep");
    // Taken and cleared together: a second 0x33 needs a 0x32 of its own.
    const std::uint32_t size = m_blockSize;
    m_blockSized = false;
    // The tests depend on their order: the size must be nonzero and within the remaining bytes
    // before the last byte can be looked at. That byte has to be the end mark at which Walk leaves
    // a pass.
    if (size == 0 || size > src.Left() || src.data[src.pos + size - 1] != op::kEndLoop)
        return Malformed(src, "a repeat block that does not end with 0x59");
    Source block(src.data + src.pos, size);
    // Moves past the block before the first pass, since fields inside it may read on from what
    // follows in the file.
    src.Skip(size);
    m_repeatIndex = 0;
    m_inRepeat = true;
    Flow flow = Flow::kGoOn;
    // Each pass rewinds the block, and the index rises after it, so the first pass shifts by
    // nothing. A count of 0 skips the block and the play goes on behind it.
    for (std::uint32_t pass = 0; pass < (count & 0xFFFF); ++pass) {
        block.pos = 0;
        block.overrun = false;
        flow = Walk(block, depth + 1);
        ++m_repeatIndex;
        if (flow != Flow::kEnd)
            break;
    }
    m_inRepeat = false;
    return flow == Flow::kEnd ? Flow::kGoOn : flow;
}

// 0x66: a loop body replayed until a pass has no failed compare; without a
// body, the polling count of the next LSDR.
Flow Player::LoopBlock(Source& src, int depth)
{
    std::uint32_t count = 0, size = 0;
    if (!tkedecode::ReadNumber(src, count))
        return Malformed(src, "a number runs past the end");
    // The same opcode has two forms. Without a body it only stores the number of tries that Poll
    // and ByteDelay use later, and nothing is played.
    if (!tkedecode::LoopBodyFollows(src)) {
        m_loopCount = static_cast<int>(count & 0xFFFF);
        return Flow::kGoOn;
    }
    tkedecode::ReadNumber(src, size);
    if (m_inLoop)
        return Malformed(src, "a loop inside a loop");
    if (depth >= kMaxDepth)
        return Malformed(src, "blocks nested too deep");
    Source body(src.data + src.pos, size);
    src.Skip(size);
    m_inLoop = true;
    ++m_loopDepth;
    // Turned off so that fields in the body do not read from m_file, and so that the body may hold
    // a repeat block of its own. The old value is put back after the loop.
    const bool wasRepeat = m_inRepeat;
    m_inRepeat = false; // the body's fields are its own
    // kEnd is the result of a loop that ran no pass, so a count of 0 falls through to kGoOn below.
    Flow flow = Flow::kEnd;
    bool passed = (count & 0xFFFF) == 0; // a loop of no passes has nothing to fail
    // Passes stop at the first one without a failed compare. With a count of 3 where pass 0 fails
    // one compare and pass 1 none, pass 2 is not run, retries goes up by 1 and the play goes on.
    for (std::uint32_t pass = 0; pass < (count & 0xFFFF) && !passed; ++pass) {
        body.pos = 0;
        body.overrun = false;
        m_passFailed = false;
        flow = Walk(body, depth + 1);
        if (flow != Flow::kEnd)
            break;
        passed = !m_passFailed;
    }
    m_inRepeat = wasRepeat;
    --m_loopDepth;
    m_inLoop = false;
    if (flow != Flow::kEnd)
        return flow;
    // m_loopDepth is back at 0 by now, so this counts as a real failure and either ends the play
    // or, with continueOnError, lets it go on.
    return passed ? Flow::kGoOn : CompareFailed(src);
}

// 0x67: the state, clocks and time between polling tries, up to 0x04.
Flow Player::LoopDelay(Source& src)
{
    // All three start afresh, so a part that this statement leaves out is not inherited from an
    // earlier delay.
    m_delayState = STATE_UNDEFINED;
    m_delayTck = 0;
    m_delayUs = 0;
    for (;;) {
        const unsigned char part = src.Get();
        if (src.overrun)
            return Malformed(src, "a loop delay runs past the end");
        if (part == op::kLoopDelayEnd)
            return Flow::kGoOn;
        std::uint32_t v = 0;
        if (part == op::kState) {
            m_delayState = StateOf(src.Get());
        } else if (part == op::kTck && tkedecode::ReadNumber(src, v)) {
            m_delayTck = v & 0xFFFF;
        } else if (part == op::kWait && tkedecode::ReadNumber(src, v)) {
            // Several waits add up: 0x8001 and 0x01F4 make 1000 + 500 = 1500 microseconds.
            m_delayUs += WaitMicros(v, true);
        } else {
            return Malformed(src, "an unknown part of a loop delay");
        }
    }
}

// The byte-mode loop delay: the CPU cable's CEO line polled until it rises.
Flow Player::ByteDelay(Source& src)
{
    std::uint64_t us = 0;
    if (src.Peek() == op::kState || src.Peek() == op10::kState) {
        src.Get();
        m_delayState = StateOf(src.Get());
    }
    std::uint32_t v = 0;
    if (src.Peek() == op10::kTck) {
        src.Get();
        tkedecode::ReadFixed(src, 2, v);
    }
    while (src.Peek() == op10::kWait) {
        src.Get();
        if (!tkedecode::ReadFixed(src, 2, v))
            return Malformed(src, "a byte-mode delay runs past the end");
        us += WaitMicros(v, true);
    }
    // The file gets the time that all tries together could take: 200 microseconds with a loop
    // count of 50 are written as one wait of 10000.
    if (!m_sink.Compares()) {
        // Nothing reads the line while the file is written: the longest wait.
        m_sink.WaitUs(us * static_cast<std::uint64_t>(std::max(m_loopCount, 0)));
        return Flow::kGoOn;
    }
    int ceo = 0;
    // The line is read before the first wait, so one that is already high costs no time. If it is
    // not high after the last try, the result is handled like a failed compare, so an enclosing
    // loop may retry it.
    for (int tries = 0; tries < m_loopCount; ++tries) {
        ceo = m_sink.Ceo();
        if (ceo == 1)
            break;
        m_sink.WaitUs(us);
    }
    return ceo > 0 ? Flow::kGoOn : CompareFailed(src);
}

// ---- version 1.0 ----

bool Player::Number10(Source& src, bool wide, std::uint32_t& value)
{
    // "Wide" numbers take four bytes except in the two-byte layout; all others take two bytes in
    // each layout.
    const bool four = wide && m_layout != Tke10Layout::kTwoByte;
    return tkedecode::ReadFixed(src, four ? 4 : 2, value);
}

Flow Player::Walk10(Source& src, int depth)
{
    // `next` is one byte of lookahead. A 1.0 scan has no end mark that must be there: Shift10
    // reads items until it meets a byte that is none, and hands that byte back as the next opcode.
    // Without such a byte `next` stays -1 and a fresh one is read.
    int next = src.Get();
    for (;;) {
        if (Flow stop = Flow::kGoOn; MustStop(stop))
            return stop;
        // Running out of bytes is the normal end of a file but an error for a memory stream, which
        // has to close with 0x00. The test stands before the opcode is interpreted, because the
        // value in `next` was not read from the stream.
        if (src.overrun && next == 0xFF)
            return m_options.memoryStream ? Malformed(src, "the stream ends before 0x00") : Flow::kEnd;
        const unsigned char opcode = static_cast<unsigned char>(next);
        if (opcode == op10::kEnd || opcode == op10::kNone)
            return Flow::kEnd;
        if (opcode == op10::kEndLoop)
            return depth > 0 ? Flow::kEnd : Malformed(src, "a loop end without its loop");
        next = -1;
        const Flow flow = Step10(src, opcode, next, depth);
        if (flow != Flow::kGoOn)
            return flow;
        if (next < 0)
            next = src.Get();
    }
}

// Plays one 1.0 statement in two stages. The first switch holds the opcodes known to every layout;
// the second is reached only in the layouts other than the two-byte one. In the two-byte layout
// those opcodes end the play as invalid.
Flow Player::Step10(Source& src, unsigned char opcode, int& next, int depth)
{
    std::uint32_t n = 0;
    const bool memory = m_layout != Tke10Layout::kTwoByte;
    switch (opcode) {
    case op10::kSir:
    case op10::kSdr:
    case op10::kXsdr:
    case op10::kLsdr:
    case op10::kBsdr: return Shift10(src, opcode, next);
    case op10::kState:
    case op10::kEndDr:
    case op10::kEndIr: {
        const eStates state = StateOf(src.Get());
        if (opcode == op10::kState)
            MoveTo(state);
        else if (opcode == op10::kEndDr && state != STATE_UNDEFINED)
            m_sink.SetEnd(true, state);
        else if (opcode == op10::kEndIr && state != STATE_UNDEFINED)
            m_sink.SetEnd(false, state);
        return Flow::kGoOn;
    }
    case op10::kTck:
    case op10::kWait:
        if (!Number10(src, false, n))
            return Malformed(src, "a number runs past the end");
        if (opcode == op10::kTck)
            m_sink.Clocks(static_cast<int>(n));
        else
            Wait(n, true);
        return Flow::kGoOn;
    case op10::kHir:
    case op10::kTir:
    case op10::kHdr:
    case op10::kTdr: {
        if (!Number10(src, false, n))
            return Malformed(src, "a number runs past the end");
        if (Flow stop = Flow::kGoOn; PastBitBudget(n, stop))
            return stop;
        Bytes value;
        // Only the two-byte layout carries the header or trailer bits in the stream. In the others
        // the value stays empty and the sink is given null.
        if (n != 0 && m_layout == Tke10Layout::kTwoByte) {
            src.Get();
            value.assign((n + 7) / 8 + 1, 0);
            if (!tkedecode::DecodeField(src, nullptr, (n + 7) / 8, {}, value.data()))
                return Malformed(src, "a header or trailer without its data");
        }
        // SetPadding knows the op:: codes, so the 1.0 opcode is translated first.
        const unsigned char kind = opcode == op10::kHir ? op::kHir : opcode == op10::kTir ? op::kTir
                                   : opcode == op10::kHdr ? op::kHdr : op::kTdr;
        SetPadding(kind, n, value.empty() ? nullptr : &value);
        return Flow::kGoOn;
    }
    case op10::kMem: return Number10(src, true, n) ? Flow::kGoOn : Malformed(src, "a number runs past the end");
    case op10::kFrequency:
        if (!Number10(src, false, n))
            return Malformed(src, "a number runs past the end");
        Frequency(n);
        return Flow::kGoOn;
    default: break;
    }
    if (!memory)
        return Stop(kTkeFileError, base::FormatText("INVALID OPCODE: 0x%.2X at byte %zu", opcode, src.pos - 1));
    switch (opcode) {
    case op10::kPinQoren:
    case op10::kPinTms:
    case op10::kPinTck:
    case op10::kPinTdi:
    case op10::kPinTrst:
    case op10::kPinTdo:
    case op10::kPinCableEn: Pin(opcode, src.Get() == 0x01); return Flow::kGoOn;
    case op10::kLcount:
        if (!Number10(src, false, n))
            return Malformed(src, "a number runs past the end");
        m_loopCount = static_cast<int>(n);
        return Flow::kGoOn;
    case op10::kLoopDelay: {
        m_delayState = STATE_UNDEFINED;
        m_delayTck = 0;
        m_delayUs = 0;
        // Works like LoopDelay, but each number is a fixed two bytes; repeated waits add up here
        // as well.
        for (;;) {
            const unsigned char part = src.Get();
            if (src.overrun)
                return Malformed(src, "a loop delay runs past the end");
            if (part == op10::kLoopDelayEnd)
                return Flow::kGoOn;
            std::uint32_t v = 0;
            if (part == op10::kState)
                m_delayState = StateOf(src.Get());
            else if (part == op10::kTck && tkedecode::ReadFixed(src, 2, v))
                m_delayTck = v;
            else if (part == op10::kWait && tkedecode::ReadFixed(src, 2, v))
                m_delayUs += WaitMicros(v, true);
            else
                return Malformed(src, "an unknown part of a loop delay");
        }
    }
    case op10::kByteDelay: return ByteDelay(src);
    case op10::kLoop: {
        // The body follows inline up to its 0x59; a failed pass runs it again.
        if (!Number10(src, false, n))
            return Malformed(src, "a number runs past the end");
        if (m_inLoop)
            return Malformed(src, "a loop inside a loop");
        if (n == 0)
            return Malformed(src, "a loop of no passes"); // its body cannot be passed over unplayed
        // The stream gives no size for this body, so there is no Source of its own: each pass sets
        // the position of the shared one back to here. After the last pass it stands behind the
        // end mark, where the play goes on.
        const std::size_t start = src.pos;
        m_inLoop = true;
        ++m_loopDepth;
        Flow flow = Flow::kEnd;
        bool passed = false;
        // Each pass walks the body to its 0x59, so that the play goes on
        // behind it whatever the passes found.
        for (std::uint32_t pass = 0; pass < n && !passed; ++pass) {
            src.pos = start;
            src.overrun = false;
            m_passFailed = false;
            flow = Walk10(src, depth + 1);
            if (flow != Flow::kEnd)
                break;
            passed = !m_passFailed;
        }
        --m_loopDepth;
        m_inLoop = false;
        if (flow != Flow::kEnd)
            return flow;
        return passed ? Flow::kGoOn : CompareFailed(src);
    }
    default: return Stop(kTkeFileError, base::FormatText("INVALID OPCODE: 0x%.2X at byte %zu", opcode, src.pos - 1));
    }
}

// Plays one 1.0 scan. The item list ends at the first byte that is no item, which goes back
// through `next`. Scans of this version are not cut into pieces, so each call reaches Scan with a
// complete one.
Flow Player::Shift10(Source& src, unsigned char opcode, int& next)
{
    std::uint32_t bits = 0;
    if (!Number10(src, true, bits))
        return Malformed(src, "a number runs past the end");
    if (bits > tkedecode::kMaxScanBits)
        return Malformed(src, "a scan longer than 2^26 bits");
    if (Flow stop = Flow::kGoOn; PastBitBudget(bits, stop))
        return stop;
    const std::size_t n = (bits + 7) / 8;
    const bool dr = opcode != op10::kSir;
    // Compression applies to data scans other than LSDR, and then only if the stream's setting
    // byte asked for it; instruction scans are decoded as uncompressed.
    const tkedecode::FieldCoding coding{dr && m_compressed && opcode != op10::kLsdr, true};
    // Held values only grow: an instruction scan between two data scans must
    // not cut the data register's held TDO short.
    if (m_tdi.size() < n + 1)
        m_tdi.resize(n + 1, 0);
    if (m_tdo.size() < n + 1)
        m_tdo.resize(n + 1, 0);
    Piece piece;
    piece.bits = bits;
    ItemsSeen seen;
    for (;;) {
        const unsigned char item = src.Get();
        // The end of the data also ends the item list. The scan is still played with what it has,
        // and Walk10 decides from 0xFF and the overrun flag how the play ends.
        if (src.overrun) {
            next = 0xFF;
            break;
        }
        // In the two-byte layout the DMASK code is no item, so it ends the list and is taken as
        // the next opcode. In the other layouts its field is decoded to get past it and then
        // dropped.
        const bool field = item == op10::kTdi || item == op10::kXtdi || item == op10::kTdo || item == op10::kMask ||
                           (item == op10::kDmask && m_layout != Tke10Layout::kTwoByte);
        if ((field || item == op10::kXtdo) && seen.Again(item))
            return Malformed(src, "an item given twice in one scan");
        if (field) {
            Bytes value(n + 1, 0);
            if (!tkedecode::DecodeField(src, nullptr, n, coding, value.data()))
                return Malformed(src, "a bad data field");
            if (item == op10::kTdi || item == op10::kXtdi)
                m_tdi = value;
            else if (item == op10::kTdo)
                m_tdo = piece.tdo = value, m_tdoHeld = true;
            else if (item == op10::kMask)
                piece.mask = value;
            continue;
        }
        if (item == op10::kXtdo) {
            piece.tdo = m_tdo;
            continue;
        }
        // kNone closes the list and is used up, so Walk10 reads a new opcode. Any other byte
        // already is that opcode and must not be lost.
        next = item == op10::kNone ? -1 : item;
        break;
    }
    // The held TDI may come from a scan of another length, so the copy is cut or filled with zeros
    // to fit this one.
    piece.tdi = m_tdi;
    piece.tdi.resize(n + 1, 0);
    if (!piece.tdo.empty())
        piece.tdo.resize(n + 1, 0);
    if (!piece.mask.empty())
        piece.mask.resize(n + 1, 0);
    // Comes after piece.tdo was taken, so this scan still compares with the earlier value and its
    // TDI serves the scans that follow.
    if (dr && m_tdoHeld && tkedecode::HoldsScanAsTdo(m_layout, opcode))
        m_tdo = m_tdi;
    const unsigned char kind = opcode == op10::kSir ? op::kSir : opcode == op10::kLsdr ? op::kLsdr
                               : opcode == op10::kBsdr ? op::kBsdr : op::kSdr;
    JoinedScan all;
    // Cannot fail here: the scan is empty and the length was checked against the same limit above.
    // Going through Add cuts the spare byte and fills in an all-ones mask where a TDO has none.
    all.Add(std::move(piece));
    return Scan(kind, all, src);
}

// Refuses a stream that is no TKE file or whose CRC does not match before anything is sent to the
// sink, then starts the walker for its version behind the compression byte.
PlayReport Player::Run()
{
    const tkedecode::Header header = tkedecode::ReadHeader(m_file.data, m_file.size);
    Flow flow = Flow::kEnd;
    if (header.version == tkedecode::Version::kNone) {
        m_code = kTkeWrongType;
        Log("TKE Player: the file is no TKE file\r\n");
    } else if (!header.CrcMatches()) {
        m_code = kTkeCrcError;
        Log(base::FormatText("TKE Player: CRC Verification Error: expected 0x%.4X, calculated 0x%.4X\r\n",
                         header.expectedCrc, header.computedCrc));
    } else if (header.version == tkedecode::Version::k10) {
        // The layout is the caller's choice, taken from the options and not from the stream.
        m_layout = m_options.layout;
        m_file.pos = header.body;
        const unsigned char setting = m_file.Get();
        // The eight characters directly in front of the body must be the 1.0 signature.
        if (std::string(reinterpret_cast<const char*>(m_file.data + header.body - 8), 8) != "__TKE1.0" ||
            header.hasCrc || (setting != tkedecode::kCompressed && setting != tkedecode::kFull)) {
            m_code = kTkeWrongType;
            Log("TKE Player: not a TKE 1.0 file\r\n");
        } else {
            m_compressed = setting == tkedecode::kCompressed;
            flow = Walk10(m_file, 0);
        }
    } else {
        m_file.pos = header.body;
        const unsigned char setting = m_file.Get();
        if (setting != tkedecode::kCompressed && setting != tkedecode::kFull)
            flow = Malformed(m_file, "a bad compression byte");
        else {
            m_compressed = setting == tkedecode::kCompressed;
            flow = Walk(m_file, 0);
        }
    }
    // A play that went on past failed compares also ends here as kTkePlayed: with continueOnError
    // the code stays 0, and the failures show only in failedCompares.
    if (m_code == 0 && flow == Flow::kEnd)
        m_report.result = kTkePlayed;
    else
        m_report.result = m_code != 0 ? m_code : kTkeFileError;
    // A stopped play has said why it stopped, and did not fail.
    if (m_report.result != kTkeStopped)
        Log(m_report.result == kTkePlayed
                ? base::FormatText("TKE Player: %ld scans played, %ld compares failed.\r\n", m_report.scans,
                                   m_report.failedCompares)
                : base::FormatText("TKE Player: the play failed (%d).\r\n", m_report.result));
    return m_report;
}

// The engine settings a play changes, restored after it. The engine's own
// continue-on-error is off while the player plays: a failed compare must come
// back, and the player decides whether the play goes on.
class EngineSettings {
public:
    // The old values are read in the initialiser list, before the body changes them. The log name
    // is copied into a string, so it does not depend on the engine's own buffer once a new name is
    // set. A negative tckDelay leaves the engine's delay alone.
    explicit EngineSettings(const PlayOptions& o)
        : m_continue(IsContinueOnError()), m_delay(fnGetTCKDelay()), m_log(fnGetLogFileName() ? fnGetLogFileName() : ""),
          m_protocol(fnGetProtocol())
    {
        fnSetContinueOnError(0);
        fnSetProtocol(o.protocol);
        // The engine's compare reports go to the play's log.
        if (!o.logFile.empty())
            fnSetLogFileName(o.logFile.c_str());
        if (o.tckDelay >= 0)
            fnSetTCKDelay(o.tckDelay);
    }
    // Runs on every way out of Play, exceptions included, so later users of the engine find it as
    // it was.
    ~EngineSettings()
    {
        fnSetContinueOnError(m_continue ? 1 : 0);
        fnSetTCKDelay(m_delay);
        fnSetLogFileName(m_log.c_str());
        fnSetProtocol(m_protocol);
    }

private:
    bool m_continue;
    int m_delay;
    std::string m_log;
    eInterfaceProtocols m_protocol;
};

} // namespace

// Without a chosen cable it fails before any engine setting is touched.
PlayReport Play(const unsigned char* data, std::size_t size, const PlayOptions& options)
{
    const char* cable = fnGetCable();
    if (!cable || !*cable) {
        PlayReport report;
        report.result = kTkeCableError;
        return report;
    }
    // Declared before the sink, so it is destroyed after it: the sink still sees the play's
    // settings when it goes away.
    EngineSettings settings(options);
    const std::unique_ptr<PlaySink> sink = MakeCableSink();
    return PlayInto(data, size, options, *sink);
}

PlayReport PlayInto(const unsigned char* data, std::size_t size, const PlayOptions& options, PlaySink& sink)
{
    try {
        Player player(data, size, options, sink);
        return player.Run();
    } catch (const std::bad_alloc&) {
        // What the play held is gone by now; the sink keeps what it sent.
        AppendToLog(options.logFile, "TKE Player: out of memory: the play stops.\r\n");
        PlayReport report;
        report.result = kTkeFileError;
        return report;
    }
}

// Writes the play to a file that is committed only after a complete play. Any other result is
// returned without a Commit.
PlayReport WriteVectors(const unsigned char* data, std::size_t size, const PlayOptions& options,
                        const std::string& vectorFile)
{
    PlayReport report;
    platform::AtomicFile out;
    if (vectorFile.empty() || !out.Open(vectorFile)) {
        report.result = kTkeVectorFileError;
        return report;
    }
    {
        // The inner scope ends the sink's life before Commit, because the sink borrows the stream
        // that `out` owns.
        const std::unique_ptr<PlaySink> sink = MakeVectorSink(out.Stream(), options.protocol != JTAG_1149_1);
        // The starting levels go into the file ahead of the first statement of the stream.
        for (const auto& [pin, level] : options.startPins) {
            const StreamPin which = pin == op::kPinQoren ? StreamPin::kQoren
                                    : pin == op::kPinTms ? StreamPin::kTms
                                    : pin == op::kPinTck ? StreamPin::kTck
                                    : pin == op::kPinTdi ? StreamPin::kTdi
                                    : pin == op::kPinTrst ? StreamPin::kTrst
                                                          : StreamPin::kCableEnable;
            sink->SetPin(which, level != 0);
        }
        report = PlayInto(data, size, options, *sink);
    }
    if (report.result == kTkePlayed && !out.Commit())
        report.result = kTkeVectorFileError;
    return report;
}

} // namespace tkprocessor

// Sets the engine up for a cable and returns the result of its power check, or an earlier failure.
// Mind the order of the arguments: the input port comes first, the output port second.
int Check_Operating_System(short portAddress2, short portAddress, const char* cableType, int keyAttach)
{
    if (!cableType || !*cableType)
        return kCableMissing;
    fnSetCable(cableType);
    // The casts bring back addresses above 0x7FFF, which arrive as negative shorts: -12272 becomes
    // 0xD010.
    fnSetOutputPort(static_cast<unsigned short>(portAddress));
    fnSetInputPort(static_cast<unsigned short>(portAddress2));
    fnSetKeyAttach(keyAttach);
    CInterface cable;
    cable.SetPortAddresses(static_cast<unsigned short>(portAddress), static_cast<unsigned short>(portAddress2));
    const int os = cable.Check_Operating_System();
    // Leaves before fnSetOS, so an unknown system does not overwrite the engine's setting.
    if (os == kCableOsUnknown)
        return os;
    fnSetOS(os != 0);
    return cable.Check_Cable_Power();
}

namespace {

// The two outputs can differ. If the play went on past a failed compare, the return value is
// kTkePlayed while *cableErrorCode is kTkeVerifyFailed. Failed loop passes that a later pass made
// good do not count.
int Finish(const tkprocessor::PlayReport& report, int* cableErrorCode)
{
    if (cableErrorCode)
        *cableErrorCode = report.failedCompares > 0 ? kTkeVerifyFailed : 0;
    return report.result;
}

// A null log name becomes an empty one, which AppendToLog takes as "no log". Layout, protocol and
// budgets keep their defaults unless the caller sets them afterwards.
tkprocessor::PlayOptions OptionsOf(const char* logFile, int continueOnError, int tckDelay)
{
    tkprocessor::PlayOptions o;
    o.continueOnError = continueOnError != 0;
    o.logFile = logFile ? logFile : "";
    o.tckDelay = tckDelay;
    return o;
}

// Mode 0 plays on the cable, mode 1 writes the tester vectors.
tkprocessor::PlayReport PlayIn(int mode, const unsigned char* data, std::size_t size,
                               const tkprocessor::PlayOptions& o, const char* vectorFile)
{
    // Each mode other than kTkeModeVectors plays on the cable, so the callers check the mode
    // before they come here.
    if (mode == kTkeModeVectors)
        return tkprocessor::WriteVectors(data, size, o, vectorFile ? vectorFile : "");
    return tkprocessor::Play(data, size, o);
}

} // namespace

// Plays a stream held in memory. It is copied into one contiguous block first, because the player
// reads from a plain pointer and size; memory streams use the fixed-width layout and must have
// their end mark.
int Tarkon(BByteBuffer* stream, int mode, const char* vectorFile, const char* logFile, int continueOnError,
           int /*twoChains*/, int* cableErrorCode, int tckDelay)
{
    if (cableErrorCode)
        *cableErrorCode = 0;
    if (!stream || (mode != kTkeModeCable && mode != kTkeModeVectors))
        return kTkeOptionError;
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(stream->GetTotalSize());
    } catch (const std::bad_alloc&) {
        tkprocessor::AppendToLog(logFile ? logFile : "", "TKE Player: out of memory: the stream cannot be held.\r\n");
        return kTkeFileError;
    }
    bkit::CopyBytes(stream, 0, bytes.data(), bytes.size());
    tkprocessor::PlayOptions o = OptionsOf(logFile, continueOnError, tckDelay);
    o.layout = tkedecode::Tke10Layout::kFixedWidth;
    o.memoryStream = true;
    return Finish(PlayIn(mode, bytes.data(), bytes.size(), o, vectorFile), cableErrorCode);
}

// Plays a file with the layout and protocol the caller names. A null name and anything but a
// complete read, limited by kMaxFile, give kTkeNoFile. `bytes` has to live until PlayIn returns,
// as the player only borrows it.
int Tarkon(const char* tkeFile, int mode, const char* vectorFile, const char* logFile, int continueOnError,
           int /*twoChains*/, int* cableErrorCode, int tckDelay, tkedecode::Tke10Layout layout,
           eInterfaceProtocols protocol)
{
    if (cableErrorCode)
        *cableErrorCode = 0;
    if (mode != kTkeModeCable && mode != kTkeModeVectors)
        return kTkeOptionError;
    std::string bytes;
    if (!tkeFile || bkit::ReadRegularFile(tkeFile, bytes, tkprocessor::kMaxFile) != bkit::WholeFile::kRead)
        return kTkeNoFile;
    tkprocessor::PlayOptions o = OptionsOf(logFile, continueOnError, tckDelay);
    o.layout = layout;
    o.protocol = protocol;
    return Finish(PlayIn(mode, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), o, vectorFile),
                  cableErrorCode);
}
