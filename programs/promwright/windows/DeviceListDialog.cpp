/*
 * Shows the nested nodes from DeviceListTree as items of a tree widget. The constructor builds an
 * empty tree; ShowDeviceList() calls Fill() and then runs the dialog, so the content is read from
 * the database at each showing. The database is held by reference and must outlive the dialog.
 */
#include "programs/promwright/windows/DeviceListDialog.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTreeWidget>

#include "programs/promwright/app/InfoDialogs.h"
#include "programs/promwright/windows/SplashScreen.h"
#include "widgets/DialogButtons.h"
#include "widgets/QtText.h"

namespace promwright {

namespace {

// Adds the nodes below parent, depth first. Constructing an item with a parent appends it there
// and hands over its ownership, so nothing is kept or deleted here. The recursion ends at a node
// without children, where the loop has nothing to do.
void AddNodes(QTreeWidgetItem* parent, const std::vector<DeviceListNode>& nodes)
{
    for (const DeviceListNode& n : nodes)
        AddNodes(new QTreeWidgetItem(parent, {widgets::ToQt(n.text)}), n.children);
}

} // namespace

CDeviceListDlg::CDeviceListDlg(const DeviceList& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("CDeviceListDlgBase"));
    setWindowTitle(QStringLiteral("Device List"));
    setWindowIcon(PromwrightIcon());
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("m_pDeviceListView"));
    m_tree->setColumnCount(1);
    // Items stay in the order in which DeviceListTree gives them.
    m_tree->setSortingEnabled(false);
    m_tree->setRootIsDecorated(true);
    m_tree->setAccessibleName(QStringLiteral("Device List"));
    m_tree->header()->setStretchLastSection(true);
    auto buttons = widgets::MakeOkCancel(this, QStringLiteral("&Close"), QString());
    grid->addWidget(m_tree, 0, 0, 1, 2);
    grid->addWidget(buttons.box, 1, 0, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    resize(318, 360);
}

void CDeviceListDlg::Fill()
{
    // Emptied first, so that a second Fill() replaces the items rather than adding them again.
    m_tree->clear();
    m_tree->setHeaderLabels({widgets::ToQt(DeviceListTitle(m_db))});
    m_tree->setColumnWidth(0, 200);
    for (const DeviceListNode& family : DeviceListTree(m_db))
        AddNodes(new QTreeWidgetItem(m_tree, {widgets::ToQt(family.text)}), family.children);
}

int CDeviceListDlg::ShowDeviceList()
{
    Fill();
    return exec();
}

} // namespace promwright
