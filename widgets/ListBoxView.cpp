/*
 * Shows named values in a two-column list that is written by the program and only cleared by the
 * user. AddOrUpdateVariable looks for the name from the top and rewrites that row or appends one,
 * so rows keep the order in which names first came. The rows themselves are the only store: Value
 * reads the text back from them.
 */
#include "widgets/ListBoxView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

#include "widgets/QtText.h"

namespace widgets {

namespace {

const QColor kNameColumn(247, 247, 247);

} // namespace

CListBoxView::CListBoxView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Variables"), QStringLiteral("Value")});
    header()->setDefaultAlignment(Qt::AlignCenter);
    setColumnWidth(0, 300);
    setColumnWidth(1, 80);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Variables"));
}

void CListBoxView::AddOrUpdateVariable(const std::string& name, const std::string& value)
{
    const QString n = ToQt(name), v = ToQt(value);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        // An empty name matches no row, so each call with one appends a new row.
        if (!row->text(0).isEmpty() && row->text(0) == n) {
            // Setting an equal text would still signal a change and repaint.
            if (row->text(1) != v)
                row->setText(1, v);
            return;
        }
    }
    auto* row = new QTreeWidgetItem({n, v});
    row->setBackground(0, kNameColumn);
    addTopLevelItem(row);
}

std::string CListBoxView::Value(const std::string& name) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(0) == ToQt(name))
            return FromQt(topLevelItem(i)->text(1));
    return std::string();
}

void CListBoxView::mousePressEvent(QMouseEvent* event)
{
    // Only the context menu's button does anything.
    if (event->button() == Qt::RightButton)
        QTreeWidget::mousePressEvent(event);
}

void CListBoxView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* clearAll = menu.addAction(QStringLiteral("Clear Variables"));
    // exec() gives null when the menu is dismissed, which differs from clearAll.
    if (menu.exec(event->globalPos()) == clearAll)
        DeleteAllVariables();
}

} // namespace widgets
