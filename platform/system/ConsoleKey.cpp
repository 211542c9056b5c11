#include "platform/system/ConsoleKey.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Puts the terminal into the asked mode for as long as it lives.
class TerminalMode {
public:
    TerminalMode(int fd, bool echo, bool lineWise) : m_fd(fd)
    {
        if (::tcgetattr(fd, &m_saved) != 0)
            return;
        termios mode = m_saved;
        if (!echo)
            mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        if (!lineWise) {
            mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
            mode.c_cc[VMIN] = 1;
            mode.c_cc[VTIME] = 0;
        }
        m_set = ::tcsetattr(fd, TCSANOW, &mode) == 0;
    }
    ~TerminalMode()
    {
        if (m_set)
            ::tcsetattr(m_fd, TCSANOW, &m_saved);
    }
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_set = false;
};

int ReadByte(int fd)
{
    unsigned char c = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n == 1)
            return c;
        if (n < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

} // namespace

int ReadConsoleKey(int in)
{
    if (in < 0 || !::isatty(in))
        return -1;
    TerminalMode mode(in, false, false);
    return ReadByte(in);
}

int ReadAnswerKey(int in)
{
    if (in < 0)
        return -1;
    return ::isatty(in) ? ReadConsoleKey(in) : ReadByte(in);
}

bool ReadConsoleLine(int in, bool echo, std::string& line)
{
    if (in < 0 || !::isatty(in))
        return false;
    TerminalMode mode(in, echo, true);
    line.clear();
    for (;;) {
        const int c = ReadByte(in);
        if (c < 0)
            return false;
        if (c == '\n')
            break;
        if (c != '\r')
            line.push_back(static_cast<char>(c));
    }
    return true;
}

} // namespace platform
