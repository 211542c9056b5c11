/*
 * Shows a text document in a scrolling window and turns keys, mouse, scroll bars and print
 * commands into calls on the text editor member. The editor holds cursor, anchor, selection and
 * scroll offsets, and reports back through the port methods, which repaint, set the bars and emit
 * the signals. Measure turns font and window size into a grid of whole cells that painting, hit
 * testing and the editor's screen size share, so it runs again whenever font, margin or window
 * size changes. The editing view at the end adds typed characters, Replace and dropped text.
 */
#include "widgets/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDrag>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "widgets/AccessibleViews.h"
#include "widgets/PaintedPictures.h"
#include "widgets/Printing.h"
#include "widgets/QtText.h"
#include "widgets/models/WidgetHost.h"

namespace widgets {

namespace {

constexpr int kAutoScrollMs = 100;

} // namespace

std::string ToClipboardText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a carriage return directly before a line feed goes: "a\r\nb" becomes "a\nb", while
        // one standing alone stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

std::string FromClipboardText(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line feed that already has its carriage return is left alone, so text with complete
        // line ends comes through unchanged; "\n\n" becomes "\r\n\r\n".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

CTextView::CTextView(WidgetHost& host, const std::string& profilePrefix, QWidget* parent)
    : QAbstractScrollArea(parent), m_host(host), m_prefix(profilePrefix), m_editor(*this)
{
    InstallAccessibleViews();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    // The viewport is not filled beforehand because painting covers each requested row in full,
    // margin and rest of the line included; filling first would only add flicker.
    viewport()->setAutoFillBackground(false);
    // Moves without a button held are needed too, for the pointer's shape over the margin and over
    // selected text.
    viewport()->setMouseTracking(true);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollBarAction(Qt::Vertical, action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollBarAction(Qt::Horizontal, action); });
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The keys are stored as key and modifiers in one number, the same form CommandOfKey looks up.
    // Only the first stroke of a sequence counts, and an entry Qt cannot read is left out.
    for (const TextKey& k : EditorKeyTable()) {
        const QKeySequence sequence(QString::fromLatin1(k.key), QKeySequence::PortableText);
        if (!sequence.isEmpty())
            m_keys.insert(sequence[0].toCombined(), k.command);
    }
    // Comes last because it needs the font chosen above.
    Measure();
}

void CTextView::NoteSelection()
{
    TextPos from, to;
    m_editor.GetOrderedSelection(from, to);
    if (from == to)
        from = to = TextPos{}; // where an empty selection lies is no change
    if (from == m_toldFrom && to == m_toldTo)
        return;
    // copyAvailable is sent only when a selection appears or goes, selectionChanged also when its
    // ends move.
    const bool had = !(m_toldFrom == m_toldTo), has = !(from == to);
    // Stored before the signals go out, so that a slot that leads back here compares with the new
    // ends and does not send the same news twice.
    m_toldFrom = from;
    m_toldTo = to;
    emit selectionChanged(has);
    if (has != had)
        emit copyAvailable(has);
}

CTextView::~CTextView()
{
    // Nobody is told of a window going away.
    blockSignals(true);
    // Done while this object's port methods still exist, since the editor reports to them.
    m_editor.BindBuffer(nullptr);
}

void CTextView::BindBuffer(CTextBuffer* buffer)
{
    // A null buffer means the view looks for its own. The grid is measured before FitScroll, which
    // needs the new screen size.
    m_editor.BindBuffer(buffer ? buffer : FindOwnBuffer());
    Measure();
    m_editor.FitScroll();
    emit stateChanged();
}

void CTextView::ShowMargin(bool shown)
{
    // A hidden margin still leaves one pixel, so the text never touches the window's edge.
    m_margin = shown ? kMargin : 1;
    Measure();
    m_editor.FitScroll();
    viewport()->update();
}

void CTextView::SetBaseFont(const QFont& font)
{
    m_font = font;
    Measure();
    m_editor.FitScroll();
    viewport()->update();
}

void CTextView::Measure()
{
    // Every cell a whole number of pixels wide, so that text drawn in one
    // piece ends where its cells do.
    QFont plain = m_font;
    // Spacing added by an earlier call is cleared first, so that the font's natural advance is the
    // one rounded.
    plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // The mean of 64 characters keeps the fraction of a pixel that a single rounded width would
    // lose.
    const qreal advance = QFontMetricsF(plain).horizontalAdvance(QString(64, QLatin1Char('X'))) / 64;
    // The small allowance absorbs rounding noise: 8.0004 stays 8 instead of becoming 9. The lower
    // limit of 1 keeps later divisions by the width from dividing by zero.
    const qreal whole = std::max(std::ceil(advance - 0.001), 1.0);
    m_font = plain;
    // An advance of 7.2 becomes a cell of 8, and the missing 0.8 is added as letter spacing.
    if (whole - advance > 0.001)
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, whole - advance);
    const QFontMetrics fm(m_font);
    m_charWidth = static_cast<int>(whole);
    m_lineHeight = std::max(fm.height(), 1);
    // Only whole lines and columns count: a viewport 200 high with lines of 16 holds 12, although
    // a part of a thirteenth is painted.
    m_editor.SetScreen(viewport()->height() / m_lineHeight, (viewport()->width() - m_margin) / m_charWidth);
}

QColor CTextView::ColorOf(int index)
{
    // The first four indexes follow the palette and are read anew on each call; the others are
    // fixed, and an unknown index gives red.
    const QPalette p = QApplication::palette();
    switch (index) {
    case 0:
    case 1: return p.color(QPalette::Base);
    case 2: return p.color(QPalette::Text);
    case 3: return p.color(QPalette::Button);
    case 4: return QColor(0, 0, 0);
    case 5: return QColor(255, 255, 255);
    case 6: return QColor(0, 0, 255);
    case 7: return QColor(128, 128, 128);
    case 8: return QColor(128, 0, 0);
    case 9: return QColor(0, 0, 0);
    case 10: return QColor(255, 0, 0);
    case 11: return QColor(0, 128, 192);
    default: return QColor(255, 0, 0);
    }
}

bool CTextView::LineColorsOf(int line, QColor& background, QColor& text) const
{
    // On false the two colours stay untouched, so callers may use them only after true.
    if (!(m_editor.GetLineFlags(line) & kBreakpointMark))
        return false;
    background = QColor(0, 128, 128);
    text = QColor(255, 255, 255);
    return true;
}

QPoint CTextView::PositionToPoint(TextPos p) const
{
    // Characters and columns differ once a line holds a tab, so the character is turned into a
    // column first. The point may lie outside the viewport when the position is scrolled away.
    const int column = m_editor.ColumnOfChar(p.line, p.ch);
    return QPoint((column - m_editor.FirstColumn()) * m_charWidth + m_margin,
                  (p.line - m_editor.TopLine()) * m_lineHeight);
}

TextPos CTextView::PointToPosition(QPoint point) const
{
    // A point below the text gives the last line, so a click in the empty area still finds a
    // position.
    const int line = std::clamp(point.y() / m_lineHeight + m_editor.TopLine(), 0, m_editor.GetLineCount() - 1);
    const int column = std::max((point.x() - m_margin) / m_charWidth + m_editor.FirstColumn(), 0);
    return TextPos{m_editor.CharAtColumn(line, column), line};
}

TextPos CTextView::NudgedPosition(QPoint point) const
{
    // Half a cell to the right makes the nearer gap between characters win: in a cell 8 wide, a
    // click at pixel 5 becomes 9 and lands behind the character, one at 3 stays before it.
    return PointToPosition(point + QPoint(m_charWidth / 2, 0));
}

// --- painting ---

void CTextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setFont(m_font);
    // Only the rows and columns the update asks for: a caret's blink paints
    // the caret's cell alone.
    const QRect area = event->rect();
    ++m_tally.paints;
    m_tally.lastRect = area;
    const int firstRow = std::max(area.top(), 0) / m_lineHeight;
    const int lastRow = std::min(area.bottom(), viewport()->height() - 1) / m_lineHeight;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int line = m_editor.TopLine() + row;
        // Rows below the last line are passed as line -1 and painted empty.
        PaintRow(painter, row, line < m_editor.GetLineCount() ? line : -1, area);
    }
    const TextPos cursor = m_editor.GetCursorPos();
    // A caret left of the first visible column would be painted into the margin, so it is left
    // out. While text is dragged over the view only the grey drop caret shows.
    const bool showCaret = m_hasFocus && m_caretOn && !m_dropCaretShown &&
                           m_editor.ColumnOfChar(cursor.line, cursor.ch) >= m_editor.FirstColumn();
    if (showCaret) {
        const QPoint at = PositionToPoint(cursor);
        painter.fillRect(QRect(at.x(), at.y(), 2, m_lineHeight), ColorOfIndex(2));
    }
    // This one does not ask for the focus, since the drag may come from another window.
    if (m_dropCaretShown && m_editor.ColumnOfChar(m_dropPos.line, m_dropPos.ch) >= m_editor.FirstColumn()) {
        const QPoint at = PositionToPoint(m_dropPos);
        painter.fillRect(QRect(at.x(), at.y(), 2, m_lineHeight), QColor(128, 128, 128));
    }
}

void CTextView::PaintMargin(QPainter& painter, const QRect& rect, int line)
{
    if (!MarginShown()) {
        painter.fillRect(rect, ColorOfIndex(1));
        return;
    }
    painter.fillRect(rect, ColorOfIndex(3));
    if (line < 0)
        return;
    // A negative image number means that the line's flags have no picture. The picture is placed
    // as 16 high: in a row of 20 it starts 2 pixels down.
    const int image = MarginImageOf(m_editor.GetLineFlags(line));
    if (image >= 0)
        painter.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - 16) / 2,
                           MarginPicture(image, devicePixelRatioF()));
}

void CTextView::PaintRow(QPainter& painter, int row, int line, const QRect& area)
{
    ++m_tally.rows;
    const int y = row * m_lineHeight;
    const int width = viewport()->width();
    if (area.left() < m_margin)
        PaintMargin(painter, QRect(0, y, m_margin, m_lineHeight), line);
    const QRect text(m_margin, y, std::max(width - m_margin, 0), m_lineHeight);
    if (line < 0) {
        painter.fillRect(text, ColorOfIndex(0));
        return;
    }
    painter.save();
    // A line scrolled to the right begins left of the text area; the clip keeps its pieces out of
    // the margin.
    painter.setClipRect(text);
    QColor ownBack, ownText;
    const bool own = LineColorsOf(line, ownBack, ownText);
    const QColor rest = own ? ownBack : ColorOfIndex(0);
    const bool showSelection = m_hasFocus || m_editor.SelectionWithoutFocus();
    const LineLayout& layout = m_editor.Layout(line);
    const int first = m_editor.FirstColumn();
    // The screen columns the update reaches into, and the pieces in them.
    const int fromColumn = first + std::max(area.left() - m_margin, 0) / m_charWidth;
    // The end is exclusive, and the extra one takes in a column the update touches only in part.
    const int toColumn = first + std::max(area.right() + 1 - m_margin, 0) / m_charWidth + 1;
    // Only the pieces that reach into these columns are painted, which keeps a caret's blink cheap
    // on a very long line.
    const auto [from, end] = TextEditor::PiecesInColumns(layout, fromColumn, toColumn);
    const QColor* textColour = own ? &ownText : nullptr;
    const QColor back = own ? ownBack : ColorOfIndex(1);
    for (std::size_t i = from; i < end; ++i) {
        const LinePiece& piece = layout.pieces[i];
        PaintSegment(painter, line, piece.start, layout.EndOf(i), piece.column, piece.color, textColour, back, text);
    }
    // The first free pixel behind the text. When the whole line is scrolled out to the left the
    // result would fall before the margin, so it is held there.
    int x = std::max(m_margin + m_charWidth * (layout.columns - first), m_margin);
    // A selection that runs on past the line's end shows one more cell, so that a selected line
    // break, or a selected empty line, can be seen.
    if (showSelection && m_editor.InSelection(TextPos{layout.length, line})) {
        painter.fillRect(QRect(x, y, m_charWidth, m_lineHeight), ColorOfIndex(4));
        x += m_charWidth;
    }
    if (x < width)
        painter.fillRect(QRect(x, y, width - x, m_lineHeight), rest);
    painter.restore();
}

void CTextView::PaintSegment(QPainter& painter, int line, int from, int to, int column, int color,
                             const QColor* ownText, const QColor& back, const QRect& clip)
{
    TextPos s, e;
    m_editor.GetOrderedSelection(s, e);
    // Without a selection on this line both limits stay at INT_MAX, so the first part takes
    // everything and the other two come out empty.
    int a = INT_MAX, b = INT_MAX;
    const bool showSelection = m_hasFocus || m_editor.SelectionWithoutFocus();
    if (showSelection && !(s == e) && line >= s.line && line <= e.line) {
        a = line == s.line ? s.ch : 0;
        b = line == e.line ? e.ch : INT_MAX;
    }
    const QFontMetrics fm(m_font);
    // The segment is cut at the selection's ends: characters 0 to 10 with 3 to 6 selected give 0
    // to 3, 3 to 6 and 6 to 10, and only the middle part is marked.
    const struct Part {
        int from, to;
        bool selected;
    } parts[3] = {{from, std::min(to, a), false}, {std::max(from, a), std::min(to, b), true}, {std::max(from, b), to, false}};
    int x = m_margin + (column - m_editor.FirstColumn()) * m_charWidth;
    for (const Part& p : parts) {
        if (p.to <= p.from)
            continue;
        // Expanded from the column where the part starts, because a tab's width depends on it;
        // column therefore moves on with each part.
        const std::string expanded = m_editor.ExpandedAt(line, p.from, p.to - p.from, column);
        m_tally.charsLaidOut += p.to - p.from;
        const int w = static_cast<int>(expanded.size()) * m_charWidth;
        if (x + w > clip.left() && x < clip.right() + 1) {
            painter.fillRect(QRect(x, clip.top(), w, m_lineHeight), p.selected ? ColorOfIndex(4) : back);
            painter.setPen(p.selected ? ColorOfIndex(5) : ownText ? *ownText : ColorOfIndex(color));
            // Cells left of the clip are not drawn. Scrolled by 100 columns of 8 pixels, x lies
            // 800 before the text area and 100 characters are skipped.
            const int skip = std::max(0, (clip.left() - x) / m_charWidth);
            // The two extra cells cover the one cut by the right edge and the rounding of the
            // division.
            const int shown = std::min(static_cast<int>(expanded.size()) - skip, (clip.right() - x) / m_charWidth + 2);
            if (shown > 0)
                painter.drawText(x + skip * m_charWidth, clip.top() + fm.ascent(),
                                 ToQt(expanded.substr(static_cast<std::size_t>(skip), static_cast<std::size_t>(shown))));
        }
        // Parts outside the clip are not painted but still move x, or the next part would stand in
        // the wrong place.
        x += w;
        column += static_cast<int>(expanded.size());
    }
}

// --- the port ---

void CTextView::RepaintLines(int first, int last)
{
    const int top = m_editor.TopLine();
    const int y0 = std::max((first - top) * m_lineHeight, 0);
    // A negative last line means down to the window's bottom, for changes that move all the lines
    // below.
    const int y1 = last < 0 ? viewport()->height() : (last - top + 1) * m_lineHeight;
    if (y1 <= 0 || y0 >= viewport()->height())
        return;
    viewport()->update(QRect(0, y0, viewport()->width(), y1 - y0));
}

void CTextView::ScrollPositionChanged()
{
    // Setting a bar calls scrollContentsBy, which would send the bar's value back to the editor.
    // The editor may stand past the bar's maximum, and the flag keeps that offset from being cut
    // down.
    m_syncing = true;
    verticalScrollBar()->setValue(m_editor.TopLine());
    horizontalScrollBar()->setValue(m_editor.FirstColumn());
    m_syncing = false;
    viewport()->update();
}

void CTextView::ScrollRangesChanged()
{
    UpdateScrollBars();
}

void CTextView::UpdateScrollBars()
{
    m_syncing = true;
    // A bar's maximum is the last offset that still fills a screen: the
    // thumb then ends where the text does.
    QScrollBar* v = verticalScrollBar();
    // 100 lines on a screen of 30 give a maximum of 70. When the text fits, the range is empty and
    // the bar is disabled.
    v->setRange(0, std::max(m_editor.GetLineCount() - m_editor.ScreenLines(), 0));
    v->setPageStep(std::max(m_editor.ScreenLines(), 1));
    v->setValue(m_editor.TopLine());
    v->setEnabled(m_editor.GetLineCount() > m_editor.ScreenLines());
    QScrollBar* h = horizontalScrollBar();
    const int widest = m_editor.WidestLine();
    h->setRange(0, std::max(widest - m_editor.ScreenColumns(), 0));
    h->setPageStep(std::max(m_editor.ScreenColumns(), 1));
    h->setValue(m_editor.FirstColumn());
    h->setEnabled(widest > m_editor.ScreenColumns());
    m_syncing = false;
}

void CTextView::CaretChanged()
{
    // Any change shows the caret at once and starts its blink anew, so it stays visible while it
    // moves.
    m_caretOn = true;
    // The flash time covers one phase on and one off, hence the half.
    if (m_hasFocus)
        m_caretTimer.start(std::max(QApplication::cursorFlashTime() / 2, 100), this);
    viewport()->update();
    AccessibleCaretMoved(this);
    emit stateChanged();
    NoteSelection(); // a new buffer or a reset drops the selection silently
}

void CTextView::SelectionChanged()
{
    NoteSelection();
}

void CTextView::Message(const std::string& text)
{
    m_host.ShowMessageBox(text);
}

std::optional<std::string> CTextView::ClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // No text on the clipboard gives no value at all, which is not the same as an empty text.
    if (!data || !data->hasText())
        return std::nullopt;
    return FromClipboardText(FromQt(data->text()));
}

bool CTextView::SetClipboardText(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An empty text is refused, so copying nothing does not wipe what the clipboard holds.
    if (text.empty() || !clipboard)
        return false;
    clipboard->setText(ToQt(ToClipboardText(text)));
    return true;
}

// --- window events ---

void CTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Another size changes how many lines and columns fit, and the editor must know this before it
    // fits its scroll offsets.
    Measure();
    m_editor.FitScroll();
}

void CTextView::scrollContentsBy(int dx, int dy)
{
    if (m_syncing)
        return;
    // Only the bar that moved: the other may hold an offset past its maximum.
    if (dy != 0)
        m_editor.SetTopLine(verticalScrollBar()->value());
    if (dx != 0) {
        m_editor.SetFirstColumn(horizontalScrollBar()->value());
        CaretChanged();
    }
    viewport()->update();
}

void CTextView::ScrollBarAction(Qt::Orientation orientation, int action)
{
    // A page keeps one line (or column) of the last one in view; the far end
    // shows the last line (column) with one free below it.
    const bool vertical = orientation == Qt::Vertical;
    const int count = vertical ? m_editor.GetLineCount() : m_editor.WidestLine();
    const int screen = vertical ? m_editor.ScreenLines() : m_editor.ScreenColumns();
    const int now = vertical ? m_editor.TopLine() : m_editor.FirstColumn();
    int target = 0;
    switch (action) {
    case QAbstractSlider::SliderPageStepAdd: target = now + std::max(screen - 1, 1); break;
    case QAbstractSlider::SliderPageStepSub: target = now - std::max(screen - 1, 1); break;
    case QAbstractSlider::SliderToMaximum: target = count - screen + 1; break;
    // Single steps and a dragged thumb keep Qt's own handling and arrive through scrollContentsBy.
    default: return;
    }
    target = std::clamp(target, 0, std::max(count - 1, 0));
    if (vertical)
        m_editor.SetTopLine(target);
    else
        m_editor.SetFirstColumn(target);
    CaretChanged();
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // Qt takes over the slider position as the bar's value once this signal returns, so its own
    // result for the action has to be replaced here.
    bar->setSliderPosition(std::min(target, bar->maximum()));
}

void CTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Set before CaretChanged, which starts the blink timer only when the view has the focus.
    m_hasFocus = true;
    CaretChanged();
}

void CTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_hasFocus = false;
    m_caretTimer.stop();
    // Once the focus is gone the button's release may not reach this window, so a selection in
    // progress ends here and its timer with it.
    if (m_selecting) {
        m_selecting = false;
        m_scrollTimer.stop();
    }
    viewport()->update();
}

void CTextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_caretTimer.timerId()) {
        m_caretOn = !m_caretOn;
        const QPoint at = PositionToPoint(m_editor.GetCursorPos());
        // Only the caret's own strip of two pixels is repainted on each blink.
        viewport()->update(QRect(at.x(), at.y(), 2, m_lineHeight));
        return;
    }
    // What follows runs only while a mouse selection is being drawn, since a pointer resting
    // outside the window sends no move events.
    if (event->timerId() != m_scrollTimer.timerId() || !m_selecting)
        return;
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    bool scrolled = false;
    const int h = viewport()->height(), w = viewport()->width();
    if (p.y() < 0 || p.y() >= h) {
        // More than one line's height outside the window the text moves three lines at a time,
        // closer to it one.
        const int step = (p.y() < -m_lineHeight || p.y() > h + m_lineHeight) ? 3 : 1;
        const int top = std::clamp(m_editor.TopLine() + (p.y() < 0 ? -step : step), 0, m_editor.GetLineCount() - 1);
        scrolled = top != m_editor.TopLine();
        m_editor.SetTopLine(top);
    }
    if (p.x() < 0 || p.x() >= w) {
        const int column =
            std::clamp(m_editor.FirstColumn() + (p.x() < 0 ? -1 : 1), 0, std::max(m_editor.WidestLine() - 1, 0));
        scrolled = scrolled || column != m_editor.FirstColumn();
        m_editor.SetFirstColumn(column);
    }
    // When nothing scrolled, the last mouse move has already set the selection.
    if (scrolled) {
        const TextPos at = NudgedPosition(p);
        if (!(at == m_editor.GetCursorPos()))
            m_editor.SetCursorPos(at);
        // The anchor stays where the selection began and the cursor follows the pointer, so the
        // selection grows with the scrolling.
        m_editor.SetSelection(m_editor.GetAnchor(), m_editor.GetCursorPos());
    }
}

int CTextView::CommandOfKey(const QKeyEvent* event) const
{
    int key = event->key();
    // Other modifiers, such as the one that marks the numeric keypad, are dropped, so that the
    // keypad's keys find the same commands.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Qt reports Shift+Tab as a key of its own; it is looked up as Tab with Shift.
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    return m_keys.value(QKeyCombination(mods, static_cast<Qt::Key>(key)).toCombined(), -1);
}

bool CTextView::event(QEvent* event)
{
    // Accepting the override makes Qt deliver the key here as a key press instead of firing a menu
    // shortcut with the same keys. Keys without a command handled here stay free for the menus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int id = CommandOfKey(key);
        if (id >= 0 && HandlesCommand(id)) {
            event->accept();
            return true;
        }
    }
    // Tab belongs to the text, not to the focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Called directly because the base class would move the focus before the key press
            // handler saw the key.
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CTextView::keyPressEvent(QKeyEvent* event)
{
    const int id = CommandOfKey(event);
    if (id >= 0 && HandlesCommand(id)) {
        OnCommand(id);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CTextView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept(); // no context menu
}

// --- the mouse ---

void CTextView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        const TextPos p = NudgedPosition(point);
        // A right click inside the selection keeps it; elsewhere it moves the cursor and drops the
        // selection.
        if (!m_editor.InSelection(p)) {
            m_editor.SetCursorPos(p);
            m_editor.SetAnchor(p);
            m_editor.SetSelection(p, p);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (point.x() < m_margin) {
        if (ctrl) {
            m_editor.SelectAll();
            return;
        }
        const int line = PointToPosition(point).line;
        const TextPos start{0, line};
        m_editor.SetCursorPos(start);
        if (!shift)
            m_editor.SetAnchor(start);
        const TextPos anchor = m_editor.GetAnchor();
        const int last = m_editor.GetLineCount() - 1;
        const TextPos after = anchor.line < last ? TextPos{0, anchor.line + 1} : TextPos{m_editor.GetLineLength(last), last};
        m_editor.SetSelection(after, start);
        m_lineMode = true;
        m_wordMode = false;
    } else {
        const TextPos p = PointToPosition(point);
        // Whether this becomes a drag or a plain click is not known yet, so the selection stays
        // until the pointer moves far enough or the button goes up. The test uses the cell under
        // the pointer, without the half-cell shift.
        if (m_editor.InSelection(p) && !shift) {
            m_dragPending = true;
            m_pressPoint = point;
            return;
        }
        const TextPos at = NudgedPosition(point);
        m_editor.SetCursorPos(at);
        // With Shift the old anchor stays, and the selection is extended from it.
        if (!shift)
            m_editor.SetAnchor(at);
        m_wordMode = ctrl;
        m_lineMode = false;
        MouseSelect(point, false);
    }
    m_selecting = true;
    // From here the timer scrolls whenever the pointer is held outside the window.
    m_scrollTimer.start(kAutoScrollMs, this);
}

void CTextView::MouseSelect(QPoint point, bool final)
{
    const TextPos p = NudgedPosition(point);
    const TextPos anchor = m_editor.GetAnchor();
    const int last = m_editor.GetLineCount() - 1;
    const auto lineAfter = [&](int line) {
        return line < last ? TextPos{0, line + 1} : TextPos{m_editor.GetLineLength(last), last};
    };
    // Whole lines are selected as long as the pointer stays in the margin, and a release keeps
    // what was selected.
    if (m_lineMode && (point.x() < m_margin || final)) {
        if (p < anchor) {
            m_editor.SetSelection(TextPos{0, p.line}, lineAfter(anchor.line));
            m_editor.SetCursorPos(TextPos{0, p.line});
        } else {
            m_editor.SetSelection(TextPos{0, anchor.line}, lineAfter(p.line));
            m_editor.SetCursorPos(final ? lineAfter(p.line) : TextPos{0, p.line});
        }
    } else {
        // Leaving the margin for the text turns the line selection into one by characters, for the
        // rest of this drag.
        if (m_lineMode) {
            m_lineMode = m_wordMode = false;
            viewport()->setCursor(Qt::IBeamCursor);
        }
        if (m_wordMode) {
            // The smaller position is widened to the left and the larger to the right, so both end
            // words are taken whole in either direction.
            const TextPos s = m_editor.WordStartBefore(std::min(p, anchor));
            const TextPos e = m_editor.WordEndAfter(std::max(p, anchor));
            m_editor.SetSelection(s, e);
            m_editor.SetCursorPos(e);
        } else {
            m_editor.SetSelection(anchor, p);
            m_editor.SetCursorPos(p);
        }
    }
    // During the drag the timer does the scrolling; only the release brings the cursor into view.
    if (final)
        m_editor.ScrollToLine(m_editor.GetCursorPos());
}

void CTextView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_selecting) {
        MouseSelect(point, false);
        return;
    }
    // Small movements of the hand during a click must not start a drag, so the system's drag
    // distance has to be reached first.
    if (m_dragPending && (event->buttons() & Qt::LeftButton) &&
        (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragPending = false;
        StartDrag();
        return;
    }
    ShowPointerShape(point);
}

void CTextView::ShowPointerShape(QPoint point)
{
    // Over selected text (which can be dragged) the arrow; in the margin,
    // where a click takes whole lines, an arrow leaning towards the text.
    if (point.x() < m_margin) {
        // The picture is made again only when the pixel ratio changes, for example on another
        // screen, and not on every mouse move.
        if (const qreal dpr = devicePixelRatioF(); dpr != m_marginCursorRatio) {
            m_marginCursor = QCursor(MarginCursorPicture(dpr), kMarginCursorHotX, kMarginCursorHotY);
            m_marginCursorRatio = dpr;
        }
        viewport()->setCursor(m_marginCursor);
        return;
    }
    viewport()->setCursor(m_editor.InSelection(PointToPosition(point)) ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void CTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    if (m_selecting) {
        MouseSelect(point, true);
        m_scrollTimer.stop();
        m_selecting = false;
        return;
    }
    // The press inside the selection never became a drag, so it counts as a plain click: the
    // cursor goes there and the selection is dropped.
    if (m_dragPending) {
        m_dragPending = false;
        const TextPos p = NudgedPosition(point);
        m_editor.SetCursorPos(p);
        m_editor.SetSelection(p, p);
    }
}

void CTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this in place of the second press, so it has to start the selection itself. As the
    // button is still down, moving on extends the selection word by word from the anchor.
    if (event->button() != Qt::LeftButton || m_selecting)
        return;
    const QPoint point = event->position().toPoint();
    const TextPos p = NudgedPosition(point);
    m_editor.SetAnchor(p);
    const TextPos s = m_editor.WordStartBefore(p), e = m_editor.WordEndAfter(p);
    m_editor.SetSelection(s, e);
    m_editor.SetCursorPos(e);
    m_editor.ScrollToLine(e);
    m_wordMode = true;
    m_lineMode = false;
    m_selecting = true;
    m_scrollTimer.start(kAutoScrollMs, this);
}

void CTextView::StartDrag()
{
    const std::string text = m_editor.SelectedText();
    if (text.empty())
        return;
    // The drag object takes over the data, and Qt deletes the drag itself once it is done.
    auto* data = new QMimeData;
    data->setText(ToQt(ToClipboardText(text)));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    m_editor.BeginDrag();
    // A view that cannot be edited offers only a copy, since a move would have to remove its text.
    const Qt::DropActions allowed = EditingEnabled() ? (Qt::CopyAction | Qt::MoveAction) : Qt::CopyAction;
    // Returns only when the drag is over; drops on this same view are handled inside this call,
    // between BeginDrag and EndDrag.
    const Qt::DropAction done = drag->exec(allowed, Qt::MoveAction);
    m_editor.EndDrag(done == Qt::MoveAction && EditingEnabled());
    emit stateChanged();
}

void CTextView::ShowDropCaret(QPoint point)
{
    m_dropPos = NudgedPosition(point);
    m_dropCaretShown = true;
    viewport()->update();
}

void CTextView::HideDropCaret()
{
    // Without a caret shown there is nothing to take away, and no repaint is asked for.
    if (!m_dropCaretShown)
        return;
    m_dropCaretShown = false;
    viewport()->update();
}

// --- commands ---

bool CTextView::IsEditingCommand(int id) const
{
    using namespace textcmd;
    switch (id) {
    case kDelete: case kBackspace: case kTab: case kUntab: case kOverwrite: case kCut: case kPaste:
    case kUndo: case kRedo: case kReplace: return true;
    default: return false;
    }
}

bool CTextView::HandlesCommand(int id) const
{
    // With editing off these commands count as not handled, so their keys are not taken from the
    // menus either.
    if (IsEditingCommand(id) && !EditingEnabled())
        return false;
    for (const TextKey& k : EditorKeyTable())
        if (k.command == id)
            return true;
    // Commands accepted even when the key table has no entry for them; OnCommand sends the four
    // numbers to printing, preview and page setup.
    return id == textcmd::kClearBookmarks || id == textcmd::kGoTo || id == 57607 || id == 57608 || id == 57609 ||
           id == 57605;
}

bool CTextView::OnCommand(int id)
{
    if (!HandlesCommand(id))
        return false;
    switch (id) {
    case textcmd::kFind: FindDialog(); break;
    case textcmd::kGoTo: GoToDialog(); break;
    case 57607:
    case 57608: PrintWithDialog(); break;
    case 57609: PrintPreview(); break;
    case 57605: PageSetup(); break;
    // Whatever needs no dialog or printer is the editor's own work.
    default: m_editor.Command(id); break;
    }
    viewport()->update();
    emit stateChanged();
    return true;
}

bool CTextView::IsCommandEnabled(int id) const
{
    // A command this view does not handle is disabled without asking the editor.
    if (!HandlesCommand(id))
        return false;
    return m_editor.CommandEnabled(id);
}

// --- printing ---

namespace {

struct PageSetupValues {
    int left, right, top, bottom; // hundredths of millimetres
};

PageSetupValues ReadMargins(WidgetHost& host, const std::string& section, int def = 1000)
{
    // Each margin falls back to the default on its own when it is not stored; 1000 is 10 mm.
    return {host.GetProfileInt(section, "LeftMargin", def), host.GetProfileInt(section, "RightMargin", def),
            host.GetProfileInt(section, "TopMargin", def), host.GetProfileInt(section, "BottomMargin", def)};
}

} // namespace

std::string CTextView::PageFooterText(int page) const
{
    char text[64];
    // The total comes from the count Print makes before it draws the first footer. Two numbers of
    // full int size still fit the buffer.
    std::snprintf(text, sizeof text, "Page %d/%d", page, m_pageCount);
    return text;
}

void CTextView::Print(QPrinter& printer)
{
    const PrintStyle style = PrintLayout();
    // Set before the painter begins, as the page's paint area depends on it.
    if (style.fullPage)
        printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // Half the physical size of the screen's text, unless the view prints
    // in its own.
    QFont font = m_font;
    // The spacing that fits the screen's cells would pull the printed text apart.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    // A font given in pixels reports no positive point size and is halved in pixels instead.
    if (style.halfSize && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() / 2);
    else if (style.halfSize)
        font.setPixelSize(std::max(font.pixelSize() / 2, 1));
    // Bound to the printer, so that the measuring below counts in the printer's pixels and not in
    // the screen's.
    painter.setFont(QFont(font, &printer));
    const QFontMetrics fm = painter.fontMetrics();
    const int lineHeight = std::max(fm.height(), 1);
    const PageSetupValues m = ReadMargins(m_host, m_prefix + "\\PageSetup", style.defaultMargin);
    // Margins are hundredths of a millimetre: at 600 dots per inch a millimetre is about 23.6
    // pixels, so 1000 becomes 236.
    const double perMm = printer.resolution() / 25.4;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    QRect area(QPoint(0, 0), page.size());
    area.adjust(static_cast<int>(m.left * perMm / 100), static_cast<int>(m.top * perMm / 100),
                -static_cast<int>(m.right * perMm / 100), -static_cast<int>(m.bottom * perMm / 100));
    // One and a half lines are taken off the bottom of the text area for the footer.
    const int footer = lineHeight + lineHeight / 2;
    area.setBottom(area.bottom() - footer);
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    const int lines = m_editor.GetLineCount();
    // The lines are measured and shared out over pages before anything is drawn, because each
    // footer names the total number of pages.
    std::vector<int> heights(static_cast<std::size_t>(lines));
    std::vector<int> starts{0};
    int y = area.top();
    for (int l = 0; l < lines; ++l) {
        const int length = m_editor.GetLineLength(l);
        // An empty line still takes one line's height. The others are wrapped at the page's width,
        // and the very tall box leaves their height without a limit.
        const int h = length == 0 ? lineHeight
                                  : std::max(fm.boundingRect(QRect(0, 0, area.width(), INT_MAX / 4), flags,
                                                             ToQt(m_editor.Expanded(l, 0, length)))
                                                 .height(),
                                             lineHeight);
        heights[static_cast<std::size_t>(l)] = h;
        // The first line never opens a new page, or a very tall one would leave an empty page
        // before it. bottom() is the last pixel inside, hence the + 1.
        if (l > 0 && y + h > area.bottom() + 1) {
            starts.push_back(l);
            y = area.top();
        }
        y += h;
    }
    m_pageCount = static_cast<int>(starts.size());
    for (int p = 0; p < m_pageCount; ++p) {
        if (p > 0)
            printer.newPage();
        const int first = starts[static_cast<std::size_t>(p)];
        const int end = p + 1 < m_pageCount ? starts[static_cast<std::size_t>(p) + 1] : lines;
        y = area.top();
        for (int l = first; l < end; ++l) {
            const int length = m_editor.GetLineLength(l);
            if (length > 0)
                painter.drawText(QRect(area.left(), y, area.width(), area.bottom() - y + 1), flags,
                                 ToQt(m_editor.Expanded(l, 0, length)));
            // The same heights as in the first pass, so the lines fall where the page breaks were
            // worked out.
            y += heights[static_cast<std::size_t>(l)];
        }
        const QRect band(area.left(), area.bottom() + 1, area.width(), footer);
        painter.drawText(band, style.footerAlignment | Qt::AlignBottom, ToQt(PageFooterText(p + 1)));
    }
    painter.end();
}

void CTextView::PageSetupDialog(WidgetHost& host, const std::string& prefix, QWidget* parent)
{
    const std::string section = prefix + "\\PageSetup";
    const PageSetupValues m = ReadMargins(host, section);
    QPrinter printer;
    printer.setPageMargins(QMarginsF(m.left / 100.0, m.top / 100.0, m.right / 100.0, m.bottom / 100.0),
                           QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, parent);
    // Only the margins are kept: the paper and its orientation are the
    // printer's, so their controls are shown greyed.
    for (const char* name : {"pageSizeCombo", "paperSource"})
        for (QComboBox* paper : dialog.findChildren<QComboBox*>(QLatin1String(name)))
            paper->setEnabled(false);
    for (QRadioButton* orientation : dialog.findChildren<QRadioButton*>())
        orientation->setEnabled(false);
    // Cancel leaves the stored margins as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Asked for in millimetres, whatever unit the dialog worked in; 12.7 mm is stored as 1270.
    const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
    host.WriteProfileInt(section, "LeftMargin", qRound(chosen.left() * 100));
    host.WriteProfileInt(section, "RightMargin", qRound(chosen.right() * 100));
    host.WriteProfileInt(section, "TopMargin", qRound(chosen.top() * 100));
    host.WriteProfileInt(section, "BottomMargin", qRound(chosen.bottom() * 100));
}

void CTextView::PrintWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(false);
    if (RunPrintDialog(printer, this, [this](const std::string& refused) { RefusePrint(refused); }))
        Print(printer);
}

void CTextView::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    // The preview hands its own printer to Print, so the pages shown come from the same code as
    // the printed ones.
    RunPrintPreview(
        printer, this, [this](QPrinter& p) { Print(p); },
        [this](const std::string& refused) { RefusePrint(refused); });
}

void CTextView::RefusePrint(const std::string& refused)
{
    m_host.ShowMessageBox(refused + ".\r\n");
}

// --- the editing view ---

CEditView::CEditView(WidgetHost& host, const std::string& profilePrefix, QWidget* parent)
    : CTextView(host, profilePrefix, parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

bool CEditView::HandlesCommand(int id) const
{
    // Replace counts as handled even while editing is off, where the base view would refuse it;
    // OnCommand then opens no dialog.
    return id == textcmd::kReplace || CTextView::HandlesCommand(id);
}

bool CEditView::OnCommand(int id)
{
    if (id == textcmd::kReplace) {
        if (Editor().IsEditable())
            ReplaceDialog();
        emit stateChanged();
        return true;
    }
    return CTextView::OnCommand(id);
}

bool CEditView::IsCommandEnabled(int id) const
{
    return CTextView::IsCommandEnabled(id);
}

void CEditView::keyPressEvent(QKeyEvent* event)
{
    // Commands come first, so a key in the table is never typed as a character.
    const int id = CommandOfKey(event);
    if (id >= 0 && HandlesCommand(id)) {
        CTextView::keyPressEvent(event);
        return;
    }
    // A key while a mouse button holds a selection or a drag is ignored.
    if (QApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The line end is passed as a single carriage return, whichever of the two Enter keys was
        // used.
        Editor().TypeChar('\r');
        event->accept();
        emit stateChanged();
        return;
    }
    const QString text = event->text();
    // With one of these keys held the text is not typed but left to the base class.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!text.isEmpty() && !command) {
        for (QChar c : text) {
            // The editor takes one byte per character, so control characters and all above 0xFF
            // are skipped: an "é" goes in, a euro sign does not.
            if (c.unicode() >= 0x20 && c.unicode() <= 0xFF && c.unicode() != 0x7F)
                Editor().TypeChar(static_cast<char>(c.unicode()));
        }
        event->accept();
        emit stateChanged();
        return;
    }
    CTextView::keyPressEvent(event);
}

void CEditView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasText()) {
        HideDropCaret();
        event->ignore();
        return;
    }
    ShowDropCaret(event->position().toPoint());
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void CEditView::dragMoveEvent(QDragMoveEvent* event)
{
    // The enter event asks only for text; whether the view can be edited is asked on each move.
    if (!event->mimeData()->hasText() || !Editor().IsEditable()) {
        HideDropCaret();
        event->ignore();
        return;
    }
    // Near an edge the text scrolls under the pointer.
    const QPoint p = event->position().toPoint();
    // One line or column for each move event, in one direction only; the top and bottom edges go
    // before the sides.
    if (p.y() < 5)
        Editor().SetTopLine(std::max(Editor().TopLine() - 1, 0));
    else if (p.y() > viewport()->height() - 5)
        Editor().SetTopLine(std::min(Editor().TopLine() + 1, Editor().GetLineCount() - 1));
    else if (p.x() < MarginWidth() + 5)
        Editor().SetFirstColumn(std::max(Editor().FirstColumn() - 1, 0));
    else if (p.x() > viewport()->width() - 5)
        Editor().SetFirstColumn(std::min(Editor().FirstColumn() + 1, std::max(Editor().WidestLine() - 1, 0)));
    // Placed after the scrolling, so that the caret is worked out with the new offsets.
    ShowDropCaret(p);
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void CEditView::dragLeaveEvent(QDragLeaveEvent*)
{
    HideDropCaret();
}

void CEditView::dropEvent(QDropEvent* event)
{
    HideDropCaret();
    if (!Editor().IsEditable() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // The same half-cell shift as for the drop caret, so the text lands where the caret stood.
    const TextPos at = PointToPosition(event->position().toPoint() + QPoint(CharWidth() / 2, 0));
    const std::string text = FromClipboardText(FromQt(event->mimeData()->text()));
    // The editor is told whether the text comes from this same view; when it refuses the drop, the
    // event is ignored and the source does not count it as a move.
    if (!Editor().DropText(at, text, event->source() == this)) {
        event->ignore();
        return;
    }
    // This action is what the source's drag returns: after a move a view like this one ends its
    // drag as moved, after a copy with Ctrl it does not.
    event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
    setFocus();
    emit stateChanged();
}

} // namespace widgets
