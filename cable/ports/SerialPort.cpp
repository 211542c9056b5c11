/*
 * Runs a serial line in raw mode, 8 data bits, no parity and one stop bit, one byte at a time. A
 * port name is mapped to a device, open locks and configures it at 9600 baud, and reads and writes
 * wait with poll before touching the descriptor. The other operations need a successful open
 * first, and each clears the previous message when it starts. Device overrides and the read
 * time-out are shared by the whole process behind one mutex.
 */
#include "cable/ports/SerialPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/system/Settings.h"

namespace narv {

namespace {

constexpr size_t kMessageCapacity = 255;
constexpr auto kWriteTimeout = std::chrono::milliseconds(1000);

struct Config {
    std::mutex mutex;
    std::map<int, std::string> devices;
    std::chrono::milliseconds readTimeout{1000};
};

Config& C()
{
    // Built on first use, which C++ makes thread-safe, so callers need no set-up step.
    static Config config;
    return config;
}

// 1 to 3 for "com1" to "com3" in any case, else 0.
int PortNumber(const std::string& name)
{
    for (int n = 1; n <= 3; ++n)
        if (strcasecmp(name.c_str(), ("com" + std::to_string(n)).c_str()) == 0)
            return n;
    return 0;
}

speed_t SpeedOf(int rate)
{
    switch (rate) {
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // A rate outside the list becomes 9600 rather than an error.
    default: return B9600;
    }
}

// Waits for the descriptor to be ready; false on a time-out or an error.
bool Ready(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd p{fd, events, 0};
    for (;;) {
        // A signal starts the wait again with the full time-out, so the total can be longer than
        // asked.
        const int r = poll(&p, 1, static_cast<int>(timeout.count()));
        // poll also wakes for a hang-up or an error; without the requested event that counts as
        // not ready.
        if (r > 0)
            return (p.revents & events) != 0;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

std::string SerialDevice(const std::string& portName)
{
    const int n = PortNumber(portName);
    if (n == 0)
        return std::string();
    {
        // An override wins over the user's setting, and the setting over the default, which counts
        // from zero: "com2" becomes /dev/ttyS1. The lock covers only the map lookup and is
        // released before the settings are read.
        std::lock_guard<std::mutex> lock(C().mutex);
        const auto it = C().devices.find(n);
        if (it != C().devices.end())
            return it->second;
    }
    const std::string key = "COM" + std::to_string(n);
    const std::string configured = platform::Settings::ForUser().Get("Serial Port", key, "");
    return configured.empty() ? "/dev/ttyS" + std::to_string(n - 1) : configured;
}

void SetSerialDevice(int port, const std::string& path)
{
    std::lock_guard<std::mutex> lock(C().mutex);
    // An empty path removes the override, so the setting or the default applies again.
    if (path.empty())
        C().devices.erase(port);
    else
        C().devices[port] = path;
}

void SetReadTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(C().mutex);
    C().readTimeout = timeout;
}

std::chrono::milliseconds ReadTimeout()
{
    std::lock_guard<std::mutex> lock(C().mutex);
    return C().readTimeout;
}

SerialPort::~SerialPort()
{
    if (m_open) {
        // Lets bytes already written leave the port before close drops DTR.
        flush();
        close();
    }
}

void SerialPort::Say(const std::string& text)
{
    m_message = text.substr(0, kMessageCapacity);
}

bool SerialPort::open(const char* name, int)
{
    Say("");
    // An earlier descriptor goes first: its lock would refuse the same device, and a failed open
    // then leaves the object closed.
    if (m_fd >= 0)
        ::close(m_fd);
    m_open = false;
    m_fd = -1;
    const std::string portName = name ? name : "";
    const std::string device = SerialDevice(portName);
    if (device.empty()) {
        Say("Invalid serial port selection, \"" + portName + "\"");
        return false;
    }
    const std::string named = portName + " (" + device + ")";
    // O_NONBLOCK keeps open from waiting for a carrier signal, and O_NOCTTY keeps the line from
    // becoming the controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A port is used by one program at a time.
    if (fd < 0 || !isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        if (fd >= 0)
            ::close(fd);
        Say("Could not open comm port " + named + ".");
        return false;
    }
    termios t{};
    bool ok = tcgetattr(fd, &t) == 0;
    if (ok) {
        // Raw mode switches off echo and character translation, so that a byte such as 0x0D
        // arrives unchanged.
        cfmakeraw(&t);
        t.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        // With both at zero a read returns at once; the waiting is left to Ready.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        ok = cfsetispeed(&t, B9600) == 0 && cfsetospeed(&t, B9600) == 0 && tcsetattr(fd, TCSANOW, &t) == 0;
    }
    if (!ok) {
        ::close(fd);
        Say("Unable to read comm port " + named + ".");
        return false;
    }
    // Nothing from an earlier session may pass for an answer.
    tcflush(fd, TCIOFLUSH);
    m_fd = fd;
    m_open = true;
    return true;
}

bool SerialPort::set_baud_rate(int rate, int)
{
    Say("");
    if (!m_open) {
        Say("Bad port in init operation!");
        return false;
    }
    termios t{};
    const speed_t speed = SpeedOf(rate);
    // TCSADRAIN changes the speed only after pending output is sent, so a byte written just before
    // still goes out at the old rate.
    if (tcgetattr(m_fd, &t) != 0 || cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0 ||
        tcsetattr(m_fd, TCSADRAIN, &t) != 0) {
        Say("Unable to read comm port.");
        return false;
    }
    return true;
}

int SerialPort::read_byte()
{
    Say("");
    if (!m_open) {
        Say("Bad port in read operation!");
        return 0;
    }
    if (!Ready(m_fd, POLLIN, ReadTimeout()))
        return -1;
    unsigned char byte = 0;
    ssize_t n;
    do {
        n = ::read(m_fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    // A read that delivers no byte gives -1, the same as a time-out.
    return n == 1 ? int{byte} : -1;
}

bool SerialPort::write_byte(unsigned char byte)
{
    Say("");
    if (!m_open) {
        Say("Bad port in write operation!");
        return false;
    }
    if (!Ready(m_fd, POLLOUT, kWriteTimeout))
        return false;
    ssize_t n;
    do {
        n = ::write(m_fd, &byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

bool SerialPort::flush()
{
    Say("");
    if (!m_open) {
        Say("Bad port in flush operation!");
        return false;
    }
    // Waits until the output is sent; bytes already received stay readable.
    if (tcdrain(m_fd) != 0) {
        Say("Unable to read comm port.");
        return false;
    }
    return true;
}

bool SerialPort::close()
{
    Say("");
    if (!m_open) {
        Say("Bad port in close operation!");
        return false;
    }
    // DTR and the exclusive mode are cleared while the descriptor is still valid; the flock lock
    // ends with the descriptor.
    int dtr = TIOCM_DTR;
    ioctl(m_fd, TIOCMBIC, &dtr); // a port without modem lines has none to clear
    ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    m_open = false;
    return true;
}

} // namespace narv
