#include "svfplayer/StatementReader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "svfplayer/PlayerPort.h"

namespace svfplayer {

namespace {

// Every byte outside the printable range separates words.
bool IsBlank(unsigned char c)
{
    return c <= 32 || c >= 127;
}

// What a byte is to the reader, by table: every byte of the text asks.
// A word's bytes first: a word goes on while its bytes' class is at most
// kCommentStart ("!" and "/" start a comment only where a word could start).
enum ByteClass : unsigned char { kWordByte, kCommentStart, kFeed, kBlank, kSemicolon, kClose, kOpen };
struct Classes {
    ByteClass at[256];
    Classes()
    {
        for (int c = 0; c < 256; ++c)
            at[c] = IsBlank(static_cast<unsigned char>(c)) ? kBlank : kWordByte;
        at[static_cast<unsigned char>('\n')] = kFeed;
        at[static_cast<unsigned char>('!')] = at[static_cast<unsigned char>('/')] = kCommentStart;
        at[static_cast<unsigned char>(';')] = kSemicolon;
        at[static_cast<unsigned char>(')')] = kClose;
        at[static_cast<unsigned char>('(')] = at[static_cast<unsigned char>('"')] = kOpen;
    }
};
const Classes kClasses;

// The end of a value: the first `closing` byte from `at` (or `end`), with
// the line feeds before it added to `feeds`. One pass over the bytes, 16 at
// a time where it can: a value is mostly short, and both searches in one
// call cost less than two of the library's.
const char* ValueEnd(const char* at, const char* end, char closing, int& feeds)
{
#if defined(__SSE2__)
    const __m128i close = _mm_set1_epi8(closing);
    const __m128i feed = _mm_set1_epi8('\n');
    while (end - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const unsigned c = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, close)));
        unsigned f = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)));
        if (c != 0)
            f &= (c & (0u - c)) - 1;
        // Line feeds are few: counted one by one (without the processor's
        // count, which the build does not assume).
        for (; f != 0; f &= f - 1)
            ++feeds;
        if (c != 0)
            return at + __builtin_ctz(c);
        at += 16;
    }
#endif
    for (; at != end && *at != closing; ++at)
        feeds += *at == '\n';
    return at;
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

// Inlined in Next, its only caller.
[[gnu::always_inline]] inline int StatementReader::Scan(Statement& s, bool& lineStart)
{
    // The position, the line and the statement's words in locals: stored
    // through `s` they would be loaded again after every word's store.
    const char* const base = m_text.data();
    const char* const end = base + m_text.size();
    const char* p = base + m_pos;
    int line = m_line;
    bool atLineStart = lineStart;
    // The next word's place, and the end of the room.
    Statement::Item* first = s.m_words.data();
    Statement::Item* next = first + s.m_size;
    Statement::Item* room = first + s.m_room;
    const auto keep = [&](const char* at) {
        m_pos = static_cast<std::size_t>(at - base);
        m_line = line;
        lineStart = atLineStart;
        s.m_size = static_cast<std::size_t>(next - first);
    };
    const auto add = [&](const char* at, std::size_t length, Statement::Kind kind) {
        if (next == room) [[unlikely]] {
            s.m_size = static_cast<std::size_t>(next - first);
            s.Grow();
            first = s.m_words.data();
            next = first + s.m_size;
            room = first + s.m_room;
        }
        next->text = std::string_view(at, length);
        next->kind = kind;
        ++next;
    };
    // A statement's first word or value begins on its line.
    const auto token = [&]() {
        atLineStart = false;
        if (next == first)
            m_statementLine = line;
    };
    while (p != end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const ByteClass kind = kClasses.at[c];
        // The kinds tested as often as they come: words, then values.
        if (kind == kWordByte) {
            token();
            const char* const start = p++;
            while (p != end && kClasses.at[static_cast<unsigned char>(*p)] <= kCommentStart)
                ++p;
            if (p == end && !Ended()) {
                // The word may go on in the next block.
                keep(start);
                return kNeedMore;
            }
            add(start, static_cast<std::size_t>(p - start), Statement::kWord);
            // The one blank that mostly follows a word or a value, passed
            // here rather than by another turn of the loop.
            if (p != end && *p == ' ')
                ++p;
            continue;
        }
        if (kind == kOpen) {
            token();
            int feeds = 0;
            const char* const close = ValueEnd(p + 1, end, c == '(' ? ')' : '"', feeds);
            if (close == end) {
                if (!Ended()) {
                    keep(p);
                    return kNeedMore;
                }
                keep(end);
                return kTruncated;
            }
            line += feeds;
            add(p + 1, static_cast<std::size_t>(close - p - 1), c == '(' ? Statement::kValue : Statement::kQuoted);
            p = close + 1;
            if (p != end && *p == ' ')
                ++p;
            continue;
        }
        if (kind == kBlank) {
            ++p;
            continue;
        }
        if (kind == kFeed) {
            ++line;
            ++p;
            atLineStart = true;
            continue;
        }
        if (kind == kCommentStart) {
            keep(p);
            if (Comment(lineStart, next == first) == kNeedMore)
                return kNeedMore;
            p = base + m_pos;
            line = m_line;
            continue;
        }
        if (kind == kClose) {
            // A ")" that closes no value: the text is not SVF.
            keep(p);
            return kStrayClose;
        }
        token();
        ++p;
        if (next != first) {
            keep(p);
            return kStatement;
        }
        // A ";" before any word: an empty statement, passed over.
    }
    keep(end);
    if (!Ended())
        return kNeedMore;
    return next == first ? kEnd : kTruncated;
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
