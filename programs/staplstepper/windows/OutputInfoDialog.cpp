#include "programs/staplstepper/windows/OutputInfoDialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "programs/staplstepper/debugger/ManualTapTexts.h"
#include "stepper/windows/TapDiagramView.h"
#include "widgets/DialogParts.h"
#include "widgets/EditListBox.h"
#include "widgets/QtText.h"
#include "widgets/StatusControls.h"

namespace staplstepper {

namespace {

// The digit displays, in the order the fields are kept.
constexpr const char* kDigitNames[9] = {"qoren", "tck", "tms", "tdi", "tdo", "pulses", "bitNumber", "expected", "actual"};
constexpr int kDigitPlaces[9] = {1, 1, 1, 1, 1, 8, 4, 1, 1};

} // namespace

COutputInfoDlg::COutputInfoDlg(QWidget* parent) : widgets::CBaseDialog(parent)
{
    setWindowTitle(QStringLiteral("Output Information"));
    setObjectName(QStringLiteral("OutputInfoDialog"));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* top = new QWidget;
    auto* topLayout = new QGridLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);

    for (int i = 0; i < 9; ++i) {
        m_digits[i] = new widgets::CDigitDisplay;
        m_digits[i]->setObjectName(QString::fromLatin1(kDigitNames[i]));
        m_digits[i]->SetDigits(kDigitPlaces[i]);
        m_digits[i]->SetLeadingZeros(true);
        m_digits[i]->SetValue(0);
    }
    auto* pins = new QGroupBox(QStringLiteral("Programming Pins"));
    auto* p = new QGridLayout(pins);
    const char* pinLabels[5] = {"qorEN", "TCK", "TMS", "TDI", "TDO"};
    for (int i = 0; i < 5; ++i) {
        p->addWidget(new QLabel(QString::fromLatin1(pinLabels[i])), i, 0);
        p->addWidget(m_digits[i], i, 1);
    }
    topLayout->addWidget(pins, 0, 0, 2, 1);
    auto* pulses = new QGroupBox(QStringLiteral("Runtest Clock Pulses"));
    auto* pl = new QHBoxLayout(pulses);
    pl->addWidget(m_digits[5]);
    pl->addWidget(new QLabel(QStringLiteral("(ms)")));
    topLayout->addWidget(pulses, 0, 1);
    auto* data = new QGroupBox(QStringLiteral("Data Register "));
    auto* d = new QGridLayout(data);
    d->addWidget(new QLabel(QStringLiteral("Bits Number")), 0, 0);
    d->addWidget(m_digits[6], 0, 1);
    d->addWidget(new QLabel(QStringLiteral("TDO Expected Bit Value")), 1, 0);
    d->addWidget(m_digits[7], 1, 1);
    d->addWidget(new QLabel(QStringLiteral("TDO Actual Bit Value")), 2, 0);
    d->addWidget(m_digits[8], 2, 1);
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
    stateRow->addWidget(stateLabel);
    stateRow->addWidget(m_state, 1);
    stateRow->addWidget(advanced);
    topLayout->addLayout(stateRow, 2, 0, 1, 2);
    left->addWidget(top);

    // The picture: the same diagram as the Manual TAP Operations window,
    // showing, not driving.
    m_picture = new stepper::CTapDiagramView(197);
    m_picture->setObjectName(QStringLiteral("statePicture"));
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->setFocusPolicy(Qt::NoFocus);
    left->addWidget(m_picture);
    outer->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("&Variables Information :"));
    m_list = new widgets::CEditListBox;
    m_list->setObjectName(QStringLiteral("watches"));
    m_list->setAccessibleName(QStringLiteral("Variables Information :"));
    listLabel->setBuddy(m_list);
    right->addWidget(listLabel);
    right->addWidget(m_list, 1);
    auto* rightWidget = new QWidget;
    rightWidget->setLayout(right);
    outer->addWidget(rightWidget, 1);

    // Folded, only the part above the picture stays.
    auto* divider = new QFrame(this);
    const QSize full = sizeHint();
    resize(full);
    const QMargins m = outer->contentsMargins();
    divider->setGeometry(0, 0, m.left() + top->sizeHint().width() + m.right(),
                         m.top() + top->sizeHint().height() + m.bottom());
    m_fold = new widgets::CExpandingDialog(this, divider, advanced, QStringLiteral("Advanced >>"),
                                           QStringLiteral("Advanced <<"), true);
    m_picture->setVisible(false);
    rightWidget->setVisible(false);
    connect(advanced, &QPushButton::clicked, this, [this, rightWidget] {
        m_picture->setVisible(m_fold->IsExpanded());
        rightWidget->setVisible(m_fold->IsExpanded());
    });
}

COutputInfoDlg::~COutputInfoDlg() = default;

bool COutputInfoDlg::Unfolded() const { return m_fold->IsExpanded(); }

void COutputInfoDlg::ShowState(stapl::TapState state, bool known)
{
    if (known && (state == stapl::TapState::SelectDRScan || state == stapl::TapState::SelectIRScan))
        return;
    m_state->setText(known ? QString::fromLatin1(ManualTapTexts::StateText(state)) : QStringLiteral("Unknown"));
    m_picture->SetStart(known ? state : stapl::TapState::TestLogicReset);
}

void COutputInfoDlg::ShowPins(const std::string& pinLine)
{
    if (pinLine.size() < 8)
        return;
    // QOREN, TCK, TMS, TDI, TDO from TRST QOREN TMS TDI TCK TDO.
    const int at[5] = {3, 6, 4, 5, 7};
    for (int i = 0; i < 5; ++i) {
        const char c = pinLine[static_cast<size_t>(at[i])];
        m_digits[i]->SetValue(c == '1' || c == 'H' ? 1 : 0);
    }
}

void COutputInfoDlg::SetPulses(int count) { m_digits[5]->SetValue(count); }

void COutputInfoDlg::SetCompare(int bit, int expected, int actual)
{
    m_digits[6]->SetValue(bit);
    m_digits[7]->SetValue(expected);
    m_digits[8]->SetValue(actual);
}

void COutputInfoDlg::AddOrUpdateWatch(const std::string& name, const std::string& value)
{
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        widgets::CEditListItem* row = m_list->Row(i);
        if (row && row->caption == name) {
            if (row->value != value) {
                row->value = value;
                m_list->topLevelItem(i)->setText(1, widgets::ToQt(value));
            }
            return;
        }
    }
    auto row = std::make_unique<widgets::CEditListItem>();
    row->caption = name;
    row->value = value;
    row->kind = 5;
    m_list->AddItem(row.get());
    m_rows.push_back(std::move(row));
}

void COutputInfoDlg::ClearWatches()
{
    m_list->clear();
    m_rows.clear();
}

void COutputInfoDlg::ResetDisplays()
{
    for (widgets::CDigitDisplay* digit : m_digits)
        digit->SetValue(0);
    m_state->setText(QStringLiteral("Test-Logic-Reset"));
    m_picture->SetStart(stapl::TapState::TestLogicReset);
}

std::string COutputInfoDlg::StateText() const { return widgets::FromQt(m_state->text()); }

int COutputInfoDlg::Digit(const char* name) const
{
    for (int i = 0; i < 9; ++i)
        if (std::string(kDigitNames[i]) == name)
            return m_digits[i]->Value();
    return -1;
}

std::string COutputInfoDlg::Watch(const std::string& name) const
{
    for (const auto& row : m_rows)
        if (row->caption == name)
            return row->value;
    return std::string();
}

} // namespace staplstepper
