#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/SimBoard.h"

namespace sim {

// A server of OpenOCD's remote_bitbang protocol on the board's chain, so
// that another JTAG host can drive the board. It listens on 127.0.0.1 only
// and serves one connection at a time.
//
// Protocol bytes: '0'-'7' set TCK, TMS, TDI (value = TCK<<2 | TMS<<1 | TDI);
// 'R' answers '0' or '1' with TDO; 'r'-'u' set TRST and SRST (value - 'r' =
// TRST<<1 | SRST, 1 = asserted); 'B' and 'b' (the LED) and anything else are
// ignored; 'Q' ends the connection.
//
// A host writes on without waiting for the board (OpenOCD gives up at once
// when its socket will not take more), so each connection is read by a
// thread of its own that queues what arrives; the clocking takes it from
// there at its own pace and never holds the reading up.
class RemoteBitbangServer {
public:
    explicit RemoteBitbangServer(SimBoard& board);
    ~RemoteBitbangServer();
    RemoteBitbangServer(const RemoteBitbangServer&) = delete;
    RemoteBitbangServer& operator=(const RemoteBitbangServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port). 0, or -1 with `error` set.
    int Listen(uint16_t port, std::string& error);
    uint16_t Port() const { return m_port; }

    // Serves connections one after another until Stop(); with `once`, returns
    // when the first connection ends. 0, or -1 when the socket fails.
    int Run(bool once);

    // Ends Run from a signal handler or another thread.
    void Stop();

    // Handles protocol bytes; replies are appended. False after 'Q'.
    bool Process(const char* data, size_t size, std::string& reply);

    uint64_t BytesHandled() const { return m_bytes; }

    // After every slice of commands it clocks, the server waits this long,
    // as a busy machine holds it up (tests of hosts that write on).
    void SetClockPause(std::chrono::microseconds pause) { m_pause = pause; }

private:
    struct Inbox;

    // Serves one connection to its end; a stop seen meanwhile sets `stopped`.
    void Serve(int client, bool& stopped);
    // The connection's reader: what the host writes, into the inbox.
    void Read(int client, Inbox& inbox, std::atomic<bool>& stopped) const;
    // Clocks what the inbox holds and answers the host, until the host
    // quits or goes and every answer it can take has gone out.
    void Clock(int client, Inbox& inbox, std::atomic<bool>& stopped);
    // Sends what the host takes of the answers owed; with `wait`, until it
    // has taken them all. False when the connection failed, or after a
    // stop the host took nothing for the drain time.
    bool Answer(int client, std::string& replies, size_t& sent, bool wait, std::atomic<bool>& stopped) const;

    SimBoard& m_board;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    bool m_tck = false; // the TCK level, kept from one connection to the next
    uint64_t m_bytes = 0;
    std::chrono::microseconds m_pause{0};
};

} // namespace sim
