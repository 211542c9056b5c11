#include "programs/staplstepper/debugger/StaplDocument.h"

#include <algorithm>
#include <cctype>

namespace staplstepper {

namespace {

const char* const kKeywords[] = {"ACTION", "CALL",   "CRC",    "DRSCAN", "DRSTOP", "ENDPROC",   "EXIT",  "EXPORT",
                                 "FOR",    "FREQUENCY", "GOTO", "IF",    "IRSCAN", "IRSTOP",    "LET",   "NEXT",
                                 "PADDING", "POP",   "POSTDR", "POSTIR", "PREDR",  "PREIR",     "PRINT", "PROCEDURE",
                                 "PUSH",   "REM",    "RETURN", "STATE",  "TRST",   "VECTOR",    "VMAP",  "WAIT"};

bool IsComment(const std::string& t)
{
    return t.compare(0, 2, "//") == 0 || (!t.empty() && (t[0] == '!' || t[0] == '\''));
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n\v\f") - b + 1);
}

} // namespace

void StaplDocument::SetText(const std::string& text)
{
    m_lines.clear();
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(std::move(line));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    m_marks.assign(m_lines.size(), 0);
}

std::string StaplDocument::Text() const
{
    std::string out;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i)
            out += "\r\n";
        out += m_lines[i];
    }
    return out;
}

void StaplDocument::SetMark(int line, uint32_t mark, bool on)
{
    if (line < 0 || line >= LineCount())
        return;
    uint32_t& m = m_marks[static_cast<size_t>(line)];
    m = on ? (m | mark) : (m & ~mark);
}

bool StaplDocument::IsStatementLine(const std::string& text)
{
    const std::string t = Trim(text);
    if (t.size() < 3 || IsComment(t))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isalpha(static_cast<unsigned char>(t[static_cast<size_t>(i)])))
            return false;
    return true;
}

bool StaplDocument::IsKeywordLine(const std::string& text)
{
    if (text.empty() || IsComment(text))
        return false;
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* k : kKeywords)
        if (upper.compare(0, std::char_traits<char>::length(k), k) == 0)
            return true;
    return false;
}

int StaplDocument::ValidateStatementLine(int line) const
{
    return line >= 0 && line < LineCount() && IsStatementLine(Line(line)) ? line : -1;
}

int StaplDocument::ValidateLine(int line) const
{
    return line >= 0 && line < LineCount() && IsKeywordLine(Line(line)) ? line : -1;
}

int StaplDocument::GetNextStatementLine(int line) const
{
    for (int l = line + 1; l < LineCount(); ++l)
        if (IsStatementLine(Line(l)) || (!Line(l).empty() && std::isalpha(static_cast<unsigned char>(Line(l)[0]))))
            return l;
    return -1;
}

int StaplDocument::GetNextValidLine(int line) const
{
    for (int l = line + 1; l < LineCount(); ++l)
        if (IsKeywordLine(Line(l)))
            return l;
    return -1;
}

int StaplDocument::GetPrevValidLine(int line) const
{
    for (int l = line - 1; l >= 0; --l)
        if (IsKeywordLine(Line(l)))
            return l;
    for (int l = LineCount() - 1; l >= 0; --l)
        if (IsKeywordLine(Line(l)))
            return l;
    return -1;
}

int StaplDocument::GetNextBreakpointLine(int line) const
{
    const int from = line >= 0 && line < LineCount() && HasBreakpoint(line) ? line + 1 : line;
    for (int l = std::max(from, 0); l < LineCount(); ++l)
        if (HasBreakpoint(l))
            return l;
    for (int l = 0; l < LineCount(); ++l)
        if (HasBreakpoint(l))
            return l;
    return -1;
}

int StaplDocument::GetPrevBreakpointLine(int line) const
{
    const int from = line >= 0 && line < LineCount() && HasBreakpoint(line) ? line - 1 : line;
    for (int l = std::min(from, LineCount() - 1); l >= 0; --l)
        if (HasBreakpoint(l))
            return l;
    for (int l = LineCount() - 1; l >= 0; --l)
        if (HasBreakpoint(l))
            return l;
    return -1;
}

} // namespace staplstepper
