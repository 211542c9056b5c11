/*
 * Turns a BSDL file held whole in memory into lines, statements and string values. NextLine walks
 * the bytes, cutting comments and skipping lines without text; NextStatement joins those lines
 * until StatementEnd finds the closing ';' and parks the rest of that line in m_pending, which the
 * next statement or TextAfterStatement takes first. StringValue then reads the literals out of a
 * finished statement. Lines and comments are handed out as views into m_data, so they end with
 * Close, a new Open or the reader itself.
 */
#include "bsdl/BsdlSource.h"

#include <cstring>

#include "base/WholeFile.h"

#include "bsdl/BsdlText.h"

namespace bsdl {

bool BsdlSource::Open(const std::string& path)
{
    // After a failed read m_open is still false from here, so every later read answers
    // kAtEndOfFile.
    Close();
    if (bkit::ReadRegularFile(path, m_data, kMaxFileSize) != bkit::WholeFile::kRead)
        return false;
    m_open = true;
    return true;
}

void BsdlSource::Rewind()
{
    m_pos = 0;
    m_atEnd = false;
    m_pending = std::string_view();
    m_line = 0;
}

void BsdlSource::Close()
{
    m_data.clear();
    m_pos = 0;
    m_open = false;
    m_atEnd = false;
    // The view points into the bytes just cleared and must not outlive them.
    m_pending = std::string_view();
}

namespace {

// The offset of the line's comment ("--" outside a string); npos for none.
std::size_t CommentStart(std::string_view line)
{
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = begin;
    while (true) {
        const char* at = FindAnyOf(p, end, "\"-");
        if (at == end)
            return std::string_view::npos;
        // Strings are skipped whole so that dashes inside them stay text: for A "--" -- x the
        // result is 7, the second pair.
        if (*at == '"') {
            // The string runs to the next quotation mark, or to the line's end.
            const void* close = std::memchr(at + 1, '"', static_cast<std::size_t>(end - at - 1));
            if (close == nullptr)
                return std::string_view::npos;
            p = static_cast<const char*>(close) + 1;
        } else if (end - at > 1 && at[1] == '-') {
            return static_cast<std::size_t>(at - begin);
        } else {
            p = at + 1;
        }
    }
}

// Where the line's statement ends: the first ';' outside strings and
// parentheses (depth carries the parentheses from line to line); npos when
// the statement goes on.
std::size_t StatementEnd(std::string_view line, int& depth)
{
    // Example: in port (a: in bit; b: in bit); the first ';' stands at depth 1 and is passed over,
    // the last one at depth 0 ends the statement.
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = begin;
    while (true) {
        const char* at = FindAnyOf(p, end, "\"();");
        if (at == end)
            return std::string_view::npos;
        switch (*at) {
        case '"': {
            // A string never spans lines.
            const void* close = std::memchr(at + 1, '"', static_cast<std::size_t>(end - at - 1));
            if (close == nullptr)
                return std::string_view::npos;
            p = static_cast<const char*>(close) + 1;
            // This continues the while loop, not the switch, so p keeps its place behind the
            // string.
            continue;
        }
        case '(': ++depth; break;
        case ')': --depth; break;
        default: // ';'
            // A surplus ')' makes depth negative; testing for <= 0 still lets the next ';' end the
            // statement.
            if (depth <= 0)
                return static_cast<std::size_t>(at - begin);
            break;
        }
        p = at + 1;
    }
}

// Does not skip blanks, so text must come trimmed; a line that starts with another character gives
// an empty word. The result is always true.
bool FirstWordOf(std::string_view text, std::string_view& word)
{
    std::size_t i = 0;
    while (i < text.size() && IsWordChar(text[i]))
        ++i;
    word = text.substr(0, i);
    return true;
}

} // namespace

// Reads on from m_pos and leaves m_pending alone; text parked behind a ';' is only reached through
// NextStatement or TextAfterStatement.
int BsdlSource::GetLine(std::string_view& line, std::string* comment)
{
    std::string_view text;
    const int r = NextLine(line, comment != nullptr ? &text : nullptr);
    if (comment != nullptr)
        comment->assign(text);
    return r;
}

int BsdlSource::NextLine(std::string_view& line, std::string_view* comment)
{
    const char* const data = m_data.data();
    const std::size_t size = m_data.size();
    while (true) {
        if (!m_open || m_atEnd)
            return kAtEndOfFile;
        if (m_pos >= size) {
            // A file that ends in a line feed gets here once with kLineReadFailed, and later calls
            // give kAtEndOfFile. If the last line has no line feed, m_atEnd is set along with that
            // line, and the next call gives kAtEndOfFile at once.
            m_atEnd = true;
            return kLineReadFailed;
        }
        const char* const start = data + m_pos;
        const void* const feed = std::memchr(start, '\n', size - m_pos);
        const char* stop;
        if (feed == nullptr) {
            stop = data + size;
            m_pos = size;
            m_atEnd = true; // the last line has no line end
        } else {
            stop = static_cast<const char*>(feed);
            m_pos = static_cast<std::size_t>(stop - data) + 1;
        }
        // Blank and comment-only lines count too, so the number matches the physical line.
        ++m_line;
        if (stop != start && stop[-1] == '\r')
            --stop;
        const std::string_view raw(start, static_cast<std::size_t>(stop - start));
        const std::size_t cut = CommentStart(raw);
        // Overwritten for each physical line, so the comment of a skipped line never sticks to the
        // line finally returned.
        if (comment != nullptr)
            *comment = cut == std::string_view::npos ? std::string_view() : Trim(raw.substr(cut + 2));
        const std::string_view text = Trim(cut == std::string_view::npos ? raw : raw.substr(0, cut));
        if (!text.empty()) {
            line = text;
            return 0;
        }
        if (m_atEnd)
            return kAtEndOfFile;
    }
}

int BsdlSource::NextStatement(Statement& statement, bool (*keep)(std::string_view firstWord))
{
    statement.text.clear();
    statement.comments.clear();
    statement.lines.clear();
    statement.terminated = false;
    int depth = 0;
    std::string_view line;
    std::string_view comment;
    bool first = true;
    bool keeping = true;
    while (true) {
        if (!m_pending.empty()) {
            line = m_pending;
            m_pending = std::string_view();
            // The comment of this line already went to the statement that ended on it; clearing it
            // keeps it from being recorded twice.
            comment = std::string_view();
        } else {
            const int r = NextLine(line, &comment);
            // Text gathered before the end of the file still counts as a statement, with
            // terminated left false; the failure code comes back on the next call.
            if (r < 0)
                return Trim(statement.text).empty() ? r : 0;
        }
        // Only the first line is put to keep. A refused statement is still scanned to its ';' with
        // depth kept up, or the next statement would begin in its middle.
        if (first && keep != nullptr) {
            std::string_view word;
            FirstWordOf(line, word);
            if (!keep(word)) {
                keeping = false;
                statement.text.assign(word);
            }
        }
        if (!first && keeping)
            statement.text += ' ';
        first = false;
        const std::size_t cut = StatementEnd(line, depth);
        const std::size_t end = cut == std::string_view::npos ? line.size() : cut;
        if (keeping) {
            statement.text.append(line.substr(0, end));
            if (!comment.empty())
                statement.comments.emplace_back(statement.text.size(), comment);
            // The offset is taken after the append and before the next joining space: lines AB and
            // CD; give the text "AB CD" with offsets 2 and 5.
            statement.lines.emplace_back(statement.text.size(), m_line);
        }
        if (end < line.size()) {
            // The rest of the line waits here, so "a; b" yields a now and b at the start of the
            // next statement.
            m_pending = Trim(line.substr(end + 1));
            statement.terminated = true;
            return 0;
        }
    }
}

int BsdlSource::TextAfterStatement(std::string_view& text)
{
    if (!m_pending.empty()) {
        text = m_pending;
        m_pending = std::string_view();
        return 0;
    }
    return GetLine(text, nullptr);
}

std::string StringValue(const Statement& statement, std::size_t from,
                        std::vector<std::pair<std::size_t, std::string_view>>* comments,
                        std::vector<std::pair<std::size_t, std::uint64_t>>* lines)
{
    const std::string& text = statement.text;
    std::string value;
    auto nextComment = statement.comments.begin();
    // Entries whose line ended at or before from belong to text ahead of the value and are
    // dropped.
    while (nextComment != statement.comments.end() && nextComment->first <= from)
        ++nextComment;
    auto nextLine = statement.lines.begin();
    while (nextLine != statement.lines.end() && nextLine->first <= from)
        ++nextLine;
    // Moves both iterators up to offset upTo of the text and stamps what they pass with the
    // current length of value. For "ab" & on one line and "cd" on the next, the line ends are 6
    // and 11 in the text, and they are placed at 2 and 4 in the value.
    const auto placeComments = [&](std::size_t upTo) {
        for (; nextComment != statement.comments.end() && nextComment->first <= upTo; ++nextComment)
            if (comments != nullptr)
                comments->emplace_back(value.size(), nextComment->second);
        for (; nextLine != statement.lines.end() && nextLine->first <= upTo; ++nextLine)
            if (lines != nullptr)
                lines->emplace_back(value.size(), nextLine->second);
    };
    std::size_t i = from;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            // A literal without its closing mark runs to the end of the text.
            const std::size_t stop = close == std::string::npos ? text.size() : close;
            value.append(text, i + 1, stop - i - 1);
            i = stop + 1;
            placeComments(i);
        } else if (c == '&' || IsSpace(c)) {
            ++i;
            placeComments(i);
        } else {
            break;
        }
    }
    // Lines that end after the stopping character are placed at the final length of the value.
    placeComments(text.size());
    return value;
}

std::string FirstWord(std::string_view text, std::size_t* end)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    const std::size_t start = i;
    while (i < text.size() && IsWordChar(text[i]))
        ++i;
    // end receives the offset just past the word, counted from the start of text with its leading
    // blanks.
    if (end != nullptr)
        *end = i;
    return std::string(text.substr(start, i - start));
}

std::size_t FindWord(const std::string& text, const char* word, std::size_t from)
{
    const std::string_view w(word);
    if (w.empty())
        return std::string::npos;
    const char first = UpperAscii(w[0]);
    for (std::size_t i = from; i + w.size() <= text.size(); ++i) {
        if (UpperAscii(text[i]) != first)
            continue;
        // Both neighbours must be non-word characters: looking for port in "port_map port" rejects
        // offset 0 because of the '_' and returns 9.
        if (i > 0 && IsWordChar(text[i - 1]))
            continue;
        if (i + w.size() < text.size() && IsWordChar(text[i + w.size()]))
            continue;
        if (EqualsNoCase(std::string_view(text).substr(i, w.size()), w))
            return i;
    }
    return std::string::npos;
}

} // namespace bsdl
