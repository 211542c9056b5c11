#pragma once

// What the two USB cable kinds (FTDI and EZ-USB) offer beyond a cable
// driver: their handle, the steps of an opening that finds them open
// already, their documented closing, bulk shifts of whole bit streams, and
// the status poll inside the cable.

#include <cstdint>

#include "cable/CableDriver.h"

namespace cablelink {

// One call of fnUSBPumpData or fnUSBNoReversePumpData, after the engine
// has turned the caller's bytes as that function asks.
struct PumpRequest {
    int bits = 0;
    const uint8_t* tdi = nullptr; // (bits + 7) / 8 bytes, as they go to the cable
    uint8_t* tdo = nullptr;       // the capture buffer of as many bytes
    bool exit = false;            // TMS rises with the last bit
    int mode = 0;                 // 0 shift only, 1 capture, 2 capture (a pure read without reversal)
    bool reversing = false;       // fnUSBPumpData (else fnUSBNoReversePumpData)
    bool mixed = false;           // a byte other than 0x00 and 0xFF
};

// The poll of fnUSBShiftStatusLoop, with the delay in the cable's units.
struct StatusPoll {
    unsigned char tdi = 0;
    unsigned char tdo = 0;
    unsigned long loops = 0;
    bool waitInIdle = false;
    unsigned char header = 0;
    bool milliseconds = false;
    unsigned char delay = 0;
};

class UsbCableDriver : public CableDriver {
public:
    // The FTDI kind (else EZ-USB).
    virtual bool Ftdi() const = 0;
    // The address of the handle variable of the cable library.
    virtual void* HandleAddress() = 0;
    // An opening that finds this cable open: kCableOk, kCablePowerOff, or
    // kCableLibraryFailed when the cable no longer answers (then closed).
    virtual int Reinitialise() = 0;
    // Sends what the cable holds and closes it: kCableOk, or
    // kCableLibraryFailed (after a failed send the cable stays open).
    virtual int Close() = 0;
    // A bulk shift: 0 or positive (the last cable call's status), kCableFailed
    // when a cable call failed, kCableLibraryFailed when an I2C transfer did.
    virtual int Pump(const PumpRequest& request) = 0;
    // The poll inside the cable: the library's status loop result, or
    // kCableLibraryFailed on a cable without one.
    virtual int PollStatus(const StatusPoll& poll);
};

} // namespace cablelink
