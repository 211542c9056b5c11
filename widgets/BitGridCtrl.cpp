/*
 * Shows the grid held by a BitGridModel in a scroll area. The model owns titles, cells, fonts and
 * geometry; the control measures the titles with Qt's fonts, has the model lay itself out, sizes
 * the scroll bars to the result and paints. Setters change the model first, then call Relayout
 * where sizes may change, and Redraw, which stays quiet while auto redraw is off. The model's cell
 * rectangles are in content coordinates, so the code here subtracts the scroll offsets. Clicks and
 * Space only emit cellClicked; the context menu changes cells itself.
 */
#include "widgets/BitGridCtrl.h"

#include <algorithm>

#include <QCursor>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include "widgets/AccessibleViews.h"
#include "widgets/QtText.h"

namespace widgets {

namespace {

// The lowest byte is red: 0x0000FF gives (255, 0, 0) and 0xFF0000 gives blue.
QColor FromColour(BitGridModel::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QFont ToFont(const BitGridModel::FontSpec& desc)
{
    QFont font(ToQt(desc.face));
    // Sizes are tenths of a point, so 85 means 8.5; zero or less falls back to 8 points.
    font.setPointSizeF(desc.size > 0 ? desc.size / 10.0 : 8.0);
    font.setWeight(desc.weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

// The symbol font's tick has no code of its own elsewhere.
QString CellCharacters(const BitGridModel::Cell& cell)
{
    if (!cell.text && cell.chars == "\xFC")
        return QString(QChar(0x2713));
    return ToQt(cell.chars);
}

// The model's right and bottom lie just outside, QRect's corner points inside: left 10 and right
// 30 become pixels 10 to 29, 20 wide.
QRect ToRect(const BitGridModel::Rect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

} // namespace

CBitGridCtrl::CBitGridCtrl(QWidget* parent) : QAbstractScrollArea(parent), m_back(palette().color(QPalette::Base))
{
    InstallAccessibleViews();
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(10);
    verticalScrollBar()->setSingleStep(10);
    m_model.RebuildFonts();
    Relayout();
}

bool CBitGridCtrl::CreateFromStatic(QWidget* placeholder, const std::string& className)
{
    if (!placeholder || !placeholder->parentWidget())
        return false;
    setParent(placeholder->parentWidget());
    setGeometry(placeholder->geometry());
    setObjectName(placeholder->objectName());
    setAccessibleName(ToQt(className));
    // The placeholder goes only after its parent, geometry and name are read, and the caller's
    // pointer is dead from here on. setParent has hidden the control, hence the show().
    delete placeholder;
    show();
    return true;
}

bool CBitGridCtrl::InsertColumn(const std::string& title, int position, bool redraw)
{
    m_model.InsertColumn(title, position);
    // Without redraw the layout stays as it was until something calls Relayout, such as
    // SetAutoRedraw(true), which saves measuring all titles for each insertion of a batch.
    if (redraw) {
        Relayout();
        Redraw();
    }
    return true;
}

bool CBitGridCtrl::InsertRow(const std::string& title, int position, bool redraw)
{
    m_model.InsertRow(title, position);
    if (redraw) {
        Relayout();
        Redraw();
    }
    return true;
}

void CBitGridCtrl::DeleteColumn(int column)
{
    if (m_model.DeleteColumn(column)) {
        Relayout();
        Redraw();
    }
}

void CBitGridCtrl::DeleteRow(int row)
{
    if (m_model.DeleteRow(row)) {
        Relayout();
        Redraw();
    }
}

void CBitGridCtrl::DeleteAll()
{
    m_model.DeleteAll();
    Relayout();
    Redraw();
}

bool CBitGridCtrl::SetCellText(int column, int row, const std::string& text)
{
    // No Relayout is needed: it measures titles only, so a cell's text does not change the sizes.
    const bool ok = m_model.SetCellText(column, row, text);
    if (ok)
        Redraw();
    return ok;
}

bool CBitGridCtrl::SetCellBit(int column, int row, char bit)
{
    const bool ok = m_model.SetCellBit(column, row, bit);
    if (ok)
        Redraw();
    return ok;
}

bool CBitGridCtrl::SetCellColor(int column, int row, BitGridModel::Colour colour)
{
    const bool ok = m_model.SetCellColor(column, row, colour);
    if (ok)
        Redraw();
    return ok;
}

void CBitGridCtrl::SetBackColor(const QColor& colour)
{
    m_back = colour;
    Redraw();
}

void CBitGridCtrl::SetFontName(const std::string& name, bool apply)
{
    m_model.fontName = name;
    // With apply false the value is only stored, so several font settings can share one rebuild
    // and layout.
    if (apply)
        ApplyFonts();
}

void CBitGridCtrl::SetFontSize(int tenths, bool apply)
{
    m_model.fontSize = tenths;
    if (apply)
        ApplyFonts();
}

void CBitGridCtrl::SetTextFontName(const std::string& name, bool apply)
{
    m_model.textFontName = name;
    if (apply)
        ApplyFonts();
}

void CBitGridCtrl::SetTextFontSize(int tenths, bool apply)
{
    m_model.textFontSize = tenths;
    if (apply)
        ApplyFonts();
}

void CBitGridCtrl::ApplyFonts()
{
    m_model.RebuildFonts();
    Relayout();
    Redraw();
}

void CBitGridCtrl::SetAutoRedraw(bool on)
{
    m_autoRedraw = on;
    if (!on)
        return;
    // Titles inserted meanwhile without a redraw are laid out now.
    Relayout();
    Redraw();
}

void CBitGridCtrl::Refresh()
{
    ApplyFonts();
    // Redraw inside ApplyFonts does nothing while auto redraw is off; this update repaints
    // regardless.
    viewport()->update();
}

void CBitGridCtrl::Relayout()
{
    const QFontMetrics rowMetrics(ToFont(m_model.RowTitleFont()));
    int widest = 0, tallest = 0;
    for (const std::string& t : m_model.RowTitles()) {
        widest = std::max(widest, rowMetrics.horizontalAdvance(ToQt(t)));
        tallest = std::max(tallest, rowMetrics.height());
    }
    const QFontMetrics columnMetrics(ToFont(m_model.ColumnTitleFont()));
    int columnWidth = 0;
    for (const std::string& t : m_model.ColumnTitles())
        columnWidth = std::max(columnWidth, columnMetrics.horizontalAdvance(ToQt(t) + QStringLiteral("WI")));
    m_model.Layout(widest, tallest, columnWidth);
    UpdateScrollBars();
}

void CBitGridCtrl::UpdateScrollBars()
{
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    horizontalScrollBar()->setRange(0, std::max(0, m_model.ContentWidth() - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_model.ContentHeight() - page.height()));
}

void CBitGridCtrl::Redraw()
{
    if (m_autoRedraw)
        viewport()->update();
}

int CBitGridCtrl::ScrollX() const { return horizontalScrollBar()->value(); }
int CBitGridCtrl::ScrollY() const { return verticalScrollBar()->value(); }

void CBitGridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CBitGridCtrl::scrollContentsBy(int, int) { Redraw(); }

bool CBitGridCtrl::ScrollToCell(int column, int row)
{
    if (!m_model.IsValidCell(column, row))
        return false;
    const BitGridModel::Rect r = m_model.CellRect(column, row);
    // Whole pages on until the cell's near edge is in view.
    const auto scrollTo = [](QScrollBar* bar, int edge) {
        int pos = 0;
        const int page = bar->pageStep();
        // A page of 0 would never move pos or edge, and the loop would not end.
        if (page >= 1)
            while (page < edge && pos + page <= bar->maximum()) {
                // With page 100, edge 250 and maximum 300, pos goes to 100 and 200 while edge
                // falls to 150 and 50; 50 is within the page, so the bar is set to 200.
                pos += page;
                edge -= page;
            }
        bar->setValue(pos);
    };
    scrollTo(horizontalScrollBar(), r.left);
    scrollTo(verticalScrollBar(), r.top);
    // The mouse pointer goes to the cell's lower right corner. ScrollX and ScrollY are read only
    // now, after both bars have moved.
    QCursor::setPos(viewport()->mapToGlobal(QPoint(r.right - ScrollX(), r.bottom - ScrollY())));
    Redraw();
    return true;
}

QString CBitGridCtrl::CellText(int column, int row) const
{
    const BitGridModel::Cell* cell = m_model.CellAt(column, row);
    return cell ? CellCharacters(*cell) : QString();
}

QPoint CBitGridCtrl::CellCentre(int column, int row) const
{
    const BitGridModel::Rect r = m_model.CellRect(column, row);
    return {(r.left + r.right) / 2 - ScrollX(), (r.top + r.bottom) / 2 - ScrollY()};
}

QString CBitGridCtrl::TipTextAt(QPoint client) const
{
    return ToQt(m_model.TipText(client.x(), client.y(), ScrollX(), ScrollY()));
}

bool CBitGridCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = TipTextAt(help->pos());
        // An empty text hides a tip left from another cell. A shown tip lasts 30 seconds at most
        // and goes once the mouse leaves the 7 by 7 square around it, so the next cell can get its
        // own.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), QRect(help->pos() - QPoint(3, 3), QSize(7, 7)), 30000);
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CBitGridCtrl::mousePressEvent(QMouseEvent* event)
{
    if (m_model.m_bReadOnly)
        return;
    const QPoint at = event->position().toPoint();
    const BitGridModel::Hit hit = m_model.HitTest(at.x(), at.y(), ScrollX(), ScrollY());
    if (event->button() == Qt::LeftButton && hit.valid())
        emit cellClicked(hit.column, hit.row);
    if (event->button() == Qt::RightButton && m_model.MenuAt(at.x(), at.y(), ScrollX(), ScrollY()))
        RunMenu(hit.column, hit.row, event->globalPosition().toPoint());
    QAbstractScrollArea::mousePressEvent(event);
}

void CBitGridCtrl::keyPressEvent(QKeyEvent* event)
{
    const int columns = m_model.GetColumnCount(), rows = m_model.GetRowCount();
    // An empty grid has to leave here: std::clamp with an upper bound of -1 below its lower bound
    // of 0 is undefined.
    if (columns == 0 || rows == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    int c = std::clamp(m_focusColumn, 0, columns - 1), r = std::clamp(m_focusRow, 0, rows - 1);
    switch (event->key()) {
    case Qt::Key_Left: c = std::max(0, c - 1); break;
    case Qt::Key_Right: c = std::min(columns - 1, c + 1); break;
    case Qt::Key_Up: r = std::max(0, r - 1); break;
    case Qt::Key_Down: r = std::min(rows - 1, r + 1); break;
    case Qt::Key_Home: c = 0; break;
    case Qt::Key_End: c = columns - 1; break;
    case Qt::Key_Space:
        if (!m_model.m_bReadOnly)
            emit cellClicked(c, r);
        return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    m_focusColumn = c;
    m_focusRow = r;
    // The cell comes into view.
    const BitGridModel::Rect rect = m_model.CellRect(c, r);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const QSize page = viewport()->size();
    // The header's width is kept free in front of the cell: with header 40, cell left 100 and
    // scroll 80, 100 is below 120 and the bar goes to 60, which puts the cell at x = 40. Rows work
    // alike.
    if (rect.left < h->value() + m_model.RowHeaderWidth())
        h->setValue(rect.left - m_model.RowHeaderWidth());
    else if (rect.right > h->value() + page.width())
        h->setValue(rect.right - page.width());
    if (rect.top < v->value() + m_model.ColumnHeaderHeight())
        v->setValue(rect.top - m_model.ColumnHeaderHeight());
    else if (rect.bottom > v->value() + page.height())
        v->setValue(rect.bottom - page.height());
    // Not Redraw: the focus mark has to follow the keys even with auto redraw off.
    viewport()->update();
}

void CBitGridCtrl::RunMenu(int column, int row, QPoint global)
{
    m_popup.Create();
    m_one.Create();
    m_zero.Create();
    // The names must stand in the order of the model's command numbers, since each is paired with
    // SetOneBit + i or SetZeroBit + i: Row has i = 1 in both menus.
    const char* scopes[] = {"Bit", "Row", "Column", "All"};
    for (int i = 0; i < 4; ++i) {
        m_one.AppendItem(0, scopes[i], BitGridModel::SetOneBit + i, -1);
        m_zero.AppendItem(0, scopes[i], BitGridModel::SetZeroBit + i, -1);
    }
    m_popup.AppendItem(6, "Setting", 0, -1);
    m_popup.AppendItem(1, "", 0, -1);
    m_popup.AppendPopup(0, "1(One)", &m_one, -1);
    m_popup.AppendPopup(0, "0(Zero)", &m_zero, -1);
    const int command = m_popup.Track(global, nullptr);
    // ApplyCommand changes the model without going through the setters; turning auto redraw on
    // again does the one layout and repaint for however many cells it touched.
    SetAutoRedraw(false);
    m_model.ApplyCommand(command, column, row);
    SetAutoRedraw(true);
}

void CBitGridCtrl::PaintCell(QPainter& p, int column, int row) const
{
    // Callers must pass an existing column and row, as paintEvent's loops do, because the cell is
    // used as found.
    const BitGridModel::Cell* cell = m_model.CellAt(column, row);
    const QRect r = ToRect(m_model.CellRect(column, row)).translated(-ScrollX(), -ScrollY());
    const bool white = m_model.m_nRegisterStyle >= 0 || m_model.m_nWideStyle >= 0 || m_model.m_nEditStyle >= 0;
    p.setPen(Qt::black);
    p.setBrush(white ? QColor(Qt::white) : QColor(192, 192, 192));
    p.drawRect(r);
    QRect textRect = r;
    if (!white && !cell->text) {
        // A bit cell's white interior, one pixel in from the outline.
        textRect = r.translated(1, 1).adjusted(0, 0, -1, -1);
        // drawRect's outline reaches one pixel past r: for r from 0 to 19 it lies at 0 and 20.
        // White then covers 1 to 18 and leaves a grey line at 19 on the right and bottom.
        p.fillRect(textRect.adjusted(0, 0, -1, -1), Qt::white);
    }
    if (cell->chars.empty())
        return;
    p.setFont(ToFont(cell->text ? m_model.TextFont() : m_model.BitFont()));
    p.setPen(FromColour(cell->colour));
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, CellCharacters(*cell));
}

void CBitGridCtrl::paintEvent(QPaintEvent*)
{
    ++m_paints;
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), m_back);
    const int sx = ScrollX(), sy = ScrollY();
    const int h = m_model.ColumnHeaderHeight();
    const int w = m_model.CellSize();
    const int rhw = m_model.RowHeaderWidth();
    const QSize client = viewport()->size();
    const auto firstRow = m_model.HitTest(rhw + 1, 0, sx, sy);
    const auto firstCol = m_model.HitTest(0, h, sx, sy);
    const auto lastHit = m_model.HitTest(client.width(), client.height(), sx, sy);
    const int row0 = std::max(0, firstRow.row);
    // Slanted headers left of the first visible column can reach into view.
    const int col0 = std::max(0, firstCol.column - 3);
    // When the far corner is past the last cell, as in a window larger than the grid, painting
    // runs to the last row and column.
    const int rowN = lastHit.valid() ? lastHit.row : m_model.GetRowCount() - 1;
    const int colN = lastHit.valid() ? lastHit.column : m_model.GetColumnCount() - 1;

    const QColor grey = palette().color(QPalette::Button);
    const bool slanted = m_model.m_nRegisterStyle < 0 && m_model.m_nWideStyle < 0 && m_model.m_nEditStyle < 0;
    const QFont columnFont = ToFont(m_model.ColumnTitleFont());
    for (int c = col0; c <= colN && c < m_model.GetColumnCount(); ++c) {
        p.setPen(Qt::black);
        p.setBrush(grey);
        const QString title = ToQt(m_model.ColumnTitle(c));
        if (slanted) {
            // Columns advance by w - 1, so neighbours overlap by a pixel. The top is shifted right
            // by h over a height of h, a 45 degree slant: with w 20, h 50 and rhw 60, unscrolled,
            // column 0 spans x 58 to 78 at the bottom and 108 to 128 at the top, and column 1
            // starts at 77.
            const int x = rhw - 2 + c * (w - 1) - sx;
            QPolygon shape({QPoint(x, h - sy), QPoint(x + h, -sy), QPoint(x + w + h, -sy), QPoint(x + w, h - sy)});
            p.drawPolygon(shape);
        } else {
            const int wide = m_model.m_nWideStyle >= 0 ? m_model.m_nWideExtra : 0;
            const int x = rhw - 1 + c * (w - 1 + wide) - sx;
            p.drawRect(x, -sy, w + wide, h);
            p.setPen(Qt::white);
            p.drawLine(x - 1, h - 1 - sy, x - 1, 1 - sy);
            p.setPen(Qt::black);
            p.setFont(columnFont);
            p.drawText(QRect(x, -sy, w + wide, h), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, title);
        }
    }
    const QFont rowFont = ToFont(m_model.RowTitleFont());
    for (int r = row0; r <= rowN; ++r) {
        const QRect header = ToRect(m_model.RowHeaderRect(r)).translated(-sx, -sy);
        p.setPen(Qt::black);
        p.setBrush(grey);
        p.drawRect(header);
        p.setPen(Qt::white);
        p.drawLine(header.left() + 1, header.bottom(), header.left() + 1, header.top() + 1);
        p.drawLine(header.left() + 1, header.top() + 1, header.right(), header.top() + 1);
        p.setPen(Qt::black);
        p.setFont(rowFont);
        const int inset = m_model.m_nEditStyle >= 0 ? 2 : 5;
        p.drawText(header.adjusted(inset, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine, ToQt(m_model.RowTitle(r)));
        for (int c = col0; c <= colN && c < m_model.GetColumnCount(); ++c)
            PaintCell(p, c, r);
    }
    p.setPen(Qt::black);
    p.setBrush(grey);
    // The slanted corner's right side is the left side of column 0's header, from (rhw - 2, h) up
    // to (rhw - 2 + h, 0) before scrolling.
    if (slanted)
        p.drawPolygon(QPolygon({QPoint(-sx, -sy), QPoint(rhw - 2 + h - sx, -sy), QPoint(rhw - 2 - sx, h - sy),
                                QPoint(-sx, h - sy)}));
    else
        p.drawRect(-sx, -sy, rhw - 1, h);
    // A slanted title reaches over its neighbour's header: the titles go
    // on once every header and the corner are drawn.
    if (slanted) {
        p.setFont(columnFont);
        p.setPen(Qt::black);
        // Each title runs along the middle line of its own strip, from just
        // above the cells, so that it never reaches into the next one.
        const QFontMetricsF metrics(columnFont);
        // Puts the text's middle on the line: ascent 12 and descent 4 give a baseline 4 below it,
        // so the text reaches 8 above and 8 below.
        const qreal middle = (metrics.ascent() - metrics.descent()) / 2;
        for (int c = col0; c <= colN && c < m_model.GetColumnCount(); ++c) {
            const int x = rhw - 2 + c * (w - 1) - sx;
            p.save();
            p.translate(x + w / 2.0 + 2, h - 2 - sy);
            // The turn by -45 makes the text climb to the right along the strip. Save and restore
            // keep each title's shift and turn from adding to the next.
            p.rotate(-45);
            p.drawText(QPointF(2, middle), ToQt(m_model.ColumnTitle(c)));
            p.restore();
        }
    }
    // The focus cell may have been deleted since, so it is checked before its rectangle is asked
    // for.
    if (hasFocus() && m_model.IsValidCell(m_focusColumn, m_focusRow)) {
        QPen dotted(Qt::black, 1, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        p.drawRect(ToRect(m_model.CellRect(m_focusColumn, m_focusRow)).translated(-sx, -sy).adjusted(2, 2, -2, -2));
    }
    // The receiver paints last, over all else. The scroll offsets are already passed in for this
    // rectangle, and the painter lives only until paintEvent returns, so a slot must draw during
    // the signal.
    const BitGridModel::Rect corner = m_model.CornerRect(sx, sy);
    const QRect cornerRect = ToRect(corner);
    if (cornerRect.intersects(viewport()->rect()))
        emit cornerPaint(&p, cornerRect);
}

} // namespace widgets
