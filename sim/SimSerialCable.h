#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

// The NARV serial download cable at the far end of a pseudo-terminal. The
// host opens the terminal's device (DevicePath) as its serial port; a
// thread answers its bytes as the cable does: 'r' the next version
// character, 'J' 'J', 'X' 'A' and then a rate selector '0' to '3' 'A' (the
// cable then runs at 19200, 38400, 57600 or 115200 baud), 'T' 'T', 'S' 'S'.
// A byte sent while the host's line runs at another rate than the cable's
// is not understood and gets no answer. The cable starts at 19200 baud.
class SimSerialCable {
public:
    SimSerialCable() = default;
    ~SimSerialCable();
    SimSerialCable(const SimSerialCable&) = delete;
    SimSerialCable& operator=(const SimSerialCable&) = delete;

    // Opens the pseudo-terminal and starts answering; false with `error`.
    bool Start(std::string& error);
    void Stop();
    const std::string& DevicePath() const { return m_path; }

    void SetVersion(char major, char minor);
    // The next `count` bytes `hostByte` get no answer (-1: none ever does).
    void Silence(char hostByte, int count = -1);

    // Each byte the host sent, with the baud rate its line ran at.
    struct Received {
        char byte;
        int hostRate;
    };
    std::vector<Received> Log() const;
    std::string Bytes() const;
    int Rate() const { return m_rate; }

private:
    void Run();
    void Answer(char byte, int hostRate);
    int HostRate() const;
    void Send(char byte);

    int m_master = -1;
    int m_slave = -1; // held open so the line stays up between the host's sessions
    std::string m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rate{19200};
    mutable std::mutex m_mutex;
    std::vector<Received> m_log;
    std::map<char, int> m_silent;
    char m_version[2] = {'2', '1'};
    int m_versionIndex = 0;
    bool m_switching = false;
};

} // namespace sim
