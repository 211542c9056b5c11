// Bulk shifts of whole bit streams through the open USB cable, scans of
// bit streams on every cable, and the status poll inside an EZ-USB cable.

#include "cable/BitOrder.h"
#include "cable/DelayUnits.h"
#include "cable/Guarded.h"
#include "cable/UsbCableDriver.h"
#include "platform/usblink/UsbLink.h"

namespace cablelink {

namespace {

constexpr long kMaxDelayUnits = 255; // one byte crosses to the cable

} // namespace

int Engine::PumpData(const unsigned char* tdi, unsigned char* tdo, int bits, int exit, int mode, bool reversing)
{
    if (!m_usb)
        return kCableFailed;
    if (bits <= 0)
        return kCableOk;
    const size_t bytes = static_cast<size_t>((bits + 7) / 8);
    std::vector<unsigned char> send(bytes, 0xFF);
    std::vector<unsigned char> capture(bytes, 0);
    bool mixed = false;
    for (size_t k = 0; tdi && k < bytes; ++k) {
        send[k] = reversing ? ReverseBits(tdi[k]) : tdi[k];
        if (mode != 0 && send[k] != 0x00 && send[k] != 0xFF)
            mixed = true;
    }
    PumpRequest p;
    p.bits = bits;
    p.tdi = send.data();
    p.exit = exit != 0;
    p.mode = mode;
    p.reversing = reversing;
    p.mixed = mixed;
    // The unreversed pump captures straight into the caller's buffer.
    if (reversing)
        p.tdo = mode != 0 ? capture.data() : nullptr;
    else
        p.tdo = tdo ? tdo : (mode != 0 ? capture.data() : nullptr);
    const int r = m_usb->Pump(p);
    CloseLostCable();
    if (r < 0)
        return r;
    if (reversing && tdo && mode != 0)
        for (size_t k = 0; k < bytes; ++k)
            tdo[k] = mode == 2 ? ReverseBits(capture[k]) : capture[k];
    return r;
}

int Engine::ShiftBitStream(unsigned short flags, jtagShiftBitStream& tdi, jtagShiftBitStream* tdo)
{
    EngineState& s = m_state;
    const bool dr = flags & kScanDR;
    const eStates shift = dr ? SHIFT_DR : SHIFT_IR;
    // A cable that enters the shift state by itself does so with its first call.
    if (!m_active->EntersShiftFromPause() && s.currentState != shift) {
        if (const int r = JumpState(shift); r < 0 && s.Jtag())
            return r;
    }
    if (s.hdr.length > 0 || s.hir.length > 0) {
        if (const int r = ShiftHeader(flags); r < 0)
            return r;
    }
    const int n = tdi.GetBufferBitSize();
    tdi.ResetIndex();
    if (tdo && tdo->GetBufferBitSize() != n)
        return kCableStreamLength;
    if (n > 0) {
        const size_t bytes = static_cast<size_t>((n + 7) / 8);
        std::vector<uint8_t> in(bytes);
        for (uint8_t& b : in)
            b = tdi.SequentialRead();
        std::vector<uint8_t> captured(tdo ? bytes : 0, 0);
        ShiftRequest r;
        r.ir = !dr;
        r.bits = n;
        r.tdi = in.data();
        r.tdo = tdo ? captured.data() : nullptr;
        r.tdoForCaller = tdo != nullptr;
        r.last = DataLastBit(dr);
        r.mayRead = tdo && s.Jtag();
        r.trailerFollows = TrailerDue(dr);
        r.use = ShiftUse::BitStream;
        if (ShiftOnCable(r) < 0)
            return kCableFailed;
        if (r.trailerFollows)
            ShiftTrailer(flags);
        if (tdo) {
            // The fill bits of the top byte read as 1.
            if (n % 8)
                captured.back() = static_cast<uint8_t>(captured.back() | (0xFF << (n % 8)));
            tdo->ResetIndex();
            for (uint8_t b : captured)
                tdo->SequentialWrite(b);
        }
    }
    if (!s.Jtag()) {
        if (!dr && s.tir.length > 0)
            ShiftTrailer(flags);
        s.drTrailerDone = s.irTrailerDone = true;
    }
    JumpState(static_cast<eStates>(dr ? s.endDR : s.endIR));
    return kCableOk;
}

// One poll inside the cable; the state it leaves is Pause-DR.
int Engine::StatusPollOnce(unsigned char tdi, unsigned char tdo, bool idle, long units, bool ms)
{
    StatusPoll p;
    p.tdi = tdi;
    p.tdo = tdo;
    p.loops = 1;
    p.waitInIdle = idle;
    p.header = static_cast<unsigned char>(m_state.hdr.length);
    p.milliseconds = ms;
    p.delay = static_cast<unsigned char>(units);
    const int r = m_usb->PollStatus(p);
    m_state.currentState = PAUSE_DR;
    return r;
}

int Engine::StatusLoop(unsigned char tdi, unsigned char tdo, unsigned long loops, eStates waitState, float delayMs)
{
    EngineState& s = m_state;
    if (!m_usb)
        return kCableLibraryFailed;
    JumpState(SHIFT_DR);
    const bool idle = waitState != PAUSE_DR;
    // The delay crosses to the cable as one byte in its unit: microseconds
    // that do not fit go as whole milliseconds, milliseconds that do not
    // fit are waited out between polls of one loop each.
    bool ms = delayMs >= 1.0f;
    long units = ms ? WholeMilliseconds(delayMs) : WholeMicroseconds(delayMs);
    if (!ms && units > kMaxDelayUnits) {
        ms = true;
        units = WholeMilliseconds(delayMs);
    }
    int result = kStatusLoopExpired;
    if (units <= kMaxDelayUnits) {
        StatusPoll p;
        p.tdi = tdi;
        p.tdo = tdo;
        p.loops = loops;
        p.waitInIdle = idle;
        p.header = static_cast<unsigned char>(s.hdr.length);
        p.milliseconds = ms;
        p.delay = static_cast<unsigned char>(units);
        result = m_usb->PollStatus(p);
        s.currentState = PAUSE_DR;
    } else {
        for (unsigned long i = 0; i < loops && result == kStatusLoopExpired; ++i) {
            if (i > 0) {
                // Through Update-DR and Capture-DR: the poll reads the status afresh.
                JumpState(IDLE);
                JumpState(SHIFT_DR);
            }
            result = StatusPollOnce(tdi, tdo, idle, kMaxDelayUnits, true);
            if (result < 0)
                break;
            JumpState(idle ? IDLE : PAUSE_DR);
            Delay(static_cast<float>(units - kMaxDelayUnits));
            JumpState(PAUSE_DR);
        }
    }

    // A trace that is due and cannot be written fails the loop, whatever the
    // status did.
    const bool tracing = (s.continueOnError || s.debug) && m_log.LogNamed();
    const bool traced = !tracing || m_log.Opens();
    if (tracing && traced) {
        if (!s.debug && s.rowCount > 0) {
            m_log.Write(Format("\n--------------Row%d--------------:\n", s.rowCount));
            s.rowCount = -1;
        }
        m_log.Trace(Format("HDR  %d\n", s.hdr.length));
        m_log.Trace(Format("TDR  %d\n", s.tdr.length));
        m_log.Trace(Format("LOOP %lu\n", loops));
        m_log.Trace(Format("SDR 1 TDI(%X) TDO(%X)\n", tdi, tdo));
        m_log.Trace(Format(idle ? "RUN_TEST IDLE  DELAY %f\n" : "RUN_TEST DRPAUSE  DELAY %f\n", delayMs));
        m_log.Trace("ENDLOOP\n");
    }
    if (result != kStatusLoopMatched && result != kStatusLoopExpired) {
        CloseLostCable();
        return kCableLibraryFailed;
    }
    if (!traced)
        return kCableFailed;
    return result == kStatusLoopMatched ? kCableOk : kCableFailed;
}

} // namespace cablelink

int fnUSBPumpData(const unsigned char* tdi, unsigned char* tdo, int bits, int exit, int mode)
{
    return cablelink::Guarded([&](cablelink::Engine& e) { return e.PumpData(tdi, tdo, bits, exit, mode, true); });
}

int fnUSBNoReversePumpData(const unsigned char* tdi, unsigned char* tdo, int bits, int exit, int mode)
{
    return cablelink::Guarded([&](cablelink::Engine& e) { return e.PumpData(tdi, tdo, bits, exit, mode, false); });
}

int iscShiftData(unsigned short flags, jtagShiftBitStream& tdi, jtagShiftBitStream* tdo)
{
    return cablelink::Guarded([&](cablelink::Engine& e) { return e.ShiftBitStream(flags, tdi, tdo); });
}

int fnUSBShiftStatusLoop(unsigned char tdi, unsigned char tdo, unsigned long loops, eStates waitState, float delayMs)
{
    return cablelink::Guarded([&](cablelink::Engine& e) { return e.StatusLoop(tdi, tdo, loops, waitState, delayMs); });
}
