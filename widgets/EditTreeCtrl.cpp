#include "widgets/EditTreeCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <functional>

#include "widgets/Pictures.h"
#include "widgets/QtText.h"

namespace widgets {

namespace {

constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kIcon = 16;
constexpr int kIconGap = 4;
// The grid's right edge, as wide as the widened hit area.
constexpr int kGridRight = 1000;

QColor Rgb(std::int32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A check box drawn as the role's picture.
QIcon BoxIcon(bool checked)
{
    return PaintedIcon(kIcon, kIcon, [checked](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        if (checked) {
            p.setPen(QPen(QColor(0, 110, 0), 2));
            p.drawLine(QPointF(4.5, 8), QPointF(7, 11));
            p.drawLine(QPointF(7, 11), QPointF(12, 4.5));
        }
    });
}

// The row: the picture, the label in the role's colour (white on navy when
// selected) and the grid lines along the bottom and at the right edge.
class EditTreeDelegate : public QStyledItemDelegate {
public:
    EditTreeDelegate(QObject* parent, const std::vector<QIcon>& images)
        : QStyledItemDelegate(parent), m_images(images)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(EditTreeModel::kRowHeight);
        return size;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int image = index.data(kImageRole).toInt();
        const QRect row = option.rect;
        p->save();
        p->fillRect(row, option.palette.base());
        int x = row.left() + 1;
        if (image >= 0 && image < static_cast<int>(m_images.size()) && !m_images[static_cast<std::size_t>(image)].isNull()) {
            m_images[static_cast<std::size_t>(image)].paint(p, QRect(x, row.top() + (row.height() - kIcon) / 2, kIcon, kIcon));
            x += kIcon + kIconGap;
        }
        const QString text = index.data(Qt::DisplayRole).toString().section(QLatin1Char('\t'), 0, 0);
        const int textRight = std::max(kGridRight, x + option.fontMetrics.horizontalAdvance(text) + 4);
        QRect label(x, row.top(), textRight - x, row.height() - 2);
        const bool selected = option.state & QStyle::State_Selected;
        QColor pen = option.palette.color(QPalette::Text);
        if (selected) {
            p->fillRect(label, Rgb(EditTreeModel::kSelectedFill));
            pen = Qt::white;
        } else if (const std::int32_t colour = EditTreeModel::TextColour(image); colour >= 0) {
            pen = Rgb(colour);
        }
        p->setPen(QColor(192, 192, 192));
        p->drawLine(row.left(), row.bottom(), kGridRight, row.bottom());
        p->drawLine(kGridRight, row.top(), kGridRight, row.bottom());
        p->setPen(pen);
        const QRect inner = label.adjusted(2, 1, -2, -1);
        p->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(text, Qt::ElideRight, inner.width()));
        if (selected && (option.state & QStyle::State_HasFocus)) {
            p->setPen(QPen(Qt::white, 1, Qt::DotLine));
            p->drawRect(label.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

private:
    const std::vector<QIcon>& m_images;
};

EditTreeModel::Key KeyOf(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return EditTreeModel::Key::Enter;
    case Qt::Key_Space: return EditTreeModel::Key::Space;
    case Qt::Key_Insert: return EditTreeModel::Key::Insert;
    case Qt::Key_Escape: return EditTreeModel::Key::Escape;
    case Qt::Key_Delete: return EditTreeModel::Key::Delete;
    default: return EditTreeModel::Key::Other;
    }
}

} // namespace

CEditTreeCtrl::CEditTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setIconSize(QSize(kIcon, kIcon));
    setMouseTracking(true);
    // The one column spans the rows, so a click right of a label is on its row.
    header()->setStretchLastSection(true);
    setItemDelegate(new EditTreeDelegate(this, m_images));
    m_model.changed = [this](const EditTreeChange& change) { Apply(change); };
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (!m_syncing && current)
            m_model.SelectItem(HandleOf(current));
    });
    const auto expanded = [this](QTreeWidgetItem* item, bool open) {
        if (!m_syncing)
            m_model.ExpandItem(HandleOf(item), open ? EditTreeModel::Expand : EditTreeModel::Collapse);
    };
    connect(this, &QTreeWidget::itemExpanded, this, [expanded](QTreeWidgetItem* i) { expanded(i, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [expanded](QTreeWidgetItem* i) { expanded(i, false); });
}

CEditTreeCtrl::~CEditTreeCtrl()
{
    m_model.changed = nullptr;
    m_model.notify = nullptr;
}

int CEditTreeCtrl::InitImageList()
{
    // Our own pictures for the roles: groups are folders, devices chips,
    // files documents, operations gears, addresses arrows, lists lists.
    const Glyph glyphs[] = {
        {'l', 0xA52A00}, {'f', 0x8B0000}, {'c', 0x005500}, {'d', 0x606060}, {'g', 0x2060A0}, {'f', 0x8B0000},
        {'c', 0x00008B}, {'d', 0x606060}, {'g', 0x2060A0}, {'f', 0x8B0000}, {0, 0},          {0, 0},
        {'u', 0x207020}, {'v', 0xA02020}, {'l', 0x505050}, {'l', 0x505050},
    };
    m_images.clear();
    for (std::size_t i = 0; i < std::size(glyphs); ++i) {
        if (i == kTiUnchecked || i == kTiChecked)
            m_images.push_back(BoxIcon(i == kTiChecked));
        else
            m_images.push_back(GlyphIcon(glyphs[i], kIcon));
    }
    viewport()->update();
    return 1;
}

QTreeWidgetItem* CEditTreeCtrl::ItemOf(TreeItem item) const
{
    const auto it = m_view.find(item);
    return it == m_view.end() ? nullptr : it->second;
}

TreeItem CEditTreeCtrl::HandleOf(const QTreeWidgetItem* item) const
{
    const auto it = m_handles.find(item);
    return it == m_handles.end() ? 0 : it->second;
}

QTreeWidgetItem* CEditTreeCtrl::Make(TreeItem item)
{
    auto* view = new QTreeWidgetItem;
    m_view[item] = view;
    m_handles[view] = item;
    const TreeItem parent = m_model.GetParentItem(item);
    QTreeWidgetItem* parentView = parent ? ItemOf(parent) : nullptr;
    const std::vector<TreeItem>& siblings = m_model.Children(parent ? parent : kTreeRoot);
    const int at = static_cast<int>(std::find(siblings.begin(), siblings.end(), item) - siblings.begin());
    if (parentView)
        parentView->insertChild(at, view);
    else
        insertTopLevelItem(at, view);
    Refresh(item);
    return view;
}

void CEditTreeCtrl::Refresh(TreeItem item)
{
    QTreeWidgetItem* view = ItemOf(item);
    if (!view)
        return;
    view->setText(0, ToQt(m_model.GetItemText(item)));
    view->setData(0, kImageRole, m_model.GetItemImage(item));
    view->setData(0, Qt::AccessibleTextRole, ToQt(m_model.GetItemText(item)));
}

void CEditTreeCtrl::Rebuild()
{
    clear();
    m_view.clear();
    m_handles.clear();
    for (TreeItem item = m_model.GetRootItem(); item; item = m_model.GetNextTreeItem(item))
        Make(item);
}

void CEditTreeCtrl::Apply(const EditTreeChange& change)
{
    m_syncing = true;
    switch (change.kind) {
    case EditTreeChange::Inserted: Make(change.item); break;
    case EditTreeChange::Removed: {
        QTreeWidgetItem* view = ItemOf(change.item);
        if (!view)
            break;
        // The subtree's handles go with the item.
        const std::function<void(TreeItem)> forget = [&](TreeItem s) {
            for (TreeItem child : m_model.Children(s))
                forget(child);
            m_handles.erase(ItemOf(s));
            m_view.erase(s);
        };
        forget(change.item);
        delete view;
        break;
    }
    case EditTreeChange::Text:
    case EditTreeChange::Image: Refresh(change.item); break;
    case EditTreeChange::Selected:
        if (QTreeWidgetItem* view = ItemOf(change.item)) {
            setCurrentItem(view);
            scrollToItem(view);
        } else {
            setCurrentItem(nullptr);
        }
        break;
    case EditTreeChange::Expanded:
        if (QTreeWidgetItem* view = ItemOf(change.item))
            view->setExpanded(m_model.IsExpanded(change.item));
        break;
    case EditTreeChange::Reset: Rebuild(); break;
    }
    m_syncing = false;
}

TreeItem CEditTreeCtrl::HitTest(const QPoint& at, EditTreeModel::HitPart& part, QRect& label) const
{
    part = EditTreeModel::HitPart::Nowhere;
    QTreeWidgetItem* view = itemAt(at);
    const TreeItem item = HandleOf(view);
    if (!item)
        return 0;
    label = LabelRect(item);
    const QRect row = visualItemRect(view);
    if (at.x() < row.left())
        part = EditTreeModel::HitPart::Indent;
    else if (at.x() < label.left())
        part = EditTreeModel::HitPart::Icon;
    else if (at.x() <= label.right())
        part = EditTreeModel::HitPart::Label;
    else if (at.x() < viewport()->width())
        part = EditTreeModel::HitPart::RightOfItem;
    else
        part = EditTreeModel::HitPart::RightOfClient;
    return item;
}

QRect CEditTreeCtrl::LabelRect(TreeItem item) const
{
    QTreeWidgetItem* view = ItemOf(item);
    if (!view)
        return {};
    const QRect row = visualItemRect(view);
    const int image = m_model.GetItemImage(item);
    const bool picture = image >= 0 && image < static_cast<int>(m_images.size());
    const int left = row.left() + 1 + (picture ? kIcon + kIconGap : 0);
    const QString text = view->text(0).section(QLatin1Char('\t'), 0, 0);
    return QRect(left, row.top(), fontMetrics().horizontalAdvance(text) + 4, row.height());
}

TreeItem CEditTreeCtrl::Hit(const QPoint& at, EditTreeModel::Button button, bool& onRow) const
{
    EditTreeModel::HitPart part;
    QRect label;
    const TreeItem item = HitTest(at, part, label);
    onRow = item != 0 && part != EditTreeModel::HitPart::Indent && part != EditTreeModel::HitPart::Nowhere;
    if (!onRow)
        return 0;
    return EditTreeModel::Hits(part, at.x(), label.left(), label.right() + 1, button) ? item : 0;
}

void CEditTreeCtrl::ShowMenu(int menu, const QPoint& global)
{
    const std::vector<EditTreeModel::MenuEntry> entries = EditTreeModel::MenuEntries(menu);
    if (entries.empty())
        return;
    // Not the tree's child: the tree may go while the menu runs.
    QMenu popup;
    popup.setObjectName(QStringLiteral("treeMenu%1").arg(menu));
    connect(this, &QObject::destroyed, &popup, &QMenu::close);
    for (const EditTreeModel::MenuEntry& entry : entries) {
        if (!entry.command) {
            popup.addSeparator();
            continue;
        }
        popup.addAction(ToQt(entry.text))->setData(entry.command);
    }
    m_menu = &popup;
    QPointer<CEditTreeCtrl> alive(this);
    QAction* chosen = popup.exec(global);
    if (!alive)
        return;
    m_menu = nullptr;
    if (chosen)
        m_model.OnCommand(chosen->data().toInt());
}

void CEditTreeCtrl::ShowTip(const QPoint& at)
{
    EditTreeModel::HitPart part;
    QRect label;
    const TreeItem item = HitTest(at, part, label);
    const EditTreeModel::Tip tip = m_model.TipFor(item, part);
    switch (tip.kind) {
    case EditTreeModel::Tip::Hide: QToolTip::hideText(); break;
    case EditTreeModel::Tip::Keep: break;
    case EditTreeModel::Tip::Show:
        QToolTip::showText(viewport()->mapToGlobal(QPoint(label.right() + 1 + EditTreeModel::kTipOffset, label.top())),
                           ToQt(tip.text), viewport());
        break;
    }
}

void CEditTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    QToolTip::hideText();
    const QPoint at = event->position().toPoint();
    bool onRow = false;
    if (event->button() == Qt::RightButton) {
        const TreeItem hit = Hit(at, EditTreeModel::Button::Right, onRow);
        if (!hit) {
            if (onRow)
                setFocus();
            return;
        }
        if (const int menu = m_model.OnRButtonDown(hit))
            ShowMenu(menu, event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const TreeItem hit = Hit(at, EditTreeModel::Button::Left, onRow);
        if (onRow && !hit) {
            setFocus();
            return;
        }
        if (hit)
            m_model.OnLButtonDown(hit);
    }
    QTreeWidget::mousePressEvent(event);
}

void CEditTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    bool onRow = false;
    const TreeItem hit = Hit(event->position().toPoint(), EditTreeModel::Button::Double, onRow);
    if (!hit) {
        if (onRow)
            setFocus();
        return;
    }
    if (!m_model.OnLButtonDblClk(hit))
        m_model.ExpandItem(hit, EditTreeModel::Toggle);
}

void CEditTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    ShowTip(event->position().toPoint());
    QTreeWidget::mouseMoveEvent(event);
}

void CEditTreeCtrl::leaveEvent(QEvent* event)
{
    QToolTip::hideText();
    QTreeWidget::leaveEvent(event);
}

void CEditTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    QToolTip::hideText();
    const EditTreeModel::KeyResult result = m_model.OnKeyDown(KeyOf(event->key()));
    if (!result.consumed) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (result.menu) {
        const QRect label = LabelRect(m_model.GetSelectedItem());
        ShowMenu(result.menu, viewport()->mapToGlobal(label.topLeft()));
    }
}

} // namespace widgets
