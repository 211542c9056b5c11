#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "widgets/models/TextBuffer.h"

namespace widgets {

// The command ids of the editor, as its key table and menus send them.
namespace textcmd {
inline constexpr int kCharLeft = 55, kExtCharLeft = 56, kCharRight = 57, kExtCharRight = 58, kWordLeft = 59,
                     kExtWordLeft = 60, kWordRight = 61, kExtWordRight = 62, kLineUp = 63, kExtLineUp = 64,
                     kLineDown = 65, kExtLineDown = 66, kScrollUp = 67, kScrollDown = 68, kPageUp = 69,
                     kExtPageUp = 70, kPageDown = 71, kExtPageDown = 72, kLineEnd = 73, kExtLineEnd = 74,
                     kHome = 75, kExtHome = 76, kTextBegin = 77, kExtTextBegin = 79, kTextEnd = 81,
                     kExtTextEnd = 83;
inline constexpr int kDelete = 46, kBackspace = 50, kDeleteWord = 51, kTab = 52, kUntab = 53, kOverwrite = 54;
inline constexpr int kCopy = 57634, kCut = 57635, kPaste = 57637, kSelectAll = 57642, kUndo = 57643, kRedo = 57644;
inline constexpr int kFind = 57636, kFindNext = 186, kFindPrevious = 84, kReplace = 57641, kGoTo = 99;
inline constexpr int kToggleBookmark0 = 85, kGoBookmark0 = 98, kClearBookmarks = 110;
inline constexpr int kToggleBreakpoint = 114, kNextBreakpoint = 115, kPrevBreakpoint = 116,
                     kClearBreakpoints = 117;
} // namespace textcmd

// One key of the editor's key table: its text ("Ctrl+Shift+F2") and the
// command it sends.
struct TextKey {
    const char* key;
    int command;
};
// The editor's key table, applied to every key before the view sees it.
const std::vector<TextKey>& EditorKeyTable();
// The command of bookmark key n (0-9) with Ctrl (toggle) or Alt (go to).
int BookmarkToggleCommand(int n);
int BookmarkGoCommand(int n);

// The margin picture a line's marks show (MarginPicture's index), -1 none:
// the breakpoint first, then the bookmarks.
int MarginImageOf(std::uint32_t marks);

// A line as the view paints it: its colour runs cut into pieces of at most
// kPieceChars characters, each with the screen column it starts at, so that
// a paint finds the visible ones by column and expands no more than those.
struct LinePiece {
    int start;  // first character
    int column; // screen column of that character
    int color;
};
struct LineLayout {
    static constexpr int kPieceChars = 256;
    std::vector<LinePiece> pieces;
    int length = 0;  // characters
    int columns = 0; // screen columns of the whole line
    // The character the piece i ends before.
    int EndOf(std::size_t i) const { return i + 1 < pieces.size() ? pieces[i + 1].start : length; }
};

// Search flags.
inline constexpr std::uint32_t kFindMatchCase = 0x01, kFindWholeWord = 0x02, kFindUp = 0x10;

// What the editor asks of its window.
class TextEditorPort {
public:
    virtual ~TextEditorPort() = default;
    // The lines first..last (last -1: to the bottom) need painting.
    virtual void RepaintLines(int first, int last) = 0;
    // The top line or the first column changed.
    virtual void ScrollPositionChanged() = 0;
    // The line count or the widest line may have changed.
    virtual void ScrollRangesChanged() = 0;
    virtual void CaretChanged() = 0;
    // The selection was set (possibly to none).
    virtual void SelectionChanged() {}
    // A message for the user ("Cannot find string ...").
    virtual void Message(const std::string& text) = 0;
    // The clipboard's text; none when it holds no text.
    virtual std::optional<std::string> ClipboardText() = 0;
    virtual bool SetClipboardText(const std::string& text) = 0;
};

// The editor's state and commands without the toolkit: cursor, selection
// and scroll position over a text buffer, the moves, the edits (through
// the buffer's undo history), search, bookmarks and breakpoints, and the
// per-line caches the drawing uses. The window measures and paints.
class TextEditor : public TextBufferView {
public:
    explicit TextEditor(TextEditorPort& port);
    ~TextEditor() override;
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;

    // Attaches to the buffer (null: none) and starts over.
    void BindBuffer(CTextBuffer* buffer);
    CTextBuffer* Buffer() const { return m_buffer; }
    void ResetState();

    // The window's size in whole lines and columns right of the margin.
    void SetScreen(int lines, int columns);
    int ScreenLines() const { return m_screenLines; }
    int ScreenColumns() const { return m_screenColumns; }
    int TabSize() const { return m_tabSize; }

    // Lines as the view shows them (one empty line without a buffer).
    int GetLineCount() const;
    int GetLineLength(int line) const;
    std::string_view Line(int line) const;
    std::uint32_t GetLineFlags(int line) const;
    int GetLineColumns(int line);
    int WidestLine();
    int ColumnOfChar(int line, int ch) const;
    int CharOfColumn(int line, int column) const;
    // The character a click at a column gives: the first whose end column
    // passes it, or the line's end.
    int CharAtColumn(int line, int column) const;
    // Tabs turned into blanks, the columns before `from` counted (or
    // given: `column` is the screen column of `from`).
    std::string Expanded(int line, int from, int count) const;
    std::string ExpandedAt(int line, int from, int count, int column) const;

    // The colour blocks of a line and its parse state (cached per line).
    std::vector<ColorBlock> LineColors(int line);
    std::uint32_t LineScanState(int line);
    // The line laid out for painting, kept for the lines in view until it
    // (or a line above it) changes; a paint of a kept line colours nothing.
    const LineLayout& Layout(int line);
    // The pieces [first, end) of a layout that reach into the screen columns
    // [fromColumn, toColumn).
    static std::pair<std::size_t, std::size_t> PiecesInColumns(const LineLayout& layout, int fromColumn,
                                                               int toColumn);
    // How many times the dialect has coloured a line for this editor (with
    // blocks or for its state alone).
    long long ColouringRuns() const { return m_colouringRuns; }

    // Cursor and selection.
    TextPos GetCursorPos() const { return m_cursor; }
    void SetCursorPos(TextPos p);
    TextPos GetAnchor() const { return m_anchor; }
    void SetAnchor(TextPos p) { m_anchor = p; }
    void SetSelection(TextPos start, TextPos end);
    void GetOrderedSelection(TextPos& start, TextPos& end) const;
    bool HasSelection() const { return !(m_selFrom == m_selTo); }
    bool InSelection(TextPos p) const;
    void SelectChars(TextPos start, int length);
    // Anchor, an empty selection and the cursor at p, scrolled into view.
    void PlaceCursor(TextPos p);
    std::string SelectedText() const;

    // Scrolling.
    int TopLine() const { return m_topLine; }
    int FirstColumn() const { return m_firstColumn; }
    void SetTopLine(int line);
    void SetFirstColumn(int column);
    void ScrollToLine(TextPos p);
    // A full scroll-range update: a text that fits goes back to the top.
    void FitScroll();

    // Commands by id (moves, edits, clipboard, search, marks); false when
    // not handled here.
    bool Command(int id);
    bool CommandEnabled(int id) const;
    bool CommandChecked(int id) const;

    // Moves (extend: Shift held).
    void MoveCharLeft(bool extend);
    void MoveCharRight(bool extend);
    void MoveWordLeft(bool extend);
    void MoveWordRight(bool extend);
    void MoveLineUp(bool extend);
    void MoveLineDown(bool extend);
    void MovePageUp(bool extend);
    void MovePageDown(bool extend);
    void MoveHome(bool extend);
    void MoveEnd(bool extend);
    void MoveTextBegin(bool extend);
    void MoveTextEnd(bool extend);
    void ScrollUp();
    void ScrollDown();
    void SelectAll();
    TextPos WordStartBefore(TextPos p) const;
    TextPos WordEndAfter(TextPos p) const;

    // Edits; each does nothing on a read-only or missing buffer.
    bool IsEditable() const;
    void TypeChar(char c);
    void Enter();
    void Backspace();
    void DeleteForward();
    void Tab();
    void Untab();
    bool Overwrite() const { return m_overwrite; }
    void SetOverwrite(bool on) { m_overwrite = on; }
    bool AutoIndent() const { return m_autoIndent; }
    void Cut();
    void Copy();
    void Paste();
    void UndoStep();
    void RedoStep();
    bool DeleteSelection(int action = kActionDeleteSelection);
    // One undo step; `mergeWithPrevious` joins it to the step before (the
    // replacements of one Replace All are taken back together).
    bool ReplaceSelection(const std::string& text, bool mergeWithPrevious = false);
    // Text dropped at p (selected afterwards); the dragged text of this
    // editor when a move ended on another place.
    bool DropText(TextPos p, const std::string& text, bool fromHere);
    void BeginDrag();
    void EndDrag(bool moved);
    // The undo menu texts ("&Undo Typing\tCtrl+Z").
    std::string UndoMenuText() const;
    std::string RedoMenuText() const;

    // Search.
    bool SearchText(const std::string& what, TextPos start, std::uint32_t flags, bool wrap, TextPos& found) const;
    bool SearchTextInRange(const std::string& what, TextPos start, TextPos blockBegin, TextPos blockEnd,
                           std::uint32_t flags, bool wrap, TextPos& found) const;
    void SetLastSearch(const std::string& text, std::uint32_t flags);
    bool HaveSearch() const { return m_haveSearch; }
    const std::string& LastSearchText() const { return m_searchText; }
    std::uint32_t LastSearchFlags() const { return m_searchFlags; }
    void FindNext(bool invertDirection = false);
    bool GoToLine(const std::string& text);
    // While the Replace dialog works on a selection, it follows the edits.
    void SaveSelectionForReplace();
    void RestoreSavedSelection();
    bool SelectionSaved() const { return m_selectionSaved; }
    void SavedSelection(TextPos& start, TextPos& end) const
    {
        start = m_savedSelFrom;
        end = m_savedSelTo;
    }
    // Draw the selection although the focus is elsewhere (a dialog is open).
    void SetSelectionWithoutFocus(bool on) { m_selWithoutFocus = on; }
    bool SelectionWithoutFocus() const { return m_selWithoutFocus; }

    // Bookmarks (n: 0-9) and breakpoints.
    void ToggleBookmark(int n);
    void GoToBookmark(int n);
    void ClearBookmarks();
    void ToggleBreakpoint();
    void GoToNextBreakpoint(bool forward);
    void ClearBreakpoints();
    bool BreakpointsExist() const;

    // The status panes.
    std::string PositionText() const;
    std::string LineEndModeText() const;

    void OnBufferChanged(TextBufferView* source, const CEditShift* context, std::uint32_t flags, int line) override;
    void OnEditGroupDone(int action, const std::string& text) override;

private:
    void EndMove(bool extend, bool keepColumn = false);
    void InvalidateCaches(int from);
    // The layouts of line `from` and those below it are gone.
    void ForgetLayouts(int from);
    void ColourLine(int line, std::vector<ColorBlock>& blocks);
    bool IsBlank(char c) const;
    bool IsWordChar(char c) const;
    void InsertText(TextPos at, const std::string& text, int action, TextPos& end);
    void WholeLines(TextPos& start, TextPos& end) const;
    void EachSelectedLine(const std::function<void(int line)>& edit);
    void MoveLines(bool down, bool extend, int count);

    TextEditorPort& m_port;
    CTextBuffer* m_buffer = nullptr;
    int m_screenLines = 1, m_screenColumns = 1;
    int m_tabSize = kTabColumns;
    TextPos m_cursor, m_anchor, m_selFrom, m_selTo;
    int m_keptColumn = -1;
    int m_topLine = 0, m_firstColumn = 0;
    int m_widestLine = -1;
    int m_widestAt = -1; // a line of the widest line's columns
    std::vector<int> m_columnCache;
    std::vector<std::int64_t> m_scanStates; // -1: not computed
    std::unordered_map<int, LineLayout> m_layouts;
    std::vector<LinePiece> m_sparePieces;
    std::vector<ColorBlock> m_blocks;
    long long m_colouringRuns = 0;
    bool m_overwrite = false;
    bool m_autoIndent = true;
    bool m_haveSearch = false;
    std::string m_searchText;
    std::uint32_t m_searchFlags = 0;
    bool m_selectionSaved = false;
    TextPos m_savedSelFrom, m_savedSelTo;
    bool m_selWithoutFocus = false;
    bool m_dragging = false;
    TextPos m_dragFrom, m_dragTo;
    bool m_breakpointsExist = false;
};

} // namespace widgets
