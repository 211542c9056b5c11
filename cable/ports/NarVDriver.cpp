#include "cable/ports/NarVDriver.h"

#include <cstdio>
#include <new>

#include "cable/ports/SerialPort.h"

namespace {

constexpr size_t kMessageCapacity = 1023;
constexpr int kBaseRate = 19200; // the cable's rate after power-up and every sequence
constexpr int kJtagTries = 5;

// The byte that selects a rate above the base rate; 0 for none.
char Selector(int rate)
{
    switch (rate) {
    case 38400: return '1';
    case 57600: return '2';
    case 115200: return '3';
    default: return 0;
    }
}

} // namespace

BS_JTAG::BS_JTAG() = default;
BS_JTAG::~BS_JTAG() = default;

bool BS_JTAG::SupportedRate(int rate)
{
    return rate <= kBaseRate || Selector(rate) != 0;
}

void BS_JTAG::Say(const std::string& text)
{
    m_message = text.substr(0, kMessageCapacity);
}

int BS_JTAG::Fail()
{
    if (m_port && m_port->IsOpen())
        m_port->close();
    return -1;
}

int BS_JTAG::FailWithPortMessage()
{
    Say(m_port ? m_port->message() : "");
    return Fail();
}

bool BS_JTAG::OpenPort(const char* portName)
{
    m_port.reset(new (std::nothrow) narv::SerialPort());
    if (!m_port) {
        Say("Could not open comm port.");
        return false;
    }
    if (!m_port->open(portName)) {
        Say(m_port->message());
        return false;
    }
    return true;
}

bool BS_JTAG::SendByte(char byte)
{
    return m_port && m_port->write_byte(static_cast<unsigned char>(byte));
}

bool BS_JTAG::ReadByte(char expected, const char* text)
{
    const int received = m_port ? m_port->read_byte() : -1;
    const int wanted = static_cast<unsigned char>(expected);
    if (received == wanted)
        return true;
    char line[64];
    std::snprintf(line, sizeof line, "Received %d expected %d, ", received, wanted);
    Say(line + std::string(text ? text : ""));
    return false;
}

// 'X' and the rate's selector, each answered with 'A'; the host follows; 'T'
// proves both ends talk at the new rate. The selector '0' goes back to the
// base rate.
bool BS_JTAG::Switch(int rate, char selector, const char* prefix)
{
    const std::string p = prefix;
    if (!SendByte('X') || !ReadByte('A', (p + "baud rate switch failed.").c_str()))
        return false;
    const std::string selected = p + "baud rate switch to " + std::to_string(rate) + " failed.";
    if (!SendByte(selector) || !ReadByte('A', selected.c_str()))
        return false;
    if (!m_port->set_baud_rate(rate)) {
        Say(m_port->message());
        return false;
    }
    return SendByte('T') && ReadByte('T', (p + "baud rate test failed.").c_str());
}

bool BS_JTAG::SwitchUp(int rate, const char* prefix)
{
    return Switch(rate, Selector(rate), prefix);
}

bool BS_JTAG::SwitchDown(const char* prefix)
{
    return Switch(kBaseRate, '0', prefix);
}

// A sequence starts with a rate the cable can take (refused before the cable
// hears anything: it would be left at a rate the host cannot follow) and the
// port open at the base rate.
bool BS_JTAG::Begin(const char* portName, int baudRate)
{
    Say("");
    if (!SupportedRate(baudRate)) {
        Say("Unsupported baud rate " + std::to_string(baudRate) + ".");
        return false;
    }
    if (!OpenPort(portName))
        return false;
    if (!m_port->set_baud_rate(kBaseRate)) {
        FailWithPortMessage();
        return false;
    }
    return true;
}

int BS_JTAG::init_cable(const char* portName, int baudRate)
{
    if (!Begin(portName, baudRate))
        return -1;
    m_baudRate = baudRate;
    const int major = SendByte('r') ? m_port->read_byte() : -1;
    const int minor = SendByte('r') ? m_port->read_byte() : -1;
    if (major < 0 || minor < 0) {
        Say("The NARV SERIAL cable did not answer the version request.");
        return Fail();
    }
    char version[64];
    std::snprintf(version, sizeof version, "NARV SERIAL cable version %c.%c detected.", major, minor);
    Say(version);
    if (m_baudRate > kBaseRate) {
        if (!SwitchUp(m_baudRate, "") || !SwitchDown("JTAG "))
            return Fail();
        Say(version);
    } else {
        m_baudRate = kBaseRate;
    }
    m_port->close();
    return 1;
}

int BS_JTAG::start_jtag(const char* portName, int baudRate)
{
    if (!Begin(portName, baudRate))
        return -1;
    // The cable listens at the base rate until it is switched.
    m_baudRate = baudRate < kBaseRate ? kBaseRate : baudRate;
    m_port->flush();
    bool answered = false;
    if (SendByte('J')) {
        for (int i = 0; i < kJtagTries && !answered; ++i) {
            answered = m_port->read_byte() == 'J';
            if (!answered)
                Say("JTAG cable initialization failed.");
        }
    }
    if (!answered) {
        Say("JTAG cable initialization failed.");
        return Fail();
    }
    if (m_baudRate > kBaseRate && !SwitchUp(m_baudRate, "JTAG "))
        return Fail();
    if (!SendByte('S') || !ReadByte('S', "JTAG TMS mode acknowledge failed."))
        return Fail();
    return 1;
}

int BS_JTAG::clean_jtag()
{
    Say("");
    if (m_baudRate <= kBaseRate) {
        // Nothing to switch back; the port is let go for the next user.
        if (m_port && m_port->IsOpen())
            m_port->close();
        return 1;
    }
    if (!m_port || !m_port->IsOpen()) {
        Say("Bad port in write operation!");
        return -1;
    }
    if (!SwitchDown("JTAG "))
        return Fail();
    m_port->close();
    return 1;
}

int BS_JTAG::Read_JTAGEND(const char* portName, int baudRate)
{
    if (start_jtag(portName, baudRate) == -1)
        return -1;
    clean_jtag();
    return 1;
}
