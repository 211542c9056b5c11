#pragma once

#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <map>

#include "widgets/models/EditTreeModel.h"


namespace widgets {

// The multiple flash programmer's device tree: a tree window over an
// EditTreeModel, which holds the items and decides what each click, key
// and hover does by the item's image. The window maps positions to items
// by the hit rule, shows the menus and tips, paints the rows and mirrors
// the model's changes; the parent hears the model's notices.
class CEditTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CEditTreeCtrl(QWidget* parent = nullptr);
    ~CEditTreeCtrl() override;

    EditTreeModel& Model() { return m_model; }
    const EditTreeModel& Model() const { return m_model; }

    // The pictures of the sixteen roles; 1 (0 leaves the tree without).
    int InitImageList();

    QTreeWidgetItem* ItemOf(TreeItem item) const;
    TreeItem HandleOf(const QTreeWidgetItem* item) const;
    // The label's rectangle of an item in the viewport (icon excluded).
    QRect LabelRect(TreeItem item) const;
    // The menu while it is open, for tests that answer it.
    QMenu* OpenMenu() const { return m_menu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Apply(const EditTreeChange& change);
    void Rebuild();
    QTreeWidgetItem* Make(TreeItem item);
    void Refresh(TreeItem item);
    // The item a position is on and the part of its row.
    TreeItem HitTest(const QPoint& at, EditTreeModel::HitPart& part, QRect& label) const;
    TreeItem Hit(const QPoint& at, EditTreeModel::Button button, bool& onRow) const;
    void ShowMenu(int menu, const QPoint& global);
    void ShowTip(const QPoint& at);

    EditTreeModel m_model;
    std::map<TreeItem, QTreeWidgetItem*> m_view;
    std::map<const QTreeWidgetItem*, TreeItem> m_handles;
    std::vector<QIcon> m_images;
    QPointer<QMenu> m_menu;
    bool m_syncing = false;
};

} // namespace widgets
