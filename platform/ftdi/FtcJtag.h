#pragma once

// The JTAG and I2C library of the FTDI-based cables, in the operations the
// cable engine calls. Status 0 is success, 27 busy.
//
// The library tracks the TAP state of the cable's chain itself. A scan with
// register selector 0 (data) or 1 (instruction) moves from the tracked state
// to Shift-DR or Shift-IR first (a scan that starts in that shift state goes
// on there), shifts, and ends by its end code: 8 stays in the shift state,
// 7 leaves it with the last bit (Exit1), 2 and 3 end in Pause-DR and
// Pause-IR. Selector 0xFF shifts in the shift state where the TAP stands.
//
// The backend here is the simulated board (sim::CurrentBoard) driven at
// shift level; commands run at once and delays wait on platform::Clock.

#include <cstdint>
#include <string>
#include <vector>

using FTC_HANDLE = unsigned long;
using FTC_STATUS = unsigned long;

enum : FTC_STATUS {
    FTC_SUCCESS = 0,
    FTC_INVALID_HANDLE = 1,
    FTC_DEVICE_NOT_FOUND = 2,
    FTC_DEVICE_NOT_OPENED = 3,
    FTC_IO_ERROR = 4,
    FTC_INVALID_PARAMETER = 6,
    FTC_DEVICE_IN_USE = 27,
    FTC_INVALID_NUMBER_BITS = 28,
    FTC_INVALID_TAP_STATE = 29,
    FTC_INVALID_STATUS_CODE = 32,
    FTC_INVALID_LANGUAGE_CODE = 33,
};

// The states of JTAG_SetCurrentJTAGState.
enum : unsigned long {
    FTC_STATE_RESET = 0,
    FTC_STATE_IDLE = 1,
    FTC_STATE_PAUSE_DR = 2,
    FTC_STATE_PAUSE_IR = 3,
    FTC_STATE_SHIFT_DR = 4,
    FTC_STATE_SHIFT_IR = 5,
};

// End codes of the scans.
enum : unsigned long {
    FTC_END_PAUSE_DR = 2,
    FTC_END_PAUSE_IR = 3,
    FTC_END_EXIT = 7,
    FTC_END_STAY = 8,
};

// The lines of the pin image of JTAG_SetPins.
enum : unsigned short {
    FTC_PIN_TCK = 0x01,
    FTC_PIN_TDI = 0x02,
    FTC_PIN_TMS = 0x08,
};

// Levels of the four low (or high) general-purpose input pins.
struct FTC_INPUT_PINS {
    int bPin1LowState = 0;
    int bPin2LowState = 0;
    int bPin3LowState = 0; // the cable's TDO
    int bPin4LowState = 0;
};

FTC_STATUS JTAG_GetNumDevices(unsigned long* count);
FTC_STATUS JTAG_GetDeviceInfo(unsigned long index, char* name, unsigned long nameSize, unsigned long* location,
                              char* channel, unsigned long channelSize, unsigned long* type, char* serial,
                              unsigned long serialSize = 16);
FTC_STATUS JTAG_IsDeviceBusy(unsigned long index, int* busy);
FTC_STATUS JTAG_OpenEx(FTC_HANDLE* handle, unsigned long index);
FTC_STATUS JTAG_InitDevice(FTC_HANDLE handle, unsigned long divisor);
FTC_STATUS JTAG_Close(FTC_HANDLE handle);
FTC_STATUS JTAG_SetClock(FTC_HANDLE handle, unsigned long divisor, unsigned long* frequencyHz);
FTC_STATUS JTAG_GetErrorCodeString(const char* language, FTC_STATUS status, char* text, unsigned long size);
FTC_STATUS JTAG_SetPins(FTC_HANDLE handle, unsigned short pins);
FTC_STATUS JTAG_MoveToNewState(FTC_HANDLE handle, unsigned long pattern, unsigned long count);
FTC_STATUS JTAG_SetCurrentJTAGState(FTC_HANDLE handle, unsigned long state);
FTC_STATUS JTAG_WriteRead(FTC_HANDLE handle, unsigned long selector, unsigned long bits, const unsigned char* tdi,
                          unsigned long bytes, unsigned char* tdo, unsigned long* count, unsigned long endCode);
FTC_STATUS JTAG_Write(FTC_HANDLE handle, unsigned long selector, unsigned long bits, const unsigned char* tdi,
                      unsigned long bytes, unsigned long endCode);
FTC_STATUS JTAG_Read(FTC_HANDLE handle, unsigned long selector, unsigned long bits, unsigned char* tdo,
                     unsigned long* count, unsigned long endCode);
FTC_STATUS JTAG_GetGPIOs(FTC_HANDLE handle, int readLow, FTC_INPUT_PINS* low, int readHigh, unsigned long* count);
FTC_STATUS JTAG_GenerateClockPulses(FTC_HANDLE handle, unsigned long count);
FTC_STATUS JTAG_Delay(FTC_HANDLE handle, int tckDelay, unsigned long ms);
FTC_STATUS JTAG_BufferAccess(FTC_HANDLE handle);
unsigned long JTAG_GetNumBytesDataBuffer(FTC_HANDLE handle);

FTC_STATUS I2C_InitDevice(FTC_HANDLE handle, unsigned long mode);
FTC_STATUS I2C_SetStartCondition(FTC_HANDLE handle);
FTC_STATUS I2C_SetReStartCondition(FTC_HANDLE handle);
FTC_STATUS I2C_SetStopCondition(FTC_HANDLE handle);
FTC_STATUS I2C_WriteAddress(FTC_HANDLE handle, unsigned char address, unsigned long mode);
FTC_STATUS I2C_WriteData(FTC_HANDLE handle, const unsigned char* data, unsigned long bits, unsigned long mode);
FTC_STATUS I2C_ReadData(FTC_HANDLE handle, unsigned char* data, unsigned long bits, unsigned long last);

namespace platform::ftdi {

// One simulated FTDI device as the library lists it.
struct SimDeviceInfo {
    std::string name = "Tarkon FTUSB";
    unsigned long location = 0x0101;
    std::string channel = "A";
    std::string serial = "SIM0001";
    bool busy = false; // held by another program
};

// The attached simulated devices (default: one channel-A device).
void SimSetDevices(const std::vector<SimDeviceInfo>& devices);

// What the simulated cable was asked to do, for tests and benchmarks.
struct SimCounters {
    uint64_t pinCommands = 0;
    uint64_t tckPulses = 0;
    uint64_t scanCalls = 0;
    uint64_t scannedBits = 0;
    uint64_t delayCalls = 0;
    uint64_t flushes = 0;
    unsigned long lastDelayMs = 0;
    int lastDelayTck = 0;
    unsigned long divisor = 0;
    std::string lastCall;
    unsigned long lastEndCode = 0;
    unsigned long lastBits = 0;
};
const SimCounters& SimStats();

// Makes the next `n` JTAG calls on an open handle fail with FTC_IO_ERROR.
void SimFailNextCalls(int n);

// Back to a freshly loaded library: no device open, counters cleared.
void SimReset();

} // namespace platform::ftdi
