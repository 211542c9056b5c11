// The one scan path: a scan goes into the shift state, shifts its header,
// data and trailer on the cable, and comes out to its end state; the
// compare, the report and the result follow (ScanReport). The parity scan
// is the same scan with a known pattern ahead of it.

#include "cable/Guarded.h"
#include "cable/ScanReport.h"

namespace cablelink {

namespace {

constexpr unsigned char kParityPattern = 0x15;

int Bytes(int n)
{
    return n > 0 ? (n + 7) / 8 : 0;
}

} // namespace

// The scan's last D bytes of a row in shift order: array byte k is row byte
// size - 1 - k.
std::vector<uint8_t> ShiftOrderOf(BByteBuffer* row, int n)
{
    const int D = Bytes(n);
    const long size = static_cast<long>(row->GetTotalSize());
    std::vector<uint8_t> out(static_cast<size_t>(D), 0);
    for (int k = 0; k < D && size - 1 - k >= 0; ++k)
        out[static_cast<size_t>(k)] = row->ReadData(static_cast<int>(size - 1 - k));
    return out;
}

std::vector<uint8_t> RowOrderOf(const std::vector<uint8_t>& shiftOrder, int n)
{
    const size_t D = static_cast<size_t>(Bytes(n));
    std::vector<uint8_t> out(D, 0);
    for (size_t k = 0; k < D && k < shiftOrder.size(); ++k)
        out[D - 1 - k] = shiftOrder[k];
    return out;
}

namespace {

// The bits of a captured run, one per element, appended to a stream.
void AppendBits(std::vector<uint8_t>& stream, const std::vector<uint8_t>& captured, int bits)
{
    for (int i = 0; i < bits; ++i)
        stream.push_back((captured[static_cast<size_t>(i / 8)] >> (i % 8)) & 1);
}

} // namespace

LastBit Engine::DataLastBit(bool dr) const
{
    const EngineState& s = m_state;
    if (!s.Jtag())
        return LastBit::Clock; // the older protocol clocks every bit
    if (s.stacking)
        return LastBit::Exit; // the next move, or the stack's trailer, takes it on
    if ((dr && s.endDR == SHIFT_DR) || s.slaveSpi || TrailerDue(dr))
        return LastBit::Clock;
    return LastBit::Exit;
}

bool Engine::TrailerDue(bool dr) const
{
    const EngineState& s = m_state;
    if (!s.Jtag() || s.stacking || s.slaveSpi || (dr && s.endDR == SHIFT_DR))
        return false;
    return (dr ? s.tdr.length : s.tir.length) > 0;
}

// A scan whose TDO goes back to the caller may go as a read when nothing
// else looks at the TDI; the cable then takes its read form only for TDI
// that the form carries exactly.
bool Engine::MayReadOnly(const ScanArgs& a) const
{
    const EngineState& s = m_state;
    return a.tdo && !s.continueOnError && !s.debug && s.Jtag() && !s.kestradUnit && s.tckDelay <= 1 && !s.slaveSpi &&
           !s.i2c;
}

int Engine::ShiftOnCable(const ShiftRequest& r)
{
    if (const int result = m_active->Shift(r); result < 0) {
        CloseLostCable();
        return result;
    }
    // The bits went out through writes that did not all reach the port.
    if (m_state.cableFailure != kCableOk)
        return m_state.cableFailure;
    // Where the cable left the TAP.
    if (m_state.TracksTap()) {
        const bool paused = r.last == LastBit::Exit && m_active->ExitsToPause();
        m_state.currentState = paused ? (r.ir ? PAUSE_IR : PAUSE_DR) : (r.ir ? SHIFT_IR : SHIFT_DR);
    }
    return kCableOk;
}

namespace {

// A header or trailer register on the cable: its bits, or the default ones
// (ones for an instruction register, the bypass instruction).
ShiftRequest RegisterShift(const std::vector<uint8_t>& bytes, int length, bool ir, LastBit last, uint8_t* capture)
{
    ShiftRequest r;
    r.ir = ir;
    r.bits = length;
    r.tdi = bytes.data();
    r.tdo = capture;
    r.last = last;
    r.bypass = true;
    return r;
}

} // namespace

void Engine::ShiftOlderBypass(int length)
{
    // The older protocol's bypass instruction, once per five bits, pin by pin.
    static const unsigned char kBypass[5] = {0, 1, 1, 1, 0};
    for (int g = 0; g < length / 5; ++g)
        for (unsigned char bit : kBypass) {
            m_active->SetPin(kPinTdi, bit);
            m_active->Clock();
        }
}

int Engine::ShiftHeader(unsigned short flags, uint8_t* capture)
{
    EngineState& s = m_state;
    if (s.i2c)
        return kCableOk;
    const bool dr = flags & kScanDR;
    bool& trailerDone = dr ? s.drTrailerDone : s.irTrailerDone;
    // A stack shifts its header once, before its first scan.
    if (s.stacking && !trailerDone)
        return kCableOk;
    int result = kCableOk;
    const ChainRegister& reg = dr ? s.hdr : s.hir;
    if (!s.Jtag()) {
        if (!dr)
            ShiftOlderBypass(reg.length);
    } else if (reg.length > 0) {
        const std::vector<uint8_t> bytes = reg.ShiftOrder(!dr);
        result = ShiftOnCable(RegisterShift(bytes, reg.length, !dr, LastBit::Clock, capture));
    }
    if (s.stacking)
        trailerDone = false;
    return result;
}

void Engine::ShiftTrailer(unsigned short flags, uint8_t* capture)
{
    EngineState& s = m_state;
    if (s.i2c)
        return;
    const bool dr = flags & kScanDR;
    const ChainRegister& reg = dr ? s.tdr : s.tir;
    if (!s.Jtag()) {
        if (!dr)
            ShiftOlderBypass(reg.length);
    } else if (reg.length > 0) {
        // Its last bit leaves the shift state.
        const std::vector<uint8_t> bytes = reg.ShiftOrder(!dr);
        ShiftOnCable(RegisterShift(bytes, reg.length, !dr, LastBit::Exit, capture));
    }
    if (s.stacking)
        (dr ? s.drTrailerDone : s.irTrailerDone) = true;
}

int Engine::RunScan(const ScanArgs& a)
{
    if (!a.tdi)
        return kCableFailed;
    if (a.n <= 0)
        return kCableOk;
    EngineState& s = m_state;
    const bool dr = a.Dr();
    if (s.hdr.length > 0 || s.hir.length > 0) {
        if (const int r = ShiftHeader(a.flags); r < 0)
            return r;
    }
    const std::vector<uint8_t> tdi = ShiftOrderOf(a.tdi, a.n);
    // The TDO is taken when the caller or the report wants it.
    const bool capture = a.tdo || s.continueOnError || s.debug;
    std::vector<uint8_t> tdo(capture ? tdi.size() : 0, 0);
    ShiftRequest data;
    data.ir = !dr;
    data.bits = a.n;
    data.tdi = tdi.data();
    data.tdo = capture ? tdo.data() : nullptr;
    data.tdoForCaller = a.tdo != nullptr;
    data.last = DataLastBit(dr);
    data.mayRead = MayReadOnly(a);
    data.trailerFollows = TrailerDue(dr);
    if (const int r = ShiftOnCable(data); r < 0)
        return r;
    if (data.trailerFollows)
        ShiftTrailer(a.flags);
    const std::vector<uint8_t> received = RowOrderOf(tdo, a.n);
    const int errors = CompareOrStore(a, received);
    return FinishScan(s, m_log, a, received, errors);
}

int Engine::RunParityScan(const ScanArgs& a)
{
    if (!a.tdi || a.n <= 0)
        return kCableFailed;
    EngineState& s = m_state;
    const bool dr = a.Dr();
    const int n = a.n;
    const int H = std::max((dr ? s.hdr : s.hir).length, 0);
    const int T = std::max((dr ? s.tdr : s.tir).length, 0);
    const bool full = s.continueOnError || s.debug || a.tdo;

    // Every TDO bit of the scan by its position, the pattern's first bit at 0.
    std::vector<uint8_t> stream;
    std::vector<uint8_t> captured;
    auto capture = [&captured](int bits) {
        captured.assign(static_cast<size_t>(Bytes(bits)), 0);
        return captured.data();
    };

    std::vector<uint8_t> pattern(static_cast<size_t>(Bytes(n)), 0);
    pattern[0] = kParityPattern;
    ShiftRequest p;
    p.ir = !dr;
    p.bits = n;
    p.tdi = pattern.data();
    p.tdo = capture(n);
    p.bypass = true; // driven on every clock
    if (const int r = ShiftOnCable(p); r < 0)
        return r;
    AppendBits(stream, captured, n);

    if ((s.hdr.length > 0 || s.hir.length > 0) && s.Jtag()) {
        const bool shifted = !s.i2c && !(s.stacking && !(dr ? s.drTrailerDone : s.irTrailerDone)) && H > 0;
        if (const int r = ShiftHeader(a.flags, capture(H)); r < 0)
            return r;
        if (shifted)
            AppendBits(stream, captured, H);
    }

    const std::vector<uint8_t> tdi = ShiftOrderOf(a.tdi, n);
    ShiftRequest data;
    data.ir = !dr;
    data.bits = n;
    data.tdi = tdi.data();
    data.tdo = capture(n);
    data.tdoForCaller = a.tdo != nullptr;
    data.last = DataLastBit(dr);
    data.trailerFollows = TrailerDue(dr);
    if (const int r = ShiftOnCable(data); r < 0)
        return r;
    AppendBits(stream, captured, n);
    if (data.trailerFollows) {
        ShiftTrailer(a.flags, capture(T));
        AppendBits(stream, captured, T);
    }

    auto bitAt = [&stream](long k) -> unsigned char {
        return (k >= 0 && k < static_cast<long>(stream.size())) ? stream[static_cast<size_t>(k)] : 0;
    };
    int errors = 0;
    // The target register's captured bits follow those of the H devices on
    // the TDO side.
    std::vector<uint8_t> received;
    if (full) {
        const int O = Bytes(n);
        received.assign(static_cast<size_t>(O), 0);
        for (int k = 0; k < n; ++k)
            if (bitAt(H + k))
                received[static_cast<size_t>(O - 1 - k / 8)] |= static_cast<uint8_t>(1u << (k % 8));
        errors = CompareOrStore(a, received);
    }
    // The pattern comes out last, after the whole chain.
    const int total = 2 * n + H + T;
    const int patternBits = n < 8 ? n : 8;
    unsigned char returned = 0;
    for (int i = 0; i < patternBits; ++i)
        if (bitAt(total - n + i))
            returned |= static_cast<unsigned char>(1u << i);
    if (returned != static_cast<unsigned char>(kParityPattern & ((1u << patternBits) - 1)))
        ++errors;
    return FinishParityScan(s, m_log, a, full ? &received : nullptr, kParityPattern, returned, errors);
}

// Instruction scans of 5, 6 or 8 bits without a TDO buffer prove the chain's
// length with the parity pattern; a failed attempt is made once more with a
// longer TCK delay.
int Engine::ParityPath(const ScanArgs& a)
{
    if (a.tdo || (a.n != 5 && a.n != 6 && a.n != 8))
        return RunScan(a);
    const int delay = m_state.tckDelay;
    int r = RunParityScan(a);
    if (r != kCableOk) {
        SetTckDelay(delay + 1);
        r = RunParityScan(a);
    }
    SetTckDelay(delay);
    return r;
}

// In a stack, a move from a pause state to itself loops through the update
// state and so would end the stack's register: a scan whose cable already
// stands where the scan is to go does not move.
bool Engine::InStackAt(eStates state) const
{
    return m_state.stacking && m_state.currentState == state;
}

int Engine::ShiftData(const ScanArgs& a)
{
    if (!a.tdi)
        return kCableNoTdi;
    EngineState& s = m_state;
    const bool dr = a.Dr();
    const bool jtag = s.Jtag();
    const eStates shift = dr ? SHIFT_DR : SHIFT_IR;
    if (!dr && !m_active->KeepsParityCheck())
        s.parityCheck = false;

    // Into the shift state. A cable that enters it by itself starts from the
    // pause state, and goes on in the shift state when a scan before stayed.
    const bool fromPause = m_active->EntersShiftFromPause();
    const eStates before = fromPause ? (dr ? PAUSE_DR : PAUSE_IR) : shift;
    if (!(fromPause && s.currentState == shift) && !InStackAt(before)) {
        const int entered = JumpState(before);
        // Already in the shift state is no failure (more bits of one
        // register); from anywhere else the bits would go to the wrong
        // register, or nowhere.
        if (entered < 0 && jtag && s.currentState != shift)
            return entered;
    }

    const int result = (!dr && s.parityCheck && jtag && m_active->TakesParityScans()) ? ParityPath(a) : RunScan(a);
    if (!jtag) {
        if (!dr && s.tir.length > 0)
            ShiftTrailer(a.flags);
        s.drTrailerDone = s.irTrailerDone = true;
    }

    const int target = dr ? s.endDR : s.endIR;
    // A scan that ends in its own shift state stays there: that is no failed move.
    const bool stays = (target == SHIFT_DR || target == SHIFT_IR) && s.currentState == target;
    const int moved = InStackAt(static_cast<eStates>(target)) ? kCableOk : JumpState(static_cast<eStates>(target));
    if (jtag && result == kCableFailed && s.loop == 0)
        JumpState(IDLE);
    if (result >= 0 && moved < 0 && !stays)
        return moved;
    return result;
}

} // namespace cablelink

using cablelink::Guarded;

int jtagShiftData(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    return Guarded([&](cablelink::Engine& e) { return e.ShiftData({flags, n, tdi, tdo, mask}); });
}

int fnUSBShiftData(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    return Guarded([&](cablelink::Engine& e) { return e.RunScan({flags, n, tdi, tdo, mask}); });
}

int ShiftDataWithParity(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    return Guarded([&](cablelink::Engine& e) { return e.RunParityScan({flags, n, tdi, tdo, mask}); });
}
