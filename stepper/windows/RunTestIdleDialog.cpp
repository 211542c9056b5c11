/*
 * Lets the user clock the TAP in Run-Test/Idle or rest there for a chosen time. Both actions go
 * through RunOffGuiThread, so the window paints while the cable or the delay is busy. Strobe
 * parses the width, waits and closes; Clock asks the maker for a driver, sends the pulses and
 * leaves the dialog open. Closing goes through done(), which stores the width and unit in
 * file-level variables for the next opening and returns m_result instead of the code it was given.
 */
#include "stepper/windows/RunTestIdleDialog.h"

#include <algorithm>
#include <climits>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cable/CableLink.h"
#include "stepper/TapBitDriver.h"
#include "stepper/windows/OffGuiWork.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace stepper {

namespace {

// The user's last choice, kept until the program ends.
QString g_lastWidth = QStringLiteral("100");
// Goes with g_lastWidth: until the user picks otherwise, the dialog opens at 100 ms.
WidthUnit g_lastUnit = WidthUnit::Milli;

QRadioButton* Radio(const char* text, const char* name)
{
    auto* r = new QRadioButton(QString::fromLatin1(text));
    r->setObjectName(QString::fromLatin1(name));
    // The mnemonic mark is removed for screen readers: "S&econds" is announced as "Seconds".
    r->setAccessibleName(QString::fromLatin1(text).remove(QLatin1Char('&')));
    return r;
}

// The arrows step the count within 0 to 1000; the field itself takes any
// count typed or named by the RUNTEST being stepped, and Clock gives it whole.
class CClockCount : public QSpinBox {
public:
    static constexpr int kArrowTop = 1000;
    CClockCount()
    {
        // The full int range, because QSpinBox clamps setValue() to it: with a top of 1000, a
        // RUNTEST naming 5000 clocks would be cut.
        setRange(0, INT_MAX);
        setValue(3);
    }
    void stepBy(int steps) override
    {
        // A count above the arrows' top is first brought down to it: from 5000, one step down
        // gives 999 and one step up gives 1000. The sum is done in long long so that a large step
        // cannot overflow int.
        const long long next = static_cast<long long>(std::min(value(), kArrowTop)) + steps;
        setValue(static_cast<int>(std::clamp<long long>(next, 0, kArrowTop)));
    }

protected:
    StepEnabled stepEnabled() const override
    {
        // Above 1000 the up arrow is off and the down arrow stays on; at 0 it is the other way
        // round. The default would compare with INT_MAX instead.
        StepEnabled e = StepNone;
        if (value() < kArrowTop)
            e |= StepUpEnabled;
        if (value() > 0)
            e |= StepDownEnabled;
        return e;
    }
};

QPushButton* Button(const char* text, const char* name)
{
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(QString::fromLatin1(text).remove(QLatin1Char('&')));
    b->setAutoDefault(false);
    return b;
}

} // namespace

CRunTestIdleDlg::CRunTestIdleDlg(widgets::WidgetHost& host, DriverMaker driver, bool hasCable, QWidget* parent)
    : QDialog(parent), m_host(host), m_driver(std::move(driver))
{
    setWindowTitle(QStringLiteral("Run-Test/Idle Options"));
    setObjectName(QStringLiteral("RunTestIdleDialog"));
    // hasCable is captured by value, as the function outlives the constructor. It runs on the
    // worker thread, so a replacement must not touch widgets.
    wait = [hasCable](float ms) { hasCable ? fnDelay(ms) : fnTestDelay(ms); };

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* strobe = Button("&Strobe", "strobe");
    left->addWidget(strobe);
    auto* group = new QGroupBox(QStringLiteral("Pulse &Width"));
    auto* g = new QGridLayout(group);
    m_width = new QComboBox;
    m_width->setObjectName(QStringLiteral("width"));
    m_width->setAccessibleName(QStringLiteral("Pulse Width"));
    m_width->setEditable(true);
    m_width->setInsertPolicy(QComboBox::NoInsert);
    g->addWidget(m_width, 0, 0, 1, 3);
    // Strobe holds S.
    m_us = Radio("&uS", "us");
    m_ms = Radio("&mS", "ms");
    m_seconds = Radio("S&econds", "seconds");
    g->addWidget(m_us, 1, 0);
    g->addWidget(m_ms, 1, 1);
    g->addWidget(m_seconds, 1, 2);
    left->addWidget(group);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Number of Clock(s)"));
    m_clocks = new CClockCount;
    m_clocks->setObjectName(QStringLiteral("clocks"));
    m_clocks->setAccessibleName(QStringLiteral("Number of Clock(s)"));
    label->setBuddy(m_clocks);
    right->addWidget(label);
    right->addWidget(m_clocks);
    // No button is the default: Enter neither closes the dialog nor clocks
    // the board, only the buttons act.
    auto* clock = Button("&Clock", "clock");
    auto* close = Button("C&lose", "close");
    right->addWidget(clock);
    right->addWidget(close);
    right->addStretch();
    layout->addLayout(right);

    (g_lastUnit == WidthUnit::Micro ? m_us : g_lastUnit == WidthUnit::Seconds ? m_seconds : m_ms)->setChecked(true);
    m_width->setEditText(g_lastWidth);
    for (long n : {1, 5, 10, 20, 40, 100, 200})
        AddWidth(n);
    // Set again because the first item added to an empty combo box becomes current and overwrites
    // the edit text with "1".
    m_width->setEditText(g_lastWidth);

    connect(strobe, &QPushButton::clicked, this, &CRunTestIdleDlg::Strobe);
    connect(clock, &QPushButton::clicked, this, &CRunTestIdleDlg::Clock);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

CRunTestIdleDlg::~CRunTestIdleDlg() = default;

void CRunTestIdleDlg::SetPresetLine(const std::string& line)
{
    // Count and width are independent: a line that names just one leaves the other field as it
    // was.
    const RunTestPreset preset = ParseRunTestPreset(line);
    if (preset.clocks)
        m_clocks->setValue(std::max(*preset.clocks, 0));
    if (preset.widthMs) {
        AddWidth(*preset.widthMs);
        m_width->setEditText(QString::number(*preset.widthMs));
        // The preset is in milliseconds whatever unit was used last.
        m_ms->setChecked(true);
    }
}

void CRunTestIdleDlg::AddWidth(long n)
{
    // Widths below 1 are kept out of the list. SetPresetLine still writes such a value into the
    // edit field.
    if (n < 1)
        return;
    const QString text = QString::number(n);
    // Inserted once: a preset of 100 finds the entry added by the constructor.
    if (m_width->findText(text, Qt::MatchExactly) < 0)
        m_width->addItem(text);
}

WidthUnit CRunTestIdleDlg::Unit() const
{
    return m_us->isChecked() ? WidthUnit::Micro : m_seconds->isChecked() ? WidthUnit::Seconds : WidthUnit::Milli;
}

void CRunTestIdleDlg::Strobe()
{
    const StrobeWidth width = ReadStrobeWidth(widgets::FromQt(m_width->currentText()), Unit());
    // The text needed correcting: the field gets the corrected width and nothing is waited for, so
    // the user sees the new value and presses Strobe again.
    if (width.fixed) {
        m_host.ShowMessageBox(kStrobeFixMessage);
        m_width->setEditText(widgets::ToQt(*width.fixed));
        return;
    }
    // Answering no leaves the dialog open with the width untouched.
    if (width.milliseconds > kLongStrobeMs && !m_host.AskYesNo(kLongStrobeQuestion))
        return;
    // The window keeps painting while the board rests in Run-Test/Idle.
    if (width.milliseconds > 0 && wait)
        RunOffGuiThread(*this, [&] { wait(width.milliseconds); });
    // Set before reject(), which runs done() and there reports m_result.
    m_result = 0;
    reject();
}

void CRunTestIdleDlg::Clock()
{
    // Read here on the GUI thread, as the worker must not touch the spin box.
    const int n = m_clocks->value();
    // A fresh driver for this click, owned by this call. It outlives the worker, since
    // RunOffGuiThread joins the thread before returning.
    std::unique_ptr<CTapBitDriver> driver = m_driver ? m_driver() : nullptr;
    // A long count takes a while on a slow cable: the window waits, painting.
    if (driver && n > 0)
        RunOffGuiThread(*this, [&] {
            for (int i = 0; i < n; ++i)
                driver->ClockTDI0();
        });
    m_result = 1;
    fnSetBufferAcess();
}

void CRunTestIdleDlg::done(int)
{
    // Close, Esc and Strobe all pass through here, so the choice is kept whichever way the dialog
    // ends.
    g_lastWidth = m_width->currentText();
    g_lastUnit = Unit();
    QDialog::done(m_result);
}

} // namespace stepper
