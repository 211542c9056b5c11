// The parallel port's mode and the BRENVOK cable generation on it: the
// mode from the extended control register (on ppdev, the port's IEEE 1284
// mode), the generation from how the cable loops data bit 6 back to the
// status lines, and a JTAG shift through the board's chain as the last
// resort.

#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "cable/ports/PortSignature.h"

namespace cablelink {

namespace {

constexpr unsigned long kQueueSize = 1000;
constexpr uint8_t kLoopBit = 0x40;
constexpr uint8_t kVcc = 0x08;
constexpr uint8_t kTdo = 0x40;
constexpr uint16_t kEcrOffset = 0x402;
constexpr uint16_t kEcpDataOffset = 0x400;
constexpr uint8_t kEcrSpp = 0x14;
constexpr uint8_t kEcrFast = 0x54;
constexpr uint8_t kModeBits = 0xE0;
constexpr uint8_t kTestMode = 0xC0;

std::string ModeLine(uint16_t ecr, bool advice)
{
    if ((ecr & kModeBits) == kTestMode)
        return "Error Reading Current LPT Port Mode.\n\n";
    const std::string name = platform::PortModeName(ecr);
    std::string line = "Current LPT Port Mode: " + name + "\n";
    if (advice && name != "SPP")
        line += "(It's recommend that the LPT Port Mode be changed to \"SPP\" mode by using the Cable and I/O "
                "Port Setup->Auto Detect.)\n";
    return line;
}

// The generation a loop-back signature names; null when it names none.
const char* Generation(uint8_t signature, uint16_t ecr)
{
    switch (signature) {
    case 0x20: return "CB1";
    case 0x30: return "CB2";
    case 0x40: return (ecr & kModeBits) == 0 ? "CB3A" : "";
    case 0x70: return "CB3A/B/C";
    case 0xB0: return "CB3";
    case 0xF0: return "CB3A";
    default: return nullptr;
    }
}

// The kernel driver is open and its queue made (NT flag); false when the
// driver cannot be had.
bool OpenDriver(EngineState& s)
{
    if (!s.nt)
        return true;
    char service[] = "qorDev";
    if (nInstallDriver(service, s.hasNtDriver ? s.ntDriver.data() : nullptr) != 0)
        return false;
    boolIOCtrlInit(kQueueSize);
    fnSetBufferIndex(0);
    return true;
}

} // namespace

void Engine::ReadPortRegisters()
{
    EngineState& s = m_state;
    CableDriver& cable = *m_active;
    const uint16_t b = s.portBase;
    s.ecr = cable.PortIn(static_cast<uint16_t>(b + kEcrOffset));
    s.control = cable.PortIn(static_cast<uint16_t>(b + 2));
    s.status = cable.PortIn(static_cast<uint16_t>(b + 1));
    s.data = cable.PortIn(b);
}

bool Engine::ReadRegInit(std::string& mode)
{
    EngineState& s = m_state;
    if (UsbOpen() || s.cpuCable)
        return false;
    s.portBase = s.outputPort;
    s.ecr = s.control = s.status = s.data = 0;
    mode.clear();
    if (!OpenDriver(s))
        return true;
    ReadPortRegisters();
    mode = platform::PortModeName(s.ecr);
    return true;
}

uint8_t Engine::ShiftTestCableDetect()
{
    CableDriver& cable = *m_active;
    const uint16_t data = m_state.outputPort;
    const uint16_t status = static_cast<uint16_t>(data + 1);
    auto put = [&](uint8_t value) { cable.PortOut(data, static_cast<uint16_t>(m_state.pinImage | value)); };
    // Test-Logic-Reset, Run-Test/Idle, Select-DR-Scan, Capture-DR.
    put(0x25);
    for (int i = 0; i < 5; ++i) {
        put(0x27);
        put(0x25);
    }
    for (uint8_t v : {0x21, 0x23, 0x21, 0x25, 0x27, 0x25, 0x21, 0x23, 0x21, 0x20})
        put(v);
    // 800 bits of 0, 1, 1, 1, 1, 1, 1, 1: each device in bypass delays them by one.
    for (int i = 0; i < 800; ++i) {
        const uint8_t v = (i % 8 == 0) ? 0x20 : 0x21;
        put(v);
        put(static_cast<uint8_t>(v + 2));
        put(0x20);
    }
    uint8_t result = 0;
    for (int i = 0; i < 8; ++i) {
        put(0x22);
        if (cable.PortIn(status) & kTdo)
            result = static_cast<uint8_t>(result | (1u << i));
        put(0x20);
    }
    put(0x21);
    for (int i = 0; i < 6; ++i) {
        put(0x25);
        put(0x27);
    }
    put(0x25);
    return result;
}

// The loop-back test, the generation it names (recorded as the cable
// description when `record`), the shift test when it names none, and the
// log lines of what was found.
bool Engine::IdentifyCable(bool record)
{
    EngineState& s = m_state;
    CableDriver& cable = *m_active;
    const uint16_t b = s.portBase;
    const uint16_t status = static_cast<uint16_t>(b + 1);
    cable.PortOut(b, static_cast<uint16_t>(s.pinImage | kLoopBit));
    cable.PortIn(b);
    const uint8_t s1 = static_cast<uint8_t>(cable.PortIn(status));
    cable.PortOut(b, s.pinImage);
    cable.PortIn(b);
    const uint8_t s2 = static_cast<uint8_t>(cable.PortIn(status));
    cable.PortOut(b, s.pinImage);
    const uint8_t s3 = static_cast<uint8_t>(cable.PortIn(status));

    bool found = false;
    if (record)
        s.cableDescription.clear();
    if (const char* generation = Generation(platform::CableSignature(s1, s2), s.ecr)) {
        found = *generation != '\0';
        if (found) {
            if (record)
                s.cableDescription = generation;
            m_log.Write(Format("Brenvok Cable Detected at %#.2x: %s\n", b, generation));
        }
    } else {
        const uint8_t shifted = ShiftTestCableDetect();
        found = shifted != 0x00 && shifted != 0xFF;
        if (found)
            m_log.Write(Format("A Brenvok Cable Detected at %#.2x using shift test(%.2X).\n", b, shifted));
    }
    if (!found) {
        m_log.Write(Format("No Cable Detected at %#.2x\n\n", b));
        return false;
    }
    m_log.Write((s3 & kVcc) ? "Vcc: On\n\n" : "Vcc: Off\n\n");
    return true;
}

int Engine::CheckParallelPort()
{
    EngineState& s = m_state;
    if (UsbOpen() || s.cpuCable)
        return kCableOk;
    if (const int r = TakeCableLock(kParallelLock, LockWait::AskAfterSlice); r != kCableOk)
        return r;
    s.portBase = s.outputPort;
    s.ecr = s.control = s.status = s.data = 0;
    if (!OpenDriver(s)) {
        m_log.Problem("The parallel port cannot be opened: " + platform::LptGateLastError());
        ReleaseCableLock(kParallelLock);
        return kCableFailed;
    }
    ReadPortRegisters();
    // A named log that cannot be opened ends the check before the cable is
    // tested. One that opens and then takes no line (a full disk) is said
    // once and no fault of the cable's: the check goes on.
    if (!m_log.Opens()) {
        ReleaseCableLock(kParallelLock);
        return kCableFailed;
    }
    m_log.Write(ModeLine(s.ecr, true));
    const uint16_t b = s.portBase;
    if (!s.cable.empty() && s.cable[0] == 'P') {
        m_log.Write(Format("Pelmor Cable detected at %#.2x.\n\n", b));
        return kCableOk;
    }

    if (!IdentifyCable(true)) {
        ReleaseCableLock(kParallelLock);
        return kCableFailed;
    }
    return kCableOk;
}

void Engine::ReadParallelPortRegInit()
{
    EngineState& s = m_state;
    if (UsbOpen() || s.cpuCable)
        return;
    s.portBase = s.outputPort;
    if (!OpenDriver(s))
        return;
    ReadPortRegisters();
    if (!m_log.Opens())
        return;
    m_log.Write(ModeLine(s.ecr, false));
    const uint16_t b = s.portBase;
    if (!s.cable.empty() && s.cable[0] == 'P') {
        m_log.Write(Format("Pelmor Cable detected at %#.2x.\n\n", b));
        return;
    }
    IdentifyCable(false);
}

int Engine::SetPortMode(bool ecp)
{
    EngineState& s = m_state;
    if (!s.readRegInit) {
        s.savedEcr = s.ecr;
        s.savedControl = s.control;
        s.savedStatus = s.status;
        s.savedData = s.data;
    }
    CableDriver& cable = *m_active;
    const uint16_t b = s.portBase;
    cable.PortOut(static_cast<uint16_t>(b + kEcrOffset), ecp ? kEcrFast : kEcrSpp);
    cable.PortOut(static_cast<uint16_t>(b + 2), static_cast<uint16_t>(s.control & 0x0E));
    std::string mode;
    ReadRegInit(mode);
    if (mode != "SPP") {
        ResetRegisters();
        return kCablePortMode;
    }
    const int r = CheckParallelPort();
    if (r != kCableOk) {
        ResetRegisters();
        // A cancelled or timed-out wait says so; any other failure is no cable.
        return (r == kCableWaitCancelled || r == kCableLockTimeout) ? r : kCableFailed;
    }
    return kCableOk;
}

void Engine::ResetRegisters()
{
    EngineState& s = m_state;
    if (UsbOpen())
        return;
    CableDriver& cable = *m_active;
    const uint16_t b = s.portBase;
    cable.PortOut(static_cast<uint16_t>(b + kEcpDataOffset), 0);
    cable.PortOut(static_cast<uint16_t>(b + kEcrOffset), s.savedEcr);
    cable.PortOut(static_cast<uint16_t>(b + 2), s.savedControl);
    cable.PortOut(static_cast<uint16_t>(b + 1), s.savedStatus);
    cable.PortOut(b, s.savedData);
}

} // namespace cablelink

using cablelink::Current;

int fnCheckParallelPort()
{
    return Current().CheckParallelPort();
}

void fnReadParallelPortRegInit()
{
    Current().ReadParallelPortRegInit();
}

void fnReadRegInit(char* out)
{
    std::string mode;
    if (!Current().ReadRegInit(mode) || !out)
        return;
    // The longest name is 8 characters; the caller's text holds 9.
    const size_t n = mode.size() < 8 ? mode.size() : 8;
    mode.copy(out, n);
    out[n] = '\0';
}

int fnSetPort(bool ecp)
{
    return Current().SetPortMode(ecp);
}

void fnResetRegisters()
{
    Current().ResetRegisters();
}

unsigned char Shift_Test_Cable_Detect()
{
    return Current().ShiftTestCableDetect();
}
