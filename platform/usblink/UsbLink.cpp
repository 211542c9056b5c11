#include "platform/usblink/UsbLink.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/usblink/IntelHex.h"
#include "sim/SimSession.h"
#include "sim/SimShiftPort.h"

namespace {

// One open simulated cable.
struct Session {
    std::shared_ptr<sim::SimBoard> board;
    std::unique_ptr<sim::SimShiftPort> port;
    std::string instance;
    uint8_t pins = 0;
    bool tck = false;
    // The pin bits of the firmware the cable runs.
    const platform::usblink::FirmwarePins* wires = platform::usblink::PinsOfFirmware("EXUSB-FX2");
};

struct Library {
    int cableCount = 1;
    std::string firmware = "EXUSB-FX2";
    std::vector<std::unique_ptr<Session>> sessions;
    int bufferIndex = 0;
    unsigned long bufferSize = 0;
    platform::usblink::SimCounters stats;
};

Library& L()
{
    static Library lib;
    return lib;
}

Session* Get(USBHANDLE* h)
{
    if (!h || !*h)
        return nullptr;
    for (auto& s : L().sessions)
        if (s.get() == *h)
            return s.get();
    return nullptr;
}

void Queue(int bytes)
{
    L().bufferIndex += bytes;
}

int Shift(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits, bool exit, const char* name)
{
    Session* s = Get(h);
    if (!s || bits < 0)
        return 0;
    L().stats.shiftCalls++;
    L().stats.shiftedBits += static_cast<uint64_t>(bits);
    L().stats.lastCall = name;
    Queue((bits + 7) / 8 + 3);
    if (s->port->Shift(tdi, tdo, bits, exit) != 0)
        return 0;
    // The exiting forms stop in Pause-DR or Pause-IR.
    if (exit)
        s->port->MoveTms(0x0, 1);
    return 1;
}

} // namespace

int boolGetUSBDevicesNum(const USB_GUID* guid)
{
    if (!guid || std::memcmp(guid, &kUsbLinkInterfaceGuid, sizeof(USB_GUID)) != 0)
        return 0;
    return L().cableCount;
}

int boolGetDevicePath(const USB_GUID* guid, char* path, int size, int index)
{
    if (!guid || !path || size <= 0 || index < 0 || index >= boolGetUSBDevicesNum(guid))
        return 0;
    std::snprintf(path, static_cast<size_t>(size),
                  "\\\\?\\sim#vid_0000&pid_0000#%d#{36fc9e60-c465-11cf-8056-444553540000}", index);
    return 1;
}

int boolOpenDriver(USBHANDLE* h, const char* instance)
{
    if (!h || !instance)
        return 0;
    const char* dash = std::strrchr(instance, '-');
    int number = -1;
    if (std::strncmp(instance, "EzUSB-", 6) == 0 && dash && std::sscanf(dash + 1, "%d", &number) != 1)
        number = -1;
    if (number < 0 || number >= L().cableCount)
        return 0;
    std::string error;
    auto board = sim::CurrentBoard(error);
    if (!board || !board->Plugged())
        return 0;
    auto s = std::make_unique<Session>();
    s->board = board;
    s->port = std::make_unique<sim::SimShiftPort>(board);
    s->instance = instance;
    *h = s.get();
    L().sessions.push_back(std::move(s));
    return 1;
}

int boolCloseDriver(USBHANDLE* h)
{
    Session* s = Get(h);
    if (!s)
        return 0;
    auto& v = L().sessions;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == s) {
            v.erase(it);
            break;
        }
    *h = nullptr;
    return 1;
}

int SetInterface(USBHANDLE* h) { return Get(h) ? 0 : -1; }
int fnUsbLink(USBHANDLE* h) { return Get(h) && Get(h)->board->Plugged() ? 0 : -1; }
int fnUSBGetSpeed(USBHANDLE* h) { return Get(h) ? 1 : -1; }
int nUSBSetPacketSize(USBHANDLE* h, int) { return Get(h) ? 0 : -1; }

const char* fnUSBGetVersion(USBHANDLE* h)
{
    Session* s = Get(h);
    if (!s)
        return "";
    // The cable decodes its pin byte as its firmware does; a firmware of no
    // known kind keeps the default bits.
    const std::string& fw = L().firmware;
    if (const platform::usblink::FirmwarePins* wires = platform::usblink::PinsOfFirmware(fw.c_str()))
        s->wires = wires;
    return fw.c_str();
}

int DownloadHEXFirmware(USBHANDLE* h, const char* path)
{
    if (!Get(h) || !path)
        return -1;
    // The simulated cable takes what a real one would: a whole Intel hex file.
    std::vector<platform::IntelHexRecord> records;
    std::string error;
    return platform::ReadIntelHex(path, records, error) ? 0 : -1;
}

int nUSBGetVCCBit(USBHANDLE* h, unsigned char)
{
    Session* s = Get(h);
    return s ? s->port->Vcc() : 0;
}

int boolUSBIOCtrlInit(unsigned long size)
{
    L().bufferSize = size;
    L().bufferIndex = 0;
    return 1;
}

void fnSetUSBBufferIndex(int index) { L().bufferIndex = index; }
int nGetBufferIndex() { return L().bufferIndex; }

int nUSBBufferAccess(USBHANDLE* h, int)
{
    Session* s = Get(h);
    if (!s || !s->board->Plugged())
        return 0;
    return 1;
}

int nUSBSetTCKDelay(USBHANDLE* h, unsigned char delay)
{
    if (!Get(h))
        return 0;
    L().stats.tckDelay = delay;
    Queue(2);
    return 1;
}

int boolUSBShiftCommand(USBHANDLE* h, unsigned char pins)
{
    Session* s = Get(h);
    if (!s || !s->board->Plugged())
        return 0;
    L().stats.pinCommands++;
    Queue(2);
    s->pins = pins;
    sim::SimTapChain& chain = s->board->Chain();
    if (s->board->Cable().trstWired)
        chain.SetTrst(!(pins & s->wires->trst));
    const bool tck = pins & s->wires->tck;
    if (tck != s->tck) {
        s->tck = tck;
        if (tck)
            chain.Rising(pins & s->wires->tms, pins & s->wires->tdi);
        else
            chain.Falling();
    }
    return 1;
}

int boolUSBShiftState(USBHANDLE* h, unsigned char pattern, int count)
{
    Session* s = Get(h);
    if (!s)
        return 0;
    Queue(3);
    return s->port->MoveTms(pattern, count) == 0 ? 1 : 0;
}

int boolUSBShiftStatewDelay(USBHANDLE* h, unsigned char pattern, int count)
{
    return boolUSBShiftState(h, pattern, count);
}

int boolUSBClock(USBHANDLE* h, int count)
{
    Session* s = Get(h);
    if (!s || count < 1 || count > 8)
        return 0;
    L().stats.tckPulses += static_cast<uint64_t>(count);
    Queue(2);
    // The pulses keep TMS and TDI as the pins last stood.
    return s->port->Clocks(count, s->pins & s->wires->tms, s->pins & s->wires->tdi) == 0 ? 1 : 0;
}

int boolUSBMilliDelay(USBHANDLE* h, unsigned char ms)
{
    if (!Get(h))
        return 0;
    L().stats.milliDelays++;
    L().stats.lastCall = "boolUSBMilliDelay";
    Queue(2);
    platform::GetClock().BusyWait(std::chrono::milliseconds(ms));
    return 1;
}

int boolUSBMicroDelay(USBHANDLE* h, unsigned char us)
{
    if (!Get(h))
        return 0;
    L().stats.microDelays++;
    L().stats.lastCall = "boolUSBMicroDelay";
    Queue(2);
    platform::GetClock().BusyWait(std::chrono::microseconds(us));
    return 1;
}

int nUSBGetTDOBit(USBHANDLE* h)
{
    Session* s = Get(h);
    return s && s->port->ReadTdo() == 1 ? 1 : 0;
}

int nUSBGetDONEBit(USBHANDLE* h)
{
    Session* s = Get(h);
    return s && s->board->Done() ? 1 : 0;
}

int nUSBGetINITBit(USBHANDLE* h)
{
    // INIT is pulled high on the simulated board.
    return Get(h) ? 1 : 0;
}

int nUSBTriState(USBHANDLE* h, unsigned char) { return Get(h) ? 1 : 0; }

int boolJTAGShiftData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return Shift(h, tdi, tdo, bits, true, "boolJTAGShiftData8Bits");
}
int boolZEVShiftData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return Shift(h, tdi, tdo, bits, false, "boolZEVShiftData8Bits");
}
int boolJTAGShiftData8BitsWithDelay(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return Shift(h, tdi, tdo, bits, true, "boolJTAGShiftData8BitsWithDelay");
}
int boolZEVShiftData8BitsWithDelay(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return Shift(h, tdi, tdo, bits, false, "boolZEVShiftData8BitsWithDelay");
}
int boolJTAGReadData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return Shift(h, tdi, tdo, bits, true, "boolJTAGReadData8Bits");
}
int boolZEVReadData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return Shift(h, tdi, tdo, bits, false, "boolZEVReadData8Bits");
}
int boolJTAGShiftFastData8Bits(USBHANDLE* h, const unsigned char* tdi, int bits)
{
    return Shift(h, tdi, nullptr, bits, true, "boolJTAGShiftFastData8Bits");
}
int boolZEVShiftFastData8Bits(USBHANDLE* h, const unsigned char* tdi, int bits)
{
    return Shift(h, tdi, nullptr, bits, false, "boolZEVShiftFastData8Bits");
}

int boolJTAGReadStatusWithLoop(USBHANDLE* h, unsigned char tdi, unsigned char tdo, unsigned long loops,
                               unsigned char waitState, unsigned char header, unsigned char unit,
                               unsigned char delay)
{
    Session* s = Get(h);
    if (!s)
        return 0;
    // From Shift-DR: shift the status bit behind the header and pause; wait
    // in Pause-DR or Run-Test/Idle; poll again until the expected bit is
    // seen or the loops run out. The cable ends in Pause-DR.
    std::vector<uint8_t> in((header + 8) / 8, 0);
    in[header / 8] = static_cast<uint8_t>((tdi & 1) << (header % 8));
    std::vector<uint8_t> got(in.size(), 0);
    for (unsigned long i = 0; i < loops; ++i) {
        s->port->Shift(in.data(), got.data(), header + 1, true);
        s->port->MoveTms(0x0, 1); // Exit1-DR -> Pause-DR
        const bool ok = ((got[header / 8] >> (header % 8)) & 1) == (tdo & 1);
        const bool last = ok || i + 1 == loops;
        if (waitState != 0)
            s->port->MoveTms(0x03, 3); // Pause-DR -> Exit2 -> Update -> Run-Test/Idle
        if (unit == 1)
            platform::GetClock().BusyWait(std::chrono::milliseconds(delay));
        else
            platform::GetClock().BusyWait(std::chrono::microseconds(delay));
        if (waitState != 0)
            s->port->MoveTms(last ? 0x05 : 0x01, last ? 4 : 3); // to Pause-DR, or to Shift-DR
        else if (!last)
            s->port->MoveTms(0x01, 2); // Pause-DR -> Exit2 -> Shift-DR
        if (last)
            break;
    }
    return 1;
}

namespace platform::usblink {

const FirmwarePins* PinsOfFirmware(const char* version)
{
    static const FirmwarePins kFirmwares[] = {
        {"EXUSB-FX2", 0x01, 0x02, 0x04, 0x08, 0x10},
        {"USBFX2", 0x08, 0x01, 0x04, 0x02, 0x10},
        {"USBISP", 0x20, 0x10, 0x40, 0x01, 0x08},
    };
    if (!version)
        return nullptr;
    for (const FirmwarePins& f : kFirmwares)
        if (std::strcmp(version, f.firmware) == 0)
            return &f;
    return nullptr;
}

void SimSetCableCount(int count) { L().cableCount = count < 0 ? 0 : count; }
void SimSetFirmware(const std::string& name) { L().firmware = name; }
const SimCounters& SimStats() { return L().stats; }

void SimReset()
{
    Library& l = L();
    l.sessions.clear();
    l.cableCount = 1;
    l.firmware = "EXUSB-FX2";
    l.bufferIndex = 0;
    l.bufferSize = 0;
    l.stats = SimCounters{};
}

} // namespace platform::usblink
