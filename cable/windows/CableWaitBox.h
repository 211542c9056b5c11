#pragma once

#include <QPointer>

#include <atomic>
#include <string>

class QMessageBox;
class QWidget;

namespace cablelink {

// While it lives, a wait for a cable that another process holds shows the
// wait message in a box over owner, from whatever thread waits; its Cancel
// (or Esc) ends the wait, which the cable engine answers with -63. The box
// closes when the wait ends. Made and destroyed on owner's (GUI) thread.
class CableWaitBox {
public:
    explicit CableWaitBox(QWidget& owner);
    ~CableWaitBox();
    CableWaitBox(const CableWaitBox&) = delete;
    CableWaitBox& operator=(const CableWaitBox&) = delete;

private:
    void Show(const std::string& text, const std::string& title, const std::string& cable);
    void Close();

    QWidget& m_owner;
    QPointer<QMessageBox> m_box;
    std::atomic<bool> m_cancelled{false};
};

} // namespace cablelink
