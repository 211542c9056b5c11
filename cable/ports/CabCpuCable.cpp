/*
 * Works a parallel port's registers to configure a device, read it back or drive its JTAG lines. A
 * signal setter changes one bit of a byte image and, when told to write, hands over to the routine
 * that selects the matching latch, puts out the byte and, for the two CPU latches, pulses CCLK.
 * The control image is common to these routines, so a latch choice or data direction set by one
 * call lasts until another changes it. Latch reads turn the data lines round, pulse CCLK and then
 * sample. The initialise and reset sequences are built from these steps and depend on their order.
 */
#include "cable/ports/CabCpuCable.h"

#include "cable/ports/LptGate.h"

namespace {

// The port's control register.
constexpr uint8_t kWriteCable = 0x01; // set: the cable drives the board's data lines
constexpr uint8_t kCpuMode = 0x02;    // set: CPU mode; clear: JTAG mode
constexpr uint8_t kCpuData = 0x04;    // set: CPU data latch; clear: CPU control latch
constexpr uint8_t kCclkLow = 0x08;    // set: CCLK low
constexpr uint8_t kPortIn = 0x20;     // set: the data register reads

// The CPU control latch.
constexpr uint8_t kCs0 = 0x01;
constexpr uint8_t kCs1 = 0x02;
constexpr uint8_t kWrite = 0x04;
constexpr uint8_t kProgram = 0x08;
constexpr uint8_t kCfg0 = 0x10;
constexpr uint8_t kCfg1 = 0x20;
constexpr uint8_t kDonePull = 0x40; // set: the cable holds DONE low
constexpr uint8_t kInitPull = 0x80; // set: the cable holds /INIT low

// The JTAG latch.
constexpr uint8_t kTdi = 0x01;
constexpr uint8_t kTck = 0x02;
constexpr uint8_t kTms = 0x04;
constexpr uint8_t kEnable = 0x20;

// The status register.
constexpr uint8_t kVcc = 0x08;
constexpr uint8_t kInitRead = 0x10;
constexpr uint8_t kDoneRead = 0x20;
constexpr uint8_t kTdoRead = 0x40;
constexpr uint8_t kLoopBack = 0x80;

constexpr unsigned long kQueueSize = 1000;
constexpr int kWaitLimit = 500;

uint8_t With(uint8_t image, uint8_t bit, bool set)
{
    return set ? static_cast<uint8_t>(image | bit) : static_cast<uint8_t>(image & ~bit);
}

// A setter's rule: the new image, and whether it differs from the old one.
void Change(cabRegisterImage& r, uint8_t bit, bool set)
{
    const uint8_t next = With(r.image, bit, set);
    r.changed = next != r.image;
    r.image = next;
}

// With optimise off, as it starts, even an unchanged image is written.
bool Skippable(const cabRegisterImage& r)
{
    return r.optimise && !r.changed;
}

} // namespace

// ---- Port part ----

// The driver must be open before its port can be switched, or the first
// byte would go to the driver's default register.
bool cabParallelPortCPUCable::OpenDriver()
{
    char service[] = "qorDev";
    return nGetHandle() || nInstallDriver(service, nullptr) == 0;
}

void cabParallelPortCPUCable::WriteRegister(uint16_t address, uint8_t value)
{
    if (!m_nt) {
        platform::LptGateDirectWrite(address, value);
        return;
    }
    if (!OpenDriver())
        return;
    // The port is chosen again for each byte because ReadRegister leaves the driver on another
    // address. Sending at once and rewinding to index 0 keeps the writes in call order, which the
    // select sequences rely on.
    boolZEVChangeLPTPort(address);
    boolIOCtrl(value);
    nBufferAccess();
    fnSetBufferIndex(0);
}

// To read the status register at 0x379 the driver is set to 0x378. Failure comes back negative, so
// callers test the sign before any bit.
int cabParallelPortCPUCable::ReadRegister(uint16_t address)
{
    if (!m_nt)
        return platform::LptGateDirectRead(address);
    // The driver reads the register one above its port.
    if (!OpenDriver() || !boolZEVChangeLPTPort(static_cast<unsigned short>(address - 1)))
        return platform::kPortFailed;
    const int value = nReadByte();
    fnSetBufferIndex(0);
    return value;
}

bool cabParallelPortCPUCable::PrepareDriver()
{
    if (!m_nt)
        return true;
    if (!OpenDriver())
        return false;
    boolZEVChangeLPTPort(port);
    boolIOCtrlInit(kQueueSize);
    fnSetBufferIndex(0);
    return true;
}

bool cabParallelPortCPUCable::DetectCable()
{
    if (!PrepareDriver())
        return false;
    // 0xBF has bit 7 set and 0x40 has it clear, so a status line stuck at either level fails one
    // of the two tests. The sign is tested first because a negative int such as -1 also has bit 7
    // set.
    WriteRegister(Data(), 0xBF);
    const int high = ReadRegister(Status());
    WriteRegister(Data(), 0x40);
    const int low = ReadRegister(Status());
    return high >= 0 && low >= 0 && (high & kLoopBack) && !(low & kLoopBack);
}

bool cabParallelPortCPUCable::DetectVCC()
{
    if (!PrepareDriver())
        return false;
    const int status = ReadRegister(Status());
    return status >= 0 && (status & kVcc);
}

void cabParallelPortCPUCable::nCPUBufferAccess()
{
    if (!m_nt)
        return;
    nBufferAccess();
    fnSetBufferIndex(0);
}

// ---- Common control ----

void cabCPUCableCommonControl::WriteControl()
{
    WriteRegister(Control(), m_control.image);
}

void cabCPUCableCommonControl::WriteControlIfNeeded()
{
    if (!Skippable(m_control))
        WriteControl();
}

void cabCPUCableCommonControl::ChangeControl(uint8_t bit, bool set, bool write)
{
    Change(m_control, bit, set);
    if (write)
        WriteControl();
}

void cabCPUCableCommonControl::SetReadCable(bool write)
{
    ChangeControl(kWriteCable, false, write);
}
void cabCPUCableCommonControl::SetWriteCable(bool write)
{
    ChangeControl(kWriteCable, true, write);
}
void cabCPUCableCommonControl::SetCPU(bool write)
{
    ChangeControl(kCpuMode, true, write);
}
void cabCPUCableCommonControl::SetJTAG(bool write)
{
    ChangeControl(kCpuMode, false, write);
}
void cabCPUCableCommonControl::SetPortIn(bool write)
{
    ChangeControl(kPortIn, true, write);
}
void cabCPUCableCommonControl::SetPortOut(bool write)
{
    ChangeControl(kPortIn, false, write);
}

// Both bits leave in one write: from image 0x00 the silent SetCPU gives 0x02, then ChangeControl
// makes it 0x06 and writes.
void cabCPUCableCommonControl::SetCPUData(bool write)
{
    if (!(m_control.image & kCpuMode))
        SetCPU(false);
    ChangeControl(kCpuData, true, write);
}

void cabCPUCableCommonControl::SetCPUControl(bool write)
{
    if (!(m_control.image & kCpuMode))
        SetCPU(false);
    ChangeControl(kCpuData, false, write);
}

// The bit is inverted, so from image 0x07 the port gets 0x0F, 0x07, 0x0F. These writes ignore the
// optimise flag, since a skipped one would lose a clock edge. CCLK ends low whatever its level was
// before.
void cabCPUCableCommonControl::PulseClock()
{
    ChangeControl(kCclkLow, true, true);
    ChangeControl(kCclkLow, false, true);
    ChangeControl(kCclkLow, true, true);
}

void cabCPUCableCommonControl::ToggleClock(int count)
{
    for (int i = 0; i < count; ++i)
        PulseClock();
}

bool cabCPUCableCommonControl::IsReadCable() const
{
    return !(m_control.image & kWriteCable);
}
bool cabCPUCableCommonControl::IsWriteCable() const
{
    return m_control.image & kWriteCable;
}
bool cabCPUCableCommonControl::IsCPU() const
{
    return m_control.image & kCpuMode;
}
bool cabCPUCableCommonControl::IsJTAG() const
{
    return !(m_control.image & kCpuMode);
}
// False in JTAG mode whatever the kCpuData bit says, as is IsCPUControl, so code that tests either
// one selects its latch again after JTAG use.
bool cabCPUCableCommonControl::IsCPUData() const
{
    return IsCPU() && (m_control.image & kCpuData);
}
bool cabCPUCableCommonControl::IsCPUControl() const
{
    return IsCPU() && !(m_control.image & kCpuData);
}
bool cabCPUCableCommonControl::IsPortIn() const
{
    return m_control.image & kPortIn;
}
bool cabCPUCableCommonControl::IsPortOut() const
{
    return !(m_control.image & kPortIn);
}

// ---- Signals ----

void cabCPUCableInterface::SetDataBit(uint8_t bit, bool set, bool write)
{
    // With write on, each call sends the whole byte and pulses CCLK, so eight such calls clock
    // eight bytes; WriteCPUData clocks a byte once.
    Change(m_data, bit, set);
    if (write)
        WriteCPUData2Port();
}

void cabCPUCableInterface::SetControlLatchBit(uint8_t bit, bool set, bool write)
{
    Change(m_cpuControl, bit, set);
    if (write)
        WriteCPUControl2Port();
}

void cabCPUCableInterface::SetJtagBit(uint8_t bit, bool set, bool write)
{
    Change(m_jtag, bit, set);
    if (write)
        WriteJTAGControl2Port();
}

void cabCPUCableInterface::SetD0(bool v, bool w)
{
    SetDataBit(0x01, v, w);
}
void cabCPUCableInterface::SetD1(bool v, bool w)
{
    SetDataBit(0x02, v, w);
}
void cabCPUCableInterface::SetD2(bool v, bool w)
{
    SetDataBit(0x04, v, w);
}
void cabCPUCableInterface::SetD3(bool v, bool w)
{
    SetDataBit(0x08, v, w);
}
void cabCPUCableInterface::SetD4(bool v, bool w)
{
    SetDataBit(0x10, v, w);
}
void cabCPUCableInterface::SetD5(bool v, bool w)
{
    SetDataBit(0x20, v, w);
}
void cabCPUCableInterface::SetD6(bool v, bool w)
{
    SetDataBit(0x40, v, w);
}
void cabCPUCableInterface::SetD7(bool v, bool w)
{
    SetDataBit(0x80, v, w);
}
void cabCPUCableInterface::SetCS0B(bool v, bool w)
{
    SetControlLatchBit(kCs0, v, w);
}
void cabCPUCableInterface::SetCS1B(bool v, bool w)
{
    SetControlLatchBit(kCs1, v, w);
}
void cabCPUCableInterface::SetWRITEB(bool v, bool w)
{
    SetControlLatchBit(kWrite, v, w);
}
void cabCPUCableInterface::SetPROGRAMB(bool v, bool w)
{
    SetControlLatchBit(kProgram, v, w);
}
void cabCPUCableInterface::SetCFG0(bool v, bool w)
{
    SetControlLatchBit(kCfg0, v, w);
}
void cabCPUCableInterface::SetCFG1(bool v, bool w)
{
    SetControlLatchBit(kCfg1, v, w);
}
void cabCPUCableInterface::SetDONE(bool v, bool w)
{
    // The latch bit means pull, so the value is inverted: true clears 0x40, false sets it.
    // SetINITB does the same with 0x80.
    SetControlLatchBit(kDonePull, !v, w);
}
void cabCPUCableInterface::SetINITB(bool v, bool w)
{
    SetControlLatchBit(kInitPull, !v, w);
}
void cabCPUCableInterface::SetTDI(bool v, bool w)
{
    SetJtagBit(kTdi, v, w);
}
void cabCPUCableInterface::SetTMS(bool v, bool w)
{
    SetJtagBit(kTms, v, w);
}
void cabCPUCableInterface::SetCableEn(bool v, bool w)
{
    SetJtagBit(kEnable, v, w);
}
void cabCPUCableInterface::SetTCK(bool w)
{
    SetJtagBit(kTck, true, w);
}
void cabCPUCableInterface::UnsetTCK(bool w)
{
    SetJtagBit(kTck, false, w);
}

void cabCPUCableInterface::SetCCLK(bool write)
{
    Change(m_control, kCclkLow, false);
    if (!write)
        return;
    if (!IsCPUData())
        SetCPUData(false);
    WriteControl();
}

void cabCPUCableInterface::UnSetCCLK(bool write)
{
    Change(m_control, kCclkLow, true);
    if (!write)
        return;
    if (!IsCPUData())
        SetCPUData(false);
    WriteControl();
}

// ---- Register writes and reads ----

void cabCPUCableInterface::PrepareWrite(bool dataLatch, bool write)
{
    // With write false only the image changes and the caller has to send it; with write true each
    // step that is needed is its own control write. The port then turns to output before the cable
    // starts to drive the board.
    if (dataLatch && !IsCPUData())
        SetCPUData(write);
    if (!dataLatch && !IsCPUControl())
        SetCPUControl(write);
    if (IsPortIn())
        SetPortOut(write);
    if (IsReadCable())
        SetWriteCable(write);
}

void cabCPUCableInterface::WriteCPUData2Port()
{
    PrepareWrite(true, false);
    WriteControlIfNeeded();
    if (!Skippable(m_data))
        WriteRegister(Data(), m_data.image);
    // The pulse comes even when the data write was skipped: with optimise on, a second 0xFF
    // straight after the first needs no data register write but is still clocked.
    ToggleCCLK(1);
}

void cabCPUCableInterface::WriteCPUControl2Port()
{
    PrepareWrite(false, true);
    if (Skippable(m_cpuControl))
        return;
    // The data latch is selected while the data register changes, so the
    // control latch never sees the byte half-written.
    SetCPUData(true);
    WriteRegister(Data(), m_cpuControl.image);
    SetCPUControl(true);
    // ToggleCCLK would first switch back to the data latch. From control image 0x0B the port sees
    // 0x0F, the byte, 0x0B, then the pulse as 0x0B, 0x03, 0x0B.
    ToggleClock(1);
}

void cabCPUCableInterface::WriteJTAGControl2Port()
{
    if (IsCPU())
        SetJTAG(false);
    if (IsPortIn())
        SetPortOut(false);
    // No CCLK pulse follows here: TCK is a bit of this same image, so the caller makes the clock
    // edges.
    if (!Skippable(m_jtag))
        WriteRegister(Data(), m_jtag.image);
    WriteControlIfNeeded();
}

// Selection and both directions gather in the image and leave in one control write before the
// pulse. The caller reads the data register afterwards.
void cabCPUCableInterface::ReadCPUDataFromPort()
{
    if (!IsCPUData())
        SetCPUData(false);
    if (IsPortOut())
        SetPortIn(false);
    if (IsWriteCable())
        SetReadCable(false);
    WriteControlIfNeeded();
    ToggleCCLK(1);
}

void cabCPUCableInterface::ReadCPUCtrlFromPort()
{
    if (!IsCPUControl())
        SetCPUControl(false);
    if (IsPortOut())
        SetPortIn(false);
    if (IsWriteCable())
        SetReadCable(false);
    WriteControlIfNeeded();
    ToggleClock(1);
}

uint8_t cabCPUCableInterface::SampleCPUData()
{
    ReadCPUDataFromPort();
    const int v = ReadRegister(Data());
    // A failed read is made 0 before narrowing, which would turn -1 into 0xFF.
    m_data.read = static_cast<uint8_t>(v < 0 ? 0 : v);
    return m_data.read;
}

uint8_t cabCPUCableInterface::ReadCPUDataByte(bool read)
{
    return read ? SampleCPUData() : m_data.read;
}

// The first sample turns the lines round, so each later byte needs just a pulse and a read. Bytes
// are added after what the vector already holds, and a count below 1 adds none.
void cabCPUCableInterface::ReadCPUDataArray(int count, std::vector<uint8_t>& bytes)
{
    if (count < 1)
        return;
    bytes.push_back(SampleCPUData());
    for (int i = 1; i < count; ++i) {
        ToggleCCLK(1);
        const int v = ReadRegister(Data());
        m_data.read = static_cast<uint8_t>(v < 0 ? 0 : v);
        bytes.push_back(m_data.read);
    }
}

bool cabCPUCableInterface::GetCFG0(bool read)
{
    if (read) {
        ReadCPUCtrlFromPort();
        const int v = ReadRegister(Data());
        m_cpuControl.read = static_cast<uint8_t>(v < 0 ? 0 : v);
    }
    return m_cpuControl.read & kCfg0;
}

// A status register that cannot be read shows every line low: a missing
// port must never read as a configured device.
bool cabCPUCableInterface::GetINITR(bool release)
{
    // The cable must let go of /INIT before the sample, or it would read back its own pull.
    // Without release the answer comes from m_feedback, which GetDONER fills too, so the latest
    // sample by either method counts.
    if (release) {
        SetINITB(true, true);
        const int v = ReadRegister(Status());
        m_feedback = static_cast<uint8_t>(v < 0 ? 0 : v);
    }
    return m_feedback & kInitRead;
}

bool cabCPUCableInterface::GetDONER(bool release)
{
    if (release) {
        SetDONE(true, true);
        const int v = ReadRegister(Status());
        m_feedback = static_cast<uint8_t>(v < 0 ? 0 : v);
    }
    return m_feedback & kDoneRead;
}

void cabCPUCableInterface::ReadJTAGPort()
{
    if (IsCPU())
        SetJTAG(false);
    WriteControlIfNeeded();
    const int v = ReadRegister(Status());
    m_tdo = static_cast<uint8_t>(v < 0 ? 0 : v);
}

bool cabCPUCableInterface::ReadTDO(bool read)
{
    if (read)
        ReadJTAGPort();
    return m_tdo & kTdoRead;
}

void cabCPUCableInterface::WriteCPUData(uint8_t byte)
{
    m_data.changed = byte != m_data.image;
    m_data.image = byte;
    WriteCPUData2Port();
}

void cabCPUCableInterface::WriteCPUDataArray(const std::vector<uint8_t>& bytes)
{
    for (uint8_t b : bytes)
        WriteCPUData(b);
}

// Selecting the data latch lasts beyond this call and happens even for a count of 0. ToggleClock
// pulses without touching the selection.
void cabCPUCableInterface::ToggleCCLK(int count)
{
    if (!IsCPUData())
        SetCPUData(true);
    for (int i = 0; i < count; ++i)
        PulseClock();
}

void cabCPUCableInterface::ToggleTCK(int count)
{
    for (int i = 0; i < count; ++i) {
        UnsetTCK(true);
        SetTCK(true);
        UnsetTCK(true);
    }
}

// ---- Sequences ----

void cabCPUCableInterface::InitializeCPU()
{
    PrepareWrite(false, false);
    WriteControlIfNeeded();
    UnSetCCLK(true);
    // These setters only collect bits in the image, and the byte SetDONE passes on is 0x3F:
    // selects, /WRITE, /PROGRAM and CFG lines high, both pull bits clear.
    SetPROGRAMB(true, false);
    SetWRITEB(true, false);
    SetCS0B(true, false);
    SetCS1B(true, false);
    SetCFG0(true, false);
    SetCFG1(true, false);
    SetINITB(true, false);
    SetDONE(true, true);
}

void cabCPUCableInterface::InitializeJTAG()
{
    if (IsCPU())
        SetJTAG(true);
    // TCK goes low first, so TDI and TMS change while it is low.
    UnsetTCK(true);
    SetTDI(false, true);
    SetTMS(false, true);
}

// The last failed test is followed by a pulse too, and with tries at 0 the condition is never
// called and the wait fails. The conditions used here can pulse CCLK themselves, so tries is not a
// count of clocks.
template <typename Condition>
bool cabCPUCableInterface::WaitFor(int tries, Condition condition)
{
    for (int i = 0; i < tries; ++i) {
        if (condition())
            return true;
        ToggleCCLK(1);
    }
    return false;
}

// The arguments are not in order of use: initLowWait bounds the first wait, doneWait the second.
// After InitializeCPU the latch image goes from 0x3F to 0x2F, to 0x27 with /PROGRAM low, back to
// 0x2F, and on success to 0x2A.
bool cabCPUCableInterface::ResetProgram(int doneWait, int initLowWait, int initHighWait)
{
    SetWRITEB(true, false);
    SetCS0B(true, false);
    SetCS1B(true, false);
    SetCFG0(false, false);
    // Both lines are released before /PROGRAM falls, so that the waits do not take the cable's own
    // pull for the device's answer.
    SetINITB(true, false);
    SetDONE(true, true);
    SetPROGRAMB(false, true);

    // A device that does not answer /PROGRAM is let go again: /PROGRAM is
    // never left low after a failed reset.
    if (!WaitFor(initLowWait, [this] { return !GetINITR(true); }) ||
        !WaitFor(doneWait, [this] { return !GetDONER(true); })) {
        SetPROGRAMB(true, true);
        return false;
    }
    SetPROGRAMB(true, true);
    // An unreadable port fails here: it shows both lines low, so the two waits above pass at their
    // first test, but /INIT never reads high. /PROGRAM is already released, so a failure has
    // nothing to undo.
    if (!WaitFor(initHighWait, [this] { return GetINITR(true); }))
        return false;
    SetCS0B(false, false);
    SetWRITEB(false, true);
    return true;
}

bool cabCPUCableInterface::ResetReadback(int /*count*/)
{
    PrepareWrite(false, false);
    WriteControlIfNeeded();
    UnSetCCLK(true);
    SetWRITEB(false, true);
    SetWRITEB(true, true);
    // CS0B low and CS1B high share one latch write, made after /WRITE is back high. The result is
    // true whatever the device does.
    SetCS0B(false, false);
    SetCS1B(true, true);
    return true;
}

bool cabCPUCableInterface::WaitForRelease()
{
    while (m_waitCounter < kWaitLimit)
        ++m_waitCounter;
    return false;
}
