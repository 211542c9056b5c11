/*
 * Shows a run's TAP state, pin levels, counters and variables in the steppers' shared output
 * window. The variable list is built before the dialog, passed to the base class and then found
 * again by its object name. Row i of the list and m_rows[i] stand for the same variable, so both
 * grow and are cleared together.
 */
#include "programs/staplstepper/windows/OutputInfoDialog.h"

#include <QLabel>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "programs/staplstepper/debugger/ManualTapTexts.h"
#include "stepper/windows/TapDiagramView.h"
#include "widgets/EditListBox.h"
#include "widgets/QtText.h"

namespace staplstepper {

namespace {

// The variables, shown beside the picture.
QWidget* WatchPanel()
{
    auto* right = new QVBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("&Variables Information :"));
    auto* list = new widgets::CEditListBox;
    // The constructor looks the list up by this name; changing it in one place alone leaves m_list
    // null.
    list->setObjectName(QStringLiteral("watches"));
    list->setAccessibleName(QStringLiteral("Variables Information :"));
    listLabel->setBuddy(list);
    right->addWidget(listLabel);
    right->addWidget(list, 1);
    auto* panel = new QWidget;
    panel->setLayout(right);
    return panel;
}

} // namespace

COutputInfoDlg::COutputInfoDlg(QWidget* parent)
    : stepper::CRunOutputDlg(QStringLiteral("Output Information"), 197, WatchPanel(), parent),
      m_list(findChild<widgets::CEditListBox*>(QStringLiteral("watches")))
{
    setObjectName(QStringLiteral("OutputInfoDialog"));
}

COutputInfoDlg::~COutputInfoDlg() = default;

void COutputInfoDlg::ShowState(stapl::TapState state, bool known)
{
    // An unknown state gets past this test whatever its value, so "Unknown" is still shown.
    if (known && (state == stapl::TapState::SelectDRScan || state == stapl::TapState::SelectIRScan))
        return;
    SetStateText(known ? QString::fromLatin1(ManualTapTexts::StateText(state)) : QStringLiteral("Unknown"));
    Picture()->SetStart(known ? state : stapl::TapState::TestLogicReset);
}

void COutputInfoDlg::ShowPins(const std::string& pinLine)
{
    // The highest index read below is 7, so a shorter line changes no digit.
    if (pinLine.size() < 8)
        return;
    // QOREN, TCK, TMS, TDI, TDO from TRST QOREN TMS TDI TCK TDO.
    const int at[5] = {3, 6, 4, 5, 7};
    // With CR LF then 01011H, positions 3, 6, 4, 5 and 7 hold 1, 1, 0, 1 and H, so the digits
    // become 1, 1, 0, 1, 1. The cast needs the five displays to follow kQoren in the order of the
    // table.
    for (int i = 0; i < 5; ++i) {
        const char c = pinLine[static_cast<size_t>(at[i])];
        SetDigit(static_cast<Display>(kQoren + i), c == '1' || c == 'H' ? 1 : 0);
    }
}

void COutputInfoDlg::SetPulses(int count) { SetDigit(kPulses, count); }

void COutputInfoDlg::SetCompare(int bit, int expected, int actual)
{
    SetDigit(kBitNumber, bit);
    SetDigit(kExpected, expected);
    SetDigit(kActual, actual);
}

void COutputInfoDlg::AddOrUpdateWatch(const std::string& name, const std::string& value)
{
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        widgets::CEditListItem* row = m_list->Row(i);
        if (row && row->caption == name) {
            // An unchanged value leaves the list item alone, and an update never moves the current
            // row.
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
    // The newest variable is the list's current row.
    m_list->setCurrentItem(m_list->topLevelItem(m_list->AddItem(row.get())));
    // Moving the unique_ptr does not move the item, so the pointer given to the list stays valid
    // as the vector grows.
    m_rows.push_back(std::move(row));
}

void COutputInfoDlg::ClearWatches()
{
    // The list is emptied before its rows are freed, so it never shows a freed item.
    m_list->clear();
    m_rows.clear();
}

void COutputInfoDlg::ResetDisplays()
{
    // The variables stay; ClearWatches removes those.
    ClearDigits();
    SetStateText(QStringLiteral("Test-Logic-Reset"));
    Picture()->SetStart(stapl::TapState::TestLogicReset);
}

std::string COutputInfoDlg::Watch(const std::string& name) const
{
    for (const auto& row : m_rows)
        if (row->caption == name)
            return row->value;
    // An unknown name and a variable with an empty value give the same result.
    return std::string();
}

} // namespace staplstepper
