#pragma once

#include <QString>

#include <array>
#include <string>

#include "widgets/BaseDialog.h"

class QLineEdit;
class QTimer;

namespace widgets {
class CDigitDisplay;
class CExpandingDialog;
} // namespace widgets

namespace stepper {

class CTapDiagramView;

// The JTAG side of a stepper's run at a glance: the five pin levels, the
// TAP state by name and in the state diagram, the clocks of the last wait
// and the last compared bit. It opens folded to the pins and the state;
// "Advanced >>" shows the picture and, beside it, a panel a program may
// add (StaplStepper's variables).
class CRunOutputDlg : public widgets::CBaseDialog {
    Q_OBJECT
public:
    // The digit displays, in the order the fields are kept.
    enum Display : int { kQoren, kTck, kTms, kTdi, kTdo, kPulses, kBitNumber, kExpected, kActual, kDisplays };

    // `firstStateId` numbers the picture's state buttons; `side` (may be
    // null) is shown beside the picture when unfolded.
    CRunOutputDlg(const QString& title, int firstStateId, QWidget* side, QWidget* parent = nullptr);
    ~CRunOutputDlg() override;

    void SetDigit(Display display, int value);
    void SetStateText(const QString& text);
    CTapDiagramView* Picture() const { return m_picture; }
    // Every digit display 0.
    void ClearDigits();
    // The picture marks one state after another until stopped: a run is
    // going on that does not say where the TAP is.
    void StartBusy();
    void StopBusy();
    bool Busy() const;

    std::string StateText() const;
    // A display's value by its object name ("tms", "pulses" ...); -1 for none.
    int Digit(const char* name) const;
    bool Unfolded() const;

private:
    QLineEdit* m_state;
    CTapDiagramView* m_picture;
    std::array<widgets::CDigitDisplay*, kDisplays> m_digits{};
    widgets::CExpandingDialog* m_fold = nullptr;
    QTimer* m_busy;
    int m_busyStep = 0;
};

} // namespace stepper
