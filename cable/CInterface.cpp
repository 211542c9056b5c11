// CInterface's port and power checks: which LPT port carries a cable, with
// target power, and opening and closing the port's driver.

#include "cable/CInterface.h"

#include <string>
#include <sys/utsname.h>

#include "cable/Engine.h"
#include "cable/SimulatedBoard.h"
#include "cable/ports/LptGate.h"

namespace {

constexpr unsigned long kQueueSize = 1000;
constexpr unsigned short kDataPorts[] = {0x378, 0x278, 0x3BC}; // LPT1 to LPT3
constexpr unsigned long kDriverNotFound = 2;                   // dwOpenDriver: no such port node
constexpr uint8_t kStatusPower = 0x08;
constexpr uint8_t kStatusLoop = 0x10;
constexpr uint8_t kStatusLoops = 0x30;
constexpr uint8_t kStatusV3 = 0x80;

cablelink::Engine& E()
{
    return cablelink::Current();
}

bool Nt()
{
    return boolIsNT_System();
}

// The driver is open on the data port with an empty queue of 1000 bytes.
bool InstallDriver(unsigned short dataPort)
{
    char service[] = "qorDev";
    char* data = const_cast<char*>(fnGetNTDriver());
    if (nInstallDriver(service, data) != 0)
        return false;
    boolZEVChangeLPTPort(dataPort);
    boolIOCtrlInit(kQueueSize);
    fnSetBufferIndex(0);
    return true;
}

// The port check's own answers pass; any other failure is no cable.
int PortCheckResult(int r)
{
    if (r == kCableWaitCancelled || r == kCableLockTimeout)
        return r;
    return r != kCableOk ? kCableMissing : kCableOk;
}

} // namespace

CInterface::CInterface()
{
    fnSetInitialPin();
    fnSetOS(false);
    fnSetCurrentState(STATE_UNDEFINED);
    fnSetKeyAttach(0);
}

void CInterface::qor_setpin(unsigned char pin, unsigned char level)
{
    fnSetqorPin(USE_KESTRAD_PROGRAMMER != 0, m_levelA, m_levelB);
    SetPin(pin, level);
}

void CInterface::pulse_width(float ms)
{
    if (E().FtdiOpen())
        fnTestDelay(ms);
    else
        fnDelay(ms);
}

int CInterface::Check_Operating_System()
{
    fnSetOS(false);
    utsname system{};
    if (uname(&system) != 0)
        return kCableOsUnknown;
    // The driver queue is the batched path to the port: the one to use.
    fnSetOS(true);
    return 1;
}

void CInterface::SetPorts(int index)
{
    unsigned short status = 0;
    unsigned short data = 0;
    get_port_addresses(index, &status, &data);
    m_statusPort = status;
    m_dataPort = data;
}

// The engine drives the object's ports, data lines out; the driver queue,
// when it is used, writes to the object's data port from now on.
bool CInterface::UsePorts()
{
    fnSetOutputPort(m_dataPort);
    fnSetInputPort(m_statusPort);
    bool reached = true;
    if (Nt()) {
        char service[] = "qorDev";
        reached = nGetHandle() || nInstallDriver(service, const_cast<char*>(fnGetNTDriver())) == 0;
        if (reached) {
            nBufferAccess();
            fnSetBufferIndex(0);
            reached = boolZEVChangeLPTPort(m_dataPort) != 0;
        }
    }
    SetParallelPort2Write();
    return reached;
}

unsigned short CInterface::ReadStatus()
{
    return inport(m_statusPort);
}

int CInterface::get_port_addresses(int index, unsigned short* statusPort, unsigned short* dataPort)
{
    const unsigned short data = (index >= 1 && index <= 3) ? kDataPorts[index - 1] : 0;
    if (dataPort)
        *dataPort = data;
    if (statusPort)
        *statusPort = static_cast<unsigned short>(data + 1);
    return 1;
}

bool CInterface::OldCable() const
{
    return E().State().cableDescription == "CB1";
}

int CInterface::Check_Cable_Power()
{
    const std::string cable = fnGetCable();
    if (cable == "USB" || cable == "USB2") {
        fnSetOutputPort(m_dataPort);
        fnSetInputPort(m_statusPort);
        if (E().UsbOpen())
            return kCableOk;
        // The USB cable named by the engine's instance name.
        std::string name = fnGetUsbLink() ? fnGetUsbLink() : "";
        return cablelink::EnableUsbCable(m_firmwareDirectory.c_str(), name);
    }
    // The simulated board is checked as the parallel cable it is wired as,
    // and stays the selected cable.
    const bool simulated = cable == "SIM";
    if (simulated && cablelink::SimCableWiredAsPelmor())
        return kCableOk;
    // The other cables have no power line to look at; a name no cable has
    // would drive the pins as one cable and read them as another.
    if (cable == "PELMOR" || cable == "CPU Parallel" || cable == "NARV Serial")
        return kCableOk;
    if (cable != "BRENVOK" && !simulated)
        return kCableTypeUnknown;
    const std::string selected = simulated ? cable : "BRENVOK";
    if (Nt()) {
        if (!InstallDriver(m_dataPort))
            return kCableDriverFailed;
        UsePorts();
        if (const int r = PortCheckResult(fnCheckParallelPort()); r != kCableOk)
            return r;
        if (nPowerOn() != 0)
            return kCablePowerOff;
        fnSetCable(selected.c_str());
        boolZEVChangeLPTPort(m_dataPort);
        return kCableOk;
    }
    outport(static_cast<unsigned short>(m_dataPort + 2), 0);
    UsePorts();
    if (const int r = PortCheckResult(fnCheckParallelPort()); r != kCableOk)
        return r;
    if (CheckPowerOn() != kCableOk)
        return kCablePowerOff;
    fnSetCable(selected.c_str());
    return kCableOk;
}

int CInterface::AutoDetect_Cable_Power()
{
    // The simulated board is found as the parallel cable it is wired as and
    // stays the selected cable: "BRENVOK" would give its port back.
    const char* const selected = fnGetCable() && std::string(fnGetCable()) == "SIM" ? "SIM" : "BRENVOK";
    if (!Nt()) {
        bool known = false;
        for (unsigned short p : kDataPorts)
            known = known || p == m_dataPort;
        outport(static_cast<unsigned short>((known ? m_dataPort : 0x378) + 2), 0);
        UsePorts();
        if (!AnyCablesConnected())
            return kCableMissing;
        if (!power_ok())
            return kCablePowerOff;
        UsePorts();
        fnSetCable(selected);
        return kCableOk;
    }
    char service[] = "qorDev";
    if (dwOpenDriver(service) == kDriverNotFound)
        return kCableDriverAbsent;
    if (nInstallDriver(service, const_cast<char*>(fnGetNTDriver())) != 0)
        return kCableDriverFailed;
    boolIOCtrlInit(kQueueSize);
    fnSetBufferIndex(0);
    bool found = false;
    for (int index = 1; index <= 3 && !found; ++index) {
        SetPorts(index);
        if (!UsePorts())
            continue;
        const int r = fnCheckParallelPort();
        if (r == kCableWaitCancelled || r == kCableLockTimeout)
            return r;
        found = r == kCableOk;
    }
    if (!found)
        return kCableMissing;
    if (nPowerOn() != 0)
        return kCablePowerOff;
    fnSetCable(selected);
    return kCableOk;
}

int CInterface::AnyCablesConnected()
{
    const unsigned short status = m_statusPort;
    const unsigned short data = m_dataPort;
    fnSetCable("BRENVOK");
    int answered = 0;
    for (int index = 1; index <= 3; ++index) {
        SetPorts(index);
        if (UsePorts() && port_ok())
            answered = index;
    }
    // The last port that answered is kept.
    if (answered) {
        SetPorts(answered);
    } else {
        m_statusPort = status;
        m_dataPort = data;
    }
    UsePorts();
    return answered ? 1 : 0;
}

int CInterface::GetPortAddr(unsigned short* statusPort, unsigned short* dataPort)
{
    for (int index = 1; index <= 3; ++index) {
        const int answer = get_possible_ports(index);
        if (answer == 0)
            continue;
        if (statusPort)
            *statusPort = m_statusPort;
        if (dataPort)
            *dataPort = m_dataPort;
        return answer == 1 ? kCableOk : kCablePowerOff;
    }
    // No port carries a cable: say so rather than pass port 0 as a find.
    m_dataPort = 0;
    m_statusPort = 1;
    if (statusPort)
        *statusPort = m_statusPort;
    if (dataPort)
        *dataPort = m_dataPort;
    return kCableMissing;
}

// The port is looked at on every system: the queue reaches it as well as
// the direct path does.
int CInterface::get_possible_ports(int index)
{
    SetPorts(index);
    if (m_dataPort == 0 || !UsePorts())
        return 0;
    if (!cable_port_check())
        return 0;
    return power_ok() ? 1 : 2;
}

// The cable's loop-back: status read with the TDO-drive line low, then
// high, `waitMs` after each change.
void CInterface::LoopBack(float waitMs, unsigned short& low, unsigned short& high)
{
    qor_setpin(kPinTdoDrive, 0);
    pulse_width(waitMs);
    low = ReadStatus();
    qor_setpin(kPinTdoDrive, 1);
    pulse_width(waitMs);
    high = ReadStatus();
}

int CInterface::cable_port_check()
{
    outport(static_cast<unsigned short>(m_dataPort + 2), 0);
    unsigned short first = 0;
    unsigned short second = 0;
    LoopBack(10, first, second);
    if ((second & kStatusLoops) == kStatusLoop)
        m_misses = 0;
    else
        ++m_misses;
    if ((first & kStatusLoops) == (second & kStatusLoops))
        return 0;
    LoopBack(1, first, second);
    if ((first ^ second) & kStatusLoop)
        m_misses = 0;
    else
        ++m_misses;
    return 1;
}

int CInterface::cable_V3_check()
{
    m_misses = 0;
    m_version3 = 0;
    if (E().UsbOpen())
        return 1;
    if (Nt()) {
        if (nV3CableConnected() == 1)
            m_version3 = 1;
    } else {
        outport(static_cast<unsigned short>(m_dataPort + 2), 0);
        unsigned short first = 0;
        unsigned short second = 0;
        LoopBack(10, first, second);
        if ((first & kStatusLoops) == (second & kStatusLoops))
            return 0;
        LoopBack(1, first, second);
        if ((first ^ second) & kStatusV3)
            m_version3 = 1;
    }
    if (!m_version3)
        ++m_misses;
    return 1;
}

int CInterface::port_ok()
{
    SetParallelPort2Write();
    qor_setpin(kPinQoren, 1);
    qor_setpin(kPinCableEn, 0);
    qor_setpin(kPinTdoDrive, 1);
    pulse_width(10);
    const unsigned short high = ReadStatus();
    qor_setpin(kPinTdoDrive, 0);
    pulse_width(10);
    const unsigned short low = ReadStatus();
    qor_setpin(kPinCableEn, 1);
    return ((high ^ low) & 0x20) ? 1 : 0;
}

int CInterface::power_ok()
{
    qor_setpin(kPinCableEn, 0);
    qor_setpin(kPinTdi, 0);
    qor_setpin(kPinTms, 0);
    qor_setpin(kPinTck, 0);
    pulse_width(5);
    const unsigned short first = ReadStatus();
    pulse_width(5);
    const unsigned short second = ReadStatus();
    qor_setpin(kPinCableEn, 1);
    return ((first & kStatusPower) && (second & kStatusPower)) ? kStatusPower : 0;
}

int CInterface::CheckPowerOn()
{
    if (Nt())
        return nPowerOn() == 0 ? kCableOk : kCablePowerOff;
    return power_ok() ? kCableOk : kCablePowerOff;
}

int CInterface::CheckPort()
{
    if (!Nt())
        return cable_port_check() ? kCableOk : kCableMissing;
    char service[] = "qorDev";
    if (nInstallDriver(service, const_cast<char*>(fnGetNTDriver())) != 0)
        return kCableDriverFailed;
    boolIOCtrlInit(kQueueSize);
    fnSetBufferIndex(0);
    if (!boolZEVChangeLPTPort(m_dataPort))
        return 1;
    const int r = fnCheckParallelPort();
    boolZEVChangeLPTPort(m_dataPort);
    return PortCheckResult(r);
}

int CInterface::PelmorCheckPort()
{
    // The older cable sits on the parallel port too, under the same lock.
    if (const int r = E().TakeCableLock(cablelink::kParallelLock, cablelink::Engine::LockWait::AskAfterSlice);
        r != kCableOk)
        return r;
    if (Nt()) {
        char service[] = "qorDev";
        if (dwOpenDriver(service) == kDriverNotFound)
            return kCableDriverAbsent;
        if (!InstallDriver(m_dataPort))
            return kCableDriverFailed;
    } else {
        outport(static_cast<unsigned short>(m_dataPort + 2), 0);
    }
    qor_setpin(kPinQoren, 1);
    qor_setpin(kPinTrst, 1);
    qor_setpin(kPinTdi, 0);
    qor_setpin(kPinTms, 0);
    return kCableOk;
}

int CInterface::AllocateNTBuffer(unsigned long size)
{
    nBufferAccess();
    if (!boolIOCtrlInit(size))
        return 0;
    fnSetBufferIndex(0);
    return 1;
}

void CInterface::FreeNTBuffer()
{
    fnFreePort();
}

void CInterface::NTBufferAccess()
{
    nBufferAccess();
    fnSetBufferIndex(0);
}

int CInterface::NTDriverInstall()
{
    if (std::string(fnGetCable()) != "BRENVOK" || !Nt())
        return kCableOk;
    if (!InstallDriver(m_dataPort))
        return kCableDriverFailed;
    if (nPowerOn() != 0)
        return kCablePowerOff;
    if (const int r = PortCheckResult(fnCheckParallelPort()); r != kCableOk)
        return r;
    boolZEVChangeLPTPort(m_dataPort);
    return kCableOk;
}

int CInterface::CloseDrivers()
{
    if (const int r = fnDisableUSBSupport(); r < 0)
        return r;
    return fnDisableNTDriver();
}
