#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <thread>

namespace widgets {

// Runs a dialog's long job (a cable opened, a search, a play) on a worker
// thread while the dialog stays painted: the dialog's controls are disabled
// and the wait cursor shows until the job ends, then `done` runs on the GUI
// thread. Requests the job makes of the user must go to the GUI thread and
// wait there (a blocking queued call); no lock is held meanwhile. One job
// at a time. A main window's run gives no dialog (it sets its own forms
// read-only) and keeps the cursor, as the window stays in use meanwhile.
class DialogWorker : public QObject {
    Q_OBJECT
public:
    // `keepEnabled` stays usable meanwhile (a Close or Stop button).
    explicit DialogWorker(QWidget* dialog, std::vector<QWidget*> keepEnabled = {}, bool waitCursor = true);
    ~DialogWorker() override;

    bool Busy() const { return m_busy; }
    // False when a job runs already.
    bool Run(std::function<void()> job, std::function<void()> done = {});
    // Lets the GUI thread serve the job's requests until it has ended.
    // `holdUserInput` keeps the mouse and keys queued meanwhile: a job
    // started inside a click's focus change leaves that click whole.
    void Wait(bool holdUserInput = false);

signals:
    void finished();

private:
    void Finish();

    QPointer<QWidget> m_dialog;
    std::vector<QPointer<QWidget>> m_keep;
    std::vector<QPointer<QWidget>> m_disabled;
    std::thread m_thread;
    std::function<void()> m_done;
    std::atomic<bool> m_busy{false};
    bool m_finishing = false;
    const bool m_waitCursor;
};

} // namespace widgets
