#pragma once

// NarVDriver: the serial download cable of the NARV family on a serial port.
// BS_JTAG opens the port, detects the cable and reads its version, tries the
// baud-rate negotiation, and can put the cable into its JTAG (TMS) mode.
// Results are 1 for success and -1 for failure; message() holds the text to
// show either way.

#include <memory>
#include <string>

namespace narv {
class SerialPort;
}

class BS_JTAG {
public:
    BS_JTAG();
    ~BS_JTAG();
    BS_JTAG(const BS_JTAG&) = delete;
    BS_JTAG& operator=(const BS_JTAG&) = delete;

    // Detects the cable on the port ("com1" to "com3") and tests the switch
    // to `baudRate` and back; the port is closed afterwards.
    int init_cable(const char* portName, int baudRate);
    // Opens the port and puts the cable into TMS mode at the rate; the port
    // stays open on success.
    int start_jtag(const char* portName, int baudRate);
    // Switches the cable back to 19200 baud and closes the port.
    int clean_jtag();
    // start_jtag, then clean_jtag.
    int Read_JTAGEND(const char* portName, int baudRate);

    bool SendByte(char byte);
    // True when the byte read is the expected one; else the message says
    // what came instead.
    bool ReadByte(char expected, const char* text);

    void set_baud_rate(int rate) { m_baudRate = rate; }
    int baud_rate() const { return m_baudRate; }
    void set_read(bool on) { m_read = on; }
    bool is_read() const { return m_read; }
    void set_write(bool on) { m_write = on; }
    bool is_write() const { return m_write; }

    // The text of the last result, at most 1023 characters.
    const char* message() const { return m_message.c_str(); }

    // The rates the cable can switch to; 19200 and below run at 19200.
    static bool SupportedRate(int rate);

private:
    void Say(const std::string& text);
    int Fail(); // closes the port, -1
    int FailWithPortMessage();
    bool OpenPort(const char* portName);
    bool Begin(const char* portName, int baudRate);
    bool Switch(int rate, char selector, const char* prefix);
    bool SwitchUp(int rate, const char* prefix);
    bool SwitchDown(const char* prefix);

    std::string m_message;
    std::unique_ptr<narv::SerialPort> m_port;
    bool m_read = false;
    bool m_write = false;
    int m_baudRate = 9600;
};
