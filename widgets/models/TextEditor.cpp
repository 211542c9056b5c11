/*
 * Keeps the state of one text view over a shared CTextBuffer: cursor, anchor, selection, scroll
 * position and per-line caches. Keys become command ids, and Command turns those into moves,
 * edits, searches or marks. Moves change the cursor and finish in EndMove. Edits go to the buffer,
 * whose change notice comes back through OnBufferChanged to drop stale caches and shift the stored
 * positions. Layout, colours and widths are worked out when asked for, and the port is told what
 * to repaint, scroll or show.
 */
#include "widgets/models/TextEditor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

namespace widgets {

namespace {

// The index is the bookmark number and the value its command id. The ids have gaps (no 93 or 95),
// so a number is found by searching the table, not by subtracting.
constexpr int kToggleIds[10] = {85, 86, 87, 88, 89, 90, 91, 92, 94, 96};
constexpr int kGoIds[10] = {98, 101, 102, 103, 104, 105, 106, 107, 108, 109};

// A tab goes on to the next multiple of the tab size: with size 4, a tab at column 5 ends at 8,
// and one at column 4 also ends at 8. The tab size must not be zero.
int NextColumn(int column, char c, int tab)
{
    return c == '\t' ? (column / tab + 1) * tab : column + 1;
}

// Works byte for byte, so the length never changes and an offset found in the result is valid in
// the source too.
std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool WordChar(char c)
{
    // The cast is needed because isalnum is undefined for negative values, which a plain char
    // above 0x7F may have.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The first acceptable occurrence of what in piece, or npos.
std::size_t FindInPiece(std::string_view piece, std::string_view what, bool wholeWord)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = piece.find(what, from);
        if (at == std::string_view::npos || !wholeWord)
            return at;
        const bool before = at > 0 && WordChar(piece[at - 1]);
        const std::size_t end = at + what.size();
        const bool after = end < piece.size() && WordChar(piece[end]);
        if (!before && !after)
            return at;
        // Goes on one character after the refused match, not after its end, so that an overlapping
        // occurrence is still tried.
        from = at + 1;
    }
}

} // namespace

// Built on the first call and shared afterwards. Several keys may lead to one command, as with
// Ctrl+C and Ctrl+Ins. The numeric ids of Ctrl+0 to Ctrl+9 and Alt+0 to Alt+9 must agree with
// kToggleIds and kGoIds, which Command relies on.
const std::vector<TextKey>& EditorKeyTable()
{
    using namespace textcmd;
    static const std::vector<TextKey> table = {
        {"Left", kCharLeft},          {"Shift+Left", kExtCharLeft},     {"Right", kCharRight},
        {"Shift+Right", kExtCharRight}, {"Ctrl+Left", kWordLeft},       {"Ctrl+Shift+Left", kExtWordLeft},
        {"Ctrl+Right", kWordRight},   {"Ctrl+Shift+Right", kExtWordRight}, {"Up", kLineUp},
        {"Shift+Up", kExtLineUp},     {"Down", kLineDown},              {"Shift+Down", kExtLineDown},
        {"Ctrl+Up", kScrollUp},       {"Ctrl+Down", kScrollDown},       {"PgUp", kPageUp},
        {"Shift+PgUp", kExtPageUp},   {"PgDown", kPageDown},            {"Shift+PgDown", kExtPageDown},
        {"End", kLineEnd},            {"Shift+End", kExtLineEnd},       {"Home", kHome},
        {"Shift+Home", kExtHome},     {"Ctrl+Home", kTextBegin},        {"Ctrl+Shift+Home", kExtTextBegin},
        {"Ctrl+End", kTextEnd},       {"Ctrl+Shift+End", kExtTextEnd},  {"Del", kDelete},
        {"Backspace", kBackspace},    {"Ctrl+Backspace", kDeleteWord},  {"Tab", kTab},
        {"Shift+Tab", kUntab},        {"Ins", kOverwrite},              {"Ctrl+C", kCopy},
        {"Ctrl+Ins", kCopy},          {"Ctrl+X", kCut},                 {"Shift+Del", kCut},
        {"Ctrl+V", kPaste},           {"Shift+Ins", kPaste},            {"Ctrl+A", kSelectAll},
        {"Ctrl+Z", kUndo},            {"Alt+Backspace", kUndo},         {"Ctrl+Y", kRedo},
        {"Ctrl+F", kFind},            {"Ctrl+H", kReplace},             {"F3", kFindNext},
        {"Shift+F3", kFindPrevious},  {"Ctrl+F2", kToggleBreakpoint},   {"F2", kNextBreakpoint},
        {"Shift+F2", kPrevBreakpoint}, {"Ctrl+Shift+F2", kClearBreakpoints},
        {"Ctrl+0", 85}, {"Ctrl+1", 86}, {"Ctrl+2", 87}, {"Ctrl+3", 88}, {"Ctrl+4", 89}, {"Ctrl+5", 90},
        {"Ctrl+6", 91}, {"Ctrl+7", 92}, {"Ctrl+8", 94}, {"Ctrl+9", 96},
        {"Alt+0", 98}, {"Alt+1", 101}, {"Alt+2", 102}, {"Alt+3", 103}, {"Alt+4", 104}, {"Alt+5", 105},
        {"Alt+6", 106}, {"Alt+7", 107}, {"Alt+8", 108}, {"Alt+9", 109},
    };
    return table;
}

// Gives -1 for a number outside 0 to 9, which Command does not accept as a bookmark id.
int BookmarkToggleCommand(int n)
{
    return n >= 0 && n < 10 ? kToggleIds[n] : -1;
}

int BookmarkGoCommand(int n)
{
    return n >= 0 && n < 10 ? kGoIds[n] : -1;
}

// The order of the masks is the priority: the first one present gives the image, and its index is
// the image number. Marks 0x9 hold 0x1 (index 12) and 0x8 (index 5), so the answer is 5. The last
// mask has no image and gives -1, as does a line with no known mark.
int MarginImageOf(std::uint32_t marks)
{
    static const std::uint32_t masks[15] = {0x10000, 0x20000, 0x40000, 0x2,   0x4,   0x8,    0x10,    0x20,
                                            0x40,    0x80,    0x100,   0x200, 0x1,   0x80000, 0x100000};
    for (int i = 0; i < 15; ++i)
        if (marks & masks[i])
            return i < 14 ? i : -1;
    return -1;
}

TextEditor::TextEditor(TextEditorPort& port) : m_port(port) {}

// The buffer is not owned here. It must still exist when this runs, or have been unbound with
// BindBuffer(nullptr) before.
TextEditor::~TextEditor()
{
    if (m_buffer)
        m_buffer->DetachView(this);
}

// A null buffer is allowed and leaves one empty line to show. The new buffer is set before
// ResetState and the port calls, so whatever the port asks back is answered from the new text.
void TextEditor::BindBuffer(CTextBuffer* buffer)
{
    if (m_buffer)
        m_buffer->DetachView(this);
    m_buffer = buffer;
    if (m_buffer)
        m_buffer->AttachView(this);
    ResetState();
    m_port.ScrollRangesChanged();
    m_port.RepaintLines(0, -1);
}

void TextEditor::ResetState()
{
    m_topLine = m_firstColumn = 0;
    // In these fields -1 means not known: the kept column is taken again at the next vertical
    // move, and the widest line is measured at the next WidestLine call.
    m_keptColumn = -1;
    m_widestLine = -1;
    m_anchor = m_cursor = m_selFrom = m_selTo = TextPos{};
    // Empty caches are valid; each one is sized again by the first method that needs it.
    m_columnCache.clear();
    m_scanStates.clear();
    m_layouts.clear();
    m_haveSearch = false;
    m_selWithoutFocus = false;
    m_dragging = false;
    m_overwrite = false;
    m_autoIndent = true;
    m_selectionSaved = false;
    m_port.CaretChanged();
}

void TextEditor::SetScreen(int lines, int columns)
{
    // At least one line and one column, so the scroll arithmetic and the page step of lines minus
    // one never go negative.
    m_screenLines = std::max(lines, 1);
    m_screenColumns = std::max(columns, 1);
}

int TextEditor::GetLineCount() const
{
    return m_buffer && m_buffer->GetLineCount() > 0 ? m_buffer->GetLineCount() : 1;
}

int TextEditor::GetLineLength(int line) const
{
    return m_buffer && line >= 0 && line < m_buffer->GetLineCount() ? m_buffer->GetLineLength(line) : 0;
}

// The view does not own its characters, so callers should not go on using it after an edit of the
// buffer.
std::string_view TextEditor::Line(int line) const
{
    return m_buffer && line >= 0 && line < m_buffer->GetLineCount() ? m_buffer->Line(line) : std::string_view();
}

std::uint32_t TextEditor::GetLineFlags(int line) const
{
    return m_buffer && line >= 0 && line < m_buffer->GetLineCount() ? m_buffer->GetLineFlags(line) : 0;
}

int TextEditor::GetLineColumns(int line)
{
    if (line < 0 || line >= GetLineCount())
        return 0;
    // A size that differs from the line count means the entries can no longer be matched to lines,
    // so all are marked unmeasured with -1.
    if (m_columnCache.size() != static_cast<std::size_t>(GetLineCount()))
        m_columnCache.assign(static_cast<std::size_t>(GetLineCount()), -1);
    int& cached = m_columnCache[static_cast<std::size_t>(line)];
    if (cached < 0)
        cached = ColumnOfChar(line, GetLineLength(line));
    return cached;
}

int TextEditor::WidestLine()
{
    // Measuring goes through the whole buffer, so the result is kept until OnBufferChanged or
    // ResetState sets it to -1. The line it was found on goes to m_widestAt, which lets a change
    // on another line leave the result standing.
    if (m_widestLine < 0)
        m_widestLine = m_buffer ? m_buffer->WidestColumns(m_tabSize, &m_widestAt) : 0;
    return m_widestLine;
}

// A character index outside the line is clamped to its ends. With a tab size of 4, the indexes 0,
// 1, 2 and 3 of "a\tb" give the columns 0, 1, 4 and 5.
int TextEditor::ColumnOfChar(int line, int ch) const
{
    const std::string_view t = Line(line);
    return ColumnAfter(t.substr(0, static_cast<std::size_t>(std::clamp(ch, 0, static_cast<int>(t.size())))), 0,
                       m_tabSize);
}

// Finds the caret place nearest to a column, for a caret that may have to land inside a tab. With
// size 4 and a tab at the start of the line, column 1 gives 4 - 2 >= 1 and so index 0, while
// column 3 gives index 1, after the tab. A column past the end gives the line length.
int TextEditor::CharOfColumn(int line, int column) const
{
    if (column <= 0)
        return 0;
    const std::string_view t = Line(line);
    int running = 0;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        running = NextColumn(running, t[static_cast<std::size_t>(i)], m_tabSize);
        if (running >= column)
            return running - m_tabSize / 2 >= column ? i : i + 1;
    }
    return static_cast<int>(t.size());
}

// Unlike CharOfColumn this does not round: it gives the character that covers the column. For a
// tab over columns 0 to 3, column 3 still gives index 0.
int TextEditor::CharAtColumn(int line, int column) const
{
    const std::string_view t = Line(line);
    int running = 0;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        running = NextColumn(running, t[static_cast<std::size_t>(i)], m_tabSize);
        if (running > column)
            return i;
    }
    return static_cast<int>(t.size());
}

std::string TextEditor::Expanded(int line, int from, int count) const
{
    return ExpandedAt(line, from, count, ColumnOfChar(line, from));
}

// The caller passes the column where from starts, so a piece in the middle of a long line is
// expanded without measuring what precedes it. A wrong column would make its tabs the wrong width.
// from must not be negative; a count of zero or less gives an empty string.
std::string TextEditor::ExpandedAt(int line, int from, int count, int column) const
{
    const std::string_view t = Line(line);
    std::string out;
    out.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = from; i < from + count && i < static_cast<int>(t.size()); ++i) {
        const char c = t[static_cast<std::size_t>(i)];
        const int next = NextColumn(column, c, m_tabSize);
        // A tab becomes as many spaces as it covers: from column 6 with size 4 it ends at 8, so
        // two are added.
        if (c == '\t')
            out.append(static_cast<std::size_t>(next - column), ' ');
        else
            out += c;
        column = next;
    }
    return out;
}

std::uint32_t TextEditor::LineScanState(int line)
{
    if (line < 0 || !m_buffer)
        return 0;
    const std::size_t n = static_cast<std::size_t>(GetLineCount());
    // As with the widths, a changed line count makes every stored state unusable; -1 marks a state
    // as unknown.
    if (m_scanStates.size() != n)
        m_scanStates.assign(n, -1);
    if (line >= static_cast<int>(n))
        line = static_cast<int>(n) - 1;
    int known = line;
    while (known >= 0 && m_scanStates[static_cast<std::size_t>(known)] < 0)
        --known;
    std::uint32_t state = known >= 0 ? static_cast<std::uint32_t>(m_scanStates[static_cast<std::size_t>(known)]) : 0;
    for (int l = known + 1; l <= line; ++l) {
        ++m_colouringRuns;
        // The null pointer asks for the state alone, as no colour blocks are wanted for lines that
        // are only passed through.
        state = m_buffer->Dialect().ScanLineColors(state, Line(l), nullptr);
        m_scanStates[static_cast<std::size_t>(l)] = state;
    }
    return state;
}

std::vector<ColorBlock> TextEditor::LineColors(int line)
{
    std::vector<ColorBlock> blocks;
    blocks.reserve(8);
    ColourLine(line, blocks);
    return blocks;
}

void TextEditor::ColourLine(int line, std::vector<ColorBlock>& blocks)
{
    blocks.clear();
    if (!m_buffer || line < 0 || line >= GetLineCount())
        return;
    // The colours depend on what earlier lines left open, so the state after the previous line has
    // to be known first.
    const std::uint32_t before = LineScanState(line - 1);
    ++m_colouringRuns;
    const std::uint32_t after = m_buffer->Dialect().ScanLineColors(before, Line(line), &blocks);
    if (m_scanStates.size() != static_cast<std::size_t>(GetLineCount()))
        m_scanStates.assign(static_cast<std::size_t>(GetLineCount()), -1);
    // Keeping the state here lets the next line be coloured without scanning this one a second
    // time.
    m_scanStates[static_cast<std::size_t>(line)] = after;
}

// Gives the kept layout of a line or builds it. The reference holds until that layout is dropped,
// by a change to the text, by a reset, or by a later call that makes room, so it should not be
// stored.
const LineLayout& TextEditor::Layout(int line)
{
    if (const auto kept = m_layouts.find(line); kept != m_layouts.end())
        return kept->second;
    // Only the lines about the screen are kept.
    const std::size_t most = static_cast<std::size_t>(2 * m_screenLines + 8);
    // With 40 screen lines the limit is 88 layouts. Those outside m_topLine to m_topLine + 40 are
    // dropped, which leaves 41 at most.
    if (m_layouts.size() >= most) {
        for (auto it = m_layouts.begin(); it != m_layouts.end();)
            it = it->first < m_topLine || it->first > m_topLine + m_screenLines ? m_layouts.erase(it) : std::next(it);
        if (m_layouts.size() >= most)
            m_layouts.clear();
    }
    // The room of a long line's last layout and blocks taken again: a key
    // typed into it costs no fresh pages.
    LineLayout layout;
    layout.pieces = std::move(m_sparePieces);
    // Clearing empties the vector but keeps its capacity, which is the reason for taking it over.
    layout.pieces.clear();
    const std::string_view t = Line(line);
    layout.length = static_cast<int>(t.size());
    if (!t.empty()) {
        std::vector<ColorBlock>& blocks = m_blocks;
        ColourLine(line, blocks);
        layout.pieces.reserve(blocks.size() + t.size() / LineLayout::kPieceChars + 1);
        int column = 0;
        // Cuts a run of one colour into pieces of at most kPieceChars characters, each with the
        // column it starts at. Because the start column is stored, PiecesInColumns can pick out
        // the visible part of a very long line.
        const auto add = [&](int from, int to, int color) {
            for (int at = from; at < to; at += LineLayout::kPieceChars) {
                const int end = std::min(to, at + LineLayout::kPieceChars);
                layout.pieces.push_back({at, column, color});
                // The column runs on from piece to piece and across colours, since the width of a
                // tab depends on all that stands before it.
                column = ColumnAfter(t.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(end - at)),
                                     column, m_tabSize);
            }
        };
        // A block gives only its start, so its run is added once the next block's start is known.
        // In a line of 10 characters, blocks at 0 and 4 give the run 0 to 4 in the first colour
        // and, after the loop, 4 to 10 in the second. Text before the first block takes colour 2.
        int from = 0, color = 2;
        for (const ColorBlock& b : blocks) {
            const int start = std::clamp(b.start, 0, layout.length);
            if (start > from)
                add(from, start, color);
            // Never goes back, so a block that starts before the current place adds no text twice.
            // Of two blocks at the same start, the later one's colour wins.
            from = std::max(from, start);
            color = b.color;
        }
        add(from, layout.length, color);
        layout.columns = column;
    }
    return m_layouts.emplace(line, std::move(layout)).first->second;
}

std::pair<std::size_t, std::size_t> TextEditor::PiecesInColumns(const LineLayout& layout, int fromColumn,
                                                                int toColumn)
{
    // The result is a half-open range of indexes, found by binary search, so pieces must be in
    // column order, as Layout builds them. With pieces at columns 0, 64 and 128, the columns 70 to
    // 128 give {1, 2}: the piece at 64 covers 70, and the one at 128 starts too late.
    const auto& p = layout.pieces;
    const auto byColumn = [](int column, const LinePiece& piece) { return column < piece.column; };
    // The last piece that starts at or before fromColumn, then every piece
    // that starts before toColumn.
    auto first = std::upper_bound(p.begin(), p.end(), fromColumn, byColumn);
    if (first != p.begin())
        --first;
    const auto end = std::upper_bound(first, p.end(), toColumn - 1, byColumn);
    return {static_cast<std::size_t>(first - p.begin()), static_cast<std::size_t>(std::max(end, first) - p.begin())};
}

// --- cursor and selection ---

void TextEditor::SetCursorPos(TextPos p)
{
    // Moves the cursor alone: the anchor, selection and scroll position are left to the caller,
    // and the position is taken unchecked.
    m_cursor = p;
    m_keptColumn = ColumnOfChar(p.line, p.ch);
    m_port.CaretChanged();
}

void TextEditor::SetSelection(TextPos start, TextPos end)
{
    if (start == m_selFrom) {
        if (!(end == m_selTo))
            m_port.RepaintLines(std::min(end.line, m_selTo.line), std::max(end.line, m_selTo.line));
    } else {
        m_port.RepaintLines(std::min(start.line, end.line), std::max(start.line, end.line));
        m_port.RepaintLines(std::min(m_selFrom.line, m_selTo.line), std::max(m_selFrom.line, m_selTo.line));
    }
    // The comparison and the repaints above need the old ends, so the fields are set only after
    // them. The port hears of the selection only when it really changed.
    const bool changed = !(start == m_selFrom && end == m_selTo);
    m_selFrom = start;
    m_selTo = end;
    if (changed)
        m_port.SelectionChanged();
}

// m_selFrom may lie after m_selTo when the selection was made backwards. Code that needs text
// order goes through here; equal results mean that nothing is selected.
void TextEditor::GetOrderedSelection(TextPos& start, TextPos& end) const
{
    start = std::min(m_selFrom, m_selTo);
    end = std::max(m_selFrom, m_selTo);
}

// The end is exclusive: a selection from character 3 to 6 of one line holds 3, 4 and 5. An empty
// selection holds nothing.
bool TextEditor::InSelection(TextPos p) const
{
    TextPos s, e;
    GetOrderedSelection(s, e);
    if (s == e || p.line < s.line || p.line > e.line)
        return false;
    if (p.line > s.line && p.line < e.line)
        return true;
    if (s.line == e.line)
        return p.ch >= s.ch && p.ch < e.ch;
    // The position is now on the first or the last line of a selection over several lines, so only
    // one of its two ends matters.
    if (p.line == s.line)
        return p.ch >= s.ch;
    return p.ch < e.ch;
}

void TextEditor::SelectChars(TextPos start, int length)
{
    // The cursor goes behind the selected characters, so a search downwards that starts at the
    // cursor moves on past them. The anchor goes there too, and a later extending move counts from
    // that end.
    m_cursor = m_anchor = TextPos{start.ch + length, start.line};
    m_keptColumn = ColumnOfChar(m_cursor.line, m_cursor.ch);
    SetSelection(start, m_cursor);
    m_port.CaretChanged();
    ScrollToLine(m_cursor);
}

// Puts the cursor somewhere with nothing selected and brings it into view. It overwrites the
// selection, so callers that still need the old range copy it first.
void TextEditor::PlaceCursor(TextPos p)
{
    m_anchor = p;
    SetSelection(p, p);
    SetCursorPos(p);
    ScrollToLine(p);
}

std::string TextEditor::SelectedText() const
{
    TextPos s, e;
    GetOrderedSelection(s, e);
    if (!m_buffer || s == e)
        return {};
    return m_buffer->CopyRange(s.line, s.ch, e.line, e.ch);
}

// --- scrolling ---

void TextEditor::SetTopLine(int line)
{
    // The value is not limited here; callers keep it within the text. An unchanged value returns
    // early, so the port gets no needless notice.
    if (line == m_topLine)
        return;
    m_topLine = line;
    m_port.ScrollPositionChanged();
}

void TextEditor::SetFirstColumn(int column)
{
    if (column == m_firstColumn)
        return;
    m_firstColumn = column;
    m_port.ScrollPositionChanged();
}

void TextEditor::ScrollToLine(TextPos p)
{
    int top = m_topLine;
    if (p.line >= top + m_screenLines)
        top = p.line - m_screenLines + 1;
    else if (p.line < top)
        top = p.line;
    top = std::clamp(top, 0, GetLineCount() - 1);
    SetTopLine(top);
    const int c = ColumnOfChar(p.line, p.ch);
    int first = m_firstColumn;
    if (c > first + m_screenColumns)
        first = c - m_screenColumns;
    else if (c < first)
        first = c;
    // The first column stays below the widest line's width, and the outer max keeps it at 0 when
    // the text is empty.
    first = std::max(std::min(first, WidestLine() - 1), 0);
    if (first != m_firstColumn) {
        SetFirstColumn(first);
        m_port.CaretChanged();
    }
}

void TextEditor::FitScroll()
{
    // When all lines or columns fit on the screen, an old scroll offset would only hide text, so
    // it goes back to 0.
    if (m_screenLines >= GetLineCount() && m_topLine != 0)
        SetTopLine(0);
    if (m_screenColumns >= WidestLine() && m_firstColumn != 0)
        SetFirstColumn(0);
    m_port.ScrollRangesChanged();
}

// --- commands ---

bool TextEditor::Command(int id)
{
    using namespace textcmd;
    // Handled before the switch because these ids are plain numbers. An id inside the range but
    // missing from the table, such as 93, is reported as unknown.
    if (id >= 85 && id <= 96) {
        const int* at = std::find(std::begin(kToggleIds), std::end(kToggleIds), id);
        if (at == std::end(kToggleIds))
            return false;
        ToggleBookmark(static_cast<int>(at - std::begin(kToggleIds)));
        return true;
    }
    if (id == 98 || (id >= 101 && id <= 109)) {
        // Matches kGoIds: 98 is bookmark 0, and 101 to 109 are 1 to 9, so 104 goes to bookmark 4.
        GoToBookmark(id == 98 ? 0 : id - 100);
        return true;
    }
    // A plain move and its extending twin share one handler, and the comparison tells it which was
    // asked for. The result true means that the id is handled here, not that anything changed: an
    // edit in a read-only buffer also returns true. kFind and kReplace have no case.
    switch (id) {
    case kCharLeft: case kExtCharLeft: MoveCharLeft(id == kExtCharLeft); return true;
    case kCharRight: case kExtCharRight: MoveCharRight(id == kExtCharRight); return true;
    case kWordLeft: case kExtWordLeft: MoveWordLeft(id == kExtWordLeft); return true;
    case kWordRight: case kExtWordRight: MoveWordRight(id == kExtWordRight); return true;
    case kLineUp: case kExtLineUp: MoveLineUp(id == kExtLineUp); return true;
    case kLineDown: case kExtLineDown: MoveLineDown(id == kExtLineDown); return true;
    case kScrollUp: ScrollUp(); return true;
    case kScrollDown: ScrollDown(); return true;
    case kPageUp: case kExtPageUp: MovePageUp(id == kExtPageUp); return true;
    case kPageDown: case kExtPageDown: MovePageDown(id == kExtPageDown); return true;
    case kLineEnd: case kExtLineEnd: MoveEnd(id == kExtLineEnd); return true;
    case kHome: case kExtHome: MoveHome(id == kExtHome); return true;
    case kTextBegin: case kExtTextBegin: MoveTextBegin(id == kExtTextBegin); return true;
    case kTextEnd: case kExtTextEnd: MoveTextEnd(id == kExtTextEnd); return true;
    case kDelete: DeleteForward(); return true;
    case kBackspace: Backspace(); return true;
    case kDeleteWord: return true; // no handler: the key does nothing
    case kTab: Tab(); return true;
    case kUntab: Untab(); return true;
    case kOverwrite: m_overwrite = !m_overwrite; return true;
    case kCopy: Copy(); return true;
    case kCut: Cut(); return true;
    case kPaste: Paste(); return true;
    case kSelectAll: SelectAll(); return true;
    case kUndo: UndoStep(); return true;
    case kRedo: RedoStep(); return true;
    case kFindNext: FindNext(false); return true;
    case kFindPrevious: FindNext(true); return true;
    case kClearBookmarks: ClearBookmarks(); return true;
    case kToggleBreakpoint: ToggleBreakpoint(); return true;
    case kNextBreakpoint: GoToNextBreakpoint(true); return true;
    case kPrevBreakpoint: GoToNextBreakpoint(false); return true;
    case kClearBreakpoints: ClearBreakpoints(); return true;
    default: return false;
    }
}

bool TextEditor::CommandEnabled(int id) const
{
    using namespace textcmd;
    switch (id) {
    case kCopy:
    // Cut is enabled by the selection alone, also in a read-only buffer; Cut itself then refuses
    // to edit.
    case kCut: return HasSelection();
    case kPaste: return m_port.ClipboardText().has_value();
    case kUndo: return m_buffer && m_buffer->CanUndo();
    case kRedo: return m_buffer && m_buffer->CanRedo();
    case kFindNext:
    case kFindPrevious: return m_haveSearch;
    case kReplace: return IsEditable();
    case kToggleBreakpoint: return m_buffer != nullptr;
    case kNextBreakpoint:
    case kPrevBreakpoint:
    case kClearBreakpoints: return BreakpointsExist();
    // Moves, and ids this method does not know, count as enabled.
    default: return true;
    }
}

bool TextEditor::CommandChecked(int id) const
{
    return id == textcmd::kOverwrite && m_overwrite;
}

// --- moves ---

bool TextEditor::IsBlank(char c) const
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool TextEditor::IsWordChar(char c) const
{
    return WordChar(c);
}

void TextEditor::EndMove(bool extend, bool keepColumn)
{
    // Every move ends here after setting m_cursor. Vertical moves pass keepColumn so that the
    // column they aim for outlives short lines; any other move takes the new column as the one to
    // keep.
    if (!keepColumn)
        m_keptColumn = ColumnOfChar(m_cursor.line, m_cursor.ch);
    ScrollToLine(m_cursor);
    m_port.CaretChanged();
    // A plain move brings the anchor to the cursor, so the SetSelection below empties the
    // selection. An extending move leaves the anchor, and the selection runs from it to the
    // cursor.
    if (!extend)
        m_anchor = m_cursor;
    SetSelection(m_anchor, m_cursor);
}

void TextEditor::MoveCharLeft(bool extend)
{
    TextPos s, e;
    GetOrderedSelection(s, e);
    // A plain move with a selection only drops it and goes to its near end, without a further
    // step. Otherwise, character 0 leads to the end of the line above, and the start of the text
    // stays put.
    if (!(s == e) && !extend)
        m_cursor = s;
    else if (m_cursor.ch > 0)
        --m_cursor.ch;
    else if (m_cursor.line > 0)
        m_cursor = TextPos{GetLineLength(m_cursor.line - 1), m_cursor.line - 1};
    EndMove(extend);
}

void TextEditor::MoveCharRight(bool extend)
{
    TextPos s, e;
    GetOrderedSelection(s, e);
    // The mirror of MoveCharLeft: a selection collapses to its far end, and the end of a line
    // leads to the start of the next.
    if (!(s == e) && !extend)
        m_cursor = e;
    else if (m_cursor.ch < GetLineLength(m_cursor.line))
        ++m_cursor.ch;
    else if (m_cursor.line < GetLineCount() - 1)
        m_cursor = TextPos{0, m_cursor.line + 1};
    EndMove(extend);
}

void TextEditor::MoveWordLeft(bool extend)
{
    TextPos s, e;
    GetOrderedSelection(s, e);
    if (!(s == e) && !extend) {
        MoveCharLeft(false);
        return;
    }
    if (m_cursor.ch == 0) {
        if (m_cursor.line == 0) {
            EndMove(extend);
            return;
        }
        // From character 0 the move goes to the end of the line above and then on over that line's
        // last word.
        m_cursor = TextPos{GetLineLength(m_cursor.line - 1), m_cursor.line - 1};
    }
    const std::string_view t = Line(m_cursor.line);
    int ch = std::min(m_cursor.ch, static_cast<int>(t.size()));
    const auto at = [&](int i) { return t[static_cast<std::size_t>(i)]; };
    // Skips blanks first, then one run of a single kind, either word characters or other marks.
    // From the end of "foo bar  " it stops at 4, and from the end of "a+=" at 1.
    while (ch > 0 && IsBlank(at(ch - 1)))
        --ch;
    if (ch > 0 && IsWordChar(at(ch - 1))) {
        while (ch > 0 && IsWordChar(at(ch - 1)))
            --ch;
    } else {
        while (ch > 0 && !IsWordChar(at(ch - 1)) && !IsBlank(at(ch - 1)))
            --ch;
    }
    m_cursor.ch = ch;
    EndMove(extend);
}

void TextEditor::MoveWordRight(bool extend)
{
    TextPos s, e;
    GetOrderedSelection(s, e);
    if (!(s == e) && !extend) {
        MoveCharRight(false);
        return;
    }
    int length = GetLineLength(m_cursor.line);
    if (m_cursor.ch >= length) {
        if (m_cursor.line >= GetLineCount() - 1) {
            EndMove(extend);
            return;
        }
        // On to the next line, and over its first word as from any place;
        // an empty line is where a move of one character right ends.
        m_cursor = TextPos{0, m_cursor.line + 1};
        length = GetLineLength(m_cursor.line);
        // An empty line must stop here, since the code below reads the character at the cursor
        // without a length test.
        if (length == 0) {
            EndMove(extend);
            return;
        }
    }
    const std::string_view t = Line(m_cursor.line);
    int ch = m_cursor.ch;
    const auto at = [&](int i) { return t[static_cast<std::size_t>(i)]; };
    // Passes the run under the cursor, then the blanks behind it, to end at the start of the next
    // word: in "foo  bar" from 0 to 5. On a blank neither of these loops advances, and only the
    // blanks are passed.
    if (IsWordChar(at(ch))) {
        while (ch < length && IsWordChar(at(ch)))
            ++ch;
    } else {
        while (ch < length && !IsWordChar(at(ch)) && !IsBlank(at(ch)))
            ++ch;
    }
    while (ch < length && IsBlank(at(ch)))
        ++ch;
    m_cursor.ch = ch;
    EndMove(extend);
}

void TextEditor::MoveLines(bool down, bool extend, int count)
{
    TextPos s, e;
    GetOrderedSelection(s, e);
    // With a selection, a plain move counts from its lower or upper end, whichever way the
    // selection was made.
    if (!(s == e) && !extend)
        m_cursor = down ? e : s;
    const int target = down ? std::min(m_cursor.line + count, GetLineCount() - 1) : std::max(m_cursor.line - count, 0);
    if (target != m_cursor.line) {
        // The target column is the kept one, not the cursor's present one. From column 30 over a
        // line of 10 characters to a longer one, the cursor stands at 10 and then at 30 again.
        if (m_keptColumn < 0)
            m_keptColumn = ColumnOfChar(m_cursor.line, m_cursor.ch);
        m_cursor.line = target;
        m_cursor.ch = std::min(CharOfColumn(target, m_keptColumn), GetLineLength(target));
    }
    EndMove(extend, true);
}

void TextEditor::MoveLineUp(bool extend)
{
    MoveLines(false, extend, 1);
}

void TextEditor::MoveLineDown(bool extend)
{
    MoveLines(true, extend, 1);
}

void TextEditor::MovePageUp(bool extend)
{
    const int n = m_screenLines;
    // Moves one line less than the screen holds, so one line stays visible: with 20 lines, top 50
    // becomes 31. The cursor goes by the same amount and keeps its character index, not its
    // column.
    SetTopLine(std::max(m_topLine - n + 1, 0));
    m_cursor.line = std::max(m_cursor.line - (n - 1), 0);
    m_cursor.ch = std::min(m_cursor.ch, GetLineLength(m_cursor.line));
    EndMove(extend);
}

void TextEditor::MovePageDown(bool extend)
{
    const int n = m_screenLines;
    // The last line may become the top line, so the text can be paged until only that line is
    // shown.
    SetTopLine(std::min(m_topLine + n - 1, GetLineCount() - 1));
    m_cursor.line = std::min(m_cursor.line + (n - 1), GetLineCount() - 1);
    m_cursor.ch = std::min(m_cursor.ch, GetLineLength(m_cursor.line));
    EndMove(extend);
}

void TextEditor::MoveHome(bool extend)
{
    const std::string_view t = Line(m_cursor.line);
    int first = 0;
    while (first < static_cast<int>(t.size()) && IsBlank(t[static_cast<std::size_t>(first)]))
        ++first;
    // Goes to the first character that is not blank, and to 0 when the cursor is already there, so
    // repeated calls switch between the two. In "    x" from 5 it goes to 4, then to 0, then to 4.
    // A line of blanks alone gives 0.
    if (first == static_cast<int>(t.size()) || m_cursor.ch == first)
        first = 0;
    m_cursor.ch = first;
    EndMove(extend);
}

void TextEditor::MoveEnd(bool extend)
{
    m_cursor.ch = GetLineLength(m_cursor.line);
    EndMove(extend);
}

void TextEditor::MoveTextBegin(bool extend)
{
    m_cursor = TextPos{};
    EndMove(extend);
}

void TextEditor::MoveTextEnd(bool extend)
{
    const int last = GetLineCount() - 1;
    m_cursor = TextPos{GetLineLength(last), last};
    EndMove(extend);
}

void TextEditor::ScrollUp()
{
    // Moves the view only; the cursor stays where it is and may leave the screen.
    if (m_topLine > 0)
        SetTopLine(m_topLine - 1);
}

void TextEditor::ScrollDown()
{
    if (m_topLine < GetLineCount() - 1)
        SetTopLine(m_topLine + 1);
}

void TextEditor::SelectAll()
{
    const int last = GetLineCount() - 1;
    m_cursor = TextPos{GetLineLength(last), last};
    // Does not go through EndMove, so the view stays where it is instead of jumping to the end of
    // the text.
    SetSelection(TextPos{}, m_cursor);
    m_port.CaretChanged();
}

// Stays within the line and does not move when the character before the position is no word
// character. Together with WordEndAfter it encloses a word: from any place in "foo_bar" the two
// give 0 and 7.
TextPos TextEditor::WordStartBefore(TextPos p) const
{
    const std::string_view t = Line(p.line);
    int ch = std::min(p.ch, static_cast<int>(t.size()));
    while (ch > 0 && IsWordChar(t[static_cast<std::size_t>(ch - 1)]))
        --ch;
    return TextPos{ch, p.line};
}

TextPos TextEditor::WordEndAfter(TextPos p) const
{
    const std::string_view t = Line(p.line);
    int ch = std::min(p.ch, static_cast<int>(t.size()));
    while (ch < static_cast<int>(t.size()) && IsWordChar(t[static_cast<std::size_t>(ch)]))
        ++ch;
    return TextPos{ch, p.line};
}

// --- edits ---

bool TextEditor::IsEditable() const
{
    // A true result also guarantees a buffer, which is why the edits below use m_buffer with no
    // further test.
    return m_buffer && !m_buffer->IsReadOnlyMode();
}

void TextEditor::InsertText(TextPos at, const std::string& text, int action, TextPos& end)
{
    // Needs a buffer. On success end is the position the buffer reports behind the new text; if
    // the buffer refuses, end is at, so callers can place the cursor there in either case.
    int line = at.line, ch = at.ch;
    if (m_buffer->InsertWithUndo(this, at.line, at.ch, text, line, ch, action))
        end = TextPos{ch, line};
    else
        end = at;
}

bool TextEditor::DeleteSelection(int action)
{
    if (!HasSelection() || !IsEditable())
        return false;
    TextPos s, e;
    GetOrderedSelection(s, e);
    // The ends were copied above because PlaceCursor empties the selection. The cursor already
    // stands at the start when the deletion's change notice arrives.
    PlaceCursor(s);
    m_buffer->DeleteWithUndo(this, s.line, s.ch, e.line, e.ch, action);
    return true;
}

bool TextEditor::ReplaceSelection(const std::string& text, bool mergeWithPrevious)
{
    if (!HasSelection() || !IsEditable())
        return false;
    // The deletion and the insertion are one step of the undo history,
    // named after the Replace that the deletion begins.
    m_buffer->OpenUndoGroup(mergeWithPrevious);
    DeleteSelection(kActionReplace);
    TextPos end;
    // DeleteSelection has left m_cursor at the start of the removed text, which is where the new
    // text belongs.
    InsertText(m_cursor, text, kActionReplace, end);
    PlaceCursor(end);
    m_buffer->CloseUndoGroup(this);
    return true;
}

void TextEditor::TypeChar(char c)
{
    if (c == '\r') {
        Enter();
        return;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    // Control characters and DEL are dropped. The test is on the unsigned value, so bytes from
    // 0x80 up are accepted as text.
    if (u < 0x20 || u == 0x7F || !IsEditable())
        return;
    // A space asks for a new undo group, and other characters ask to join the one before, so
    // typing is undone about a word at a time.
    m_buffer->OpenUndoGroup(c != ' ');
    // Overwriting takes out the next character only when no selection was deleted and the cursor
    // is not at the line's end, so a line break is never overwritten.
    if (!DeleteSelection() && m_overwrite && m_cursor.ch < GetLineLength(m_cursor.line))
        m_buffer->DeleteWithUndo(this, m_cursor.line, m_cursor.ch, m_cursor.line, m_cursor.ch + 1, kActionTyping);
    TextPos end;
    InsertText(m_cursor, std::string(1, c), kActionTyping, end);
    PlaceCursor(end);
    m_buffer->CloseUndoGroup(this);
}

void TextEditor::Enter()
{
    // In overwrite mode Enter only goes to the start of the next line and edits nothing. On the
    // last line there is no next one, so a line break is inserted after all.
    if (m_overwrite && m_cursor.line < GetLineCount() - 1) {
        PlaceCursor(TextPos{0, m_cursor.line + 1});
        return;
    }
    if (!m_buffer)
        return;
    m_buffer->OpenUndoGroup(false);
    if (IsEditable()) {
        DeleteSelection();
        TextPos end;
        InsertText(m_cursor, "\r\n", kActionTyping, end);
        // The cursor must be on the new line before the group is closed, since OnEditGroupDone
        // takes the indent from the line above the cursor.
        PlaceCursor(end);
    }
    m_buffer->CloseUndoGroup(this);
}

void TextEditor::OnEditGroupDone(int action, const std::string& text)
{
    // Acts only on the exact text and action that Enter inserts, so pasted or dropped line breaks
    // get no indent. The indent goes in under another action and cannot set this off again.
    if (!m_autoIndent || action != kActionTyping || text != "\r\n" || m_overwrite || !IsEditable() ||
        m_cursor.line == 0)
        return;
    const std::string_view above = Line(m_cursor.line - 1);
    std::size_t n = 0;
    while (n < above.size() && IsBlank(above[n]))
        ++n;
    if (n == 0)
        return;
    int line = m_cursor.line, ch = m_cursor.ch;
    // Copies the leading blanks of the line above into the new one: below "    if" four spaces are
    // inserted and the cursor ends behind them. The blanks are copied into a string first because
    // the insertion changes the text they are read from.
    if (m_buffer->InsertWithUndo(nullptr, m_cursor.line, m_cursor.ch, std::string(above.substr(0, n)), line, ch,
                                 kActionAutoIndent))
        PlaceCursor(TextPos{ch, line});
}

void TextEditor::Backspace()
{
    // Over a selection Backspace is Delete, and Undo names it so.
    if (HasSelection()) {
        DeleteSelection(kActionDelete);
        return;
    }
    if (!IsEditable())
        return;
    const TextPos old = m_cursor;
    TextPos to;
    // At the start of a line the range covers the line break, so the line is joined to the one
    // above. At the start of the text there is nothing to delete.
    if (old.ch > 0)
        to = TextPos{old.ch - 1, old.line};
    else if (old.line > 0)
        to = TextPos{GetLineLength(old.line - 1), old.line - 1};
    else
        return;
    PlaceCursor(to);
    m_buffer->DeleteWithUndo(this, to.line, to.ch, old.line, old.ch, kActionBackspace);
}

void TextEditor::DeleteForward()
{
    if (!IsEditable())
        return;
    if (HasSelection()) {
        DeleteSelection(kActionDelete);
        return;
    }
    TextPos end;
    // At the end of a line the range runs to the start of the next one, which removes the break
    // and joins the two lines.
    if (m_cursor.ch < GetLineLength(m_cursor.line))
        end = TextPos{m_cursor.ch + 1, m_cursor.line};
    else if (m_cursor.line < GetLineCount() - 1)
        end = TextPos{0, m_cursor.line + 1};
    else
        return;
    const TextPos start = m_cursor;
    PlaceCursor(start);
    m_buffer->DeleteWithUndo(this, start.line, start.ch, end.line, end.ch, kActionDelete);
}

// The selection grown to whole lines: an end at character 0 leaves that
// line out.
void TextEditor::WholeLines(TextPos& s, TextPos& e) const
{
    GetOrderedSelection(s, e);
    s.ch = 0;
    if (e.ch != 0) {
        if (e.line < GetLineCount() - 1)
            e = TextPos{0, e.line + 1};
        else
            e.ch = GetLineLength(e.line);
    }
}

// The selection grown to whole lines and selected, the cursor at its end;
// each of its lines edited in one undo step.
void TextEditor::EachSelectedLine(const std::function<void(int line)>& edit)
{
    TextPos s, e;
    m_buffer->OpenUndoGroup(false);
    WholeLines(s, e);
    // An end at character 0 lies behind the last line to edit. The range of lines is fixed before
    // the loop, so the edit passed in must not add or remove lines.
    const int last = e.ch == 0 ? e.line - 1 : e.line;
    m_anchor = s;
    SetSelection(s, e);
    m_cursor = e;
    for (int l = s.line; l <= last; ++l)
        edit(l);
    m_port.ScrollRangesChanged();
    m_buffer->CloseUndoGroup(this);
}

void TextEditor::Tab()
{
    if (!IsEditable())
        return;
    TextPos s, e;
    GetOrderedSelection(s, e);
    // A selection over several lines is indented by one tab at the start of each line; one within
    // a single line is replaced by the tab below.
    if (s.line != e.line) {
        EachSelectedLine([this](int l) {
            int line = l, ch = 0;
            m_buffer->InsertWithUndo(this, l, 0, "\t", line, ch, kActionIndent);
        });
        return;
    }
    const int length = GetLineLength(m_cursor.line);
    if (m_overwrite && m_cursor.ch < length) {
        const std::string_view t = Line(m_cursor.line);
        // In overwrite mode Tab only moves the cursor towards the next tab stop. With size 4,
        // column 5 leaves 4 - 1 = 3 characters to pass. Passing a tab character ends the move at
        // once, since that tab already reaches the stop.
        int steps = m_tabSize - ColumnOfChar(m_cursor.line, m_cursor.ch) % m_tabSize;
        int ch = m_cursor.ch;
        while (steps-- > 0 && ch < length) {
            if (t[static_cast<std::size_t>(ch++)] == '\t')
                break;
        }
        m_cursor.ch = ch;
        EndMove(false);
        return;
    }
    m_buffer->OpenUndoGroup(false);
    DeleteSelection();
    TextPos end;
    InsertText(m_cursor, "\t", kActionTyping, end);
    PlaceCursor(end);
    m_buffer->CloseUndoGroup(this);
}

void TextEditor::Untab()
{
    if (!IsEditable())
        return;
    TextPos s, e;
    GetOrderedSelection(s, e);
    if (s.line != e.line) {
        EachSelectedLine([this](int l) {
            const std::string_view t = Line(l);
            int n = 0;
            // Takes off one level of indent: up to a tab size of spaces, or fewer spaces and the
            // tab after them. With size 4, five spaces lose four, and two spaces followed by a tab
            // lose all three characters. A line with no indent is left alone.
            while (n < m_tabSize && n < static_cast<int>(t.size()) && t[static_cast<std::size_t>(n)] == ' ')
                ++n;
            if (n < m_tabSize && n < static_cast<int>(t.size()) && t[static_cast<std::size_t>(n)] == '\t')
                ++n;
            if (n > 0)
                m_buffer->DeleteWithUndo(this, l, 0, l, n, kActionIndent);
        });
        return;
    }
    if (m_cursor.ch == 0)
        return;
    // Without a selection over several lines nothing is deleted; the cursor goes back to the tab
    // stop before it. With size 4, column 6 goes to 4, and column 8, being a stop itself, also
    // goes to 4.
    const int c = ColumnOfChar(m_cursor.line, m_cursor.ch);
    int target = (c / m_tabSize) * m_tabSize;
    if (c % m_tabSize == 0 && c > 0)
        target = c - m_tabSize;
    const std::string_view t = Line(m_cursor.line);
    int column = 0, ch = 0;
    // Turns the target column back into a character index. The target is a multiple of the tab
    // size and tabs end on such multiples, so the loop cannot jump over it.
    while (ch < static_cast<int>(t.size()) && column < target)
        column = NextColumn(column, t[static_cast<std::size_t>(ch++)], m_tabSize);
    m_cursor.ch = ch;
    EndMove(false);
}

void TextEditor::Cut()
{
    if (!IsEditable() || !HasSelection())
        return;
    TextPos s, e;
    GetOrderedSelection(s, e);
    // The text must be taken before PlaceCursor, which empties the selection it is read from.
    m_port.SetClipboardText(SelectedText());
    PlaceCursor(s);
    m_buffer->DeleteWithUndo(this, s.line, s.ch, e.line, e.ch, kActionCut);
}

void TextEditor::Copy()
{
    if (HasSelection())
        m_port.SetClipboardText(SelectedText());
}

void TextEditor::Paste()
{
    if (!IsEditable())
        return;
    // One group takes in both the deletion of the selection and the insertion, so a single undo
    // brings back the replaced text.
    m_buffer->OpenUndoGroup(false);
    DeleteSelection();
    if (const std::optional<std::string> text = m_port.ClipboardText()) {
        TextPos end;
        InsertText(m_cursor, *text, kActionPaste, end);
        PlaceCursor(end);
    }
    m_buffer->CloseUndoGroup(this);
}

void TextEditor::UndoStep()
{
    TextPos at;
    // The buffer reports where the change took place; the cursor moves there only if the step
    // succeeded.
    if (m_buffer && m_buffer->CanUndo() && m_buffer->Undo(at))
        PlaceCursor(at);
}

void TextEditor::RedoStep()
{
    TextPos at;
    if (m_buffer && m_buffer->CanRedo() && m_buffer->Redo(at))
        PlaceCursor(at);
}

std::string TextEditor::UndoMenuText() const
{
    std::string text;
    if (m_buffer && m_buffer->CanUndo()) {
        m_buffer->UndoStepText(text);
        // The ampersand marks the menu's access key, and the tab sets off the shortcut. The name
        // of the step stands between them when there is something to undo.
        return "&Undo " + text + "\tCtrl+Z";
    }
    return "&Undo\tCtrl+Z";
}

std::string TextEditor::RedoMenuText() const
{
    std::string text;
    if (m_buffer && m_buffer->CanRedo()) {
        m_buffer->RedoStepText(text);
        return "&Redo " + text + "\tCtrl+Y";
    }
    return "&Redo\tCtrl+Y";
}

bool TextEditor::DropText(TextPos p, const std::string& text, bool fromHere)
{
    if (!IsEditable())
        return false;
    // Text dropped back into the selection it is being dragged from is not inserted; the cursor
    // just goes there, and false tells the caller that nothing was dropped.
    if (fromHere && m_dragging && InSelection(p)) {
        PlaceCursor(p);
        return false;
    }
    TextPos end;
    InsertText(p, text, kActionDragAndDrop, end);
    // The dropped text ends up selected, with the cursor behind it.
    m_anchor = p;
    SetSelection(p, end);
    SetCursorPos(end);
    ScrollToLine(end);
    return true;
}

void TextEditor::BeginDrag()
{
    // The dragged range is stored apart from the selection because DropText selects the new text.
    // OnBufferChanged shifts it while m_dragging is set, so it still covers the old text after the
    // drop.
    GetOrderedSelection(m_dragFrom, m_dragTo);
    m_dragging = true;
    if (m_buffer)
        m_buffer->OpenUndoGroup(false);
}

void TextEditor::EndDrag(bool moved)
{
    // Only a move removes the source; a copy leaves it. The removal has to come before m_dragging
    // is cleared and the group closed.
    if (moved && IsEditable() && !(m_dragFrom == m_dragTo))
        m_buffer->DeleteWithUndo(this, m_dragFrom.line, m_dragFrom.ch, m_dragTo.line, m_dragTo.ch,
                                 kActionDragAndDrop);
    m_dragging = false;
    if (m_buffer)
        m_buffer->CloseUndoGroup(this);
}

// --- search ---

bool TextEditor::SearchText(const std::string& what, TextPos start, std::uint32_t flags, bool wrap,
                            TextPos& found) const
{
    // The block is the whole text, from its start to the end of the last line.
    const int last = GetLineCount() - 1;
    return SearchTextInRange(what, start, TextPos{}, TextPos{GetLineLength(last), last}, flags, wrap, found);
}

bool TextEditor::SearchTextInRange(const std::string& what, TextPos start, TextPos blockBegin, TextPos blockEnd,
                                   std::uint32_t flags, bool wrap, TextPos& found) const
{
    // An empty block or an empty search text finds nothing.
    if (blockBegin == blockEnd || what.empty())
        return false;
    if (start < blockBegin)
        start = blockBegin;
    const bool matchCase = (flags & kFindMatchCase) != 0;
    const bool wholeWord = (flags & kFindWholeWord) != 0;
    // Without matching case, the search text and each line are both changed to upper case; the
    // lengths stay the same, so the offsets fit the original line.
    const std::string needle = matchCase ? what : Upper(what);
    // Gives the index within the line, or -1. Each line is searched alone, so a text with a line
    // break in it is never found. The offset in the piece is counted from from, which is added
    // back.
    const auto lookIn = [&](int line, int from) -> int {
        const std::string_view t = Line(line);
        if (from >= static_cast<int>(t.size()))
            return -1;
        const std::string piece = matchCase ? std::string(t.substr(static_cast<std::size_t>(from)))
                                            : Upper(t.substr(static_cast<std::size_t>(from)));
        const std::size_t at = FindInPiece(piece, needle, wholeWord);
        return at == std::string::npos ? -1 : from + static_cast<int>(at);
    };
    if (flags & kFindUp) {
        for (int pass = 0; pass < 2; ++pass) {
            int ch = pass == 0 ? start.ch : 0;
            for (int line = pass == 0 ? start.line : GetLineCount() - 1; line >= 0; --line, ch = 0) {
                const int at = lookIn(line, ch);
                if (at >= 0) {
                    found = TextPos{at, line};
                    return true;
                }
            }
            if (!wrap)
                break;
        }
        return false;
    }
    // The first pass runs from the start position to the end of the block, and the second, only
    // when wrapping, covers the block from its beginning. A single match that lies before the
    // start is therefore still found.
    for (int pass = 0; pass < 2; ++pass) {
        const TextPos from = pass == 0 ? start : blockBegin;
        int ch = from.ch;
        for (int line = from.line; line <= blockEnd.line && line < GetLineCount(); ++line, ch = 0) {
            const int at = lookIn(line, ch);
            if (at < 0)
                continue;
            // Only the start of a match is held against the block's end: with an end at character
            // 10, a match at 8 is taken whatever its length, and one at 10 is not.
            if (line == blockEnd.line && at >= blockEnd.ch)
                break;
            found = TextPos{at, line};
            return true;
        }
        if (!wrap)
            break;
    }
    return false;
}

void TextEditor::SetLastSearch(const std::string& text, std::uint32_t flags)
{
    // Enables FindNext and FindPrevious until ResetState clears the flag.
    m_haveSearch = true;
    m_searchText = text;
    m_searchFlags = flags;
}

void TextEditor::FindNext(bool invertDirection)
{
    if (!m_haveSearch)
        return;
    // The exclusive or flips the direction for this call only; the stored flags keep the direction
    // of the original search.
    const std::uint32_t flags = invertDirection ? (m_searchFlags ^ kFindUp) : m_searchFlags;
    TextPos found;
    if (SearchText(m_searchText, m_cursor, flags, true, found))
        SelectChars(found, static_cast<int>(m_searchText.size()));
    else
        m_port.Message("Cannot find string\"" + m_searchText + "\"");
}

bool TextEditor::GoToLine(const std::string& text)
{
    long n = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        n = std::min<long>(n * 10 + (c - '0'), 1L << 40);
    }
    if (n < 1 || n > GetLineCount())
        return false;
    PlaceCursor(TextPos{0, static_cast<int>(n - 1)});
    return true;
}

void TextEditor::SaveSelectionForReplace()
{
    // While m_selectionSaved is set, OnBufferChanged shifts these two positions with each edit, so
    // the range still fits the text after replacements.
    GetOrderedSelection(m_savedSelFrom, m_savedSelTo);
    m_selectionSaved = true;
}

void TextEditor::RestoreSavedSelection()
{
    if (!m_selectionSaved)
        return;
    // A saved selection is restored once; a second call without a new save does nothing.
    m_selectionSaved = false;
    m_anchor = m_savedSelFrom;
    SetSelection(m_savedSelFrom, m_savedSelTo);
    SetCursorPos(m_savedSelTo);
}

// --- bookmarks and breakpoints ---

void TextEditor::ToggleBookmark(int n)
{
    if (!m_buffer || n < 0 || n > 9)
        return;
    const std::uint32_t bit = 1u << n;
    // Bookmark n is bit n of the line's flags, and it is set when clear and cleared when set.
    // GoToBookmark looks for a single line with that bit.
    m_buffer->SetLineMark(m_cursor.line, bit, (GetLineFlags(m_cursor.line) & bit) == 0, true);
}

void TextEditor::GoToBookmark(int n)
{
    if (!m_buffer || n < 0 || n > 9)
        return;
    // A negative result means that the bookmark is not set, and the cursor stays.
    const int line = m_buffer->LineWithSingleMark(1u << n);
    if (line >= 0)
        PlaceCursor(TextPos{0, line});
}

void TextEditor::ClearBookmarks()
{
    if (!m_buffer)
        return;
    for (int n = 0; n < 10; ++n) {
        const int line = m_buffer->LineWithSingleMark(1u << n);
        if (line >= 0)
            m_buffer->SetLineMark(line, 1u << n, false, false);
    }
}

void TextEditor::ToggleBreakpoint()
{
    if (!m_buffer)
        return;
    // Breakpoints are an independent bit of the same flags, so a line can hold both kinds of mark;
    // unlike a bookmark, a breakpoint may be on many lines.
    m_buffer->SetLineMark(m_cursor.line, kBreakpointMark, (GetLineFlags(m_cursor.line) & kBreakpointMark) == 0,
                          false);
}

void TextEditor::GoToNextBreakpoint(bool forward)
{
    if (!m_buffer)
        return;
    const int line =
        forward ? m_buffer->GetNextBreakpointLine(m_cursor.line) : m_buffer->GetPrevBreakpointLine(m_cursor.line);
    if (line >= 0)
        PlaceCursor(TextPos{0, line});
}

void TextEditor::ClearBreakpoints()
{
    if (!m_buffer)
        return;
    // Many lines may carry the mark, so all are visited, and the buffer is asked to change only
    // those that have it.
    for (int l = 0; l < m_buffer->GetLineCount(); ++l)
        if (m_buffer->GetLineFlags(l) & kBreakpointMark)
            m_buffer->SetLineMark(l, kBreakpointMark, false, false);
}

bool TextEditor::BreakpointsExist() const
{
    return m_buffer && m_buffer->FirstLineWithMark(kBreakpointMark) >= 0;
}

std::string TextEditor::PositionText() const
{
    char text[64];
    // Both numbers count from 1. Col is the character index, not the display column, so a tab
    // counts as one.
    std::snprintf(text, sizeof text, "Ln %d, Col %d", m_cursor.line + 1, m_cursor.ch + 1);
    return text;
}

std::string TextEditor::LineEndModeText() const
{
    return m_buffer ? LineEndName(m_buffer->GetLineEndMode()) : "";
}

// --- change notices ---

void TextEditor::InvalidateCaches(int from)
{
    const std::size_t n = static_cast<std::size_t>(GetLineCount());
    const std::size_t keep = static_cast<std::size_t>(std::max(from, 0));
    if (!m_columnCache.empty()) {
        m_columnCache.resize(std::min(keep, m_columnCache.size()));
        m_columnCache.resize(n, -1);
    }
    if (!m_scanStates.empty()) {
        m_scanStates.resize(std::min(keep, m_scanStates.size()));
        m_scanStates.resize(n, -1);
    }
    ForgetLayouts(from);
}

void TextEditor::ForgetLayouts(int from)
{
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        if (it->first < from) {
            ++it;
            continue;
        }
        // Of the dropped layouts, the piece storage with the largest capacity is kept for the next
        // Layout call to fill again.
        if (it->second.pieces.capacity() > m_sparePieces.capacity())
            m_sparePieces = std::move(it->second.pieces);
        it = m_layouts.erase(it);
    }
}

void TextEditor::OnBufferChanged(TextBufferView*, const CEditShift* context, std::uint32_t flags, int line)
{
    // After a reset no stored position or cache fits the text, so all of it starts afresh.
    if (flags & UF_RESET) {
        ResetState();
        FitScroll();
        m_port.RepaintLines(0, -1);
        return;
    }
    // Exact equality is meant: a notice about marks alone leaves text, caches and positions as
    // they are, and only that line is repainted.
    if (flags == (UF_ONELINE | UF_MARKS)) {
        m_port.RepaintLines(line, line);
        return;
    }
    if (flags & UF_ONELINE) {
        if (line >= 0 && static_cast<std::size_t>(line) < m_columnCache.size())
            m_columnCache[static_cast<std::size_t>(line)] = -1;
        // Only this line's width changed, but its end state may have changed too, for instance
        // when a comment is opened, and that can recolour all lines below. The states and layouts
        // are therefore dropped from here to the end, and the repaint below covers the same lines.
        for (std::size_t l = static_cast<std::size_t>(std::max(line, 0)); l < m_scanStates.size(); ++l)
            m_scanStates[l] = -1;
        ForgetLayouts(std::max(line, 0));
    } else {
        InvalidateCaches(line < 0 ? 0 : line);
    }
    m_port.RepaintLines(std::max(line, 0), -1);
    if (context) {
        // Every position that outlives an edit has to be shifted here, the drag and saved ranges
        // only while they are in use. A new stored position needs its own call, or it would point
        // at other text after an insertion before it.
        context->AdjustPosition(m_cursor);
        context->AdjustPosition(m_selFrom);
        context->AdjustPosition(m_selTo);
        context->AdjustPosition(m_anchor);
        if (m_dragging) {
            context->AdjustPosition(m_dragFrom);
            context->AdjustPosition(m_dragTo);
        }
        if (m_selectionSaved) {
            context->AdjustPosition(m_savedSelFrom);
            context->AdjustPosition(m_savedSelTo);
        }
        // The top line is shifted like a position, so that text inserted above the view does not
        // move what is shown. It is clamped because a deletion may leave fewer lines.
        TextPos top{0, m_topLine};
        context->AdjustPosition(top);
        SetTopLine(std::clamp(top.line, 0, GetLineCount() - 1));
        m_port.CaretChanged();
    }
    if (flags & UF_WIDTH) {
        // One line changed: only it can widen the text, and only the widest
        // line narrowing has every line measured again (a key typed in a
        // large file would otherwise hold the window).
        const bool one = (flags & UF_ONELINE) && m_widestLine >= 0 && line >= 0 && line < GetLineCount();
        const int columns = one ? ColumnOfChar(line, GetLineLength(line)) : 0;
        if (one && columns >= m_widestLine) {
            m_widestLine = columns;
            m_widestAt = line;
        } else if (!one || line == m_widestAt) {
            m_widestLine = -1;
        }
    }
    if (flags & (UF_LINECOUNT | UF_WIDTH))
        m_port.ScrollRangesChanged();
}

} // namespace widgets
