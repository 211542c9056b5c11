#include "sim/RemoteBitbang.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "sim/SimSession.h"
#include "SimTestUtil.h"

using namespace simtest;

namespace {

// Remote bitbang text for one clock: TCK low with TMS/TDI, then high.
std::string Clock(bool tms, bool tdi, bool read)
{
    const char low = static_cast<char>('0' + (tms ? 2 : 0) + (tdi ? 1 : 0));
    std::string s(1, low);
    if (read)
        s += 'R';
    s += static_cast<char>(low + 4);
    return s;
}

std::string ReadIdcodeText()
{
    std::string s;
    for (char c : std::string("111110100"))
        s += Clock(c == '1', false, false);
    for (int i = 0; i < 32; ++i)
        s += Clock(i == 31, false, true);
    return s + "0";
}

TEST(RemoteBitbang, ProtocolDrivesTheChain)
{
    auto board = BoardFrom(sim::DefaultBoardText());
    sim::RemoteBitbangServer server(*board);
    std::string reply;
    EXPECT_TRUE(server.Process(ReadIdcodeText().data(), ReadIdcodeText().size(), reply));
    ASSERT_EQ(reply.size(), 32u);
    sim::Bits bits;
    for (char c : reply)
        bits.push_back(c == '1');
    EXPECT_EQ(bits, sim::BitsFromValue(0x3C7E2EFB, 32));

    // LED commands are ignored, 'Q' ends the connection.
    reply.clear();
    EXPECT_FALSE(server.Process("BbQ", 3, reply));
    EXPECT_TRUE(reply.empty());
}

TEST(RemoteBitbang, TrstOnlyWhereTheBoardWiresIt)
{
    auto board = BoardFrom(sim::DefaultBoardText());
    sim::RemoteBitbangServer server(*board);
    std::string reply;
    server.Process("t", 1, reply);
    EXPECT_FALSE(board->Chain().TrstAsserted());
    board->Cable().trstWired = true;
    server.Process("t", 1, reply);
    EXPECT_TRUE(board->Chain().TrstAsserted());
    server.Process("r", 1, reply);
    EXPECT_FALSE(board->Chain().TrstAsserted());
}

TEST(RemoteBitbang, ServesOverLoopbackTcp)
{
    auto board = BoardFrom(sim::DefaultBoardText());
    sim::RemoteBitbangServer server(*board);
    std::string error;
    ASSERT_EQ(server.Listen(0, error), 0) << error;
    ASSERT_NE(server.Port(), 0);
    std::thread serving([&] { server.Run(true); });

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server.Port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string text = ReadIdcodeText() + "Q";
    ASSERT_EQ(send(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    std::string reply;
    char buf[64];
    while (reply.size() < 32) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        reply.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    serving.join();
    EXPECT_EQ(reply, "11011111011101000111111000111100");
}

// Connects, sends the text and returns the first `replies` bytes answered.
std::string Session(uint16_t port, const std::string& text, size_t replies)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
        char buf[64];
        while (reply.size() < replies) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            reply.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    return reply;
}

// A client that ends its connection with TCK high, standing in Update-IR,
// completes the update with its first TCK-low write on the next connection.
TEST(RemoteBitbang, TheTckLevelOutlivesTheConnection)
{
    auto board = BoardFrom(sim::DefaultBoardText());
    sim::RemoteBitbangServer server(*board);
    std::string error;
    ASSERT_EQ(server.Listen(0, error), 0) << error;
    std::thread serving([&] { server.Run(false); });

    // Reset, Shift-IR, all ones (BYPASS for the 22 bits of the chain), then
    // into Update-IR, leaving TCK high.
    std::string first;
    for (char c : std::string("1111101100"))
        first += Clock(c == '1', false, false);
    for (int i = 0; i < 22; ++i)
        first += Clock(i == 21, true, false);
    first += Clock(true, false, false);
    // The read answers once the server has taken every write before it.
    EXPECT_EQ(Session(server.Port(), first + "RQ", 1).size(), 1u);

    const sim::SimDevice& u1 = board->Chain().Device(0);
    // The update has not happened yet: IDCODE from the reset is still latched.
    const uint64_t before = u1.Stats().irUpdates;
    EXPECT_EQ(u1.InstructionName(), "IDCODE");
    EXPECT_EQ(Session(server.Port(), "0RQ", 1).size(), 1u);
    EXPECT_EQ(u1.Stats().irUpdates, before + 1);
    EXPECT_EQ(u1.InstructionName(), "BYPASS");
    server.Stop();
    serving.join();
}

TEST(RemoteBitbang, StopEndsAnIdleServer)
{
    auto board = BoardFrom(sim::DefaultBoardText());
    sim::RemoteBitbangServer server(*board);
    std::string error;
    ASSERT_EQ(server.Listen(0, error), 0) << error;
    std::thread serving([&] { EXPECT_EQ(server.Run(false), 0); });
    server.Stop();
    serving.join();
}

// OpenOCD writes its last moves and exits; the harness stops the server at
// once. Those moves still reach the board before the server ends.
TEST(RemoteBitbang, AStopServesWhatTheHostWroteBeforeIt)
{
    auto board = BoardFrom(sim::DefaultBoardText());
    sim::RemoteBitbangServer server(*board);
    std::string error;
    ASSERT_EQ(server.Listen(0, error), 0) << error;

    // Reset, then into Run-Test/Idle; sent and closed before the server runs.
    std::string text;
    for (char c : std::string("111110"))
        text += Clock(c == '1', false, false);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server.Port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(send(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    close(fd);
    server.Stop();

    EXPECT_EQ(server.Run(false), 0);
    EXPECT_EQ(board->Chain().Device(0).State(), sim::TapState::RunTestIdle);
}

// A host that writes far more reads than socket buffers hold before it
// takes a single answer (as OpenOCD does, giving up when its socket will not
// take more): the server reads on while answers wait, so every write goes
// through at once and every answer follows.
TEST(RemoteBitbang, AHostWritesOnWhileItsAnswersWait)
{
    auto board = BoardFrom(sim::DefaultBoardText());
    sim::RemoteBitbangServer server(*board);
    std::string error;
    ASSERT_EQ(server.Listen(0, error), 0) << error;
    std::thread serving([&] { server.Run(true); });

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server.Port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // In Shift-DR after a reset TDO shows an IDCODE's low bit, 1.
    std::string text;
    for (char c : std::string("111110100"))
        text += Clock(c == '1', false, false);
    const size_t reads = size_t(24) << 20;
    text += std::string(reads, 'R');
    text += 'Q';
    size_t sent = 0;
    while (sent < text.size()) {
        // A write that cannot go on for 20 s: the server stopped reading.
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 20000) <= 0)
            break;
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        sent += n > 0 ? static_cast<size_t>(n) : 0;
    }
    EXPECT_EQ(sent, text.size());
    if (sent < text.size())
        shutdown(fd, SHUT_RDWR); // lets the server go
    size_t answers = 0;
    bool allOnes = true;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            allOnes = allOnes && buf[static_cast<size_t>(i)] == '1';
        answers += static_cast<size_t>(n);
    }
    close(fd);
    serving.join();
    EXPECT_EQ(answers, reads);
    EXPECT_TRUE(allOnes);
}

} // namespace
