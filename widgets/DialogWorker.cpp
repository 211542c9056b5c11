#include "widgets/DialogWorker.h"

#include <QApplication>
#include <QEventLoop>

namespace widgets {

DialogWorker::DialogWorker(QWidget* dialog, std::vector<QWidget*> keepEnabled, bool waitCursor)
    : QObject(dialog), m_dialog(dialog), m_waitCursor(waitCursor)
{
    for (QWidget* w : keepEnabled)
        m_keep.emplace_back(w);
}

DialogWorker::~DialogWorker()
{
    // The dialog is going: only the job's end is waited for.
    m_done = {};
    Wait();
    if (m_thread.joinable())
        m_thread.join();
}

bool DialogWorker::Run(std::function<void()> job, std::function<void()> done)
{
    if (m_busy)
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_busy = true;
    m_done = std::move(done);
    // The controls go grey while the job has the dialog's state; the kept
    // ones stay.
    m_disabled.clear();
    if (m_dialog) {
        for (QWidget* w : m_dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            bool keep = false;
            for (const QPointer<QWidget>& k : m_keep)
                keep = keep || (k && (k == w || w->isAncestorOf(k)));
            if (!keep && w->isEnabled()) {
                w->setEnabled(false);
                m_disabled.emplace_back(w);
            }
        }
        for (const QPointer<QWidget>& k : m_keep)
            if (k)
                k->setEnabled(true);
    }
    if (m_waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_thread = std::thread([this, job = std::move(job)] {
        job();
        QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
    });
    return true;
}

void DialogWorker::Finish()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
    for (const QPointer<QWidget>& w : m_disabled)
        if (w)
            w->setEnabled(true);
    m_disabled.clear();
    m_busy = false;
    std::function<void()> done = std::move(m_done);
    m_done = {};
    if (done)
        done();
    emit finished();
}

void DialogWorker::Wait(bool holdUserInput)
{
    QEventLoop::ProcessEventsFlags flags = QEventLoop::WaitForMoreEvents;
    if (holdUserInput)
        flags |= QEventLoop::ExcludeUserInputEvents;
    while (m_busy)
        QCoreApplication::processEvents(flags);
}

} // namespace widgets
