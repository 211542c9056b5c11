// The USB cables: listing the attached ones, opening one (its lock, the
// FTDI device that matches its port text, or the EZ-USB instance with its
// firmware) and closing it again.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "cable/CableSetting.h"
#include "cable/EzUsbCable.h"
#include "cable/FtdiCable.h"
#include "cable/Guarded.h"
#include "cable/SimulatedBoard.h"

namespace cablelink {

namespace {

constexpr int kEzUsbInstances = 16;
constexpr int kReopenAttempts = 5;
constexpr int kDevicePathSize = 512;

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The port text of an EZ-USB device path: the path up to its first "{",
// each "&" written as "&amp;".
std::string PortOfPath(const std::string& path)
{
    std::string out;
    for (char c : path.substr(0, path.find('{')))
        out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

// The cable number after the last "-": false when there is none.
bool CableNumber(const std::string& name, int& number)
{
    const size_t dash = name.rfind('-');
    if (dash == std::string::npos || dash + 1 >= name.size())
        return false;
    const std::string digits = name.substr(dash + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    number = std::stoi(digits.substr(0, 9));
    return true;
}

// Into the caller's name buffer, cut to fit.
void CopyName(char* buffer, const std::string& text)
{
    const size_t n = std::min(text.size(), kUsbNameSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The library's own word for why a cable would not open, logged; empty
// when it gave none.
std::string LogUsbProblem(EngineLog& log)
{
    std::string problem = platform::usblink::TakeProblem();
    if (!problem.empty())
        log.Write(problem + "\n\n");
    return problem;
}

} // namespace

void Engine::ChooseUsbBackends()
{
    cablelink::ChooseUsbBackends(strcasecmp(m_state.cable.c_str(), "SIM") == 0, m_simulatedUsb);
}

bool Engine::FtdiOpen() const
{
    return m_usb && m_usb->Ftdi();
}

void* Engine::UsbHandle()
{
    return m_usb ? m_usb->HandleAddress() : nullptr;
}

void Engine::SetUsbCables(const std::vector<CUSBCable>& cables)
{
    if (!cables.empty())
        m_usbCables = cables;
}

void Engine::SetUsbPhysicalPort(const char* name)
{
    if (!name)
        return;
    for (const CUSBCable& c : m_usbCables)
        if (std::strcmp(c.GetCableName(), name) == 0) {
            m_usbPhysicalPort = c.GetPhysicalPort();
            return;
        }
}

int Engine::SearchEzUsbCables()
{
    ChooseUsbBackends();
    if (FtdiOpen())
        return kCableOk;
    m_usbCables.clear();
    const int count = boolGetUSBDevicesNum(&kUsbLinkInterfaceGuid);
    for (int i = 0; i < count; ++i) {
        std::string path(kDevicePathSize, '\0');
        if (!boolGetDevicePath(&kUsbLinkInterfaceGuid, path.data(), kDevicePathSize, i))
            continue;
        path.resize(strnlen(path.c_str(), path.size()));
        CUSBCable cable;
        cable.SetCableName(Format("EzUSB-%d", i).c_str());
        cable.SetPhysicalPort(PortOfPath(path).c_str());
        m_usbCables.push_back(cable);
    }
    // The system keeps no record of cables attached before: with none
    // attached the list stays empty.
    return kCableOk;
}

int Engine::SearchFtdiCables()
{
    ChooseUsbBackends();
    m_usbCables.clear();
    // An open cable is closed for the listing. A lock taken for the cable
    // about to be opened is no open cable's and stays.
    if (m_usb)
        CloseUsb();
    unsigned long count = 0;
    if (JTAG_GetNumDevices(&count) != FTC_SUCCESS)
        return 0;
    int listed = 0;
    for (unsigned long i = 0; i < count; ++i) {
        std::string port;
        char channel = 0;
        if (!FtdiCable::PortText(i, port, channel))
            break;
        if (channel == 'B')
            continue;
        CUSBCable cable;
        cable.SetCableName(Format("FTUSB-%d", listed++).c_str());
        cable.SetPhysicalPort(port.c_str());
        m_usbCables.push_back(cable);
    }
    return listed;
}

int Engine::ProbeEzUsbInstance(const char* instance)
{
    ChooseUsbBackends();
    if (m_usb)
        CloseUsb();
    USBHANDLE h = nullptr;
    if (!instance || !boolOpenDriver(&h, instance) || !h)
        return kCableLibraryFailed;
    boolCloseDriver(&h);
    return kCableOk;
}

int Engine::TakeUsbLock(const std::string& name)
{
    m_usbLockName = name;
    return TakeCableLock(name, LockWait::AskAtOnce);
}

void Engine::ReleaseUsbLock()
{
    if (!m_usbLockName.empty())
        ReleaseCableLock(m_usbLockName);
    m_usbLockName.clear();
}

int Engine::EnableUsb(const char* firmwareDir, char* name)
{
    if (!name)
        return kCableLibraryFailed;
    ChooseUsbBackends();
    m_usbCause.clear();
    std::string cable(name, strnlen(name, kUsbNameSize - 1));
    const bool ftdi = Upper(cable).find("FTUSB-") != std::string::npos;
    SearchEzUsbCables();
    if (!m_usbCables.empty() && !m_usbPhysicalPort.empty()) {
        for (const CUSBCable& c : m_usbCables)
            if (m_usbPhysicalPort == c.GetPhysicalPort()) {
                cable = c.GetCableName();
                CopyName(name, cable);
                m_state.usbLink = cable;
                break;
            }
    }
    if (m_usb)
        return ReopenUsb(firmwareDir, name);
    // Every opening writes its lines to the named log: one that cannot be
    // written fails the opening before a lock is taken or a cable touched.
    if (!m_log.Opens()) {
        m_usbCause = m_log.LastProblem();
        return kCableLibraryFailed;
    }
    int number = 0;
    if (!CableNumber(cable, number)) {
        m_usbCause = Format("The USB cable name \"%s\" has no cable number: cables are named \"EzUSB-n\" or "
                            "\"FTUSB-n\".",
                            cable.c_str());
        m_log.Write(m_usbCause + "\n\n");
        return kCableLibraryFailed;
    }
    if (const int r = TakeUsbLock(cable); r < 0)
        return r;
    const int r = ftdi ? OpenFtdi(name) : OpenEzUsb(firmwareDir, name);
    if (r != kCableOk)
        ReleaseUsbLock();
    return r;
}

int Engine::OpenFtdi(char* name)
{
    std::string cable = name;
    SearchFtdiCables();
    for (const CUSBCable& c : m_usbCables)
        if (cable == c.GetCableName()) {
            cable = c.GetPhysicalPort();
            CopyName(name, cable);
            break;
        }
    unsigned long count = 0;
    const FTC_STATUS st = JTAG_GetNumDevices(&count);
    if (st != FTC_SUCCESS || count == 0) {
        m_usbCause = st != FTC_SUCCESS ? FtdiCable::StatusText(st) : "No FTDI cable is attached to this computer.";
        int busy = 0;
        if (JTAG_IsDeviceBusy(0, &busy) == FTC_DEVICE_IN_USE && busy) {
            m_log.Write("The FTDI Port is busy.\n");
            m_log.Write(FtdiCable::StatusText(FTC_DEVICE_IN_USE) + "\n\n");
        } else {
            m_log.Write("Error communicating with FTUSB cable.\n");
            // No device at all is a status of its own, not "OK".
            m_log.Write("JTAG_GetNumDevices function: " +
                        FtdiCable::StatusText(st != FTC_SUCCESS ? st : FTC_DEVICE_NOT_FOUND) + "\n\n");
        }
        return kCableLibraryFailed;
    }
    for (unsigned long i = 0; i < count; ++i) {
        std::string port;
        char channel = 0;
        if (!FtdiCable::PortText(i, port, channel) || port != cable)
            continue;
        std::unique_ptr<UsbCableDriver> opened;
        if (const int r = FtdiCable::Open(i, m_log, opened, &m_usbCause); r != kCableOk)
            return r;
        OpenCable(std::move(opened));
        m_active->SendPinByte(m_state.pinImage);
        m_log.Write("FTUSB Cable Detected.\n\n");
        return kCableOk;
    }
    m_log.Write(Format("No attached FTDI cable is \"%s\".\n\n", cable.c_str()));
    m_usbCause = Format("No attached FTDI cable is \"%s\".", cable.c_str());
    return kCableLibraryFailed;
}

int Engine::OpenEzUsb(const char* firmwareDir, char* name)
{
    const std::string cable = name;
    USBHANDLE h = nullptr;
    if (!boolOpenDriver(&h, cable.c_str()) || !h) {
        ReleaseUsbLock();
        m_log.Write(Format("No USB Cable Detected at %s\n\n", cable.c_str()));
        m_usbCause = LogUsbProblem(m_log);
        std::string found;
        for (int n = 0; n < kEzUsbInstances && found.empty(); ++n) {
            const std::string instance = Format("EzUSB-%d", n);
            if (ProbeEzUsbInstance(instance.c_str()) == kCableOk && boolOpenDriver(&h, instance.c_str()) && h)
                found = instance;
        }
        if (found.empty()) {
            // The other instances tried may say what the first did not.
            if (std::string other = platform::usblink::TakeProblem(); m_usbCause.empty())
                m_usbCause = std::move(other);
            if (m_usbCause.empty())
                m_usbCause = "No EZ-USB cable is attached to this computer.";
            return kCableLibraryFailed;
        }
        m_usbCause.clear();
        m_state.usbLink = found;
        m_log.Write(Format("USB Cable Detected at %s.\n\n", found.c_str()));
        if (const int r = TakeUsbLock(found); r < 0) {
            boolCloseDriver(&h);
            return r;
        }
    }
    std::unique_ptr<UsbCableDriver> opened;
    if (const int r = EzUsbCable::Open(h, firmwareDir ? firmwareDir : "", m_log, opened); r != kCableOk)
        return r;
    OpenCable(std::move(opened));
    m_state.parityCheck = false;
    m_state.kestradUnit = false;
    return kCableOk;
}

int Engine::ReopenUsb(const char* firmwareDir, char* name)
{
    const bool ftdi = m_usb->Ftdi();
    const int r = m_usb->Reinitialise();
    if (r == kCableOk) {
        m_active->ApplyTckDelay(m_state.tckDelay);
        return kCableOk;
    }
    Take(m_opened, nullptr);
    ReleaseUsbLock();
    if (r == kCablePowerOff || ftdi)
        return r;
    // An EZ-USB cable that stopped answering is opened afresh, a few times.
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        const int again = EnableUsb(firmwareDir, name);
        if (again == kCableOk || again == kCablePowerOff)
            return again;
    }
    return kCableLibraryFailed;
}

int Engine::CloseUsb()
{
    ReleaseUsbLock();
    if (!m_usb)
        return kCableOk;
    const int r = m_usb->Close();
    if (r == kCableOk)
        Take(m_opened, nullptr);
    return r;
}

int Engine::DisableUsb()
{
    return CloseUsb();
}

} // namespace cablelink

using cablelink::Current;

const std::vector<CUSBCable>& fnGetListUSBCables()
{
    return Current().UsbCables();
}

void SetListUSBCables(std::vector<CUSBCable> cables)
{
    Current().SetUsbCables(cables);
}

int fnSearchUSBCables()
{
    return cablelink::Guarded([](cablelink::Engine& e) { return e.SearchEzUsbCables(); });
}

int fnSearchFTUsbLink(const char*)
{
    return cablelink::Guarded([](cablelink::Engine& e) { return e.SearchFtdiCables(); });
}

int fnSearchUsbLink(const char* instance)
{
    return cablelink::Guarded([&](cablelink::Engine& e) { return e.ProbeEzUsbInstance(instance); });
}

void fnSetUSBPhysicalPort(const char* name)
{
    Current().SetUsbPhysicalPort(name);
}

const char* fnGetUSBPhysicalPort()
{
    return Current().UsbPhysicalPort().c_str();
}

std::string cablelink::UsbOpenCause()
{
    return cablelink::Current().UsbOpenCause();
}

int fnEnableUSBSupport(const char* firmwareDir, char* cableName)
{
    return cablelink::Guarded([&](cablelink::Engine& e) { return e.EnableUsb(firmwareDir, cableName); });
}

int cablelink::EnableUsbCable(const char* firmwareDir, std::string& name)
{
    std::vector<char> buffer(kUsbNameSize, '\0');
    name.copy(buffer.data(), std::min(name.size(), kUsbNameSize - 1));
    const int r = fnEnableUSBSupport(firmwareDir, buffer.data());
    name = buffer.data();
    return r;
}

int fnDisableUSBSupport()
{
    return Current().DisableUsb();
}

void* fnGetHandleUSB()
{
    return Current().UsbHandle();
}

bool fnGetUSBSupport()
{
    return Current().UsbOpen();
}

bool fnGetFTUSBSupport()
{
    return Current().FtdiOpen();
}
