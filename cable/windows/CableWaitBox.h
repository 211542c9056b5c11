#pragma once

#include <QPointer>

#include <atomic>
#include <functional>
#include <string>

class QMessageBox;
class QWidget;

namespace cablelink {

// While it lives, a wait for a cable that another process holds shows the
// wait message in a box over owner, from whatever thread waits. OK (Enter)
// hides the box and the wait goes on; Cancel (or Esc), or a stop of the
// run (Ctrl-C, SIGTERM, the window's Abort), ends the wait, which the cable
// engine answers with -63; once the run is stopped, a later wait of it
// ends so without a box. The box closes when the wait ends. `cancelled`,
// when given, hears the user's Cancel (on the GUI thread). Made and
// destroyed on owner's (GUI) thread.
class CableWaitBox {
public:
    explicit CableWaitBox(QWidget& owner, std::function<void()> cancelled = {});
    ~CableWaitBox();
    CableWaitBox(const CableWaitBox&) = delete;
    CableWaitBox& operator=(const CableWaitBox&) = delete;

private:
    void Show(const std::string& text, const std::string& title, const std::string& cable);
    void Close();

    QWidget& m_owner;
    std::function<void()> m_onCancel;
    QPointer<QMessageBox> m_box;
    std::atomic<bool> m_cancelled{false};
};

} // namespace cablelink
