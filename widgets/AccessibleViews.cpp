/*
 * Gives the program's self-painted widgets a face for Qt's accessibility framework, so that a
 * screen reader can read what is drawn. InstallAccessibleViews registers ViewFactory, which Qt
 * then asks by class name for the interface of a widget. Text views answer through LineText, which
 * turns line and column places into flat offsets; grids answer through PaintedGrid, which makes
 * GridCell objects on request; small controls get a face that reports one value or state. Text,
 * sizes and positions are read from the view at each query, and the cells a grid has handed out
 * are what it keeps. The other way round, AccessibleCaretMoved tells the framework that a view's
 * caret has moved.
 */
#include "widgets/AccessibleViews.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHash>
#include <QPair>
#include <QScrollBar>

#include <algorithm>
#include <functional>

#include "widgets/BitGridCtrl.h"
#include "widgets/Controls.h"
#include "widgets/DialogParts.h"
#include "widgets/DiagnosticGrid.h"
#include "widgets/HexEditCtrl.h"
#include "widgets/PaintedControls.h"
#include "widgets/PinGrid.h"
#include "widgets/QtText.h"
#include "widgets/StatusControls.h"
#include "widgets/TextView.h"

namespace widgets {

namespace {

// A view's name: its own, or its label's (Qt finds the buddy), or else the
// title of the window or document it sits in.
QString ViewName(const QString& own, const QWidget* view)
{
    if (!own.isEmpty())
        return own;
    // The search starts at the parent and ends with the first window it meets, titled or not, so
    // the title of a window's owner is not taken by mistake.
    for (const QWidget* w = view->parentWidget(); w; w = w->parentWidget()) {
        // windowTitle() still holds Qt's "[*]" placeholder. "Notes[*]" becomes "Notes*" while the
        // window is modified and "Notes" otherwise.
        QString title = w->windowTitle();
        if (!title.isEmpty())
            return title.replace(QLatin1String("[*]"), w->isWindowModified() ? QStringLiteral("*") : QString());
        if (w->isWindow())
            break;
    }
    return {};
}

// The separator goes in only between two names, so "A1" with an empty partner stays "A1" and is
// not read with a loose dash.
QString JoinNames(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() ? b : a;
    return a + QStringLiteral(" - ") + b;
}

// --- texts ---

// A painted text as lines joined by line feeds, as a screen reader reads
// it: offsets count the characters of the lines before and one for each
// line end.
class LineText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Both counts start at 0. ch may equal the length of its line: that is the place just before
    // the line feed, where a caret can stand.
    struct Pos {
        int line = 0;
        int ch = 0;
    };

    LineText(QWidget* w) : QAccessibleWidget(w, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters because the result goes out as void*. The text interface is the second
        // base and lies at another address within the object than this, so returning plain this
        // would hand out the wrong subobject.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return ViewName(QAccessibleWidget::text(t), widget());
        // The value is the caret's line: the whole text may be megabytes.
        if (t == QAccessible::Value)
            return Line(Clamped(Cursor()).line);
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        // Asked afresh at each call, so a view that switches between reading and editing is
        // reported correctly without any notice.
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.selectableText = true;
        s.readOnly = ReadOnly();
        s.editable = !s.readOnly;
        return s;
    }

    // QAccessibleTextInterface
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // There is at most one selection, with index 0. Any other index, or no selection, leaves
        // both offsets at 0.
        Pos from, to;
        if (index == 0 && Selected(from, to)) {
            *startOffset = OffsetOf(from);
            *endOffset = OffsetOf(to);
        }
    }
    int selectionCount() const override
    {
        Pos from, to;
        return Selected(from, to) ? 1 : 0;
    }
    // With a single selection to hold, adding one replaces the one before.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // Nothing is cleared directly: the caret is placed where it already stands, which relies on
    // the subclass's Place dropping the selection.
    void removeSelection(int index) override
    {
        if (index == 0)
            Place(Cursor());
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            Select(PosOf(startOffset), PosOf(endOffset));
    }
    int cursorPosition() const override { return OffsetOf(Cursor()); }
    void setCursorPosition(int position) override { Place(PosOf(position)); }

    QString text(int startOffset, int endOffset) const override
    {
        if (endOffset < 0 || endOffset > characterCount())
            endOffset = characterCount();
        startOffset = std::max(startOffset, 0);
        if (endOffset <= startOffset)
            return {};
        QString out;
        Pos p = PosOf(startOffset);
        int left = endOffset - startOffset;
        for (int line = p.line; left > 0 && line < LineCount(); ++line) {
            const QString whole = Line(line);
            // Only the first line is cut at its front; later lines start at column 0. mid() stops
            // at the line's end by itself when left is larger than what remains.
            const QString part = whole.mid(line == p.line ? p.ch : 0, left);
            out += part;
            left -= static_cast<int>(part.size());
            // A line feed uses up one character of the range, and the last line has none. Dropping
            // the decrement would return one character too many for each line crossed.
            if (left > 0 && line + 1 < LineCount()) {
                out += QLatin1Char('\n');
                --left;
            }
        }
        return out;
    }
    // A line is read without building the whole text; it ends with its
    // line feed, as the desktop's readers expect.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override
    {
        // Characters, words and the other boundaries are left to Qt's own implementation.
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
        const Pos p = PosOf(offset);
        QString line = Line(p.line);
        *startOffset = OffsetOf(Pos{p.line, 0});
        if (p.line + 1 < LineCount())
            line += QLatin1Char('\n');
        *endOffset = *startOffset + static_cast<int>(line.size());
        return line;
    }
    // Each line is counted with a line feed and the last one's is taken back: "ab" and "cd" give 3
    // + 3 - 1 = 5. A single empty line gives 0.
    int characterCount() const override
    {
        int count = 0;
        const int lines = LineCount();
        for (int i = 0; i < lines; ++i)
            count += LineLength(i) + 1;
        return std::max(count - 1, 0);
    }
    // The interface speaks in screen coordinates while the subclasses work on the surface, so the
    // corner is mapped here and in offsetAtPoint the other way.
    QRect characterRect(int offset) const override
    {
        const QRect local = CharRect(PosOf(offset));
        return QRect(Surface()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = Surface()->mapFromGlobal(point);
        // Tested before At is asked, since At may pull an outside point to the nearest character,
        // and a point off the view must give -1.
        if (!Surface()->rect().contains(local))
            return -1;
        return OffsetOf(At(local));
    }
    void scrollToSubstring(int startIndex, int) override { ScrollTo(PosOf(startIndex)); }
    // No formatting is reported: the empty run at the offset says that no attributes apply there.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

protected:
    // Clamped depends on this minimum: with 0 lines its upper bound would be -1, below the lower
    // bound, which std::clamp does not allow.
    virtual int LineCount() const = 0; // at least 1
    // Must equal the size of Line(line). Offsets are counted with this length but the text is cut
    // from Line, so a difference would shift every offset on the lines below.
    virtual int LineLength(int line) const = 0;
    virtual QString Line(int line) const = 0;
    virtual Pos Cursor() const = 0;
    // The selection in text order; false when there is none.
    virtual bool Selected(Pos& from, Pos& to) const = 0;
    // Where a character is drawn and the character at a point, both on the
    // surface (the view's viewport).
    virtual QRect CharRect(Pos p) const = 0;
    virtual Pos At(QPoint local) const = 0;
    virtual QWidget* Surface() const = 0;
    virtual bool ReadOnly() const = 0;
    // These three do nothing unless a subclass overrides them, so a request to move the caret,
    // select or scroll is then simply ignored.
    virtual void Place(Pos) {}
    virtual void Select(Pos, Pos) {}
    virtual void ScrollTo(Pos) {}

    // The line is clamped first because the limit for ch depends on it. In "ab" and "cd" the place
    // {9, 9} becomes {1, 2}, the end of the text.
    Pos Clamped(Pos p) const
    {
        p.line = std::clamp(p.line, 0, LineCount() - 1);
        p.ch = std::clamp(p.ch, 0, LineLength(p.line));
        return p;
    }
    // The reverse of PosOf: in "ab" and "cd" the place {1, 1} gives 1 + (2 + 1) = 4. It asks the
    // length of every line above, so the cost grows with the line number.
    int OffsetOf(Pos p) const
    {
        p = Clamped(p);
        int offset = p.ch;
        for (int i = 0; i < p.line; ++i)
            offset += LineLength(i) + 1;
        return offset;
    }
    Pos PosOf(int offset) const
    {
        offset = std::max(offset, 0);
        const int lines = LineCount();
        for (int i = 0; i < lines; ++i) {
            const int length = LineLength(i);
            if (offset <= length || i + 1 == lines)
                return Pos{i, std::min(offset, length)};
            offset -= length + 1;
        }
        return {};
    }
};

class TextViewText : public LineText {
public:
    explicit TextViewText(CTextView* view) : LineText(view) {}

private:
    // The cast holds because ViewFactory makes this face only for an object that Qt announces as a
    // widgets::CTextView. The other faces cast their widgets on the same ground.
    CTextView* View() const { return static_cast<CTextView*>(widget()); }
    TextEditor& Editor() const { return View()->Editor(); }
    // TextPos takes the character first and the line second, the reverse of Pos. Conversions go
    // through here or name the fields, so that the two are not swapped.
    static TextPos ToText(Pos p) { return TextPos{p.ch, p.line}; }

    // An editor with no lines is shown as one empty line, as LineText requires. LineLength and
    // Line answer for that line themselves and do not ask the editor for it.
    int LineCount() const override { return std::max(Editor().GetLineCount(), 1); }
    int LineLength(int line) const override { return line < Editor().GetLineCount() ? Editor().GetLineLength(line) : 0; }
    QString Line(int line) const override
    {
        if (line >= Editor().GetLineCount())
            return {};
        // Read as Latin-1, each byte becomes exactly one character, so columns in the string match
        // byte positions in the line. A multi-byte decoding would break that match.
        const std::string_view text = Editor().Line(line);
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    Pos Cursor() const override
    {
        const TextPos p = Editor().GetCursorPos();
        return Pos{p.line, p.ch};
    }
    bool Selected(Pos& from, Pos& to) const override
    {
        if (!Editor().HasSelection())
            return false;
        TextPos s, e;
        Editor().GetOrderedSelection(s, e);
        from = Pos{s.line, s.ch};
        to = Pos{e.line, e.ch};
        return true;
    }
    QRect CharRect(Pos p) const override
    {
        p = Clamped(p);
        return QRect(View()->PositionToPoint(ToText(p)), QSize(View()->CharWidth(), View()->LineHeight()));
    }
    Pos At(QPoint local) const override
    {
        const TextPos p = View()->PointToPosition(local);
        return Pos{p.line, p.ch};
    }
    QWidget* Surface() const override { return View()->viewport(); }
    bool ReadOnly() const override
    {
        // Writable only when the view is a CEditView and has a buffer that is not in read-only
        // mode; a plain CTextView is always read-only.
        const CTextBuffer* buffer = Editor().Buffer();
        return !qobject_cast<const CEditView*>(View()) || !buffer || buffer->IsReadOnlyMode();
    }
    void Place(Pos p) override { Editor().PlaceCursor(ToText(Clamped(p))); }
    void Select(Pos from, Pos to) override
    {
        // Both ends are clamped before the editor sees them. The anchor goes to from and the caret
        // to to, so a range given backwards leaves the caret at its earlier end, and the view
        // scrolls to the caret.
        from = Clamped(from);
        to = Clamped(to);
        Editor().SetAnchor(ToText(from));
        Editor().SetSelection(ToText(from), ToText(to));
        Editor().SetCursorPos(ToText(to));
        Editor().ScrollToLine(ToText(to));
    }
    void ScrollTo(Pos p) override { Editor().ScrollToLine(ToText(Clamped(p))); }
};

// The byte editor as the rows it draws: address, hexadecimal and
// character columns, one character cell each, so a column of the text is
// a column of the font on screen.
class HexText : public LineText {
public:
    explicit HexText(CHexEditCtrl* view) : LineText(view) {}

private:
    CHexEditCtrl* View() const { return static_cast<CHexEditCtrl*>(widget()); }
    HexEditModel& Model() const { return View()->Model(); }
    // Used as a divisor throughout this class, hence the minimum of 1.
    int PerRow() const { return std::max(Model().BytesPerRow(), 1); }
    // The address is followed by one space, which Line adds as well. With 8 address digits the
    // hexadecimal column starts at 9; without addresses it starts at 0.
    int HexStart() const { return Model().ShowAddress() ? Model().AddressDigits() + 1 : 0; }
    // Each byte takes three characters on the hexadecimal side. With 16 bytes a row and the start
    // at 9, the characters begin at 9 + 48 = 57. This holds only while HexRowText gives rows of
    // that width.
    int CharStart() const { return HexStart() + (Model().ShowHex() ? 3 * PerRow() : 0); }
    bool Empty() const { return !Model().HasData() || Model().GetDataLength() == 0; }

    // Rounded up so that a part-filled last row counts: 33 bytes at 16 a row give (33 + 15) / 16 =
    // 3. No data gives one empty row, the minimum LineText asks for.
    int LineCount() const override { return Empty() ? 1 : (Model().GetDataLength() + PerRow() - 1) / PerRow(); }
    // Measured on the finished row, so it cannot disagree with Line. The price is that turning an
    // offset into a place, or back, builds the text of the rows before it.
    int LineLength(int line) const override { return static_cast<int>(Line(line).size()); }
    // The order of address, hexadecimal and characters, and the space after the address, must stay
    // in step with HexStart and CharStart, or the caret is reported in the wrong column.
    QString Line(int line) const override
    {
        if (Empty() || line < 0 || line >= LineCount())
            return {};
        const int start = line * PerRow();
        std::string row;
        if (Model().ShowAddress())
            row += Model().RowLabel(start) + ' ';
        if (Model().ShowHex())
            row += Model().HexRowText(start);
        if (Model().ShowChars())
            row += Model().CharRowText(start);
        return QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size()));
    }
    // With 16 bytes a row and 8 address digits, byte 18 is row 1, column 2: its first digit is at
    // 9 + 6 = 15, its second at 16, and its character at 57 + 2 = 59. digit has no effect on the
    // character side.
    Pos ByteAt(int index, bool chars, int digit) const
    {
        const int column = index % PerRow();
        return Pos{index / PerRow(), chars ? CharStart() + column : HexStart() + 3 * column + digit};
    }
    // With the hexadecimal column hidden, the characters are the only place left for the caret,
    // whatever the edit mode.
    bool CharSide() const { return Model().EditMode() == HexEditModel::CharMode || !Model().ShowHex(); }
    Pos Cursor() const override
    {
        const int current = Model().CurrentByte();
        // In row mode no single byte is marked, so the caret is told at the start of the row.
        if (Model().EditMode() == HexEditModel::RowMode)
            return Pos{current / PerRow(), 0};
        return ByteAt(current, CharSide(), Model().EditMode() == HexEditModel::LowDigit ? 1 : 0);
    }
    bool Selected(Pos& from, Pos& to) const override
    {
        if (!Model().IsSelection())
            return false;
        // hi is one past the last selected byte. The end is taken from byte hi - 1 and then moved
        // past its one character or two digits. Using hi directly would, for a selection up to the
        // end of a row, give a place on the next row. With bytes 16 to 19 selected, 16 a row and
        // the hexadecimal start at 9, the range runs from {1, 9} to {1, 20}.
        const auto [lo, hi] = Model().NormalisedSel();
        if (hi <= lo)
            return false;
        from = ByteAt(lo, CharSide(), 0);
        to = ByteAt(hi - 1, CharSide(), 0);
        to.ch += CharSide() ? 1 : 2;
        return true;
    }
    QFontMetrics Metrics() const { return QFontMetrics(View()->font()); }
    QRect CharRect(Pos p) const override
    {
        const QFontMetrics m = Metrics();
        const int width = std::max(m.horizontalAdvance(QLatin1Char('0')), 1);
        const int row = p.line - Model().TopIndex() / PerRow();
        return QRect(p.ch * width, row * m.height(), width, m.height());
    }
    Pos At(QPoint local) const override
    {
        const QFontMetrics m = Metrics();
        const int width = std::max(m.horizontalAdvance(QLatin1Char('0')), 1);
        // The reverse of CharRect, with the same cell width taken from the digit 0. Clamped pulls
        // a point right of the text or below the last row back to the nearest place.
        return Clamped(Pos{Model().TopIndex() / PerRow() + local.y() / std::max(m.height(), 1), local.x() / width});
    }
    QWidget* Surface() const override { return View()->viewport(); }
    bool ReadOnly() const override { return false; }
    void ScrollTo(Pos p) override
    {
        // EnsureVisible gets a byte index, here the first byte of the row, held to the last byte
        // of the data. Without data there is no byte to show.
        if (!Empty())
            View()->EnsureVisible(std::min(p.line * PerRow(), Model().GetDataLength() - 1));
    }
};

// --- grids ---

class GridCell;

// A painted grid as a table of cells, made as a screen reader asks for
// them and kept until the grid goes; a cell past the grid's present size
// is no longer valid.
class PaintedGrid : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit PaintedGrid(QWidget* w) : QAccessibleWidget(w, QAccessible::Table) {}
    ~PaintedGrid() override
    {
        // The cells were registered with QAccessible, which owns them, so they are deleted by id
        // and not with delete. They point back to this grid and must not outlive it.
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    // What each grid tells.
    virtual int Rows() const = 0;
    virtual int Columns() const = 0;
    virtual QString Value(int row, int column) const = 0;
    virtual QString ColumnTitle(int column) const = 0;
    virtual QString RowTitle(int row) const = 0;
    virtual QString CellName(int row, int column) const { return JoinNames(RowTitle(row), ColumnTitle(column)); }
    // On the viewport.
    virtual QRect CellRect(int row, int column) const = 0;
    // On success the caller still checks the place with Contains, and on false it must not use row
    // and column, which may have been written.
    virtual bool CellAt(QPoint local, int& row, int& column) const = 0;
    // The cell the keys stand on; false for a grid without one.
    virtual bool FocusCell(int&, int&) const { return false; }

    // Every widget given to a PaintedGrid must be a QAbstractScrollArea, since the cast is not
    // checked.
    QWidget* Surface() const { return static_cast<QAbstractScrollArea*>(widget())->viewport(); }
    // Public because widget() is protected in QAccessibleWidget and GridCell needs the view.
    QWidget* View() const { return widget(); }
    // Asks the grid for its present size each time, so the answer follows a grid that grows or
    // shrinks. Cells use it to tell whether they still exist.
    bool Contains(int row, int column) const { return row >= 0 && column >= 0 && row < Rows() && column < Columns(); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return ViewName(QAccessibleWidget::text(t), widget());
        return QAccessibleWidget::text(t);
    }
    // The children are the cells alone, counted row by row. With 3 columns, child 7 is row 2,
    // column 1, and indexOfChild turns that back into 2 * 3 + 1 = 7.
    int childCount() const override { return Rows() * Columns(); }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = Columns();
        // The column count is tested before it serves as the divisor below.
        if (index < 0 || columns <= 0 || index >= childCount())
            return nullptr;
        return cellAt(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override
    {
        int row = -1, column = -1;
        const QPoint local = Surface()->mapFromGlobal(QPoint(x, y));
        if (!Surface()->rect().contains(local) || !CellAt(local, row, column) || !Contains(row, column))
            return nullptr;
        return cellAt(row, column);
    }
    QAccessibleInterface* focusChild() const override
    {
        int row = -1, column = -1;
        // A cell is offered only while the view itself has the keyboard focus; otherwise Qt's own
        // search among the child widgets decides.
        if (widget()->hasFocus() && FocusCell(row, column) && Contains(row, column))
            return cellAt(row, column);
        return QAccessibleWidget::focusChild();
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    // Selection is not offered for these grids: the queries below answer with none, and requests
    // to select or unselect return false.
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return column < Columns() ? ColumnTitle(column) : QString(); }
    QString rowDescription(int row) const override { return row < Rows() ? RowTitle(row) : QString(); }
    int columnCount() const override { return Columns(); }
    int rowCount() const override { return Rows(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing needs updating here: counts and values are read at each query, and a kept cell
    // checks its own place.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Maps row and column to the id of a registered cell. It is mutable because cells are made
    // inside const queries.
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};

class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // A cell holds only its place and the grid; name, value and rectangle are fetched from the
    // grid when asked for.
    GridCell(PaintedGrid* grid, int row, int column) : m_grid(grid), m_row(row), m_column(column) {}

    // Not settled for good: a cell lost when the grid shrinks becomes valid again if the grid
    // grows back over its place.
    bool isValid() const override { return m_grid->isValid() && m_grid->Contains(m_row, m_column); }
    // A cell has no QObject behind it, so Qt cannot find it through an object; cellAt registers it
    // by hand instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid->window(); }
    QAccessibleInterface* parent() const override { return m_grid; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        // The check comes first because the place may now lie past the model's rows or columns,
        // which must not be asked for.
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_grid->CellName(m_row, m_column);
        if (t == QAccessible::Value)
            return m_grid->Value(m_row, m_column);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_grid->CellRect(m_row, m_column);
        return QRect(m_grid->Surface()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QWidget* view = m_grid->View();
        s.disabled = !view->isEnabled();
        s.invisible = !view->isVisible();
        // Both rectangles are in viewport coordinates. A cell that is partly in view counts as on
        // screen.
        s.offscreen = !m_grid->Surface()->rect().intersects(m_grid->CellRect(m_row, m_column));
        int row = -1, column = -1;
        // In a grid with a focus cell each valid cell is focusable, but only the one at that place
        // is focused, and only while the view has the keyboard focus.
        if (m_grid->FocusCell(row, column)) {
            s.focusable = true;
            s.focused = view->hasFocus() && row == m_row && column == m_column;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return false; }
    // Headings are not cells of their own; the titles reach the reader through CellName and the
    // table's row and column descriptions.
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return m_grid; }

private:
    PaintedGrid* m_grid;
    int m_row, m_column;
};

// Gives the same object each time for the same place, so a reader can compare cells and hold on to
// them. Cells are made one by one, which spares a large grid from building all of them at once.
QAccessibleInterface* PaintedGrid::cellAt(int row, int column) const
{
    if (!Contains(row, column))
        return nullptr;
    const QPair<int, int> key(row, column);
    if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
        return QAccessible::accessibleInterface(found.value());
    // The const is cast away because the cell must hand the grid back as a non-const parent and
    // table.
    auto* cell = new GridCell(const_cast<PaintedGrid*>(this), row, column);
    // Registering passes ownership to QAccessible; the id kept here is what the destructor deletes
    // by.
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int PaintedGrid::indexOfChild(const QAccessibleInterface* child) const
{
    // These tests make the cast below valid: an interface whose parent is this grid and whose role
    // is Cell was made by cellAt.
    if (!child || child->parent() != this || child->role() != QAccessible::Cell)
        return -1;
    const auto* cell = static_cast<const GridCell*>(child);
    return cell->isValid() ? cell->rowIndex() * Columns() + cell->columnIndex() : -1;
}

// Turns a rectangle in the grid's full area into viewport coordinates by taking off the scroll
// positions: a left edge of 120 with the bar at 50 is drawn at 70.
QRect Scrolled(const QAbstractScrollArea* view, int left, int top, int width, int height)
{
    return QRect(left - view->horizontalScrollBar()->value(), top - view->verticalScrollBar()->value(), width, height);
}

class BitGridTable : public PaintedGrid {
public:
    explicit BitGridTable(CBitGridCtrl* grid) : PaintedGrid(grid) {}

private:
    CBitGridCtrl* Grid() const { return static_cast<CBitGridCtrl*>(View()); }
    const BitGridModel& Model() const { return Grid()->Model(); }
    int Rows() const override { return Model().GetRowCount(); }
    int Columns() const override { return Model().GetColumnCount(); }
    // The control and its model take the column first, the accessibility interface the row first.
    // The arguments are swapped at each such call in the grid classes.
    QString Value(int row, int column) const override { return Grid()->CellText(column, row); }
    QString ColumnTitle(int column) const override { return ToQt(Model().ColumnTitle(column)); }
    QString RowTitle(int row) const override { return ToQt(Model().RowTitle(row)); }
    QRect CellRect(int row, int column) const override
    {
        const BitGridModel::Rect r = Model().CellRect(column, row);
        // QRect wants a size, so the width and height come from the differences of the edges.
        return Scrolled(Grid(), r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    bool CellAt(QPoint local, int& row, int& column) const override
    {
        const BitGridModel::Hit hit = Model().HitTest(local.x(), local.y(), Grid()->horizontalScrollBar()->value(),
                                                      Grid()->verticalScrollBar()->value());
        row = hit.row;
        column = hit.column;
        return hit.valid();
    }
    bool FocusCell(int& row, int& column) const override
    {
        // The control's place is passed on unchecked, with true in any case; focusChild tests it
        // with Contains, and a cell compares it with its own place.
        row = Grid()->FocusRow();
        column = Grid()->FocusColumn();
        return true;
    }
};

// The four device texts first, then one column per cable signal whose cell
// holds a question mark where the signal is suspected.
class DiagnosticTable : public PaintedGrid {
public:
    explicit DiagnosticTable(CDiagnostic* grid) : PaintedGrid(grid) {}

private:
    // Signal columns are shifted by this count: table column 6 is signal column 2. Each call to
    // the table for a signal has to subtract it.
    static constexpr int kTexts = 4;
    CDiagnostic* Grid() const { return static_cast<CDiagnostic*>(View()); }
    const DiagnosticsTable& Table() const { return Grid()->Table(); }
    int Rows() const override { return Table().RowCount(); }
    int Columns() const override { return kTexts + Table().ColumnCount(); }
    QString Value(int row, int column) const override
    {
        if (column < kTexts)
            return ToQt(Table().Text(column, row));
        return Table().IsCellMarked(column - kTexts, row) ? QStringLiteral("?") : QString();
    }
    QString ColumnTitle(int column) const override
    {
        // The text columns have no heading, and the test also keeps the index into the titles from
        // going below 0.
        return column < kTexts ? QString() : ToQt(Table().ColumnTitles()[static_cast<std::size_t>(column - kTexts)]);
    }
    QString RowTitle(int row) const override { return ToQt(Table().Text(0, row)); }
    QString CellName(int row, int column) const override
    {
        // A signal's cell as its tool tip names it; the texts speak for
        // themselves.
        if (column < kTexts)
            return QString();
        return RowTitle(row) + QStringLiteral(" --- ") + ColumnTitle(column);
    }
    QRect CellRect(int row, int column) const override
    {
        const int w = Table().TextColumnWidth(), c = Table().CellSize();
        // Five edges bound the four text columns, so the array needs kTexts + 1 entries. With w at
        // 100 the edges are 0, 100, 205 and 310, and the last text column reaches to where the
        // signal cells start.
        const int edges[] = {0, w, 2 * w + 5, 3 * w + 10, Table().CellsLeft()};
        const int top = Table().GridTop() + row * c;
        if (column < kTexts)
            return Scrolled(Grid(), edges[column], top, edges[column + 1] - edges[column], c);
        return Scrolled(Grid(), Table().CellsLeft() + (column - kTexts) * c, top, c, c);
    }
    bool CellAt(QPoint local, int& row, int& column) const override
    {
        // Tries the cells one after another against CellRect, so hit testing and reported
        // rectangles cannot differ. The cost is rows times columns for each point.
        for (int r = 0; r < Rows(); ++r)
            for (int col = 0; col < Columns(); ++col)
                if (CellRect(r, col).contains(local)) {
                    row = r;
                    column = col;
                    return true;
                }
        return false;
    }
};

class PinGridTable : public PaintedGrid {
public:
    explicit PinGridTable(CBsdl* grid) : PaintedGrid(grid) {}

private:
    CBsdl* Grid() const { return static_cast<CBsdl*>(View()); }
    // May be null. Rows and Columns then give 0, so no cell is valid and GridCell does not go on
    // to ask for titles or rectangles.
    const PinGridModel* Model() const { return Grid()->Model(); }
    int Rows() const override { return Model() ? Model()->RowCount() : 0; }
    int Columns() const override { return Model() ? Model()->ColumnCount() : 0; }
    QString Value(int row, int column) const override { return Grid()->CellText(column, row); }
    QString ColumnTitle(int column) const override { return ToQt(Model()->GetColumnLabel(column)); }
    QString RowTitle(int row) const override { return ToQt(Model()->GetRowLabel(row)); }
    QString CellName(int row, int column) const override
    {
        // The owner may set describe to name the cells itself; without it the name is made of the
        // row and column labels.
        if (Grid()->describe)
            return ToQt(Grid()->describe(column, row));
        return PaintedGrid::CellName(row, column);
    }
    QRect CellRect(int row, int column) const override
    {
        const PinGridModel& m = *Model();
        // The row labels take the left margin and the headings the top. With a label width of 60
        // and cells 12 wide, column 3 starts at 60 + 36 = 96 before scrolling.
        return Scrolled(Grid(), m.LabelWidth() + column * m.CellWidth(), m.HeaderHeight() + row * m.RowPitch(),
                        m.CellWidth(), m.RowPitch());
    }
    bool CellAt(QPoint local, int& row, int& column) const override
    {
        const PinGridModel::Hit hit = Model()->HitTest(local.x(), local.y(), Grid()->horizontalScrollBar()->value(),
                                                       Grid()->verticalScrollBar()->value());
        row = hit.row;
        column = hit.column;
        return hit.valid();
    }
};

// The dimmed picture laid over a busy window takes the focus while it is
// up: it is heard as the busy window it covers.
class FadeFace : public QAccessibleWidget {
public:
    explicit FadeFace(QWidget* w) : QAccessibleWidget(w, QAccessible::Animation) {}
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString own = QAccessibleWidget::text(t);
        if (!own.isEmpty())
            return own;
        // The empty first argument sends ViewName straight to the titles of the parents. A window
        // titled "Scan" is heard as "Scan (busy)", and without any title the name is just "Busy".
        const QString covered = ViewName(QString(), widget());
        return covered.isEmpty() ? QStringLiteral("Busy") : covered + QStringLiteral(" (busy)");
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = true;
        return s;
    }
};

// A painted control that shows one thing (a lamp, a counter, a progress, a
// link, an etched line): its role, what it shows as its value, and a name
// of its own where the control carries one (a link's text); else the
// owner's name.
//
// What it shows is also its read-only text, which is how a screen reader
// over AT-SPI hears a value that is not a number ("Green, lit").
class ShownFace : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    using Text = std::function<QString(const QWidget*)>;
    // Both functions are called at each query, so the face follows the control without being told
    // of changes. An empty function means that the control has no value, or no name, of that kind.
    ShownFace(QWidget* w, QAccessible::Role role, Text value, Text name = {})
        : QAccessibleWidget(w, role), m_value(std::move(value)), m_name(std::move(name))
    {
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // A control without a value function has no text to read, so the text interface is
        // withheld from it.
        if (t == QAccessible::TextInterface && m_value)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value && m_value)
            return m_value(widget());
        // A name set on the widget or taken from its label goes before the one the control
        // supplies.
        QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty() && m_name)
            return m_name(widget());
        return own;
    }

    // The text interface over the shown value: no caret, no selection.
    QString text(int start, int end) const override
    {
        // Fetched once, so that the limits and the cut belong to the same string. For "Green,
        // lit", text(7, -1) gives "lit"; an end before the start gives an empty string.
        const QString all = Shown();
        start = std::clamp(start, 0, int(all.size()));
        end = end < 0 ? int(all.size()) : std::clamp(end, start, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(Shown().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // Places within the text are not tracked, so a character has an empty rectangle and no point
    // leads to an offset.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    // The test is needed because calling an empty std::function throws.
    QString Shown() const { return m_value ? m_value(widget()) : QString(); }
    Text m_value, m_name;
};

// A match of the key is what makes each static_cast in the lambdas valid, so key and cast must
// name the same class. Null tells ViewFactory to go on.
QAccessibleInterface* ShownFactory(const QString& key, QWidget* w)
{
    using T = const QWidget*;
    if (key == QLatin1String("widgets::CLed"))
        return new ShownFace(w, QAccessible::Indicator, [](T l) {
            auto* lamp = static_cast<const CLed*>(l);
            return CLed::StateText(lamp->m_nColour, lamp->m_nState);
        });
    if (key == QLatin1String("widgets::CDigitDisplay"))
        return new ShownFace(w, QAccessible::StaticText,
                             [](T d) { return QString::number(static_cast<const CDigitDisplay*>(d)->Value()); });
    if (key == QLatin1String("widgets::CPercentProgressCtrl"))
        return new ShownFace(w, QAccessible::ProgressBar,
                             [](T b) { return ToQt(static_cast<const CPercentProgressCtrl*>(b)->ShownText()); });
    if (key == QLatin1String("widgets::CTextProgressCtrl"))
        return new ShownFace(w, QAccessible::StaticText,
                             [](T b) { return ToQt(static_cast<const CTextProgressCtrl*>(b)->Text()); });
    if (key == QLatin1String("widgets::CBusyProgressCtrl"))
        return new ShownFace(w, QAccessible::ProgressBar, [](T b) {
            // A bar at rest has an empty value, so "Busy" is heard only while it runs.
            return static_cast<const CBusyProgressCtrl*>(b)->IsRunning() ? QStringLiteral("Busy") : QString();
        });
    if (key == QLatin1String("widgets::CProportionBar"))
        return new ShownFace(w, QAccessible::Chart, {});
    if (key == QLatin1String("widgets::CHyperLink"))
        return new ShownFace(w, QAccessible::Link, {},
                             [](T l) { return ToQt(static_cast<const CHyperLink*>(l)->Text()); });
    // A class derived from this one, with no entry of its own, also ends here and is heard as a
    // separator.
    if (key == QLatin1String("widgets::CChildWndBase"))
        return new ShownFace(w, QAccessible::Separator, {});
    return nullptr;
}

// A tool bar's extension button (shown only while the bar is too short for
// its buttons) carries no text: a screen reader hears what it does, and it
// is pressed as the button it is.
class ExtensionFace : public QAccessibleWidget {
public:
    explicit ExtensionFace(QWidget* w) : QAccessibleWidget(w, QAccessible::ButtonMenu) {}
    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            return QStringLiteral("More tools");
        return own;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        // The button's checked state stands for the open extension, so it is reported as expanded
        // or not.
        if (const auto* b = qobject_cast<const QAbstractButton*>(widget()))
            s.expanded = b->isChecked();
        return s;
    }
    // Press is listed first, ahead of the actions Qt already offers, which remain available.
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            // click() acts as a user's press would and does nothing while the button is disabled.
            if (auto* b = qobject_cast<QAbstractButton*>(widget()))
                b->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// Asked for each class of an object from its own up: the first of ours
// that the object is answers.
QAccessibleInterface* ViewFactory(const QString& key, QObject* object)
{
    // Qt asks factories about any QObject, so objects that are not widgets are turned away before
    // the unchecked casts below.
    if (!object || !object->isWidgetType())
        return nullptr;
    // The keys are class names with their namespace, as Qt's meta-object gives them. Renaming a
    // class without its key still compiles, but the widget then falls back to a plain face.
    if (key == QLatin1String("widgets::CTextView"))
        return new TextViewText(static_cast<CTextView*>(object));
    if (key == QLatin1String("widgets::CHexEditCtrl"))
        return new HexText(static_cast<CHexEditCtrl*>(object));
    if (key == QLatin1String("widgets::CBitGridCtrl"))
        return new BitGridTable(static_cast<CBitGridCtrl*>(object));
    if (key == QLatin1String("widgets::CDiagnostic"))
        return new DiagnosticTable(static_cast<CDiagnostic*>(object));
    if (key == QLatin1String("widgets::CBsdl"))
        return new PinGridTable(static_cast<CBsdl*>(object));
    if (QAccessibleInterface* shown = ShownFactory(key, static_cast<QWidget*>(object)))
        return shown;
    if (key == QLatin1String("widgets::CFadeWnd"))
        return new FadeFace(static_cast<QWidget*>(object));
    // This class is internal to Qt and has no public header, so it is known by name only and
    // handled as a plain QWidget.
    if (key == QLatin1String("QToolBarExtension"))
        return new ExtensionFace(static_cast<QWidget*>(object));
    // Null lets Qt go on to other factories and to the next base class.
    return nullptr;
}

} // namespace

void InstallAccessibleViews()
{
    // A static local is initialised once, so calling this function again does not install the
    // factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(ViewFactory);
        return true;
    }();
    (void)installed;
}

void AccessibleCaretMoved(QWidget* view)
{
    // Leaves early when no accessibility client is active, since finding the caret's offset walks
    // the lines above it and would slow each caret move.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
    // Views without a text interface, such as the grids, have no caret to report.
    if (!face || !face->textInterface())
        return;
    // The event can live on the stack because updateAccessibility uses it during the call and does
    // not take ownership.
    QAccessibleTextCursorEvent event(view, face->textInterface()->cursorPosition());
    QAccessible::updateAccessibility(&event);
}

} // namespace widgets
