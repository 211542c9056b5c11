#include "platform/ftdi/FtcJtag.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/jtag/TapGraph.h"
#include "platform/system/Clock.h"
#include "sim/SimSession.h"
#include "sim/SimShiftPort.h"

namespace {

using platform::jtag::TapState;

constexpr unsigned long kBaseClockHz = 6000000; // 12 MHz / 2 at divisor 0

// One open simulated device.
struct Session {
    std::shared_ptr<sim::SimBoard> board;
    std::unique_ptr<sim::SimShiftPort> port;
    TapState state = TapState::TestLogicReset; // as the library tracks it
    unsigned short pins = 0;
    bool tck = false;
    bool i2c = false;
};

struct Library {
    std::vector<platform::ftdi::SimDeviceInfo> devices{platform::ftdi::SimDeviceInfo{}};
    std::map<FTC_HANDLE, std::unique_ptr<Session>> sessions;
    FTC_HANDLE next = 1;
    int failCalls = 0;
    platform::ftdi::SimCounters stats;
};

Library& L()
{
    static Library lib;
    return lib;
}

FTC_STATUS Get(FTC_HANDLE h, Session*& s)
{
    auto it = L().sessions.find(h);
    if (it == L().sessions.end())
        return FTC_INVALID_HANDLE;
    s = it->second.get();
    if (L().failCalls > 0) {
        --L().failCalls;
        return FTC_IO_ERROR;
    }
    if (!s->board->Plugged())
        return FTC_IO_ERROR;
    return FTC_SUCCESS;
}

// Clocks the TMS bits and follows them in the tracked state.
void Move(Session& s, unsigned long pattern, int count)
{
    s.port->MoveTms(static_cast<uint32_t>(pattern), count);
    for (int i = 0; i < count; ++i)
        s.state = platform::jtag::NextTapState(s.state, (pattern >> i) & 1);
}

// Moves the TAP to Shift-DR (selector 0) or Shift-IR (1) from the states a
// scan may start in (a scan that starts in that shift state goes on there).
bool EnterShift(Session& s, unsigned long selector)
{
    const TapState target = selector == 1 ? TapState::ShiftIR : TapState::ShiftDR;
    if (s.state == target)
        return true;
    switch (s.state) {
    case TapState::TestLogicReset:
    case TapState::RunTestIdle:
    case TapState::UpdateDR:
    case TapState::UpdateIR:
    case TapState::PauseDR:
    case TapState::PauseIR: break;
    default: return false;
    }
    const platform::jtag::TmsPath path = platform::jtag::ShortestPath(s.state, target);
    Move(s, path.pattern, path.clocks);
    return true;
}

FTC_STATUS Scan(FTC_HANDLE h, unsigned long selector, unsigned long bits, const unsigned char* tdi,
                unsigned char* tdo, unsigned long endCode, const char* name)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(h, s))
        return st;
    if (bits == 0)
        return FTC_INVALID_NUMBER_BITS;
    if (selector != 0xFF && !EnterShift(*s, selector))
        return FTC_INVALID_TAP_STATE;
    if (selector == 0xFF && s->state != TapState::ShiftDR && s->state != TapState::ShiftIR)
        return FTC_INVALID_TAP_STATE;
    const bool exit = endCode != FTC_END_STAY;
    s->port->Shift(tdi, tdo, static_cast<int>(bits), exit);
    if (exit) {
        s->state = platform::jtag::NextTapState(s->state, true); // Exit1
        if (endCode == FTC_END_PAUSE_DR || endCode == FTC_END_PAUSE_IR)
            Move(*s, 0x00, 1);
    }
    L().stats.scanCalls++;
    L().stats.scannedBits += bits;
    L().stats.lastCall = name;
    L().stats.lastEndCode = endCode;
    L().stats.lastBits = bits;
    return FTC_SUCCESS;
}

} // namespace

FTC_STATUS JTAG_GetNumDevices(unsigned long* count)
{
    if (!count)
        return FTC_INVALID_PARAMETER;
    *count = static_cast<unsigned long>(L().devices.size());
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_GetDeviceInfo(unsigned long index, char* name, unsigned long nameSize, unsigned long* location,
                              char* channel, unsigned long channelSize, unsigned long* type, char* serial,
                              unsigned long serialSize)
{
    if (index >= L().devices.size())
        return FTC_DEVICE_NOT_FOUND;
    const auto& d = L().devices[index];
    if (name && nameSize)
        std::snprintf(name, nameSize, "%s", d.name.c_str());
    if (location)
        *location = d.location;
    if (channel && channelSize)
        std::snprintf(channel, channelSize, "%s", d.channel.c_str());
    if (type)
        *type = 4; // a two-channel high-speed chip
    if (serial && serialSize)
        std::snprintf(serial, serialSize, "%s", d.serial.c_str());
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_IsDeviceBusy(unsigned long index, int* busy)
{
    if (!busy)
        return FTC_INVALID_PARAMETER;
    if (index >= L().devices.size())
        return FTC_DEVICE_NOT_FOUND;
    *busy = L().devices[index].busy ? 1 : 0;
    return *busy ? FTC_DEVICE_IN_USE : FTC_SUCCESS;
}

FTC_STATUS JTAG_OpenEx(FTC_HANDLE* handle, unsigned long index)
{
    if (!handle)
        return FTC_INVALID_PARAMETER;
    if (index >= L().devices.size())
        return FTC_DEVICE_NOT_FOUND;
    if (L().devices[index].busy)
        return FTC_DEVICE_IN_USE;
    std::string error;
    auto board = sim::CurrentBoard(error);
    if (!board || !board->Plugged())
        return FTC_DEVICE_NOT_OPENED;
    auto s = std::make_unique<Session>();
    s->board = board;
    s->port = std::make_unique<sim::SimShiftPort>(board);
    const FTC_HANDLE h = L().next++;
    L().sessions[h] = std::move(s);
    *handle = h;
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_InitDevice(FTC_HANDLE handle, unsigned long divisor)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    L().stats.divisor = divisor;
    // The library starts from a reset TAP.
    Move(*s, 0x1F, 5);
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_Close(FTC_HANDLE handle)
{
    if (L().sessions.erase(handle) == 0)
        return FTC_INVALID_HANDLE;
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_SetClock(FTC_HANDLE handle, unsigned long divisor, unsigned long* frequencyHz)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    L().stats.divisor = divisor;
    if (frequencyHz)
        *frequencyHz = kBaseClockHz / (divisor + 1);
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_GetErrorCodeString(const char* language, FTC_STATUS status, char* text, unsigned long size)
{
    if (!text || size == 0)
        return FTC_INVALID_PARAMETER;
    if (!language || std::strcmp(language, "EN") != 0)
        return FTC_INVALID_LANGUAGE_CODE;
    const char* msg = nullptr;
    switch (status) {
    case FTC_SUCCESS: msg = "OK"; break;
    case FTC_INVALID_HANDLE: msg = "Invalid device handle."; break;
    case FTC_DEVICE_NOT_FOUND: msg = "Device not found."; break;
    case FTC_DEVICE_NOT_OPENED: msg = "Device not opened."; break;
    case FTC_IO_ERROR: msg = "General device IO error."; break;
    case FTC_INVALID_PARAMETER: msg = "Invalid parameter."; break;
    case FTC_DEVICE_IN_USE: msg = "Device is already in use by another application."; break;
    case FTC_INVALID_NUMBER_BITS: msg = "Invalid number of bits to be written or read."; break;
    case FTC_INVALID_TAP_STATE: msg = "Invalid TAP controller state."; break;
    default: return FTC_INVALID_STATUS_CODE;
    }
    std::snprintf(text, size, "%s", msg);
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_SetPins(FTC_HANDLE handle, unsigned short pins)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    L().stats.pinCommands++;
    s->pins = pins;
    const bool tck = pins & FTC_PIN_TCK;
    if (tck != s->tck) {
        s->tck = tck;
        sim::SimTapChain& chain = s->board->Chain();
        if (tck) {
            chain.Rising(pins & FTC_PIN_TMS, pins & FTC_PIN_TDI);
            s->state = platform::jtag::NextTapState(s->state, pins & FTC_PIN_TMS);
        } else {
            chain.Falling();
        }
    }
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_MoveToNewState(FTC_HANDLE handle, unsigned long pattern, unsigned long count)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    if (count > 32)
        return FTC_INVALID_NUMBER_BITS;
    Move(*s, pattern, static_cast<int>(count));
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_SetCurrentJTAGState(FTC_HANDLE handle, unsigned long state)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    static const TapState map[] = {TapState::TestLogicReset, TapState::RunTestIdle, TapState::PauseDR,
                                   TapState::PauseIR, TapState::ShiftDR, TapState::ShiftIR};
    if (state > FTC_STATE_SHIFT_IR)
        return FTC_INVALID_TAP_STATE;
    s->state = map[state];
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_WriteRead(FTC_HANDLE handle, unsigned long selector, unsigned long bits, const unsigned char* tdi,
                          unsigned long bytes, unsigned char* tdo, unsigned long* count, unsigned long endCode)
{
    if (!tdi || !tdo || bytes < (bits + 7) / 8)
        return FTC_INVALID_PARAMETER;
    FTC_STATUS st = Scan(handle, selector, bits, tdi, tdo, endCode, "JTAG_WriteRead");
    if (st == FTC_SUCCESS && count)
        *count = (bits + 7) / 8;
    return st;
}

FTC_STATUS JTAG_Write(FTC_HANDLE handle, unsigned long selector, unsigned long bits, const unsigned char* tdi,
                      unsigned long bytes, unsigned long endCode)
{
    if (!tdi || bytes < (bits + 7) / 8)
        return FTC_INVALID_PARAMETER;
    return Scan(handle, selector, bits, tdi, nullptr, endCode, "JTAG_Write");
}

FTC_STATUS JTAG_Read(FTC_HANDLE handle, unsigned long selector, unsigned long bits, unsigned char* tdo,
                     unsigned long* count, unsigned long endCode)
{
    if (!tdo)
        return FTC_INVALID_PARAMETER;
    // A read-only scan shifts zeros.
    FTC_STATUS st = Scan(handle, selector, bits, nullptr, tdo, endCode, "JTAG_Read");
    if (st == FTC_SUCCESS && count)
        *count = (bits + 7) / 8;
    return st;
}

FTC_STATUS JTAG_GetGPIOs(FTC_HANDLE handle, int readLow, FTC_INPUT_PINS* low, int, unsigned long*)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    if (readLow && low) {
        *low = FTC_INPUT_PINS{};
        low->bPin3LowState = s->port->ReadTdo() == 1 ? 1 : 0;
    }
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_GenerateClockPulses(FTC_HANDLE handle, unsigned long count)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    L().stats.tckPulses += count;
    // TMS and TDI stay low, so the TAP stays in Run-Test/Idle or a pause state.
    s->port->Clocks(static_cast<int>(count), false, false);
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_Delay(FTC_HANDLE handle, int tckDelay, unsigned long ms)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    L().stats.delayCalls++;
    L().stats.lastDelayMs = ms;
    L().stats.lastDelayTck = tckDelay;
    L().stats.lastCall = "JTAG_Delay";
    platform::GetClock().BusyWait(std::chrono::milliseconds(ms));
    return FTC_SUCCESS;
}

FTC_STATUS JTAG_BufferAccess(FTC_HANDLE handle)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    L().stats.flushes++;
    return FTC_SUCCESS;
}

unsigned long JTAG_GetNumBytesDataBuffer(FTC_HANDLE handle)
{
    // Commands run at once: nothing waits in the queue.
    Session* s = nullptr;
    (void)Get(handle, s);
    return 0;
}

FTC_STATUS I2C_InitDevice(FTC_HANDLE handle, unsigned long)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    s->i2c = true;
    return FTC_SUCCESS;
}

namespace {

FTC_STATUS I2cCall(FTC_HANDLE handle, const char* name)
{
    Session* s = nullptr;
    if (FTC_STATUS st = Get(handle, s))
        return st;
    if (!s->i2c)
        return FTC_DEVICE_NOT_OPENED;
    L().stats.lastCall = name;
    return FTC_SUCCESS;
}

} // namespace

FTC_STATUS I2C_SetStartCondition(FTC_HANDLE handle) { return I2cCall(handle, "I2C_SetStartCondition"); }
FTC_STATUS I2C_SetReStartCondition(FTC_HANDLE handle) { return I2cCall(handle, "I2C_SetReStartCondition"); }
FTC_STATUS I2C_SetStopCondition(FTC_HANDLE handle) { return I2cCall(handle, "I2C_SetStopCondition"); }

FTC_STATUS I2C_WriteAddress(FTC_HANDLE handle, unsigned char, unsigned long)
{
    return I2cCall(handle, "I2C_WriteAddress");
}

FTC_STATUS I2C_WriteData(FTC_HANDLE handle, const unsigned char* data, unsigned long, unsigned long)
{
    if (!data)
        return FTC_INVALID_PARAMETER;
    return I2cCall(handle, "I2C_WriteData");
}

FTC_STATUS I2C_ReadData(FTC_HANDLE handle, unsigned char* data, unsigned long bits, unsigned long)
{
    if (!data)
        return FTC_INVALID_PARAMETER;
    FTC_STATUS st = I2cCall(handle, "I2C_ReadData");
    if (st == FTC_SUCCESS)
        // The simulated board has no I2C slave: the bus reads high.
        std::memset(data, 0xFF, (bits + 7) / 8);
    return st;
}

namespace platform::ftdi {

void SimSetDevices(const std::vector<SimDeviceInfo>& devices) { L().devices = devices; }
const SimCounters& SimStats() { return L().stats; }
void SimFailNextCalls(int n) { L().failCalls = n; }

void SimReset()
{
    Library& l = L();
    l.sessions.clear();
    l.devices = {SimDeviceInfo{}};
    l.failCalls = 0;
    l.stats = SimCounters{};
}

} // namespace platform::ftdi
