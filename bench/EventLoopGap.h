#pragma once

// The longest gap between two ticks of a 10 ms timer on the window's
// thread, from Start to Stop: how long the event loop was kept waiting.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace benchqt {

class EventLoopGap {
public:
    EventLoopGap()
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_tick.start(10);
    }
    // The seconds since Start.
    double Stop()
    {
        m_tick.stop();
        return static_cast<double>(m_clock.elapsed()) / 1000.0;
    }
    double LongestMs() const { return static_cast<double>(m_longest); }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace benchqt
