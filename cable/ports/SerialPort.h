#pragma once

// The serial port under the serial download cable: single-byte transfers on
// a terminal device with termios (raw, 8N1), one second read and write
// time-outs, and the text of the last operation's result.

#include <chrono>
#include <string>

namespace narv {

// The Linux device of a port name "com1" to "com3" (any case): what
// SetSerialDevice set, else the value of the key COM1 to COM3 in section
// "Serial Port" of the user's Tarkon.ini, else /dev/ttyS0 to /dev/ttyS2.
// Empty for any other name.
std::string SerialDevice(const std::string& portName);
// Sets (or, with an empty path, drops) the device of port 1 to 3 for this
// process.
void SetSerialDevice(int port, const std::string& path);

// How long a read waits for a byte (one second unless changed).
void SetReadTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds ReadTimeout();

class SerialPort {
public:
    SerialPort() = default;
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    virtual bool close();
    virtual bool flush();
    // Opens "com1" to "com3" at 9600 baud, raw 8N1, exclusively.
    virtual bool open(const char* name, int unused = 0);
    // 19200, 38400, 57600 or 115200; any other rate sets 9600.
    virtual bool set_baud_rate(int rate, int unused = 0);
    // The byte (0 to 255); -1 when none arrives within the time-out or the
    // read fails; 0 when the port is not open.
    virtual int read_byte();
    virtual bool write_byte(unsigned char byte);

    bool IsOpen() const { return m_open; }
    // The text of the last operation, at most 255 characters.
    const char* message() const { return m_message.c_str(); }

private:
    void Say(const std::string& text);

    bool m_open = false;
    int m_fd = -1;
    std::string m_message;
};

} // namespace narv
