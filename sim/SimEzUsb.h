#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/usblink/UsbLink.h"
#include "sim/SimBoard.h"

namespace sim {

// The simulated EZ-USB cables as a backend of UsbLink: each drives the
// board's chain at shift level and decodes its pin byte with the bits of
// the firmware it reports.
class SimEzUsbBus final : public platform::usblink::EzUsbBackend {
public:
    // One cable with firmware "EXUSB-FX2" at high speed.
    explicit SimEzUsbBus(std::shared_ptr<SimBoard> board);

    std::shared_ptr<SimBoard> Board() const { return m_board; }
    void SetCableCount(int count) { m_count = count < 0 ? 0 : count; }
    void SetFirmware(const std::string& name) { m_firmware = name; }
    void SetSpeed(int speed) { m_speed = speed; }
    void SetController(platform::usblink::Controller c) { m_controller = c; }
    // The next `n` shifts of an open cable fail.
    void FailShifts(int n) { m_failShifts = n; }
    // Opens are refused as the system refuses a user without access.
    void DenyAccess(bool deny) { m_denied = deny; }

    // Every firmware image loaded, in order.
    const std::vector<std::vector<platform::usblink::FirmwareBlock>>& Loaded() const { return m_loaded; }
    uint64_t Starts() const { return m_starts; }

    int List(std::vector<platform::usblink::CableEntry>& cables, std::string& error) override;
    std::unique_ptr<platform::usblink::EzUsbCableIo> Open(const platform::usblink::CableEntry& cable, int& result,
                                                          std::string& error) override;

private:
    friend class SimEzUsbCable;

    std::shared_ptr<SimBoard> m_board;
    int m_count = 1;
    std::string m_firmware = "EXUSB-FX2";
    int m_speed = 1;
    platform::usblink::Controller m_controller = platform::usblink::Controller::FX2;
    int m_failShifts = 0;
    bool m_denied = false;
    std::vector<std::vector<platform::usblink::FirmwareBlock>> m_loaded;
    uint64_t m_starts = 0;
};

} // namespace sim
