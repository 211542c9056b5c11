// CInterface's controls of the Kestrad programmer unit (detection, supply,
// commands and answers in the older in-system-programming protocol) and the
// handshake port pair beside the parallel port.

#include <chrono>
#include <cstring>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/IoSpace.h"
#include "cable/ports/LptGate.h"
#include "platform/system/Clock.h"
#include "platform/usblink/UsbLink.h"

const char* const kKestradIdentification = "10100101110000110101101000111100";

namespace {

constexpr int kIdBits = 32;
constexpr int kCommandBits = 8;
constexpr int kPrepareBits = 800;
constexpr uint8_t kHandshakeBusy = 0x40;
constexpr uint8_t kLineBit = 0x40;

const bool kFirstPattern[] = {true, true, false, true, false, false, false, false, true, false};
const bool kSecondPattern[] = {true, false, true, false, false, false, false, true, false};

bool UsbOpen()
{
    return cablelink::Current().UsbOpen();
}

// The open EZ-USB cable's handle; null on an FTDI cable, which has neither a
// power query nor a tri-state of its own.
USBHANDLE* EzUsbHandle()
{
    cablelink::Engine& e = cablelink::Current();
    return e.UsbOpen() && !e.FtdiOpen() ? static_cast<USBHANDLE*>(e.UsbHandle()) : nullptr;
}

// The bit of a command character: its low bit ("0" or "1").
bool BitOf(const char* text, int k)
{
    return text[k] & 1;
}

} // namespace

void CInterface::UpdateKestradControls()
{
    if (!m_detected)
        return;
    qor_setpin(kPinQoren, static_cast<unsigned char>(m_levelA));
    qor_setpin(kPinTrst, static_cast<unsigned char>(m_levelB));
    fnSetBufferAcess();
}

int CInterface::AutodetectKestrad()
{
    USE_KESTRAD_PROGRAMMER = 0;
    cablelink::Current().State().kestradUnit = false;
    m_detected = 1; // the controls must work during the detection
    const int savedA = m_levelA;
    const int savedB = m_levelB;
    qor_setpin(kPinTdi, 0);
    qor_setpin(kPinTck, 0);
    qor_setpin(kPinTms, 0);
    qor_setpin(kPinQoren, 0);
    qor_setpin(kPinTrst, 0);
    qor_setpin(kPinCableEn, 1);
    pulse_width(1);
    m_levelA = 0;
    m_levelB = 1;
    UpdateKestradControls();

    m_protocolState = -1;
    move_to_id_state(true);
    for (bool mode : kFirstPattern)
        mode ? jsclock() : sclock();
    qor_setpin(kPinTdi, 1);
    for (int i = 0; i < kPrepareBits; ++i)
        (i == 0 || i == kPrepareBits - 1) ? one() : jone();
    pump(1, 0, 1, 1);

    move_to_id_state(true);
    for (bool mode : kSecondPattern)
        mode ? jsclock() : sclock();
    for (int i = 0; i < kPrepareBits; ++i)
        zero();
    pump(1, 0, 1, 0);

    qor_setpin(kPinTdi, 0);
    for (int i = 0; i < kPrepareBits; ++i) {
        qor_SDO();
        i == 0 ? one() : zero();
    }
    pump(1, 0, 1, 0);

    jsclock();
    move_to_id_state(true);
    jsclock();
    sclock();
    sclock();
    m_protocolState = 2;
    m_readBackCount = 0;
    m_composedBits = 0;
    for (int i = 0; i < kIdBits; ++i) {
        qor_SDO();
        i < kIdBits - 1 ? one() : zero();
    }
    pump(1, 0, 1, 0);
    char text[kIdBits + 1];
    for (int i = 0; i < kIdBits; ++i)
        text[kIdBits - 1 - i] = static_cast<char>(ReadBuff(i) + '0');
    text[kIdBits] = '\0';

    m_levelA = savedA;
    m_levelB = savedB;
    UpdateKestradControls();
    if (std::strcmp(text, kKestradIdentification) != 0)
        m_detected = 0;
    // Only a unit that answered puts the engine into the unit's ways.
    if (m_detected) {
        USE_KESTRAD_PROGRAMMER = 1;
        cablelink::Current().State().kestradUnit = true;
    }
    return m_detected;
}

int CInterface::SwitchKestradVcc(int flags)
{
    if (m_detected) {
        if (flags & 2) {
            m_command[0] = '0';
            CommandKestrad(m_command);
        } else if (flags & 4) {
            m_command[0] = '1';
            CommandKestrad(m_command);
        }
        m_levelA = (flags & 1) ? 0 : 1;
        m_levelB = 0;
        UpdateKestradControls();
        if (flags & 1)
            pulse_width(3);
    }
    pulse_width(3);
    fnSetBufferAcess();
    return 0;
}

// The unit listens for commands with both control lines high, from a reset.
void CInterface::BeginUnitExchange(int& savedA, int& savedB)
{
    savedA = m_levelA;
    savedB = m_levelB;
    m_levelA = m_levelB = 1;
    UpdateKestradControls();
    m_protocolState = -1;
    move_to_reset_state();
}

int CInterface::CommandKestrad(const char* command)
{
    if (!m_detected)
        return 0;
    // Eight characters; a shorter text is padded with "0".
    char bits[kCommandBits + 1] = "00000000";
    if (command)
        for (int k = 0; k < kCommandBits && command[k]; ++k)
            bits[k] = command[k];
    if (command != m_command)
        std::memcpy(m_command, bits, sizeof bits);
    int savedA = 0;
    int savedB = 0;
    BeginUnitExchange(savedA, savedB);

    qor_setpin(kPinTdi, 0);
    fnTClock();
    qor_setpin(kPinTdi, BitOf(bits, kCommandBits - 1));
    fnTClock();
    m_readBackCount = 0;
    // Each clock edge takes the bit set before it.
    for (int k = kCommandBits - 1; k >= 0; --k) {
        if (k == 0)
            qor_setpin(kPinTms, 1);
        qor_setpin(kPinTck, 1);
        qor_setpin(kPinTdi, BitOf(bits, k));
        qor_setpin(kPinTck, 1);
        qor_setpin(kPinTck, 0);
        if (k == 0)
            qor_setpin(kPinTms, 0);
    }
    m_readBackCount = 0;
    qor_setpin(kPinTms, 1);
    fnTClock();
    qor_setpin(kPinTms, 0);
    fnTClock();
    for (int i = 0; i < kCommandBits; ++i) {
        qor_SDO();
        i < kCommandBits - 1 ? fnTClock() : jsclock();
    }
    int mismatches = 0;
    if (!UsbOpen())
        for (int i = 0; i < kCommandBits; ++i)
            mismatches += (ReadBuff(i) & 1) != BitOf(bits, kCommandBits - 1 - i);
    move_to_reset_state();
    m_levelA = savedA;
    m_levelB = savedB;
    UpdateKestradControls();
    return mismatches;
}

int CInterface::ReadKestrad(char* buffer)
{
    if (!m_detected || !buffer)
        return 0;
    int savedA = 0;
    int savedB = 0;
    BeginUnitExchange(savedA, savedB);
    zero();
    jzero();
    zero();
    m_readBackCount = 0;
    m_composedBits = 0;
    for (int i = 0; i < kCommandBits; ++i) {
        qor_SDO();
        zero();
    }
    pump(1, 0, 1, 1);
    m_composedBits = 0;
    m_readBackCount = 0;
    for (int i = 0; i < kCommandBits; ++i)
        buffer[kCommandBits - 1 - i] = static_cast<char>(ReadBuff(i) + '0');
    buffer[kCommandBits] = '\0';
    move_to_reset_state();
    m_levelA = savedA;
    m_levelB = savedB;
    return 0;
}

// ---- The handshake port and the partner line ----

unsigned char CInterface::HandshakeStatus()
{
    if (UsbOpen()) {
        if (USBHANDLE* h = EzUsbHandle())
            nUSBGetVCCBit(h, 0);
        unsigned char status = 0;
        for (int i = 0; i < 8; ++i)
            status = static_cast<unsigned char>((status << 1) | (GetINITBit() & 1));
        return status;
    }
    if (boolIsNT_System())
        fnSetBufferAcess();
    return static_cast<unsigned char>(inport(platform::kHandshakeStatusPort));
}

void CInterface::HandshakeCommand(unsigned char value)
{
    if (!UsbOpen())
        outport(platform::kHandshakeCommandPort, value);
}

unsigned char CInterface::WaitPC(unsigned char byte)
{
    const bool usb = UsbOpen();
    const bool nt = boolIsNT_System();
    if (!usb && nt) {
        fnSetBufferAcess();
        boolZEVChangeLPTPort(m_dataPort);
    }
    for (int i = 0; i < 8; ++i) {
        const eSignal level = ((byte >> i) & 1) ? HIGH : LOW;
        if (usb)
            jtagSetPROG(level);
        else
            jtagSetQorEN(level);
    }
    if (usb || nt)
        fnSetBufferAcess();
    return 0;
}

unsigned char CInterface::AutoDetectPC(void*)
{
    auto line = [this]() -> bool {
        if (UsbOpen())
            return GetTDO();
        if (boolIsNT_System()) {
            fnSetBufferAcess();
            boolZEVChangeLPTPort(m_dataPort);
            return GetTDOBit();
        }
        return inport(m_statusPort) & kLineBit;
    };
    const bool first = line();
    const bool second = line();
    if (first || !second)
        return 0xFF;
    line();
    line();
    return 0;
}

unsigned char CInterface::AutoDetectHP(unsigned char* out)
{
    HandshakeStatus();
    HandshakeCommand(0);
    outport(m_dataPort, 8);
    const unsigned char status = HandshakeStatus();
    HandshakeCommand(0);
    if (out)
        *out = 0;
    return status;
}

void CInterface::Setport(unsigned short port, unsigned char value)
{
    if (UsbOpen()) {
        static const eSignal kThree[] = {LOW, HIGH, HIGH, HIGH};
        static const eSignal kOne[] = {LOW, HIGH, LOW, LOW};
        if (value != 3 && value != 1)
            return;
        for (eSignal level : value == 3 ? kThree : kOne)
            jtagSetPROG(level);
        fnSetBufferAcess();
        if (USBHANDLE* h = EzUsbHandle())
            nUSBTriState(h, 0xFF);
        return;
    }
    outport(port, value);
}

// Waits, a second at a time, for the handshake to clear its busy bit; gives
// up after the handshake time-out with the last status, busy bit still set.
void CInterface::ReleaseUsb()
{
    if (USBHANDLE* h = EzUsbHandle()) {
        nUSBTriState(h, 0xFF);
        fnDisableUSBSupport();
    }
}

unsigned char CInterface::WaitHP(unsigned char value)
{
    unsigned char status = 0;
    for (int waited = 0; value != 0 && waited < m_handshakeSeconds; ++waited) {
        platform::GetClock().Sleep(std::chrono::seconds(1));
        status = HandshakeStatus();
        if (!(status & kHandshakeBusy))
            value = 0;
        HandshakeCommand(value);
    }
    return status;
}
