#include "programs/fleet/FleetCables.h"

#include <string>

#include "cable/CableLink.h"
#include "cable/CableSetting.h"

namespace fleet {

namespace {

void Append(std::vector<UsbCableEntry>& list)
{
    for (const CUSBCable& c : fnGetListUSBCables()) {
        bool listed = false;
        for (const UsbCableEntry& e : list)
            listed = listed || e.name == c.GetCableName();
        if (!listed) // the engine keeps the last list while a cable is open
            list.push_back({c.GetCableName(), c.GetPhysicalPort()});
    }
}

} // namespace

void SystemCables::Search()
{
    // The engine lists one kind at a time; the station's boards may use
    // either, and on Linux the FTDI cables are the ones there are.
    m_list.clear();
    fnSearchUSBCables();
    Append(m_list);
    if (fnSearchFTUsbLink(nullptr) > 0)
        Append(m_list);
}

std::vector<UsbCableEntry> SystemCables::List()
{
    return m_list;
}

int SystemCables::Open(const std::string& cable, const std::string& instance, const std::string& logFile,
                       const std::string& firmwareDir)
{
    fnSetCable(cable.c_str());
    fnSetUsbLink(instance.c_str());
    fnSetLogFileName(logFile.c_str());
    std::string name = instance;
    return cablelink::EnableUsbCable(firmwareDir.c_str(), name);
}

void SystemCables::ReleaseLock()
{
    fnReleaseMutex();
}

std::string SystemCables::OpenCause()
{
    return cablelink::UsbOpenCause();
}

bool SystemCables::UsbOpen()
{
    return fnGetUSBSupport() || fnGetFTUSBSupport();
}

void SystemCables::CloseUsb()
{
    fnDisableUSBSupport();
}

void SystemCables::SetMaxLockWait(unsigned int seconds)
{
    fnSetMaxMutexDelay(seconds);
}

} // namespace fleet
