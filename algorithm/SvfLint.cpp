#include "algorithm/SvfLint.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include "base/FileDoor.h"
#include "base/WholeFile.h"

namespace svflint {
namespace {

// ------------------------------------------------------------------ tokens

enum class Kw : int {
    ENDDR, ENDIR, FREQUENCY, HDR, HIR, SDR, SIR, TDR, TIR, PIO, PIOMAP, RUNTEST, TRST, STATE,
    TDI, TDO, MASK, SMASK, READ, RMASK, CRC, CMASK, IN, OUT, INOUT, ON, OFF, ABSENT,
    TCK, SCK, SEC, MAXIMUM, ENDSTATE,
    // The sixteen TAP states, in the order of kStateNames.
    RESET, IDLE, DRPAUSE, IRPAUSE, DRSELECT, DRCAPTURE, DRSHIFT, DREXIT1, DREXIT2, DRUPDATE,
    IRSELECT, IRCAPTURE, IRSHIFT, IREXIT1, IREXIT2, IRUPDATE,
    None,
};

constexpr std::array<const char*, 49> kKeywordNames = {
    "ENDDR", "ENDIR", "FREQUENCY", "HDR", "HIR", "SDR", "SIR", "TDR", "TIR", "PIO", "PIOMAP", "RUNTEST",
    "TRST", "STATE", "TDI", "TDO", "MASK", "SMASK", "READ", "RMASK", "CRC", "CMASK", "IN", "OUT", "INOUT",
    "ON", "OFF", "ABSENT", "TCK", "SCK", "SEC", "MAXIMUM", "ENDSTATE",
    "RESET", "IDLE", "DRPAUSE", "IRPAUSE", "DRSELECT", "DRCAPTURE", "DRSHIFT", "DREXIT1", "DREXIT2",
    "DRUPDATE", "IRSELECT", "IRCAPTURE", "IRSHIFT", "IREXIT1", "IREXIT2", "IRUPDATE",
};

// The suite's SVF writer uses these words; each reads as a standard keyword.
struct Alias {
    const char* word;
    Kw keyword;
};
constexpr Alias kAliases[] = {
    {"LSDR", Kw::SDR}, {"LDELAY", Kw::RUNTEST}, {"LCOUNT", Kw::HDR},
    {"DMASK", Kw::MASK}, {"QOREN", Kw::TRST}, {"LVDS", Kw::MASK},
};

bool IsState(Kw k)
{
    return k >= Kw::RESET && k <= Kw::IRUPDATE;
}

bool IsStable(Kw k)
{
    return k == Kw::RESET || k == Kw::IDLE || k == Kw::DRPAUSE || k == Kw::IRPAUSE;
}

// One TCK step of the IEEE 1149.1 TAP controller: the two states that may
// follow each state.
bool IsSuccessor(Kw from, Kw to)
{
    struct Edge {
        Kw from, a, b;
    };
    static constexpr Edge kEdges[] = {
        {Kw::RESET, Kw::RESET, Kw::IDLE},           {Kw::IDLE, Kw::IDLE, Kw::DRSELECT},
        {Kw::DRSELECT, Kw::DRCAPTURE, Kw::IRSELECT}, {Kw::DRCAPTURE, Kw::DRSHIFT, Kw::DREXIT1},
        {Kw::DRSHIFT, Kw::DRSHIFT, Kw::DREXIT1},     {Kw::DREXIT1, Kw::DRPAUSE, Kw::DRUPDATE},
        {Kw::DRPAUSE, Kw::DRPAUSE, Kw::DREXIT2},     {Kw::DREXIT2, Kw::DRSHIFT, Kw::DRUPDATE},
        {Kw::DRUPDATE, Kw::IDLE, Kw::DRSELECT},      {Kw::IRSELECT, Kw::IRCAPTURE, Kw::RESET},
        {Kw::IRCAPTURE, Kw::IRSHIFT, Kw::IREXIT1},   {Kw::IRSHIFT, Kw::IRSHIFT, Kw::IREXIT1},
        {Kw::IREXIT1, Kw::IRPAUSE, Kw::IRUPDATE},    {Kw::IRPAUSE, Kw::IRPAUSE, Kw::IREXIT2},
        {Kw::IREXIT2, Kw::IRSHIFT, Kw::IRUPDATE},    {Kw::IRUPDATE, Kw::IDLE, Kw::DRSELECT},
    };
    for (const Edge& e : kEdges)
        if (e.from == from)
            return to == e.a || to == e.b;
    return false;
}

// A step of an explicit STATE path: one TCK of the diagram, or Test-Logic-
// Reset, which every state reaches with TMS held high.
bool IsPathStep(Kw from, Kw to)
{
    return to == Kw::RESET || IsSuccessor(from, to);
}

enum class Tok {
    End,
    Semicolon,
    Open,
    Close,
    Minus,
    Plus,
    Real,
    Word,
    Keyword,
    String, // text between double quotes, which may run over lines
    Error,
};

struct Token {
    Tok kind = Tok::End;
    Kw keyword = Kw::None;
    std::string_view text;
};

bool IsLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsWordByte(unsigned char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

bool IsHexDigit(char c)
{
    return IsDigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Bytes that end a run of the error token.
bool EndsErrorRun(unsigned char c)
{
    return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' || c == '+' ||
           c == '-' || c == '/' || c == ';' || IsWordByte(c);
}

// Where a text read in blocks comes from: the SVF file.
using FileBlocks = bkit::RegularFileBlocks;

// The first read of a file (or what the file holds, when that is less); a
// token longer than what is held makes the next read as large as the
// buffer, so that a long one costs reads of its own size.
constexpr std::size_t kReadBlockBytes = std::size_t(1) << 20;
constexpr std::size_t kMinReadBytes = std::size_t(1) << 12;

// Reads the text token by token, always the longest run that forms a token.
// The line counter is the line of the last token read: a line feed is
// counted only when the scan goes past it. A text from a file is read in
// blocks and only the token being read is held, so memory follows the
// longest token, not the file; a token's text stays valid until the next
// token is read. Positions are offsets into the whole text.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_view(text)
    {
        // A zero byte ends the input as if the file ended there.
        if (const std::size_t nul = m_view.find('\0'); nul != std::string_view::npos)
            m_view = m_view.substr(0, nul);
    }
    explicit Scanner(FileBlocks& source) : m_source(&source) {}

    Token Next()
    {
        SkipBlanksAndComments();
        Token t;
        if (!Have(m_pos))
            return t;
        const auto c = static_cast<unsigned char>(At(m_pos));
        const std::size_t start = m_pos;
        m_keep = start;
        switch (c) {
        case ';':
            return Single(Tok::Semicolon);
        case '(':
            return Single(Tok::Open);
        case ')':
            return Single(Tok::Close);
        case '-':
            return Single(Tok::Minus);
        case '+':
            return Single(Tok::Plus);
        default:
            break;
        }
        if (c == '"') {
            int lines = 0;
            std::size_t close = start + 1;
            while (Have(close) && At(close) != '"')
                lines += At(close++) == '\n' ? 1 : 0;
            if (Have(close)) {
                t.kind = Tok::String;
                t.text = Slice(start + 1, close);
                m_line += lines;
                m_pos = close + 1;
                return t;
            }
            // An unclosed quote runs to the end: no token of any kind.
            t.kind = Tok::Error;
            t.text = Slice(start, close);
            m_pos = close;
            return t;
        }
        if (IsWordByte(c)) {
            std::size_t wordEnd = start;
            while (Have(wordEnd) && IsWordByte(static_cast<unsigned char>(At(wordEnd))))
                ++wordEnd;
            const std::size_t realEnd = IsDigit(c) ? RealEnd(start) : start;
            // A real number wins a tie with a word of the same length.
            if (realEnd > start && realEnd >= wordEnd) {
                m_pos = realEnd;
                t.kind = Tok::Real;
                t.text = Slice(start, realEnd);
                return t;
            }
            m_pos = wordEnd;
            t.text = Slice(start, wordEnd);
            Classify(t);
            return t;
        }
        // A run of other bytes; "!" continues it once it has begun.
        while (Have(m_pos) && !EndsErrorRun(static_cast<unsigned char>(At(m_pos))))
            ++m_pos;
        t.kind = Tok::Error;
        t.text = Slice(start, m_pos);
        return t;
    }

    int Line() const { return m_line; }
    // Set when LCOUNT was read: the HDR statement it stands for is not checked.
    bool TakeSkipNextHdr()
    {
        const bool skip = m_skipNextHdr;
        m_skipNextHdr = false;
        return skip;
    }
    // The file could not be read to its end (an error, or it grew past the
    // cap); the text ended there.
    bool ReadFailed() const { return m_readFailed; }

private:
    // Whether the text reaches offset p, reading on as far as needed.
    bool Have(std::size_t p)
    {
        while (p >= m_base + m_view.size())
            if (!More())
                return false;
        return true;
    }
    char At(std::size_t p) const { return m_view[p - m_base]; }
    std::string_view Slice(std::size_t from, std::size_t to) const { return m_view.substr(from - m_base, to - from); }

    // The next block of the source after what is held; the bytes before the
    // token being read are dropped first.
    bool More()
    {
        if (!m_source || m_ended)
            return false;
        m_buffer.erase(0, m_keep - m_base);
        m_base = m_keep;
        const std::size_t held = m_buffer.size();
        // No more than the file has left (and a byte to see its end), so
        // that a short file does not clear a whole block.
        const std::size_t size = m_source->Size(), at = m_base + held;
        const std::size_t left = size > at ? size - at : 0;
        m_buffer.resize(held + std::max({held, kMinReadBytes, std::min(kReadBlockBytes, left + 1)}));
        const long long n = m_source->Read(m_buffer.data() + held, m_buffer.size() - held);
        const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (n < 0)
            m_readFailed = true;
        const std::size_t nul = std::string_view(m_buffer.data() + held, got).find('\0');
        m_buffer.resize(held + (nul == std::string_view::npos ? got : nul));
        m_ended = got == 0 || nul != std::string_view::npos;
        m_view = m_buffer;
        return m_buffer.size() > held;
    }

    Token Single(Tok kind)
    {
        Token t;
        t.kind = kind;
        t.text = Slice(m_pos, m_pos + 1);
        ++m_pos;
        return t;
    }

    void SkipBlanksAndComments()
    {
        for (;;) {
            m_keep = m_pos;
            if (!Have(m_pos))
                return;
            const char c = At(m_pos);
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_pos;
            } else if (c == '!' || (c == '/' && Have(m_pos + 1) && At(m_pos + 1) == '/')) {
                while (Have(m_pos) && At(m_pos) != '\n') {
                    ++m_pos;
                    m_keep = m_pos;
                }
            } else if (c == '/') {
                // A lone slash is no token of any kind; it is passed over.
                ++m_pos;
            } else {
                return;
            }
        }
    }

    std::size_t Digits(std::size_t p)
    {
        while (Have(p) && IsDigit(static_cast<unsigned char>(At(p))))
            ++p;
        return p;
    }

    // The end of the real number that starts at p (digits "." digits with an
    // optional exponent, or digits with an exponent), p when there is none.
    std::size_t RealEnd(std::size_t p)
    {
        const std::size_t intEnd = Digits(p);
        std::size_t end = intEnd;
        bool fraction = false;
        if (Have(end) && At(end) == '.') {
            const std::size_t fracEnd = Digits(end + 1);
            if (fracEnd > end + 1) {
                end = fracEnd;
                fraction = true;
            }
        }
        if (Have(end) && (At(end) == 'E' || At(end) == 'e')) {
            std::size_t q = end + 1;
            if (Have(q) && (At(q) == '+' || At(q) == '-'))
                ++q;
            const std::size_t expEnd = Digits(q);
            if (expEnd > q)
                return expEnd;
        }
        return fraction ? end : p;
    }

    void Classify(Token& t)
    {
        t.kind = Tok::Word;
        for (const Alias& a : kAliases) {
            if (t.text == a.word) {
                t.kind = Tok::Keyword;
                t.keyword = a.keyword;
                if (std::string_view(a.word) == "LCOUNT")
                    m_skipNextHdr = true;
                return;
            }
        }
        for (std::size_t k = 0; k < kKeywordNames.size(); ++k) {
            const std::string_view name = kKeywordNames[k];
            if (name.size() != t.text.size())
                continue;
            bool equal = true;
            for (std::size_t i = 0; i < name.size() && equal; ++i) {
                char c = t.text[i];
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
                equal = c == name[i];
            }
            if (equal) {
                t.kind = Tok::Keyword;
                t.keyword = static_cast<Kw>(k);
                return;
            }
        }
    }

    std::string_view m_view;  // the text held, from offset m_base on
    FileBlocks* m_source = nullptr;
    std::string m_buffer;
    std::size_t m_base = 0;
    std::size_t m_keep = 0;   // the start of the token being read
    bool m_ended = false;
    bool m_readFailed = false;
    std::size_t m_pos = 0;
    int m_line = 1;
    bool m_skipNextHdr = false;
};

// ------------------------------------------------------------------ checker

// The longest token text an error line quotes.
constexpr std::size_t kQuoteLimit = 70;

// Which scan statement a field record belongs to; also the index of the
// statement's previous length.
enum ScanKind { kHDR, kHIR, kTDR, kTIR, kSDR, kSIR, kUHDR, kScanKinds };

constexpr const char* kScanNames[kScanKinds] = {"HDR", "HIR", "TDR", "TIR", "SDR", "SIR", "UHDR"};

// The fields of one scan statement.
enum Field { fTDI, fTDO, fMASK, fSMASK, fREAD, fRMASK, fCRC, fCMASK, kFields };

struct ScanFields {
    int64_t bits[kFields] = {};
    int count[kFields] = {};
};

enum class TrstMarker { None, ScanSeen, AbsentSeen };

// One pass over one text. Every call makes its own checker, so nothing of
// one check survives into the next.
class Checker {
public:
    explicit Checker(std::string_view text) : m_scanner(text) {}
    explicit Checker(FileBlocks& source) : m_scanner(source) {}

    bool ReadFailed() const { return m_scanner.ReadFailed(); }

    // True when the text passes; false with the finding filled.
    bool Run(Finding& finding)
    {
        Advance();
        if (m_cur.kind == Tok::End) {
            SyntaxError();
        } else {
            while (!m_failed && m_cur.kind != Tok::End) {
                if (!Statement())
                    break;
                Advance();
            }
            if (!m_failed && m_loopOpen)
                Fail("LOOP without ENDLOOP");
        }
        if (m_failed)
            finding = m_finding;
        return !m_failed;
    }

private:
    // ------------------------------------------------------------ reporting

    bool SyntaxError()
    {
        std::string quoted(m_cur.kind == Tok::End ? std::string_view() : m_cur.text.substr(0, kQuoteLimit));
        return Fail("syntax error: '" + quoted + "': undeclared identifier");
    }

    bool Fail(const std::string& what)
    {
        m_failed = true;
        m_finding.line = m_scanner.Line();
        m_finding.message = "Error at or near line " + std::to_string(m_finding.line) + ": " + what;
        return false;
    }

    void Advance() { m_cur = m_scanner.Next(); }

    bool Is(Kw k) const { return m_cur.kind == Tok::Keyword && m_cur.keyword == k; }

    bool Expect(Tok kind)
    {
        return m_cur.kind == kind ? true : SyntaxError();
    }

    // ------------------------------------------------------------ values

    // A length, count or integer: a word of decimal digits that fits in 32
    // signed bits.
    bool IntegerOf(const Token& t, int& value)
    {
        if (t.kind != Tok::Word)
            return SyntaxError();
        int64_t v = 0;
        for (const char c : t.text) {
            if (!IsDigit(static_cast<unsigned char>(c)))
                return Fail("invalid integer number");
            v = v * 10 + (c - '0');
            if (v > std::numeric_limits<int32_t>::max())
                return Fail("invalid integer number");
        }
        value = static_cast<int>(v);
        return true;
    }

    // A time or frequency: a real number or a word of decimal digits.
    bool NumberOf(const Token& t, double& value)
    {
        if (t.kind == Tok::Word) {
            for (const char c : t.text)
                if (!IsDigit(static_cast<unsigned char>(c)))
                    return Fail("invalid integer number");
        } else if (t.kind != Tok::Real) {
            return SyntaxError();
        }
        const auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
        if (ec == std::errc::result_out_of_range)
            value = std::numeric_limits<double>::infinity();
        else if (ec != std::errc() || end != t.text.data() + t.text.size())
            return Fail("invalid integer number");
        return true;
    }

    bool Integer(int& value)
    {
        if (!IntegerOf(m_cur, value))
            return false;
        Advance();
        return true;
    }

    bool Number(double& value)
    {
        if (!NumberOf(m_cur, value))
            return false;
        Advance();
        return true;
    }

    // "(" hex pieces ")", with the "(" as the current token; leaves the
    // token after the ")" current. bits: four per digit.
    bool HexString(int64_t& bits)
    {
        if (!Expect(Tok::Open))
            return false;
        Advance();
        bits = 0;
        if (m_cur.kind == Tok::Close)
            return SyntaxError();
        while (m_cur.kind != Tok::Close) {
            if (m_cur.kind != Tok::Word && m_cur.kind != Tok::Real)
                return SyntaxError();
            for (const char c : m_cur.text)
                if (!IsHexDigit(c))
                    return Fail("invalid Hex number");
            bits += 4 * static_cast<int64_t>(m_cur.text.size());
            Advance();
        }
        Advance();
        return true;
    }

    bool State(Kw& state)
    {
        if (m_cur.kind != Tok::Keyword || !IsState(m_cur.keyword))
            return SyntaxError();
        state = m_cur.keyword;
        Advance();
        return true;
    }

    // ------------------------------------------------------------ statements

    bool Statement()
    {
        if (m_cur.kind == Tok::Word)
            return SuiteStatement();
        if (m_cur.kind != Tok::Keyword)
            return SyntaxError();
        switch (m_cur.keyword) {
        case Kw::ENDDR:
        case Kw::ENDIR:
            return EndState(m_cur.keyword == Kw::ENDDR ? m_endDR : m_endIR);
        case Kw::FREQUENCY:
            return Frequency();
        case Kw::HDR:
            return Scan(kHDR);
        case Kw::HIR:
            return Scan(kHIR);
        case Kw::TDR:
            return Scan(kTDR);
        case Kw::TIR:
            return Scan(kTIR);
        case Kw::SDR:
            return Scan(kSDR);
        case Kw::SIR:
            return Scan(kSIR);
        case Kw::PIO:
            return Pio();
        case Kw::PIOMAP:
            return PioMap();
        case Kw::RUNTEST:
            return RunTest();
        case Kw::STATE:
            return StatePath();
        case Kw::TRST:
            return Trst();
        case Kw::MASK:
            // LVDS reads as MASK; a MASK field has no statement of its own.
            if (m_cur.text == "LVDS")
                return Lvds();
            return SyntaxError();
        default:
            return SyntaxError();
        }
    }

    // The statements the suite's SVF writer adds to the standard ones, named
    // in upper case as it writes them; elsewhere they are plain words.
    bool SuiteStatement()
    {
        const std::string_view word = m_cur.text;
        if (word == "BSDR")
            return Scan(kSDR);
        if (word == "UHDR")
            return Scan(kUHDR);
        if (word == "BDELAY")
            return RunTest();
        if (word == "LOOP")
            return Loop();
        if (word == "ENDLOOP")
            return EndLoop();
        if (word == "I2C_START" || word == "I2C_RESTART" || word == "I2C_STOP") {
            Advance();
            return Expect(Tok::Semicolon);
        }
        if (word == "SOURCE")
            return Source();
        return SyntaxError();
    }

    // LOOP n ; ... ENDLOOP ; repeats its statements; loops do not nest.
    bool Loop()
    {
        Advance();
        int count = 0;
        if (!Integer(count) || !Expect(Tok::Semicolon))
            return false;
        if (count <= 0)
            return Fail("loop count must be greater than 0");
        if (m_loopOpen)
            return Fail("LOOP inside a LOOP");
        m_loopOpen = true;
        return true;
    }

    bool EndLoop()
    {
        Advance();
        if (!Expect(Tok::Semicolon))
            return false;
        if (!m_loopOpen)
            return Fail("ENDLOOP without LOOP");
        m_loopOpen = false;
        return true;
    }

    // LVDS n (cells) ; the LVDS pairs by their boundary cells, written as
    // "a:b" items separated by commas, or as numbers separated by blanks.
    bool Lvds()
    {
        Advance();
        int count = 0;
        if (!Integer(count))
            return false;
        if (count <= 0)
            return Fail("LVDS pair count must be greater than 0");
        if (!Expect(Tok::Open))
            return false;
        Advance();
        bool cell = false;
        while (m_cur.kind != Tok::Close) {
            if (m_cur.kind == Tok::Error && (m_cur.text == ":" || m_cur.text == ",") && cell) {
                cell = false;
            } else {
                int value = 0;
                if (!IntegerOf(m_cur, value))
                    return false;
                cell = true;
            }
            Advance();
        }
        if (!cell)
            return SyntaxError();
        Advance();
        return Expect(Tok::Semicolon);
    }

    // SOURCE "PROMFILE" "name" ; or SOURCE "PROMBUFF" n "hex digits" ; the
    // PROM data of the data-masked scans, from a file or inline.
    bool Source()
    {
        Advance();
        if (m_cur.kind != Tok::String || (m_cur.text != "PROMFILE" && m_cur.text != "PROMBUFF"))
            return SyntaxError();
        const bool file = m_cur.text == "PROMFILE";
        Advance();
        if (file) {
            if (m_cur.kind != Tok::String || m_cur.text.empty())
                return SyntaxError();
            Advance();
            return Expect(Tok::Semicolon);
        }
        int count = 0;
        if (!Integer(count))
            return false;
        if (count <= 0)
            return Fail("PROMBUFF count must be greater than 0");
        if (m_cur.kind != Tok::String)
            return SyntaxError();
        for (const char c : m_cur.text)
            if (!IsHexDigit(c) && c != ' ' && c != '\t' && c != '\r' && c != '\n')
                return Fail("invalid Hex number");
        Advance();
        return Expect(Tok::Semicolon);
    }

    bool EndState(Kw& target)
    {
        Advance();
        if (m_cur.kind != Tok::Keyword || !IsState(m_cur.keyword))
            return SyntaxError();
        const Kw state = m_cur.keyword;
        if (!IsStable(state))
            return Fail("stable state must be specified");
        Advance();
        if (!Expect(Tok::Semicolon))
            return false;
        target = state;
        return true;
    }

    bool Frequency()
    {
        Advance();
        if (m_cur.kind == Tok::Semicolon) {
            m_frequency = 0;
            return true;
        }
        double value = 0;
        if (!Number(value))
            return false;
        if (m_cur.kind != Tok::Word)
            return SyntaxError();
        const std::string_view unit = m_cur.text;
        if (unit.size() != 2 || (unit[0] != 'H' && unit[0] != 'h') || (unit[1] != 'Z' && unit[1] != 'z'))
            return SyntaxError();
        if (!(value > 0))
            return Fail("frequency must be greater than 0");
        Advance();
        if (!Expect(Tok::Semicolon))
            return false;
        m_frequency = value;
        return true;
    }

    bool ReadField(Field f, ScanFields& fields)
    {
        Advance();
        if (!HexString(fields.bits[f]))
            return false;
        ++fields.count[f];
        return true;
    }

    bool Scan(ScanKind kind)
    {
        const bool skipChecks = kind == kHDR && m_scanner.TakeSkipNextHdr();
        Advance();
        int length = 0;
        if (!Integer(length))
            return false;
        ScanFields fields;
        const bool sdr = kind == kSDR;
        while (m_cur.kind == Tok::Keyword) {
            bool ok = true;
            switch (m_cur.keyword) {
            case Kw::TDI:
                ok = ReadField(fTDI, fields);
                break;
            case Kw::TDO:
                ok = ReadField(fTDO, fields);
                break;
            case Kw::MASK:
                ok = ReadField(fMASK, fields);
                break;
            case Kw::SMASK:
                ok = ReadField(fSMASK, fields);
                break;
            case Kw::READ:
                if (!sdr)
                    return SyntaxError();
                ok = ReadField(fREAD, fields) && (!Is(Kw::RMASK) || ReadField(fRMASK, fields));
                break;
            case Kw::CRC:
                if (!sdr)
                    return SyntaxError();
                ok = ReadField(fCRC, fields) && (!Is(Kw::CMASK) || ReadField(fCMASK, fields));
                break;
            case Kw::CMASK:
                // The suite's writer gives a DR compare's mask as CMASK.
                if (!sdr)
                    return SyntaxError();
                ok = ReadField(fMASK, fields);
                break;
            default:
                return SyntaxError();
            }
            if (!ok)
                return false;
        }
        if (!Expect(Tok::Semicolon))
            return false;
        if (!skipChecks) {
            if (!CheckScan(kind, length, fields))
                return false;
            m_previousLength[kind] = length;
        }
        if (kind == kUHDR)
            m_previousLength[kind].reset();
        if (kind == kSDR)
            m_current = m_endDR;
        else if (kind == kSIR)
            m_current = m_endIR;
        if (kind == kSDR || kind == kSIR)
            MarkScan();
        return true;
    }

    static bool TooLong(int64_t bits, int length)
    {
        return bits > length && (length % 8 == 0 || bits - length > 7);
    }

    bool CheckScan(ScanKind kind, int length, const ScanFields& f)
    {
        const bool sdr = kind == kSDR;
        const bool header = kind != kSDR && kind != kSIR;
        // UHDR is given once with its length alone; it leaves HDR as it was.
        const bool firstRules = kind != kUHDR;
        if (f.count[fTDI] > 1 || f.count[fTDO] > 1 || f.count[fMASK] > 1 || f.count[fSMASK] > 1 ||
            (sdr && (f.count[fREAD] > 1 || f.count[fCRC] > 1)))
            return Fail("duplicate TDI, TDO, MASK or SMASK");
        if (header && length < 0)
            return Fail("length must be greater than or equal to 0");
        if (!header && length <= 0)
            return Fail("length must be greater than 0");
        const bool noTdi = f.count[fTDI] == 0;
        const std::optional<int>& previous = m_previousLength[kind];
        if (firstRules && !previous && noTdi && length > 0)
            return Fail(std::string("TDI must be specified in the first ") + kScanNames[kind]);
        if (previous && *previous != length && noTdi && length > 0)
            return Fail("TDI must be specified if length changed");
        if (TooLong(f.bits[fMASK], length))
            return Fail("MASK string is too long");
        if (TooLong(f.bits[fSMASK], length))
            return Fail("SMASK string is too long");
        if (length > 0 && TooLong(f.bits[fTDI], length))
            return Fail("TDI string is too long");
        if (TooLong(f.bits[fTDO], length))
            return Fail("TDO string is too long");
        if (sdr) {
            static constexpr struct {
                enum Field field;
                const char* message;
            } kSdrFields[] = {
                {fREAD, "READ string is too long"},
                {fRMASK, "RMASK string is too long"},
                {fCRC, "CRC string is too long"},
                {fCMASK, "CMASK string is too long"},
            };
            for (const auto& s : kSdrFields)
                if (TooLong(f.bits[s.field], length))
                    return Fail(s.message);
        }
        return true;
    }

    bool Pio()
    {
        Advance();
        if (!Expect(Tok::Open))
            return false;
        Advance();
        if (!Expect(Tok::Word))
            return false;
        Advance();
        if (!Expect(Tok::Close))
            return false;
        Advance();
        if (!Expect(Tok::Semicolon))
            return false;
        MarkScan();
        return true;
    }

    static bool IsDirection(const Token& t)
    {
        return t.kind == Tok::Keyword && (t.keyword == Kw::IN || t.keyword == Kw::OUT || t.keyword == Kw::INOUT);
    }

    bool PioMap()
    {
        Advance();
        if (!Expect(Tok::Open))
            return false;
        Advance();
        // The first pair decides the kind of every pair: a direction and a
        // word, or two words.
        const bool directions = IsDirection(m_cur);
        if (!directions && m_cur.kind != Tok::Word)
            return SyntaxError();
        do {
            if (directions ? !IsDirection(m_cur) : m_cur.kind != Tok::Word)
                return SyntaxError();
            Advance();
            if (!Expect(Tok::Word))
                return false;
            Advance();
        } while (m_cur.kind != Tok::Close);
        Advance();
        return Expect(Tok::Semicolon);
    }

    bool IsNumberToken() const { return m_cur.kind == Tok::Real || m_cur.kind == Tok::Word; }

    bool RunTest()
    {
        // The suite's loop delays may name their state alone: the step to it.
        const bool delay = m_cur.text == "LDELAY" || m_cur.text == "BDELAY";
        Advance();
        if (m_cur.kind == Tok::Keyword && IsState(m_cur.keyword)) {
            const Kw run = m_cur.keyword;
            if (!IsStable(run) && run != Kw::DRCAPTURE)
                return Fail("run state must be stable state");
            m_runTestEnd = run;
            Advance();
            if (delay && m_cur.kind == Tok::Semicolon) {
                m_current = m_runTestEnd;
                MarkScan();
                return true;
            }
        }
        if (!IsNumberToken())
            return SyntaxError();
        // The next token may move the text: the number is kept apart.
        const std::string firstText(m_cur.text);
        Token first = m_cur;
        first.text = firstText;
        Advance();
        std::optional<int> count;
        double minTime = 0;
        std::optional<double> maxTime;
        bool timed = false;
        if (Is(Kw::TCK) || Is(Kw::SCK)) {
            int value = 0;
            if (!IntegerOf(first, value))
                return false;
            if (value <= 0)
                return Fail("run count must be greater than 0");
            count = value;
            Advance();
            if (IsNumberToken()) {
                if (!Number(minTime))
                    return false;
                if (!Is(Kw::SEC))
                    return SyntaxError();
                Advance();
                timed = true;
            }
        } else if (Is(Kw::SEC)) {
            if (!NumberOf(first, minTime))
                return false;
            Advance();
            timed = true;
        } else {
            return SyntaxError();
        }
        if (timed && Is(Kw::MAXIMUM)) {
            Advance();
            double value = 0;
            if (!Number(value))
                return false;
            if (!Is(Kw::SEC))
                return SyntaxError();
            Advance();
            maxTime = value;
        }
        if (Is(Kw::ENDSTATE)) {
            Advance();
            if (m_cur.kind != Tok::Keyword || !IsState(m_cur.keyword))
                return SyntaxError();
            if (!IsStable(m_cur.keyword))
                return Fail("end state must be stable state");
            m_runTestEnd = m_cur.keyword;
            Advance();
        }
        m_current = m_runTestEnd;
        if (!Expect(Tok::Semicolon))
            return false;
        if (maxTime && *maxTime < minTime)
            return Fail("MIN time is greater than MAX time");
        if (m_frequency > 0 && count && maxTime && *count / m_frequency > *maxTime)
            return Fail("run count exceeds MAX time");
        MarkScan();
        return true;
    }

    bool StatePath()
    {
        Advance();
        std::vector<Kw> path;
        do {
            Kw s = Kw::None;
            if (!State(s))
                return false;
            path.push_back(s);
        } while (m_cur.kind != Tok::Semicolon);
        // An explicit path is a walk through the TAP diagram that begins
        // with a step from the current state; a single stable state is
        // reached by the default path from anywhere.
        if (path.size() >= 2 && !IsPathStep(m_current, path.front()))
            return Fail("invalid state path from current state");
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            if (!IsPathStep(path[i], path[i + 1]))
                return Fail("invalid state path");
        if (!IsStable(path.back()))
            return Fail("invalid state path");
        m_current = path.back();
        MarkScan();
        return true;
    }

    bool Trst()
    {
        const bool qoren = m_cur.text == "QOREN";
        Advance();
        if (qoren && m_cur.kind == Tok::Word && (m_cur.text == "HIGH" || m_cur.text == "LOW")) {
            // The suite's enable pin, not TRST.
            Advance();
            return Expect(Tok::Semicolon);
        }
        const bool absent = Is(Kw::ABSENT);
        const bool z = m_cur.kind == Tok::Word && (m_cur.text == "Z" || m_cur.text == "z");
        if (!absent && !z && !Is(Kw::ON) && !Is(Kw::OFF))
            return SyntaxError();
        Advance();
        if (!Expect(Tok::Semicolon))
            return false;
        if (m_trst == TrstMarker::AbsentSeen)
            return Fail("no more TRST is allowed after TRST ABSENT");
        if (absent) {
            if (m_trst == TrstMarker::ScanSeen)
                return Fail("TRST ABSENT must exist before any SIR, SDR, PIO, STATE and RUNTEST");
            m_trst = TrstMarker::AbsentSeen;
        }
        return true;
    }

    void MarkScan()
    {
        if (m_trst == TrstMarker::None)
            m_trst = TrstMarker::ScanSeen;
    }

    Scanner m_scanner;
    Token m_cur;
    bool m_failed = false;
    Finding m_finding;

    Kw m_current = Kw::IDLE;
    Kw m_endDR = Kw::IDLE;
    Kw m_endIR = Kw::IDLE;
    Kw m_runTestEnd = Kw::IDLE;
    double m_frequency = 0;
    std::optional<int> m_previousLength[kScanKinds];
    TrstMarker m_trst = TrstMarker::None;
    bool m_loopOpen = false;
};

// The check of the file read in blocks: 0 when it passes; -1 with the
// finding otherwise, line 0 and why when it cannot be read: "SVF file ...
// doesn't exist." when it cannot be opened, else what is wrong with it.
int CheckSource(const std::string& path, Finding& finding)
{
    FileBlocks file;
    bkit::WholeFile r = file.Open(path, bkit::kMaxDataFile);
    if (r == bkit::WholeFile::kRead) {
        Checker checker(file);
        const bool passed = checker.Run(finding);
        if (!checker.ReadFailed())
            return passed ? 0 : -1;
        r = file.TooLarge() ? bkit::WholeFile::kTooLarge : bkit::WholeFile::kReadError;
    }
    finding.line = 0;
    finding.message = r == bkit::WholeFile::kCannotOpen
                          ? "SVF file " + path + " doesn't exist."
                          : "SVF file " + path + " " + bkit::WholeFileProblem(r, bkit::kMaxDataFile) + ".";
    return -1;
}

} // namespace

int CheckText(std::string_view text, Finding* finding)
{
    Finding local;
    Checker checker(text);
    if (checker.Run(local))
        return 0;
    if (finding != nullptr)
        *finding = std::move(local);
    return -1;
}

int CheckFile(const std::string& path, Finding* finding)
{
    Finding local;
    const int rc = CheckSource(path, local);
    if (rc < 0 && finding != nullptr)
        *finding = std::move(local);
    return rc;
}

} // namespace svflint

int fnSvfLint(const char* svfFile, const char* logFile, int* errorLine)
{
    const std::string svfPath = svfFile != nullptr ? svfFile : "";
    std::FILE* log = nullptr;
    if (logFile != nullptr && *logFile != '\0') {
        std::string why;
        log = bkit::OpenForWriting(logFile, "ab", bkit::WritePermit::Log(""), &why);
        if (log == nullptr) {
            // A file in use (the SVF file itself, a settings file) is named as such.
            if (errno == EBUSY)
                std::fprintf(stderr, "Error:  %s\n", why.c_str());
            else
                std::fprintf(stderr, "Can't create error log file %s.\n", logFile);
            return -1;
        }
    }
    svflint::Finding finding;
    const int rc = svflint::CheckSource(svfPath, finding);
    if (rc < 0 && finding.line == 0) {
        std::fprintf(stderr, "%s\n", finding.message.c_str());
        if (log != nullptr)
            std::fclose(log);
        return -1;
    }
    if (rc == 0) {
        if (errorLine != nullptr)
            *errorLine = 0;
    } else {
        // The log is a text file of the suite and keeps its CR LF line ends.
        if (log != nullptr)
            std::fprintf(log, "%s\r\n", finding.message.c_str());
        else
            std::fprintf(stderr, "%s\n", finding.message.c_str());
        if (errorLine != nullptr)
            *errorLine = finding.line;
    }
    if (log != nullptr)
        std::fclose(log);
    return rc;
}
