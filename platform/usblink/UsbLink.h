#pragma once

// UsbLink: the library of the EZ-USB download cables, in the operations the
// cable engine calls. Every call that touches a cable takes the address of
// the caller's handle variable; "bool" results are nonzero on success.
// Shifts send bit 0 of byte 0 first. The JTAG forms raise TMS with the last
// bit (the TAP leaves the shift state and stops in Pause-DR or Pause-IR);
// the ZEV forms stay in it.
//
// The backend here is the simulated board (sim::CurrentBoard) driven at
// shift level; commands run at once, in order, and queued delays wait on the
// process's platform::Clock.

#include <cstdint>
#include <memory>
#include <string>

using USBHANDLE = void*;

struct USB_GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

// {36FC9E60-C465-11CF-8056-444553540000}
inline constexpr USB_GUID kUsbLinkInterfaceGuid = {
    0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

int boolGetUSBDevicesNum(const USB_GUID* guid);
int boolGetDevicePath(const USB_GUID* guid, char* path, int size, int index);
int boolOpenDriver(USBHANDLE* h, const char* instance);
int boolCloseDriver(USBHANDLE* h);
int SetInterface(USBHANDLE* h);
int fnUsbLink(USBHANDLE* h);
int fnUSBGetSpeed(USBHANDLE* h);
int nUSBSetPacketSize(USBHANDLE* h, int size);
const char* fnUSBGetVersion(USBHANDLE* h);
// 0 when the file was taken; -1 when it cannot be read or is not Intel hex
// (a record malformed or failing its checksum, or no end-of-file record).
int DownloadHEXFirmware(USBHANDLE* h, const char* path);
int nUSBGetVCCBit(USBHANDLE* h, unsigned char pins);

int boolUSBIOCtrlInit(unsigned long size);
void fnSetUSBBufferIndex(int index);
int nGetBufferIndex();
int nUSBBufferAccess(USBHANDLE* h, int wait);
int nUSBSetTCKDelay(USBHANDLE* h, unsigned char delay);

int boolUSBShiftCommand(USBHANDLE* h, unsigned char pins);
int boolUSBShiftState(USBHANDLE* h, unsigned char pattern, int count);
int boolUSBShiftStatewDelay(USBHANDLE* h, unsigned char pattern, int count);
int boolUSBClock(USBHANDLE* h, int count);
int boolUSBMilliDelay(USBHANDLE* h, unsigned char ms);
int boolUSBMicroDelay(USBHANDLE* h, unsigned char us);
int nUSBGetTDOBit(USBHANDLE* h);
int nUSBGetDONEBit(USBHANDLE* h);
int nUSBGetINITBit(USBHANDLE* h);
int nUSBTriState(USBHANDLE* h, unsigned char pins);

int boolJTAGShiftData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits);
int boolZEVShiftData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits);
int boolJTAGShiftData8BitsWithDelay(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits);
int boolZEVShiftData8BitsWithDelay(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits);
int boolJTAGReadData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits);
int boolZEVReadData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits);
int boolJTAGShiftFastData8Bits(USBHANDLE* h, const unsigned char* tdi, int bits);
int boolZEVShiftFastData8Bits(USBHANDLE* h, const unsigned char* tdi, int bits);
int boolJTAGReadStatusWithLoop(USBHANDLE* h, unsigned char tdi, unsigned char tdo, unsigned long loops,
                               unsigned char waitState, unsigned char header, unsigned char unit,
                               unsigned char delay);

namespace platform::usblink {

// Which bit of the cable's pin byte drives which line, as each firmware
// kind wires it (the name is the one fnUSBGetVersion reports).
struct FirmwarePins {
    const char* firmware;
    uint8_t tdi, tck, tms, qoren, trst;
};

// The pins of the firmware of that name; null for a name of no known kind.
const FirmwarePins* PinsOfFirmware(const char* version);

// The simulated cables: how many are attached (default 1) and the firmware
// name they report ("EXUSB-FX2" by default).
void SimSetCableCount(int count);
void SimSetFirmware(const std::string& name);

// What the simulated cable was asked to do, for tests and benchmarks.
struct SimCounters {
    uint64_t pinCommands = 0;
    uint64_t tckPulses = 0;
    uint64_t shiftCalls = 0;
    uint64_t shiftedBits = 0;
    uint64_t milliDelays = 0;
    uint64_t microDelays = 0;
    int tckDelay = 0;
    std::string lastCall; // name of the last shift or delay call
};
const SimCounters& SimStats();

// Back to a freshly loaded library: no cable open, counters cleared.
void SimReset();

} // namespace platform::usblink
