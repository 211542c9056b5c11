/*
 * Holds the text of one editor document as a list of lines, edits and saves it, and keeps its undo
 * history. Loaded lines point into one shared block of the file's bytes until an edit gives them
 * memory of their own. User edits pass through InsertWithUndo and DeleteWithUndo to RawInsert and
 * RawDelete, which change the lines and tell the views through UpdateViews; RecordEdit then notes
 * the change, so that Undo and Redo can replay it group by group. Loading reads all the bytes
 * before Clear drops the old text and Split cuts the new one. Saving builds the bytes in memory
 * first and touches the buffer only after the file is committed.
 */
#include "widgets/models/TextBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/WholeFile.h"
#include "platform/filewriter/AtomicFile.h"

namespace widgets {

namespace {

constexpr std::size_t kDetectBlock = 32768;

// Lives as long as the program, so a buffer can point to it in place of a null dialect and call
// m_dialect without a test.
const TextDialect& PlainDialect()
{
    static const TextDialect plain;
    return plain;
}

// The pieces of a text split at CR (CR LF counts once); LF is a character.
std::vector<std::string_view> SplitAtCr(std::string_view text)
{
    // There is at least one piece, even for empty text, so callers may use front(). "a\r\rb" gives
    // "a", "" and "b"; "a\r\n" gives "a" and "". The pieces are views into text and last no longer
    // than it does.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            continue;
        pieces.push_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error,
                   const std::function<bool(std::size_t, std::size_t)>& progress)
{
    // Opened without waiting: a FIFO nobody writes would hold the window.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "Cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // The open descriptor is examined, not the path, so the file tested is the one that gets read.
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        error = "Cannot open " + path + ": " + (known ? "it " + bkit::NotRegularFileWords(st.st_mode) : std::strerror(errno));
        ::close(fd);
        return false;
    }
    bytes.clear();
    // The size is only a hint for memory. The loop reads until read() gives 0, so a file that
    // grows meanwhile, or reports size 0 yet has content, is still read to its end.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The message is built before close, which may change errno.
            error = "Cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
        // Called after each chunk, so an empty file never calls it; the bytes read may pass the
        // stated size if the file is growing.
        if (progress && !progress(bytes.size(), static_cast<std::size_t>(st.st_size))) {
            error = "The opening of " + path + " was cancelled.";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// The first LF alone decides. "a\r\nb\nc" is mode 0 and the later lone LF stays a character of its
// line; "a\n\rb" is mode 1. The CR before is tested first, so "\r\n\r" counts as mode 0, as does a
// block with no LF at all.
int DetectLineEnd(std::string_view bytes)
{
    const std::string_view block = bytes.substr(0, kDetectBlock);
    const std::size_t lf = block.find('\n');
    if (lf == std::string_view::npos)
        return 0;
    if (lf > 0 && block[lf - 1] == '\r')
        return 0;
    if (lf + 1 < block.size() && block[lf + 1] == '\r')
        return 1;
    return 2;
}

} // namespace

const char* LineEndText(int mode)
{
    switch (mode) {
    case 1: return "\n\r";
    case 2: return "\n";
    default: return "\r\n";
    }
}

const char* LineEndName(int mode)
{
    switch (mode) {
    case 1: return "UNIX";
    case 2: return "MAC";
    default: return "DOS";
    }
}

// The tab size must not be 0, as it divides. With column 2, tab 4 and "a\tbc": the "a" leads to 3,
// the tab to (3 / 4 + 1) * 4 = 4, and "bc" to 6. A tab that stands on a stop moves a full width,
// from 4 to 8.
int ColumnAfter(std::string_view text, int column, int tab)
{
    std::size_t i = 0;
    for (;;) {
        const std::size_t at = text.find('\t', i);
        if (at == std::string_view::npos)
            return column + static_cast<int>(text.size() - i);
        column += static_cast<int>(at - i);
        column = (column / tab + 1) * tab;
        i = at + 1;
    }
}

void CInsertShift::AdjustPosition(TextPos& p) const
{
    if (p.line < m_start.line)
        return;
    if (p.line > m_start.line) {
        p.line += m_end.line - m_start.line;
        return;
    }
    if (p.ch <= m_start.ch)
        return;
    p.ch = m_end.ch + (p.ch - m_start.ch);
    p.line = m_end.line;
}

void CDeleteShift::AdjustPosition(TextPos& p) const
{
    if (p.line < m_start.line)
        return;
    if (p.line > m_end.line) {
        p.line -= m_end.line - m_start.line;
        return;
    }
    // Tested before the start line: when both ends share a line, a position behind the removed
    // text must slide left, not be clamped to the start.
    if (p.line == m_end.line && p.ch >= m_end.ch) {
        p.ch = m_start.ch + (p.ch - m_end.ch);
        p.line = m_start.line;
        return;
    }
    if (p.line == m_start.line) {
        p.ch = std::min(p.ch, m_start.ch);
        return;
    }
    p = m_start;
}

bool TextDialect::IsCommentLine(std::string_view) const
{
    return false;
}

bool TextDialect::IsStatementLine(std::string_view) const
{
    return false;
}

bool TextDialect::IsKeywordLine(std::string_view) const
{
    return false;
}

std::uint32_t TextDialect::ScanLineColors(std::uint32_t, std::string_view, std::vector<ColorBlock>*) const
{
    return 0;
}

void TextDialect::PrepareSave(const CTextBuffer&, SaveImage&) const {}

// The dialect is borrowed: the buffer never deletes it, so it must outlive the buffer or be
// replaced by SetDialect.
CTextBuffer::CTextBuffer(const TextDialect* dialect) : m_dialect(dialect ? dialect : &PlainDialect()) {}

CTextBuffer::~CTextBuffer()
{
    for (LineRecord& r : m_lines)
        FreeLine(r);
}

// Takes effect for later calls only. Lines already loaded are not cut again by the new dialect's
// NUL rule, and the views are not told.
void CTextBuffer::SetDialect(const TextDialect* dialect)
{
    m_dialect = dialect ? dialect : &PlainDialect();
}

bool CTextBuffer::ActionText(int action, std::string& text)
{
    // Indexed by EditAction, so the order here must match the enum.
    static const char* const kTexts[] = {"Unknown", "Paste", "Delete Selection", "Cut",     "Typing",     "Backspace",
                                         "Indent",  "Drag And Drop", "Replace", "Delete", "Auto Indent"};
    if (action < 0 || action >= static_cast<int>(std::size(kTexts)))
        return false;
    text = kTexts[action];
    return true;
}

// allocSize tells who owns the characters: above 0 the line does, at 0 they are null or belong to
// the load block and must not be deleted.
void CTextBuffer::FreeLine(LineRecord& r)
{
    if (r.allocSize > 0)
        delete[] r.chars;
    r.chars = nullptr;
    r.charCount = r.allocSize = 0;
}

// Capacity grows to the next multiple of 16 above the length; a borrowed
// line gets a block of its own first.
void CTextBuffer::Reserve(LineRecord& r, int needed)
{
    // The test is strict, as an owned line keeps its capacity above its length. A borrowed line
    // has allocSize 0 and goes on to get a block even when it does not grow.
    if (r.allocSize > 0 && needed < r.allocSize)
        return;
    // 15 characters give 16, and 16 give 32.
    const int capacity = (needed / 16) * 16 + 16;
    char* block = new char[static_cast<std::size_t>(capacity)];
    if (r.charCount > 0)
        std::memcpy(block, r.chars, static_cast<std::size_t>(r.charCount));
    if (r.allocSize > 0)
        delete[] r.chars;
    r.chars = block;
    r.allocSize = capacity;
}

// Empty text allocates nothing and leaves chars null, which is why readers of a line put "" in its
// place.
CTextBuffer::LineRecord CTextBuffer::MakeLine(std::string_view text)
{
    LineRecord r;
    if (!text.empty()) {
        Reserve(r, static_cast<int>(text.size()));
        std::memcpy(r.chars, text.data(), text.size());
        r.charCount = static_cast<int>(text.size());
    }
    return r;
}

void CTextBuffer::SetLineText(int line, std::string_view text)
{
    m_widestColumns = -1;
    const std::string copy(text);
    LineRecord& r = m_lines[static_cast<std::size_t>(line)];
    Reserve(r, static_cast<int>(copy.size()));
    if (!copy.empty())
        std::memcpy(r.chars, copy.data(), copy.size());
    r.charCount = static_cast<int>(copy.size());
}

// Any index outside the present lines, the default -1 included, appends. The views are not told,
// so the widest-line cache is dropped here.
void CTextBuffer::AddLine(std::string_view text, int at)
{
    m_widestColumns = -1;
    LineRecord r = MakeLine(text);
    if (at < 0 || at >= GetLineCount())
        m_lines.push_back(r);
    else
        m_lines.insert(m_lines.begin() + at, r);
}

void CTextBuffer::ExtendLine(int line, std::string_view text)
{
    m_widestColumns = -1;
    if (text.empty())
        return;
    // text may be a view of this very line, whose block Reserve can delete, so it is copied first.
    const std::string copy(text);
    LineRecord& r = m_lines[static_cast<std::size_t>(line)];
    Reserve(r, r.charCount + static_cast<int>(copy.size()));
    std::memcpy(r.chars + r.charCount, copy.data(), copy.size());
    r.charCount += static_cast<int>(copy.size());
}

// The records are plain pointers and counts without a destructor, so copying them hands over their
// blocks. The insert may move every record, so no LineRecord reference held by a caller survives
// it.
void CTextBuffer::InsertLines(int at, std::vector<LineRecord>&& lines)
{
    m_widestColumns = -1;
    m_lines.insert(m_lines.begin() + at, lines.begin(), lines.end());
}

int CTextBuffer::FirstLineWithMark(std::uint32_t mask) const
{
    // m_marksSet gains bits as marks are set and loses them only in Clear. A bit in it may be on
    // no line any more, but a bit missing from it is on none, which saves the scan.
    if (!(m_marksSet & mask))
        return -1;
    for (int l = 0; l < GetLineCount(); ++l)
        if (m_lines[static_cast<std::size_t>(l)].marks & mask)
            return l;
    return -1;
}

namespace {
bool SingleBit(std::uint32_t mask)
{
    // Taking 1 away clears the lowest set bit and fills those below: 0x10000 & 0xFFFF is 0, so one
    // bit; 3 & 2 is 2, so more than one.
    return mask != 0 && (mask & (mask - 1)) == 0;
}
} // namespace

int CTextBuffer::LineWithSingleMark(std::uint32_t mask) const
{
    return SingleBit(mask) ? FirstLineWithMark(mask) : -1;
}

void CTextBuffer::SetLineMark(int line, std::uint32_t mask, bool set, bool removeFromOthers)
{
    if (!SingleBit(mask))
        return;
    // A negative line means the first line that carries the mark. As that line has it already,
    // such a call can only take the mark away.
    if (line < 0) {
        line = FirstLineWithMark(mask);
        removeFromOthers = false;
    }
    if (line < 0 || line >= GetLineCount())
        return;
    const std::uint32_t old = GetLineFlags(line);
    const std::uint32_t marks = set ? (old | mask) : (old & ~mask);
    if (marks == old)
        return;
    if (removeFromOthers && set) {
        // Searched before the new mark is stored, or the search could find the target line itself.
        // The line that loses the mark gets a notice of its own.
        const int other = FirstLineWithMark(mask);
        if (other >= 0) {
            m_lines[static_cast<std::size_t>(other)].marks &= ~mask;
            UpdateViews(nullptr, nullptr, UF_ONELINE | UF_MARKS, other);
        }
    }
    m_lines[static_cast<std::size_t>(line)].marks = marks;
    m_marksSet |= marks;
    UpdateViews(nullptr, nullptr, UF_ONELINE | UF_MARKS, line);
}

std::string CTextBuffer::CopyRange(int startLine, int startChar, int endLine, int endChar, const char* lineEnd) const
{
    if (!lineEnd)
        lineEnd = "\r\n";
    std::string out;
    if (startLine < 0 || endLine >= GetLineCount() || endLine < startLine)
        return out;
    const std::size_t endLength = std::strlen(lineEnd);
    std::size_t size = 0;
    for (int l = startLine; l <= endLine; ++l)
        size += static_cast<std::size_t>(GetLineLength(l)) + endLength;
    out.reserve(size);
    for (int l = startLine; l <= endLine; ++l) {
        const std::string_view text = Line(l);
        const std::size_t from = l == startLine ? std::min<std::size_t>(std::max(startChar, 0), text.size()) : 0;
        const std::size_t to = l == endLine ? std::min<std::size_t>(std::max(endChar, 0), text.size()) : text.size();
        if (to > from)
            out.append(text.substr(from, to - from));
        if (l < endLine)
            out += lineEnd;
    }
    // The reserve counted whole lines, which can be far more than a range cut at both ends needs.
    out.shrink_to_fit();
    return out;
}

std::string CTextBuffer::CopyRangeWithoutComments(int startLine, int startChar, int endLine, int endChar,
                                                  const char* lineEnd) const
{
    if (!lineEnd)
        lineEnd = "\r\n";
    std::string out;
    if (startLine < 0 || endLine >= GetLineCount() || endLine < startLine)
        return out;
    for (int l = startLine; l <= endLine; ++l) {
        const std::string_view text = Line(l);
        // Judged on the whole line, even when the range begins or ends in its middle.
        const bool comment = m_dialect->IsCommentLine(text);
        const std::size_t from = l == startLine ? std::min<std::size_t>(std::max(startChar, 0), text.size()) : 0;
        const std::size_t to = l == endLine ? std::min<std::size_t>(std::max(endChar, 0), text.size()) : text.size();
        if (!comment && to > from)
            out.append(text.substr(from, to - from));
        // A left-out line takes its line end along, except the first.
        if (l < endLine && (l == startLine || !comment))
            out += lineEnd;
    }
    return out;
}

std::string CTextBuffer::Text() const
{
    if (m_lines.empty())
        return {};
    const int last = GetLineCount() - 1;
    return CopyRange(0, 0, last, GetLineLength(last), LineEndText(m_nLineEndMode));
}

// Views are not owned: one must detach before it is destroyed. One attached twice is told twice
// and has to detach twice.
void CTextBuffer::AttachView(TextBufferView* view)
{
    if (view)
        m_views.push_back(view);
}

void CTextBuffer::DetachView(TextBufferView* view)
{
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it != m_views.end())
        m_views.erase(it);
}

int CTextBuffer::WidestColumns(int tabSize, int* line) const
{
    // The cache holds one tab size at a time, so callers that alternate between two sizes scan all
    // lines each time. It is written from a const method.
    if (m_widestColumns < 0 || m_widestTab != tabSize) {
        m_widestColumns = 0;
        m_widestLine = 0;
        for (std::size_t l = 0; l < m_lines.size(); ++l) {
            const LineRecord& r = m_lines[l];
            const int columns =
                ColumnAfter({r.chars ? r.chars : "", static_cast<std::size_t>(r.charCount)}, 0, tabSize);
            // Strictly greater, so of several equally wide lines the first is reported.
            if (columns > m_widestColumns) {
                m_widestColumns = columns;
                m_widestLine = static_cast<int>(l);
            }
        }
        m_widestTab = tabSize;
    }
    if (line)
        *line = m_widestLine;
    return m_widestColumns;
}

void CTextBuffer::UpdateViews(TextBufferView* source, const CEditShift* context, std::uint32_t flags, int line)
{
    // A change of marks leaves the widths alone, so the cache survives it.
    if (flags != (UF_ONELINE | UF_MARKS))
        m_widestColumns = -1; // every text change comes through here
    // A view may detach while it is told.
    const std::vector<TextBufferView*> views = m_views;
    // Walks the copy, but looks each view up in the live list just before the call, so one
    // detached by an earlier view's handler is skipped.
    for (TextBufferView* v : views)
        if (std::find(m_views.begin(), m_views.end(), v) != m_views.end())
            v->OnBufferChanged(source, context, flags, line);
}

// The hook runs only on a real change, and after the flag is stored, so an override that asks
// IsModified gets the new value.
void CTextBuffer::SetModified(bool modified)
{
    if (m_bChanged == modified)
        return;
    m_bChanged = modified;
    OnModifiedChanged(modified);
}

void CTextBuffer::MarkSaved()
{
    m_nSavedUndoPos = m_nUndoPos;
    SetModified(false);
}

bool CTextBuffer::RawInsert(TextBufferView* source, int line, int ch, std::string_view text, int& endLine,
                            int& endChar)
{
    if (m_bReadOnlyMode || line < 0 || line >= GetLineCount())
        return false;
    const std::vector<std::string_view> pieces = SplitAtCr(text);
    // This reference is good only until InsertLines, which may move the records; the code after
    // that goes by index.
    LineRecord& first = m_lines[static_cast<std::size_t>(line)];
    ch = std::clamp(ch, 0, first.charCount);
    const std::string tail(first.chars ? first.chars + ch : "", static_cast<std::size_t>(first.charCount - ch));
    // Shortens the line without writing a character, so a borrowed line leaves the load block
    // untouched; ExtendLine gives it memory when there is something to append.
    first.charCount = ch;
    ExtendLine(line, pieces.front());
    if (pieces.size() > 1) {
        std::vector<LineRecord> added;
        added.reserve(pieces.size() - 1);
        for (std::size_t i = 1; i < pieces.size(); ++i)
            added.push_back(MakeLine(pieces[i]));
        InsertLines(line + 1, std::move(added));
    }
    endLine = line + static_cast<int>(pieces.size()) - 1;
    endChar = GetLineLength(endLine);
    ExtendLine(endLine, tail);
    const CInsertShift shift(TextPos{ch, line}, TextPos{endChar, endLine});
    UpdateViews(source, &shift, pieces.size() > 1 ? (UF_WIDTH | UF_LINECOUNT) : (UF_WIDTH | UF_ONELINE), line);
    SetModified(true);
    return true;
}

bool CTextBuffer::RawDelete(TextBufferView* source, int startLine, int startChar, int endLine, int endChar)
{
    if (m_bReadOnlyMode || startLine < 0 || endLine >= GetLineCount() || endLine < startLine)
        return false;
    startChar = std::clamp(startChar, 0, GetLineLength(startLine));
    endChar = std::clamp(endChar, 0, GetLineLength(endLine));
    if (startLine == endLine) {
        if (endChar < startChar)
            return false;
        LineRecord& r = m_lines[static_cast<std::size_t>(startLine)];
        if (endChar > startChar) {
            // The memmove below writes into the line, so a borrowed one needs its own copy first.
            // For an owned line this does nothing.
            Reserve(r, r.charCount);
            std::memmove(r.chars + startChar, r.chars + endChar, static_cast<std::size_t>(r.charCount - endChar));
            r.charCount -= endChar - startChar;
        }
        const CDeleteShift shift(TextPos{startChar, startLine}, TextPos{endChar, endLine});
        UpdateViews(source, &shift, UF_WIDTH | UF_ONELINE, startLine);
    } else {
        const std::string_view endText = Line(endLine);
        // Copied now, as the loop below frees the line it comes from.
        const std::string tail(endText.substr(static_cast<std::size_t>(endChar)));
        for (int l = startLine + 1; l <= endLine; ++l)
            FreeLine(m_lines[static_cast<std::size_t>(l)]);
        // Erasing a record does not free its characters, hence the loop before. Marks on the
        // removed lines go with them, and an undo record holds text only.
        m_lines.erase(m_lines.begin() + startLine + 1, m_lines.begin() + endLine + 1);
        m_lines[static_cast<std::size_t>(startLine)].charCount = startChar;
        ExtendLine(startLine, tail);
        const CDeleteShift shift(TextPos{startChar, startLine}, TextPos{endChar, endLine});
        UpdateViews(source, &shift, UF_WIDTH | UF_LINECOUNT, startLine);
    }
    SetModified(true);
    return true;
}

bool CTextBuffer::SetupNew(int lineEndMode)
{
    if (!m_lines.empty() || !m_undo.empty())
        Clear();
    // RawInsert refuses a line index that does not exist, so even an empty text needs one line.
    AddLine("");
    m_bReady = true;
    m_bReadOnlyMode = false;
    m_nLineEndMode = lineEndMode;
    m_nUndoPos = m_nSavedUndoPos = 0;
    m_bUndoGroupOpen = m_bUndoNewGroup = false;
    m_strFilePath.clear();
    SetModified(false);
    UpdateViews(nullptr, nullptr, UF_RESET, -1);
    return true;
}

// Neither tells the views nor changes the modified flag; SetupNew and Split do both once the new
// text stands. The lines go before m_block is released, so none is left pointing at freed bytes.
void CTextBuffer::Clear()
{
    for (LineRecord& r : m_lines)
        FreeLine(r);
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_marksSet = 0;
    m_widestColumns = -1;
    m_undo.clear();
    m_nUndoPos = m_nSavedUndoPos = 0;
    m_bReady = false;
    m_strFilePath.clear();
    m_block.reset();
    m_image.reset();
}

// --- undo and redo ---

bool CTextBuffer::InsertWithUndo(TextBufferView* view, int line, int ch, std::string_view text, int& endLine,
                                 int& endChar, int action)
{
    // The same clamp as in RawInsert, made here too so that the undo record holds the position
    // where the text really went.
    if (line >= 0 && line < GetLineCount())
        ch = std::clamp(ch, 0, GetLineLength(line));
    if (!RawInsert(view, line, ch, text, endLine, endChar))
        return false;
    // Inside a group the caller opened, the edit joins it and the caller closes it; otherwise the
    // edit forms a group of its own.
    const bool opened = !m_bUndoGroupOpen;
    if (opened)
        OpenUndoGroup(false);
    RecordEdit(true, TextPos{ch, line}, TextPos{endChar, endLine}, std::string(text), action);
    if (opened)
        CloseUndoGroup(view);
    return true;
}

bool CTextBuffer::DeleteWithUndo(TextBufferView* view, int startLine, int startChar, int endLine, int endChar,
                                 int action)
{
    if (m_bReadOnlyMode || startLine < 0 || endLine >= GetLineCount() || endLine < startLine)
        return false;
    startChar = std::clamp(startChar, 0, GetLineLength(startLine));
    endChar = std::clamp(endChar, 0, GetLineLength(endLine));
    // Kept line by line: a CR inside a line comes back as a character.
    std::string text;
    // Collected before RawDelete, which destroys the text. There is one piece per touched line, so
    // a single-line deletion has one and a deletion over three lines has three.
    std::vector<std::string> pieces;
    for (int l = startLine; l <= endLine; ++l) {
        const std::string_view t = Line(l);
        const std::size_t from = l == startLine ? static_cast<std::size_t>(startChar) : 0;
        const std::size_t to = l == endLine ? static_cast<std::size_t>(endChar) : t.size();
        pieces.emplace_back(to > from ? t.substr(from, to - from) : std::string_view());
    }
    if (!RawDelete(view, startLine, startChar, endLine, endChar))
        return false;
    const bool opened = !m_bUndoGroupOpen;
    if (opened)
        OpenUndoGroup(false);
    RecordEdit(false, TextPos{startChar, startLine}, TextPos{endChar, endLine}, std::string(), action);
    m_undo.back().pieces = std::move(pieces);
    if (opened)
        CloseUndoGroup(view);
    return true;
}

// Called after the edit has been made. It leaves m_nUndoPos at the end of the history, so there is
// nothing to redo after a new edit.
void CTextBuffer::RecordEdit(bool insert, TextPos start, TextPos end, std::string text, int action)
{
    if (m_nUndoPos < static_cast<int>(m_undo.size())) {
        m_undo.erase(m_undo.begin() + m_nUndoPos, m_undo.end());
        // The saved text lay among the dropped redo steps: no undo reaches it.
        if (m_nSavedUndoPos > m_nUndoPos)
            m_nSavedUndoPos = -1;
    }
    // Only whole groups are dropped, as half a group could not be undone to a state the user had
    // seen. With groups starting at records 0 and 3, k becomes 3; a saved position of 5 turns into
    // 2, one of 3 into 0, and one of 2 into -1.
    if (static_cast<int>(m_undo.size()) >= kUndoLimit) {
        std::size_t k = 1;
        while (k < m_undo.size() && !m_undo[k].groupStart)
            ++k;
        m_undo.erase(m_undo.begin(), m_undo.begin() + static_cast<std::ptrdiff_t>(k));
        const int dropped = static_cast<int>(k);
        // The saved text went with the dropped group: no undo reaches it.
        m_nSavedUndoPos = m_nSavedUndoPos >= dropped ? m_nSavedUndoPos - dropped : -1;
        // If one group filled the entire history, nothing remains and the record added below must
        // start a group itself.
        if (!m_undo.empty())
            m_undo.front().groupStart = true;
        else
            m_bUndoNewGroup = true;
    }
    EditRecord r;
    r.insert = insert;
    // The flag is used up by the first record, so the later ones of the group carry groupStart
    // false, which is what Undo and Redo look for.
    r.groupStart = m_bUndoNewGroup;
    m_bUndoNewGroup = false;
    r.from = start;
    r.to = end;
    r.action = action;
    r.text = std::move(text);
    m_undo.push_back(std::move(r));
    m_nUndoPos = static_cast<int>(m_undo.size());
}

// Merging makes the next record continue the group before it, so that one undo takes back both.
// With nothing before the undo position a new group starts regardless.
void CTextBuffer::OpenUndoGroup(bool mergeWithPrevious)
{
    m_bUndoGroupOpen = true;
    m_bUndoNewGroup = !(mergeWithPrevious && m_nUndoPos > 0);
}

void CTextBuffer::CloseUndoGroup(TextBufferView* view)
{
    m_bUndoGroupOpen = false;
    if (view && m_nUndoPos > 0) {
        m_bUndoNewGroup = true;
        const EditRecord& last = m_undo[static_cast<std::size_t>(m_nUndoPos - 1)];
        // A copy, as the view may edit the buffer while it is told, and that can move or drop the
        // record.
        const std::string text = last.insert ? last.text : JoinPieces(last.pieces);
        view->OnEditGroupDone(last.action, text);
    }
}

// For the notice to the view only; undo works from the pieces themselves. The line end is CR LF
// whatever the buffer's mode, which RawInsert would split into the same lines again: "ab" and "c"
// give "ab\r\nc".
std::string CTextBuffer::JoinPieces(const std::vector<std::string>& pieces)
{
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            text += "\r\n";
        text += pieces[i];
    }
    return text;
}

// The deleted lines back as they were, CRs inside them included.
void CTextBuffer::InsertPieces(TextPos at, const std::vector<std::string>& pieces)
{
    LineRecord& first = m_lines[static_cast<std::size_t>(at.line)];
    const int ch = std::clamp(at.ch, 0, first.charCount);
    const std::string tail(first.chars ? first.chars + ch : "", static_cast<std::size_t>(first.charCount - ch));
    first.charCount = ch;
    ExtendLine(at.line, pieces.empty() ? std::string_view() : std::string_view(pieces.front()));
    if (pieces.size() > 1) {
        std::vector<LineRecord> added;
        for (std::size_t i = 1; i < pieces.size(); ++i)
            added.push_back(MakeLine(pieces[i]));
        InsertLines(at.line + 1, std::move(added));
    }
    const int endLine = at.line + std::max<int>(static_cast<int>(pieces.size()) - 1, 0);
    const int endChar = GetLineLength(endLine);
    ExtendLine(endLine, tail);
    const CInsertShift shift(TextPos{ch, at.line}, TextPos{endChar, endLine});
    UpdateViews(nullptr, &shift, pieces.size() > 1 ? (UF_WIDTH | UF_LINECOUNT) : (UF_WIDTH | UF_ONELINE), at.line);
    SetModified(true);
}

// Goes backwards through the records up to and including the one that starts the group. The
// reverse order matters: each record's positions hold for the text as it was just after that edit.
bool CTextBuffer::Undo(TextPos& position)
{
    if (!CanUndo() || m_bReadOnlyMode)
        return false;
    while (m_nUndoPos > 0) {
        const EditRecord& r = m_undo[static_cast<std::size_t>(--m_nUndoPos)];
        if (r.insert) {
            RawDelete(nullptr, r.from.line, r.from.ch, r.to.line, r.to.ch);
            position = r.from;
        } else {
            InsertPieces(r.from, r.pieces);
            position = r.to;
        }
        if (r.groupStart)
            break;
    }
    // The raw edits above set the modified flag each time; this puts it right, clearing it when
    // the undo arrived at the saved text.
    SyncModified();
    return true;
}

// Begins at the first record of a group, where Undo stops, and runs forward until the next record
// starts another group or the history ends.
bool CTextBuffer::Redo(TextPos& position)
{
    if (!CanRedo() || m_bReadOnlyMode)
        return false;
    do {
        const EditRecord& r = m_undo[static_cast<std::size_t>(m_nUndoPos)];
        if (r.insert) {
            int endLine = 0, endChar = 0;
            // Splits the text at CR just as the first insertion did, so the end comes out the
            // same.
            RawInsert(nullptr, r.from.line, r.from.ch, r.text, endLine, endChar);
            position = TextPos{endChar, endLine};
        } else {
            RawDelete(nullptr, r.from.line, r.from.ch, r.to.line, r.to.ch);
            position = r.from;
        }
        ++m_nUndoPos;
    } while (m_nUndoPos < static_cast<int>(m_undo.size()) && !m_undo[static_cast<std::size_t>(m_nUndoPos)].groupStart);
    SyncModified();
    return true;
}

void CTextBuffer::SyncModified()
{
    // A saved position of -1 equals no undo position, so the text then counts as modified however
    // far one undoes.
    SetModified(m_nSavedUndoPos != m_nUndoPos);
}

// The text is that of the group's first record. The result can be passed back as pos to step to
// the group before, but stop at 0: that is the oldest group, and as an argument 0 means the undo
// position.
int CTextBuffer::UndoStepText(std::string& text, int pos) const
{
    text.clear();
    const int p = pos ? pos : m_nUndoPos;
    if (p <= 0 || p > static_cast<int>(m_undo.size()))
        return -1;
    int i = p - 1;
    while (i > 0 && !m_undo[static_cast<std::size_t>(i)].groupStart)
        --i;
    ActionText(m_undo[static_cast<std::size_t>(i)].action, text);
    return i;
}

// Here pos is the index of a record still to be redone, not the end of a group. The text stays
// empty when there is nothing to redo.
void CTextBuffer::RedoStepText(std::string& text, int pos) const
{
    text.clear();
    const int p = pos ? pos : m_nUndoPos;
    if (p >= 0 && p < static_cast<int>(m_undo.size()))
        ActionText(m_undo[static_cast<std::size_t>(p)].action, text);
}

// --- the line finder ---

int CTextBuffer::ValidateStatementLine(int line) const
{
    return line >= 0 && line < GetLineCount() && IsStatementLine(line) ? line : -1;
}

int CTextBuffer::ValidateLine(int line) const
{
    return line >= 0 && line < GetLineCount() && IsKeywordLine(line) ? line : -1;
}

int CTextBuffer::GetNextStatementLine(int line) const
{
    for (int l = std::max(line + 1, 0); l < GetLineCount(); ++l) {
        const std::string_view t = Line(l);
        // A line that begins with a letter in its first column counts as well, whatever the
        // dialect says. The cast is needed because isalpha is undefined for negative char values.
        if (IsStatementLine(l) || (!t.empty() && std::isalpha(static_cast<unsigned char>(t[0]))))
            return l;
    }
    return -1;
}

int CTextBuffer::GetNextValidLine(int line) const
{
    for (int l = std::max(line + 1, 0); l < GetLineCount(); ++l)
        if (IsKeywordLine(l))
            return l;
    return -1;
}

int CTextBuffer::GetPrevValidLine(int line) const
{
    for (int l = std::min(line - 1, GetLineCount() - 1); l >= 0; --l)
        if (IsKeywordLine(l))
            return l;
    for (int l = GetLineCount() - 1; l >= 0; --l)
        if (IsKeywordLine(l))
            return l;
    return -1;
}

int CTextBuffer::GetNextBreakpointLine(int line) const
{
    const auto has = [this](int l) { return (GetLineFlags(l) & kBreakpointMark) != 0; };
    const int from = line >= 0 && line < GetLineCount() && has(line) ? line + 1 : line;
    for (int l = std::max(from, 0); l < GetLineCount(); ++l)
        if (has(l))
            return l;
    for (int l = 0; l < GetLineCount(); ++l)
        if (has(l))
            return l;
    return -1;
}

int CTextBuffer::GetPrevBreakpointLine(int line) const
{
    const auto has = [this](int l) { return (GetLineFlags(l) & kBreakpointMark) != 0; };
    const int from = line >= 0 && line < GetLineCount() && has(line) ? line - 1 : line;
    for (int l = std::min(from, GetLineCount() - 1); l >= 0; --l)
        if (has(l))
            return l;
    for (int l = GetLineCount() - 1; l >= 0; --l)
        if (has(l))
            return l;
    return -1;
}

// --- files ---

void CTextBuffer::Split(std::shared_ptr<const std::string> block, int lineEndMode)
{
    const std::string_view bytes(*block);
    m_nLineEndMode = lineEndMode == -1 ? DetectLineEnd(bytes) : lineEndMode;
    const std::string_view end = LineEndText(m_nLineEndMode);
    std::size_t count = 1;
    // A first pass only to count, so that m_lines is allocated once for a large file.
    for (std::size_t at = bytes.find(end); at != std::string_view::npos; at = bytes.find(end, at + end.size()))
        ++count;
    m_lines.reserve(count);
    const bool cutAtNul = m_dialect->CutsLinesAtNul();
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = bytes.find(end, start);
        LineRecord r;
        r.chars = const_cast<char*>(bytes.data()) + start; // borrowed: never written
        r.charCount = static_cast<int>((at == std::string_view::npos ? bytes.size() : at) - start);
        if (cutAtNul) {
            const void* nul = std::memchr(r.chars, '\0', static_cast<std::size_t>(r.charCount));
            if (nul)
                r.charCount = static_cast<int>(static_cast<const char*>(nul) - r.chars);
        }
        m_lines.push_back(r);
        if (at == std::string_view::npos)
            break;
        start = at + end.size();
    }
    // Both share the same bytes without a copy. They part later: a save or ReadRawText replaces
    // m_image, while m_block must stay as long as unchanged lines point into it.
    m_block = block;
    m_image = std::move(block);
    m_bReady = true;
    m_nUndoPos = m_nSavedUndoPos = 0;
    m_bUndoGroupOpen = m_bUndoNewGroup = false;
    SetModified(false);
    UpdateViews(nullptr, nullptr, UF_RESET, -1);
}

bool CTextBuffer::LoadFromFile(const std::string& path, int lineEndMode)
{
    return LoadFromFile(path, lineEndMode, {});
}

bool CTextBuffer::LoadFromFile(const std::string& path, int lineEndMode,
                               const std::function<bool(std::size_t, std::size_t)>& progress)
{
    m_error.clear();
    std::string bytes;
    // Reads into a local string, so a failed or cancelled load returns before Clear and the old
    // text stays.
    if (!ReadWholeFile(path, bytes, m_error, progress))
        return false;
    Clear();
    m_bReadOnlyMode = ::access(path.c_str(), W_OK) != 0;
    Split(std::make_shared<const std::string>(std::move(bytes)), lineEndMode);
    m_strFilePath = path;
    return true;
}

bool CTextBuffer::LoadFromText(std::string text, int lineEndMode)
{
    m_error.clear();
    Clear();
    m_bReadOnlyMode = false;
    Split(std::make_shared<const std::string>(std::move(text)), lineEndMode);
    return true;
}

// For lines "ab" and "c" in mode 0 the text is "ab\r\nc" and the line starts are 0 and 4. A mode
// of -1 is not resolved to the buffer's own here; it would give CR LF, so SaveToFile resolves it
// beforehand.
SaveImage CTextBuffer::BuildSaveImage(int lineEndMode) const
{
    SaveImage image;
    image.lineEnd = LineEndText(lineEndMode);
    std::size_t size = 0;
    for (const LineRecord& r : m_lines)
        size += static_cast<std::size_t>(r.charCount) + image.lineEnd.size();
    image.text.reserve(size);
    image.lineStarts.reserve(m_lines.size());
    for (int l = 0; l < GetLineCount(); ++l) {
        image.lineStarts.push_back(image.text.size());
        image.text.append(Line(l));
        if (l + 1 < GetLineCount())
            image.text += image.lineEnd;
    }
    // Last, so that the dialect gets the finished text and line starts to work on.
    m_dialect->PrepareSave(*this, image);
    return image;
}

bool CTextBuffer::SaveToFile(const std::string& path, int lineEndMode, bool clearModified,
                             const bkit::WritePermit& permit)
{
    m_error.clear();
    SaveImage image = BuildSaveImage(lineEndMode == -1 ? m_nLineEndMode : lineEndMode);
    platform::AtomicFile out;
    if (!out.Open(path, permit)) {
        m_error = "Cannot save " + path + ": " + out.GetError();
        return false;
    }
    if (std::fwrite(image.text.data(), 1, image.text.size(), out.Stream()) != image.text.size() || !out.Commit()) {
        // The message is built before Discard, which could change errno or the stored error.
        m_error = "Cannot save " + path + ": " + (out.GetError().empty() ? std::strerror(errno) : out.GetError());
        out.Discard();
        return false;
    }
    // Only now that the file is in place does the buffer take over the dialect's changes, so a
    // failed save leaves the lines as they were. These changes make no undo record.
    for (const SaveImage::LineChange& c : image.replaced) {
        if (c.line < 0 || c.line >= GetLineCount() || Line(c.line) == c.text)
            continue;
        SetLineText(c.line, c.text);
        UpdateViews(nullptr, nullptr, UF_WIDTH | UF_ONELINE, c.line);
    }
    for (const auto& [line, mark] : image.marks)
        SetLineMark(line, mark, true, false);
    // Without clearModified the modified flag and the saved position stay, but the path and the
    // program image below change all the same.
    if (clearModified) {
        m_nSavedUndoPos = m_nUndoPos;
        SetModified(false);
    }
    m_strFilePath = path;
    m_image = std::make_shared<const std::string>(std::move(image.text));
    return true;
}

// Replaces the image only; lines, path and undo history stay. On failure the old image remains,
// and the message goes to a local string, so LastError does not change.
bool CTextBuffer::ReadRawText(const std::string& path)
{
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error, {}))
        return false;
    m_image = std::make_shared<const std::string>(std::move(bytes));
    return true;
}

// The view is good only until the next load, save, ReadRawText or Clear replaces the image.
std::string_view CTextBuffer::ProgramImage() const
{
    return m_image ? std::string_view(*m_image) : std::string_view();
}

int CTextBuffer::CountLinesTo(std::size_t count) const
{
    // substr cuts a count beyond the end down to the image's size. For "a\r\nb" and a count of 3
    // the result is 1, the index of the line that holds "b". Each of the three line ends contains
    // exactly one LF, so the mode does not matter.
    const std::string_view image = ProgramImage().substr(0, count);
    return static_cast<int>(std::count(image.begin(), image.end(), '\n'));
}

} // namespace widgets
