#include "programs/editor/DataFileDialect.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/filewriter/AtomicFile.h"
#include "stepper/StepperDialect.h"

namespace editor {

namespace {

using widgets::ColorBlock;

// Sets of ASCII characters, two 64-bit halves; no byte from 128 up is in
// one. Membership is shifts and masks alone: the colouring walks skip
// whole runs of one class, eight characters a step, and never compare
// character by character. ASCII alone, so that the colours do not change
// with the locale.
struct CharSet {
    std::uint64_t low = 0, high = 0;
    constexpr CharSet() = default;
    constexpr explicit CharSet(std::string_view chars)
    {
        for (const char c : chars)
            Add(static_cast<unsigned char>(c));
    }
    static constexpr CharSet Range(unsigned char first, unsigned char last)
    {
        CharSet set;
        for (unsigned c = first; c <= last; ++c)
            set.Add(static_cast<unsigned char>(c));
        return set;
    }
    constexpr CharSet operator|(const CharSet& other) const
    {
        CharSet set;
        set.low = low | other.low;
        set.high = high | other.high;
        return set;
    }
    constexpr void Add(unsigned char c)
    {
        if (c < 128)
            (c < 64 ? low : high) |= std::uint64_t{1} << (c & 63);
    }
    // 1 when c is in the set, else 0.
    constexpr std::uint64_t Has(unsigned char c) const
    {
        const std::uint64_t half = 0 - std::uint64_t{(c >> 6) & 1u};
        const std::uint64_t bits = low ^ ((low ^ high) & half);
        return (bits >> (c & 63)) & (1u ^ (c >> 7));
    }
    constexpr bool Has(char c) const { return Has(static_cast<unsigned char>(c)) != 0; }
};

constexpr CharSet kDigits = CharSet::Range('0', '9');
constexpr CharSet kLower = CharSet::Range('a', 'z');
constexpr CharSet kHexDigits = kDigits | CharSet::Range('a', 'f') | CharSet::Range('A', 'F');
// A keyword's characters.
constexpr CharSet kWordChars = kDigits | kLower | CharSet::Range('A', 'Z') | CharSet("_.");
// Those that may start a comment, a difference or a bracket.
constexpr CharSet kMarkChars("/*-!+[]{}");
constexpr CharSet kWordOrMark = kWordChars | kMarkChars;

char Upper(char c)
{
    return static_cast<char>(static_cast<unsigned char>(c) ^ (kLower.Has(static_cast<unsigned char>(c)) << 5));
}

// The first position at or after from holding a character of set (kIn) or
// one outside it (!kIn); the line's size when there is none.
template <bool kIn>
std::size_t FindClass(std::string_view line, std::size_t from, CharSet set)
{
    const std::size_t n = line.size();
    const auto* const p = reinterpret_cast<const unsigned char*>(line.data());
    std::size_t i = from;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        // Bit k: the character at i + k is in the set.
        unsigned hits = 0;
        for (int k = 0; k < 8; ++k) {
            const int shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
            hits |= static_cast<unsigned>(set.Has(static_cast<unsigned char>(word >> shift))) << k;
        }
        if constexpr (!kIn)
            hits ^= 0xFFu;
        if (hits != 0)
            return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
    for (; i < n; ++i)
        if (set.Has(p[i]) == kIn)
            return i;
    return n;
}

// The line begins with c twice ("--", "//").
bool StartsTwice(std::string_view line, char c)
{
    return line.size() >= 2 && line[0] == c && line[1] == c;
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
    // By length: a word is compared, in capitals, only with the keywords of
    // its own length.
    static constexpr std::string_view words[] = {
        "ON",          "OFF",          "DATA",          "ARRAY",         "HEADER",        "ENTITY",
        "REPEAT",      "IDCODE",       "CREATOR",       "OVERRIDE",      "DATA_CRC",      "OPTIONAL",
        "USERCODE",    "SECURITY",     "TERMINATE",     "INITIALIZE",    "STD_VERSION",   "UNPROCESSED",
        "RECOMMENDED", "BRENVOK_NOTE", "STD_1532_2001", "CREATION_DATE", "IEEE_1532_DATA"};
    constexpr std::size_t kLongest = 14;
    // from[n]: the first keyword of length n or more.
    static constexpr auto from = [] {
        std::array<std::size_t, kLongest + 2> at{};
        std::size_t k = 0;
        for (std::size_t n = 0; n < at.size(); ++n) {
            while (k < std::size(words) && words[k].size() < n)
                ++k;
            at[n] = k;
        }
        return at;
    }();
    static_assert(
        [] {
            for (std::size_t k = 1; k < std::size(words); ++k)
                if (words[k - 1].size() > words[k].size() || words[k].size() > kLongest)
                    return false;
            return true;
        }(),
        "keywords in order of length");
    const std::size_t n = word.size();
    if (n < 2 || n > kLongest || from[n] == from[n + 1])
        return false;
    for (std::size_t k = from[n]; k < from[n + 1]; ++k) {
        const std::string_view key = words[k];
        std::size_t i = 0;
        while (i < n && Upper(word[i]) == key[i])
            ++i;
        if (i == n)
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
    const char* const text = line.data();
    blocks.Add(0, RestartColor(state));
    int wordStart = -1;
    const auto endWord = [&](int at) {
        if (wordStart < 0)
            return;
        const std::string_view word(text + wordStart, static_cast<std::size_t>(at - wordStart));
        if (IsDataKeyword(word) && !blocks.CommentAfter(wordStart))
            blocks.Add(wordStart, kKeywordColor);
        wordStart = -1;
    };
    // A line comment carried over a backslash takes the whole line.
    int i = (state & kStateLineComment) ? length : 0;
    while (i < length) {
        if (state & kStateBlockComment) {
            // It ends at the '/' of the first "*/" whose '*' lies at i - 1 or
            // later: the '*' that opened it may close it too.
            const std::size_t close = line.find("*/", static_cast<std::size_t>(i > 0 ? i - 1 : 0));
            if (close == std::string_view::npos)
                break;
            i = static_cast<int>(close) + 2;
            state &= ~kStateBlockComment;
            blocks.Add(i, RestartColor(state));
            continue;
        }
        const char c = text[i];
        if (kWordChars.Has(c)) {
            // A word goes on over the differences and brackets inside it.
            if (wordStart < 0)
                wordStart = i;
            i = static_cast<int>(FindClass<false>(line, static_cast<std::size_t>(i) + 1, kWordChars));
            continue;
        }
        if (kMarkChars.Has(c)) {
            const char before = i > 0 ? text[i - 1] : '\0';
            bool special = true;
            if (i > 0 && ((before == '/' && c == '/') || (before == '-' && c == '-') || c == '!')) {
                // A word still open is tested where the walk ends.
                blocks.Add(i - 1, kCommentColor);
                state |= kStateLineComment;
                break;
            } else if (i > 0 && before == '/' && c == '*') {
                blocks.Add(i - 1, kCommentColor);
                state |= kStateBlockComment;
            } else if ((c == '+' || c == '-') && (i > 0 || (c == '+' && outside)) && !(state & kStateBrackets)) {
                // Inside brackets a sign belongs to the text there: the
                // reports put file paths in brackets.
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
            if (special) {
                ++i;
                continue;
            }
        }
        if (wordStart >= 0) {
            endWord(i);
            blocks.Add(i, RestartColor(state));
        }
        // With no word open, plain characters change nothing.
        i = static_cast<int>(FindClass<true>(line, static_cast<std::size_t>(i) + 1, kWordOrMark));
    }
    endWord(i);
    return line.back() == '\\' ? state : (state & kStateBlockComment);
}

const DataFileDialect& DataFileDialect::Instance()
{
    static const DataFileDialect dialect;
    return dialect;
}

bool LineHasMarker(std::string_view line, std::string_view markers)
{
    if (StartsTwice(line, '-') || StartsTwice(line, '/'))
        return false;
    // The report's own header names its path, whose hyphens are no difference.
    if (!line.empty() && line[0] == kReportNameLine[0] && line.starts_with(kReportNameLine))
        return false;
    // The first marker of the line decides: a digit after any other lies
    // after it too.
    const std::size_t first = FindClass<true>(line, 0, CharSet(markers));
    return FindClass<true>(line, first, kHexDigits) < line.size();
}

void MarkErrorLines(widgets::CTextBuffer& buffer)
{
    for (int l = 0; l < buffer.GetLineCount(); ++l)
        if (LineHasMarker(buffer.Line(l), kErrorMarkers))
            buffer.SetLineMark(l, kErrorLine, !(buffer.GetLineFlags(l) & kErrorLine), false);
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
    const std::string_view lineEnd = widgets::LineEndText(lineEndMode < 0 ? buffer.GetLineEndMode() : lineEndMode);
    std::string out;
    const int count = buffer.GetLineCount();
    for (int l = 0; l < count; ++l) {
        const std::string_view line = buffer.Line(l);
        if (line.empty() || line.front() == '#' || StartsTwice(line, '/'))
            continue;
        const std::size_t before = out.size();
        if (StartsTwice(line, '-')) {
            out.append(line.substr(2));
        } else {
            // Runs of digits at once.
            for (std::size_t at = FindClass<true>(line, 0, kDigits); at < line.size();) {
                const std::size_t end = FindClass<false>(line, at + 1, kDigits);
                out.append(line.substr(at, end - at));
                at = FindClass<true>(line, end, kDigits);
            }
        }
        if (out.size() == before)
            continue;
        if (l + 1 < count)
            out += lineEnd;
    }
    return out;
}

bool SaveAsBitText(widgets::CTextBuffer& buffer, const std::string& path, int lineEndMode, bool clearModified,
                   std::string& error, const bkit::WritePermit& permit)
{
    const std::string bytes = BitTextImage(buffer, lineEndMode);
    platform::AtomicFile out;
    if (!out.Open(path, permit) ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) || !out.Commit()) {
        error = "Cannot write " + path + ": " + out.GetError() + "\r\n";
        return false;
    }
    if (clearModified)
        buffer.MarkSaved();
    return true;
}

} // namespace editor
