/*
 * Keeps a window painting during blocking work: a worker thread does the work while a local event
 * loop runs in the caller until the worker posts its quit.
 */
#include "stepper/windows/OffGuiWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>

#include <thread>

namespace stepper {

void RunOffGuiThread(QWidget& window, const std::function<void()>& work)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool wasEnabled = window.isEnabled();
    window.setEnabled(false);
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued, so a quit posted before exec() starts waits for the loop instead of being lost.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    window.setEnabled(wasEnabled);
    QApplication::restoreOverrideCursor();
}

} // namespace stepper
