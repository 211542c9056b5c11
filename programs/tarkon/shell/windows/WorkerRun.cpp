#include "programs/tarkon/shell/windows/WorkerRun.h"

#include <QEventLoop>
#include <QPointer>

#include <thread>

#include "programs/tarkon/shell/windows/WaitDialog.h"
#include "widgets/QtText.h"

namespace tarkon {

int RunUnderWaitWindow(QWidget* owner, const std::string& text, const std::function<int()>& job,
                       std::atomic<bool>* abort)
{
    std::atomic<bool> unused{false};
    cWaitDlg wait(widgets::ToQt(text), abort ? *abort : unused, abort != nullptr, owner);
    wait.setWindowModality(Qt::ApplicationModal);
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
    wait.hide();
    return result;
}

} // namespace tarkon
