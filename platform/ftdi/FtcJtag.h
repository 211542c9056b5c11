#pragma once

// The JTAG and I2C library of the FTDI-based cables, in the operations the
// cable engine calls. Status 0 is success, 27 busy.
//
// Each operation becomes MPSSE command bytes (platform/ftdi/Mpsse.h) that go
// to the chip through the installed backend (FtdiDevice.h): libftdi1, or
// the simulated chip of the board. Commands without an answer wait in the
// handle's queue until JTAG_BufferAccess, a command that must read, or a
// full queue sends them; a failed send is kept and returned by every call
// until JTAG_BufferAccess returns it and starts afresh.
//
// The library tracks the TAP state of the cable's chain itself. A scan with
// register selector 0 (data) or 1 (instruction) moves from the tracked state
// to Shift-DR or Shift-IR first (a scan that starts in that shift state goes
// on there), shifts, and ends by its end code: 8 stays in the shift state,
// 7 leaves it with the last bit (Exit1), 2 and 3 end in Pause-DR and
// Pause-IR. Selector 0xFF shifts in the shift state where the TAP stands.
// JTAG_Read holds TDI low while it shifts.

#include <cstdint>
#include <string>

using FTC_HANDLE = unsigned long;
using FTC_STATUS = unsigned long;

enum : FTC_STATUS {
    FTC_SUCCESS = 0,
    FTC_INVALID_HANDLE = 1,
    FTC_DEVICE_NOT_FOUND = 2,
    FTC_DEVICE_NOT_OPENED = 3,
    FTC_IO_ERROR = 4,
    FTC_INSUFFICIENT_RESOURCES = 5,
    FTC_INVALID_PARAMETER = 6,
    FTC_FAILED_TO_COMPLETE_COMMAND = 20, // the chip did not answer in full
    FTC_FAILED_TO_SYNCHRONIZE = 21,      // the chip's MPSSE did not echo the test commands
    FTC_DEVICE_IN_USE = 27,
    FTC_INVALID_NUMBER_BITS = 28,
    FTC_INVALID_TAP_STATE = 29,
    FTC_INVALID_STATUS_CODE = 32,
    FTC_INVALID_LANGUAGE_CODE = 33,
    FTC_DEVICE_NOT_PERMITTED = 40, // the user may not open the USB device
    FTC_I2C_NOT_ACKNOWLEDGED = 41, // the I2C device did not acknowledge a byte
    FTC_NOT_I2C_MODE = 42,         // an I2C transfer before I2C_InitDevice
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

// Register selectors of the scans.
enum : unsigned long {
    FTC_REGISTER_DR = 0,
    FTC_REGISTER_IR = 1,
    FTC_REGISTER_IN_PLACE = 0xFF,
};

// The lines of the pin image of JTAG_SetPins (the chip's low byte).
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
// The text of a status. After a failed open or listing the text also says
// what to do (the udev rule, the driver to unload).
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
// Sends what is queued, waits until the chip has done it, then waits `ms`.
FTC_STATUS JTAG_Delay(FTC_HANDLE handle, int tckDelay, unsigned long ms);
FTC_STATUS JTAG_BufferAccess(FTC_HANDLE handle);
unsigned long JTAG_GetNumBytesDataBuffer(FTC_HANDLE handle);

// I2C: SCL on the TCK line, SDA driven on TDI and read on TDO (the two
// joined on the cable), bytes most significant bit first, each followed by
// its acknowledge bit.
FTC_STATUS I2C_InitDevice(FTC_HANDLE handle, unsigned long mode);
FTC_STATUS I2C_SetStartCondition(FTC_HANDLE handle);
FTC_STATUS I2C_SetReStartCondition(FTC_HANDLE handle);
FTC_STATUS I2C_SetStopCondition(FTC_HANDLE handle);
FTC_STATUS I2C_WriteAddress(FTC_HANDLE handle, unsigned char address, unsigned long mode);
FTC_STATUS I2C_WriteData(FTC_HANDLE handle, const unsigned char* data, unsigned long bits, unsigned long mode);
// Reads (bits + 7) / 8 bytes, acknowledging each; with `last` the final byte
// is not acknowledged, which ends the device's read.
FTC_STATUS I2C_ReadData(FTC_HANDLE handle, unsigned char* data, unsigned long bits, unsigned long last);

namespace platform::ftdi {

// What the library was asked to do and what it sent, for tests and
// benchmarks.
struct LibraryStats {
    uint64_t pinCommands = 0;
    uint64_t tckPulses = 0;
    uint64_t scanCalls = 0;
    uint64_t scannedBits = 0;
    uint64_t delayCalls = 0;
    uint64_t flushes = 0;      // JTAG_BufferAccess calls
    uint64_t bytesWritten = 0; // command bytes sent to the chip
    uint64_t bytesRead = 0;
    unsigned long lastDelayMs = 0;
    int lastDelayTck = 0;
    unsigned long divisor = 0;
    std::string lastCall;
    unsigned long lastEndCode = 0;
    unsigned long lastBits = 0;
};
const LibraryStats& Stats();
void ResetStats();

// Closes every handle: the library as freshly loaded (the backend stays).
void CloseAll();

} // namespace platform::ftdi
