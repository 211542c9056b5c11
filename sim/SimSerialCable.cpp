/*
 * Plays a serial download cable on the master side of a pseudo-terminal. Start opens both ends and
 * launches a thread that reads the host's bytes one at a time, notes the line rate of each, logs
 * it and answers it. The mutex guards the log, the version, the silences and the selector state
 * between that thread and its callers; the rate and the stop flag are atomic.
 */
#include "sim/SimSerialCable.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// Bounds each wait in poll, and so how long Stop may wait for an idle thread to see its flag.
constexpr int kPollMs = 10;

// The termios speeds are codes, not baud numbers. An unlisted one gives 0, which matches no cable
// rate, so its bytes are logged but not answered.
int RateOf(speed_t speed)
{
    switch (speed) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

int RateOfSelector(char selector)
{
    switch (selector) {
    case '0': return 19200;
    case '1': return 38400;
    case '2': return 57600;
    case '3': return 115200;
    default: return 0;
    }
}

} // namespace

SimSerialCable::~SimSerialCable()
{
    Stop();
}

bool SimSerialCable::Start(std::string& error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof name) != 0) {
        // The message is built before Stop, whose close calls could change errno.
        error = std::string("Cannot make a pseudo-terminal: ") + std::strerror(errno);
        Stop();
        return false;
    }
    m_path = name;
    m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (m_slave < 0 || tcgetattr(m_slave, &t) != 0) {
        error = "Cannot open " + m_path + ": " + std::strerror(errno);
        Stop();
        return false;
    }
    // Raw from the start, so nothing is echoed before the host sets its line up.
    cfmakeraw(&t);
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    tcsetattr(m_slave, TCSANOW, &t);
    // An earlier Stop leaves the flag set, and the new thread would end at once.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void SimSerialCable::Stop()
{
    // The thread is joined before the descriptors close, because it polls and reads the master.
    // Setting them to -1 lets a second Stop, such as the destructor's, close nothing.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_slave >= 0)
        close(m_slave);
    if (m_master >= 0)
        close(m_master);
    m_slave = m_master = -1;
}

void SimSerialCable::SetVersion(char major, char minor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_version[0] = major;
    m_version[1] = minor;
}

void SimSerialCable::Silence(char hostByte, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent[hostByte] = count;
}

std::vector<SimSerialCable::Received> SimSerialCable::Log() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

std::string SimSerialCable::Bytes() const
{
    // Log takes the lock itself; holding the non-recursive mutex here as well would deadlock.
    std::string out;
    for (const Received& r : Log())
        out += r.byte;
    return out;
}

// The master side shows the line settings the host made on its side.
int SimSerialCable::HostRate() const
{
    termios t{};
    if (tcgetattr(m_master, &t) != 0)
        return 0;
    return RateOf(cfgetospeed(&t));
}

void SimSerialCable::Send(char byte)
{
    while (write(m_master, &byte, 1) < 0 && errno == EINTR) {}
}

void SimSerialCable::Run()
{
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0 || !(p.revents & POLLIN))
            continue;
        char byte = 0;
        if (read(m_master, &byte, 1) != 1)
            continue;
        Answer(byte, HostRate());
    }
}

void SimSerialCable::Answer(char byte, int hostRate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.push_back({byte, hostRate});
    // Returns before the silence counts and the selector state, so a garbled byte changes neither.
    if (hostRate != m_rate)
        return; // garbled at the cable's end
    const auto silent = m_silent.find(byte);
    // With a count of 2, two bytes go unanswered and the third is answered; a negative count never
    // runs down.
    if (silent != m_silent.end() && silent->second != 0) {
        if (silent->second > 0)
            --silent->second;
        return;
    }
    // The wait for a selector lasts one byte. Any other byte ends it and is handled below as an
    // ordinary command.
    const bool switching = m_switching;
    m_switching = false;
    if (switching && RateOfSelector(byte)) {
        Send('A');
        // From here the host must use the new rate: after '3', a byte sent at 19200 is only
        // logged.
        m_rate = RateOfSelector(byte);
        return;
    }
    switch (byte) {
    case 'r':
        Send(m_version[m_versionIndex]);
        // Alternates between 0 and 1, so with the initial version successive 'r' bytes get '2',
        // '1', '2'.
        m_versionIndex ^= 1;
        return;
    case 'X':
        m_switching = true;
        Send('A');
        return;
    case 'J':
    case 'T':
    case 'S': Send(byte); return;
    default: return;
    }
}

} // namespace sim
