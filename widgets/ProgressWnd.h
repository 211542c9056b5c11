#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace widgets {

class WidgetHost;

// A small top-most window with a status line, a bar (its percent in the
// caption) and Cancel, for work that runs on the GUI thread: the caller
// steps the bar and calls PeekAndPump between steps, so that the window
// repaints and Cancel or Esc take effect, then asks IsCancelled. Its
// position is kept in profile section "Settings" ("X", "Y").
class CProgressWnd : public QWidget {
    Q_OBJECT
public:
    CProgressWnd(WidgetHost& host, QWidget* parent = nullptr, const std::string& title = "Progress");
    ~CProgressWnd() override;

    // Modal: the owner chain is disabled until the window goes.
    bool BeginModal();
    void SetRange(int lower, int upper, int step);
    int SetPos(int pos);
    int OffsetPos(int n);
    int StepIt();
    int SetStep(int n);
    void SetText(const std::string& text);
    void Reset();
    void Show();
    void Hide();
    // Runs what waits in the queue. False when the window went meanwhile
    // (a handler closed it): the caller then must not touch it again.
    bool PeekAndPump(bool cancelOnEsc = true);
    bool IsCancelled() const { return m_cancelled; }
    void OnCancel();

    int Percent() const { return m_percent; }
    std::string Title() const { return m_title; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SavePosition();
    void RestorePosition();
    void EndModal();

    WidgetHost& m_host;
    std::string m_title;
    QLabel* m_text;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QPointer<QWidget> m_reenable;
    bool m_cancelled = false;
    bool m_modal = false;
    bool m_pumping = false;
    bool m_escCancels = false;
    int m_previousPos = 0;
    int m_percent = 0;
    int m_step = 1;
    int m_lower = 0;
    int m_upper = 100;
};

} // namespace widgets
