// The byte-mode shift: a data-register scan eight bits at a time over the
// CPU cable's data lines, one byte per clock, with the compare and report
// rules of the bit-by-bit engine.

#include <new>

#include "cable/CpuCableFront.h"
#include "cable/ScanReport.h"

namespace cablelink {

int Engine::ShiftByteData(const ScanArgs& a)
{
    if (!a.tdi)
        return kCableNoTdi;
    if (!a.Dr())
        return kCableOk;
    const bool usb = UsbOpen();
    // The bytes go out on the CPU cable's data lines; any other parallel
    // cable would see them as pin changes.
    if (!usb && !m_state.cpuCable) {
        m_log.Problem("Byte-wide scans need the CPU-parallel cable (\"CPU Parallel\").");
        return kCableFailed;
    }
    const int entered = JumpState(SHIFT_DR);
    if (entered < 0 && m_state.Jtag() && m_state.currentState != SHIFT_DR)
        return entered;
    // A USB cable has no data lines: the TAP only passes through SHIFT-DR.
    const int result = usb ? kCableOk : RunByteScan(a);
    const int moved = JumpState(static_cast<eStates>(m_state.endDR));
    return (result >= 0 && moved < 0) ? moved : result;
}

int Engine::RunByteScan(const ScanArgs& a)
{
    EngineState& s = m_state;
    if (a.n <= 0)
        return kCableOk;
    if (s.hdr.length > 0 || s.hir.length > 0) {
        if (const int r = ShiftHeader(a.flags); r < 0)
            return r;
    }
    CpuCableFront& front = *m_cpuFront;
    const std::vector<uint8_t> tdi = ShiftOrderOf(a.tdi, a.n);
    const size_t D = tdi.size();
    const int r = a.n % 8;
    const bool capture = a.tdo || s.continueOnError || s.debug;
    std::vector<uint8_t> captured(capture ? D : 0, 0);
    // The data lines show the byte of this clock before it.
    uint8_t read = capture ? front.ReadByte() : 0;
    for (size_t k = 0; k < D; ++k) {
        if (capture)
            captured[k] = read;
        // Without capture a byte is written only when it changes.
        if (capture || k == 0 || tdi[k] != tdi[k - 1])
            front.WriteByte(tdi[k]);
        if (k + 1 == D)
            break; // the last byte waits for the move out of SHIFT-DR
        front.ClockTck();
        if (capture)
            read = front.ReadByte();
    }
    if (capture && r != 0)
        captured[D - 1] = static_cast<uint8_t>(read >> (8 - r));
    const std::vector<uint8_t> received = RowOrderOf(captured, a.n);
    const int errors = capture ? CompareOrStore(a, received) : 0;

    if (!s.stacking && s.Jtag()) {
        if (s.endDR == SHIFT_DR) {
            front.ClockTck();
        } else if (s.tdr.length > 0) {
            front.ClockTck();
            m_active->SetPin(kPinTdi, 0);
            ShiftTrailer(a.flags);
        }
    }
    JumpState(PAUSE_DR);
    return FinishByteScan(a, received, errors);
}

// The report of a byte-mode scan: due also inside a loop, the error code set
// whenever a compare failed, the received top byte as captured, and no bit
// map in the output file. A due report whose log or output file cannot be
// opened fails the scan.
int Engine::FinishByteScan(const ScanArgs& a, const std::vector<uint8_t>& received, int errors)
{
    EngineState& s = m_state;
    const int result = (errors > 0 && !s.continueOnError) ? kCableFailed : kCableOk;
    if (!(s.continueOnError || s.debug || errors > 0))
        return result;
    if (errors > 0)
        s.errorCode = 1;
    if (!m_log.LogNamed())
        return result;
    if (!m_log.Opens(true))
        return kCableFailed;
    WriteReportHead(s, m_log, a, true);
    std::string text;
    for (auto it = received.begin(); it != received.end(); ++it)
        text += Format("%.2X", *it);
    m_log.Trace("Received  TDO");
    m_log.Trace("(" + text + ")\n");
    if (errors > 0 && a.tdo)
        WriteByteBitErrors(m_log, a, received);
    return result;
}

} // namespace cablelink

int jtagShiftByteData(unsigned short flags, int n, BByteBuffer* tdi, BByteBuffer* tdo, BByteBuffer* mask)
{
    try {
        return cablelink::Current().ShiftByteData({flags, n, tdi, tdo, mask});
    } catch (const std::bad_alloc&) {
        return kCableFailed;
    }
}
