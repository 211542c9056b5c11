#include "algorithm/SvpLiveSink.h"

#include <algorithm>

#include "algorithm/SvpEngine.h"
#include "cable/StopAwareWaits.h"

namespace svpport {

namespace {

// The engine's result when the USB cable's library failed: the cable is gone.
constexpr int kCableLost = -78;
// The engine counts polling tries in 16 bits.
constexpr int kLoopBatch = 65535;

void JumpState(eStates state)
{
    if (!fnGetSlaveSPISupport())
        fnJumpState(state);
}

} // namespace

Outcome LiveSink::Scan(const ScanRequest& scan)
{
    if (!CableChosen())
        return kSvpFailed;
    const unsigned short flags =
        static_cast<unsigned short>((scan.IsDR() ? kScanDR : 0) | (scan.Compares() ? kScanCompare : 0));
    // The DMASK only tells the caller which captured bits to use.
    BByteBuffer* mask = scan.kind == ScanKind::SDRwDMASK ? nullptr : scan.mask;
    // Byte-wide DR scans go a byte a clock over the CPU cable's data lines;
    // the engine refuses them on the other cables.
    const int r = scan.ByteMode()    ? jtagShiftByteData(flags, scan.bits, scan.tdi, scan.tdo, mask)
                  : scan.Exclusive() ? ExclusiveShift(flags, scan)
                                     : jtagShiftData(flags, scan.bits, scan.tdi, scan.tdo, mask);
    return r < 0 ? kSvpFailed : kSvpOk;
}

int LiveSink::ExclusiveShift(unsigned short flags, const ScanRequest& scan)
{
    const bool dr = flags & kScanDR;
    const ChainRegister head = dr ? ChainRegister::HDR : ChainRegister::HIR;
    const ChainRegister tail = dr ? ChainRegister::TDR : ChainRegister::TIR;
    const int headLength = dr ? fnGetHDR() : fnGetHIR();
    const int tailLength = dr ? fnGetTDR() : fnGetTIR();
    SetEngineLength(head, 0);
    SetEngineLength(tail, 0);
    const int r = jtagShiftData(flags, scan.bits, scan.tdi, scan.tdo, scan.mask);
    if (fnGetProtocol() == JTAG_1149_1)
        fnJumpState(IDLE);
    SetEngineLength(head, headLength);
    SetEngineLength(tail, tailLength);
    return r;
}

void LiveSink::LoopDelayStep()
{
    if (m_port.loopDelayTime > 0)
        RunTestOnCable(m_port.loopDelayState, m_port.loopDelayTCK, m_port.loopDelayTime);
    else if (m_port.loopDelayTCK > 0)
        RunTestOnCable(m_port.loopDelayState, m_port.loopDelayTCK, 0);
    else if (m_port.loopDelayState != STATE_UNDEFINED)
        JumpState(m_port.loopDelayState);
}

Outcome LiveSink::LoopScan(const ScanRequest& scan)
{
    if (!CableChosen())
        return kSvpFailed;
    // A poll of no tries cannot see the device finish.
    if (m_port.loopCountMax <= 0) {
        fnSetLoop(0);
        return kSvpFailed;
    }
    const int total = m_port.loopCountMax;
    int tries = 0;
    int last = -1;
    bool over = false;
    for (int left = total; left > 0 && !over;) {
        const int batch = std::min(left, kLoopBatch);
        left -= batch;
        fnSetLoop(batch);
        for (int i = 0; i < batch; ++i) {
            ++tries;
            last = jtagShiftData(kScanDR | kScanCompare, scan.bits, scan.tdi, scan.tdo, scan.mask);
            if (last >= 0 || last == kCableLost) {
                over = true;
                break;
            }
            LoopDelayStep();
        }
    }
    fnSetLoop(0);
    if (tries > 1 && last != kCableLost)
        fnPrintNumberLoop(tries, total);
    return last < 0 ? kSvpFailed : kSvpOk;
}

Outcome LiveSink::I2C(I2CCondition condition)
{
    int r = 0;
    switch (condition) {
    case I2CCondition::Start: r = fnSetI2CStart(); break;
    case I2CCondition::ReStart: r = fnSetI2CReStart(); break;
    case I2CCondition::Stop: r = fnSetI2CStop(); break;
    }
    return r < 0 ? kSvpFailed : kSvpOk;
}

Outcome LiveSink::Register(ChainRegister reg, int bits, BByteBuffer* data)
{
    SetEngineRegister(reg, bits, data);
    return kSvpOk;
}

Outcome LiveSink::EndState(bool ir, eStates state)
{
    SetEngineEndState(ir, state);
    return kSvpOk;
}

Outcome LiveSink::Frequency(float hertz)
{
    fnSetFrequency(hertz / 1000.0f); // the engine counts in kilohertz
    return kSvpOk;
}

Outcome LiveSink::LoopDelay(eStates state, int tck, float ms)
{
    m_port.loopDelayState = state;
    m_port.loopDelayTCK = tck;
    m_port.loopDelayTime = ms;
    return kSvpOk;
}

Outcome LiveSink::ByteModeLoopDelay(eStates state, int tck, float ms)
{
    LoopDelay(state, tck, ms);
    if (!CableChosen())
        return kSvpFailed;
    const int total = m_port.loopCountMax;
    if (total >= 1)
        fnSetLoop(1);
    int tries = 0;
    int ceo = 0;
    for (; tries < total;) {
        ++tries;
        ceo = GetCEOPin();
        if (ceo == 1)
            break;
        if (ms > 0)
            fnDelay(ms);
    }
    fnSetLoop(0);
    if (tries > 1)
        fnPrintNumberLoop(tries, total);
    return ceo > 0 ? kSvpOk : kSvpFailed;
}

Outcome LiveSink::Pin(ePinName pin, eSignal signal, bool)
{
    if (pin < PIN_TDI || pin > PIN_CABLE_EN)
        return kSvpRefused;
    if (!CableChosen())
        return kSvpNoCable;
    switch (pin) {
    case PIN_TDI: jtagSetTDI(signal); break;
    case PIN_TDO: jtagSetTDO(signal); break;
    case PIN_TMS: jtagSetTMS(signal); break;
    case PIN_TCK: jtagSetTCK(signal); break;
    case PIN_CABLE_EN: jtagSetCableEN(signal); break;
    case PIN_QOREN: jtagSetQorEN(signal); break;
    // TRST is active low: ON asserts it by driving the line to 0.
    case PIN_TRST: jtagSetTRST(signal == HIGH ? LOW : HIGH); break;
    default: break;
    }
    // Let the pin settle, then send what a queued cable holds back. The
    // flush does nothing where the delay has sent the queue already.
    fnDelay(1);
    fnSetBufferAcess();
    return kSvpOk;
}

Outcome LiveSink::Direct(DirectPin pin, eSignal signal)
{
    if (!CableChosen())
        return kSvpNoCable;
    switch (pin) {
    case DirectPin::TRST: jtagSetTRST(signal); break;
    case DirectPin::TDI: jtagSetTDI(signal); break;
    case DirectPin::TMS: jtagSetTMS(signal); break;
    case DirectPin::TCK: jtagSetTCK(signal); break;
    case DirectPin::TDO: jtagSetTDO(signal); break;
    case DirectPin::QorEN: jtagSetQorEN(signal); break;
    case DirectPin::CableEN: jtagSetCableEN(HIGH); break; // the cable is always enabled
    case DirectPin::PROG: jtagSetPROG(signal); break;
    }
    return kSvpOk;
}

Outcome LiveSink::State(eStates state)
{
    if (!CableChosen())
        return kSvpNoCable;
    JumpState(state);
    return kSvpOk;
}

Outcome LiveSink::InitWrapState(eStates state)
{
    if (!CableChosen())
        return kSvpNoCable;
    fnJumpState(state);
    return kSvpOk;
}

int LiveSink::RunTestOnCable(eStates state, int tck, float ms)
{
    if (state == STATE_UNDEFINED)
        state = IDLE;
    const eStates current = fnGetCurrentState();
    if (state == PAUSE_DR && current == PAUSE_DR) {
        // Walking the DR loop once gives the device an update.
        const bool stacking = fnIsStacking();
        if (!stacking)
            fnEnableStacking();
        JumpState(PAUSE_DR);
        if (!stacking)
            fnDisableStacking();
    } else if (state != current) {
        JumpState(state);
    }
    // A stop cuts the wait short; the processor then ends the operation.
    if (tck >= 1)
        cablelink::RunTckUnlessStopped(tck);
    if (ms > 0)
        cablelink::DelayUnlessStopped(ms);
    m_port.runTestState = state;
    return kSvpOk;
}

Outcome LiveSink::RunTest(eStates state, int tck, float ms)
{
    if (!CableChosen())
        return kSvpNoCable;
    return RunTestOnCable(state, tck, ms);
}

Outcome LiveSink::RunTck(int n)
{
    if (!CableChosen())
        return kSvpNoCable;
    ::RunTCK(n);
    return kSvpOk;
}

Outcome LiveSink::Delay(float ms)
{
    cablelink::DelayUnlessStopped(ms);
    return kSvpOk;
}

Outcome LiveSink::Comment(CommentKind kind, const char* text)
{
    if (kind != CommentKind::LOG || !fnGetDebugMode())
        return kSvpOk;
    const std::string line = std::string(text) + "\n";
    if (AppendToLog(line))
        ShowInHost(line);
    return kSvpOk;
}

} // namespace svpport
