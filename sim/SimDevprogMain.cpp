// A stand-in for the serial download cable's programmer "devprog": it
// writes its arguments, one a line, to the file named by SIM_DEVPROG_LOG
// (a line "--" after each run), and ends with the code in SIM_DEVPROG_EXIT
// (0 when unset). With a port that is a device path (-p /dev/pts/N) it
// first agrees the -b rate with the cable at the far end and asks it for
// its JTAG mode ('J', answered 'J'), and ends with 3 when the cable does not answer.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/FileDoor.h"
#include "platform/system/OutOfMemory.h"

namespace {

speed_t Speed(int baud)
{
    switch (baud) {
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B19200;
    }
}

bool SetRate(int fd, int baud)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, Speed(baud));
    ::cfsetospeed(&tio, Speed(baud));
    return ::tcsetattr(fd, TCSADRAIN, &tio) == 0;
}

bool Ask(int fd, char byte, char expected)
{
    char answer = 0;
    pollfd p{fd, POLLIN, 0};
    return ::write(fd, &byte, 1) == 1 && ::poll(&p, 1, 2000) == 1 && ::read(fd, &answer, 1) == 1 &&
           answer == expected;
}

// The cable starts at 19200 baud: the rate is agreed there first.
bool CableAnswers(const std::string& port, int baud)
{
    const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    const char selector = baud == 38400 ? '1' : baud == 57600 ? '2' : baud == 115200 ? '3' : '0';
    bool ok = SetRate(fd, 19200);
    if (ok && selector != '0')
        ok = Ask(fd, 'X', 'A') && Ask(fd, selector, 'A') && SetRate(fd, baud);
    ok = ok && Ask(fd, 'J', 'J');
    ::close(fd);
    return ok;
}

} // namespace

namespace {

int ProgramMain(int argc, char** argv)
{
    std::string port;
    int baud = 19200;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-p") == 0)
            port = argv[i + 1];
        else if (std::strcmp(argv[i], "-b") == 0)
            baud = std::atoi(argv[i + 1]);
    }
    if (const char* log = std::getenv("SIM_DEVPROG_LOG")) {
        if (std::FILE* f = bkit::OpenForWriting(log, "a", bkit::WritePermit::Log(""))) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            std::fprintf(f, "--\n");
            std::fclose(f);
        }
    }
    if (!port.empty() && port.front() == '/' && !CableAnswers(port, baud))
        return 3;
    const char* code = std::getenv("SIM_DEVPROG_EXIT");
    return code ? std::atoi(code) : 0;
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("sim_devprog", 1, [&] { return ProgramMain(argc, argv); });
}
