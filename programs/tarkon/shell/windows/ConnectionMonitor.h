#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace tarkon {

// The download cable's connection monitor of a chain window: every 10 s,
// while armed, one tick (the engine's quiet cable check) runs on a worker
// so that the window never waits for the cable; a tick still running
// skips the next. A tick that answers true (the cable went) stops the
// monitor.
class ConnectionMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 10000;

    ConnectionMonitor(std::function<bool()> armed, std::function<bool()> tick, int intervalMs = kIntervalMs,
                      QObject* parent = nullptr);
    ~ConnectionMonitor() override;

    void Start();
    void Stop();
    bool Active() const { return m_timer.isActive(); }
    bool TickRunning() const { return m_busy.load(); }

signals:
    // On the GUI thread after each tick; stopped: the monitor stopped.
    void ticked(bool stopped);

private:
    void OnTimeout();
    void Finished(bool stop);

    std::function<bool()> m_armed;
    std::function<bool()> m_tick;
    QTimer m_timer;
    std::thread m_worker;
    std::atomic<bool> m_busy{false};
};

} // namespace tarkon
