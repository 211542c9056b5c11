#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>

class QCloseEvent;
class QLabel;
class QPushButton;

namespace widgets {
class CBusyProgressCtrl;
class CPercentProgressCtrl;
class CTextProgressCtrl;
} // namespace widgets

namespace tarkon {

// "hh:mm:ss" of a number of seconds; the hours take as many digits as
// they need.
std::string ElapsedTimeText(long long seconds);
// "Address 0x%.6Xh" of the flash address being processed.
std::string FlashAddressText(int address);

inline constexpr const char* kStoppingCaption = "Stopping Process. Please Wait...";

// The loading strip shown while the device database loads. Esc closes it
// early; the load goes on.
class cLoadDlg : public QDialog {
    Q_OBJECT
public:
    explicit cLoadDlg(QWidget* parent = nullptr);

protected:
    void accept() override {}
};

// The please-wait window of a chain run: elapsed time, a busy bar and
// Abort. Abort asks first; Yes sets the run's flag and the window says it
// is stopping until the run closes it. Neither Esc nor the frame stops or
// closes it: a device left half erased is what the question guards against.
// The question is the window's child: its owner keeps the window while the
// question is open (see ProgressWindowOwner).
class cWaitDlg : public QDialog {
    Q_OBJECT
public:
    cWaitDlg(const QString& text, std::atomic<bool>& abort, bool abortEnabled = true, QWidget* parent = nullptr);

    static constexpr const char* kStoppingCaption = tarkon::kStoppingCaption;
    // The shown elapsed time, as a user reads it.
    std::string ElapsedText() const;
    // A stop already confirmed elsewhere (the frame's own question), shown
    // as Abort answered Yes shows it (nothing while Abort is off); an open
    // "Abort Operation?" goes, answered by it.
    void StopRun();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    void OnAbort();
    void Stopping();
    void Tick();

    std::atomic<bool>& m_abort;
    QPushButton* m_abortButton;
    widgets::CTextProgressCtrl* m_elapsed;
    widgets::CBusyProgressCtrl* m_busy;
    QElapsedTimer m_started;
    QTimer m_timer;
};

// The flash progress window: a bar over the flash address being processed
// (read from the run's address as it moves) and Abort, which asks and sets
// the run's stop flag; Esc does nothing. When it closes the address goes
// back to 0.
class CTestWaitDlg : public QDialog {
    Q_OBJECT
public:
    CTestWaitDlg(std::atomic<bool>& stop, std::atomic<int>& address, int range, bool abortEnabled = true,
                 QWidget* parent = nullptr);
    ~CTestWaitDlg() override;

    widgets::CPercentProgressCtrl* Bar() const { return m_bar; }
    // Moves the bar to the run's address now (the timer does it too).
    void Tick();
    // A stop already confirmed elsewhere, as Abort answered Yes (nothing
    // while Abort is off); an open "Abort Operation?" goes, answered by it.
    void StopRun();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    void OnAbort();

    std::atomic<bool>& m_stop;
    std::atomic<int>& m_address;
    QPushButton* m_abortButton;
    widgets::CPercentProgressCtrl* m_bar;
    QTimer m_timer;
};

// Start and Stop of one of the windows above, callable from any thread.
// Start returns once the window is made (not once it is painted); Stop
// returns when the window is gone, without sleeping or spinning: the window
// lives on the GUI thread and the calls reach it in the order they were
// made, so a Stop right after a Start always finds the window. Stop on an
// idle owner does nothing.
//
// A window whose "Abort Operation?" is open goes only with the answer:
// Stop, and Start over a running window, wait for it. A run that restarts
// its window between steps or devices thus waits at the next restart until
// the user has answered, and Yes still reaches it; No lets it go on. A
// worker waits without holding the GUI thread; a caller on the GUI thread
// waits in an event loop of its own.
class ProgressWindowOwner : public QObject {
    Q_OBJECT
public:
    explicit ProgressWindowOwner(QWidget* frame = nullptr) : m_frame(frame) {}
    ~ProgressWindowOwner() override;

    void Start();
    void Stop();
    bool m_bAbortEnabled = true;
    // The open window (null when idle); GUI thread.
    QDialog* Window() const { return m_window; }

protected:
    virtual QDialog* Make(QWidget* frame) = 0;
    // After the window went: the chain windows' owners bring the frame forward.
    virtual bool RaisesFrame() const { return true; }

private:
    // Runs f on the GUI thread once the window has no open question, and
    // returns when it has run.
    void WhenAnswered(const std::function<void()>& f);
    void Close();

    QPointer<QWidget> m_frame;
    QPointer<QDialog> m_window;
};

class cLoadDialog : public ProgressWindowOwner {
    Q_OBJECT
public:
    using ProgressWindowOwner::ProgressWindowOwner;

protected:
    QDialog* Make(QWidget* frame) override { return new cLoadDlg(frame); }
    bool RaisesFrame() const override { return false; }
};

class cWaitDialog : public ProgressWindowOwner {
    Q_OBJECT
public:
    cWaitDialog(QWidget* frame = nullptr) : ProgressWindowOwner(frame) {}
    // What the next Start shows.
    void SetWork(const std::string& text, std::atomic<bool>& abort)
    {
        m_text = text;
        m_abort = &abort;
    }

protected:
    QDialog* Make(QWidget* frame) override;

private:
    std::string m_text;
    std::atomic<bool>* m_abort = nullptr;
};

class CTestWaitDialog : public ProgressWindowOwner {
    Q_OBJECT
public:
    CTestWaitDialog(QWidget* frame = nullptr) : ProgressWindowOwner(frame) {}
    void SetWork(std::atomic<bool>& stop, std::atomic<int>& address, std::atomic<int>& range)
    {
        m_stop = &stop;
        m_address = &address;
        m_range = &range;
    }

protected:
    QDialog* Make(QWidget* frame) override;

private:
    std::atomic<bool>* m_stop = nullptr;
    std::atomic<int>* m_address = nullptr;
    std::atomic<int>* m_range = nullptr;
};

} // namespace tarkon
