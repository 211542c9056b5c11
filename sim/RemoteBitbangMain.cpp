// sim_remote_bitbang: serves a simulated board to a JTAG host that speaks
// OpenOCD's remote_bitbang protocol, on 127.0.0.1 only.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/system/OutOfMemory.h"
#include "sim/RemoteBitbang.h"
#include "sim/SimSession.h"

namespace {

// Set only while the server can be stopped; null before and after, when a signal does nothing.
sim::RemoteBitbangServer* g_server = nullptr;

// Stop only writes a byte to a non-blocking pipe, which a signal handler may do. Run wakes on that
// byte and returns, and the state is then written in ordinary code.
void OnSignal(int)
{
    if (g_server)
        g_server->Stop();
}

void Usage()
{
    std::fprintf(stderr,
                 "Usage: sim_remote_bitbang --port N [--board FILE] [--once] [--dump-state FILE]\n"
                 "                          [--clock-pause-us N]\n"
                 "  --port N             TCP port on 127.0.0.1 (0 picks a free one)\n"
                 "  --board FILE         board description (default: the built-in board)\n"
                 "  --once               end after the first connection\n"
                 "  --dump-state FILE    write the board's state as JSON when the server ends\n"
                 "  --clock-pause-us N   wait N microseconds after every 8,192 commands clocked\n");
}

// A whole number from 0 to `most`.
bool ParseNumber(const char* text, long most, long& value)
{
    // "80x" fails because `end` stops at the x, and an empty text because `end` never moves. A
    // number too large for long saturates at its limit and so exceeds `most` for both callers.
    // `value` is untouched on failure.
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || end == text || v < 0 || v > most)
        return false;
    value = v;
    return true;
}

} // namespace

namespace {

// Returns 0 on success, 1 when the board, socket or state file fails, and 2 for a wrong command
// line.
int ProgramMain(int argc, char** argv)
{
    std::string boardPath;
    std::string dumpPath;
    bool once = false;
    bool havePort = false;
    long port = 0;
    long pause = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value fails this test and ends up reported as unknown.
        if (a == "--port" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 65535, port)) {
                std::fprintf(stderr, "sim_remote_bitbang: \"%s\" is not a port number.\n", argv[i]);
                return 2;
            }
            havePort = true;
        } else if (a == "--clock-pause-us" && i + 1 < argc) {
            // At most a second: a pause beyond it would leave a host waiting.
            if (!ParseNumber(argv[++i], 1000000, pause)) {
                std::fprintf(stderr, "sim_remote_bitbang: \"%s\" is not a pause of 0 to 1000000 microseconds.\n",
                             argv[i]);
                return 2;
            }
        } else if (a == "--board" && i + 1 < argc) {
            boardPath = argv[++i];
        } else if (a == "--dump-state" && i + 1 < argc) {
            dumpPath = argv[++i];
        } else if (a == "--once") {
            once = true;
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "sim_remote_bitbang: unknown option \"%s\".\n", a.c_str());
            Usage();
            return 2;
        }
    }
    if (!havePort) {
        Usage();
        return 2;
    }

    std::string error;
    // Declared before the server, which keeps a reference to the board, so the board is destroyed
    // after it.
    std::unique_ptr<sim::SimBoard> board =
        boardPath.empty() ? sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error)
                          : sim::SimBoard::Load(boardPath, error);
    if (!board) {
        std::fprintf(stderr, "sim_remote_bitbang: %s\n", error.c_str());
        return 1;
    }

    sim::RemoteBitbangServer server(*board);
    server.SetClockPause(std::chrono::microseconds(pause));
    if (server.Listen(static_cast<uint16_t>(port), error) != 0) {
        std::fprintf(stderr, "sim_remote_bitbang: %s\n", error.c_str());
        return 1;
    }
    // Set before the handlers are installed, so the first signal they catch already finds the
    // server.
    g_server = &server;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Every stop ends the server as SIGTERM does: the board's state is kept.
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaction(signal, &sa, nullptr);
    // Answer already suppresses this signal for its own sends; ignoring it here also covers output
    // to a pipe whose reader has gone.
    std::signal(SIGPIPE, SIG_IGN);

    // Port() gives the port actually bound, which a caller that passed 0 has to learn from this
    // line. The flush matters because output to a pipe is buffered and would otherwise not appear
    // while the server runs.
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    const int r = server.Run(once);
    // From here a further signal is caught but has no effect, so it cannot cut the state file
    // short.
    g_server = nullptr;

    std::string dumpError;
    // Written before `r` is checked, so a socket failure still leaves the board's last state on
    // disk.
    if (!dumpPath.empty() && !sim::WriteStateFile(dumpPath, board->DumpState(), &dumpError)) {
        std::fprintf(stderr, "sim_remote_bitbang: cannot write the state to %s: %s\n", dumpPath.c_str(),
                     dumpError.c_str());
        return 1;
    }
    if (r != 0) {
        std::fprintf(stderr, "sim_remote_bitbang: the server socket failed.\n");
        return 1;
    }
    return 0;
}

} // namespace

// Running out of memory ends the run with a message and the failure code.
int main(int argc, char** argv)
{
    return platform::RunMain("sim_remote_bitbang", 1, [&] { return ProgramMain(argc, argv); });
}
