/*
 * Shows a run's pin levels, TAP state, wait time and last compared bit in a dialog that folds down
 * to its upper part. The constructor builds the widgets and wires the signals; after that the
 * owner pushes values in through SetDigit and SetStateText, and nothing here reads the hardware.
 * One timer, started and stopped from outside, walks the picture through a fixed round of states
 * when the real state is not reported. The Display enum, the name and width tables and m_digits
 * share one index, so their orders have to agree.
 */
#include "stepper/windows/RunOutputDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "stepper/windows/TapDiagramView.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"
#include "widgets/StatusControls.h"

namespace stepper {

namespace {

// Indexed by Display. These become the object names and are the keys Digit() searches for, so
// renaming one also changes what its callers must pass.
constexpr const char* kDigitNames[CRunOutputDlg::kDisplays] = {"qoren",  "tck",       "tms",      "tdi",   "tdo",
                                                               "pulses", "bitNumber", "expected", "actual"};
// Places shown per display, in Display order: one for a level or bit value, eight for the pulses,
// four for the bit number.
constexpr int kDigitPlaces[CRunOutputDlg::kDisplays] = {1, 1, 1, 1, 1, 8, 4, 1, 1};
constexpr int kBusyMs = 120;
// A round of the TAP one clock at a time, through a data and an
// instruction scan.
constexpr TapState kBusyRound[] = {
    TapState::RunTestIdle,  TapState::SelectDRScan, TapState::CaptureDR, TapState::ShiftDR,
    TapState::Exit1DR,      TapState::PauseDR,      TapState::Exit2DR,   TapState::UpdateDR,
    TapState::SelectDRScan, TapState::SelectIRScan, TapState::CaptureIR, TapState::ShiftIR,
    TapState::Exit1IR,      TapState::PauseIR,      TapState::Exit2IR,   TapState::UpdateIR};
// Taken from the table, now 16, so the round can grow or shrink without touching the timer code.
constexpr int kBusySteps = static_cast<int>(sizeof kBusyRound / sizeof kBusyRound[0]);

} // namespace

// A given `side` is put into the dialog's layout and so becomes the dialog's child, deleted with
// it.
CRunOutputDlg::CRunOutputDlg(const QString& title, int firstStateId, QWidget* side, QWidget* parent)
    : widgets::CBaseDialog(parent), m_busy(new QTimer(this))
{
    setWindowTitle(title);
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* top = new QWidget;
    auto* topLayout = new QGridLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);

    // The displays start without a parent; the group boxes below adopt them through their layouts,
    // so a display added to the enum needs a place there too.
    for (int i = 0; i < kDisplays; ++i) {
        m_digits[i] = new widgets::CDigitDisplay;
        m_digits[i]->setObjectName(QString::fromLatin1(kDigitNames[i]));
        m_digits[i]->SetDigits(kDigitPlaces[i]);
        m_digits[i]->SetLeadingZeros(true);
        m_digits[i]->SetValue(0);
    }
    auto* pins = new QGroupBox(QStringLiteral("Programming Pins"));
    auto* p = new QGridLayout(pins);
    const char* pinLabels[5] = {"qorEN", "TCK", "TMS", "TDI", "TDO"};
    // Relies on the five pins being the first Display values, in the order of pinLabels.
    for (int i = 0; i < 5; ++i) {
        p->addWidget(new QLabel(QString::fromLatin1(pinLabels[i])), i, 0);
        p->addWidget(m_digits[i], i, 1);
        m_digits[i]->setAccessibleName(QString::fromLatin1(pinLabels[i]));
    }
    topLayout->addWidget(pins, 0, 0, 2, 1);
    auto* pulses = new QGroupBox(QStringLiteral("Runtest Clock Pulses"));
    auto* pl = new QHBoxLayout(pulses);
    pl->addWidget(m_digits[kPulses]);
    m_digits[kPulses]->setAccessibleName(QStringLiteral("Runtest Clock Pulses (ms)"));
    pl->addWidget(new QLabel(QStringLiteral("(ms)")));
    topLayout->addWidget(pulses, 0, 1);
    auto* data = new QGroupBox(QStringLiteral("Data Register "));
    auto* d = new QGridLayout(data);
    d->addWidget(new QLabel(QStringLiteral("Bits Number")), 0, 0);
    d->addWidget(m_digits[kBitNumber], 0, 1);
    d->addWidget(new QLabel(QStringLiteral("TDO Expected Bit Value")), 1, 0);
    d->addWidget(m_digits[kExpected], 1, 1);
    d->addWidget(new QLabel(QStringLiteral("TDO Actual Bit Value")), 2, 0);
    d->addWidget(m_digits[kActual], 2, 1);
    m_digits[kBitNumber]->setAccessibleName(QStringLiteral("Bits Number"));
    m_digits[kExpected]->setAccessibleName(QStringLiteral("TDO Expected Bit Value"));
    m_digits[kActual]->setAccessibleName(QStringLiteral("TDO Actual Bit Value"));
    topLayout->addWidget(data, 1, 1);
    auto* stateRow = new QHBoxLayout;
    auto* stateLabel = new QLabel(QStringLiteral("&JTAG State:"));
    m_state = new QLineEdit;
    m_state->setObjectName(QStringLiteral("jtagState"));
    m_state->setAccessibleName(QStringLiteral("JTAG State:"));
    m_state->setReadOnly(true);
    stateLabel->setBuddy(m_state);
    auto* advanced = new QPushButton(QStringLiteral("Advanced >>"));
    advanced->setObjectName(QStringLiteral("advanced"));
    advanced->setAutoDefault(false);
    // Enter closes the window as Esc does (its fields need no answer).
    auto* close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    stateRow->addWidget(stateLabel);
    stateRow->addWidget(m_state, 1);
    stateRow->addWidget(advanced);
    stateRow->addWidget(close);
    topLayout->addLayout(stateRow, 2, 0, 1, 2);
    left->addWidget(top);

    // The picture: the same diagram as the Manual TAP Operations window,
    // showing, not driving.
    m_picture = new CTapDiagramView(firstStateId);
    m_picture->setObjectName(QStringLiteral("statePicture"));
    // The diagram and its buttons get no mouse events, so a click cannot move the marked state.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->setFocusPolicy(Qt::NoFocus);
    left->addWidget(m_picture);
    outer->addLayout(left);
    if (side)
        outer->addWidget(side, 1);

    // Folded, only the part above the picture stays.
    auto* divider = new QFrame(this);
    resize(sizeHint());
    const QMargins m = outer->contentsMargins();
    // Covers the layout's margins plus the size `top` asks for: with margins of 9 and a `top` 300
    // wide, the width is 9 + 300 + 9 = 318. It stands outside the layout, so its geometry is set
    // by hand.
    divider->setGeometry(0, 0, m.left() + top->sizeHint().width() + m.right(),
                         m.top() + top->sizeHint().height() + m.bottom());
    m_fold = new widgets::CExpandingDialog(this, divider, advanced, QStringLiteral("Advanced >>"),
                                           QStringLiteral("Advanced <<"), true);
    m_fold->FoldAlso(m_picture);
    if (side)
        m_fold->FoldAlso(side);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    connect(m_busy, &QTimer::timeout, this, [this] {
        // Wraps from the last entry to the first: step 15, UpdateIR, is followed by (15 + 1) % 16
        // = 0, RunTestIdle. A full round takes 16 * 120 = 1920 ms.
        m_busyStep = (m_busyStep + 1) % kBusySteps;
        m_picture->MoveTo(kBusyRound[m_busyStep]);
    });
}

CRunOutputDlg::~CRunOutputDlg() = default;

void CRunOutputDlg::SetDigit(Display display, int value)
{
    // The index is not range checked: kDisplays is a count, not a display.
    m_digits[display]->SetValue(value);
}

void CRunOutputDlg::SetStateText(const QString& text)
{
    m_state->setText(text);
}

void CRunOutputDlg::ClearDigits()
{
    for (widgets::CDigitDisplay* digit : m_digits)
        digit->SetValue(0);
}

void CRunOutputDlg::StartBusy()
{
    // The timer advances before it marks, so the first state shown, 120 ms later, is entry 1,
    // SelectDRScan. Calling this during a busy phase restarts the round.
    m_busyStep = 0;
    m_busy->start(kBusyMs);
}

void CRunOutputDlg::StopBusy()
{
    // The picture keeps the state marked last; the owner has to move it to the true one.
    m_busy->stop();
}

bool CRunOutputDlg::Busy() const
{
    return m_busy->isActive();
}

bool CRunOutputDlg::Unfolded() const
{
    return m_fold->IsExpanded();
}

std::string CRunOutputDlg::StateText() const
{
    return widgets::FromQt(m_state->text());
}

int CRunOutputDlg::Digit(const char* name) const
{
    for (int i = 0; i < kDisplays; ++i)
        if (std::string(kDigitNames[i]) == name)
            return m_digits[i]->Value();
    // No display matched. The comparison is exact and case sensitive, so "TMS" ends here while
    // "tms" is found.
    return -1;
}

} // namespace stepper
