/*
 * A scrolling table widget that draws the grid a PinGridModel holds and passes clicks back to it.
 * The widget measures the texts, the model works out the sizes from them, and painting and scroll
 * bars then use those sizes, so RecalcLayout has to run before the view is drawn. A press becomes
 * a cell through HitTest and goes to the model's Click or, by way of a popup menu, to its Choose.
 * The functions portLabel and describe supply texts from outside and may be unset.
 */
#include "widgets/PinGrid.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include "widgets/AccessibleViews.h"
#include "widgets/QtText.h"

namespace widgets {

namespace {

using Grid = PinGridModel;

// The cells of the pins the editor does not drive (power, ground, the
// JTAG pins and the like) show the port's name.
bool ShowsPortLabel(int code)
{
    // RecalcLayout, CellText and PaintCell share this range, and LookOf has to give each of these
    // codes a text colour.
    return code >= 5 && code <= 12;
}

struct Look {
    QColor fill; // none: no fill
    QColor text;
};

// How a code is drawn: the letter's colour, or the special cell's fill.
Look LookOf(std::uint8_t code)
{
    // Code 0 has a fill and no text colour, so it shows as a plain green cell. Codes not listed
    // get neither and show the background.
    switch (code) {
    case 0: return {QColor(0, 192, 0), {}};
    case 1: case 17: case 21: case 2: case 13: case 19: return {{}, QColor(0, 128, 0)};
    case 3: case 14: case 20: return {{}, QColor(0, 192, 0)};
    case 15: return {{}, QColor(128, 0, 128)};
    case 16: return {{}, QColor(128, 128, 0)};
    case 4: case 18: case 22: return {{}, QColor(0, 128, 128)};
    case 5: case 9: case 10: case 11: case 12: return {QColor(0, 0, 255), Qt::white};
    case 6: return {QColor(255, 255, 0), Qt::black};
    case 7: return {QColor(255, 0, 0), Qt::white};
    case 8: return {QColor(192, 192, 192), Qt::white};
    default: return {{}, {}};
    }
}

} // namespace

CBsdl::CBsdl(QWidget* parent) : QAbstractScrollArea(parent)
{
    InstallAccessibleViews();
    setObjectName(QStringLiteral("pinGrid"));
    setMouseTracking(true);
    // The viewport receives the mouse moves, so it needs tracking as well; mouseMoveEvent relies
    // on getting them with no button held.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport first, so paintEvent must fill all of it, even with no
    // model.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::WheelFocus);
}

void CBsdl::SetModel(PinGridModel* model)
{
    m_model = model;
    // The label fonts come from the model, so they must be dropped before RecalcLayout, which
    // would otherwise measure with the old ones. A null model leaves an empty view.
    m_fonts = false;
    RecalcLayout();
    viewport()->update();
}

QSize CBsdl::sizeHint() const
{
    if (!m_model || m_model->TotalWidth() <= 0)
        return QAbstractScrollArea::sizeHint();
    // Room for a bar beside the table too, so that neither bar needs the
    // other: the client then holds the whole table.
    const int frame = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {m_model->TotalWidth() + frame + bar, m_model->TotalHeight() + frame + bar};
}

void CBsdl::MakeFonts()
{
    // The fonts are kept until m_fonts is cleared, so a later change to the model's font name or
    // size does not show by itself.
    if (m_fonts)
        return;
    const std::string face = m_model ? m_model->m_strFontName : "Arial";
    const int size = m_model ? m_model->m_nFontSize : 10;
    const auto font = [](const std::string& name, int pixels, QFont::Weight weight) {
        QFont f(ToQt(name));
        f.setPixelSize(std::max(1, pixels));
        f.setWeight(weight);
        return f;
    };
    m_rowFont = font(face, size, QFont::Black);
    m_columnFont = font(face, size, QFont::Bold);
    m_cellFont = font("Arial", 11, QFont::ExtraBold);
    m_fonts = true;
}

void CBsdl::RecalcLayout()
{
    if (!m_model)
        return;
    // Fonts, then measures, then the model's layout, then the bars: each step uses the result of
    // the one before.
    MakeFonts();
    const QFontMetrics rows(m_rowFont), columns(m_columnFont);
    PinGridModel::Measure m;
    for (const std::string& l : m_model->RowLabels())
        m.widestRowLabel = std::max(m.widestRowLabel, rows.horizontalAdvance(ToQt(l)));
    for (const std::string& l : m_model->ColumnLabels())
        m.widestColumnLabel = std::max(m.widestColumnLabel, columns.horizontalAdvance(ToQt(l)));
    m.averageWidth = rows.averageCharWidth();
    m.textHeight = rows.height();
    // Without portLabel such cells stay blank, and widestCellText keeps its initial value.
    if (portLabel) {
        const QFontMetrics cells(m_cellFont);
        for (int r = 0; r < m_model->RowCount(); ++r)
            for (int c = 0; c < m_model->ColumnCount(); ++c)
                if (ShowsPortLabel(m_model->State(c, r)))
                    m.widestCellText = std::max(m.widestCellText, cells.horizontalAdvance(ToQt(portLabel(c, r))));
    }
    m.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m.scrollBarHeight = m.scrollBarWidth;
    m_model->RecalcLayout(m);
    UpdateScrollBars();
}

void CBsdl::UpdateScrollBars()
{
    if (!m_model)
        return;
    const QSize client = viewport()->size();
    const auto set = [](QScrollBar* bar, int total, int page, int step) {
        // A bar's greatest value is the part that does not fit: a table 500 wide in a client of
        // 300 scrolls from 0 to 200, and one that fits gets an empty range.
        bar->setRange(0, std::max(0, total - page));
        bar->setPageStep(page);
        bar->setSingleStep(std::max(1, step));
        // Every layout, one after a resize included, puts the view back at the top left.
        bar->setValue(0);
    };
    set(horizontalScrollBar(), m_model->TotalWidth(), client.width(), m_model->CellWidth());
    set(verticalScrollBar(), m_model->TotalHeight(), client.height(), m_model->CellWidth());
}

QPoint CBsdl::CellCentre(int column, int row) const
{
    if (!m_model)
        return {};
    // Client coordinates, with the scroll offset taken off: label width 40, cell width 16 and
    // offset 10 put the centre of column 2 at 40 + 32 + 8 - 10 = 70. The indices are not checked,
    // and the point may lie out of view.
    return {m_model->LabelWidth() + column * m_model->CellWidth() + m_model->CellWidth() / 2 -
                horizontalScrollBar()->value(),
            m_model->HeaderHeight() + row * m_model->RowPitch() + m_model->RowPitch() / 2 -
                verticalScrollBar()->value()};
}

QString CBsdl::CellText(int column, int row) const
{
    if (!m_model || column < 0 || row < 0 || column >= m_model->ColumnCount() || row >= m_model->RowCount())
        return {};
    const std::uint8_t code = m_model->State(column, row);
    // Chooses between port name and letter as PaintCell does. An unset std::function throws when
    // called, hence the test.
    if (ShowsPortLabel(code))
        return portLabel ? ToQt(portLabel(column, row)) : QString();
    return ToQt(PinGridModel::Shown(code));
}

QString CBsdl::TipTextAt(QPoint client) const
{
    if (!m_model || !describe)
        return {};
    const PinGridModel::Hit hit =
        m_model->HitTest(client.x(), client.y(), horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (!hit.valid())
        return {};
    // The tooltip holds at most 79 characters.
    return ToQt(describe(hit.column, hit.row).substr(0, 79));
}

void CBsdl::PaintCell(QPainter& p, int column, int row, const QRect& r) const
{
    const std::uint8_t code = m_model->State(column, row);
    // Keeps the fill off the grid lines. paintEvent draws the frame at x and x + width, so a cell
    // at 100 that is 16 wide is filled from 101 to 115.
    const QRect inner = r.adjusted(1, 1, 0, 0);
    const PinGridModel::Kind kind = PinGridModel::KindOf(code);
    if (kind == PinGridModel::Kind::PairPositive || kind == PinGridModel::Kind::PairNegative) {
        // Split by the diagonal from the top right to the bottom left.
        const bool negative = kind == PinGridModel::Kind::PairNegative;
        QPainterPath upper, lower;
        upper.moveTo(inner.topLeft());
        upper.lineTo(inner.topRight());
        upper.lineTo(inner.bottomLeft());
        upper.closeSubpath();
        lower.moveTo(inner.topRight());
        lower.lineTo(inner.bottomRight());
        lower.lineTo(inner.bottomLeft());
        lower.closeSubpath();
        p.fillPath(upper, negative ? QColor(Qt::black) : QColor(255, 0, 0));
        p.fillPath(lower, negative ? QColor(255, 0, 0) : QColor(Qt::black));
        p.setPen(Qt::white);
        p.drawText(inner.adjusted(14, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, ToQt(PinGridModel::Shown(code)));
        return;
    }
    const Look look = LookOf(code);
    if (look.fill.isValid())
        p.fillRect(inner, look.fill);
    if (ShowsPortLabel(code)) {
        p.setPen(look.text);
        const std::string label = portLabel ? portLabel(column, row) : std::string();
        p.drawText(inner.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, ToQt(label));
        return;
    }
    if (look.text.isValid()) {
        p.setPen(look.text);
        p.drawText(inner.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, ToQt(PinGridModel::Shown(code)));
    }
}

void CBsdl::paintEvent(QPaintEvent*)
{
    ++m_paints;
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.fillRect(viewport()->rect(), isEnabled() ? pal.base() : pal.button());
    if (!m_model)
        return;
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int lw = m_model->LabelWidth(), hh = m_model->HeaderHeight(), cw = m_model->CellWidth();
    const int rp = m_model->RowPitch();
    const int columns = m_model->ColumnCount(), rows = m_model->RowCount();
    p.setPen(QPen(pal.text().color(), 1));
    // Only what is in view: from the cell under the client's corner on.
    const int firstColumn = std::max(0, (sx - hh) / std::max(1, cw) - 1);
    // Counted without taking off the label width, so it may run past the right edge but does not
    // stop short of it. With no columns the result is -1 and the loops do not run.
    const int lastColumn = std::min(columns - 1, (sx + viewport()->width()) / std::max(1, cw));
    const int firstRow = std::max(0, sy / std::max(1, rp) - 1);
    const int lastRow = std::min(rows - 1, (sy + viewport()->height()) / std::max(1, rp));
    p.setFont(m_columnFont);
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const int x = lw + c * cw - sx;
        // Runs hh across and hh up, which is 45 degrees and matches the slope of the label text.
        p.drawLine(x, hh - sy, x + hh, -sy);
        p.save();
        // Moves the origin to the foot of the label and turns it so that the text climbs to the
        // right; restore undoes both for the next column.
        p.translate(x + cw / 2 + 2, hh - sy - 2);
        p.rotate(-45);
        p.drawText(QPointF(0, 0), ToQt(m_model->GetColumnLabel(c)));
        p.restore();
    }
    p.setFont(m_rowFont);
    for (int r = firstRow; r <= lastRow; ++r) {
        const int y = hh + r * rp - sy;
        p.drawText(QRect(4 - sx, y, lw - 6, rp), Qt::AlignLeft | Qt::AlignVCenter, ToQt(m_model->GetRowLabel(r)));
    }
    p.setFont(m_cellFont);
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const QRect cell(lw + c * cw - sx, hh + r * rp - sy, cw, rp);
            PaintCell(p, c, r, cell);
            // PaintCell may have changed the pen, so the grid's pen is set again for each frame.
            p.setPen(QPen(pal.text().color(), 1));
            p.drawRect(cell);
        }
}

void CBsdl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout();
}

void CBsdl::mousePressEvent(QMouseEvent* event)
{
    if (!m_model)
        return;
    const QPoint at = event->position().toPoint();
    const PinGridModel::Hit hit =
        m_model->HitTest(at.x(), at.y(), horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (event->button() == Qt::RightButton) {
        if (hit.valid())
            RunMenu(hit.column, hit.row, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || !hit.valid())
        return;
    // The result of Click decides whether the view repaints and signals; on false nothing happens.
    if (m_model->Click(hit.column, hit.row)) {
        viewport()->update();
        emit clicked();
    }
}

void CBsdl::RunMenu(int column, int row, QPoint global)
{
    const std::optional<PinGridModel::Menu> menu = m_model->MenuFor(column, row);
    if (!menu)
        return;
    // The assignment destroys the old menu before its submenus are cleared, as that menu was given
    // plain pointers to them.
    m_menu = std::make_unique<CFlatPopupMenu>();
    m_subMenus.clear();
    m_menu->Create();
    const std::string title = describe ? describe(column, row) : std::string();
    m_menu->AppendItem(2 | 4, title, 0, -1);
    m_menu->AppendItem(1, "", 0, -1);
    // Commands 1 and up stand for the entries by their place.
    if (menu->pairMenu) {
        for (std::size_t i = 0; i < menu->entries.size(); ++i)
            m_menu->AppendItem(0, menu->entries[i].text, static_cast<int>(i) + 1, -1);
    } else {
        for (std::size_t s = 0; s < menu->subMenus.size(); ++s) {
            auto sub = std::make_unique<CFlatPopupMenu>();
            sub->Create();
            // Submenu s holds commands 2s + 1 and 2s + 2, so submenu 1 has 3 and 4, which pick
            // entries 2 and 3. The entries must therefore come in pairs, All before Bit, in the
            // order of the submenus.
            sub->AppendItem(0, "All", static_cast<int>(2 * s) + 1, -1);
            sub->AppendItem(0, "Bit", static_cast<int>(2 * s) + 2, -1);
            m_menu->AppendPopup(0, menu->subMenus[s], sub.get(), -1);
            // AppendPopup gets a plain pointer, so the submenu is kept here to live through Track.
            m_subMenus.push_back(std::move(sub));
        }
    }
    const int chosen = m_menu->Track(global, this);
    // A result outside the entries, such as 0, changes nothing.
    if (chosen >= 1 && chosen <= static_cast<int>(menu->entries.size())) {
        m_model->Choose(column, row, menu->entries[static_cast<std::size_t>(chosen - 1)]);
        viewport()->update();
        emit clicked();
    }
}

void CBsdl::mouseMoveEvent(QMouseEvent* event)
{
    // Pointing at the grid is enough to take the keyboard focus, without a click.
    setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CBsdl::wheelEvent(QWheelEvent* event)
{
    const bool sideways = event->modifiers() == Qt::ControlModifier;
    QScrollBar* bar = sideways ? horizontalScrollBar() : verticalScrollBar();
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // One step for each event, however large the turn. A negative delta moves down or right, and
    // the bar keeps the value within its range.
    bar->setValue(bar->value() + (delta < 0 ? 1 : -1) * bar->singleStep());
    event->accept();
}

void CBsdl::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        viewport()->update();
}

bool CBsdl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The viewport's events arrive here, so the help position is already in the client
        // coordinates TipTextAt expects. An empty text hides a tip left from another cell.
        const QString tip = TipTextAt(help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CBsdl::scrollContentsBy(int, int)
{
    // paintEvent reads the bars' values itself, so a full repaint is all that scrolling needs.
    viewport()->update();
}

} // namespace widgets
