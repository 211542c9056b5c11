#include "svfplayer/StatementReader.h"

#include <cstring>

#include "svfplayer/PlayerPort.h"

namespace svfplayer {

namespace {

// Every byte outside the printable range separates words.
bool IsBlank(unsigned char c)
{
    return c <= 32 || c >= 127;
}

bool IsBreak(unsigned char c)
{
    return IsBlank(c) || c == '(' || c == ')' || c == ';' || c == '"';
}

bool SameWord(std::string_view a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if ((a[i] & ~0x20) != (b[i] & ~0x20))
            return false;
    return true;
}

} // namespace

bool Statement::Has(const char* keyword) const
{
    for (std::size_t i = 1; i < m_words.size(); ++i)
        if (m_words[i].kind == kWord && SameWord(m_words[i].text, keyword))
            return true;
    return false;
}

std::vector<std::string> Statement::Copy() const
{
    std::vector<std::string> copy;
    copy.reserve(m_words.size());
    for (const Item& w : m_words)
        copy.push_back(static_cast<char>(w.kind) + std::string(w.text));
    return copy;
}

Statement Statement::Of(const std::vector<std::string>& copy)
{
    Statement s;
    for (const std::string& w : copy)
        s.Add(std::string_view(w).substr(1), static_cast<Kind>(w[0]));
    return s;
}

void StatementReader::Comment(bool lineStart)
{
    std::size_t end = m_text.find('\n', m_pos);
    if (end == std::string_view::npos)
        end = m_text.size();
    if (lineStart && m_comments) {
        std::size_t at = m_pos;
        while (at < end && (m_text[at] == '!' || m_text[at] == '/'))
            ++at;
        while (at < end && (m_text[at] == ' ' || m_text[at] == '\t'))
            ++at;
        std::string text;
        for (std::size_t i = at; i < end; ++i)
            if (m_text[i] != '\r')
                text += m_text[i];
        m_comments->Comment(text.c_str());
    }
    m_pos = end;
}

int StatementReader::Next(Statement& s)
{
    s.Clear();
    bool lineStart = m_pos == 0 || m_text[m_pos - 1] == '\n';
    const std::size_t size = m_text.size();
    while (m_pos < size) {
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == '\n') {
            ++m_line;
            ++m_pos;
            lineStart = true;
            continue;
        }
        if (IsBlank(c)) {
            ++m_pos;
            continue;
        }
        if (c == '!' || c == '/') {
            Comment(lineStart);
            continue;
        }
        lineStart = false;
        if (c == ';') {
            ++m_pos;
            if (s.Size() > 0)
                return kStatement;
            continue;
        }
        if (c == ')') {
            ++m_pos;
            continue;
        }
        if (c == '(') {
            const std::size_t close = m_text.find(')', m_pos + 1);
            if (close == std::string_view::npos) {
                m_pos = size;
                return kTruncated;
            }
            const std::string_view value = m_text.substr(m_pos + 1, close - m_pos - 1);
            for (char v : value)
                if (v == '\n')
                    ++m_line;
            s.Add(value, Statement::kValue);
            m_pos = close + 1;
            continue;
        }
        if (c == '"') {
            const std::size_t close = m_text.find('"', m_pos + 1);
            if (close == std::string_view::npos) {
                m_pos = size;
                return kTruncated;
            }
            const std::string_view value = m_text.substr(m_pos + 1, close - m_pos - 1);
            for (char v : value)
                if (v == '\n')
                    ++m_line;
            s.Add(value, Statement::kQuoted);
            m_pos = close + 1;
            continue;
        }
        const std::size_t start = m_pos;
        while (m_pos < size && !IsBreak(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        s.Add(m_text.substr(start, m_pos - start), Statement::kWord);
    }
    return s.Size() == 0 ? kEnd : kTruncated;
}

} // namespace svfplayer
