#pragma once

// The EZ-USB cables, through UsbLink: the cable shifts whole scans, moves
// the TAP, clocks and waits from its command queue. Its pin bits follow the
// firmware it runs.

#include <memory>

#include <string>

#include "cable/UsbCableDriver.h"
#include "platform/usblink/UsbLink.h"

namespace cablelink {

class EzUsbCable final : public UsbCableDriver {
public:
    // Takes an opened cable handle: sets its interface and packet size,
    // takes the pin bits of its firmware, loads the firmware from
    // `firmwareDir` (none when empty), starts it, checks the target's power
    // and readies the command queue, logging what failed: kCableOk,
    // kCablePowerOff or kCableLibraryFailed (the handle is closed then).
    static int Open(USBHANDLE handle, const std::string& firmwareDir, EngineLog& log,
                    std::unique_ptr<UsbCableDriver>& cable);
    ~EzUsbCable() override;

    const char* Name() const override { return "EzUSB"; }

    bool Ftdi() const override { return false; }
    void* HandleAddress() override { return &m_handle; }
    int Reinitialise() override;
    int Close() override;
    int Pump(const PumpRequest& request) override;
    int PollStatus(const StatusPoll& poll) override;

    bool Flush() override;
    unsigned QueuedBytes() override;
    void SendPinByte(unsigned char pins) override;
    void ApplyControlLevels(int qoren, int trst) override;
    std::optional<int> TckDelayForFrequency(float kHz, int current) const override;
    void ApplyTckDelay(int delay) override;
    bool OwnsTckDelay() const override { return true; }
    void Move(uint32_t pattern, int clocks, eStates target) override;
    void RawMove(unsigned char pattern, unsigned short count) override;
    int Shift(const ShiftRequest& request) override;
    void RunClocks(int n) override;
    bool QueueDelay(float ms) override;
    bool ExitsToPause() const override { return true; }
    bool TakesParityScans() const override { return false; }

protected:
    void DrivePin(unsigned char code, unsigned char level) override;
    void ChangePin(unsigned char code, unsigned char level) override;
    unsigned char ReadTdo() override;
    unsigned char ReadDone() override;
    unsigned char ReadInit() override;

private:
    EzUsbCable(USBHANDLE handle, const platform::usblink::FirmwarePins& pins) : m_handle(handle), m_pins(pins) {}
    bool ChangeImage(unsigned char code, unsigned char level);
    void TmsShift(unsigned char pattern, int count);
    int ShiftBitStream(const ShiftRequest& request);

    USBHANDLE m_handle;
    const platform::usblink::FirmwarePins& m_pins;
};

} // namespace cablelink
