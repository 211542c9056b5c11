#include "cable/EzUsbCable.h"

#include <vector>

#include "cable/DelayUnits.h"
#include "cable/EngineLog.h"
#include "cable/EngineState.h"

namespace cablelink {

namespace {

constexpr int kHighSpeed = 1;
constexpr int kFullSpeed = 0;
constexpr int kHighSpeedPacket = 512;
constexpr int kFullSpeedPacket = 64;
constexpr unsigned long kQueueSize = 64000;
constexpr int kMaxReadBits = 64000;
constexpr int kReadBlockBytes = 8000;
constexpr int kMaxClocksPerCall = 8;
constexpr long kMaxDelayStep = 255;
constexpr float kFastClockKHz = 800.0f;

enum class Form { Read, Capture, Write };

// One call of a form; the exiting forms leave the shift state with the last
// bit and stop in the pause state.
int Call(USBHANDLE* h, Form form, bool stays, bool delayed, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    switch (form) {
    case Form::Read: return stays ? boolZEVReadData8Bits(h, tdi, tdo, bits) : boolJTAGReadData8Bits(h, tdi, tdo, bits);
    case Form::Capture:
        if (delayed)
            return stays ? boolZEVShiftData8BitsWithDelay(h, tdi, tdo, bits)
                         : boolJTAGShiftData8BitsWithDelay(h, tdi, tdo, bits);
        return stays ? boolZEVShiftData8Bits(h, tdi, tdo, bits) : boolJTAGShiftData8Bits(h, tdi, tdo, bits);
    case Form::Write: break;
    }
    return stays ? boolZEVShiftFastData8Bits(h, tdi, bits) : boolJTAGShiftFastData8Bits(h, tdi, bits);
}

} // namespace

namespace {

// The cable library's own word for a failure, when it had one.
void LogProblem(EngineLog& log)
{
    const std::string problem = platform::usblink::TakeProblem();
    if (!problem.empty())
        log.Write(problem + "\n\n");
}

// The firmware file of a firmware kind in the firmware directory.
std::string FirmwareFile(const std::string& dir, const std::string& version)
{
    if (version == "USBISP")
        return dir + "/bvktarkonusbisp.hex";
    if (version == "USBFX2")
        return dir + "/bvktarkonusbfx2.hex";
    return dir;
}

bool Uniform(const unsigned char* tdi, int bits)
{
    for (int k = 0; k < (bits + 7) / 8; ++k)
        if (tdi[k] != 0x00 && tdi[k] != 0xFF)
            return false;
    return true;
}

} // namespace

int EzUsbCable::Open(USBHANDLE h, const std::string& firmwareDir, EngineLog& log, std::unique_ptr<UsbCableDriver>& cable)
{
    auto fail = [&](const char* text, int code) {
        boolCloseDriver(&h);
        if (text)
            log.Write(text);
        LogProblem(log);
        return code;
    };
    if (SetInterface(&h) == -1)
        return fail("USB Error: Set Interface.\n\n", kCableLibraryFailed);
    const int speed = fnUSBGetSpeed(&h);
    if (speed != kHighSpeed && speed != kFullSpeed)
        return fail("USB Error: Get Speed.\n\n", kCableLibraryFailed);
    nUSBSetPacketSize(&h, speed == kHighSpeed ? kHighSpeedPacket : kFullSpeedPacket);
    log.Write(speed == kHighSpeed ? "USB V2.0 detected.\n\n" : "USB V1.1 detected.\n\n");
    const std::string version = fnUSBGetVersion(&h);
    const platform::usblink::FirmwarePins* pins = platform::usblink::PinsOfFirmware(version.c_str());
    if (!pins)
        return fail("USB Error Get Version.\n", kCableLibraryFailed);
    // Also a cable that another process used before gets its firmware, its
    // start and the power check: nothing says that process left it working.
    if (!firmwareDir.empty() && DownloadHEXFirmware(&h, FirmwareFile(firmwareDir, version).c_str()) == -1)
        return fail("USB Error Download HEX Firmware.\n", kCableLibraryFailed);
    if (fnUsbLink(&h) != 0)
        return fail("Error communicating with qorDOWNLOAD USB cable.\n\n", kCableLibraryFailed);
    if (nUSBGetVCCBit(&h, 0) != 1)
        return fail(nullptr, kCablePowerOff);
    boolUSBIOCtrlInit(kQueueSize);
    fnSetUSBBufferIndex(0);
    cable.reset(new EzUsbCable(h, *pins));
    return kCableOk;
}

EzUsbCable::~EzUsbCable()
{
    if (m_handle)
        boolCloseDriver(&m_handle);
}

int EzUsbCable::Reinitialise()
{
    if (fnUsbLink(&m_handle) != 0) {
        boolCloseDriver(&m_handle);
        Log().Write("Error communicating with qorDOWNLOAD USB cable.\n\n");
        LogProblem(Log());
        return kCableLibraryFailed;
    }
    if (nUSBGetVCCBit(&m_handle, State().pinImage) != 1) {
        boolCloseDriver(&m_handle);
        return kCablePowerOff;
    }
    boolUSBIOCtrlInit(kQueueSize);
    fnSetUSBBufferIndex(0);
    return kCableOk;
}

int EzUsbCable::Close()
{
    if (nUSBBufferAccess(&m_handle, 0) == 0) {
        Log().Write("USB Error Close Driver.\n");
        return kCableLibraryFailed;
    }
    fnSetUSBBufferIndex(0);
    if (!boolCloseDriver(&m_handle)) {
        Log().Write("USB Error Close Driver.\n");
        return kCableLibraryFailed;
    }
    return kCableOk;
}

bool EzUsbCable::ChangeImage(unsigned char code, unsigned char level)
{
    uint8_t mask = 0;
    switch (code) {
    case kPinTdi: mask = m_pins.tdi; break;
    case kPinTck: mask = m_pins.tck; break;
    case kPinTms: mask = m_pins.tms; break;
    case kPinQoren: mask = m_pins.qoren; break;
    case kPinTrst: mask = m_pins.trst; break;
    default: return false; // no other line on this cable
    }
    uint8_t& img = State().pinImage;
    img = level ? static_cast<uint8_t>(img | mask) : static_cast<uint8_t>(img & ~mask);
    return true;
}

void EzUsbCable::DrivePin(unsigned char code, unsigned char level)
{
    if (ChangeImage(code, level))
        boolUSBShiftCommand(&m_handle, State().pinImage);
}

void EzUsbCable::ChangePin(unsigned char code, unsigned char level)
{
    ChangeImage(code, level);
}

unsigned char EzUsbCable::ReadTdo()
{
    return nUSBGetTDOBit(&m_handle) ? 1 : 0;
}
unsigned char EzUsbCable::ReadDone()
{
    return nUSBGetDONEBit(&m_handle) ? 1 : 0;
}
unsigned char EzUsbCable::ReadInit()
{
    return nUSBGetINITBit(&m_handle) ? 1 : 0;
}

bool EzUsbCable::Flush()
{
    if (nUSBBufferAccess(&m_handle, 0) == 0) {
        if (m_handle)
            boolCloseDriver(&m_handle);
        MarkLost();
        return false;
    }
    fnSetUSBBufferIndex(0);
    return true;
}

unsigned EzUsbCable::QueuedBytes()
{
    return static_cast<unsigned>(nGetBufferIndex());
}

void EzUsbCable::SendPinByte(unsigned char pins)
{
    boolUSBShiftCommand(&m_handle, pins);
}

void EzUsbCable::ApplyControlLevels(int qoren, int trst)
{
    uint8_t& img = State().pinImage;
    if (qoren == 0)
        img = static_cast<uint8_t>(img & ~m_pins.qoren);
    if (qoren == 1)
        img |= m_pins.qoren;
    if (trst == 0)
        img = static_cast<uint8_t>(img & ~m_pins.trst);
    if (trst == 1)
        img |= m_pins.trst;
}

std::optional<int> EzUsbCable::TckDelayForFrequency(float kHz, int current) const
{
    if (!(kHz > 0.0f) || kHz >= kFastClockKHz)
        return current;
    return current + static_cast<int>(1000.0f / kHz);
}

void EzUsbCable::ApplyTckDelay(int delay)
{
    nUSBSetTCKDelay(&m_handle, static_cast<unsigned char>(delay > 1 ? delay : 0));
}

void EzUsbCable::TmsShift(unsigned char pattern, int count)
{
    if (State().frequency < kFastClockKHz)
        boolUSBShiftStatewDelay(&m_handle, pattern, count);
    else
        boolUSBShiftState(&m_handle, pattern, count);
}

void EzUsbCable::Move(uint32_t pattern, int clocks, eStates)
{
    if (clocks <= 0)
        PinMove(pattern, 0);
    else
        TmsShift(static_cast<unsigned char>(pattern & 0xFF), clocks);
}

void EzUsbCable::RawMove(unsigned char pattern, unsigned short count)
{
    TmsShift(pattern, count);
}

int EzUsbCable::Shift(const ShiftRequest& r)
{
    if (r.use == ShiftUse::BitStream)
        return ShiftBitStream(r);
    const bool stays = r.last == LastBit::Clock;
    const bool delayed = State().tckDelay > 1;
    // There is no slow write-only form: slow data goes as a capture whose
    // TDO nobody reads.
    std::vector<unsigned char> scratch;
    unsigned char* tdo = r.tdo;
    Form form = Form::Write;
    if (r.tdo) {
        // The read forms carry TDI bytes of 0x00 and 0xFF only.
        form = r.mayRead && Uniform(r.tdi, r.bits) ? Form::Read : Form::Capture;
    } else if (delayed && !r.bypass) {
        scratch.resize(static_cast<size_t>((r.bits + 7) / 8));
        tdo = scratch.data();
        form = Form::Capture;
    }
    int ok = 0;
    if (form == Form::Read && !r.trailerFollows && r.bits > kMaxReadBits) {
        // Long reads go in blocks that stay in the shift state, the last in
        // the scan's own form.
        const int bytes = (r.bits + 7) / 8;
        ok = 1;
        for (int sent = 0; ok && sent < bytes;) {
            const bool last = bytes - sent <= kReadBlockBytes;
            const int n = last ? bytes - sent : kReadBlockBytes;
            const unsigned char* in = r.tdi + sent;
            if (last)
                ok = Call(&m_handle, form, stays, delayed, in, tdo + sent, r.bits - 8 * sent);
            else
                ok = boolZEVReadData8Bits(&m_handle, in, tdo + sent, 8 * n);
            sent += n;
        }
    } else {
        ok = Call(&m_handle, form, stays, delayed, r.tdi, tdo, r.bits);
    }
    if (ok)
        return kCableOk;
    Log().Write("Error communicating with qorDOWNLOAD USB cable.\n\n");
    return kCableLibraryFailed;
}

// A bit-stream scan: in one call, after the queue has gone out; with TDO
// the read forms when every byte is 0x00 or 0xFF, the fast forms without.
int EzUsbCable::ShiftBitStream(const ShiftRequest& r)
{
    Flush();
    const bool stays = r.last == LastBit::Clock;
    const bool delayed = State().tckDelay > 1;
    Form form = Form::Write;
    if (r.tdo)
        form = r.mayRead && !delayed && Uniform(r.tdi, r.bits) ? Form::Read : Form::Capture;
    const int ok = Call(&m_handle, form, stays, form == Form::Capture && delayed, r.tdi, r.tdo, r.bits);
    return ok ? kCableOk : kCableFailed;
}

int EzUsbCable::Pump(const PumpRequest& p)
{
    const bool delayed = State().tckDelay >= 2;
    const bool stays = !p.exit;
    std::vector<unsigned char> scratch;
    unsigned char* tdo = p.tdo;
    Form form = Form::Capture;
    if (p.mode == 2 && (!p.reversing || (!p.mixed && !delayed)))
        form = Form::Read;
    if (p.mode == 0) {
        form = delayed ? Form::Capture : Form::Write;
        if (delayed) {
            scratch.resize(static_cast<size_t>((p.bits + 7) / 8));
            tdo = scratch.data();
        }
    }
    const int ok = Call(&m_handle, form, stays, delayed && form == Form::Capture, p.tdi, tdo, p.bits);
    if (ok)
        return ok;
    Log().Write("Error communicating with qorDOWNLOAD USB cable.\n\n");
    return kCableFailed;
}

int EzUsbCable::PollStatus(const StatusPoll& p)
{
    return boolJTAGReadStatusWithLoop(&m_handle, p.tdi, p.tdo, p.loops, p.waitInIdle ? 1 : 0, p.header,
                                      p.milliseconds ? 1 : 0, p.delay);
}

void EzUsbCable::RunClocks(int n)
{
    while (n > kMaxClocksPerCall) {
        boolUSBClock(&m_handle, kMaxClocksPerCall);
        n -= kMaxClocksPerCall;
    }
    boolUSBClock(&m_handle, n);
}

bool EzUsbCable::QueueDelay(float ms)
{
    if (ms == 0.0f) {
        nUSBBufferAccess(&m_handle, 1);
        fnSetUSBBufferIndex(0);
        return true;
    }
    // The cable counts in bytes: the time goes in steps of at most 255.
    const bool milli = ms >= 1.0f;
    long left = milli ? WholeMilliseconds(ms) : WholeMicroseconds(ms);
    while (left > 0) {
        const unsigned char step = static_cast<unsigned char>(left > kMaxDelayStep ? kMaxDelayStep : left);
        if (milli)
            boolUSBMilliDelay(&m_handle, step);
        else
            boolUSBMicroDelay(&m_handle, step);
        left -= step;
    }
    return true;
}

} // namespace cablelink
