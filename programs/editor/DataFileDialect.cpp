#include "programs/editor/DataFileDialect.h"

#include <cctype>
#include <cstdio>

#include "platform/xmlwalker/AtomicFile.h"
#include "stepper/StepperDialect.h"

namespace editor {

namespace {

using widgets::ColorBlock;

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool IsHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The blocks of one line, dropping a block that would go back, and where
// the last comment block kept starts: blocks come in order, so a comment
// lies behind a position exactly when the last one does.
class Blocks : public stepper::ColorBlocks {
public:
    using ColorBlocks::ColorBlocks;
    void Add(int at, int color)
    {
        const std::size_t before = m_out ? m_out->size() : 0;
        ColorBlocks::Add(at, color);
        if (color == kCommentColor && m_out && m_out->size() > before)
            m_lastComment = at;
    }
    // A comment block lies behind at.
    bool CommentAfter(int at) const { return m_lastComment > at; }

private:
    int m_lastComment = -1;
};

int RestartColor(std::uint32_t state)
{
    if (state & (kStateLineComment | kStateBlockComment))
        return kCommentColor;
    if (state & kStateBraces)
        return kInBraces;
    if (state & kStateBrackets)
        return kInBrackets;
    return kNormal;
}

} // namespace

bool IsDataKeyword(std::string_view word)
{
    // Lengths known at compile time: a word is compared only with the
    // keywords of its own length.
    static constexpr std::string_view words[] = {
        "IEEE_1532_DATA", "STD_1532_2001", "BRENVOK_NOTE", "HEADER",   "STD_VERSION", "CREATION_DATE",
        "CREATOR",        "ENTITY",        "OVERRIDE",     "ON",       "OFF",         "DATA",
        "REPEAT",         "TERMINATE",     "INITIALIZE",   "DATA_CRC", "UNPROCESSED", "OPTIONAL",
        "RECOMMENDED",    "ARRAY",         "USERCODE",     "SECURITY", "IDCODE"};
    if (word.size() < 2 || word.size() > 14)
        return false;
    for (const std::string_view key : words) {
        if (key.size() != word.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < key.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(word[i])) == key[i];
        if (same)
            return true;
    }
    return false;
}

std::uint32_t DataFileDialect::ScanLineColors(std::uint32_t state, std::string_view line,
                                              std::vector<ColorBlock>* out) const
{
    if (line.empty())
        return state & kStateBlockComment;
    Blocks blocks(out);
    const bool outside = (state & ~kStateBlockComment) == 0;
    const int length = static_cast<int>(line.size());
    blocks.Add(0, RestartColor(state));
    int wordStart = -1;
    const auto endWord = [&](int at) {
        if (wordStart < 0)
            return;
        const std::string_view word =
            line.substr(static_cast<std::size_t>(wordStart), static_cast<std::size_t>(at - wordStart));
        if (IsDataKeyword(word) && !blocks.CommentAfter(wordStart))
            blocks.Add(wordStart, kKeywordColor);
        wordStart = -1;
    };
    int i = 0;
    for (; i < length; ++i) {
        if (state & kStateLineComment)
            break;
        const char c = line[static_cast<std::size_t>(i)];
        const char before = i > 0 ? line[static_cast<std::size_t>(i - 1)] : '\0';
        if (state & kStateBlockComment) {
            if (i > 0 && before == '*' && c == '/') {
                state &= ~kStateBlockComment;
                blocks.Add(i + 1, RestartColor(state));
            }
            continue;
        }
        bool special = true;
        if (i > 0 && ((before == '/' && c == '/') || (before == '-' && c == '-') || c == '!')) {
            // A word still open is tested where the walk ends.
            blocks.Add(i - 1, kCommentColor);
            state |= kStateLineComment;
            break;
        } else if (i > 0 && before == '/' && c == '*') {
            blocks.Add(i - 1, kCommentColor);
            state |= kStateBlockComment;
        } else if ((c == '+' || c == '-') && (i > 0 || (c == '+' && outside))) {
            blocks.Add(i, kDifference);
            blocks.Add(i + 1, kNormal);
        } else if ((c == '[' || c == ']' || c == '{' || c == '}') && (i > 0 || outside)) {
            blocks.Add(i, kBracket);
            if (c == '[') {
                blocks.Add(i + 1, kInBrackets);
                state |= kStateBrackets;
            } else if (c == '{') {
                blocks.Add(i + 1, kInBraces);
                state |= kStateBrackets | kStateBraces;
            } else {
                blocks.Add(i + 1, kNormal);
                state &= c == ']' ? ~kStateBrackets : ~(kStateBrackets | kStateBraces);
            }
        } else {
            special = false;
        }
        if (special)
            continue;
        if (IsWordChar(c)) {
            if (wordStart < 0)
                wordStart = i;
            continue;
        }
        if (wordStart >= 0) {
            endWord(i);
            blocks.Add(i, RestartColor(state));
        }
    }
    endWord(i);
    return line.back() == '\\' ? state : (state & kStateBlockComment);
}

const DataFileDialect& DataFileDialect::Instance()
{
    static const DataFileDialect dialect;
    return dialect;
}

bool LineHasMarker(std::string_view line, char c)
{
    if (line.size() >= 2 && (line.substr(0, 2) == "--" || line.substr(0, 2) == "//"))
        return false;
    // The report's own header names its path, whose hyphens are no difference.
    if (line.substr(0, kReportNameLine.size()) == kReportNameLine)
        return false;
    const std::size_t at = line.find(c);
    if (at == std::string_view::npos)
        return false;
    for (std::size_t i = at; i < line.size(); ++i)
        if (IsHexDigit(line[i]))
            return true;
    return false;
}

void MarkErrorLines(widgets::CTextBuffer& buffer)
{
    for (int l = 0; l < buffer.GetLineCount(); ++l) {
        const std::string_view line = buffer.Line(l);
        if (LineHasMarker(line, '[') || LineHasMarker(line, '+') || LineHasMarker(line, '-'))
            buffer.SetLineMark(l, kErrorLine, !(buffer.GetLineFlags(l) & kErrorLine), false);
    }
}

int FindNextErrorLine(const widgets::CTextBuffer& buffer, int line)
{
    const int count = buffer.GetLineCount();
    if (line < 0 || line >= count)
        line = 0;
    const int from = (buffer.GetLineFlags(line) & kErrorLine) ? line + 1 : line;
    for (int l = from; l < count; ++l)
        if (buffer.GetLineFlags(l) & kErrorLine)
            return l;
    for (int l = 0; l < count; ++l)
        if (buffer.GetLineFlags(l) & kErrorLine)
            return l;
    return -1;
}

int FindPrevErrorLine(const widgets::CTextBuffer& buffer, int line)
{
    const int count = buffer.GetLineCount();
    if (line < 0 || line >= count)
        line = count - 1;
    const int from = (buffer.GetLineFlags(line) & kErrorLine) ? line - 1 : line;
    for (int l = from; l >= 0; --l)
        if (buffer.GetLineFlags(l) & kErrorLine)
            return l;
    for (int l = count - 1; l >= 0; --l)
        if (buffer.GetLineFlags(l) & kErrorLine)
            return l;
    return -1;
}

std::string BitTextImage(const widgets::CTextBuffer& buffer, int lineEndMode)
{
    const std::string lineEnd = widgets::LineEndText(lineEndMode < 0 ? buffer.GetLineEndMode() : lineEndMode);
    std::string out;
    const int count = buffer.GetLineCount();
    for (int l = 0; l < count; ++l) {
        const std::string_view line = buffer.Line(l);
        if (line.empty() || line.substr(0, 2) == "//" || line.front() == '#')
            continue;
        std::string written;
        if (line.substr(0, 2) == "--") {
            written = std::string(line.substr(2));
        } else {
            for (char c : line)
                if (c >= '0' && c <= '9')
                    written += c;
        }
        if (written.empty())
            continue;
        out += written;
        if (l + 1 < count)
            out += lineEnd;
    }
    return out;
}

bool SaveAsBitText(widgets::CTextBuffer& buffer, const std::string& path, int lineEndMode, bool clearModified,
                   std::string& error)
{
    const std::string bytes = BitTextImage(buffer, lineEndMode);
    platform::AtomicFile out;
    if (!out.Open(path) ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) || !out.Commit()) {
        error = "Cannot write " + path + ": " + out.GetError() + "\r\n";
        return false;
    }
    if (clearModified)
        buffer.MarkSaved();
    return true;
}

} // namespace editor
