#include "tools/tke/SvfToTke.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/HexDigits.h"
#include "base/SvfStatements.h"

namespace tke {

namespace {

// Waits and clock counts a statement may ask for: beyond them the records
// alone would outgrow any file (one WAIT per 32.767 s, one TCK per 65,535).
constexpr double kMaxSeconds = 1e6;
constexpr long long kMaxClocks = 1LL << 36;

// A FREQUENCY statement's hertz, whole; values beyond 10 GHz are cut there.
long long FrequencyOf(const std::string& text)
{
    const double f = std::strtod(text.c_str(), nullptr);
    if (!(f > 0))
        return 0;
    return static_cast<long long>(std::min(f, 1e10));
}

// What is written is handed to the output file in pieces of about this size.
constexpr size_t kFlushBytes = size_t{1} << 16;

// A number of digits alone, short enough not to overflow: what C's strtoll
// makes of it, without a copy to end it; false for anything else.
bool ShortDigits(std::string_view t, long long& v)
{
    if (t.empty() || t.size() > 18)
        return false;
    v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// The player keeps a loop body's size in 16 bits.
constexpr size_t kMaxLoopBody = 32768;
// In a loop body, a field whose value follows the loop.
constexpr unsigned char kVarData = 0x55;
// A REPEAT body is held until its ENDLOOP.
constexpr size_t kMaxRepeatBody = size_t{1} << 24;

bool IsV1(Program p) { return p == Program::Svf2Tke8 || p == Program::Svf2Tke9; }

// White space as C's isspace has it in the "C" locale.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A token equals an upper-case keyword, the token's letters in any case.
bool Same(std::string_view token, std::string_view upper)
{
    if (token.size() != upper.size())
        return false;
    // Most words are written in upper case: one comparison a letter.
    for (std::size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (c != upper[i] && !(c >= 'a' && c <= 'z' && static_cast<char>(c - 'a' + 'A') == upper[i]))
            return false;
    }
    return true;
}

// Opcodes of TKE 2.0, 3.0 and 12.1 (the keyword codes).
enum Op : unsigned char {
    ENDDR = 2, ENDIR = 3, TRST = 5, HIR = 6, TIR = 7, HDR = 8, TDR = 9, QOREN = 10, FREQUENCY = 11,
    STATE = 16, SIR = 17, SDR = 18, TDI = 19, TDO = 20, MASK = 21, XSDR = 22, XTDO = 24, MEM = 25,
    WAIT = 26, TCK = 27, SETFLOW = 48, RESETFLOW = 49, REPEAT = 51, LPAREN = 53, CRC = 71,
    CMASK = 72, RMASK = 73, READ = 80, VENDOR = 86, LOOP = 88, ENDLOOP = 89, VUES = 97,
    DMASK = 98, COMMENT = 99, LCOUNT = 102, LDELAY = 103, LSDR = 104, ENDSCAN = 112, LVDS = 113,
    ENDFILE = 127, LOOPSIZE = 50, SHIFTRIGHT = 35, SHIFTLEFT = 36,
    // keyword codes that are no record of their own
    RUNTEST = 1, ENDSTATE = 4, SEC = 28, SMASK = 29, MAXIMUM = 30, ON = 31, OFF = 32, SEMI = 0,
    XTDI = 23, HIGH = 128, LOW = 129,
};

// Opcodes of TKE 1.0 (positions in its keyword table).
constexpr unsigned char V1_SIR = 1;
constexpr unsigned char V1_SDR = 2;
constexpr unsigned char V1_TDI = 3;
constexpr unsigned char V1_TDO = 4;
constexpr unsigned char V1_MASK = 5;
constexpr unsigned char V1_STATE = 6;
constexpr unsigned char V1_TCK = 7;
constexpr unsigned char V1_WAIT = 8;
constexpr unsigned char V1_XSDR = 9;
constexpr unsigned char V1_XTDO = 11;
constexpr unsigned char V1_ENDDR = 12;
constexpr unsigned char V1_ENDIR = 13;
constexpr unsigned char V1_HIR = 14;
constexpr unsigned char V1_TIR = 15;
constexpr unsigned char V1_HDR = 16;
constexpr unsigned char V1_TDR = 17;
constexpr unsigned char V1_MEM = 18;
constexpr unsigned char V1_RUNTEST = 19;
constexpr unsigned char V1_TRST = 21;
constexpr unsigned char V1_FREQUENCY = 22;

// Names as views: their lengths are known without a count at each look-up.
struct Keyword {
    std::string_view name;
    int code;
};

// The svf2tke12 table in its order; the older tables leave entries out.
constexpr Keyword kKeywords12[] = {
    {";", SEMI}, {"SIR", SIR}, {"SDR", SDR}, {"TDI", TDI}, {"TDO", TDO}, {"MASK", MASK},
    {"STATE", STATE}, {"TCK", TCK}, {"WAIT", WAIT}, {"XSDR", XSDR}, {"XTDI", XTDI}, {"XTDO", XTDO},
    {"ENDDR", ENDDR}, {"ENDIR", ENDIR}, {"HIR", HIR}, {"TIR", TIR}, {"HDR", HDR}, {"TDR", TDR},
    {"MEM", MEM}, {"RUNTEST", RUNTEST}, {"ENDSTATE", ENDSTATE}, {"TRST", TRST},
    {"FREQUENCY", FREQUENCY}, {"SEC", SEC}, {"SMASK", SMASK}, {"MAXIMUM", MAXIMUM}, {"ON", ON},
    {"OFF", OFF}, {"QOREN", QOREN}, {"HIGH", HIGH}, {"LOW", LOW}, {"SETFLOW", SETFLOW},
    {"RESETFLOW", RESETFLOW}, {"REPEAT", REPEAT}, {"ENDLOOP", ENDLOOP}, {"(", LPAREN}, {"CRC", CRC},
    {"CMASK", CMASK}, {"RMASK", RMASK}, {"READ", READ}, {"DMASK", DMASK}, {"VUES", VUES},
    {"LCOUNT", LCOUNT}, {"LDELAY", LDELAY}, {"LSDR", LSDR}, {"LVDS", LVDS}, {"LOOP", LOOP},
};

constexpr std::string_view kKeywords1[] = {
    ";", "SIR", "SDR", "TDI", "TDO", "MASK", "STATE", "TCK", "WAIT", "XSDR", "XTDI", "XTDO", "ENDDR",
    "ENDIR", "HIR", "TIR", "HDR", "TDR", "MEM", "RUNTEST", "ENDSTATE", "TRST", "FREQUENCY", "SEC",
    "SMASK", "MAXIMUM", "ON", "OFF",
};

bool InTable(Program p, int code)
{
    if (p == Program::Svf2Tke12)
        return true;
    if (code == QOREN || code == HIGH || code == LOW || code == LVDS || code == LOOP)
        return false;
    if (p == Program::Svf2Tke11)
        return true;
    return code != CRC && code != CMASK && code != RMASK && code != READ && code != LCOUNT &&
           code != LDELAY && code != LSDR;
}

std::optional<int> KeywordCode(Program p, std::string_view token)
{
    if (IsV1(p)) {
        for (size_t i = 0; i < std::size(kKeywords1); ++i)
            if (Same(token, kKeywords1[i]))
                return static_cast<int>(i);
        return std::nullopt;
    }
    for (const Keyword& k : kKeywords12)
        if (Same(token, k.name))
            return InTable(p, k.code) ? std::optional<int>(k.code) : std::nullopt;
    return std::nullopt;
}

std::optional<unsigned char> StateCode(Program p, std::string_view token)
{
    static constexpr std::string_view kStates[] = {"RESET", "IDLE", "IRPAUSE", "DRPAUSE"};
    for (unsigned char i = 0; i < 4; ++i)
        if (Same(token, kStates[i]))
            return i;
    if (p == Program::Svf2Tke12 && Same(token, "DRCAPTURE"))
        return 6;
    return std::nullopt;
}

// The first line feed in `text` from `at` (npos for none): sixteen bytes at
// a time, without a call for each of the short lines most files have.
std::size_t LineEnd(const std::string& text, std::size_t at)
{
#if defined(__SSE2__)
    const char* const data = text.data();
    const std::size_t size = text.size();
    for (; size - at >= 16; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))))
            return at + static_cast<std::size_t>(__builtin_ctz(bits));
    }
#endif
    return text.find('\n', at);
}

// The lines of a stream as getline gives them (the last one without its
// line feed, when it has characters), read in blocks. A line stays valid
// until the next one is read.
class LineReader {
public:
    explicit LineReader(std::istream& in) : m_in(in) {}

    bool Next(std::string_view& line)
    {
        if (m_carried) {
            m_carry.clear();
            m_carried = false;
        }
        for (;;) {
            const std::size_t end = LineEnd(m_block, m_pos);
            if (end != std::string::npos) {
                const std::string_view piece(m_block.data() + m_pos, end - m_pos);
                m_pos = end + 1;
                if (m_carry.empty()) {
                    line = piece;
                    return true;
                }
                m_carry.append(piece);
                line = m_carry;
                m_carried = true;
                return true;
            }
            // The line goes on in the next block.
            m_carry.append(m_block, m_pos, std::string::npos);
            if (!Refill()) {
                if (m_carry.empty())
                    return false;
                line = m_carry;
                m_carried = true;
                return true;
            }
        }
    }

private:
    // The block starts small and doubles while the stream fills it, so that
    // a short text does not pay for clearing a whole block.
    bool Refill()
    {
        m_pos = 0;
        m_size = std::min(m_size * 2, kBlock);
        m_block.resize(m_size);
        m_in.read(m_block.data(), static_cast<std::streamsize>(m_size));
        m_block.resize(static_cast<std::size_t>(m_in.gcount()));
        return !m_block.empty();
    }

    static constexpr std::size_t kBlock = std::size_t(1) << 20;
    std::istream& m_in;
    std::size_t m_size = std::size_t(1) << 12;
    std::string m_block;
    std::size_t m_pos = 0;
    std::string m_carry;
    bool m_carried = false;
};

// MEM and the first SIR's length, line by line: a line whose first word
// is SIR or SDR, and the length after it as C's conversion reads the rest
// of the line. The pre-scan and a conversion that finds MEM as it reads
// share it.
class LengthScan {
public:
    explicit LengthScan(Program program) : m_program(program) {}

    void Line(std::string_view line)
    {
        // The first word, as a stream's >> reads it.
        std::size_t from = 0;
        while (from < line.size() && IsSpace(line[from]))
            ++from;
        // The word is "S", "I" or "D", "R" in either case, then a blank or
        // the line's end.
        const std::size_t to = from + 3;
        if (line.size() < to || (line.size() > to && !IsSpace(line[to])))
            return;
        const auto upper = [&](std::size_t i) { return static_cast<char>(line[i] & ~0x20); };
        const char middle = upper(from + 1);
        if (upper(from) != 'S' || (middle != 'I' && middle != 'D') || upper(from + 2) != 'R')
            return;
        const bool sir = middle == 'I';
        // Blanks, a sign and digits.
        const std::string_view rest = line.substr(to);
        std::size_t a = 0;
        while (a < rest.size() && (rest[a] == ' ' || rest[a] == '\t' || rest[a] == '('))
            ++a;
        long long n = 0;
        if (a < rest.size()) {
            std::size_t end = a;
            while (end < rest.size() && IsSpace(rest[end]))
                ++end;
            if (end < rest.size() && (rest[end] == '+' || rest[end] == '-'))
                ++end;
            while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9')
                ++end;
            const std::string_view digits = rest.substr(a, end - a);
            if (!ShortDigits(digits, n)) {
                m_number.assign(digits);
                n = std::strtoll(m_number.c_str(), nullptr, 10);
            }
        }
        if (sir && m_firstSir) {
            m_irLength = static_cast<long>(std::clamp<long long>(n, 0, 1 << 20));
            m_firstSir = false;
        }
        if (!sir || m_program == Program::Svf2Tke12)
            m_largest = std::max(m_largest, n);
    }

    long IrLength() const { return m_irLength; }
    long long Largest() const { return m_largest; }

private:
    Program m_program;
    bool m_firstSir = true;
    long m_irLength = 0;
    long long m_largest = 0;
    std::string m_number;
};

// MEM as the header has it: the largest length, within the row limit.
long MemOf(Program program, const Settings& settings, long long largest)
{
    const long cap = IsV1(program) ? kDefaultRowLimit : settings.rowLimit;
    return static_cast<long>(std::min<long long>(largest, cap));
}

// The bytes that end a word: blanks, the one-byte tokens and the comment starts.
enum Separator : unsigned char { kInWord = 0, kBlank = 1, kOneByte = 2, kCommentStart = 3 };
struct Separators {
    unsigned char at[256] = {};
    Separators()
    {
        for (unsigned char c : {' ', '\t', '\r', '\n'})
            at[c] = kBlank;
        for (unsigned char c : {'(', ')', ';'})
            at[c] = kOneByte;
        for (unsigned char c : {'!', '/'})
            at[c] = kCommentStart;
    }
};
const Separators kSeparators;

// Of the sixteen bytes of a line from `at` (fewer at its end), those that
// may end a word, one bit each. Every separator but ";" lies below "0": the
// bytes from "0" up other than ";" are words' at once, and each byte below
// is looked up in the table by the caller.
inline unsigned MaybeSeparators(const char* data, std::size_t size, std::size_t at)
{
#if defined(__SSE2__)
    if (size - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i high = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8('0')), v);
        const __m128i semicolon = _mm_cmpeq_epi8(v, _mm_set1_epi8(';'));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_andnot_si128(high, _mm_set1_epi8(-1)), semicolon)));
    }
#endif
    const std::size_t n = std::min<std::size_t>(16, size - at);
#if defined(__SSE2__)
    // The line's last bytes, in sixteen with the rest none of them.
    char tail[16] = {};
    std::memcpy(tail, data + at, n);
    return MaybeSeparators(tail, 16, 0) & ((1u << n) - 1);
#else
    unsigned bits = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (kSeparators.at[static_cast<unsigned char>(data[at + k])] != kInWord)
            bits |= 1u << k;
    return bits;
#endif
}

// The tokens of the SVF text, line by line. Lines are read whole, whatever
// their length. A token is a view of the line, valid until the tokenizer
// reads its next line.
class Tokenizer {
public:
    Tokenizer(std::istream& in, Program program, bool copyComments, std::function<void(const std::string&)> comment,
              LengthScan* lengths)
        : m_lines(in), m_program(program), m_copy(copyComments), m_comment(std::move(comment)), m_lengths(lengths)
    {
    }

    // 0 and the token, 1 at the end of the input, -18 for a malformed
    // comment or a ")" that closes no value.
    int Next(std::string_view& token)
    {
        if (m_at >= m_count)
            if (const int rc = NextLine(); rc != 0)
                return rc;
        token = m_tokens[m_at++];
        m_statementStart = false;
        if (token.size() == 1) {
            const char c = token[0];
            m_statementStart = c == ';';
            if (c == '(') {
                m_open = true;
            } else if (c == ')') {
                if (!m_open)
                    return kErrSyntax;
                m_open = false;
            }
        }
        return 0;
    }
    // The next token opens a statement: none was read yet, or the last was ";".
    bool StatementStart() const { return m_statementStart; }
    // The next token on the line read is the one byte `c` (false where the
    // line has no more).
    bool NextIs(char c) const { return m_at < m_count && m_tokens[m_at].size() == 1 && m_tokens[m_at][0] == c; }
    // The next `k` tokens where the line read has as many, else null.
    const std::string_view* Ahead(std::size_t k) const { return m_count - m_at >= k ? &m_tokens[m_at] : nullptr; }
    // Passes over `k` tokens that Ahead gave: a whole value, "(" to ")".
    void Skip(std::size_t k)
    {
        m_at += k;
        m_statementStart = false;
        m_open = false;
    }
    long Line() const { return m_line; }

private:
    // Lines up to one with tokens: 0, 1 at the end of the input, or the
    // code of a line that cannot be read.
    int NextLine()
    {
        while (m_at >= m_count) {
            std::string_view line;
            if (!m_lines.Next(line))
                return 1;
            ++m_line;
            if (m_lengths)
                m_lengths->Line(line);
            const int rc = Prepare(line);
            if (rc < 0)
                return rc;
        }
        return 0;
    }

    bool m_statementStart = true;
    bool m_open = false; // a "(" was read and its ")" not yet
    int Prepare(std::string_view line)
    {
        m_count = 0;
        m_at = 0;
        const char* const data = line.data();
        const std::size_t size = line.size();
        std::string_view* tokens = m_tokens.data();
        std::size_t count = 0;
        std::size_t word = 0; // where the word being read starts
        // Sixteen bytes at a time; each byte that may end a word is looked
        // at once, however many words the sixteen hold.
        for (std::size_t base = 0; base < size; base += 16) {
            // Sixteen bytes hold at most sixteen tokens, and the line's last
            // word may follow them: room as the tokens come, not for a
            // token a byte of a long line.
            if (m_tokens.size() - count < 17) {
                m_tokens.resize(std::max<std::size_t>(64, 2 * m_tokens.size()));
                tokens = m_tokens.data();
            }
            for (unsigned bits = MaybeSeparators(data, size, base); bits != 0; bits &= bits - 1) {
                const std::size_t i = base + static_cast<std::size_t>(__builtin_ctz(bits));
                const unsigned char kind = kSeparators.at[static_cast<unsigned char>(data[i])];
                if (kind == kInWord)
                    continue;
                if (i > word)
                    tokens[count++] = std::string_view(data + word, i - word);
                word = i + 1;
                if (kind == kOneByte) {
                    tokens[count++] = std::string_view(data + i, 1);
                } else if (kind == kCommentStart) {
                    m_count = count; // the word before it is a token already
                    return Comment(line, i);
                }
            }
        }
        if (size > word) {
            if (m_tokens.size() == count)
                m_tokens.resize(count + 1);
            m_tokens[count++] = std::string_view(data + word, size - word);
        }
        m_count = count;
        return 0;
    }

    // The rest of the line from `i`, where "!" or "/" stands.
    int Comment(std::string_view line, std::size_t i)
    {
        const bool strict = m_program == Program::Svf2Tke12 || m_program == Program::Svf2Tke11;
        const bool comment = line[i] == '!' || (i + 1 < line.size() && line[i + 1] == '/');
        if (!comment && strict)
            return kErrSyntax;
        if (strict && m_copy) {
            std::string text(line.substr(i));
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            for (char& t : text)
                if (t == '\t' || t == '\r')
                    t = ' ';
            m_comment(text);
        }
        return 0;
    }

    LineReader m_lines;
    Program m_program;
    bool m_copy;
    std::function<void(const std::string&)> m_comment;
    LengthScan* m_lengths; // MEM found as the lines are read, where it is
    std::vector<std::string_view> m_tokens; // the line's, m_count of them
    std::size_t m_count = 0;
    size_t m_at = 0;
    long m_line = 0;
};

// The fields of a scan, in the order they are written.
enum Field { F_TDI, F_TDO, F_MASK, F_CRC, F_CMASK, F_READ, F_RMASK, F_DMASK, kFields };
constexpr unsigned char kFieldOp[kFields] = {TDI, TDO, MASK, CRC, CMASK, READ, RMASK, DMASK};

struct ScanSet {
    long long length = -1;
    std::optional<Bytes> field[kFields];
    bool var[kFields] = {}; // the value follows the loop
    std::pair<int, long long> shift{0, 0}; // SHIFTLEFT/SHIFTRIGHT and bits per pass
    bool shifted[kFields] = {};            // read with the shift in this scan
};

class Converter {
public:
    Converter(Program program, const std::vector<Entry>& entries, const Settings& settings, long mem,
              const std::function<void(const std::string&)>& print, std::FILE* out)
        : m_p(program), m_entries(entries), m_s(settings), m_mem(mem), m_print(print), m_out(out)
    {
        // Only TKE 1.0's MEM has a size that is known before its value.
        if (m_mem == kMemWhileConverting && IsV1(program))
            m_lengths.emplace(program);
    }

    Outcome Run()
    {
        Outcome out;
        const bool crc = m_p == Program::Svf2Tke12 || m_p == Program::Svf2Tke11;
        // The CRC goes in front once the rest is known.
        if (m_out && crc && std::fwrite("\x65\0\0", 1, 3, m_out) != 3)
            WriteFailed();
        Header();
        for (size_t i = 0; i < m_entries.size() && out.code == kOk; ++i) {
            out.code = RunEntry(i);
            out.line = m_line;
        }
        if (out.code != kOk) {
            out.writeError = m_writeError;
            out.reason = m_reason;
            return out;
        }
        m_file.push_back(IsV1(m_p) ? 0x00 : ENDFILE);
        // MEM's two bytes, now that every line was read.
        unsigned char mem[2] = {};
        if (m_lengths) {
            const long found = MemOf(m_p, m_s, m_lengths->Largest());
            mem[0] = static_cast<unsigned char>(((found + 7) / 8 >> 8) & 0xFF);
            mem[1] = static_cast<unsigned char>((found + 7) / 8 & 0xFF);
            if (!m_out)
                std::copy(mem, mem + 2, m_file.begin() + kV1MemAt);
        }
        if (!m_out) {
            out.file = crc ? WithCrcPrefix(m_file) : std::move(m_file);
            return out;
        }
        Flush();
        if (m_lengths && (std::fseek(m_out, kV1MemAt, SEEK_SET) != 0 || std::fwrite(mem, 1, 2, m_out) != 2))
            WriteFailed();
        if (crc) {
            const unsigned char prefix[3] = {0x65, static_cast<unsigned char>(m_crc >> 8),
                                             static_cast<unsigned char>(m_crc & 0xFF)};
            if (std::fseek(m_out, 0, SEEK_SET) != 0 || std::fwrite(prefix, 1, 3, m_out) != 3)
                WriteFailed();
        }
        if (m_writeFailed) {
            out.code = kErrScanLength;
            out.writeError = m_writeError;
        }
        return out;
    }

private:
    // A count or time that no run can honour: the result, with the reason
    // the players give for the same word.
    int NumberRefused(std::string_view keyword, std::string_view word, std::string_view unit = {})
    {
        m_reason = bkit::SvfCountRefusal(keyword, word, unit);
        return kErrSyntax;
    }

    // The first failed write keeps the system's words for it.
    void WriteFailed()
    {
        if (!m_writeFailed)
            m_writeError = std::strerror(errno);
        m_writeFailed = true;
    }

    // Hands what is written so far to the output file (not while a loop
    // body is collected: its size goes in front of it).
    void Flush()
    {
        if (!m_out || m_file.empty() || m_collecting || m_repeating)
            return;
        if (std::fwrite(m_file.data(), 1, m_file.size(), m_out) != m_file.size())
            WriteFailed();
        m_crc = UpdateFileCrc(m_crc, m_file.data(), m_file.size());
        m_file.clear();
    }

    // ---- output ----
    Bytes& Sink() { return *m_sink; }
    // Where Put writes, set as a loop body opens or closes.
    void SetSink() { m_sink = m_collecting ? &m_loop : &Outer(); }
    // Where a polling loop's body goes once it is closed.
    Bytes& Outer() { return m_repeating ? m_repeat : m_file; }
    void Put(unsigned char b) { Sink().push_back(b); }
    void Num(unsigned long long v)
    {
        if (IsV1(m_p)) {
            Put(static_cast<unsigned char>((v >> 8) & 0xFF));
            Put(static_cast<unsigned char>(v & 0xFF));
        } else {
            PutNumber(Sink(), v);
        }
    }
    void Block(const Bytes& row, long long offsetBits, long long bits, bool compressed)
    {
        const unsigned char* at = row.data() + offsetBits / 8;
        if (IsV1(m_p))
            m_blocks.PutV1(Sink(), at, static_cast<long>(bits), compressed);
        else
            m_blocks.Put(Sink(), at, static_cast<long>(bits), compressed);
    }

    void Header()
    {
        if (IsV1(m_p)) {
            const char* sig = "__TKE1.0";
            m_file = Bytes(sig, sig + 8);
            m_file.push_back(m_s.compress ? 0xF1 : 0xF2);
            m_file.push_back(V1_MEM);
            Num(static_cast<unsigned long long>((std::max(m_mem, 0L) + 7) / 8));
            return;
        }
        const char* sig = m_p == Program::Svf2Tke12 ? "____12.1" : m_p == Program::Svf2Tke11 ? "__TKE3.0" : "__TKE2.0";
        m_file = Bytes(sig, sig + 8);
        m_file.push_back(m_s.compress ? 0xF1 : 0xF2);
        if (m_p == Program::Svf2Tke12 && !m_s.header.empty()) {
            m_file.push_back(COMMENT);
            PutNumber(m_file, m_s.header.size() + 1);
            for (char c : m_s.header)
                m_file.push_back(c == '\t' || c == '\r' ? ' ' : static_cast<unsigned char>(c));
            m_file.push_back(0);
        }
        m_file.push_back(MEM);
        PutNumber(m_file, static_cast<unsigned long long>(m_mem));
    }

    // ---- entries ----
    int RunEntry(size_t index)
    {
        const Entry& e = m_entries[index];
        if (!IsV1(m_p)) {
            Put(VENDOR);
            Put(static_cast<unsigned char>(e.vendor));
        }
        if (e.bypass)
            return kOk;
        std::unique_ptr<std::istream> stream;
        if (e.fromText) {
            stream = std::make_unique<std::istringstream>(e.text);
        } else {
            auto file = std::make_unique<std::ifstream>(e.path, std::ios::binary);
            if (!*file)
                return kErrOpen;
            stream = std::move(file);
        }
        m_frequency = e.clock;
        m_entry = &e;
        ChainRecords(index);
        Tokenizer tokens(
            *stream, m_p, m_s.comments,
            [this](const std::string& text) {
                Put(COMMENT);
                PutNumber(Sink(), text.size());
                Sink().insert(Sink().end(), text.begin(), text.end());
            },
            m_lengths ? &*m_lengths : nullptr);
        m_tok = &tokens;
        int rc = Statements();
        m_line = tokens.Line();
        m_tok = nullptr;
        if (rc == 1 && (m_collecting || m_repeating))
            rc = kErrSyntax; // the file ended inside a loop body
        for (int kind : {0, 1})
            m_sets[kind].field[F_MASK].reset();
        for (ScanSet& set : m_sets)
            set.field[F_TDI].reset();
        return rc == 1 ? kOk : rc;
    }

    void ChainRecords(size_t index)
    {
        if (m_entries.size() < 2 && m_p != Program::Svf2Tke8)
            return;
        long long before = 0, beforeIr = 0, after = 0, afterIr = 0;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (i < index) {
                ++before;
                beforeIr += m_entries[i].irLength;
            } else if (i > index) {
                ++after;
                afterIr += m_entries[i].irLength;
            }
        }
        const bool v1 = IsV1(m_p);
        const std::array<std::pair<unsigned char, long long>, 4> records = {{
            {v1 ? V1_TDR : static_cast<unsigned char>(TDR), before}, {v1 ? V1_TIR : static_cast<unsigned char>(TIR), beforeIr},
            {v1 ? V1_HDR : static_cast<unsigned char>(HDR), after}, {v1 ? V1_HIR : static_cast<unsigned char>(HIR), afterIr}}};
        for (const auto& [op, length] : records) {
            Put(op);
            Num(static_cast<unsigned long long>(length));
            if (length == 0 || m_p == Program::Svf2Tke8)
                continue;
            const bool ones = op == TIR || op == HIR || op == V1_TIR || op == V1_HIR;
            Put(v1 ? V1_TDI : static_cast<unsigned char>(TDI));
            for (long long b = 0; b < (length + 7) / 8; ++b)
                Put(ones ? 0xFF : 0x00);
            if (!v1)
                Put(ENDSCAN);
        }
    }

    // ---- statements ----
    int Next(std::string_view& token) { return m_tok->Next(token); }

    // C's conversions of a token as of a string of its own: the value, and
    // the characters the integer took.
    long long Integer(std::string_view t, std::size_t& used)
    {
        // Most lengths and counts are a few digits alone.
        if (long long v = 0; ShortDigits(t, v)) {
            used = t.size();
            return v;
        }
        m_number.assign(t);
        char* end = nullptr;
        const long long v = std::strtoll(m_number.c_str(), &end, 10);
        used = static_cast<std::size_t>(end - m_number.c_str());
        return v;
    }
    double Real(std::string_view t)
    {
        m_number.assign(t);
        return std::strtod(m_number.c_str(), nullptr);
    }

    // Skips to the token `end`; 0, or 1 at the end of the file.
    int SkipTo(const char* end)
    {
        std::string_view t;
        int rc;
        while ((rc = Next(t)) == 0)
            if (t.find(end) != std::string::npos)
                return 0;
        return rc;
    }

    int Statements()
    {
        std::string_view token;
        while (true) {
            const bool start = m_tok->StatementStart();
            int rc = Next(token);
            if (rc != 0)
                return rc;
            const std::optional<int> code = KeywordCode(m_p, token);
            if (IsV1(m_p)) {
                // Words it does not know are passed over, but a statement
                // that is none of SVF's or the suite's cannot be converted.
                if (!code && start && !bkit::IsSvfStatementWord(token) && !KeywordCode(Program::Svf2Tke12, token))
                    return kErrSyntax;
                // PIO and SOURCE write nothing, but are read to their end.
                if (!code && start && (Same(token, "PIO") || Same(token, "SOURCE")))
                    rc = Same(token, "PIO") ? Pio() : Source();
                else if (!code)
                    continue;
                else
                    rc = StatementV1(*code);
            } else {
                if (!code)
                    return kErrSyntax;
                rc = Statement(*code);
            }
            // A statement that the file ends inside cannot be converted.
            if (rc == 1)
                return kErrSyntax;
            if (rc != 0)
                return rc;
            if (m_loop.size() > kMaxLoopBody || m_repeat.size() > kMaxRepeatBody)
                return kErrSyntax;
            // Written (and summed) in pieces of some size: a statement's
            // few bytes at a time cost more than the reading.
            if (m_file.size() >= kFlushBytes)
                Flush();
            // Nothing more reaches an output that refused a write.
            if (m_writeFailed)
                return kErrScanLength;
            // A few bytes of SVF can ask for a long scan or many clocks: a
            // file held in memory is bounded.
            if (m_file.size() > kMaxOutputBytes)
                return kErrMemory;
        }
    }

    int Statement(int code)
    {
        const bool v12 = m_p == Program::Svf2Tke12;
        std::string_view t;
        switch (code) {
        case SEMI: return 0;
        case STATE: {
            int rc;
            bool stable = true;
            while ((rc = Next(t)) == 0 && t != ";") {
                stable = bkit::IsSvfStableStateName(t);
                const auto s = StateCode(m_p, t);
                if (!s) {
                    // svf2tke12 passes over the states of a path it has no code for.
                    if (v12 && bkit::IsSvfStateName(t))
                        continue;
                    return kErrSyntax;
                }
                Put(STATE);
                Put(*s);
            }
            // A path ends in a stable state, as the players require.
            return rc == 0 && !stable ? kErrSyntax : rc;
        }
        case ENDDR:
        case ENDIR: {
            if (int rc = Next(t))
                return rc;
            if (!bkit::IsSvfStateName(t))
                return kErrSyntax;
            const auto s = StateCode(m_p, t);
            Put(static_cast<unsigned char>(code));
            if (s) {
                (code == ENDDR ? m_endDr : m_endIr) = *s;
                Put(*s);
            } else {
                Put(code == ENDDR ? 3 : 2);
            }
            return SkipTo(";");
        }
        case FREQUENCY: {
            std::string text;
            if (int rc = FrequencyText(text))
                return rc;
            const long long f = FrequencyOf(text);
            if (v12) {
                m_frequency = m_s.frequencyGiven ? std::min(m_frequency, f) : f;
            } else if (m_frequency == 0) {
                m_frequency = f;
            }
            Put(FREQUENCY);
            Num(static_cast<unsigned long long>(std::max(0LL, m_frequency)));
            return 0;
        }
        case TRST: return Trst(v12);
        case QOREN: {
            if (int rc = Next(t))
                return rc;
            Put(static_cast<unsigned char>(code));
            Put(t == "ON" || t == "HIGH" ? 1 : 0);
            return t == ";" ? 0 : SkipTo(";");
        }
        case RUNTEST:
        case LDELAY: return RunTest(code == LDELAY ? "LDELAY" : "RUNTEST");
        case SIR:
        case SDR:
        case LSDR: {
            if (code == LSDR && !m_collecting)
                return kErrSyntax;
            int rc = Scan(code == SIR ? 0 : 1);
            if (rc == 0 && code == LSDR)
                rc = EndLoop(false);
            return rc;
        }
        case HIR:
        case TIR:
        case HDR:
        case TDR: return HeaderScan(static_cast<unsigned char>(code));
        case TDI: return SkipTo(")");
        case LCOUNT:
        case LOOP: {
            if (m_collecting)
                return kErrSyntax; // loops do not nest
            if (int rc = Next(t))
                return rc;
            std::size_t used = 0;
            const long long count = Integer(t, used);
            if (used == 0 || count < 0)
                return kErrSyntax;
            Put(LCOUNT);
            Num(static_cast<unsigned long long>(count));
            m_collecting = true;
            SetSink();
            m_loop.clear();
            return SkipTo(";");
        }
        case ENDLOOP:
            if (m_collecting)
                return EndLoop(true);
            if (m_repeating)
                return EndRepeat();
            return kErrSyntax;
        case REPEAT: return Repeat();
        case LPAREN: return ValueLine();
        case VUES:
            Put(VUES);
            return 0;
        case LVDS: return Lvds();
        default: return kErrSyntax;
        }
    }

    // The words of a statement up to ";", one blank after each.
    int Rest(std::string& text)
    {
        std::string_view t;
        int rc;
        while ((rc = Next(t)) == 0 && t != ";")
            text.append(t).append(" ");
        return rc;
    }

    // PIO (vector): the vector one word of H, L, Z, U, D and X.
    int Pio()
    {
        std::string text;
        if (int rc = Rest(text))
            return rc;
        const std::size_t open = text.find("( ");
        const std::size_t close = text.rfind(" ) ");
        if (open != 0 || close == std::string::npos || close + 3 != text.size() || close < 2)
            return kErrSyntax;
        return bkit::IsSvfPioVector(std::string_view(text).substr(2, close - 2)) ? 0 : kErrSyntax;
    }

    // SOURCE PROMFILE "name", or SOURCE PROMBUFF n with its hex digits.
    int Source()
    {
        std::string text;
        if (int rc = Rest(text))
            return rc;
        std::istringstream words(text);
        std::string kind, count;
        words >> kind;
        std::string rest;
        if (Same(kind, "PROMFILE")) {
            std::getline(words, rest);
            const std::size_t open = rest.find('"');
            const std::size_t close = rest.rfind('"');
            return open != std::string::npos && close > open + 1 ? 0 : kErrSyntax;
        }
        words >> count;
        std::getline(words, rest);
        std::size_t used = 0;
        if (!Same(kind, "PROMBUFF") || !bkit::IsSvfCount(count) || Integer(count, used) < 1)
            return kErrSyntax;
        const signed char* hex = bkit::HexDigitValues();
        bool digit = false;
        for (const char c : rest) {
            if (c == ' ' || c == '"')
                continue;
            if (hex[static_cast<unsigned char>(c)] < 0)
                return kErrSyntax;
            digit = true;
        }
        return digit ? 0 : kErrSyntax;
    }

    // FREQUENCY's words up to ";", one blank after each; a frequency that is
    // no number is a statement that cannot be converted.
    int FrequencyText(std::string& text)
    {
        if (int rc = Rest(text))
            return rc;
        std::vector<std::string_view> words;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find(' ', at);
            words.push_back(std::string_view(text).substr(at, end - at));
            at = end + 1;
        }
        std::string said;
        for (const std::string_view w : words)
            said.append(said.empty() ? "" : " ").append(w);
        m_reason = bkit::SvfFrequencyRefusal(words.data(), words.size(), said);
        return m_reason.empty() ? 0 : kErrSyntax;
    }

    // TRST's modes up to ";". svf2tke12 writes a record for ON and OFF; Z
    // and ABSENT drive nothing, so they write none (a record would hold the
    // TAP in reset).
    int Trst(bool writes)
    {
        std::string_view t;
        int modes = 0;
        int rc;
        while ((rc = Next(t)) == 0 && t != ";") {
            if (!bkit::IsSvfTrstMode(t))
                return kErrSyntax;
            ++modes;
            const bool off = Same(t, "OFF");
            if (writes && (off || Same(t, "ON"))) {
                Put(TRST);
                Put(off ? 1 : 0);
            }
        }
        if (rc != 0)
            return rc;
        return modes > 0 ? 0 : kErrSyntax;
    }

    // REPEAT n: LOOPSIZE 0x60, the body size, REPEAT n, then the body up to
    // its ENDLOOP (the size counts the body).
    int Repeat()
    {
        if (m_p == Program::Svf2Tke12 || m_collecting || m_repeating)
            return kErrSyntax;
        std::string_view t;
        if (int rc = Next(t))
            return rc;
        std::size_t used = 0;
        const long long n = Integer(t, used);
        if (used == 0 || n < 0 || n > (1LL << 32))
            return kErrSyntax;
        m_repeatCount = n;
        m_repeating = true;
        SetSink();
        m_repeat.clear();
        m_varying.clear();
        m_nextValue = 0;
        return SkipTo(";");
    }

    int EndRepeat()
    {
        m_repeat.push_back(ENDLOOP);
        m_repeating = false;
        SetSink();
        m_file.push_back(LOOPSIZE);
        m_file.push_back(0x60);
        PutNumber(m_file, m_repeat.size());
        m_file.push_back(REPEAT);
        PutNumber(m_file, static_cast<unsigned long long>(m_repeatCount));
        m_file.insert(m_file.end(), m_repeat.begin(), m_repeat.end());
        m_repeat.clear();
        return SkipTo(";");
    }

    // A value line after a loop: the next varying field's value as a bare
    // data block.
    int ValueLine()
    {
        if (!m_s.loop || m_repeating || m_collecting)
            return kErrSyntax;
        if (m_varying.empty())
            return SkipTo(")");
        const long long n = m_varying[m_nextValue];
        m_nextValue = (m_nextValue + 1) % m_varying.size();
        Bytes value;
        bool var = false;
        if (int rc = ReadHex(n, value, &var, true))
            return rc;
        if (var)
            return kErrSyntax;
        Block(value, 0, n, m_s.compress);
        return 0;
    }

    int EndLoop(bool readSemicolon)
    {
        Put(ENDLOOP);
        m_collecting = false;
        SetSink();
        if (m_loop.size() > kMaxLoopBody)
            return kErrSyntax;
        PutNumber(Outer(), m_loop.size());
        Outer().insert(Outer().end(), m_loop.begin(), m_loop.end());
        m_loop.clear();
        return readSemicolon ? SkipTo(";") : 0;
    }

    int Lvds()
    {
        std::string text;
        std::string_view t;
        int rc;
        while ((rc = Next(t)) == 0 && t != ";")
            text.append(t).append(" ");
        if (rc != 0)
            return rc;
        std::vector<std::string> parts;
        std::string part;
        for (char c : text) {
            if (c == '(' || c == ':' || c == ',' || c == ')') {
                parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        parts.push_back(part);
        std::vector<unsigned long long> numbers;
        for (std::string& p : parts) {
            const size_t a = p.find_first_not_of(' ');
            if (a == std::string::npos)
                continue;
            p = p.substr(a, p.find_last_not_of(' ') - a + 1);
            if (p.size() > 9 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return kErrScanLength;
            numbers.push_back(std::stoull(p));
        }
        if (numbers.empty() || numbers[0] < 1 || numbers.size() != 1 + 2 * numbers[0])
            return kErrScanLength;
        std::set<unsigned long long> seen;
        for (size_t i = 1; i < numbers.size(); ++i)
            if (numbers[i] >= static_cast<unsigned long long>(m_mem) || !seen.insert(numbers[i]).second)
                return kErrScanLength;
        Put(LVDS);
        for (unsigned long long n : numbers)
            Num(n);
        return 0;
    }

    void Tck(unsigned long long clocks)
    {
        const unsigned char op = IsV1(m_p) ? V1_TCK : static_cast<unsigned char>(TCK);
        while (clocks > 65535) {
            Put(op);
            Num(65535);
            clocks -= 65535;
        }
        Put(op);
        Num(clocks);
    }

    void Delay(double us)
    {
        if (us > 1000) {
            double ms = us * 0.001;
            while (ms > 32767) {
                Put(WAIT);
                Num(65535);
                ms -= 32767;
            }
            Put(WAIT);
            Num(static_cast<unsigned long long>(ms + 32768));
        } else {
            Put(WAIT);
            Num(static_cast<unsigned long long>(std::max(0.0, us)));
        }
    }

    void TckWarning(long long k)
    {
        m_print("Warning: failed to convert " + std::to_string(k) +
                " TCK cycles to delay time due to unspecified frequency.\n");
    }

    int RunTest(std::string_view keyword)
    {
        const bool v12 = m_p == Program::Svf2Tke12;
        const bool tckOnly = v12 && m_entry->tckOnly;
        const long long maxTck = m_p == Program::Svf2Tke10 ? 1000 : m_entry->maxTck;
        bool runState = false;
        std::string_view t;
        while (true) {
            if (int rc = Next(t))
                return rc;
            if (const auto s = StateCode(m_p, t)) {
                Put(STATE);
                Put(*s);
                runState = true;
                continue;
            }
            const std::string_view up = t;
            if (Same(up, "MAXIMUM")) {
                // The longest time is passed over, once it reads as one.
                if (int rc = Next(t))
                    return rc;
                if (!bkit::IsSvfCount(t))
                    return NumberRefused(keyword, t);
                if (int rc = Next(t))
                    return rc;
                if (!Same(t, "SEC"))
                    return kErrSyntax;
                continue;
            }
            if (Same(up, "ENDSTATE")) {
                if (int rc = Next(t))
                    return rc;
                if (const auto s = StateCode(m_p, t)) {
                    Put(STATE);
                    Put(*s);
                } else if (t == ";") {
                    return 0;
                } else if (!bkit::IsSvfStateName(t)) {
                    return kErrSyntax;
                }
                continue;
            }
            if (t != ";" && !bkit::IsSvfCount(t))
                return NumberRefused(keyword, t);
            if (bkit::SvfCountHasExponent(t)) {
                const double seconds = Real(t);
                const std::string count(t);
                if (int rc = Next(t))
                    return rc;
                if (!Same(t, "SEC"))
                    return NumberRefused(keyword, count, t);
                if (!(seconds > 0) || seconds > kMaxSeconds)
                    return kErrSyntax;
                if (tckOnly) {
                    const double clocks = static_cast<double>(m_frequency) * seconds;
                    if (clocks > static_cast<double>(kMaxClocks))
                        return kErrSyntax;
                    Tck(static_cast<unsigned long long>(clocks));
                }
                else {
                    Delay(seconds * 1e6);
                }
                continue;
            }
            std::size_t used = 0;
            const long long k = Integer(t, used);
            if (k < 1)
                return t == ";" ? 0 : kErrSyntax;
            if (k > kMaxClocks)
                return kErrSyntax;
            if (!runState) {
                Put(STATE);
                Put(1);
                runState = true;
            }
            if (int rc = Next(t))
                return rc;
            const std::string_view unit = t;
            if (Same(unit, "TCK")) {
                // Clocks that become a wait at the file's frequency are bounded
                // as a wait given in seconds is: at 1 Hz a count could ask for
                // billions of WAIT records.
                if (!tckOnly && m_frequency > 0 && (!v12 || k > maxTck) &&
                    static_cast<double>(k) / static_cast<double>(m_frequency) > kMaxSeconds)
                    return kErrSyntax;
                if (tckOnly) {
                    Tck(static_cast<unsigned long long>(k));
                } else if (v12) {
                    if (k <= maxTck) {
                        Tck(static_cast<unsigned long long>(k));
                    } else if (m_frequency <= 0) {
                        TckWarning(k);
                        Tck(static_cast<unsigned long long>(k));
                    } else {
                        Tck(static_cast<unsigned long long>(maxTck));
                        Delay(static_cast<double>(k) / static_cast<double>(m_frequency) * 1e6);
                    }
                } else if (k <= maxTck) {
                    Tck(static_cast<unsigned long long>(k));
                    if (m_frequency > 0)
                        Delay(static_cast<double>(k) / static_cast<double>(m_frequency) * 1e6);
                    else
                        TckWarning(k);
                } else if (m_frequency <= 0) {
                    TckWarning(k);
                    Tck(static_cast<unsigned long long>(k));
                } else {
                    Tck(static_cast<unsigned long long>(maxTck));
                    Delay(static_cast<double>(k) / static_cast<double>(m_frequency) * 1e6);
                }
            } else if (Same(unit, "SEC")) {
                if (k > kMaxSeconds || (tckOnly && static_cast<double>(m_frequency) * static_cast<double>(k) >
                                                       static_cast<double>(kMaxClocks)))
                    return kErrSyntax;
                if (tckOnly) {
                    Tck(static_cast<unsigned long long>(m_frequency) * static_cast<unsigned long long>(k));
                } else {
                    const unsigned long long u = static_cast<unsigned long long>(k) * 1000000ULL;
                    if (u > 1000) {
                        unsigned long long ms = u / 1000;
                        while (ms > 32767) {
                            Put(WAIT);
                            Num(65535);
                            ms -= 32767;
                        }
                        Put(WAIT);
                        Num(ms + 32768);
                    } else {
                        Put(WAIT);
                        Num(u);
                    }
                }
            } else {
                return kErrSyntax;
            }
        }
    }

    // The hex digits of a value up to the token holding ")", packed into
    // ceil(n/8) bytes (byte j is bits 8j..8j+7 of the value, bit 8j in its
    // most significant bit). Digits above the length are dropped.
    int ReadHex(long long n, Bytes& out, bool* var = nullptr, bool opened = false,
                std::pair<int, long long>* shift = nullptr)
    {
        const size_t bytes = static_cast<size_t>((n + 7) / 8);
        if (!opened && PackedAhead(n, out))
            return 0;
        const size_t keep = bytes * 2;
        // The digits' values as they come, in a buffer kept from value to value.
        std::string& digits = m_digits;
        digits.clear();
        std::string_view t;
        // A value stands in parentheses, and the file does not end inside it.
        if (!opened && (Next(t) != 0 || t != "("))
            return kErrSyntax;
        const signed char* hex = bkit::HexDigitValues();
        while (true) {
            if (Next(t) != 0)
                return kErrSyntax;
            // ")" is a token of its own.
            const bool last = t == ")";
            if (var && Same(t, "VAR")) {
                *var = true;
                continue;
            }
            // (SHL k) or (SHR k), then the first pass's value.
            if (shift && digits.empty() && (Same(t, "SHL") || Same(t, "SHR"))) {
                const int dir = Same(t, "SHL") ? SHIFTLEFT : SHIFTRIGHT;
                std::string_view k;
                if (Next(k) != 0)
                    return kErrSyntax;
                std::size_t used = 0;
                const long long bits = Integer(k, used);
                if (used == 0 || used != k.size() || bits < 1 || bits > n || Next(k) != 0 || k != ")")
                    return kErrSyntax;
                shift->first = dir;
                shift->second = bits;
                return ReadHex(n, out);
            }
            // Most values are one run of digits before their ")": packed
            // straight from the token.
            if (digits.empty() && m_tok->NextIs(')') && PackWhole(t, n, out)) {
                Next(t);
                return 0;
            }
            // The token's digits at once; only the last `keep` digits
            // matter, so the buffer is cut back to them now and then.
            if (last)
                break;
            std::size_t held = digits.size();
            digits.resize(held + t.size());
            for (char c : t) {
                const int v = hex[static_cast<unsigned char>(c)];
                // A value is hex digits alone: anything else is a file
                // that cannot be read, not a digit to pass over.
                if (v < 0)
                    return kErrSyntax;
                digits[held++] = static_cast<char>(v);
            }
            digits.resize(held);
            // The digits dropped lie above the length: zeros, or the value
            // is wider than its scan.
            if (digits.size() > 2 * keep + 64) {
                if (!Zeros(digits, digits.size() - keep))
                    return kErrSyntax;
                digits.erase(0, digits.size() - keep);
            }
        }
        if (digits.empty() && !(var && *var))
            return kErrSyntax; // a value of no digit
        const size_t d0 = digits.size();
        for (size_t k = static_cast<size_t>(n / 4); k < d0; ++k)
            if (!bkit::SvfDigitFits(static_cast<long long>(k), n, digits[d0 - 1 - k]))
                return kErrSyntax;
        if (digits.size() > keep)
            digits.erase(0, digits.size() - keep);
        out.assign(bytes, 0);
        // Byte j holds digits 2j and 2j + 1 from the least significant, each
        // with its bits reversed: one table look-up for the pair.
        const unsigned char* reversed = bkit::ReversedBits();
        const size_t d = digits.size();
        const size_t pairs = std::min(bytes, d / 2);
        const char* low = digits.data() + d;
        for (size_t j = 0; j < pairs; ++j, low -= 2)
            out[j] = reversed[static_cast<unsigned char>(low[-2]) << 4 | static_cast<unsigned char>(low[-1])];
        if (pairs < bytes && d % 2 == 1)
            out[pairs] = reversed[static_cast<unsigned char>(digits[0])];
        return 0;
    }

    // Most values are "(", one run of digits and ")" on one line: packed
    // and passed over at once (false, with the tokens left, for any other).
    bool PackedAhead(long long n, Bytes& out)
    {
        const std::string_view* ahead = m_tok->Ahead(3);
        if (!ahead || ahead[0] != "(" || ahead[2] != ")" || !PackWhole(ahead[1], n, out))
            return false;
        m_tok->Skip(3);
        return true;
    }

    // The first `count` digit values are all 0.
    static bool Zeros(const std::string& digits, size_t count)
    {
        return std::all_of(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(count),
                           [](char v) { return v == 0; });
    }

    // A value of n bits from a token of hex digits alone, as ReadHex packs
    // it: false, with `out` undecided, when the token holds anything else
    // or a bit beyond n (ReadHex then says which).
    static bool PackWhole(std::string_view t, long long n, Bytes& out)
    {
        const size_t bytes = static_cast<size_t>((n + 7) / 8);
        const signed char* hex = bkit::HexDigitValues();
        const unsigned char* reversed = bkit::ReversedBits();
        const short* digitPairs = bkit::ReversedHexPairs();
        const unsigned char* const first = reinterpret_cast<const unsigned char*>(t.data());
        const unsigned char* at = first + t.size();
        const size_t used = std::min(t.size(), 2 * bytes);
        // The buffer is the last value's, mostly of this size: the bytes the
        // digits leave out are cleared below, not all of them first.
        out.resize(bytes);
        const size_t pairs = used / 2;
        size_t j = 0;
        for (; j + 8 <= pairs; j += 8, at -= 16)
            if (!bkit::SixteenHexDigits(at - 16, out.data() + j))
                return false;
        for (; j < pairs; ++j, at -= 2) {
            const int v = digitPairs[at[-2] | at[-1] << 8];
            if (v < 0)
                return false;
            out[j] = static_cast<unsigned char>(v);
        }
        if (used % 2 == 1) {
            const int low = hex[*--at];
            if (low < 0)
                return false;
            out[j++] = reversed[low];
        }
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(j), out.end(), 0);
        // The digits from the top one of the length up hold no bit beyond it.
        const size_t size = t.size();
        for (size_t k = static_cast<size_t>(n / 4); k < size; ++k)
            if (const int v = hex[first[size - 1 - k]]; v < 0 || !bkit::SvfDigitFits(static_cast<long long>(k), n, v))
                return false;
        return true;
    }

    // The length of SIR/SDR n: 0, or the code for a bad one.
    int ReadLength(long long& n)
    {
        std::string_view t;
        do {
            if (int rc = Next(t))
                return rc;
        } while (t == "(");
        std::size_t used = 0;
        n = Integer(t, used);
        // A length with more than its digits is no length.
        if (used == 0 || used != t.size() || n <= 0 || n > kMaxScanBits)
            return m_p == Program::Svf2Tke12 ? kErrScanLength : kErrOldScanLength;
        return 0;
    }

    // TDI, TDO and MASK as most files write them, which every program has.
    static std::optional<Field> CommonField(std::string_view t)
    {
        if (t.size() == 3 && t[0] == 'T' && t[1] == 'D' && (t[2] == 'I' || t[2] == 'O'))
            return t[2] == 'I' ? F_TDI : F_TDO;
        if (t == "MASK")
            return F_MASK;
        return std::nullopt;
    }

    std::optional<Field> FieldOf(std::string_view t) const
    {
        static constexpr std::pair<std::string_view, Field> kNames[] = {
            {"TDI", F_TDI}, {"TDO", F_TDO}, {"MASK", F_MASK}, {"CRC", F_CRC}, {"CMASK", F_CMASK},
            {"RMASK", F_RMASK}, {"READ", F_READ}, {"DMASK", F_DMASK}};
        for (const auto& [name, f] : kNames) {
            if (!Same(t, name))
                continue;
            const bool extra = f == F_CRC || f == F_CMASK || f == F_RMASK || f == F_READ;
            if (extra && (m_p == Program::Svf2Tke10 || IsV1(m_p)))
                return std::nullopt;
            if (f == F_DMASK && IsV1(m_p))
                return std::nullopt;
            return f;
        }
        return std::nullopt;
    }

    // Reads the fields after the length; `set` gets them. Ends at the ";",
    // or at a field of the suite that the program has no record for (what
    // follows it is read as the statements around it); any other word where
    // a field's name stands fails.
    int ReadFields(ScanSet& set, long long n, bool& tdoRead)
    {
        tdoRead = false;
        std::string_view t;
        // The fields read, one bit each (SMASK's above them): each once.
        unsigned given = 0;
        while (true) {
            if (int rc = Next(t))
                return rc;
            if (t == ";")
                return 0;
            std::optional<Field> f = CommonField(t);
            if (!f && Same(t, "SMASK")) {
                if (given & 1u << kFields)
                    return kErrSyntax;
                given |= 1u << kFields;
                if (int rc = ReadHex(n, m_dropped))
                    return rc;
                continue;
            }
            if (!f)
                f = FieldOf(t);
            if (!f) {
                for (const char* known : {";", "CRC", "CMASK", "RMASK", "READ", "DMASK"})
                    if (Same(t, known))
                        return 0;
                return kErrSyntax;
            }
            if (given & 1u << *f)
                return kErrSyntax;
            given |= 1u << *f;
            // Read into the field's own buffer: a value read replaces it
            // whole, and one that cannot be read ends the conversion.
            std::optional<Bytes>& slot = set.field[*f];
            if (!slot)
                slot.emplace(Spare());
            bool var = false;
            std::pair<int, long long> shift{0, 0};
            // A value packed at once is neither varying nor shifted.
            if (!PackedAhead(n, *slot))
                if (int rc = ReadHex(n, *slot, &var, false, &shift); rc != 0)
                    return rc;
            // A varying value: only in a folded loop, and for TDI and TDO.
            if (var && (!m_repeating || (*f != F_TDI && *f != F_TDO)))
                return kErrSyntax;
            // A shift moves the scan's TDI and TDO; the fields of one scan
            // agree on it.
            if (shift.first) {
                if (!m_repeating || IsV1(m_p) || (*f != F_TDI && *f != F_TDO) || var ||
                    (set.shift.first && set.shift != shift))
                    return kErrSyntax;
                set.shift = shift;
            }
            set.shifted[*f] = shift.first != 0;
            set.var[*f] = var;
            tdoRead = tdoRead || *f == F_TDO;
        }
    }

    void Resize(ScanSet& set, long long n)
    {
        for (auto& f : set.field)
            if (f)
                f->resize(static_cast<size_t>((n + 7) / 8), 0);
    }

    int Scan(int kind)
    {
        long long n = 0;
        if (int rc = ReadLength(n))
            return rc;
        ScanSet& set = m_sets[kind];
        ScanSet& sdr = m_sets[1];
        const bool v11 = m_p == Program::Svf2Tke11 || IsV1(m_p);
        if (kind == 0 && !v11)
            sdr.field[F_TDI].reset();
        if (set.length != n) {
            set.field[F_MASK].reset();
            if (!v11) {
                sdr.field[F_TDI].reset();
                if (m_p == Program::Svf2Tke12)
                    m_saved.reset();
            }
        }
        if (kind == 1 && set.length == n && sdr.field[F_TDI]) {
            m_saved = sdr.field[F_TDI];
            m_savedLength = n;
        }
        // Every value the set holds has its length's bytes: only a new
        // length cuts or pads them.
        if (set.length != n) {
            set.length = n;
            Resize(set, n);
        }
        bool tdoRead = false;
        if (int rc = ReadFields(set, n, tdoRead))
            return rc;
        bool xsdr = false;
        const bool folding = m_s.loop && (m_p == Program::Svf2Tke11 || m_p == Program::Svf2Tke10);
        if (kind == 1 && tdoRead && !folding && m_saved && m_savedLength == n) {
            // The saved TDI, cut or padded with zeros to the scan's bytes,
            // equals its TDO.
            const Bytes& a = *m_saved;
            const Bytes& b = *set.field[F_TDO];
            const size_t bytes = static_cast<size_t>((n + 7) / 8);
            const size_t common = std::min(a.size(), bytes);
            xsdr = b.size() == bytes && std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin()) &&
                   std::all_of(b.begin() + static_cast<std::ptrdiff_t>(common), b.end(),
                               [](unsigned char c) { return c == 0; });
        }
        if (set.var[F_TDI] || set.var[F_TDO]) {
            // Values follow the loop for SDR fields only, and one loop
            // holds at most 100 of them.
            if (n > m_s.rowLimit || (kind == 1 && m_varying.size() + set.var[F_TDI] + set.var[F_TDO] > 100))
                return kErrSyntax;
            if (kind == 1)
                for (Field f : {F_TDI, F_TDO})
                    if (set.var[f])
                        m_varying.push_back(n);
        }
        if (set.shift.first) {
            // A long scan is cut into pieces, and a shift cannot cross them.
            // The player moves every TDI and TDO it holds for the scan, so a
            // remembered TDI cannot stand beside a shifted TDO.
            if (n > m_s.rowLimit || set.var[F_TDI] || set.var[F_TDO] ||
                (set.field[F_TDI] && !set.shifted[F_TDI]) || (set.field[F_TDO] && !set.shifted[F_TDO]))
                return kErrSyntax;
            Put(static_cast<unsigned char>(set.shift.first));
            Num(static_cast<unsigned long long>(set.shift.second));
        }
        if (IsV1(m_p))
            EmitV1(set, kind, n, xsdr);
        else
            Emit(set, kind == 0 ? SIR : xsdr ? XSDR : SDR, kind == 1, n, xsdr, m_s.compress, AlteraMask(set, kind, n));
        // One by one: a loop over a list of them costs more than the scan.
        GiveBack(set.field[F_TDO]);
        GiveBack(set.field[F_CRC]);
        GiveBack(set.field[F_CMASK]);
        GiveBack(set.field[F_READ]);
        GiveBack(set.field[F_RMASK]);
        GiveBack(set.field[F_DMASK]);
        // The player keeps a varying TDI itself; it is not sent again.
        // Nor a shifted one: it is the last pass's value after the loop.
        if (set.var[F_TDI] || set.shift.first)
            GiveBack(set.field[F_TDI]);
        std::fill(std::begin(set.var), std::end(set.var), false);
        set.shift = {0, 0};
        std::fill(std::begin(set.shifted), std::end(set.shifted), false);
        return 0;
    }

    // svf2tke11, vendor altera: a scan of a kind and length whose compared
    // MASK was seen before carries that MASK when it would write none.
    const Bytes* AlteraMask(const ScanSet& set, int kind, long long n)
    {
        if (m_p != Program::Svf2Tke11 || m_entry->vendor != 2)
            return nullptr;
        RememberedMask& seen = m_alteraMask[kind];
        if (set.field[F_TDO] && set.field[F_MASK]) {
            seen.length = n;
            seen.mask = *set.field[F_MASK];
            return nullptr;
        }
        return seen.length == n ? &seen.mask : nullptr;
    }

    void Emit(const ScanSet& set, unsigned char opcode, bool sdr, long long n, bool xsdr, bool compressed,
              const Bytes* extraMask = nullptr)
    {
        const long long limit = m_s.rowLimit;
        const bool split = n > limit;
        if (sdr && split) {
            Put(STATE);
            Put(3);
        }
        for (long long off = 0; off < n; off += limit) {
            const long long bits = std::min(limit, n - off);
            const bool more = n - off > limit;
            if (more) {
                Put(SETFLOW);
                Num(2);
            }
            if (opcode)
                Put(opcode);
            Num(static_cast<unsigned long long>(bits));
            EmitFields(set, off, bits, xsdr, compressed, extraMask);
            Put(ENDSCAN);
            if (more) {
                Put(RESETFLOW);
                Num(2);
            }
        }
        if (sdr && split) {
            Put(STATE);
            Put(m_endDr);
        }
    }

    void EmitFields(const ScanSet& set, long long off, long long bits, bool xsdr, bool compressed,
                    const Bytes* extraMask = nullptr)
    {
        const bool tdo = set.field[F_TDO].has_value();
        for (int f = 0; f < kFields; ++f) {
            if (f == F_TDO && xsdr) {
                Put(XTDO);
                continue;
            }
            if (f == F_MASK && extraMask) {
                Put(MASK);
                Block(*extraMask, off, bits, compressed);
                continue;
            }
            if (!set.field[f] || (f == F_MASK && !tdo))
                continue;
            Put(kFieldOp[f]);
            if (set.var[f])
                Put(kVarData);
            else
                Block(*set.field[f], off, bits, compressed);
        }
    }

    void EmitV1(const ScanSet& set, int kind, long long n, bool xsdr)
    {
        const long long limit = kDefaultRowLimit;
        const bool split = kind == 1 && n > limit && m_endDr != 3;
        if (split) {
            Put(V1_ENDDR);
            Put(3);
        }
        const bool compressed = kind == 1 && m_s.compress;
        for (long long off = 0; off < n; off += limit) {
            const long long bits = std::min(limit, n - off);
            Put(kind == 0 ? V1_SIR : xsdr ? V1_XSDR : V1_SDR);
            Num(static_cast<unsigned long long>(bits));
            EmitFieldsV1(set, off, bits, xsdr, compressed);
        }
        if (split) {
            Put(V1_ENDDR);
            Put(m_endDr);
        }
    }

    void EmitFieldsV1(const ScanSet& set, long long off, long long bits, bool xsdr, bool compressed)
    {
        if (set.field[F_TDI]) {
            Put(V1_TDI);
            Block(*set.field[F_TDI], off, bits, compressed);
        }
        if (xsdr) {
            Put(V1_XTDO);
        } else if (set.field[F_TDO]) {
            Put(V1_TDO);
            Block(*set.field[F_TDO], off, bits, compressed);
        }
        if (set.field[F_TDO] && set.field[F_MASK]) {
            Put(V1_MASK);
            Block(*set.field[F_MASK], off, bits, compressed);
        }
    }

    // Fields that go into no record, read so that a value that is not SVF
    // is refused as anywhere else.
    int DropFields(long long n)
    {
        ScanSet dropped;
        bool tdoRead = false;
        return ReadFields(dropped, n, tdoRead);
    }

    // A header of a file among several: the chain's own headers are written.
    int DropHeader()
    {
        std::string_view t;
        if (int rc = Next(t))
            return rc;
        std::size_t used = 0;
        const long long n = Integer(t, used);
        if (used == 0 || used != t.size() || n < 0 || n > kMaxScanBits)
            return kErrSyntax;
        return DropFields(n);
    }

    int HeaderScan(unsigned char op)
    {
        if (m_entries.size() > 1)
            return DropHeader();
        long long n = 0;
        std::string_view t;
        if (int rc = Next(t))
            return rc;
        std::size_t used = 0;
        n = Integer(t, used);
        if (used == 0 || used != t.size() || n < 0 || n > m_s.rowLimit)
            return kErrSyntax;
        Put(op);
        Num(static_cast<unsigned long long>(n));
        ScanSet& set = m_sets[2];
        if (n == 0)
            return DropFields(0);
        set.length = n;
        Resize(set, n);
        bool tdoRead = false;
        if (int rc = ReadFields(set, n, tdoRead))
            return rc;
        if (IsV1(m_p))
            EmitFieldsV1(set, 0, n, false, false);
        else {
            EmitFields(set, 0, n, false, false);
            Put(ENDSCAN);
        }
        for (Field f : {F_TDO, F_CRC, F_CMASK, F_READ, F_RMASK, F_DMASK})
            set.field[f].reset();
        return 0;
    }

    // ---- the first TKE version ----
    int StatementV1(int code)
    {
        std::string_view t;
        switch (code) {
        case V1_SIR:
        case V1_SDR: return Scan(code == V1_SIR ? 0 : 1);
        case V1_STATE: {
            int rc;
            bool stable = true;
            while ((rc = Next(t)) == 0 && t != ";") {
                stable = bkit::IsSvfStableStateName(t);
                const auto s = StateCode(m_p, t);
                if (!s && !bkit::IsSvfStateName(t))
                    return kErrSyntax;
                if (s) {
                    Put(V1_STATE);
                    Put(*s);
                }
            }
            // A path ends in a stable state, as the players require.
            return rc == 0 && !stable ? kErrSyntax : rc;
        }
        case V1_ENDDR:
        case V1_ENDIR: {
            if (int rc = Next(t))
                return rc;
            if (!bkit::IsSvfStateName(t))
                return kErrSyntax;
            const auto s = StateCode(m_p, t);
            Put(static_cast<unsigned char>(code));
            if (s) {
                (code == V1_ENDDR ? m_endDr : m_endIr) = *s;
                Put(*s);
            } else {
                Put(code == V1_ENDDR ? 3 : 2);
            }
            return t == ";" ? 0 : SkipTo(";");
        }
        case V1_RUNTEST: return RunTestV1();
        case V1_FREQUENCY: {
            std::string text;
            if (int rc = FrequencyText(text))
                return rc;
            const double value = static_cast<double>(FrequencyOf(text));
            long long k = static_cast<long long>(value * 0.001);
            if (m_p == Program::Svf2Tke9) {
                if (k > 32767)
                    k = k / 1000 + 32768;
                if (k == 0)
                    k = static_cast<long long>(value);
                if (k >= 0 && k < 200) {
                    Put(V1_FREQUENCY);
                    Num(static_cast<unsigned long long>(k));
                }
            }
            m_frequency = k;
            return 0;
        }
        case V1_TRST: return Trst(false);
        case V1_HIR:
        case V1_TIR:
        case V1_HDR:
        case V1_TDR: {
            if (m_p == Program::Svf2Tke9)
                return HeaderScan(static_cast<unsigned char>(code));
            if (m_entries.size() > 1)
                return DropHeader();
            if (int rc = Next(t))
                return rc;
            if (t != "0")
                return kErrSyntax;
            return DropFields(0);
        }
        default: return 0;
        }
    }

    int RunTestV1()
    {
        std::string_view t;
        Put(V1_STATE);
        if (int rc = Next(t))
            return rc;
        if (const auto s = StateCode(m_p, t)) {
            m_runState = *s;
            Put(*s);
            if (int rc = Next(t))
                return rc;
        } else {
            Put(m_runState);
        }
        long long value = 0;
        while (true) {
            const std::string_view up = t;
            if (t == ";")
                break;
            if (Same(up, "MAXIMUM")) {
                // The time and its unit, and the word after them, are passed over.
                for (int i = 0; i < 3 && t != ";"; ++i) {
                    if (int rc = Next(t))
                        return rc;
                    if (i == 0 && !bkit::IsSvfCount(t))
                        return NumberRefused("RUNTEST", t);
                    if (i == 1 && !Same(t, "SEC"))
                        return kErrSyntax;
                }
                if (t == ";")
                    break;
            } else if (Same(up, "ENDSTATE")) {
                int rc;
                while ((rc = Next(t)) == 0 && t != ";") {
                    const auto s = StateCode(m_p, t);
                    if (!s && !bkit::IsSvfStateName(t))
                        return kErrSyntax;
                    if (s) {
                        Put(V1_STATE);
                        Put(*s);
                    }
                }
                if (rc != 0)
                    return rc;
                break;
            } else if (!bkit::IsSvfCount(t) && !bkit::IsSvfStateName(t)) {
                // A state may stand here as the word after MAXIMUM's time.
                return NumberRefused("RUNTEST", t);
            } else if (!bkit::IsSvfStateName(t)) {
                const bool seconds = bkit::SvfCountHasExponent(t);
                const double number = Real(t);
                const std::string count(t);
                if (int rc = Next(t))
                    return rc;
                const std::string_view unit = t;
                double u = 0;
                if (Same(unit, "TCK") && !seconds) {
                    const long long khz = m_frequency > 0 ? m_frequency : 1000;
                    u = number * 1000.0 / static_cast<double>(khz);
                } else if (Same(unit, "SEC")) {
                    u = number * 1e6;
                } else {
                    return NumberRefused("RUNTEST", count, unit);
                }
                u = std::min(u, 32767.0 * 1000);
                value = u < 1000 ? static_cast<long long>(u) : static_cast<long long>(u / 1000) + 32768;
            }
            if (int rc = Next(t))
                return rc;
        }
        if (value != 0) {
            Put(V1_TCK);
            Num(3);
            Put(V1_WAIT);
            Num(static_cast<unsigned long long>(value));
        }
        return 0;
    }

    Program m_p;
    const std::vector<Entry>& m_entries;
    const Settings& m_s;
    long m_mem;
    std::optional<LengthScan> m_lengths; // MEM found as the input is read
    // TKE 1.0's MEM: after the signature, the form byte and MEM's opcode.
    static constexpr long kV1MemAt = 10;
    const std::function<void(const std::string&)>& m_print;
    std::FILE* m_out;
    uint16_t m_crc = 0;
    bool m_writeFailed = false;
    std::string m_writeError;
    std::string m_reason; // why a number was refused, in the players' words

    Bytes m_file;
    BlockCache m_blocks;
    Bytes m_loop;
    Bytes* m_sink = &m_file;
    bool m_collecting = false;
    Bytes m_repeat;          // a REPEAT body being written
    bool m_repeating = false;
    long long m_repeatCount = 0;
    std::vector<long long> m_varying; // lengths of the loop's varying SDR fields
    size_t m_nextValue = 0;
    Tokenizer* m_tok = nullptr;
    // Buffers of values gone, for the values after them (a TDO every scan).
    Bytes Spare()
    {
        if (m_spares.empty())
            return {};
        Bytes b = std::move(m_spares.back());
        m_spares.pop_back();
        return b;
    }
    void GiveBack(std::optional<Bytes>& field)
    {
        if (!field)
            return;
        if (m_spares.size() < 4)
            m_spares.push_back(std::move(*field));
        field.reset();
    }
    std::vector<Bytes> m_spares;
    Bytes m_dropped; // an SMASK's value
    std::string m_digits; // ReadHex's
    std::string m_number; // Integer's and Real's
    const Entry* m_entry = nullptr;
    long m_line = 0;
    long long m_frequency = 0;
    unsigned char m_endDr = 3;
    unsigned char m_endIr = 2;
    unsigned char m_runState = 1;
    ScanSet m_sets[3]; // SIR, SDR, and the one HIR, TIR, HDR and TDR share
    struct RememberedMask {
        long long length = -1;
        Bytes mask;
    } m_alteraMask[2];
    std::optional<Bytes> m_saved;
    long long m_savedLength = 0;
};

} // namespace

// TKE 1.0 keeps MEM in two bytes, written once it is known; an input's IR
// length matters only to the other inputs.
bool MemWhileConverting(Program program, const std::vector<Entry>& entries)
{
    return IsV1(program) &&
           std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.bypass; }) == 1;
}

int PreScan(Program program, std::vector<Entry>& entries, const Settings& settings, long& mem,
            std::string& failedPath)
{
    long long largest = 0;
    for (Entry& e : entries) {
        if (e.bypass)
            continue;
        std::unique_ptr<std::istream> stream;
        if (e.fromText) {
            stream = std::make_unique<std::istringstream>(e.text);
        } else {
            auto file = std::make_unique<std::ifstream>(e.path, std::ios::binary);
            if (!*file) {
                failedPath = e.path;
                return kErrOpen;
            }
            stream = std::move(file);
        }
        LengthScan lengths(program);
        LineReader lines(*stream);
        std::string_view line;
        while (lines.Next(line))
            lengths.Line(line);
        e.irLength = lengths.IrLength();
        largest = std::max(largest, lengths.Largest());
    }
    mem = MemOf(program, settings, largest);
    return kOk;
}

int PreScanForConversion(Program program, std::vector<Entry>& entries, const Settings& settings, long& mem,
                         std::string& failedPath)
{
    if (!MemWhileConverting(program, entries))
        return PreScan(program, entries, settings, mem, failedPath);
    // The one input is read once, by the conversion.
    for (const Entry& e : entries)
        if (!e.bypass && !e.fromText && !std::ifstream(e.path, std::ios::binary)) {
            failedPath = e.path;
            return kErrOpen;
        }
    mem = kMemWhileConverting;
    return kOk;
}

Outcome Convert(Program program, const std::vector<Entry>& entries, const Settings& settings, long mem,
                const std::function<void(const std::string&)>& print)
{
    try {
        return Converter(program, entries, settings, mem, print, nullptr).Run();
    } catch (const std::bad_alloc&) {
        Outcome out;
        out.code = kErrMemory;
        return out;
    }
}

int ConvertTo(std::FILE* out, Program program, const std::vector<Entry>& entries, const Settings& settings, long mem,
              const std::function<void(const std::string&)>& print, long& line, std::string* writeError,
              std::string* reason)
{
    try {
        const Outcome o = Converter(program, entries, settings, mem, print, out).Run();
        line = o.line;
        if (writeError)
            *writeError = o.writeError;
        if (reason)
            *reason = o.reason;
        return o.code;
    } catch (const std::bad_alloc&) {
        return kErrMemory;
    }
}

} // namespace tke
