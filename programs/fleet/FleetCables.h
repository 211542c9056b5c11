#pragma once

#include <string>
#include <vector>

namespace fleet {

// One attached USB cable as the cable engine lists it.
struct UsbCableEntry {
    std::string name; // "EzUSB-n" or "FTUSB-n"
    std::string port; // its physical-port text
};

// What the station asks of the cable engine in its own process: the list
// of attached USB cables, opening one to prove the driver, and letting go of
// it and of its lock before the children start.
class FleetCables {
public:
    virtual ~FleetCables() = default;

    // Refreshes the list of attached cables (EZ-USB and FTDI).
    virtual void Search() = 0;
    virtual std::vector<UsbCableEntry> List() = 0;
    // Selects the cable type ("USB", "USB2") and instance, gives the engine
    // the log file name, and opens the cable: 0, or the engine's code
    // (-78 when the USB library fails).
    virtual int Open(const std::string& cable, const std::string& instance, const std::string& logFile,
                     const std::string& firmwareDir) = 0;
    virtual void ReleaseLock() = 0;
    // Why the last Open found no cable to open, in the USB layer's words
    // (a device this user may not open, none attached); empty when it gave none.
    virtual std::string OpenCause() = 0;
    virtual bool UsbOpen() = 0;
    virtual void CloseUsb() = 0;
    virtual void SetMaxLockWait(unsigned int seconds) = 0;
};

// The process's cable engine.
class SystemCables final : public FleetCables {
public:
    void Search() override;
    std::vector<UsbCableEntry> List() override;
    int Open(const std::string& cable, const std::string& instance, const std::string& logFile,
             const std::string& firmwareDir) override;
    void ReleaseLock() override;
    std::string OpenCause() override;
    bool UsbOpen() override;
    void CloseUsb() override;
    void SetMaxLockWait(unsigned int seconds) override;

private:
    std::vector<UsbCableEntry> m_list;
};

} // namespace fleet
