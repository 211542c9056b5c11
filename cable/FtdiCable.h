#pragma once

// The FTDI-based USB cables, through the FTDI JTAG and I2C library: the
// library shifts whole scans, moves the TAP and queues delays; in I2C mode
// a scan is an I2C transfer.

#include <memory>
#include <vector>

#include "cable/CableDriver.h"
#include "platform/ftdi/FtcJtag.h"

namespace cablelink {

class FtdiCable final : public CableDriver {
public:
    // Opens and initialises the library's device `index`: kCableOk, or
    // kCableLibraryFailed.
    static int Open(unsigned long index, std::unique_ptr<CableDriver>& cable);
    ~FtdiCable() override;

    const char* Name() const override { return "FTUSB"; }

    bool Flush() override;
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
    int Failure(FTC_STATUS status, bool withText);
    std::string StatusText(FTC_STATUS status) const;

    FTC_HANDLE m_handle;
};

} // namespace cablelink
