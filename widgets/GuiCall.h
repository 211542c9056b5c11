#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <functional>

namespace widgets {

// Runs f on the thread of owner (the GUI thread) and returns when it has
// run: at once when called there, else queued while the caller blocks. No
// lock may be held by the caller meanwhile.
inline void CallOnGui(QObject& owner, const std::function<void()>& f)
{
    if (QThread::currentThread() == owner.thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(&owner, f, Qt::BlockingQueuedConnection);
}

} // namespace widgets
