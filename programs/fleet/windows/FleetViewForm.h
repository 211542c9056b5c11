#pragma once

#include <QTimer>
#include <QWidget>

#include <string>

#include "programs/fleet/FleetUi.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace widgets {
class CDigitDisplay;
class CLed;
}

namespace fleet {

// The station's counters are digit displays.
using CDigitCounter = widgets::CDigitDisplay;

// The station's form: the mode buttons, comment and lot number, the
// process counter, the eight board rows (check box, "Details" button,
// status text, indicator, pass and fail counters) and the status window.
// It shows what the core says and reports the user's clicks; it holds no
// state of the job. GUI thread only.
class CTarkon_FleetView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoards = 8;

    explicit CTarkon_FleetView(QWidget* parent = nullptr);

    void ShowBoard(int k, BoardState state);
    void ShowCounters(int k, int pass, int fail);
    void ShowProcessCounter(int value);
    void ShowChecked(int k, bool checked);
    void ShowSerialMode(bool serial);
    void ShowComment(const std::string& text);
    void ShowLotNumber(const std::string& text);
    std::string Comment() const;
    void AppendStatus(const std::string& text);
    // The controls that change the job, off while a run lasts.
    void SetEditable(bool on);

    // What a user sees of board k.
    BoardState State(int k) const { return m_rows[k - 1].state; }
    QString StatusText(int k) const;
    int PassShown(int k) const;
    int FailShown(int k) const;
    int ProcessCounterShown() const;
    bool Blinking() const { return m_blink.isActive(); }
    QString StatusWindowText() const;

signals:
    void boardClicked(int k);
    void detailsClicked(int k);
    void modeClicked();
    void commentEdited();

private:
    struct Row {
        QCheckBox* check = nullptr;
        QToolButton* details = nullptr;
        QLabel* status = nullptr;
        widgets::CLed* led = nullptr;
        CDigitCounter* pass = nullptr;
        CDigitCounter* fail = nullptr;
        BoardState state = BoardState::NotChecked;
    };

    QWidget* MakeBoardGroup(const QString& title, int first);
    void ShowLed(Row& row);
    void Blink();

    Row m_rows[kBoards];
    QRadioButton* m_serial = nullptr;
    QRadioButton* m_parallel = nullptr;
    QLineEdit* m_comment = nullptr;
    QLineEdit* m_lotNumber = nullptr;
    CDigitCounter* m_processCounter = nullptr;
    QPlainTextEdit* m_status = nullptr;
    QTimer m_blink;
    QTimer m_dark;
    bool m_editable = true;
};

} // namespace fleet
