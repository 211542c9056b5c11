#pragma once

// The FTDI-based USB cables, through the FTDI JTAG and I2C library: the
// library shifts whole scans, moves the TAP and queues delays; in I2C mode
// a scan is an I2C transfer.

#include <memory>
#include <vector>

#include "cable/UsbCableDriver.h"
#include "platform/ftdi/FtcJtag.h"

namespace cablelink {

class FtdiCable final : public UsbCableDriver {
public:
    // Opens and initialises the library's device `index`, logging what
    // failed: kCableOk, kCableWaitCancelled (the device is busy elsewhere),
    // or kCableLibraryFailed. `cause` gets the library's words when the
    // device would not open at all.
    static int Open(unsigned long index, EngineLog& log, std::unique_ptr<UsbCableDriver>& cable,
                    std::string* cause = nullptr);
    // The library's English text for a status.
    static std::string StatusText(FTC_STATUS status);
    // The port text of the library's device `index` ("<name> Location <id>
    // Serial <serial>") and its channel letter: false when the library has
    // no such device.
    static bool PortText(unsigned long index, std::string& text, char& channel);
    ~FtdiCable() override;

    const char* Name() const override { return "FTUSB"; }

    bool Ftdi() const override { return true; }
    void* HandleAddress() override { return &m_handle; }
    int Reinitialise() override;
    int Close() override;
    int Pump(const PumpRequest& request) override;

    bool Flush() override;
    void SendPinByte(unsigned char pins) override;
    unsigned QueuedBytes() override;
    std::optional<int> TckDelayForFrequency(float kHz, int current) const override;
    void ApplyTckDelay(int delay) override;
    bool OwnsTckDelay() const override { return true; }
    void Move(uint32_t pattern, int clocks, eStates target) override;
    void RawMove(unsigned char pattern, unsigned short count) override;
    int Shift(const ShiftRequest& request) override;
    void RunClocks(int n) override;
    bool QueueDelay(float ms) override;
    bool EntersShiftFromPause() const override { return true; }
    bool ExitsToPause() const override;
    bool TakesParityScans() const override { return false; }
    void EnterI2c() override;
    int I2cBusCondition(I2cCondition condition) override;

protected:
    void DrivePin(unsigned char code, unsigned char level) override;
    void ChangePin(unsigned char code, unsigned char level) override;
    unsigned char ReadTdo() override;

private:
    explicit FtdiCable(FTC_HANDLE handle) : m_handle(handle) {}
    bool ChangeImage(unsigned char code, unsigned char level);
    int I2cTransfer(const ShiftRequest& request);
    int I2cPump(const PumpRequest& request);
    int Failure(FTC_STATUS status, bool withText);

    FTC_HANDLE m_handle;
};

} // namespace cablelink
