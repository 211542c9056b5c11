#include "programs/tarkon/shell/windows/WorkerRun.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <thread>
#include <utility>

#include "programs/tarkon/shell/windows/WaitDialog.h"
#include "widgets/QtText.h"

namespace tarkon {

namespace {

// How long the job must go on without a box before the window shows again:
// the last answer of most jobs ends them, and the window would only flash.
constexpr int kBackAfterMs = 250;

// The user's keys and clicks held off every window while the please-wait
// window is out of sight between two boxes; a box that opens meanwhile is
// modal by itself.
class InputHold : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (QApplication::activeModalWidget())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride: return true;
        case QEvent::Close:
            // A window closed by the user would close under the job.
            if (event->spontaneous()) {
                event->ignore();
                return true;
            }
            return false;
        default: return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

// The innermost job under a please-wait window.
struct Run {
    QPointer<QDialog> window;
    int boxes = 0;
    std::unique_ptr<InputHold> hold;
};

namespace {
Run* g_run = nullptr; // GUI thread only
} // namespace

WaitWindowAside::WaitWindowAside()
{
    if (!g_run || !g_run->window)
        return;
    m_run = g_run;
    ++m_run->boxes;
    m_run->window->hide();
}

WaitWindowAside::~WaitWindowAside()
{
    if (!m_run || --m_run->boxes > 0 || !m_run->window)
        return;
    if (!m_run->hold) {
        m_run->hold = std::make_unique<InputHold>();
        qApp->installEventFilter(m_run->hold.get());
    }
    Run* run = m_run;
    // The timer goes with the window, and the window with its job's end.
    QTimer::singleShot(kBackAfterMs, run->window.data(), [run] {
        if (run->boxes > 0 || !run->window)
            return;
        run->hold.reset();
        run->window->show();
    });
}

int RunUnderWaitWindow(QWidget* owner, const std::string& text, const std::function<int()>& job,
                       std::atomic<bool>* abort)
{
    std::atomic<bool> unused{false};
    cWaitDlg wait(widgets::ToQt(text), abort ? *abort : unused, abort != nullptr, owner);
    wait.setWindowModality(Qt::ApplicationModal);
    Run run;
    run.window = &wait;
    Run* const outer = std::exchange(g_run, &run);
    QEventLoop loop;
    int result = 0;
    // The loop is told from the worker's end; a quit queued before the loop
    // runs still ends it, as the loop serves the queue first.
    std::thread worker([&] {
        result = job();
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    wait.show();
    loop.exec();
    worker.join();
    g_run = outer;
    run.hold.reset();
    wait.hide();
    return result;
}

} // namespace tarkon
