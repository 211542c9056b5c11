#include "sim/RemoteBitbang.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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

namespace {

// A host that stays connected but quiet this long after a stop is left.
constexpr int kDrainMs = 2000;
// Commands clocked between two looks at the answers owed.
constexpr size_t kSlice = 8192;
constexpr size_t kReadBytes = 65536;
// Beyond this much unclocked the reader waits for the clocking, and beyond
// this much unanswered the clocking waits for the host to take its answers.
constexpr size_t kMaxQueued = size_t(256) << 20;

void Signal(int event)
{
    const uint64_t one = 1;
    (void)!write(event, &one, sizeof one);
}

void Drain(int event)
{
    uint64_t count = 0;
    (void)!read(event, &count, sizeof count);
}

} // namespace

// What the reader took from the host and the clocking has not clocked yet,
// in its order.
struct RemoteBitbangServer::Inbox {
    std::mutex lock;
    std::condition_variable room;
    std::deque<std::string> pieces;
    size_t bytes = 0;   // queued or being clocked
    bool ended = false; // the reader reads no more
    bool leave = false; // the clocking is done with the connection
    int arrived = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); // pieces or the end
    int left = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);    // the clocking is done

    ~Inbox()
    {
        for (int fd : {arrived, left})
            if (fd >= 0)
                close(fd);
    }
    void Leave()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            leave = true;
        }
        room.notify_all();
        Signal(left);
    }
};

void RemoteBitbangServer::Read(int client, Inbox& inbox, std::atomic<bool>& stopped) const
{
    for (;;) {
        const bool stop = stopped.load();
        pollfd io[3] = {{client, POLLIN, 0}, {inbox.left, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = poll(io, stop ? 2 : 3, stop ? kDrainMs : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // A failure, a host quiet after a stop, or the clocking is done.
        if (ready <= 0 || io[1].revents || (io[0].revents & POLLNVAL))
            break;
        if (!stop && io[2].revents) {
            stopped = true;
            continue;
        }
        if (!(io[0].revents & (POLLIN | POLLERR | POLLHUP)))
            continue;
        std::string piece(kReadBytes, '\0');
        const ssize_t n = recv(client, piece.data(), piece.size(), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (n <= 0)
            break;
        piece.resize(static_cast<size_t>(n));
        {
            std::unique_lock<std::mutex> hold(inbox.lock);
            inbox.room.wait(hold, [&] { return inbox.bytes < kMaxQueued || inbox.leave; });
            if (inbox.leave)
                break;
            inbox.bytes += piece.size();
            inbox.pieces.push_back(std::move(piece));
        }
        Signal(inbox.arrived);
    }
    {
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.ended = true;
    }
    Signal(inbox.arrived);
}

bool RemoteBitbangServer::Answer(int client, std::string& replies, size_t& sent, bool wait,
                                 std::atomic<bool>& stopped) const
{
    while (sent < replies.size()) {
        const ssize_t n = send(client, replies.data() + sent, replies.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (!wait)
            break;
        const bool stop = stopped.load();
        pollfd io[2] = {{client, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = poll(io, stop ? 1 : 2, stop ? kDrainMs : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (io[0].revents & POLLNVAL))
            return false;
        if (!stop && io[1].revents)
            stopped = true;
    }
    if (sent == replies.size()) {
        replies.clear();
        sent = 0;
    } else if (sent >= kMaxQueued / 4) {
        replies.erase(0, sent);
        sent = 0;
    }
    return true;
}

void RemoteBitbangServer::Clock(int client, Inbox& inbox, std::atomic<bool>& stopped)
{
    std::deque<std::string> work;
    size_t at = 0; // in work.front()
    std::string replies;
    size_t sent = 0;
    bool ended = false;
    for (;;) {
        if (work.empty()) {
            std::lock_guard<std::mutex> hold(inbox.lock);
            work.swap(inbox.pieces);
            ended = inbox.ended;
        }
        if (!work.empty()) {
            const std::string& piece = work.front();
            const size_t n = std::min(kSlice, piece.size() - at);
            const bool more = Process(piece.data() + at, n, replies);
            at += n;
            if (!more) {
                // Nothing after 'Q' counts: the answers before it go out.
                inbox.Leave();
                Answer(client, replies, sent, true, stopped);
                return;
            }
            if (at == piece.size()) {
                {
                    std::lock_guard<std::mutex> hold(inbox.lock);
                    inbox.bytes -= piece.size();
                }
                inbox.room.notify_one();
                work.pop_front();
                at = 0;
            }
            if (m_pause.count() > 0)
                std::this_thread::sleep_for(m_pause);
            if (!Answer(client, replies, sent, replies.size() - sent > kMaxQueued, stopped))
                return;
            continue;
        }
        const bool owe = sent < replies.size();
        if (ended) {
            // The host wrote its last; what it still takes of its answers goes.
            if (owe)
                Answer(client, replies, sent, true, stopped);
            return;
        }
        pollfd io[2] = {{inbox.arrived, POLLIN, 0}, {client, static_cast<short>(owe ? POLLOUT : 0), 0}};
        if (poll(io, 2, -1) < 0 && errno != EINTR)
            return;
        if (io[0].revents)
            Drain(inbox.arrived);
        if (io[1].revents & POLLNVAL)
            return;
        if (owe && (io[1].revents & (POLLOUT | POLLERR | POLLHUP)) && !Answer(client, replies, sent, false, stopped))
            return;
    }
}

void RemoteBitbangServer::Serve(int client, bool& stopped)
{
    fcntl(client, F_SETFL, fcntl(client, F_GETFL) | O_NONBLOCK);
    Inbox inbox;
    if (inbox.arrived < 0 || inbox.left < 0)
        return;
    std::atomic<bool> stop{stopped};
    std::thread reader([&] { Read(client, inbox, stop); });
    Clock(client, inbox, stop);
    inbox.Leave();
    reader.join();
    stopped = stop;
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
