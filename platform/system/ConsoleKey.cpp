#include "platform/system/ConsoleKey.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/system/StopSignals.h"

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
        // Ctrl-C and Ctrl-\ come in as keys: the terminal is set back before
        // the stop is raised, so a stop that ends the process leaves it as it
        // was.
        mode.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        if (!echo)
            mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        if (!lineWise) {
            mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
            mode.c_cc[VMIN] = 1;
            mode.c_cc[VTIME] = 0;
        }
        m_set = ::tcsetattr(fd, TCSANOW, &mode) == 0;
    }
    ~TerminalMode() { Restore(); }
    void Restore()
    {
        if (m_set)
            ::tcsetattr(m_fd, TCSANOW, &m_saved);
        m_set = false;
    }
    // The stop signal the key makes on the terminal as it was (Ctrl-C,
    // Ctrl-\), else 0.
    int StopOf(int c) const
    {
        if (!m_set || !(m_saved.c_lflag & ISIG) || c < 0)
            return 0;
        for (const auto& [key, signal] : {std::pair{VINTR, SIGINT}, std::pair{VQUIT, SIGQUIT}})
            if (m_saved.c_cc[key] != _POSIX_VDISABLE && c == m_saved.c_cc[key])
                return signal;
        return 0;
    }
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_set = false;
};

// Waits for the next byte. The stop signals' handler lets reads go on, so
// the wait is a poll that a signal cuts short; the slice bounds the wait
// for a signal that another thread took. A stop that came before the wait
// began (Ctrl-C typed as the question was being written, while the terminal
// still made it a signal) ends it too: the run is stopping and nobody waits
// for the answer.
int ReadByte(int fd)
{
    const sigset_t stops = StopSignalSet();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    int result = -1;
    for (;;) {
        if (StopSignalReceived() != 0) {
            result = kConsoleStopped;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        const timespec slice{0, 200 * 1000 * 1000};
        const int n = ::ppoll(&p, 1, &slice, &before);
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        unsigned char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got == 1) {
            result = c;
            break;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        break;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

// Ctrl-C (or Ctrl-\) typed at a question stops as its signal does, once
// the terminal is as it was: the run's stop flag is set, or the process ends.
int Interrupted(TerminalMode& mode, int signal)
{
    mode.Restore();
    if (StopSignalReceived() == 0)
        ::raise(signal);
    return kConsoleStopped;
}

} // namespace

int ReadConsoleKey(int in)
{
    if (in < 0 || !::isatty(in))
        return -1;
    TerminalMode mode(in, false, false);
    const int c = ReadByte(in);
    const int stop = mode.StopOf(c);
    return stop != 0 ? Interrupted(mode, stop) : c;
}

int ReadAnswerKey(int in)
{
    if (in < 0)
        return -1;
    return ::isatty(in) ? ReadConsoleKey(in) : ReadByte(in);
}

bool ConsoleKeyWaiting(int in)
{
    if (in < 0 || !::isatty(in))
        return false;
    pollfd p{in, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

bool ReadConsoleLine(int in, bool echo, std::string& line)
{
    if (in < 0 || !::isatty(in))
        return false;
    TerminalMode mode(in, echo, true);
    line.clear();
    for (;;) {
        const int c = ReadByte(in);
        if (const int stop = mode.StopOf(c); stop != 0) {
            Interrupted(mode, stop);
            return false;
        }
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
