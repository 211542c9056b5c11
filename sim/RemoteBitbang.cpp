#include "sim/RemoteBitbang.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

RemoteBitbangServer::RemoteBitbangServer(SimBoard& board) : m_board(board)
{
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
}

RemoteBitbangServer::~RemoteBitbangServer()
{
    if (m_listen >= 0)
        close(m_listen);
    for (int fd : m_wake)
        if (fd >= 0)
            close(fd);
}

int RemoteBitbangServer::Listen(uint16_t port, std::string& error)
{
    if (m_wake[0] < 0) {
        error = "cannot create the server's wake-up pipe";
        return -1;
    }
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) {
        error = std::string("cannot create a socket: ") + std::strerror(errno);
        return -1;
    }
    int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never beyond this machine
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 1) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        close(m_listen);
        m_listen = -1;
        return -1;
    }
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    return 0;
}

void RemoteBitbangServer::Stop()
{
    if (m_wake[1] >= 0) {
        const char c = 'x';
        (void)!write(m_wake[1], &c, 1);
    }
}

bool RemoteBitbangServer::Process(const char* data, size_t size, std::string& reply)
{
    SimTapChain& chain = m_board.Chain();
    const bool plugged = m_board.Plugged();
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        ++m_bytes;
        if (c >= '0' && c <= '7') {
            const int v = c - '0';
            const bool tck = v & 4;
            if (plugged && tck != m_tck) {
                if (tck)
                    chain.Rising(v & 2, v & 1);
                else
                    chain.Falling();
            }
            m_tck = tck;
        } else if (c == 'R') {
            reply += (!plugged || chain.Tdo()) ? '1' : '0';
        } else if (c >= 'r' && c <= 'u') {
            const bool trst = (c - 'r') & 2;
            if (plugged && m_board.Cable().trstWired && trst != chain.TrstAsserted())
                chain.SetTrst(trst);
        } else if (c == 'Q') {
            return false;
        }
        // 'B', 'b' (the LED) and anything else: nothing to do.
    }
    return true;
}

// A host writes on without waiting for the board (OpenOCD gives up when its
// socket will not take more), so the connection is read as soon as bytes
// arrive, whatever waits to be clocked or answered: the commands queue here,
// are clocked a slice at a time between reads, and the answers go out as the
// host takes them.
void RemoteBitbangServer::Serve(int client, bool& stopped)
{
    constexpr int kDrainMs = 2000;
    constexpr size_t kSlice = 8192;
    constexpr size_t kReadBytes = 65536;
    // Beyond this much unclocked or unanswered the host is read no further
    // until it takes its answers.
    constexpr size_t kMaxQueued = size_t(64) << 20;
    fcntl(client, F_SETFL, fcntl(client, F_GETFL) | O_NONBLOCK);
    std::string commands, replies;
    size_t done = 0, sent = 0;
    bool open = true; // the host may send more
    bool quit = false;
    for (;;) {
        const bool waiting = done < commands.size();
        const bool owe = sent < replies.size();
        if (!waiting && (!open || (quit && !owe)))
            return;
        const bool take = open && !quit && commands.size() - done + replies.size() - sent < kMaxQueued;
        pollfd io[2] = {{client, static_cast<short>((take ? POLLIN : 0) | (owe ? POLLOUT : 0)), 0},
                        {m_wake[0], POLLIN, 0}};
        const int ready = poll(io, stopped ? 1 : 2, waiting ? 0 : stopped ? kDrainMs : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ready == 0 && !waiting)
            return;
        if (!stopped && io[1].revents)
            stopped = true;
        const short got = io[0].revents;
        if (got & POLLNVAL)
            return;
        if (owe && (got & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = send(client, replies.data() + sent, replies.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<size_t>(n);
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return;
        }
        if (take && (got & (POLLIN | POLLERR | POLLHUP))) {
            while (commands.size() - done < kMaxQueued) {
                const size_t held = commands.size();
                commands.resize(held + kReadBytes);
                const ssize_t n = recv(client, commands.data() + held, kReadBytes, 0);
                commands.resize(held + (n > 0 ? static_cast<size_t>(n) : 0));
                if (n > 0)
                    continue;
                if (n == 0)
                    open = false;
                else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    return;
                break;
            }
        }
        if (done < commands.size()) {
            const size_t n = std::min(kSlice, commands.size() - done);
            if (!Process(commands.data() + done, n, replies)) {
                quit = true;
                commands.resize(done); // nothing after 'Q' counts
            } else {
                done += n;
            }
        }
        if (done == commands.size()) {
            commands.clear();
            done = 0;
        } else if (done >= kMaxQueued / 4) {
            commands.erase(0, done);
            done = 0;
        }
        if (sent == replies.size()) {
            replies.clear();
            sent = 0;
        } else if (sent >= kMaxQueued / 4) {
            replies.erase(0, sent);
            sent = 0;
        }
    }
}

int RemoteBitbangServer::Run(bool once)
{
    if (m_listen < 0)
        return -1;
    for (;;) {
        pollfd waits[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // A stop with a connection still waiting to be taken serves it first:
        // its host may have written its last moves and gone already.
        bool stopped = waits[1].revents != 0;
        if (stopped && !waits[0].revents)
            return 0;
        const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return -1;
        }
        int one = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The TCK line keeps its level across connections, as a cable's pin
        // does: a client that left it high makes the falling edge (and the
        // update it completes) with its first write after reconnecting.
        // After a stop the connection is drained: whatever the host wrote
        // before it ended still reaches the board, so the state written at
        // the end is the host's last. A host that stays connected but quiet
        // for kDrainMs is left.
        Serve(client, stopped);
        close(client);
        if (stopped || once)
            return 0;
    }
}

} // namespace sim
