#pragma once

#include <string>

// One attached USB cable as the cable search lists it: its instance name
// ("EzUSB-n", "FTUSB-n") and the text that tells where it is attached.
class CUSBCable {
public:
    CUSBCable() = default;
    virtual ~CUSBCable() = default;
    CUSBCable(const CUSBCable&) = default;
    CUSBCable& operator=(const CUSBCable&) = default;

    void SetCableName(const char* name) { m_cableName = name ? name : ""; }
    void SetPhysicalPort(const char* port) { m_physicalPort = port ? port : ""; }
    const char* GetCableName() const { return m_cableName.c_str(); }
    const char* GetPhysicalPort() const { return m_physicalPort.c_str(); }

private:
    std::string m_cableName;
    std::string m_physicalPort;
};
