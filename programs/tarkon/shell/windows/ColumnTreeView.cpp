/*
 * Shows a device tree whose rows carry tab-separated columns, painted by a delegate from the
 * widths the view holds. Columns wider than the view are reached by sliding the whole tree widget
 * under the view's own scroll bar, so column positions inside the tree do not change with
 * scrolling. The tree's mouse and key handlers call back into the view for the tip, the chain
 * view's activation and device editing. RowsWidth keeps its measure between calls: new or opened
 * rows extend it, while other row changes, a font change or a horizontal scroll discard it.
 */
#include "programs/tarkon/shell/windows/ColumnTreeView.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "programs/tarkon/shell/windows/ShellPictures.h"
#include "widgets/QtText.h"

namespace tarkon {
namespace {

constexpr int kMaxColumns = 16;
constexpr int kRowHeight = 18;
const QColor kNavy(0, 0, 128);

// Returns an empty string for blank input. Past that test a non-blank character exists, so
// find_last_not_of cannot fail: " a b " starts at 1, ends at 3 and gives "a b".
std::string Trim(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Paints a row's tab-separated parts into the view's columns, with etched
// lines between the columns and under the row.
class ColumnDelegate : public QStyledItemDelegate {
public:
    // The view is the parent because setItemDelegate does not take ownership of the delegate.
    explicit ColumnDelegate(CColumnTreeView& view) : QStyledItemDelegate(&view), m_view(view) {}

    // The fixed height suits the tree's uniform rows and leaves room for a 16-pixel icon and the
    // two etched lines.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        if (r.isEmpty())
            return;
        const QStringList parts = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\t'));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        // Follows the row's indent and, with an icon, moves 19 pixels on. LabelRect and
        // MeasureRows use the same 19, so a change here has to be made there too.
        int left = r.left();
        if (!icon.isNull()) {
            icon.paint(p, QRect(left + 1, r.top() + 1, 16, 16));
            left += 19;
        }
        const std::vector<int>& widths = m_view.ColumnWidths();
        const QColor window = option.palette.color(QPalette::Base);
        // Stops two pixels short of the bottom, where the etched lines under the row go.
        p->fillRect(QRect(left, r.top(), r.right() - left + 1, r.height() - 2), window);
        // Etched lines: a dark and a light line.
        int x = 0;
        // Column edges count from the viewport's left side, not from the row's indent, so the
        // lines meet from row to row at every depth. Widths 149 and 80 put line pairs at 147/148
        // and 227/228.
        for (int w : widths) {
            x += w;
            p->setPen(option.palette.color(QPalette::Mid));
            p->drawLine(x - 2, r.top(), x - 2, r.bottom());
            p->setPen(option.palette.color(QPalette::Light));
            p->drawLine(x - 1, r.top(), x - 1, r.bottom());
        }
        p->setPen(option.palette.color(QPalette::Mid));
        p->drawLine(r.left(), r.bottom() - 1, x, r.bottom() - 1);
        p->setPen(option.palette.color(QPalette::Light));
        p->drawLine(r.left(), r.bottom(), x, r.bottom());

        const QFontMetrics fm(option.font);
        const QString first = parts.value(0);
        const int firstWidth = widths.empty() ? r.width() : widths[0];
        // Ends the label four pixels before the column's edge at the latest. With a column of 149
        // and a label starting at 39, a text of 60 ends at 103, while one of 150 is held at 145
        // and gets elided.
        const int labelRight = std::min(left + fm.horizontalAdvance(first) + 4, firstWidth - 4);
        QRect label(QPoint(left, r.top()), QPoint(labelRight, r.bottom() - 2));
        QColor text = option.palette.color(QPalette::Text);
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            if (option.state & QStyle::State_Selected) {
                p->fillRect(label, kNavy);
                text = Qt::white;
            }
        }
        // A deep indent can start the label beyond the first column's end; nothing is drawn for it
        // then.
        if (label.width() > 0) {
            p->setPen(text);
            const QRect inner = label.adjusted(2, 1, -2, -1);
            p->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        fm.elidedText(first, Qt::ElideRight, inner.width()));
        }
        p->setPen(option.palette.color(QPalette::Text));
        x = firstWidth;
        // A row with fewer parts than columns leaves the remaining cells blank, and parts beyond
        // the last column are not painted.
        for (std::size_t i = 1; i < widths.size(); ++i) {
            if (static_cast<qsizetype>(i) < parts.size()) {
                const QRect cell =
                    QRect(x, label.top(), widths[i], label.height()).adjusted(m_view.SubItemIndent(), 1, -2, -1);
                p->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                            fm.elidedText(parts[static_cast<qsizetype>(i)], Qt::ElideRight, cell.width()));
            }
            x += widths[i];
        }
    }

private:
    CColumnTreeView& m_view;
};

} // namespace

// Splits at the first ":=" of the trimmed text: " U1 := part" gives "U1". Text without the mark,
// or with nothing before it, gives an empty name.
std::string DeviceRowName(const std::string& text)
{
    const std::string trimmed = Trim(text);
    const std::size_t mark = trimmed.find(":=");
    return mark == std::string::npos ? std::string() : Trim(trimmed.substr(0, mark));
}

// Runs while the view is still initializing its members, before its column widths exist, so the
// view may be stored here but not asked for them.
CColumnTreeCtrl::CColumnTreeCtrl(CColumnTreeView& view, QWidget* parent) : QTreeWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("DeviceTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    // Sideways scrolling belongs to the view, which moves this whole widget.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new ColumnDelegate(view));
    // Without tracking, move events would come only with a button held, and the tip could not
    // follow a plain hover.
    setMouseTracking(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    setAccessibleName(QStringLiteral("Device List"));
    // The rows paint their own selection; the tree's band stays plain.
    QPalette p = palette();
    p.setColor(QPalette::Highlight, p.color(QPalette::Base));
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Text));
    setPalette(p);
}

// The width is deliberately not limited to the first column: TrackToolTip compares the right end
// with the column's edge to tell whether the label fits.
QRect CColumnTreeCtrl::LabelRect(QTreeWidgetItem* item) const
{
    QRect r = visualItemRect(item);
    if (!item->icon(0).isNull())
        r.setLeft(r.left() + 19);
    const QString first = item->text(0).section(QLatin1Char('\t'), 0, 0);
    r.setWidth(QFontMetrics(font()).horizontalAdvance(first) + 4);
    return r;
}

// Has effects besides its answer: it activates the chain view first, then may focus the tree or
// select a row. That order matters, since a click right of the first column has to take the focus
// back from the chain view.
bool CColumnTreeCtrl::CheckHit(const QPoint& point)
{
    if (m_view.activateChainView)
        m_view.activateChainView();
    QTreeWidgetItem* item = itemAt(point);
    // Outside the rows or on an expand button: the tree handles it.
    if (!item || point.x() < visualItemRect(item).left())
        return true;
    QRect first = visualItemRect(item);
    first.setRight(m_cxFirstCol);
    if (!first.contains(point)) {
        setFocus();
        return false;
    }
    // Selecting here, not in the tree's own press handling, is what lets the right button select a
    // row.
    setCurrentItem(item);
    return true;
}

void CColumnTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    m_view.HideToolTip();
    // Called before the button is tested, so that its activation and selection happen for every
    // button.
    const bool hit = CheckHit(event->position().toPoint());
    if (event->button() == Qt::LeftButton && hit)
        QTreeWidget::mousePressEvent(event);
}

void CColumnTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_view.HideToolTip();
    const QPoint point = event->position().toPoint();
    if (!CheckHit(point) || event->button() != Qt::LeftButton)
        return;
    QTreeWidget::mouseDoubleClickEvent(event);
    // Looked up again after the base class has handled the click, which may have opened or closed
    // rows. A double click on an expand button lies left of the row's rectangle and edits nothing.
    QTreeWidgetItem* item = itemAt(point);
    if (item && point.x() >= visualItemRect(item).left() && m_view.editDevice)
        m_view.editDevice(item);
}

void CColumnTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    m_view.TrackToolTip(event->position().toPoint());
    QTreeWidget::mouseMoveEvent(event);
}

void CColumnTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    m_view.HideToolTip();
    QTreeWidget::keyPressEvent(event);
}

void CColumnTreeCtrl::leaveEvent(QEvent* event)
{
    m_view.HideToolTip();
    QTreeWidget::leaveEvent(event);
}

CColumnTreeView::CColumnTreeView(QWidget* parent)
    : QWidget(parent), m_Tree(new CColumnTreeCtrl(*this, this)), m_ToolTip(new QLabel(this, Qt::ToolTip)),
      m_scroll(new QScrollBar(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("DeviceTreeView"));
    m_ToolTip->setObjectName(QStringLiteral("DeviceTip"));
    m_ToolTip->setAutoFillBackground(true);
    m_ToolTip->setMargin(1);
    m_ToolTip->hide();
    m_scroll->hide();
    // Also runs when UpdateScroller changes the bar's value; the offset is already clamped by
    // then, so it gets the same number back.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int v) {
        m_xOffset = v;
        RepositionControls();
    });
    const QAbstractItemModel* rows = m_Tree->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        MeasureShown(m_Tree->itemFromIndex(parent), first, last);
    });
    connect(m_Tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { MeasureShown(item, 0, item->childCount() - 1); });
    // These changes can make the widest row narrower or shift it, which a kept maximum cannot
    // follow.
    const auto forget = [this] { ForgetMeasure(); };
    connect(m_Tree, &QTreeWidget::itemCollapsed, this, forget);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(rows, &QAbstractItemModel::rowsMoved, this, forget);
    connect(rows, &QAbstractItemModel::dataChanged, this, forget);
    connect(rows, &QAbstractItemModel::layoutChanged, this, forget);
    connect(rows, &QAbstractItemModel::modelReset, this, forget);
    // The kept left edges come from visualItemRect, which moves with the tree's horizontal offset
    // even though its bar is hidden.
    connect(m_Tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, forget);
    UpdateColumns();
}

CColumnTreeView::~CColumnTreeView()
{
    // The tree goes after this view's members: its last signals find no measure.
    disconnect(m_Tree->model(), nullptr, this, nullptr);
    disconnect(m_Tree, nullptr, this, nullptr);
    disconnect(m_Tree->horizontalScrollBar(), nullptr, this, nullptr);
}

QIcon CColumnTreeView::Image(int index)
{
    static const int ids[] = {9, 209, 733, 949, 951, 1142};
    if (index < 0 || index >= static_cast<int>(std::size(ids)))
        return {};
    return QIcon(ShellIcon(ids[index]));
}

void CColumnTreeView::SetColumnWidths(const std::vector<int>& widths)
{
    // The list must never be empty, because UpdateColumns and resizeEvent use its front element.
    // The first width given here lasts until the next resize, which replaces it with the view's
    // width.
    m_arrColWidths.assign(widths.begin(), widths.begin() + std::min<std::size_t>(widths.size(), kMaxColumns));
    if (m_arrColWidths.empty())
        m_arrColWidths.push_back(width());
    UpdateColumns();
    m_Tree->viewport()->update();
}

void CColumnTreeView::UpdateColumns()
{
    m_cxTotal = 0;
    for (int w : m_arrColWidths)
        m_cxTotal += w;
    m_Tree->m_cxFirstCol = m_arrColWidths.front();
    UpdateScroller();
    RepositionControls();
}

void CColumnTreeView::UpdateScroller()
{
    const int w = width();
    // Clamps an offset that a wider view or narrower columns have made too large. With a total of
    // 450 in a view of 200, an offset of 300 becomes 250; when the columns fit, it becomes 0.
    m_xOffset = std::max(0, std::min(m_xOffset, m_cxTotal - w));
    m_scroll->setRange(0, std::max(0, m_cxTotal - w));
    m_scroll->setPageStep(w);
    m_scroll->setValue(m_xOffset);
    m_scroll->setVisible(m_cxTotal > w);
}

void CColumnTreeView::RepositionControls()
{
    int w = width();
    int h = height();
    int x = 0;
    if (m_scroll->isVisible()) {
        h -= m_scroll->sizeHint().height();
        m_scroll->setGeometry(0, h, w, m_scroll->sizeHint().height());
    }
    // Widens the tree by the offset it is shifted left, so its right edge stays at the view's. At
    // offset 100 in a view of 200 it sits at -100 with width 300.
    if (w < m_cxTotal) {
        x = m_xOffset;
        w += x;
    }
    m_Tree->setGeometry(-x, 0, w, h);
}

void CColumnTreeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The first column always spans the view.
    m_arrColWidths.front() = width();
    UpdateColumns();
}

int CColumnTreeView::RowsWidth() const
{
    // Kept text widths are valid for one font only, so a changed font starts the measure over.
    if (m_measuredFont != m_Tree->font())
        ForgetMeasure();
    // Below 0 means not measured, while 0 is the valid result for a tree without rows.
    if (m_widestRow < 0) {
        m_widestRow = 0;
        for (int i = 0; i < m_Tree->topLevelItemCount(); ++i)
            m_widestRow = std::max(m_widestRow, MeasureRows(m_Tree->topLevelItem(i), 0));
    }
    if (m_widestRow == 0)
        return 0;
    const QScrollBar* bar = m_Tree->verticalScrollBar();
    return m_widestRow + 2 * m_Tree->frameWidth() + (bar->isVisible() ? bar->width() : 0);
}

// Rows must be entered from the top down: a call adds at most one left edge, so depth may exceed
// the depths already recorded by none. A row at 20 with an icon and a text of 60 needs 20 + 19 +
// 60 + 4 = 103.
int CColumnTreeView::MeasureRows(QTreeWidgetItem* item, std::size_t depth) const
{
    // As LabelRect measures each row, but a long chain's tree has tens of
    // thousands: rows of one depth start at one place, measured once a
    // depth, and a label that repeats (an operation, a file) is measured once.
    if (m_depthLefts.size() <= depth)
        m_depthLefts.push_back(m_Tree->visualItemRect(item).left());
    const int icon = item->icon(0).isNull() ? 0 : 19;
    const QString first = item->text(0).section(QLatin1Char('\t'), 0, 0);
    auto advance = m_advances.find(first);
    if (advance == m_advances.end())
        advance = m_advances.insert(first, QFontMetrics(m_measuredFont).horizontalAdvance(first));
    int widest = m_depthLefts[depth] + icon + *advance + 4;
    if (item->isExpanded())
        for (int i = 0; i < item->childCount(); ++i)
            widest = std::max(widest, MeasureRows(item->child(i), depth + 1));
    return widest;
}

void CColumnTreeView::MeasureShown(QTreeWidgetItem* parent, int first, int last)
{
    // With no valid measure there is nothing to extend; the next RowsWidth covers these rows too.
    if (m_widestRow < 0 || m_measuredFont != m_Tree->font())
        return;
    // Rows under a closed row show nowhere; their depth counts the rows above.
    std::size_t depth = 0;
    for (const QTreeWidgetItem* above = parent; above; above = above->parent(), ++depth)
        if (!above->isExpanded())
            return;
    // Added rows can only raise the maximum: a kept 180 becomes 210 for a row of 210 and stays for
    // one of 150. An opened item without children passes -1 as last and skips the loop.
    for (int i = first; i <= last; ++i)
        if (QTreeWidgetItem* item = parent ? parent->child(i) : m_Tree->topLevelItem(i))
            m_widestRow = std::max(m_widestRow, MeasureRows(item, depth));
}

void CColumnTreeView::ForgetMeasure() const
{
    m_widestRow = -1;
    m_depthLefts.clear();
    m_advances.clear();
    // Records the font that the emptied caches will be filled with; MeasureRows measures with this
    // copy.
    m_measuredFont = m_Tree->font();
}

void CColumnTreeView::HideToolTip()
{
    m_ToolTip->hide();
}

QLabel* CColumnTreeView::ToolTip() const
{
    return m_ToolTip->isVisible() ? m_ToolTip : nullptr;
}

void CColumnTreeView::TrackToolTip(const QPoint& point)
{
    QTreeWidgetItem* item = m_Tree->itemAt(point);
    if (!item) {
        HideToolTip();
        return;
    }
    const QRect label = m_Tree->LabelRect(item);
    const QString text = item->text(0);
    // The tip needs a point on the row itself and inside the first column, a label reaching the
    // column's last 8 pixels, and a device name. For a column of 149 the label's right end must be
    // above 141.
    const bool onItem = point.x() >= m_Tree->visualItemRect(item).left();
    if (onItem && point.x() <= m_Tree->m_cxFirstCol && label.right() > m_Tree->m_cxFirstCol - 8 &&
        !DeviceRowName(widgets::FromQt(text)).empty()) {
        ShowToolTip(label.topLeft(), item, text);
        return;
    }
    HideToolTip();
}

void CColumnTreeView::ShowToolTip(const QPoint& at, QTreeWidgetItem* item, const QString& text)
{
    QPalette palette = m_ToolTip->palette();
    const bool selected = item == m_Tree->currentItem() && item->isSelected();
    palette.setColor(QPalette::Window, selected ? kNavy : palette.color(QPalette::Base));
    palette.setColor(QPalette::WindowText, selected ? QColor(Qt::white) : QColor(Qt::black));
    m_ToolTip->setPalette(palette);
    m_ToolTip->setFont(m_Tree->font());
    m_ToolTip->setText(text);
    m_ToolTip->adjustSize();
    // The tip is a window of its own, so the viewport position has to be turned into screen
    // coordinates.
    m_ToolTip->move(m_Tree->viewport()->mapToGlobal(QPoint(at.x(), at.y() + 1)));
    m_ToolTip->show();
}

} // namespace tarkon
