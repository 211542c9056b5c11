/*
 * Builds the window around the set-up tree and hands the decisions to m_model. The tree's
 * notifications go to the model, which in turn asks for menu choices through the private PopupMenu
 * override. OK closes the window only if the model agrees, while Back closes it in any case.
 */
#include "programs/tarkon/dialogs/flash/windows/MultiFlashProgrammerDialog.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/DialogButtons.h"
#include "widgets/EditTreeCtrl.h"
#include "widgets/FlatPopupMenu.h"
#include "widgets/QtText.h"
#include "widgets/WindowWalk.h"

struct CMultiFlashProgrammerDlg::Popup {
    widgets::CFlatPopupMenu menu;
};

// m_treeFlash is declared before m_model, so the tree exists when the model is given its Model().
// Swapping the two members would break this.
CMultiFlashProgrammerDlg::CMultiFlashProgrammerDlg(tarkon::ShellContext& context,
                                                   dialogs::FpgaLoaderRequests& requests,
                                                   dialogs::AddressRequests& addresses, XcfChainDev* chainDevice,
                                                   QWidget* parent)
    : QDialog(parent),
      m_treeFlash(new widgets::CEditTreeCtrl(this)),
      m_model(context, m_treeFlash->Model(), requests, addresses, *this)
{
    setObjectName(QStringLiteral("MultiFlashProgrammerDlg"));
    setWindowTitle(QStringLiteral("The multiple Flash Programmer"));
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_treeFlash->setObjectName(QStringLiteral("tree"));
    m_treeFlash->setAccessibleName(QStringLiteral("The Flash Programmer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_treeFlash, 1);
    auto* row = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("< &Back"), this);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setAccessibleName(QStringLiteral("< Back"));
    // Push buttons in a QDialog are auto-default, so Return could press Back instead of OK.
    m_back->setAutoDefault(false);
    row->addWidget(m_back);
    row->addStretch(1);
    const widgets::OkCancel buttons = widgets::MakeOkCancel(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"), false);
    row->addWidget(buttons.box);
    layout->addLayout(row);
    connect(buttons.box, &QDialogButtonBox::accepted, this, &CMultiFlashProgrammerDlg::accept);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_back, &QPushButton::clicked, this, &CMultiFlashProgrammerDlg::OnBack);
    setTabOrder(m_treeFlash, buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
    setTabOrder(buttons.cancel, m_back);
    resize(560, 420);

    m_treeFlash->InitImageList();
    // Connected before OnInitDialog, so notifications raised while the tree is filled reach the
    // model too.
    m_treeFlash->Model().notify = [this](int code) { m_model.OnNotify(code); };
    m_model.m_pChainDev = chainDevice;
    m_model.OnInitDialog();
    m_treeFlash->setFocus();
    // The tree keeps Esc from the dialog while it has the focus.
    widgets::MarkStays(this);
}

// The tree is a child widget and is destroyed by the base class, after the member m_model is gone.
// The callback must be cleared first, or a late notification would call a dead model.
CMultiFlashProgrammerDlg::~CMultiFlashProgrammerDlg()
{
    m_treeFlash->Model().notify = nullptr;
    delete m_popup;
}

QMenu* CMultiFlashProgrammerDlg::OpenMenu() const { return m_popup ? m_popup->menu.OpenMenu() : nullptr; }

// Returns an index into items. Ids are the index plus one, because 0 stands for no choice: picking
// the second item makes Track return 2 and gives 1 here.
std::optional<int> CMultiFlashProgrammerDlg::PopupMenu(const std::string& caption, const std::vector<std::string>& items)
{
    using Flags = widgets::FlatPopupModel::Flags;
    if (!m_popup)
        m_popup = new Popup;
    widgets::CFlatPopupMenu& menu = m_popup->menu;
    menu.Create();
    if (!caption.empty()) {
        menu.AppendItem(Flags::Disabled | Flags::Bold, caption, 0, -1);
        menu.AppendItem(Flags::Separator, "", 0, -1);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        menu.AppendItem(0, items[i], static_cast<int>(i) + 1, -1);
    const int chosen = menu.Track(QCursor::pos(), this);
    if (chosen <= 0)
        return std::nullopt;
    return chosen - 1;
}

void CMultiFlashProgrammerDlg::accept()
{
    if (m_model.OnOK())
        QDialog::accept();
}

void CMultiFlashProgrammerDlg::OnBack()
{
    // Runs before done(), so the model has finished its work when the caller sees the result code.
    m_model.OnBack();
    done(dialogs::kSheetBack);
}
