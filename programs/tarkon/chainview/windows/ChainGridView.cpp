/*
 * Draws the chain grid and turns input on it into signals, leaving changes to the chain to whoever
 * listens. The mouse handlers let QTableView act first, then find the cell through HitTestEx.
 * Painting wraps the base class: column stripes go under the cells, and a hint covers the viewport
 * when there are no rows. Row height depends on the font, so it is set at construction and again
 * at each font change.
 */
#include "programs/tarkon/chainview/windows/ChainGridView.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

#include "programs/tarkon/chainview/windows/ChainGridModel.h"

namespace chainwindows {

ChainGridView::ChainGridView(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("ChainGrid"));
    setAccessibleName(QStringLiteral("Device List"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The last column takes the room right of the others.
    horizontalHeader()->setStretchLastSection(true);
    // Only the viewport gets these colours. The hint in paintEvent reads the view's own palette,
    // which stays as it was.
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    viewport()->setPalette(palette);
    MeasureRows();
}

void ChainGridView::MeasureRows()
{
    const QFontMetrics metrics(font());
    const int height = metrics.height() + metrics.leading() + 1;
    // The minimum comes down first, because the header raises a smaller default size to its
    // minimum.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

int ChainGridView::HitTestEx(const QPoint& point, int& column) const
{
    // A miss also leaves column at 0, a real column, so callers must test the returned row first.
    column = 0;
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return -1;
    column = index.column();
    return index.row();
}

int ChainGridView::ContentWidth(int column) const
{
    // With no model the cell hint is -1 and the title decides; cells of 80 under a title of 120
    // give 120.
    return std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column));
}

void ChainGridView::paintEvent(QPaintEvent* event)
{
    {
        // The stripes run on below the last row, following the columns as
        // they scroll.
        QPainter p(viewport());
        const QHeaderView* header = horizontalHeader();
        // Colours go by logical index, so the shading stays with its column when the user moves
        // it.
        for (int logical = 0; model() && logical < model()->columnCount(); ++logical) {
            const int x = header->sectionViewportPosition(logical);
            const int w = header->sectionSize(logical);
            if (!header->isSectionHidden(logical))
                p.fillRect(QRect(x, 0, w, viewport()->height()), ChainGridModel::ColumnBackground(logical));
        }
    }
    // The stripes' painter has ended by here: a widget takes one active painter at a time, and the
    // base class opens its own.
    QTableView::paintEvent(event);
    if (model() && model()->rowCount() > 0)
        return;
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(viewport()->rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromLatin1(kEmptyHint));
}

void ChainGridView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ChainGridView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        MeasureRows();
}

void ChainGridView::contextMenuEvent(QContextMenuEvent* event)
{
    int column = 0;
    // Mapping from the global position gives viewport coordinates whichever widget received the
    // event. The signal goes out even for row -1.
    const int row = HitTestEx(viewport()->mapFromGlobal(event->globalPos()), column);
    emit contextMenuAt(row, event->globalPos());
}

void ChainGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    int column = 0;
    const int row = HitTestEx(event->position().toPoint(), column);
    if (row >= 0)
        emit rowDoubleClicked(row, event->globalPosition().toPoint());
}

void ChainGridView::mousePressEvent(QMouseEvent* event)
{
    // The base call selects the row before the signal, whose listener may run a menu's event loop.
    QTableView::mousePressEvent(event);
    int column = 0;
    const int row = HitTestEx(event->position().toPoint(), column);
    if (row >= 0 && event->button() == Qt::LeftButton && column == 1)
        emit deviceListClicked(row, event->globalPosition().toPoint());
}

void ChainGridView::scrollContentsBy(int dx, int dy)
{
    // Scrolling takes the focus to the grid.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    QTableView::scrollContentsBy(dx, dy);
}

} // namespace chainwindows
