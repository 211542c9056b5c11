/*
 * Searches the lines of a read-only text view and supplies its colours and print settings.
 * FindAndSelect picks the start, Find feeds the editor's lines to FindInLines, and that compares
 * copies with tabs expanded and, if asked, case folded. The place found is mapped back to the
 * stored line, because the editor selects by stored columns. Find and FindAndSelect leave the
 * cursor and selection alone on a miss.
 */
#include "programs/promwright/windows/QEditor.h"

#include <cctype>

#include "programs/promwright/app/MessageSinks.h"

namespace promwright {

namespace {

// The line with each tab as four blanks, and where each stored byte starts
// in it.
std::string Expanded(const std::string& line, std::vector<int>& starts)
{
    // "a", a tab and "b" become "a", four blanks and "b", with starts 0, 1, 5, 6. The last entry,
    // pushed after the loop, is the end of the line, so an empty line still has one entry and the
    // column just past the text is a valid index.
    std::string out;
    starts.clear();
    for (char c : line) {
        starts.push_back(static_cast<int>(out.size()));
        if (c == '\t')
            out.append(4, ' ');
        else
            out.push_back(c);
    }
    starts.push_back(static_cast<int>(out.size()));
    return out;
}

std::string Folded(std::string text)
{
    // Folding replaces byte for byte, so the starts worked out before it still fit. The cast to
    // unsigned char matters because tolower is undefined for negative values, which Latin-1
    // letters give where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Separates(const std::string& line, long at)
{
    // Positions before and after the line separate too, so a word at either end counts as whole.
    // Underscore is punctuation here: "foo" is a whole word in "foo_bar".
    if (at < 0 || at >= static_cast<long>(line.size()))
        return true;
    const auto c = static_cast<unsigned char>(line[static_cast<size_t>(at)]);
    return std::isspace(c) || std::ispunct(c);
}

// The stored column of an expanded one (the byte it falls in).
int StoredColumn(const std::vector<int>& starts, int expanded)
{
    // Takes the last entry that is not beyond the expanded column. With starts 0, 1, 5, 6,
    // expanded column 3 lies inside the tab's blanks and gives stored column 1, the tab itself.
    int i = 0;
    while (i + 1 < static_cast<int>(starts.size()) && starts[static_cast<size_t>(i) + 1] <= expanded)
        ++i;
    return i;
}

} // namespace

bool FindInLines(const std::function<std::string(int)>& lineOf, int lineCount, const std::string& text,
                 bool matchCase, bool wholeWord, bool forward, FindPlace start, FindPlace& found)
{
    // A start line outside the document is refused, not clamped. On every false return found keeps
    // its old value.
    if (text.empty() || lineCount <= 0 || start.line < 0 || start.line >= lineCount)
        return false;
    const std::string needle = matchCase ? text : Folded(text);
    std::vector<int> starts;
    // Each call refills starts for its own line, so the clamping and the mapping back must use it
    // before the next line is read. The start column is clamped to the last entry, the line's end.
    const auto hit = [&](int line, bool first) -> bool {
        std::string shown = Expanded(lineOf(line), starts);
        if (!matchCase)
            shown = Folded(shown);
        size_t at = std::string::npos;
        if (forward) {
            const size_t from =
                first ? static_cast<size_t>(starts[static_cast<size_t>(std::min<int>(
                            std::max(start.column, 0), static_cast<int>(starts.size()) - 1))])
                      : 0;
            at = shown.find(needle, from);
        } else if (!first) {
            at = shown.rfind(needle);
        } else {
            // On the start line only an occurrence that begins before the
            // start column: the one a previous hit's selection ends after.
            const int limit = starts[static_cast<size_t>(
                std::min<int>(std::max(start.column, 0), static_cast<int>(starts.size()) - 1))];
            // rfind's position is the last place a match may begin, hence limit - 1. A limit of 0
            // needs its own case: -1 turned into size_t is npos, which would search the whole
            // line.
            at = limit == 0 ? std::string::npos : shown.rfind(needle, static_cast<size_t>(limit - 1));
        }
        if (at == std::string::npos)
            return false;
        if (wholeWord
            && !(Separates(shown, static_cast<long>(at) - 1) && Separates(shown, static_cast<long>(at + needle.size()))))
            return false;
        found = FindPlace{line, StoredColumn(starts, static_cast<int>(at))};
        return true;
    };
    if (forward) {
        for (int line = start.line; line < lineCount; ++line)
            if (hit(line, line == start.line))
                return true;
        return false;
    }
    for (int line = start.line; line >= 0; --line)
        if (hit(line, line == start.line))
            return true;
    return false;
}

QEditor::QEditor(widgets::WidgetHost& host, QWidget* parent) : widgets::CTextView(host, "Promwright", parent)
{
    const QColor black(0, 0, 0), white(255, 255, 255);
    // Every style gets black on white first, so an index without colours of its own still has a
    // usable pair.
    m_styles.fill({black, white});
    m_styles[2] = {white, black};
    m_styles[3] = {QColor(128, 128, 128), white};
    m_styles[4] = {QColor(128, 0, 0), white};
    m_styles[7] = {QColor(0, 0, 255), white};
    m_styles[8] = {white, QColor(255, 0, 0)};
}

void QEditor::SetStyleColors(int style, const QColor& text, const QColor& background)
{
    if (style < 0 || style >= kStyles)
        return;
    m_styles[static_cast<size_t>(style)] = {text, background};
    viewport()->update();
}

QColor QEditor::ColorOfIndex(int index) const
{
    // The view's indexes: 0 and 1 the background, 3 the margin, 2 the text
    // (and caret), 4 and 5 the selection's background and text.
    switch (index) {
    case 0:
    case 1:
    case 3: return m_styles[1].second;
    case 2: return m_styles[1].first;
    case 4: return m_styles[2].second;
    case 5: return m_styles[2].first;
    default: return widgets::CTextView::ColorOfIndex(index);
    }
}

bool QEditor::Find(const std::string& text, bool matchCase, bool wholeWord, bool forward, int* row,
                   int* column) const
{
    const widgets::TextPos cursor = Editor().GetCursorPos();
    const FindPlace start{row ? *row : cursor.line, column ? *column : cursor.ch};
    FindPlace found;
    const widgets::TextEditor& editor = Editor();
    const auto lineOf = [&editor](int line) { return std::string(editor.Line(line)); };
    if (!FindInLines(lineOf, editor.GetLineCount(), text, matchCase, wholeWord, forward, start, found))
        return false;
    // row and column are read as the start and written only on a hit, so a caller can pass its own
    // variables and keep them after a miss.
    if (row)
        *row = found.line;
    if (column)
        *column = found.column;
    return true;
}

bool QEditor::FindAndSelect(const std::string& text, bool matchCase, bool wholeWord, bool forward)
{
    // Returns before Find, which would also say false for an empty text and so lead to the warning
    // below.
    if (text.empty())
        return false;
    int row = Editor().GetCursorPos().line, column = Editor().GetCursorPos().ch;
    if (!forward) {
        // Backward from the start of the present hit, not from its end.
        widgets::TextPos s, e;
        Editor().GetOrderedSelection(s, e);
        if (!(s == e)) {
            row = s.line;
            column = s.ch;
        }
    }
    if (!Find(text, matchCase, wholeWord, forward, &row, &column)) {
        WarnAndLog(("Cannot find the string '" + text + "'").c_str());
        return false;
    }
    // TextPos takes the column first and the line second, the reverse of FindPlace.
    Editor().SelectChars(widgets::TextPos{column, row}, static_cast<int>(text.size()));
    viewport()->update();
    return true;
}

std::string QEditor::PageFooterText(int page) const
{
    return std::to_string(page);
}

widgets::CTextView::PrintStyle QEditor::PrintLayout() const
{
    PrintStyle style;
    style.halfSize = false;
    style.fullPage = true;
    style.footerAlignment = Qt::AlignRight;
    style.defaultMargin = 2540; // one inch
    return style;
}

} // namespace promwright
