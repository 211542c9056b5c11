#include "programs/tarkon/shell/windows/ArrangeColumnDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/system/SettingsCheck.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/support/ColumnChoice.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

// The move buttons answer each selected item with their move.
class MoveAction : public widgets::CListAction {
public:
    explicit MoveAction(std::uint32_t move) : m_move(move) {}
    void HandleItem(int, const std::string&, std::intptr_t, std::uint32_t& flags) override { flags = m_move; }

private:
    std::uint32_t m_move;
};

constexpr std::uint32_t kMoveUp = 4, kMoveDown = 8;
constexpr std::uint32_t kOneOrMore = 1 | 2, kNotFirst = 4, kNotLast = 8;

QPushButton* Button(const char* text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

CArrangeColumnDlg::CArrangeColumnDlg(ShellContext& context, std::vector<std::string>& titles, QWidget* parent)
    : QDialog(parent), m_context(context), m_titles(titles), m_available(new widgets::CActionListBox(this)),
      m_displayed(new widgets::CActionListBox(this)), m_dual(std::make_unique<widgets::CDualList>(this)),
      m_up(std::make_unique<MoveAction>(kMoveUp)), m_down(std::make_unique<MoveAction>(kMoveDown))
{
    setObjectName(QStringLiteral("ArrangeColumnDialog"));
    setWindowTitle(QStringLiteral("Arrange Column"));
    m_available->setObjectName(QStringLiteral("Available"));
    m_displayed->setObjectName(QStringLiteral("Displayed"));
    m_available->setAccessibleName(QStringLiteral("Operations Available"));
    m_displayed->setAccessibleName(QStringLiteral("Operations displayed"));
    QPushButton* add = Button(">>>", "Add", this);
    QPushButton* remove = Button("<<<", "Remove", this);
    QPushButton* up = Button("Move up", "MoveUp", this);
    QPushButton* down = Button("Move Down", "MoveDown", this);
    QDialogButtonBox* buttons = widgets::MakeOkCancel(this, QStringLiteral("&Save"), QStringLiteral("&Cancel")).box;

    auto* grid = new QGridLayout(this);
    auto* availableLabel = new QLabel(QStringLiteral("Operations Available"), this);
    availableLabel->setBuddy(m_available);
    auto* displayedLabel = new QLabel(QStringLiteral("Operations displayed"), this);
    displayedLabel->setBuddy(m_displayed);
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(displayedLabel, 0, 2);
    grid->addWidget(m_available, 1, 0, 4, 1);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(m_displayed, 1, 2, 4, 1);
    grid->addWidget(up, 1, 3);
    grid->addWidget(down, 2, 3);
    grid->addWidget(buttons, 5, 0, 1, 4);
    // Tab goes from each list to the buttons beside it, as they stand.
    setTabOrder(m_available, add);
    setTabOrder(add, remove);
    setTabOrder(remove, m_displayed);
    setTabOrder(m_displayed, up);
    setTabOrder(up, down);

    m_dual->Attach(this, m_available, m_displayed, QStringLiteral("Add"), QStringLiteral("Remove"));
    m_displayed->LinkButtonById(QStringLiteral("MoveUp"), m_up.get(), kOneOrMore | kNotFirst, 2);
    m_displayed->LinkButtonById(QStringLiteral("MoveDown"), m_down.get(), kOneOrMore | kNotLast, 2);
    for (const std::string& t : DisplayedColumns(titles))
        m_displayed->AddItem(t, 0);
    for (const std::string& t : AvailableColumns(titles))
        m_available->AddItem(t, 0);
    m_displayed->UpdateButtons();
    m_available->UpdateButtons();
}

CArrangeColumnDlg::~CArrangeColumnDlg() = default;

void CArrangeColumnDlg::accept()
{
    std::vector<std::string> displayed;
    const widgets::ActionListModel& model = m_displayed->Model();
    for (int i = 0; i < model.GetCount(); ++i)
        displayed.push_back(model.Item(i).text);
    const platform::SettingsCheck stored;
    m_titles = SaveColumns(m_context, displayed);
    if (!stored.Stored()) {
        DisplayMessageBox(m_context, stored.Message() + "\r\n");
        return;
    }
    QDialog::accept();
}

} // namespace tarkon
