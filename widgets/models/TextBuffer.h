#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileDoor.h"

namespace widgets {

// A text position: character index in the line, line index, both from 0.
struct TextPos {
    int ch = 0;
    int line = 0;
    bool operator==(const TextPos&) const = default;
};
inline bool operator<(const TextPos& a, const TextPos& b)
{
    return a.line < b.line || (a.line == b.line && a.ch < b.ch);
}
inline bool operator<=(const TextPos& a, const TextPos& b)
{
    return !(b < a);
}

// Line marks: bookmark n is bit n (0 to 11); the breakpoint may stand on
// any number of lines. A dialect may use bits of its own above them.
inline constexpr std::uint32_t kBookmarkMarks = 0x00000FFF;
inline constexpr std::uint32_t kBreakpointMark = 0x00010000;

// What a change notice tells the views.
inline constexpr std::uint32_t UF_WIDTH = 0x0001;     // line widths may have changed
inline constexpr std::uint32_t UF_LINECOUNT = 0x0002; // the number of lines changed
inline constexpr std::uint32_t UF_ONELINE = 0x0100;   // only the given line changed
inline constexpr std::uint32_t UF_MARKS = 0x0200;     // only the marks of the given line changed
inline constexpr std::uint32_t UF_RESET = 0x1000;     // the whole text was replaced

// The edit actions recorded with every change, and their descriptions.
enum EditAction : int {
    kActionUnknown = 0,
    kActionPaste = 1,
    kActionDeleteSelection = 2,
    kActionCut = 3,
    kActionTyping = 4,
    kActionBackspace = 5,
    kActionIndent = 6,
    kActionDragAndDrop = 7,
    kActionReplace = 8,
    kActionDelete = 9,
    kActionAutoIndent = 10,
};

// Line-end modes: 0 "DOS" (CR LF), 1 "UNIX" (LF CR), 2 "MAC" (LF).
const char* LineEndText(int mode);
const char* LineEndName(int mode);

// The screen column after text that starts at `column`: from tab to tab,
// as only a tab takes more than one column.
int ColumnAfter(std::string_view text, int column, int tab);
// The editors' tab stops, in columns.
inline constexpr int kTabColumns = 4;

// How an edit moves the positions a view keeps.
class CEditShift {
public:
    virtual ~CEditShift() = default;
    virtual void AdjustPosition(TextPos& point) const = 0;
};

// Text inserted from start to end.
class CInsertShift : public CEditShift {
public:
    CInsertShift(TextPos start, TextPos end) : m_start(start), m_end(end) {}
    void AdjustPosition(TextPos& point) const override;

private:
    TextPos m_start, m_end;
};

// Text from start to end removed.
class CDeleteShift : public CEditShift {
public:
    CDeleteShift(TextPos start, TextPos end) : m_start(start), m_end(end) {}
    void AdjustPosition(TextPos& point) const override;

private:
    TextPos m_start, m_end;
};

// A view of a buffer, told of every change.
class TextBufferView {
public:
    virtual ~TextBufferView() = default;
    // source: the view that made the change, or null; context: how the
    // change moves positions, or null.
    virtual void OnBufferChanged(TextBufferView* source, const CEditShift* context, std::uint32_t flags, int line) = 0;
    // An undo group closed: its last record's action and text.
    virtual void OnEditGroupDone(int action, const std::string& text) { (void)action, (void)text; }
};

// One coloured stretch of a line: from character `start` on, colour index
// `color` of the view's table.
struct ColorBlock {
    int start;
    int color;
};

class CTextBuffer;

// The bytes a save writes, built in memory: the lines joined by the line
// end (none after the last). A dialect's save hook may change a line
// (`replaced`, applied to the buffer once the file is written) and the
// text, and mark the lines it found.
struct SaveImage {
    std::string text;
    std::vector<std::size_t> lineStarts; // where each line begins in text
    std::string lineEnd;
    struct LineChange {
        int line;
        std::string text;
    };
    std::vector<LineChange> replaced;
    std::vector<std::pair<int, std::uint32_t>> marks; // (line, mark) to set
};

// What the language of a text tells the editor: comment lines, the lines
// that hold statements, the colouring and what a save adds. The base knows
// no language.
class TextDialect {
public:
    virtual ~TextDialect() = default;
    // A line that CopyRangeWithoutComments leaves out.
    virtual bool IsCommentLine(std::string_view line) const;
    // The statement tests of the line finder.
    virtual bool IsStatementLine(std::string_view line) const;
    virtual bool IsKeywordLine(std::string_view line) const;
    // The colour blocks of one line (blocks may be null: only the state is
    // wanted) and the parse state the next line starts in.
    virtual std::uint32_t ScanLineColors(std::uint32_t state, std::string_view line,
                                         std::vector<ColorBlock>* blocks) const;
    // Called with the bytes a save is about to write.
    virtual void PrepareSave(const CTextBuffer& buffer, SaveImage& image) const;
    // A loaded line ends at its first NUL; the rest of that line is dropped.
    virtual bool CutsLinesAtNul() const { return false; }
};

// The text of one open file: lines with their marks, the undo history, the
// views attached to it, file load and save, and the program image (the
// file's bytes as they stand on disk, which an interpreter reads).
class CTextBuffer {
public:
    explicit CTextBuffer(const TextDialect* dialect = nullptr);
    CTextBuffer(const CTextBuffer&) = delete;
    CTextBuffer& operator=(const CTextBuffer&) = delete;
    virtual ~CTextBuffer();

    const TextDialect& Dialect() const { return *m_dialect; }
    void SetDialect(const TextDialect* dialect);

    // The description of an undo action; false for other codes.
    static bool ActionText(int action, std::string& text);
    // Called after the modified flag changed (already stored).
    virtual void OnModifiedChanged(bool modified) { (void)modified; }

    // Lines and marks. Line indices are not checked: callers pass valid ones.
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    int GetLineLength(int line) const { return m_lines[static_cast<std::size_t>(line)].charCount; }
    const char* GetLineText(int line) const { return m_lines[static_cast<std::size_t>(line)].chars; }
    std::string_view Line(int line) const
    {
        const LineRecord& r = m_lines[static_cast<std::size_t>(line)];
        return {r.chars ? r.chars : "", static_cast<std::size_t>(r.charCount)};
    }
    std::uint32_t GetLineFlags(int line) const { return m_lines[static_cast<std::size_t>(line)].marks; }
    void AddLine(std::string_view text, int at = -1);
    void ExtendLine(int line, std::string_view text);
    int FirstLineWithMark(std::uint32_t mask) const;
    int LineWithSingleMark(std::uint32_t mask) const;
    void SetLineMark(int line, std::uint32_t mask, bool set, bool removeFromOthers);
    // The screen columns of the widest line at that tab size (line: the
    // first line so wide), kept until the text changes: a loader off the
    // window's thread finds it there, as a scan of every line of a large
    // file would hold the window.
    int WidestColumns(int tabSize, int* line = nullptr) const;

    // The text from start up to (not including) end; lines joined by lineEnd
    // (CR LF when null).
    std::string CopyRange(int startLine, int startChar, int endLine, int endChar, const char* lineEnd = nullptr) const;
    // The same without the lines the dialect calls comments.
    std::string CopyRangeWithoutComments(int startLine, int startChar, int endLine, int endChar,
                                         const char* lineEnd = nullptr) const;
    // The whole text joined by the buffer's line end.
    std::string Text() const;

    void AttachView(TextBufferView* view);
    void DetachView(TextBufferView* view);
    void UpdateViews(TextBufferView* source, const CEditShift* context, std::uint32_t flags, int line);

    // Edits without undo records; false (nothing changed) when read-only.
    // Text is split into lines at CR (CR LF counts once); LF alone is an
    // ordinary character.
    bool RawInsert(TextBufferView* source, int line, int ch, std::string_view text, int& endLine, int& endChar);
    bool RawDelete(TextBufferView* source, int startLine, int startChar, int endLine, int endChar);

    // One empty line, nothing to undo, not modified.
    bool SetupNew(int lineEndMode = 0);
    void Clear();
    bool IsReady() const { return m_bReady; }
    bool IsReadOnlyMode() const { return m_bReadOnlyMode; }
    void SetReadOnly(bool readOnly) { m_bReadOnlyMode = readOnly; }
    int GetLineEndMode() const { return m_nLineEndMode; }
    void SetLineEndMode(int mode) { m_nLineEndMode = mode; }
    bool IsModified() const { return m_bChanged; }
    void SetModified(bool modified);
    // The text as it stands was written elsewhere (a conversion of it):
    // unmodified, and undo back from here modifies it again.
    void MarkSaved();

    // Undo and redo.
    bool InsertWithUndo(TextBufferView* view, int line, int ch, std::string_view text, int& endLine, int& endChar,
                        int action);
    bool DeleteWithUndo(TextBufferView* view, int startLine, int startChar, int endLine, int endChar, int action);
    void OpenUndoGroup(bool mergeWithPrevious = false);
    void CloseUndoGroup(TextBufferView* view);
    bool CanUndo() const { return m_nUndoPos > 0; }
    bool CanRedo() const { return m_nUndoPos < static_cast<int>(m_undo.size()); }
    bool Undo(TextPos& position);
    bool Redo(TextPos& position);
    // The description of the group that ends at pos (0: the undo position),
    // and the index of its first record.
    int UndoStepText(std::string& text, int pos = 0) const;
    void RedoStepText(std::string& text, int pos = 0) const;
    int UndoRecordCount() const { return static_cast<int>(m_undo.size()); }
    int UndoPosition() const { return m_nUndoPos; }
    int SavedUndoPosition() const { return m_nSavedUndoPos; }
    static constexpr int kUndoLimit = 1024;

    // The line finder: statement lines by the dialect, breakpoints by mark.
    bool IsStatementLine(int line) const { return m_dialect->IsStatementLine(Line(line)); }
    bool IsKeywordLine(int line) const { return m_dialect->IsKeywordLine(Line(line)); }
    int ValidateStatementLine(int line) const;
    int ValidateLine(int line) const;
    int GetNextStatementLine(int line) const;
    int GetNextValidLine(int line) const;
    int GetPrevValidLine(int line) const;
    int GetNextBreakpointLine(int line) const;
    int GetPrevBreakpointLine(int line) const;

    // Files. Loading keeps every line, empty ones too; the line end is found
    // in the first 32768 bytes (lineEndMode -1) and the file is read-only
    // for the buffer when it cannot be written. Saving builds the bytes in
    // memory (through the dialect's save hook) and replaces the file
    // atomically; a failed save keeps the old file and the modified flag,
    // and LastError says why.
    bool LoadFromFile(const std::string& path, int lineEndMode = -1);
    // The same, telling `progress` the bytes read and the file's size as it
    // reads; where progress gives false the load stops (false, the buffer
    // as it was).
    bool LoadFromFile(const std::string& path, int lineEndMode,
                      const std::function<bool(std::size_t read, std::size_t size)>& progress);
    // The same from bytes in memory (no path, not read-only).
    bool LoadFromText(std::string text, int lineEndMode = -1);
    // permit: the file in use that the save may replace (the document's own).
    bool SaveToFile(const std::string& path, int lineEndMode = -1, bool clearModified = true,
                    const bkit::WritePermit& permit = {});
    // The program image becomes the file's bytes.
    bool ReadRawText(const std::string& path);
    const std::string& LastError() const { return m_error; }
    const std::string& GetFilePath() const { return m_strFilePath; }
    // The bytes an interpreter reads: the file as loaded, or as last saved.
    std::string_view ProgramImage() const;
    // The number of LF bytes among the first count bytes of the image: the
    // editor line of that image position.
    int CountLinesTo(std::size_t count) const;

    // The bytes a save would write now.
    SaveImage BuildSaveImage(int lineEndMode) const;

private:
    // Characters without line end or zero; a line read from a file borrows
    // its characters from the load block (allocSize 0) until it changes.
    struct LineRecord {
        char* chars = nullptr;
        int charCount = 0;
        int allocSize = 0;
        std::uint32_t marks = 0;
    };
    struct EditRecord {
        bool insert = false;
        bool groupStart = false;
        TextPos from, to;
        int action = 0;
        std::string text;                // what was inserted
        std::vector<std::string> pieces; // the lines of what was deleted
    };

    static void FreeLine(LineRecord& r);
    static void Reserve(LineRecord& r, int needed);
    static LineRecord MakeLine(std::string_view text);
    void SetLineText(int line, std::string_view text);
    void InsertLines(int at, std::vector<LineRecord>&& lines);
    void RecordEdit(bool insert, TextPos start, TextPos end, std::string text, int action);
    void InsertPieces(TextPos at, const std::vector<std::string>& pieces);
    static std::string JoinPieces(const std::vector<std::string>& pieces);
    void SyncModified();
    void Split(std::shared_ptr<const std::string> block, int lineEndMode);

    const TextDialect* m_dialect;
    bool m_bReady = false;
    bool m_bReadOnlyMode = false;
    bool m_bChanged = false;
    int m_nLineEndMode = 0;
    std::vector<LineRecord> m_lines;
    std::vector<EditRecord> m_undo;
    int m_nUndoPos = 0;
    int m_nSavedUndoPos = 0;
    bool m_bUndoGroupOpen = false;
    bool m_bUndoNewGroup = false;
    std::vector<TextBufferView*> m_views;
    std::string m_strFilePath;
    std::string m_error;
    std::shared_ptr<const std::string> m_block; // what loaded lines borrow
    std::shared_ptr<const std::string> m_image; // the program image
    // Every mark set on a line since the buffer was cleared: a mark never
    // set is on no line, and needs no look through every line.
    std::uint32_t m_marksSet = 0;
    mutable int m_widestTab = 0;
    mutable int m_widestColumns = -1; // -1: not known for the text as it is
    mutable int m_widestLine = 0;
};

} // namespace widgets
