#pragma once

#include <QDialog>

#include <atomic>

class QPushButton;
class QCloseEvent;

namespace tarkon {

// The please-wait window of a long operation: its text, a busy bar and
// Abort. Abort asks first; Yes sets the work's flag and the window says
// it is stopping until the work closes it. The user cannot close it.
class CWaitDialog : public QDialog {
    Q_OBJECT
public:
    CWaitDialog(const QString& text, std::atomic<bool>& abort, QWidget* parent = nullptr);

    static constexpr const char* kStoppingCaption = "Stopping Process. Please Wait...";

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    void OnAbort();

    std::atomic<bool>& m_abort;
    QPushButton* m_abortButton;
};

} // namespace tarkon
