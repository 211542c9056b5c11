#include "rules/InstructionLength.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "base/JtagLengths.h"
#include "base/WholeFile.h"

namespace {

constexpr std::size_t kBlock = std::size_t(1) << 16;

bool IsLineBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal number at the start of a text, one digit at a time;
// kIRLengthTooLong once it passes the longest instruction register, so that
// no count wraps.
class LeadingNumber {
public:
    void Reset() { *this = LeadingNumber(); }
    // False once the number has ended (a byte that is no digit).
    bool Take(char c)
    {
        if (m_ended || !IsDigit(c)) {
            m_ended = true;
            return false;
        }
        if (m_value != kIRLengthTooLong) {
            m_value = m_value * 10 + (c - '0');
            if (m_value > bkit::kMaxInstructionLength)
                m_value = kIRLengthTooLong;
        }
        return true;
    }
    int Value() const { return m_value; }

private:
    int m_value = 0;
    bool m_ended = false;
};

// Finds the length as the file's bytes go by, line by line, without holding
// a line: the number after the first keyword outside a comment, or, when
// nothing follows the keyword on its line, at the start of the next line
// without a comment. SVF comments begin with "!" or "//", STAPL's with "'".
class LengthScan {
public:
    LengthScan(std::string_view keyword, char comment) : m_keyword(keyword), m_comment(comment) {}

    // True once the length is known.
    bool Take(char c)
    {
        if (c == '\n')
            return EndLine();
        if (m_slash) {
            m_slash = false;
            if (c == '/')
                return StartComment();
            if (Code('/'))
                return true;
        }
        if (m_inComment)
            return false;
        if (c == m_comment)
            return StartComment();
        if (m_comment == '!' && c == '/') {
            m_slash = true;
            return false;
        }
        return Code(c);
    }

    // The end of the file; true once the length is known.
    bool End() { return (m_lineUsed || m_slash) && EndLine(); }

    // The length, -1 when the file has none.
    int Result() const { return m_result; }

    // At the start of a line while the keyword is still to be found: whole
    // lines without the keyword's first character leave the scan as it is
    // (a comment matters only where the keyword stands after it).
    bool Searching() const
    {
        return !m_seen && !m_slash && !m_inComment && !m_lineUsed && !m_afterKeyword && !m_keyword.empty();
    }
    // Where the keyword's first character stands in the text, or npos.
    std::size_t FirstMark(std::string_view text) const { return text.find(m_keyword[0]); }

private:
    bool Done(int value)
    {
        m_result = value;
        return true;
    }

    bool StartComment()
    {
        m_inComment = true;
        m_lineComment = true;
        return false;
    }

    // A byte of the line before its comment.
    bool Code(char c)
    {
        m_lineUsed = true;
        const bool blank = IsLineBlank(c);
        if (!blank)
            m_lineText = true;
        if (m_seen) {
            // Only the number at the line's start counts, once the line
            // turns out to hold no comment.
            if (m_lineText && !m_lineNumberEnded)
                m_lineNumberEnded = !m_lineNumber.Take(c);
            return false;
        }
        if (m_afterKeyword) {
            if (!m_valueStarted && blank)
                return false;
            m_valueStarted = true;
            if (!m_value.Take(c))
                return Done(m_value.Value());
            return false;
        }
        if (m_tail.size() < m_keyword.size()) {
            m_tail.push_back(c);
        } else if (!m_tail.empty()) {
            std::copy(m_tail.begin() + 1, m_tail.end(), m_tail.begin());
            m_tail.back() = c;
        }
        if (m_tail.size() == m_keyword.size() && std::string_view(m_tail.data(), m_tail.size()) == m_keyword)
            m_afterKeyword = true;
        return false;
    }

    bool EndLine()
    {
        if (m_slash) {
            m_slash = false;
            if (Code('/'))
                return true;
        }
        bool done = false;
        if (m_afterKeyword) {
            if (m_valueStarted)
                done = Done(m_value.Value());
            else
                m_seen = true;
        } else if (m_seen && m_lineText && !m_lineComment) {
            done = Done(m_lineNumber.Value());
        }
        m_inComment = m_lineComment = m_lineUsed = m_lineText = m_lineNumberEnded = false;
        m_afterKeyword = m_valueStarted = false;
        m_lineNumber.Reset();
        m_value.Reset();
        m_tail.clear();
        return done;
    }

    std::string_view m_keyword;
    char m_comment;
    int m_result = -1;
    bool m_seen = false;      // the keyword stood alone on its line
    bool m_slash = false;     // a "/" that may begin a "//" comment
    bool m_inComment = false;
    bool m_lineComment = false;
    bool m_lineUsed = false;
    bool m_lineText = false;  // the line holds more than blanks
    bool m_afterKeyword = false;
    bool m_valueStarted = false;
    bool m_lineNumberEnded = false;
    LeadingNumber m_value;
    LeadingNumber m_lineNumber;
    std::vector<char> m_tail; // the last bytes, as long as the keyword
};

} // namespace

struct InstructionLengthScan::State {
    State(std::string_view keyword, char comment) : scan(keyword, comment) {}
    LengthScan scan;
    bool done = false;
};

InstructionLengthScan::InstructionLengthScan(Kind kind)
    : m_state(std::make_unique<State>(kind == Kind::Svf ? "SIR" : "IRSCAN", kind == Kind::Svf ? '!' : '\''))
{
}

InstructionLengthScan::~InstructionLengthScan() = default;

bool InstructionLengthScan::Take(std::string_view text)
{
    State& s = *m_state;
    while (!s.done && !text.empty()) {
        if (s.scan.Searching()) {
            const std::size_t mark = s.scan.FirstMark(text);
            const std::size_t upTo = mark == std::string_view::npos ? text.size() : mark;
            const std::size_t lineEnd = upTo == 0 ? std::string_view::npos : text.rfind('\n', upTo - 1);
            if (lineEnd != std::string_view::npos) {
                text.remove_prefix(lineEnd + 1);
                continue;
            }
        }
        // One line at a time, so that the lines after it may pass whole.
        const std::size_t end = text.find('\n');
        const std::size_t n = end == std::string_view::npos ? text.size() : end + 1;
        for (std::size_t i = 0; i < n && !s.done; ++i)
            s.done = s.scan.Take(text[i]);
        text.remove_prefix(n);
    }
    return s.done;
}

int InstructionLengthScan::Result()
{
    State& s = *m_state;
    if (!s.done)
        s.done = s.scan.End();
    return s.scan.Result();
}

namespace {

int IRLength(const std::string& path, InstructionLengthScan::Kind kind)
{
    bkit::RegularFileBlocks file;
    if (file.Open(path, bkit::kMaxDataFile) != bkit::WholeFile::kRead)
        return -8;
    InstructionLengthScan scan(kind);
    // Not zeroed first: the length mostly stands in the first lines.
    const std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
        const long long n = file.Read(block.get(), kBlock);
        if (n <= 0)
            break;
        if (scan.Take(std::string_view(block.get(), static_cast<std::size_t>(n))))
            break;
    }
    return scan.Result();
}

} // namespace

int ReadSVFInstructionLength(const std::string& path)
{
    return IRLength(path, InstructionLengthScan::Kind::Svf);
}

int ReadStaplInstructionLength(const std::string& path)
{
    return IRLength(path, InstructionLengthScan::Kind::Stapl);
}
