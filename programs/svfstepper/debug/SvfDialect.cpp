#include "programs/svfstepper/debug/SvfDialect.h"

#include <cctype>

namespace svfstepper {

namespace {

// The words a breakpoint may stand on, anywhere in a line.
const char* const kStatementWords[] = {"TRST",  "ENDDR", "ENDIR",  "RUNTEST", "HDR",   "TDR",       "HIR",
                                       "TIR",   "SIR",   "SDR",    "STATE",   "FREQUENCY", "LCOUNT", "LDELAY",
                                       "LSDR",  "LVDS",  "QOREN",  "SOURCE",  "LOOP",  "ENDLOOP"};

// The words the colouring shows as keywords, whole words only.
const char* const kColorKeywords[] = {"TRST",  "ENDDR", "ENDIR", "RUNTEST", "TDI",   "TDO",       "MASK",   "SMASK",
                                      "READ",  "RMASK", "CMASK", "CRC",     "HDR",   "TDR",       "HIR",    "TIR",
                                      "SIR",   "SDR",   "STATE", "FREQUENCY", "LCOUNT", "LDELAY", "LSDR",  "DMASK",
                                      "PIOMAP", "PIO",  "LVDS",  "QOREN",   "SOURCE", "LOOP",     "ENDLOOP"};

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

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsColorKeyword(std::string_view word)
{
    for (const char* k : kColorKeywords)
        if (word == k)
            return true;
    return false;
}

// A scan's bit count: digits first, and nothing but a number up to "TDI".
bool IsScanLength(std::string_view line, std::size_t start)
{
    const std::string_view rest = line.substr(start);
    const std::size_t tdi = rest.find("TDI");
    if (tdi == std::string_view::npos)
        return false;
    const std::string_view count = Trim(rest.substr(0, tdi));
    if (count.empty() || !std::isdigit(static_cast<unsigned char>(count.front())))
        return false;
    for (char c : count.substr(1))
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            return false;
    return true;
}

class Blocks {
public:
    explicit Blocks(std::vector<widgets::ColorBlock>* out) : m_out(out) {}
    // Blocks never go backwards.
    void Add(int at, int color)
    {
        if (!m_out)
            return;
        if (!m_out->empty() && at < m_out->back().start)
            return;
        m_out->push_back({at, color});
    }
    bool Wanted() const { return m_out != nullptr; }

private:
    std::vector<widgets::ColorBlock>* m_out;
};

int StateColor(std::uint32_t state)
{
    if (state & (kInLineComment | kInBlockComment))
        return kComment;
    if (state & (kInDoubleQuote | kInSingleQuote))
        return kQuoted;
    if (state & kInHashLine)
        return kHashLine;
    return kNormalText;
}

} // namespace

const SvfDialect& SvfDialect::Instance()
{
    static const SvfDialect dialect;
    return dialect;
}

bool SvfDialect::IsCommentLine(std::string_view t) const
{
    return (!t.empty() && t[0] == '!') || t.substr(0, 2) == "//";
}

bool SvfDialect::IsStatementLine(std::string_view line) const
{
    for (const char* word : kStatementWords)
        if (line.find(word) != std::string_view::npos)
            return true;
    return false;
}

std::uint32_t SvfDialect::ScanLineColors(std::uint32_t state, std::string_view line,
                                         std::vector<widgets::ColorBlock>* out) const
{
    const int length = static_cast<int>(line.size());
    if (length < 1)
        return state & kInBlockComment;
    Blocks blocks(out);
    bool atLineStart = (state & ~kInBlockComment) == 0;
    bool newBlock = true, backOne = false;
    int wordStart = -1;
    const auto at = [&](int i) { return line[static_cast<std::size_t>(i)]; };
    const auto closeWord = [&](int end) {
        if (wordStart < 0)
            return;
        const std::string_view word =
            line.substr(static_cast<std::size_t>(wordStart), static_cast<std::size_t>(end - wordStart));
        if (IsColorKeyword(word))
            blocks.Add(wordStart, kKeyword);
        else if (IsScanLength(line, static_cast<std::size_t>(wordStart)))
            blocks.Add(wordStart, kScanLength);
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
            blocks.Add(backOne ? i - 1 : i, StateColor(state));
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
        if (state & kInSingleQuote) {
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
        if (i > 0 && c == '!') {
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
        if (c == '"' || c == '\'') {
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
            if (c == '!') {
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

} // namespace svfstepper
