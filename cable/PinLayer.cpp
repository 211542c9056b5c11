// The pin layer: pin writes, TCK pulses and TDO/DONE reads on the cable in
// use, and the images of the output registers.

#include <cstring>

#include "cable/EngineState.h"
#include "cable/ports/LptGate.h"
#include "platform/system/CableLock.h"

namespace cablelink {

bool PelmorWiring()
{
    const EngineState& s = State();
    if (s.simCable)
        return s.simPelmor;
    return !s.cable.empty() && s.cable[0] == 'P';
}

bool PelmorReader()
{
    const EngineState& s = State();
    if (s.simCable)
        return s.simPelmor;
    return s.cable == "PELMOR";
}

bool SetUsbPinMasks(const char* version)
{
    struct Masks {
        const char* firmware;
        uint8_t tdi, tck, tms, qoren, trst;
    };
    static const Masks kMasks[] = {
        {"EXUSB-FX2", 0x01, 0x02, 0x04, 0x08, 0x10},
        {"USBFX2", 0x08, 0x01, 0x04, 0x02, 0x10},
        {"USBISP", 0x20, 0x10, 0x40, 0x01, 0x08},
    };
    if (!version)
        return false;
    for (const Masks& m : kMasks) {
        if (std::strcmp(version, m.firmware) != 0)
            continue;
        EngineState& s = State();
        s.usbTdi = m.tdi;
        s.usbTck = m.tck;
        s.usbTms = m.tms;
        s.usbQoren = m.qoren;
        s.usbTrst = m.trst;
        return true;
    }
    return false;
}

namespace {

// The port selections of the driver path need an open driver; the queue
// itself opens it on first use, a port switch does not.
void EnsureDriver()
{
    EngineState& s = State();
    if (nGetHandle())
        return;
    char service[] = "qorDev";
    nInstallDriver(service, s.hasNtDriver ? s.ntDriver.data() : nullptr);
    boolIOCtrlInit(1000);
    fnSetBufferIndex(0);
}

void DataWrite(uint8_t value)
{
    EngineState& s = State();
    if (s.nt)
        boolIOCtrl(value);
    else
        platform::LptGateDirectWrite(s.outputPort, value);
}

int StatusRead()
{
    const int v = platform::LptGateDirectRead(State().inputPort);
    return v < 0 ? 0xFF : v;
}

void ControlWrite(uint8_t value)
{
    EngineState& s = State();
    const uint16_t control = static_cast<uint16_t>(s.outputPort + 2);
    if (!s.nt) {
        platform::LptGateDirectWrite(control, value);
        return;
    }
    EnsureDriver();
    nBufferAccess();
    fnSetBufferIndex(0);
    boolZEVChangeLPTPort(control);
    boolIOCtrl(value);
    nBufferAccess();
    fnSetBufferIndex(0);
    boolZEVChangeLPTPort(s.outputPort);
}

// One pin of the table; other codes (no pin, or several at once) are ignored.
bool KnownPin(unsigned char pin)
{
    switch (pin) {
    case kPinTdi:
    case kPinTck:
    case kPinTms:
    case kPinQoren:
    case kPinTrst:
    case kPinCableEn:
    case kPinTdoDrive: return true;
    default: return false;
    }
}

// Changes the images for a pin; true when the data port image changed,
// control when the PELMOR control image did.
void ChangeImages(unsigned char pin, unsigned char level, bool& data, bool& control)
{
    EngineState& s = State();
    data = control = false;
    if (PelmorWiring()) {
        switch (pin) {
        case kPinTdi: s.pinImage = level ? (s.pinImage | 0x02) : (s.pinImage & ~0x02); data = true; break;
        case kPinTck: s.pinImage = level ? (s.pinImage | 0x01) : (s.pinImage & ~0x01); data = true; break;
        case kPinTms: s.pinImage = level ? (s.pinImage | 0x04) : (s.pinImage & ~0x04); data = true; break;
        case kPinQoren:
            // The port inverts control bits 0 and 3: a cleared bit drives the line high.
            s.pelmorControl = level ? (s.pelmorControl & ~0x08) : (s.pelmorControl | 0x08);
            s.pelmorQoren = level ? 1 : 0;
            control = true;
            break;
        case kPinTrst:
            s.pelmorControl = level ? (s.pelmorControl & ~0x01) : (s.pelmorControl | 0x01);
            control = true;
            break;
        default: break;
        }
        return;
    }
    if (!KnownPin(pin))
        return;
    s.pinImage = level ? (s.pinImage | pin) : (s.pinImage & ~pin);
    data = true;
}

bool UsbMask(unsigned char pin, uint8_t& mask)
{
    const EngineState& s = State();
    if (s.ftdiOpen) {
        switch (pin) {
        case kPinTdi: mask = 0x02; return true;
        case kPinTck: mask = 0x01; return true;
        case kPinTms: mask = 0x08; return true;
        default: return false;
        }
    }
    switch (pin) {
    case kPinTdi: mask = s.usbTdi; return true;
    case kPinTck: mask = s.usbTck; return true;
    case kPinTms: mask = s.usbTms; return true;
    case kPinQoren: mask = s.usbQoren; return true;
    case kPinTrst: mask = s.usbTrst; return true;
    default: return false;
    }
}

uint8_t TdoOf(uint8_t status)
{
    if (PelmorReader())
        return (status & 0x80) ? 0 : 1;
    return (status & 0x40) ? 1 : 0;
}

void Drive(unsigned char pin, eSignal level, int& recorded)
{
    recorded = level;
    if (level == LOW || level == HIGH)
        SetPin(pin, static_cast<unsigned char>(level));
}

} // namespace

} // namespace cablelink

using cablelink::State;

void SetPin(unsigned char pin, unsigned char level)
{
    cablelink::EngineState& s = State();
    if (s.i2c)
        return;
    if (s.ftdiOpen || s.ezusbOpen) {
        uint8_t mask = 0;
        if (!cablelink::UsbMask(pin, mask))
            return;
        s.pinImage = level ? (s.pinImage | mask) : (s.pinImage & ~mask);
        if (s.ftdiOpen)
            JTAG_SetPins(s.ftdiHandle, s.pinImage);
        else
            boolUSBShiftCommand(&s.usbHandle, s.pinImage);
        return;
    }
    if (s.cpuCable) {
        // The CPU cable front takes its pins itself; this engine keeps the image.
        if (!cablelink::KnownPin(pin))
            return;
        s.pinImage = level ? (s.pinImage | pin) : (s.pinImage & ~pin);
        return;
    }
    bool data = false;
    bool control = false;
    cablelink::ChangeImages(pin, level, data, control);
    if (data)
        cablelink::DataWrite(s.pinImage);
    else if (control)
        cablelink::ControlWrite(s.pelmorControl);
}

void SetBit(unsigned char pin, unsigned char level)
{
    cablelink::EngineState& s = State();
    if (s.i2c)
        return;
    if (s.ftdiOpen || s.ezusbOpen) {
        uint8_t mask = 0;
        if (cablelink::UsbMask(pin, mask))
            s.pinImage = level ? (s.pinImage | mask) : (s.pinImage & ~mask);
        return;
    }
    bool data = false;
    bool control = false;
    cablelink::ChangeImages(pin, level, data, control);
}

namespace cablelink {
namespace {

// The extra port writes of each half of a slow TCK pulse; none at 800 kHz
// and above, or for a frequency that is no frequency.
int Stretch()
{
    const float f = State().frequency;
    return (f > 0.0f && f < 800.0f) ? static_cast<int>(1000.0f / f + 1.0f) : 0;
}

// Writes TCK at level the given number of times (none when not positive).
void TckWrites(int times, unsigned char level)
{
    for (int i = 0; i < times; ++i)
        SetPin(kPinTck, level);
}

} // namespace
} // namespace cablelink

void fnTClock()
{
    cablelink::EngineState& s = State();
    const int n = cablelink::Stretch();
    if (n > 0) {
        cablelink::TckWrites(n, 0);
        // A slow clock runs with a TCK delay of 2 on the port cables.
        if (!cablelink::UsbOpen())
            s.tckDelay = 2;
    }
    const int d = s.tckDelay;
    cablelink::TckWrites(d - 1, 0);
    cablelink::TckWrites(n + 1, 1);
    SetPin(kPinTck, 0);
    cablelink::TckWrites(d - 1, 0);
}

void fnTClockHigh()
{
    const cablelink::EngineState& s = State();
    const int n = cablelink::Stretch();
    const int d = s.tckDelay;
    cablelink::TckWrites(d - 1, 0);
    cablelink::TckWrites(n + 1, 1);
    cablelink::TckWrites(d - 1, 1);
}

void fnTClockLow()
{
    const cablelink::EngineState& s = State();
    const int n = cablelink::Stretch();
    const int d = s.tckDelay;
    cablelink::TckWrites(n + 1, 0);
    cablelink::TckWrites(d - 1, 0);
}

unsigned char GetTDO()
{
    cablelink::EngineState& s = State();
    if (s.i2c)
        return 0;
    if (s.ftdiOpen) {
        FTC_INPUT_PINS low;
        unsigned long count = 0;
        if (JTAG_GetGPIOs(s.ftdiHandle, 1, &low, 0, &count) != FTC_SUCCESS)
            return 0;
        return low.bPin3LowState ? 1 : 0;
    }
    if (s.ezusbOpen)
        return nUSBGetTDOBit(&s.usbHandle) ? 1 : 0;
    if (s.cpuCable)
        return 0;
    if (s.nt) {
        // The sample travels with the queued write and comes back in order.
        boolIOCtrlRead(s.pinImage);
        return 0;
    }
    return cablelink::TdoOf(static_cast<uint8_t>(cablelink::StatusRead()));
}

unsigned char read_buff(int n)
{
    const cablelink::EngineState& s = State();
    if (!s.nt || s.cpuCable || cablelink::UsbOpen())
        return 0;
    if (n == 0) {
        if (nBufferAccess() != 0)
            return 0xFF;
        fnSetBufferIndex(0);
    }
    return cablelink::TdoOf(static_cast<uint8_t>(nReadBuffIndex(n)));
}

unsigned char GetTDOBit()
{
    const cablelink::EngineState& s = State();
    if (cablelink::UsbOpen() || s.i2c)
        return GetTDO();
    if (s.nt) {
        boolIOCtrlRead(s.pinImage);
        if (s.cpuCable)
            return 0;
        return read_buff(0);
    }
    return cablelink::TdoOf(static_cast<uint8_t>(cablelink::StatusRead()));
}

unsigned char GetDONEBit()
{
    cablelink::EngineState& s = State();
    if (s.i2c)
        return 0;
    if (s.ftdiOpen)
        return 0;
    if (s.ezusbOpen)
        return nUSBGetDONEBit(&s.usbHandle) ? 1 : 0;
    uint8_t status = 0;
    if (s.nt) {
        boolIOCtrlRead(s.pinImage);
        if (s.cpuCable || nBufferAccess() != 0)
            return 0;
        fnSetBufferIndex(0);
        status = static_cast<uint8_t>(nReadBuffIndex(0));
    } else {
        status = static_cast<uint8_t>(cablelink::StatusRead());
    }
    if (cablelink::PelmorReader())
        return (status & 0x80) ? 0 : 1;
    return (status & 0x10) ? 1 : 0;
}

unsigned char GetINITBit()
{
    cablelink::EngineState& s = State();
    if (s.ezusbOpen && !s.i2c && !s.ftdiOpen)
        return nUSBGetINITBit(&s.usbHandle) ? 1 : 0;
    return 0;
}

int GetCEOPin()
{
    // Only the CPU cable front reads CEO.
    return 0;
}

void jtagSetTRST(eSignal level) { cablelink::Drive(kPinTrst, level, State().levelTrst); }
void jtagSetTDI(eSignal level) { cablelink::Drive(kPinTdi, level, State().levelTdi); }
void jtagSetTMS(eSignal level) { cablelink::Drive(kPinTms, level, State().levelTms); }
void jtagSetTCK(eSignal level) { cablelink::Drive(kPinTck, level, State().levelTck); }

void jtagSetTDO(eSignal level)
{
    State().levelTdo = level;
    if (!cablelink::UsbOpen() && (level == LOW || level == HIGH))
        SetPin(kPinTdoDrive, static_cast<unsigned char>(level));
}

void jtagSetCableEN(eSignal level)
{
    State().levelCableEn = level;
    if (!cablelink::UsbOpen() && (level == LOW || level == HIGH))
        SetPin(kPinCableEn, static_cast<unsigned char>(level));
}

void jtagSetQorEN(eSignal level)
{
    cablelink::Drive(kPinQoren, level, State().levelQoren);
    if ((level == LOW || level == HIGH) && cablelink::Tracing())
        cablelink::Trace(level == HIGH ? "QOREN HIGH\n" : "QOREN LOW\n");
}

void jtagSetPROG(eSignal level) { cablelink::Drive(kPinQoren, level, State().levelQoren); }

void SetParallelPort2Write()
{
    cablelink::EngineState& s = State();
    if (cablelink::UsbOpen() || s.portDirectionSet)
        return;
    const uint16_t control = static_cast<uint16_t>(s.outputPort + 2);
    if (s.nt) {
        cablelink::ControlWrite(static_cast<uint8_t>((cablelink::PelmorWiring() ? s.pelmorControl : 0) & ~0x20));
    } else {
        const int v = platform::LptGateDirectRead(control);
        platform::LptGateDirectWrite(control, static_cast<uint8_t>((v < 0 ? 0 : v) & ~0x20));
    }
    s.portDirectionSet = true;
}

void fnSetBufferAcess()
{
    cablelink::EngineState& s = State();
    if (s.ftdiOpen) {
        if (s.i2c)
            return;
        if (JTAG_BufferAccess(s.ftdiHandle) != FTC_SUCCESS) {
            JTAG_Close(s.ftdiHandle);
            s.ftdiHandle = 0;
            s.ftdiOpen = false;
        }
        return;
    }
    if (s.ezusbOpen) {
        if (nUSBBufferAccess(&s.usbHandle, 0) == 0) {
            if (s.usbHandle)
                boolCloseDriver(&s.usbHandle);
            s.ezusbOpen = false;
        } else {
            fnSetUSBBufferIndex(0);
        }
        return;
    }
    if (s.cpuCable)
        return;
    if (s.nt) {
        nBufferAccess();
        fnSetBufferIndex(0);
    }
}

unsigned int fnGetUSBBufferIndex()
{
    const cablelink::EngineState& s = State();
    if (s.ftdiOpen)
        return static_cast<unsigned int>(JTAG_GetNumBytesDataBuffer(s.ftdiHandle));
    if (s.ezusbOpen)
        return static_cast<unsigned int>(nGetBufferIndex());
    return 0;
}

void fnUSBShiftCommand(unsigned char pins)
{
    cablelink::EngineState& s = State();
    if (s.ezusbOpen)
        boolUSBShiftCommand(&s.usbHandle, pins);
}

void fnSetInitialPin()
{
    State().pelmorControl = 0;
    State().pelmorQoren = 0;
}

void fnReSetQORPin() { State().pinImage = 0; }
void fnSetPelmorPin(unsigned char image) { State().pelmorControl = image; }
unsigned short fnGetqorPin() { return State().pinImage; }

void fnSetqorPin(bool apply, int qoren, int trst)
{
    if (!apply)
        return;
    cablelink::EngineState& s = State();
    uint8_t& img = s.pinImage;
    if (cablelink::UsbOpen()) {
        if (qoren == 0) img &= ~s.usbQoren;
        if (qoren == 1) img |= s.usbQoren;
        if (trst == 0) img &= ~s.usbTrst;
        if (trst == 1) img |= s.usbTrst;
        return;
    }
    if (qoren == 0) img = (img & ~0x08) | 0x20;
    if (qoren == 1) img |= 0x08 | 0x20;
    if (trst == 0) img = (img & ~0x10) | 0x20;
    if (trst == 1) img |= 0x10 | 0x20;
}

void outport(unsigned short port, unsigned short value)
{
    const cablelink::EngineState& s = State();
    if (cablelink::UsbOpen())
        return;
    if (s.nt) {
        // The queue is sent before the switch, and the driver goes back to the
        // data port afterwards, so that no pin write lands in another register.
        cablelink::EnsureDriver();
        nBufferAccess();
        fnSetBufferIndex(0);
        boolZEVChangeLPTPort(port);
        boolIOCtrl(static_cast<unsigned char>(value));
        nBufferAccess();
        fnSetBufferIndex(0);
        boolZEVChangeLPTPort(s.outputPort);
        return;
    }
    platform::LptGateDirectWrite(port, static_cast<unsigned char>(value & 0xFF));
}

unsigned short inport(unsigned short port)
{
    const cablelink::EngineState& s = State();
    if (cablelink::UsbOpen())
        return 0;
    if (s.nt) {
        cablelink::EnsureDriver();
        nBufferAccess();
        fnSetBufferIndex(0);
        boolZEVChangeLPTPort(static_cast<unsigned short>(port - 1));
        const int v = nReadByte();
        boolZEVChangeLPTPort(s.outputPort);
        return static_cast<unsigned short>(v);
    }
    const int v = platform::LptGateDirectRead(port);
    return static_cast<unsigned short>(v < 0 ? 0 : v);
}

int fnDisableNTDriver()
{
    cablelink::EngineState& s = State();
    if (s.parallelLock)
        s.parallelLock->Unlock();
    if (!s.cpuCable && s.nt && nCloseDriver() != 0)
        return -56;
    return 0;
}
