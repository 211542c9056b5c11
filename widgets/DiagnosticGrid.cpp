/*
 * Shows a DiagnosticsTable as a scrolling grid: the table holds texts, marks and geometry, while
 * the widget supplies font measurements, scroll bars and painting. Rows and columns go in first,
 * then RecalcLayout must run, directly or through a redraw argument; until then just the
 * background is painted. Drawing uses coordinates of the whole table, shifted by the two scroll
 * bar values. Scrolling changes those values and repaints the viewport from the table.
 */
#include "widgets/DiagnosticGrid.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "widgets/AccessibleViews.h"
#include "widgets/QtText.h"

namespace widgets {

CDiagnostic::CDiagnostic(QWidget* parent) : QAbstractScrollArea(parent)
{
    InstallAccessibleViews();
    setObjectName(QStringLiteral("diagnostic"));
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    // paintEvent fills the whole viewport itself, so Qt need not clear it first. A handler that
    // left a part unpainted would show stale pixels there.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Bars that are permanently shown keep the viewport's size independent of the table's, so
    // setting their ranges cannot cause a resize and a further round of layout.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Runs at the first layout and keeps its result. paintEvent uses the fonts only once m_laidOut is
// set, so they exist by then.
void CDiagnostic::MakeFonts()
{
    if (m_fonts)
        return;
    const auto font = [](int pixels, QFont::Weight weight) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(pixels);
        f.setWeight(weight);
        return f;
    };
    m_bold = font(12, QFont::ExtraBold);
    m_normal = font(12, QFont::Normal);
    m_title = font(10, QFont::ExtraBold);
    m_mark = font(14, QFont::Black);
    m_fonts = true;
}

void CDiagnostic::AddColumn(const std::string& title, bool redraw)
{
    m_table.AddColumn(title);
    // When many items are added, passing true for the last one alone saves measuring the table
    // each time. Items added without it are not measured until the next layout.
    if (redraw) {
        RecalcLayout();
        viewport()->update();
    }
}

void CDiagnostic::AddRow(const std::string& text, bool redraw)
{
    m_table.AddRow(text);
    if (redraw) {
        RecalcLayout();
        viewport()->update();
    }
}

void CDiagnostic::RecalcLayout()
{
    MakeFonts();
    const QFontMetrics bold(m_bold);
    const QFontMetrics title(m_title);
    DiagnosticsTable::Measure m;
    m.textHeight = bold.height();
    m.averageWidth = bold.averageCharWidth();
    // Both lambdas own copies of their metrics and so stay valid after this function returns.
    m.boldWidth = [bold](const std::string& t) { return bold.horizontalAdvance(ToQt(t)); };
    m.titleWidth = [title](const std::string& t) { return title.horizontalAdvance(ToQt(t)); };
    m.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m.scrollBarHeight = m.scrollBarWidth;
    m_table.RecalcLayout(m);
    // From here on painting, resizing and sizeHint rely on the table's geometry.
    m_laidOut = true;
    UpdateScrollBars();
}

QSize CDiagnostic::sizeHint() const
{
    if (!m_laidOut)
        return QAbstractScrollArea::sizeHint();
    // The bars always take their room beside the client, which holds the
    // table's total (its own share for the bars included).
    const int frame = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {m_table.TotalWidth() + frame + bar, m_table.TotalHeight() + frame + bar};
}

void CDiagnostic::UpdateScrollBars()
{
    const QSize client = viewport()->size();
    // A total of 500 on a page of 300 gives the range 0 to 200, whose last position shows the
    // table's end; a total of 250 gives 0 to 0.
    const auto set = [](QScrollBar* bar, int total, int page) {
        // A grid that fits leaves its bar there but disabled.
        bar->setRange(0, std::max(0, total - page));
        bar->setPageStep(page);
        // UpdateScrollBars also runs on each resize, so resizing a laid out grid takes it back to
        // its start.
        bar->setValue(0);
        bar->setEnabled(total > page);
    };
    set(horizontalScrollBar(), m_table.TotalWidth(), client.width());
    set(verticalScrollBar(), m_table.TotalHeight(), client.height());
    // One step is one cell; the lower limit of 1 keeps the bars movable for a cell size of 0.
    horizontalScrollBar()->setSingleStep(std::max(1, m_table.CellSize()));
    verticalScrollBar()->setSingleStep(std::max(1, m_table.CellSize()));
}

void CDiagnostic::ToggleCell(int column, int row)
{
    if (m_table.ToggleCell(column, row))
        viewport()->update();
}

void CDiagnostic::MarkCell(int column, int row)
{
    if (m_table.MarkCell(column, row))
        viewport()->update();
}

std::string CDiagnostic::GetCellLabel(int x, int y) const
{
    return m_table.GetCellLabel(x, y, horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// With cells of 20 pixels, CellsLeft at 400 and no scrolling, column 2 has its middle at 400 + 40
// + 10 = 450. Indexes are not checked, and a cell scrolled out of view gives a point outside the
// viewport.
QPoint CDiagnostic::CellCentre(int column, int row) const
{
    const int c = m_table.CellSize();
    return {m_table.CellsLeft() + column * c + c / 2 - horizontalScrollBar()->value(),
            m_table.GridTop() + row * c + c / 2 - verticalScrollBar()->value()};
}

void CDiagnostic::paintEvent(QPaintEvent*)
{
    ++m_paints;
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.fillRect(viewport()->rect(), isEnabled() ? pal.base() : pal.button());
    if (!m_laidOut)
        return;
    const int sx = horizontalScrollBar()->value();
    const int sy = verticalScrollBar()->value();
    const int w = m_table.TextColumnWidth();
    const int c = m_table.CellSize();
    const int g = m_table.GridTop();
    const int x0 = m_table.CellsLeft();
    const int columns = m_table.ColumnCount();
    const int rows = m_table.RowCount();
    const int h = m_table.HeaderHeight();
    // The shift must follow the background fill, which is in viewport coordinates; all drawing
    // after it is in table coordinates.
    p.translate(-sx, -sy);
    p.setPen(QPen(pal.text().color(), 1));
    const DiagnosticsTable::Range range = m_table.Visible(viewport()->width(), viewport()->height(), sx, sy);

    // Titles rise at 45 degrees between slanted separators.
    p.setFont(m_title);
    if (columns > 0)
        p.drawLine(x0 + h, 0, x0 + c * columns + h, 0);
    // The loop goes one column past the last visible one, which draws the separator that closes
    // it. At i == columns there is a line but no title, and the break keeps the index inside
    // ColumnTitles.
    for (int i = range.firstColumn; i <= range.lastColumn + 1 && i <= columns; ++i) {
        p.drawLine(x0 + i * c, g, x0 + i * c + h, 0);
        if (i >= columns)
            break;
        p.save();
        // The origin moves to the foot of the column's right separator, so the turned text climbs
        // along that line, 3 pixels off it.
        p.translate(x0 + (i + 1) * c + 1, g);
        p.rotate(-45);
        p.drawText(QPointF(2, -3), ToQt(m_table.ColumnTitles()[static_cast<std::size_t>(i)]));
        p.restore();
    }
    // Rows: a line above each, the four texts, row 0 in bold.
    const int xs[] = {5, w + 5, 2 * w + 10, 3 * w + 15};
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        const int y = g + r * c;
        p.drawLine(0, y, x0 + c * columns, y);
        p.setFont(r == 0 ? m_bold : m_normal);
        // drawText wants the baseline, hence the ascent added to the row's top.
        const QFontMetrics fm(p.font());
        for (int t = 0; t < 4; ++t)
            p.drawText(QPointF(xs[t], y + 5 + fm.ascent()), ToQt(m_table.Text(t, r)));
    }
    const int bottom = g + c * rows + 5;
    p.drawLine(0, bottom, x0 + c * columns, bottom);
    // Each of the first four lines stands 5 pixels left of a text: with w = 100 the lines are at
    // 0, 100, 205 and 310, the texts at 5, 105, 210 and 315. A change here has to be matched in
    // xs.
    for (int x : {0, w, 2 * w + 5, 3 * w + 10, x0, x0 + c * columns})
        p.drawLine(x, g, x, bottom);
    // The inner cell borders span row 0 alone.
    for (int i = 1; i < columns; ++i)
        p.drawLine(x0 + i * c, g, x0 + i * c, g + c);
    // Marks in red.
    p.setFont(m_mark);
    p.setPen(QColor(255, 0, 0));
    const QFontMetrics mark(m_mark);
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int col = range.firstColumn; col <= range.lastColumn; ++col)
            if (m_table.IsCellMarked(col, r))
                p.drawText(QPointF(x0 + col * c + 5, g + r * c + 5 + mark.ascent() - 4), QStringLiteral("?"));
}

void CDiagnostic::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_laidOut)
        UpdateScrollBars();
}

void CDiagnostic::wheelEvent(QWheelEvent* event)
{
    // Ctrl alone turns the wheel sideways; any turn is one line.
    const bool sideways = event->modifiers() == Qt::ControlModifier;
    QScrollBar* bar = sideways ? horizontalScrollBar() : verticalScrollBar();
    // When y is 0 the turn arrived as a sideways one, and its x delta gives the direction.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    bar->setValue(bar->value() + (delta < 0 ? 1 : -1) * bar->singleStep());
    event->accept();
}

void CDiagnostic::mouseMoveEvent(QMouseEvent* event)
{
    // The wheel reaches the grid under the pointer.
    setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CDiagnostic::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // The background depends on isEnabled, so the viewport has to be redrawn.
    if (event->type() == QEvent::EnabledChange)
        viewport()->update();
}

// The base class calls this when a bar's value changes. Since paintEvent reads both bars anew, a
// plain repaint is enough.
void CDiagnostic::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace widgets
