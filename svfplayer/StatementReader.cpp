#include "svfplayer/StatementReader.h"

#include <algorithm>
#include <cstring>

#include "svfplayer/PlayerPort.h"

namespace svfplayer {

namespace {

// Every byte outside the printable range separates words.
bool IsBlank(unsigned char c)
{
    return c <= 32 || c >= 127;
}

// The bytes that end a word, by table: a word's every byte asks.
struct Breaks {
    bool at[256];
    Breaks()
    {
        for (int c = 0; c < 256; ++c)
            at[c] = IsBlank(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == ';' || c == '"';
    }
};
const Breaks kBreaks;

bool IsBreak(unsigned char c)
{
    return kBreaks.at[c];
}

// The line feeds in a text.
int LineFeeds(std::string_view text)
{
    int n = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
        ++n;
        ++at;
    }
    return n;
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
    for (std::size_t i = 1; i < m_size; ++i)
        if (m_words[i].kind == kWord && SameWord(m_words[i].text, keyword))
            return true;
    return false;
}

std::vector<std::string> Statement::Copy() const
{
    std::vector<std::string> copy;
    copy.reserve(m_size);
    for (std::size_t i = 0; i < m_size; ++i)
        copy.push_back(static_cast<char>(m_words[i].kind) + std::string(m_words[i].text));
    return copy;
}

Statement Statement::Of(const std::vector<std::string>& copy)
{
    Statement s;
    for (const std::string& w : copy)
        s.Add(std::string_view(w).substr(1), static_cast<Kind>(w[0]));
    return s;
}

int StatementReader::Comment(bool lineStart, bool between)
{
    // A statement read again after a block does not hand its comments on twice.
    const bool handOn = lineStart && m_comments && m_base + m_pos >= m_commented;
    std::size_t end = m_text.find('\n', m_pos);
    if (end == std::string_view::npos) {
        if (!Ended()) {
            // Only a comment handed on to the port is read to its line end
            // first; one between statements is passed without being kept.
            if (!handOn && between) {
                m_pos = m_text.size();
                m_inComment = true;
            }
            return kNeedMore;
        }
        end = m_text.size();
    }
    if (handOn) {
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
        m_commented = m_base + m_pos + 1;
    }
    m_pos = end;
    return kStatement;
}

int StatementReader::Next(Statement& s)
{
    s.Clear();
    bool lineStart = m_pos == 0 ? m_baseLineStart : m_text[m_pos - 1] == '\n';
    for (;;) {
        if (m_inComment) {
            // The rest of a comment line: a statement starts after it.
            const std::size_t end = m_text.find('\n', m_pos);
            m_pos = end == std::string_view::npos ? m_text.size() : end;
            if (end == std::string_view::npos && !Ended()) {
                Compact();
                if (!More() && m_failed)
                    return kReadFailed;
                continue;
            }
            m_inComment = false;
        }
        const std::size_t from = m_pos;
        const int line = m_line;
        const bool fromLineStart = lineStart;
        const int got = Scan(s, lineStart);
        if (got != kNeedMore)
            return got;
        if (s.Size() == 0) {
            // Blanks and comments so far: nothing of them is kept, the scan
            // goes on where it stopped.
            Compact();
        } else {
            // The words point into the buffer: the statement is read again
            // from its start once more of the text is there.
            s.Clear();
            m_pos = from;
            m_line = line;
            lineStart = fromLineStart;
            Compact();
        }
        if (!More() && m_failed)
            return kReadFailed;
    }
}

int StatementReader::Scan(Statement& s, bool& lineStart)
{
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
            if (Comment(lineStart, s.Size() == 0) == kNeedMore)
                return kNeedMore;
            continue;
        }
        lineStart = false;
        if (s.Size() == 0)
            m_statementLine = m_line;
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
        if (c == '(' || c == '"') {
            const std::size_t close = m_text.find(c == '(' ? ')' : '"', m_pos + 1);
            if (close == std::string_view::npos) {
                if (!Ended())
                    return kNeedMore;
                m_pos = size;
                return kTruncated;
            }
            const std::string_view value = m_text.substr(m_pos + 1, close - m_pos - 1);
            m_line += LineFeeds(value);
            s.Add(value, c == '(' ? Statement::kValue : Statement::kQuoted);
            m_pos = close + 1;
            continue;
        }
        const std::size_t start = m_pos;
        while (m_pos < size && !IsBreak(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        if (m_pos == size && !Ended()) {
            // The word may go on in the next block.
            m_pos = start;
            return kNeedMore;
        }
        s.Add(m_text.substr(start, m_pos - start), Statement::kWord);
    }
    if (!Ended())
        return kNeedMore;
    return s.Size() == 0 ? kEnd : kTruncated;
}

void StatementReader::Compact()
{
    if (m_pos == 0)
        return;
    m_baseLineStart = m_text[m_pos - 1] == '\n';
    std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_held - m_pos);
    m_held -= m_pos;
    m_base += m_pos;
    m_pos = 0;
    m_text = std::string_view(m_buffer.data(), m_held);
}

bool StatementReader::More()
{
    if (Ended())
        return false;
    const std::size_t held = m_held;
    const std::size_t want = std::max(kReadBlockBytes, held);
    // The buffer is cleared only where it grows; what lies past the bytes
    // held is never read.
    if (m_buffer.size() < held + want)
        m_buffer.resize(held + want);
    const long long got = m_source->Read(m_buffer.data() + held, want);
    m_held = held + (got > 0 ? static_cast<std::size_t>(got) : 0);
    m_text = std::string_view(m_buffer.data(), m_held);
    if (got <= 0) {
        m_ended = true;
        m_failed = got < 0;
        return false;
    }
    return true;
}

} // namespace svfplayer
