#include "stepper/StepperDialect.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace stepper {

namespace {

enum : std::uint32_t {
    kInLineComment = 0x01,
    kInHashLine = 0x02,
    kInBlockComment = 0x04,
    kInDoubleQuote = 0x08,
    kInSingleQuote = 0x10,
};

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsCountChar(char c)
{
    return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Whether a word starts a count before "TDI": a digit, then nothing but
// digits, signs, points and exponents, then blanks and "TDI". The words of
// a line come in order, so the run of count characters and the blanks
// after it are scanned once for all the words they hold: "1+1+1 TDI" and
// a line of a hundred thousand numbers stay linear.
class Counts {
public:
    explicit Counts(std::string_view line) : m_line(line) {}

    bool StartsCount(std::size_t start)
    {
        if (!IsDigit(m_line[start]))
            return false;
        if (start + 1 >= m_runEnd) {
            m_runEnd = start + 1;
            while (m_runEnd < m_line.size() && IsCountChar(m_line[m_runEnd]))
                ++m_runEnd;
        }
        if (m_blanksFrom != m_runEnd) {
            m_blanksFrom = m_blanksEnd = m_runEnd;
            while (m_blanksEnd < m_line.size() && IsBlank(m_line[m_blanksEnd]))
                ++m_blanksEnd;
        }
        return m_line.substr(m_blanksEnd, 3) == "TDI";
    }

private:
    std::string_view m_line;
    std::size_t m_runEnd = 0; // where the last run of count characters ended
    std::size_t m_blanksFrom = std::string_view::npos, m_blanksEnd = 0;
};

} // namespace

StepperDialect::StepperDialect(DialectWords words) : m_words(std::move(words))
{
    for (std::string_view k : m_words.keywords) {
        m_keywords.insert(k);
        m_longest = std::max(m_longest, k.size());
    }
}

std::uint32_t StepperDialect::ScanLineColors(std::uint32_t state, std::string_view line,
                                             std::vector<widgets::ColorBlock>* out) const
{
    const int length = static_cast<int>(line.size());
    if (length < 1)
        return state & kInBlockComment;
    // Where "'" is no quote, its bit is an inert one, carried as it came.
    const std::uint32_t inSingle = m_words.singleQuotes ? std::uint32_t{kInSingleQuote} : 0u;
    const char mark = m_words.commentMark;
    const auto stateColor = [&] {
        if (state & (kInLineComment | kInBlockComment))
            return kComment;
        if (state & (kInDoubleQuote | inSingle))
            return kQuoted;
        if (state & kInHashLine)
            return kHashLine;
        return kNormalText;
    };
    ColorBlocks blocks(out);
    Counts counts(line);
    bool atLineStart = (state & ~kInBlockComment) == 0;
    bool newBlock = true, backOne = false;
    int wordStart = -1;
    const auto at = [&](int i) { return line[static_cast<std::size_t>(i)]; };
    const auto closeWord = [&](int end) {
        if (wordStart < 0)
            return;
        const std::string_view word =
            line.substr(static_cast<std::size_t>(wordStart), static_cast<std::size_t>(end - wordStart));
        if (word.size() <= m_longest && m_keywords.count(word))
            blocks.Add(wordStart, kKeyword);
        else if (!m_words.hashWord.empty() && word == m_words.hashWord)
            blocks.Add(wordStart, kHashLine);
        else if (counts.StartsCount(static_cast<std::size_t>(wordStart)))
            blocks.Add(wordStart, kCount);
        newBlock = backOne = true;
        wordStart = -1;
    };
    const auto closeQuote = [&](int i, char quote, std::uint32_t bit) {
        if (at(i) == quote && (i == 0 || at(i - 1) != '\\')) {
            state &= ~bit;
            newBlock = true;
        }
    };
    int i = 0;
    for (;; ++i) {
        if (newBlock) {
            blocks.Add(backOne ? i - 1 : i, stateColor());
            newBlock = backOne = false;
        }
        if (i == length)
            break;
        const char c = at(i);
        if (state & kInLineComment) {
            blocks.Add(i, kComment);
            break;
        }
        if (state & kInDoubleQuote) {
            closeQuote(i, '"', kInDoubleQuote);
            continue;
        }
        if (state & inSingle) {
            closeQuote(i, '\'', kInSingleQuote);
            continue;
        }
        if (state & kInBlockComment) {
            if (i > 0 && at(i - 1) == '*' && c == '/') {
                state &= ~kInBlockComment;
                newBlock = true;
            }
            continue;
        }
        if (i > 0 && at(i - 1) == '/' && c == '/') {
            blocks.Add(i - 1, kComment);
            state |= kInLineComment;
            break;
        }
        if (i > 0 && c == mark) {
            blocks.Add(i, kComment);
            state |= kInLineComment;
            break;
        }
        if (state & kInHashLine) {
            if (i > 0 && at(i - 1) == '/' && c == '*') {
                blocks.Add(i - 1, kComment);
                state |= kInBlockComment;
            }
            continue;
        }
        if (c == '"' || (inSingle && c == '\'')) {
            blocks.Add(i, kQuoted);
            state |= c == '"' ? kInDoubleQuote : kInSingleQuote;
            continue;
        }
        if (i > 0 && at(i - 1) == '/' && c == '*') {
            blocks.Add(i - 1, kComment);
            state |= kInBlockComment;
            continue;
        }
        if (atLineStart) {
            if (c == '#') {
                blocks.Add(i, kHashLine);
                state |= kInHashLine;
                continue;
            }
            if (c == mark) {
                blocks.Add(i, kComment);
                state |= kInLineComment;
                continue;
            }
            if (!IsBlank(c))
                atLineStart = false;
        }
        if (!blocks.Wanted())
            continue;
        if (IsWordChar(c)) {
            if (wordStart < 0)
                wordStart = i;
        } else {
            closeWord(i);
        }
    }
    if (blocks.Wanted())
        closeWord(i);
    if (at(length - 1) == '\\')
        return state;
    return state & kInBlockComment;
}

} // namespace stepper
