/*
 * Runs a periodic check on a worker thread and hands its answer back to the GUI thread. A timeout
 * that finds the monitor idle and armed starts a fresh thread, whose queued call to Finished
 * clears the busy flag, so ticks do not overlap.
 */
#include "programs/tarkon/shell/windows/ConnectionMonitor.h"

#include <QCoreApplication>
#include <QPointer>

namespace tarkon {

ConnectionMonitor::ConnectionMonitor(std::function<bool()> armed, std::function<bool()> tick, int intervalMs,
                                     QObject* parent)
    : QObject(parent), m_armed(std::move(armed)), m_tick(std::move(tick))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionMonitor::OnTimeout);
}

ConnectionMonitor::~ConnectionMonitor()
{
    m_timer.stop();
    // The worker uses this object and cannot be interrupted, so destruction waits for it;
    // destroying a thread still joinable would end the program.
    if (m_worker.joinable())
        m_worker.join();
}

void ConnectionMonitor::Start()
{
    m_timer.start();
}

void ConnectionMonitor::Stop()
{
    // A tick already running still finishes and emits ticked.
    m_timer.stop();
}

void ConnectionMonitor::OnTimeout()
{
    if (m_busy.load() || !m_armed || !m_armed())
        return;
    if (m_worker.joinable())
        m_worker.join(); // the last tick has ended: its result was posted
    m_busy = true;
    QPointer<ConnectionMonitor> self(this);
    m_worker = std::thread([this, self] {
        const bool stop = m_tick ? m_tick() : false;
        // The answer goes back to the GUI thread; a monitor gone meanwhile
        // takes none.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, stop] {
                if (self)
                    self->Finished(stop);
            },
            Qt::QueuedConnection);
    });
}

void ConnectionMonitor::Finished(bool stop)
{
    m_busy = false;
    if (stop)
        m_timer.stop();
    emit ticked(stop);
}

} // namespace tarkon
