#pragma once

// UsbLink: the library of the EZ-USB download cables, in the operations the
// cable engine calls. Every call that touches a cable takes the address of
// the caller's handle variable; "bool" results are nonzero on success.
// Shifts send bit 0 of byte 0 first. The JTAG forms raise TMS with the last
// bit (the TAP leaves the shift state and stops in Pause-DR or Pause-IR);
// the ZEV forms stay in it. The read forms take TDI bytes of 0x00 and 0xFF.
//
// The library reaches its cables through a backend at shift level
// (EzUsbBackend below): the system one finds the cables on the USB bus with
// libusb-1.0 and loads their 8051 firmware, but cannot drive their JTAG
// lines (the cable firmware's command bytes are not known here); the
// simulated board's backend drives its chain.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/usblink/IntelHex.h"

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
// Loads an Intel hex file into the cable's 8051, held in reset meanwhile: 0,
// or -1 when the file cannot be read or is not Intel hex (a malformed
// record, a failed checksum, no end-of-file record), when it holds bytes
// outside the controller's program memory, or when the cable refused it.
// A directory (what the "EXUSB-FX2" cable is given) loads nothing: that
// cable runs its own firmware.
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

// Results of boolJTAGReadStatusWithLoop.
enum : int {
    kStatusLoopFailed = -1, // a cable call failed
    kStatusLoopExpired = 0, // the loops ran out without the expected status
    kStatusLoopMatched = 1, // the expected status bit came back
};

// From Shift-DR: shifts the status bit behind `header` bypass bits and
// pauses, waits `delay` units (1 ms or 1 us) in Pause-DR (waitState 0) or
// Run-Test/Idle (1), and polls again until TDO shows the expected bit or
// `loops` polls are done. Ends in Pause-DR.
int boolJTAGReadStatusWithLoop(USBHANDLE* h, unsigned char tdi, unsigned char tdo, unsigned long loops,
                               unsigned char waitState, unsigned char header, unsigned char unit, unsigned char delay);

namespace platform::usblink {

// Which bit of the cable's pin byte drives which line, as each firmware
// kind wires it (the name is the one fnUSBGetVersion reports).
struct FirmwarePins {
    const char* firmware;
    uint8_t tdi, tck, tms, qoren, trst;
};

// The pins of the firmware of that name; null for a name of no known kind.
const FirmwarePins* PinsOfFirmware(const char* version);

// ---- The backend seam ----

enum IoResult : int {
    kIoOk = 0,
    kIoFailed = -1,      // an I/O error, or the cable went away
    kIoAbsent = -2,      // no such cable
    kIoDenied = -3,      // the user may not open the device
    kIoBusy = -4,        // another driver or program holds it
    kIoUnsupported = -5, // this backend cannot do it
};

// The controller generations, which keep the 8051's reset register
// (CPUCS) at different addresses and hold different program memories.
enum class Controller : uint8_t { AN21xx, FX2 };
uint16_t CpucsAddress(Controller controller);

// A firmware image: runs of bytes at 16-bit addresses of the 8051.
struct FirmwareBlock {
    uint16_t address = 0;
    std::vector<uint8_t> data;
};

// The data records of an Intel hex file as blocks (adjacent records
// joined, at most kMaxLoadChunk bytes each). False, with `error` saying
// where, when a byte lies outside the controller's program memory or on
// its reset register.
constexpr size_t kMaxLoadChunk = 1024;
bool BuildFirmwareImage(const std::vector<IntelHexRecord>& records, Controller controller,
                        std::vector<FirmwareBlock>& image, std::string& error);

// The vendor requests of endpoint zero.
class ControlPipe {
public:
    virtual ~ControlPipe() = default;
    // A vendor request to the device with its data stage: kIoOk or a
    // negative IoResult.
    virtual int VendorOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, size_t size) = 0;
};

// The firmware load of the controller's boot loader: the 8051 held in
// reset (1 written to CPUCS), every block written with vendor request 0xA0
// at its address, the 8051 let go (0 to CPUCS). kIoOk, or the failing
// request's result with `error` set.
constexpr uint8_t kFirmwareLoadRequest = 0xA0;
int LoadFirmware(ControlPipe& pipe, Controller controller, const std::vector<FirmwareBlock>& image, std::string& error);

// One attached cable as a backend lists it.
struct CableEntry {
    std::string path; // the device path ("...#{36fc9e60-...}")
    uint16_t vendor = 0;
    uint16_t product = 0;
    Controller controller = Controller::FX2;
    std::string key; // the backend's own key to find it again
};

// One opened cable at shift level. Results: kIoOk or a negative IoResult;
// the level reads return 0 or 1.
class EzUsbCableIo {
public:
    virtual ~EzUsbCableIo() = default;

    virtual int Speed() = 0; // 1 high speed, 0 full speed, negative: unknown
    virtual std::string Firmware() = 0;
    virtual int LoadFirmware(const std::vector<FirmwareBlock>& image, std::string& error) = 0;
    // Starts the loaded firmware's JTAG engine.
    virtual int Start(std::string& error) = 0;
    virtual int Pins(uint8_t image) = 0; // the pin byte, in the firmware's bits
    virtual int MoveTms(uint8_t pattern, int count) = 0;
    // `bits` bits in shift order; with `exitOnLast` TMS rises on the last.
    virtual int Shift(const uint8_t* tdi, uint8_t* tdo, int bits, bool exitOnLast) = 0;
    virtual int Clocks(int count) = 0;           // TMS and TDI as the pins stand
    virtual int Wait(uint32_t microseconds) = 0; // in order with the shifts
    virtual int SetTckDelay(uint8_t delay) = 0;
    virtual int Flush() = 0;
    virtual int Tdo() = 0;
    virtual int Done() = 0;
    virtual int Init() = 0;
    virtual int Vcc() = 0;
};

class EzUsbBackend {
public:
    virtual ~EzUsbBackend() = default;
    // The cables attached now, in a stable order: kIoOk, or a negative
    // IoResult with `error` saying why none could be listed.
    virtual int List(std::vector<CableEntry>& cables, std::string& error) = 0;
    // On failure: null, `result` a negative IoResult, `error` what to do.
    virtual std::unique_ptr<EzUsbCableIo> Open(const CableEntry& cable, int& result, std::string& error) = 0;
};

// The backend UsbLink uses: libusb-1.0 unless another was installed.
std::shared_ptr<EzUsbBackend> CurrentBackend();
// Installs a backend; null restores libusb-1.0. Open handles keep theirs.
void SetBackend(std::shared_ptr<EzUsbBackend> backend);
std::shared_ptr<EzUsbBackend> MakeLibUsbBackend();

// The vendor and product IDs the system backend looks for: EZ-USB
// controllers running their boot loader, before the cable firmware is in.
struct UsbId {
    uint16_t vendor;
    uint16_t product;
    Controller controller;
};
const std::vector<UsbId>& SupportedIds();

// The text of the last failure that a result code alone does not explain
// (a missing permission, a refused firmware); empty when there was none.
// Taking it clears it.
std::string TakeProblem();

// What the library was asked to do, for tests and benchmarks.
struct LibraryStats {
    uint64_t pinCommands = 0;
    uint64_t tckPulses = 0;
    uint64_t shiftCalls = 0;
    uint64_t shiftedBits = 0;
    uint64_t milliDelays = 0;
    uint64_t microDelays = 0;
    uint64_t statusPolls = 0;
    uint64_t powerQueries = 0; // nUSBGetVCCBit calls
    uint64_t triStates = 0;    // nUSBTriState calls
    int tckDelay = 0;
    std::string lastCall;                 // name of the last shift or delay call
    std::vector<std::string> recentCalls; // the names of the last shift calls, oldest first
};
const LibraryStats& Stats();
void ResetStats();

// Closes every handle: the library as freshly loaded (the backend stays).
void CloseAll();

} // namespace platform::usblink
