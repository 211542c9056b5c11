/*
 * Checks the text of a STAPL program without running it and returns what it finds as "line N: ..."
 * strings; an empty list means nothing was found. CheckStapl builds a Checker, which has the Lexer
 * cut the text into statements, gathers constants, then data blocks and procedure names, and at
 * last walks the statements in order. Constants must come before blocks, because array sizes are
 * computed from them. Lexer and Checker append to one error list and carry on after a fault. The
 * ACA decoder stands apart and serves to measure compressed array data against its declared size.
 */
#include "algorithm/tests/StaplCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace svptest {

// ---- ACA decoding, as the standard describes it ----

bool AcaDecodeStream(const std::vector<unsigned char>& stream, int version, std::vector<unsigned char>& out,
                     std::string& error)
{
    // After a failure the output holds the bytes decoded up to the fault, so a caller has to go by
    // the return value.
    out.clear();
    size_t bit = 0;
    // Fields are read least significant bit first.
    auto read = [&](int bits, unsigned long& value) {
        value = 0;
        // The whole field is tested before any bit is taken, so a read that fails leaves the
        // position where it was.
        if (bit + static_cast<size_t>(bits) > stream.size() * 8)
            return false;
        // Takes the field in pieces that end at byte borders. For 8 bits at bit position 6, the
        // first turn takes the top 2 bits of byte 0, and the second takes the low 6 bits of byte 1
        // and puts them above those, at bit 2.
        for (int got = 0; got < bits;) {
            const int shift = static_cast<int>(bit & 7);
            const int take = std::min(bits - got, 8 - shift);
            value |= static_cast<unsigned long>((stream[bit >> 3] >> shift) & ((1u << take) - 1)) << got;
            got += take;
            bit += static_cast<size_t>(take);
        }
        return true;
    };
    // The stream opens with the uncompressed length in four bytes, lowest first: 10 01 00 00
    // (hexadecimal) stands for 16 + 256 = 272 bytes.
    unsigned long length = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned long byte = 0;
        if (!read(8, byte)) {
            error = "the length field is cut short";
            return false;
        }
        length |= byte << (8 * i);
    }
    // Refuses lengths above 2^30 before anything is decoded, so a damaged length field cannot make
    // the output grow that far.
    if (length > (1ul << 30)) {
        error = "an uncompressed length of " + std::to_string(length) + " bytes";
        return false;
    }
    // The difference shows once 8191 bytes have been passed: 8191 fits in 13 bits, while 8192
    // needs 14, so the wrong version would read offsets of the wrong width and lose its place in
    // the stream.
    const unsigned long window = version == 2 ? 8191 : 8192;
    while (out.size() < length) {
        unsigned long flag = 0;
        if (!read(1, flag)) {
            error = "the stream ends after " + std::to_string(out.size()) + " of " + std::to_string(length) + " bytes";
            return false;
        }
        if (flag == 0) {
            // A literal group holds three bytes, but the last one ends with the data: a length of
            // 4 is a group of three and a group of one.
            for (int j = 0; j < 3 && out.size() < length; ++j) {
                unsigned long byte = 0;
                if (!read(8, byte)) {
                    error = "a literal group is cut short";
                    return false;
                }
                out.push_back(static_cast<unsigned char>(byte));
            }
            continue;
        }
        // The offset field is just wide enough for the farthest byte that can be referred to, so
        // it widens as the output grows. With 5 bytes out, reach is 5 and the loop stops at 3
        // bits; with none out, the field still has 1 bit.
        const unsigned long reach = std::min<unsigned long>(window, out.size());
        int bits = 1;
        while (reach >> bits)
            ++bits;
        unsigned long offset = 0;
        unsigned long count = 0;
        if (!read(bits, offset) || !read(8, count)) {
            error = "a back reference is cut short";
            return false;
        }
        // The offset counts back from the end of the output. Zero would point at the byte not yet
        // written, and more than the present size would point before the first byte.
        if (offset == 0 || offset > out.size()) {
            error = "a back reference of " + std::to_string(offset) + " bytes at byte " + std::to_string(out.size());
            return false;
        }
        // Copies byte by byte and takes the size anew each time, because the source may overlap
        // what is being written: offset 1 with count 4 repeats the last byte four times. A block
        // copy would read bytes that do not exist yet.
        for (unsigned long j = 0; j < count && out.size() < length; ++j)
            out.push_back(out[out.size() - offset]);
    }
    return true;
}

// Turns the text form into bytes and hands them to AcaDecodeStream. Each character carries six
// bits, lowest first, and upper and lower case differ: "G0" is 16 and 0, which sets bit 4 of the
// first byte and gives the bytes 10 00 (hexadecimal). White space is skipped.
bool AcaDecodeText(const std::string& text, int version, std::vector<unsigned char>& out, std::string& error)
{
    std::vector<unsigned char> stream;
    size_t bit = 0;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'Z')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 36;
        else if (c == '_')
            v = 62;
        else if (c == '@')
            v = 63;
        if (v < 0) {
            error = std::string("the character '") + c + "' in compressed data";
            return false;
        }
        for (int i = 0; i < 6; ++i, ++bit) {
            // A new byte is added when its first bit is reached. Bits of the last character beyond
            // the data stay in the stream; the decoder stops at the stated length and does not
            // look at them.
            if (bit / 8 >= stream.size())
                stream.push_back(0);
            if (v & (1 << i))
                stream[bit / 8] |= static_cast<unsigned char>(1u << (bit % 8));
        }
    }
    return AcaDecodeStream(stream, version, out, error);
}

namespace {

// ---- Lexical form ----

struct Token {
    // The text of a String leaves out the quotes, and that of a Literal leaves out white space and
    // the leading mark, which goes into the field literal instead.
    enum Kind { Ident, Number, String, Literal, Punct } kind = Punct;
    std::string text;
    char literal = 0; // '$', '#' or '@'
};

// One statement without its closing ";". The line is that of its first token, so an error in a
// statement that spans several lines names the line it begins on.
struct Statement {
    std::vector<Token> tokens;
    int line = 0;
    size_t offset = 0; // of its first character in the text
};

// Held in upper case; look-ups go through Upper, so keywords are recognised in any mix of cases.
// Name refuses them as names.
const std::set<std::string> kKeywords = {
    "ACTION",  "BOOLEAN", "CALL",    "CAPTURE", "COMPARE",   "CRC",         "CYCLES", "DATA",  "DRSCAN",
    "DRSTOP",  "ENDDATA", "ENDPROC", "EXIT",    "EXPORT",    "FOR",         "FREQUENCY", "GOTO", "IF",
    "INTEGER", "IRSCAN",  "IRSTOP",  "LET",     "NEXT",      "NOTE",        "OPTIONAL", "POP",  "POSTDR",
    "POSTIR",  "PREDR",   "PREIR",   "PRINT",   "PROCEDURE", "PUSH",        "RECOMMENDED", "STATE", "STEP",
    "THEN",    "TO",      "TRST",    "USES",    "USEC",      "VECTOR",      "VMAP",   "WAIT",
};

// These words are reserved as well: Name refuses them along with the keywords.
const std::set<std::string> kStates = {"RESET",    "IDLE",    "DRSELECT", "DRCAPTURE", "DRSHIFT",  "DREXIT1",
                                       "DRPAUSE",  "DREXIT2", "DRUPDATE", "IRSELECT",  "IRCAPTURE", "IRSHIFT",
                                       "IREXIT1",  "IRPAUSE", "IREXIT2",  "IRUPDATE"};
// The states in which the TAP can stay while TCK runs. DRSTOP, IRSTOP, WAIT and the end of a STATE
// path are held to them.
const std::set<std::string> kStable = {"RESET", "IDLE", "DRPAUSE", "IRPAUSE"};

// The two states one TCK leads to from each state (TMS 0, TMS 1).
const std::map<std::string, std::pair<std::string, std::string>> kNext = {
    {"RESET", {"IDLE", "RESET"}},         {"IDLE", {"IDLE", "DRSELECT"}},
    {"DRSELECT", {"DRCAPTURE", "IRSELECT"}}, {"DRCAPTURE", {"DRSHIFT", "DREXIT1"}},
    {"DRSHIFT", {"DRSHIFT", "DREXIT1"}},  {"DREXIT1", {"DRPAUSE", "DRUPDATE"}},
    {"DRPAUSE", {"DRPAUSE", "DREXIT2"}},  {"DREXIT2", {"DRSHIFT", "DRUPDATE"}},
    {"DRUPDATE", {"IDLE", "DRSELECT"}},   {"IRSELECT", {"IRCAPTURE", "RESET"}},
    {"IRCAPTURE", {"IRSHIFT", "IREXIT1"}}, {"IRSHIFT", {"IRSHIFT", "IREXIT1"}},
    {"IREXIT1", {"IRPAUSE", "IRUPDATE"}}, {"IRPAUSE", {"IRPAUSE", "IREXIT2"}},
    {"IREXIT2", {"IRSHIFT", "IRUPDATE"}}, {"IRUPDATE", {"IDLE", "DRSELECT"}},
};

// The exit codes the standard defines.
constexpr long kLastExitCode = 17;
// A name of exactly 32 characters still passes. The message in Name spells the number out, so the
// two have to change together.
constexpr size_t kMaxName = 32;
// Above this an array size is taken as unknown rather than judged.
constexpr long long kMaxArray = 1LL << 31;

std::string Upper(std::string s)
{
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 may
    // have.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsKeyword(const std::string& s)
{
    return kKeywords.count(Upper(s)) > 0;
}

// Keeps references to the text and to the error list, so neither may go away before Run has
// returned. The statements it gives back own their strings.
class Lexer {
public:
    Lexer(const std::string& text, std::vector<std::string>& errors) : m_text(text), m_errors(errors) {}

    std::vector<Statement> Run()
    {
        std::vector<Statement> statements;
        Statement current;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            // Line ends are looked at before other white space because they must be counted; every
            // error message depends on m_line.
            if (c == '\n') {
                ++m_line;
                ++m_at;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_at;
                continue;
            }
            // An apostrophe starts a comment. The line end itself is left for the branch above,
            // which counts it.
            if (c == '\'') {
                while (m_at < m_text.size() && m_text[m_at] != '\n')
                    ++m_at;
                continue;
            }
            // Taken after blanks and comments are skipped, so the offset is that of the
            // statement's first real character; Crc sums the text up to that point. The test for
            // ";" comes after it, so an empty statement has a line number too and is pushed for
            // Top to report.
            if (current.tokens.empty()) {
                current.line = m_line;
                current.offset = m_at;
            }
            if (c == ';') {
                ++m_at;
                statements.push_back(std::move(current));
                // A moved-from object has no defined content, so the next statement starts from a
                // fresh one.
                current = Statement{};
                continue;
            }
            current.tokens.push_back(Next());
        }
        // The unfinished statement is reported but not returned. A CRC statement without its ";"
        // therefore also leads to the message that there is no CRC statement.
        if (!current.tokens.empty())
            Error(current.line, "a statement without its closing \";\"");
        return statements;
    }

private:
    void Error(int line, const std::string& text) { m_errors.push_back("line " + std::to_string(line) + ": " + text); }

    // Reads one token, starting at a character that is neither blank nor the start of a comment.
    // Each branch moves m_at forward by at least one character, which is what lets the loop in Run
    // come to an end.
    Token Next()
    {
        Token t;
        const char c = m_text[m_at];
        if (c == '"') {
            t.kind = Token::String;
            ++m_at;
            // Stops at the line end, so a missing quote spoils one line and not the rest of the
            // text.
            while (m_at < m_text.size() && m_text[m_at] != '"' && m_text[m_at] != '\n')
                t.text += m_text[m_at++];
            if (m_at >= m_text.size() || m_text[m_at] != '"')
                Error(m_line, "a string that does not end on its line");
            else
                ++m_at;
            return t;
        }
        if (c == '$' || c == '#' || c == '@') {
            // Array data runs to the next "," or ";"; blanks and line breaks
            // inside it are ignored.
            t.kind = Token::Literal;
            t.literal = c;
            // The "," or ";" that ends the data stays unread for Run. Line ends inside the data
            // are counted here, since Run does not get to see them.
            for (++m_at; m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != ';'; ++m_at) {
                if (m_text[m_at] == '\n')
                    ++m_line;
                if (!std::isspace(static_cast<unsigned char>(m_text[m_at])))
                    t.text += m_text[m_at];
            }
            return t;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = Token::Ident;
            while (m_at < m_text.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_'))
                t.text += m_text[m_at++];
            // Joins the "$" of CHR$ to the name; on its own it would begin hexadecimal array data
            // and swallow everything up to the next "," or ";".
            if (m_at < m_text.size() && m_text[m_at] == '$' && Upper(t.text) == "CHR")
                t.text += m_text[m_at++];
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = Token::Number;
            // Letters are taken along with the digits, so "1A2B" after CRC stays one token. In an
            // expression such a token is reported by Unary. A "." ends the number, so "0..7" gives
            // three tokens.
            while (m_at < m_text.size() && std::isalnum(static_cast<unsigned char>(m_text[m_at])))
                t.text += m_text[m_at++];
            return t;
        }
        // Pairs are tried before single characters. Otherwise "==" would come out as two "="
        // tokens, and the searches for "=" in CollectConstants and Assignment would take a
        // comparison for an assignment.
        static const char* kPairs[] = {"..", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>"};
        for (const char* pair : kPairs) {
            if (m_text.compare(m_at, 2, pair) == 0) {
                t.text = pair;
                m_at += 2;
                return t;
            }
        }
        // An unknown character is reported but still becomes a token, so reading goes on behind
        // it.
        if (std::string("=<>+-*/%&|^~!()[],:").find(c) == std::string::npos)
            Error(m_line, std::string("the character '") + c + "'");
        t.text = std::string(1, c);
        ++m_at;
        return t;
    }

    const std::string& m_text;
    std::vector<std::string>& m_errors;
    size_t m_at = 0;
    int m_line = 1;
};

// ---- Names and types ----

enum class Type { Int, Bool, Either, Array, Unknown };

struct Symbol {
    bool boolean = false;
    bool array = false;
    // Zero stands for a size that is not known, and for anything that is no array. LiteralBits and
    // CaptureArgument then leave out the check against it.
    long size = 0;
};

using Symbols = std::map<std::string, Symbol>;

// One procedure or data block as it is checked.
struct Block {
    std::string name;
    bool data = false;
    // Names from the USES list; Lookup searches the data blocks among them in this order.
    std::vector<std::string> uses;
    Symbols locals;
    std::set<std::string> labels;
    // Each GOTO with its line, kept until Close because the label may come later in the procedure.
    std::vector<std::pair<std::string, int>> gotos;
    // The variables of the open FOR loops, used as a stack with the innermost loop last.
    std::vector<std::string> loops;
    std::set<std::string> ended; // loops closed by their NEXT
    // Results of compares not yet read, with the compare's line: a verify
    // whose result nobody tests cannot fail.
    std::map<std::string, int> untested;
};

// Holds the state of one check, from the phase of the file to the block that is open, and nothing
// resets it, so an object serves for one Run. It refers to the text without copying it.
class Checker {
public:
    explicit Checker(const std::string& text) : m_text(text) {}

    // The messages stand in the order in which the passes find them, not in line order: those of
    // the Lexer come first, and unknown procedures come near the end.
    std::vector<std::string> Run()
    {
        m_statements = Lexer(m_text, m_errors).Run();
        CollectConstants();
        CollectBlocks();
        for (m_index = 0; m_index < m_statements.size(); ++m_index)
            Top(m_statements[m_index]);
        // A block still open after the last statement has no ENDPROC or ENDDATA. Since Close did
        // not run for it, its labels, loops and untested results have not been judged.
        if (m_block)
            Error(m_statements.empty() ? 1 : m_statements.back().line,
                  (m_block->data ? "data block " : "procedure ") + m_block->name + " has no end");
        // Actions stand before the procedures they name. They are matched against m_procedures,
        // which CollectBlocks filled, once all statements have been checked.
        for (const auto& [action, procs] : m_actions)
            for (const std::string& proc : procs)
                if (!m_procedures.count(proc))
                    Error(m_actionLines[action], "action " + action + " names the unknown procedure " + proc);
        for (const auto& [name, line] : m_calls)
            if (!m_procedures.count(name))
                Error(line, "CALL of the unknown procedure " + name);
        if (m_actions.empty())
            Error(1, "no ACTION statement");
        if (!m_crcSeen)
            Error(m_statements.empty() ? 1 : m_statements.back().line, "no CRC statement");
        return m_errors;
    }

private:
    void Error(int line, const std::string& text) { m_errors.push_back("line " + std::to_string(line) + ": " + text); }

    // ---- the file's parts ----

    // Data blocks and procedures are known before any statement is checked:
    // a procedure may use a block that follows it.
    void CollectBlocks()
    {
        // The block being filled, or null outside one, so the locals of procedures are not
        // recorded here. std::map keeps its elements in place, so the pointer stays good while
        // more blocks are added.
        Block* data = nullptr;
        for (const Statement& s : m_statements) {
            if (s.tokens.empty() || s.tokens[0].kind != Token::Ident)
                continue;
            const std::string key = Upper(s.tokens[0].text);
            if (key == "PROCEDURE" && s.tokens.size() > 1) {
                // A set drops repeats; Open notices them through m_procSeen, which is filled
                // separately while the statements are walked.
                m_procedures.insert(s.tokens[1].text);
            } else if (key == "DATA" && s.tokens.size() > 1) {
                // Finds the block or creates it. Two blocks of one name share one table here, and
                // Open reports the second.
                data = &m_data[s.tokens[1].text];
                data->name = s.tokens[1].text;
                data->data = true;
            } else if (key == "ENDDATA") {
                data = nullptr;
            } else if (data && (key == "BOOLEAN" || key == "INTEGER") && s.tokens.size() > 1) {
                Symbol symbol;
                symbol.boolean = key == "BOOLEAN";
                if (s.tokens.size() > 3 && s.tokens[2].text == "[") {
                    symbol.array = true;
                    // The size may be an expression of constants: with INTEGER N = 4, the
                    // declaration BOOLEAN a[N*8] gives 32. One that cannot be computed is kept as
                    // 0, for unknown.
                    const size_t close = Closing(s.tokens, 2);
                    if (close != std::string::npos)
                        symbol.size = static_cast<long>(
                            Constant({s.tokens.begin() + 3, s.tokens.begin() + static_cast<long>(close)}).value_or(0));
                }
                // Only the shape of the variable is noted here. Its name and initial value are
                // checked later, when the walk reaches the statement and calls Declaration.
                data->locals[s.tokens[1].text] = symbol;
            }
        }
    }

    // Integers declared with a number that no statement changes: their
    // value holds wherever they are read, so ranges built from them can be
    // measured.
    void CollectConstants()
    {
        std::set<std::string> assigned;
        std::map<std::string, std::optional<long long>> declared;
        for (const Statement& s : m_statements) {
            const std::vector<Token>& t = s.tokens;
            // Steps over a leading "label :", so the statement behind it is seen.
            const size_t at = t.size() >= 2 && t[0].kind == Token::Ident && t[1].text == ":" ? 2 : 0;
            if (t.size() > at + 1 && t[at + 1].kind == Token::Ident && Upper(t[at].text) == "INTEGER") {
                // m_constants is still empty during this loop, so just initial values made of
                // plain numbers count. INTEGER B = A + 1 leaves B without a known value, even when
                // A has one.
                std::optional<long long> value;
                if (t.size() > at + 3 && t[at + 2].text == "=")
                    value = Constant({t.begin() + static_cast<long>(at) + 3, t.end()});
                const auto [it, fresh] = declared.emplace(t[at + 1].text, value);
                // Two procedures may declare the same name. The value survives when both agree and
                // is dropped when they differ, because the table does not tell procedures apart.
                if (!fresh && it->second != value)
                    it->second.reset();
                continue;
            }
            // Looks at every pair of tokens, so an assignment after THEN is found too. A name
            // taken in needlessly does no more than leave its value unknown.
            for (size_t i = at; i + 1 < t.size(); ++i) {
                if (t[i].kind == Token::Ident && t[i + 1].text == "=")
                    assigned.insert(t[i].text); // assignments, FOR counters
                if (t[i].kind == Token::Ident && Upper(t[i].text) == "POP")
                    assigned.insert(t[i + 1].text);
            }
        }
        for (const auto& [name, value] : declared)
            if (value && !assigned.count(name))
                m_constants[name] = *value;
    }

    // The value of an integer expression of numbers and constants; none
    // when it holds anything else.
    std::optional<long long> Constant(const std::vector<Token>& v) const
    {
        // The whole token list has to be used up. 2 * (3 + 4) gives 14, whereas 7 % 2 stops at the
        // "%" and gives none, since Sum and Product do not handle that operator.
        size_t at = 0;
        const std::optional<long long> value = Sum(v, at);
        return at == v.size() ? value : std::nullopt;
    }

    std::optional<long long> Sum(const std::vector<Token>& v, size_t& at) const
    {
        std::optional<long long> left = Product(v, at);
        // Works from left to right, so 10 - 3 - 2 is 5. An operand without a value empties left,
        // which ends the loop and makes the whole sum unknown.
        while (left && at < v.size() && (v[at].text == "+" || v[at].text == "-")) {
            const bool plus = v[at++].text == "+";
            const std::optional<long long> right = Product(v, at);
            left = right ? std::optional<long long>(plus ? *left + *right : *left - *right) : std::nullopt;
        }
        return left;
    }

    std::optional<long long> Product(const std::vector<Token>& v, size_t& at) const
    {
        std::optional<long long> left = Factor(v, at);
        while (left && at < v.size() && (v[at].text == "*" || v[at].text == "/")) {
            const bool times = v[at++].text == "*";
            const std::optional<long long> right = Factor(v, at);
            // Division by zero gives no value instead of being carried out. Otherwise division
            // drops the remainder, so (10 + 7) / 8 is 2.
            if (!right || (!times && *right == 0))
                return std::nullopt;
            left = times ? *left * *right : *left / *right;
        }
        return left;
    }

    std::optional<long long> Factor(const std::vector<Token>& v, size_t& at) const
    {
        if (at >= v.size())
            return std::nullopt;
        const Token& t = v[at++];
        // The minus belongs to the factor right behind it, so -2 * 3 is computed as (-2) * 3.
        if (t.text == "-") {
            const std::optional<long long> inner = Factor(v, at);
            return inner ? std::optional<long long>(-*inner) : std::nullopt;
        }
        if (t.text == "(") {
            const std::optional<long long> inner = Sum(v, at);
            if (!inner || at >= v.size() || v[at].text != ")")
                return std::nullopt;
            ++at;
            return inner;
        }
        // At most ten digits keeps std::stoll within its range, so it cannot throw here.
        if (t.kind == Token::Number && t.text.size() <= 10 &&
            std::all_of(t.text.begin(), t.text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return std::stoll(t.text);
        if (t.kind == Token::Ident)
            if (const auto it = m_constants.find(t.text); it != m_constants.end())
                return it->second;
        return std::nullopt;
    }

    void Top(const Statement& s)
    {
        // A copy, because a label in front is cut off below while the statement itself stays as it
        // was read.
        std::vector<Token> t = s.tokens;
        if (t.empty()) {
            Error(s.line, "an empty statement");
            return;
        }
        // The statement is still checked after this message, so further faults in it are found as
        // well.
        if (m_crcSeen)
            Error(s.line, "a statement after the CRC statement");
        if (t.size() >= 2 && t[0].kind == Token::Ident && t[1].text == ":") {
            // Name reports a bad label by itself, which is why its branch below is empty. The
            // label is cut off in either case, so the statement behind it is checked.
            if (!m_block || m_block->data)
                Error(s.line, "a label outside a procedure");
            else if (!Name(t[0].text, s.line))
                ;
            else if (!m_block->labels.insert(t[0].text).second)
                Error(s.line, "the label " + t[0].text + " twice");
            t.erase(t.begin(), t.begin() + 2);
            if (t.empty()) {
                Error(s.line, "a label without a statement");
                return;
            }
        }
        const std::string key = t[0].kind == Token::Ident ? Upper(t[0].text) : "";
        if (key == "CRC") {
            Crc(s, t);
            return;
        }
        if (key == "NOTE" || key == "ACTION") {
            // The parts of the file come in the order notes, actions, then procedures and data
            // blocks. A NOTE after an ACTION meets m_phase 1 where it needs 0 and is reported.
            const int phase = key == "NOTE" ? 0 : 1;
            if (m_block)
                Error(s.line, key + " inside a " + (m_block->data ? "data block" : "procedure"));
            else if (m_phase > phase)
                Error(s.line, key + " after " + (m_phase == 1 ? "ACTION" : "a procedure or data block"));
            // The phase does not fall back after a misplaced statement; otherwise a stray NOTE
            // after a procedure would let an ACTION behind it pass.
            m_phase = std::max(m_phase, phase);
            key == "NOTE" ? Note(s, t) : Action(s, t);
            return;
        }
        if (key == "PROCEDURE" || key == "DATA") {
            // A block opened inside another is reported and opened all the same, so the statements
            // that follow are checked against the new one.
            if (m_block)
                Error(s.line, key + " inside " + m_block->name);
            m_phase = 2;
            Open(s, t, key == "DATA");
            return;
        }
        if (key == "ENDPROC" || key == "ENDDATA") {
            Close(s, t, key == "ENDDATA");
            return;
        }
        // Everything handled from here on needs an open block; the methods called below use
        // m_block without testing it.
        if (!m_block) {
            Error(s.line, "the statement " + (key.empty() ? t[0].text : key) + " outside a procedure");
            return;
        }
        if (m_block->data) {
            if (key != "BOOLEAN" && key != "INTEGER")
                Error(s.line, "the statement " + (key.empty() ? t[0].text : key) + " in a data block");
            else
                Declaration(s, t);
            return;
        }
        Executable(s, t, false);
    }

    void Note(const Statement& s, const std::vector<Token>& t)
    {
        if (t.size() != 3 || t[1].kind != Token::String || t[2].kind != Token::String)
            Error(s.line, "NOTE takes a key string and a text string");
    }

    void Action(const Statement& s, const std::vector<Token>& t)
    {
        size_t i = 1;
        if (i >= t.size() || t[i].kind != Token::Ident || !Name(t[i].text, s.line)) {
            Error(s.line, "ACTION without a name");
            return;
        }
        const std::string name = t[i++].text;
        if (m_actions.count(name))
            Error(s.line, "the action " + name + " twice");
        // Kept for Run, which reports an unknown procedure on the line of the action that names
        // it.
        m_actionLines[name] = s.line;
        // Creates the entry before the rest of the statement is checked, so a faulty ACTION does
        // not also bring the message that there is none. A repeated action adds to the first one's
        // list.
        auto& procs = m_actions[name];
        // A quoted text may stand between the name and the "=".
        if (i < t.size() && t[i].kind == Token::String)
            ++i;
        if (i >= t.size() || t[i].text != "=") {
            Error(s.line, "ACTION " + name + " without \"=\"");
            return;
        }
        ++i;
        while (i < t.size()) {
            if (t[i].kind != Token::Ident || IsKeyword(t[i].text)) {
                Error(s.line, "ACTION " + name + " lists \"" + t[i].text + "\" as a procedure");
                return;
            }
            procs.push_back(t[i++].text);
            // Either word may follow a procedure. Both are keywords, so neither can be taken for a
            // procedure's name.
            if (i < t.size() && (Upper(t[i].text) == "OPTIONAL" || Upper(t[i].text) == "RECOMMENDED"))
                ++i;
            if (i < t.size() && t[i].text != ",") {
                Error(s.line, "ACTION " + name + ": \",\" expected before \"" + t[i].text + "\"");
                return;
            }
            // Steps over the comma and at the same time sees whether anything follows it.
            if (i < t.size() && ++i == t.size())
                Error(s.line, "ACTION " + name + " ends with \",\"");
        }
        if (procs.empty())
            Error(s.line, "ACTION " + name + " lists no procedure");
    }

    void Open(const Statement& s, const std::vector<Token>& t, bool data)
    {
        // Without a usable name no block is opened. If none was open before, the statements that
        // follow are then reported as standing outside a procedure.
        if (t.size() < 2 || t[1].kind != Token::Ident || !Name(t[1].text, s.line)) {
            Error(s.line, std::string(data ? "DATA" : "PROCEDURE") + " without a name");
            return;
        }
        // Starts from an empty block, so locals, labels and loops of the previous one are gone.
        // Pointers that Lookup returned into its locals are no longer good after this.
        m_current = Block{};
        m_current.name = t[1].text;
        m_current.data = data;
        m_block = &m_current;
        if (data) {
            if (t.size() != 2)
                Error(s.line, "DATA " + t[1].text + " takes no more than its name");
            if (!m_dataSeen.insert(t[1].text).second)
                Error(s.line, "the data block " + t[1].text + " twice");
            return;
        }
        if (!m_procSeen.insert(t[1].text).second)
            Error(s.line, "the procedure " + t[1].text + " twice");
        if (t.size() == 2)
            return;
        if (Upper(t[2].text) != "USES" || t.size() < 4) {
            Error(s.line, "PROCEDURE " + t[1].text + ": USES and a list expected");
            return;
        }
        // Goes in steps of two, over a name and its comma. Procedures are accepted in the list
        // too, although Lookup finds variables just in data blocks.
        for (size_t i = 3; i < t.size(); i += 2) {
            if (t[i].kind != Token::Ident)
                Error(s.line, "USES lists \"" + t[i].text + "\"");
            else if (!m_data.count(t[i].text) && !m_procedures.count(t[i].text))
                Error(s.line, "USES names " + t[i].text + ", which is neither a procedure nor a data block");
            else
                m_current.uses.push_back(t[i].text);
            if (i + 1 < t.size() && t[i + 1].text != ",")
                Error(s.line, "USES: \",\" expected");
        }
    }

    void Close(const Statement& s, const std::vector<Token>& t, bool data)
    {
        // An end of the wrong kind, such as ENDDATA in a procedure, is reported and leaves the
        // block open, so its own end can still close it.
        if (!m_block || m_block->data != data) {
            Error(s.line, (data ? "ENDDATA" : "ENDPROC") + std::string(" without its block"));
            return;
        }
        if (t.size() != 1)
            Error(s.line, "ENDPROC and ENDDATA stand alone");
        // Labels are complete only now, so a GOTO may jump forward.
        for (const auto& [label, line] : m_block->gotos)
            if (!m_block->labels.count(label))
                Error(line, "GOTO " + label + ": no such label in " + m_block->name);
        for (const std::string& var : m_block->loops)
            Error(s.line, "FOR " + var + " has no NEXT in " + m_block->name);
        // What is left here was written by a COMPARE and not read by a later statement of the
        // block. The message carries the line of that compare.
        for (const auto& [result, line] : m_block->untested)
            Error(line, "the result " + result + " of this compare is never tested");
        m_block = nullptr;
    }

    void Crc(const Statement& s, const std::vector<Token>& t)
    {
        if (m_block)
            Error(s.line, "CRC inside " + m_block->name);
        // Set before the digits are looked at, so a malformed CRC statement is not reported as
        // missing as well.
        m_crcSeen = true;
        // "CRC 1A2B": the lexer reads the digits as a number or a name.
        std::string digits;
        // Joins the tokens behind CRC, since four hex digits may have been read as a number
        // ("1A2B") or as a name ("A2B4").
        for (size_t i = 1; i < t.size(); ++i)
            digits += t[i].text;
        if (t.size() < 2 || digits.size() != 4 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            })) {
            Error(s.line, "CRC takes four hexadecimal digits");
            return;
        }
        // Starts from all ones, shifts each byte out lowest bit first and inverts the result at
        // the end. 0x8408 is the polynomial 0x1021 with its bits reversed, to suit the right
        // shift.
        std::uint16_t reg = 0xFFFF;
        // Sums the raw text before the CRC statement, comments and blanks included. Carriage
        // returns are left out, so the same program gives the same value with either kind of line
        // end.
        for (size_t i = 0; i < s.offset; ++i) {
            const unsigned char c = static_cast<unsigned char>(m_text[i]);
            if (c == '\r')
                continue;
            reg ^= c;
            for (int b = 0; b < 8; ++b)
                reg = (reg & 1) ? static_cast<std::uint16_t>((reg >> 1) ^ 0x8408) : static_cast<std::uint16_t>(reg >> 1);
        }
        // ~ works on an int and sets its upper bits too; without the cast back to 16 bits the
        // comparison could not succeed.
        const unsigned expected = static_cast<std::uint16_t>(~reg);
        // The test above let through exactly four hex digits, so std::stoul neither throws nor
        // overflows.
        const unsigned given = static_cast<unsigned>(std::stoul(digits, nullptr, 16));
        if (given != expected) {
            char text[64];
            std::snprintf(text, sizeof text, "CRC %04X given, the file's is %04X", given, expected);
            Error(s.line, text);
        }
    }

    // ---- names ----

    bool Name(const std::string& name, int line)
    {
        // Reports the first fault it meets and returns false. Some callers then add a message of
        // their own, so one bad name can give two lines.
        if (IsKeyword(name) || kStates.count(Upper(name))) {
            Error(line, "the reserved word " + name + " as a name");
            return false;
        }
        if (name.size() > kMaxName) {
            Error(line, "the name " + name + " is longer than 32 characters");
            return false;
        }
        // The Lexer lets a name begin with "_", and this is where it is refused. Callers pass the
        // text of an Ident token, which has at least one character.
        if (!std::isalpha(static_cast<unsigned char>(name[0]))) {
            Error(line, "the name " + name + " does not begin with a letter");
            return false;
        }
        return true;
    }

    const Symbol* Lookup(const std::string& name) const
    {
        if (!m_block)
            return nullptr;
        // Locals come first and hide a variable of the same name in a data block. A data block has
        // no uses of its own, so inside one just its own variables are found.
        if (auto it = m_block->locals.find(name); it != m_block->locals.end())
            return &it->second;
        for (const std::string& use : m_block->uses) {
            // An entry of USES that names a procedure is not in m_data and is passed over.
            if (auto d = m_data.find(use); d != m_data.end())
                if (auto it = d->second.locals.find(name); it != d->second.locals.end())
                    return &it->second;
        }
        return nullptr;
    }

    // Like Lookup, but reports a miss. It returns null then, so a caller has to test the result
    // before looking at the type.
    const Symbol* Known(const std::string& name, int line)
    {
        const Symbol* symbol = Lookup(name);
        if (!symbol)
            Error(line, name + " is not declared (or its data block is not in USES)");
        return symbol;
    }

    // ---- declarations ----

    void Declaration(const Statement& s, const std::vector<Token>& t)
    {
        const bool boolean = Upper(t[0].text) == "BOOLEAN";
        if (t.size() < 2 || t[1].kind != Token::Ident || !Name(t[1].text, s.line)) {
            Error(s.line, "a declaration without a name");
            return;
        }
        Symbol symbol;
        symbol.boolean = boolean;
        size_t i = 2;
        if (i < t.size() && t[i].text == "[") {
            // The size is an integer expression; one of constants is known.
            symbol.array = true;
            // Goes by nesting, so an index inside the size expression does not end it early.
            // Closing right behind the opening bracket means there is no size.
            const size_t close = Closing(t, i);
            if (close == std::string::npos || close == i + 1) {
                Error(s.line, t[1].text + ": the size of an array is an integer in brackets");
                return;
            }
            const std::vector<Token> size(t.begin() + static_cast<long>(i) + 1, t.begin() + static_cast<long>(close));
            // Expect checks that the size is an integer expression; Constant then tries to compute
            // it. A size that is correct but not computable passes and stays unknown.
            Expect(size, Type::Int, s.line);
            if (const std::optional<long long> n = Constant(size)) {
                if (*n < 1)
                    Error(s.line, t[1].text + ": an array of " + std::to_string(*n) + " elements");
                // Sizes below 1 or above kMaxArray are kept as 0, so later range checks against
                // this array are left out.
                symbol.size = *n > 0 && *n <= kMaxArray ? static_cast<long>(*n) : 0;
            }
            i = close + 1;
        }
        if (m_block->locals.count(t[1].text) && !m_block->data)
            Error(s.line, t[1].text + " is declared twice");
        // Recorded before the initial value is checked, so a bad value does not make later uses of
        // the variable look undeclared.
        m_block->locals[t[1].text] = symbol;
        if (i == t.size())
            return;
        if (t[i].text != "=") {
            Error(s.line, t[1].text + ": \"=\" expected");
            return;
        }
        const std::vector<Token> init(t.begin() + static_cast<long>(i) + 1, t.end());
        if (init.empty()) {
            Error(s.line, t[1].text + ": no initial value");
            return;
        }
        if (symbol.array && boolean) {
            if (init.size() == 1 && init[0].kind == Token::Literal)
                LiteralBits(init[0], symbol.size, s.line);
            else
                Error(s.line, t[1].text + ": a Boolean array is set from array data");
            return;
        }
        // An integer array is set from a comma-separated list with one integer expression for each
        // element.
        if (symbol.array) {
            const auto items = Split(init);
            if (static_cast<long>(items.size()) != symbol.size)
                Error(s.line, t[1].text + ": " + std::to_string(items.size()) + " values for " +
                                  std::to_string(symbol.size) + " elements");
            for (const auto& item : items)
                Expect(item, Type::Int, s.line);
            return;
        }
        Expect(init, boolean ? Type::Bool : Type::Int, s.line);
    }

    // Array data against the number of bits it must hold.
    void LiteralBits(const Token& literal, long bits, int line)
    {
        // A bit count of 0 means that the length is not known; then just the characters, or the
        // compressed stream itself, are checked.
        const std::string& d = literal.text;
        if (d.empty()) {
            Error(line, std::string("empty array data after ") + literal.literal);
            return;
        }
        // Four bits to a digit, rounded up: 10 bits take (10 + 3) / 4 = 3 digits. Surplus or
        // missing digits are both reported.
        if (literal.literal == '$') {
            if (!std::all_of(d.begin(), d.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
                Error(line, "hexadecimal data holds other characters");
            else if (bits > 0 && static_cast<long>(d.size()) != (bits + 3) / 4)
                Error(line, std::to_string(d.size()) + " hexadecimal digits for " + std::to_string(bits) + " bits");
        } else if (literal.literal == '#') {
            if (d.find_first_not_of("01") != std::string::npos)
                Error(line, "binary data holds other characters");
            else if (bits > 0 && static_cast<long>(d.size()) != bits)
                Error(line, std::to_string(d.size()) + " binary digits for " + std::to_string(bits) + " bits");
        } else {
            // Compressed data has to be unpacked to be measured. The result must fill whole bytes:
            // 10 bits take (10 + 7) / 8 = 2.
            std::vector<unsigned char> bytes;
            std::string why;
            if (!AcaDecodeText(d, 2, bytes, why))
                Error(line, "compressed data: " + why);
            else if (bits > 0 && static_cast<long>(bytes.size()) != (bits + 7) / 8)
                Error(line, "compressed data of " + std::to_string(bytes.size()) + " bytes for " +
                                std::to_string(bits) + " bits");
        }
    }

    // The index of the "]" that closes the "[" at `open`; npos without one.
    static size_t Closing(const std::vector<Token>& t, size_t open)
    {
        // Counts nested brackets: for the tokens x [ y [ 2 ] ] with open at 1, the "]" at 5 brings
        // the depth back to 1 and the one at 6 to 0, so 6 is returned.
        int depth = 0;
        for (size_t i = open; i < t.size(); ++i) {
            if (t[i].text == "[")
                ++depth;
            else if (t[i].text == "]" && --depth == 0)
                return i;
        }
        return std::string::npos;
    }

    // ---- executable statements ----

    // The variable a COMPARE of the statement writes (its last item, when
    // that is a plain name); empty without one.
    static std::string CompareResult(const std::vector<Token>& t)
    {
        const bool compare = std::any_of(t.begin(), t.end(), [](const Token& x) {
            return x.kind == Token::Ident && Upper(x.text) == "COMPARE";
        });
        if (!compare)
            return "";
        const auto items = Split(t);
        // A result such as ok[2] is more than one token and gives an empty name, so elements of
        // arrays are not tracked.
        if (items.empty() || items.back().size() != 1 || items.back()[0].kind != Token::Ident)
            return "";
        return items.back()[0].text;
    }

    // Every name the statement holds, but the result its compare writes,
    // is read: tested results are done with.
    void ReadResults(const std::vector<Token>& t)
    {
        // The result being written does not count as read, so it stays in untested, where Tail can
        // see that an earlier result is about to be overwritten.
        const std::string written = CompareResult(t);
        for (const Token& x : t)
            if (x.kind == Token::Ident && x.text != written)
                m_block->untested.erase(x.text);
    }

    void Executable(const Statement& s, std::vector<Token> t, bool inIf)
    {
        const int line = s.line;
        // The statement after THEN was already covered when the whole IF passed through here.
        if (!inIf)
            ReadResults(t);
        std::string key = t[0].kind == Token::Ident ? Upper(t[0].text) : "";
        // LET is optional. Cutting it off and clearing the key sends the rest to Assignment at the
        // end of the chain.
        if (key == "LET") {
            t.erase(t.begin());
            key = "";
            if (t.empty()) {
                Error(line, "LET without an assignment");
                return;
            }
        }
        // Needs at least one token in t. Top, the LET branch above and If each make sure of that.
        const std::vector<Token> args(t.begin() + 1, t.end());
        if (key == "BOOLEAN" || key == "INTEGER") {
            if (inIf)
                Error(line, "a declaration after THEN");
            Declaration(s, t);
        } else if (key == "DRSCAN" || key == "IRSCAN") {
            Scan(args, line, key);
        } else if (key == "PREDR" || key == "PREIR" || key == "POSTDR" || key == "POSTIR") {
            Padding(args, line, key);
        } else if (key == "DRSTOP" || key == "IRSTOP") {
            if (args.size() != 1 || !kStable.count(Upper(args[0].text)))
                Error(line, key + " takes one stable state");
        } else if (key == "STATE") {
            Path(args, line);
        } else if (key == "WAIT") {
            Wait(args, line);
        } else if (key == "IF") {
            If(s, t, inIf);
        } else if (key == "GOTO") {
            if (args.size() != 1 || args[0].kind != Token::Ident)
                Error(line, "GOTO takes a label");
            else
                m_block->gotos.emplace_back(args[0].text, line);
        } else if (key == "CALL") {
            if (args.size() != 1 || args[0].kind != Token::Ident)
                Error(line, "CALL takes a procedure name");
            else
                m_calls.emplace_back(args[0].text, line);
        } else if (key == "FOR") {
            For(args, line, inIf);
        } else if (key == "NEXT") {
            Next(args, line, inIf);
        } else if (key == "EXIT") {
            Exit(args, line);
        } else if (key == "PRINT") {
            // PRINT takes quoted texts and expressions of any type, so Value is called without a
            // wanted type.
            for (const auto& item : Split(args))
                if (!(item.size() == 1 && item[0].kind == Token::String))
                    Value(item, line);
        } else if (key == "EXPORT") {
            const auto items = Split(args);
            if (items.size() != 2 || items[0].size() != 1 || items[0][0].kind != Token::String)
                Error(line, "EXPORT takes a key string and a value");
            else
                Expect(items[1], Type::Int, line);
        } else if (key == "VMAP") {
            // Each VMAP replaces the one before. The count belongs to the Checker and not to the
            // block, so it lasts from one procedure to the next in the order of the text.
            m_vmapSignals = 0;
            for (const auto& item : Split(args)) {
                if (item.size() != 1 || item[0].kind != Token::String)
                    Error(line, "VMAP lists signal names in quotes");
                ++m_vmapSignals;
            }
        } else if (key == "VECTOR") {
            Vector(args, line);
        } else if (key == "PUSH") {
            // A pushed value may be an integer or a Boolean, so its type is not compared with
            // anything.
            Value(args, line);
        } else if (key == "POP") {
            if (args.size() != 1 || args[0].kind != Token::Ident)
                Error(line, "POP takes a variable");
            else
                Known(args[0].text, line);
        } else if (key == "TRST" || key == "FREQUENCY") {
            // The unit behind a number is cut off before the rest is checked as an integer. An
            // empty list gives no items and passes, as does an item that is a unit alone.
            for (const auto& item : Split(args)) {
                std::vector<Token> v = item;
                if (!v.empty() && (Upper(v.back().text) == "CYCLES" || Upper(v.back().text) == "USEC"))
                    v.pop_back();
                if (!v.empty())
                    Expect(v, Type::Int, line);
            }
        } else if (!key.empty() && kKeywords.count(key)) {
            Error(line, "the statement " + key + " has no place in a procedure");
        } else {
            // What does not begin with a keyword can only be an assignment; Assignment reports it
            // when it is not.
            Assignment(t, line);
        }
    }

    void If(const Statement& s, const std::vector<Token>& t, bool inIf)
    {
        if (inIf)
            Error(s.line, "IF after THEN");
        size_t then = 1;
        int depth = 0;
        // THEN counts only outside parentheses and brackets.
        for (; then < t.size(); ++then) {
            if (t[then].text == "(" || t[then].text == "[")
                ++depth;
            else if (t[then].text == ")" || t[then].text == "]")
                --depth;
            else if (depth == 0 && Upper(t[then].text) == "THEN")
                break;
        }
        // Both the condition and the statement behind THEN must hold at least one token;
        // Executable, called below, relies on it.
        if (then >= t.size() || then == 1 || then + 1 >= t.size()) {
            Error(s.line, "IF takes a condition, THEN and a statement");
            return;
        }
        Expect({t.begin() + 1, t.begin() + static_cast<long>(then)}, Type::Bool, s.line);
        Executable(s, {t.begin() + static_cast<long>(then) + 1, t.end()}, true);
    }

    void For(const std::vector<Token>& a, int line, bool inIf)
    {
        if (inIf)
            Error(line, "FOR after THEN");
        // Stays 0 when there is no TO, and the test below then fails on to < 3.
        size_t to = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (Upper(a[i].text) == "TO")
                to = i;
        // The shortest form is i = 0 TO 7: five tokens, with TO at index 3.
        if (a.size() < 5 || a[0].kind != Token::Ident || a[1].text != "=" || to < 3 || to + 1 >= a.size()) {
            Error(line, "FOR takes a variable = start TO end");
            return;
        }
        if (const Symbol* v = Known(a[0].text, line); v && (v->boolean || v->array))
            Error(line, "FOR counts with " + a[0].text + ", which is no integer");
        // Points past the end when there is no STEP, so the end expression then runs to the last
        // token.
        size_t step = a.size();
        for (size_t i = to + 1; i < a.size(); ++i)
            if (Upper(a[i].text) == "STEP")
                step = i;
        Expect({a.begin() + 2, a.begin() + static_cast<long>(to)}, Type::Int, line);
        Expect({a.begin() + static_cast<long>(to) + 1, a.begin() + static_cast<long>(step)}, Type::Int, line);
        if (step < a.size())
            Expect({a.begin() + static_cast<long>(step) + 1, a.end()}, Type::Int, line);
        for (const std::string& open : m_block->loops)
            if (open == a[0].text)
                Error(line, "FOR " + a[0].text + " inside a loop of the same variable");
        // Pushed even when the loop was reported, so that its NEXT still finds a partner.
        m_block->loops.push_back(a[0].text);
    }

    void Next(const std::vector<Token>& a, int line, bool inIf)
    {
        if (inIf)
            Error(line, "NEXT after THEN");
        if (a.size() != 1 || a[0].kind != Token::Ident) {
            Error(line, "NEXT takes the loop's variable");
            return;
        }
        // Loops close from the inside out, so NEXT has to name the top of the stack. A second NEXT
        // i after the loop over i has ended is accepted, because i is in ended and no longer in
        // loops.
        if (m_block->loops.empty() || m_block->loops.back() != a[0].text) {
            // A jump out of a loop's body may reach a later NEXT of it: the
            // loop is still open when the program gets there.
            if (!m_block->ended.count(a[0].text) ||
                std::find(m_block->loops.begin(), m_block->loops.end(), a[0].text) != m_block->loops.end())
                Error(line, "NEXT " + a[0].text + " does not close the innermost FOR");
            return;
        }
        m_block->ended.insert(a[0].text);
        m_block->loops.pop_back();
    }

    void Exit(const std::vector<Token>& a, int line)
    {
        // A plain number can be compared with the standard's range; for an expression, all that is
        // checked is that it gives an integer.
        if (a.size() == 1 && a[0].kind == Token::Number) {
            const long code = std::atol(a[0].text.c_str());
            if (code < 0 || code > kLastExitCode)
                Error(line, "EXIT " + a[0].text + " is not one of the standard's exit codes (0 to 17)");
            return;
        }
        Expect(a, Type::Int, line);
    }

    void Scan(const std::vector<Token>& a, int line, const std::string& key)
    {
        const auto items = Split(a);
        if (items.size() < 2) {
            Error(line, key + " takes a length and data");
            return;
        }
        Expect(items[0], Type::Int, line);
        // The length is known when it is written as one plain number. For any other expression
        // bits is 0, which tells the methods below to leave out the length check.
        const long bits = items[0].size() == 1 && items[0][0].kind == Token::Number
                              ? std::atol(items[0][0].text.c_str())
                              : 0;
        // Repeats the test for a plain number, because bits is also 0 when the length is merely
        // unknown.
        if (items[0].size() == 1 && items[0][0].kind == Token::Number && bits < 1)
            Error(line, key + " of " + items[0][0].text + " bits");
        ArrayArgument(items[1], bits, line);
        Tail(items, 2, bits, line, key);
    }

    // The CAPTURE or COMPARE part of a scan or vector.
    void Tail(const std::vector<std::vector<Token>>& items, size_t i, long bits, int line, const std::string& key)
    {
        if (i == items.size())
            return;
        const std::vector<Token>& first = items[i];
        const std::string word = first.empty() ? "" : Upper(first[0].text);
        // CAPTURE and its array form one item and must be the last. COMPARE spreads over three,
        // since commas part the expected data, the mask and the result.
        if (word == "CAPTURE" && items.size() == i + 1) {
            CaptureArgument({first.begin() + 1, first.end()}, line, bits);
            return;
        }
        if (word == "COMPARE" && items.size() == i + 3) {
            ArrayArgument({first.begin() + 1, first.end()}, bits, line);
            ArrayArgument(items[i + 1], bits, line);
            const auto& result = items[i + 2];
            if (result.empty() || result[0].kind != Token::Ident) {
                Error(line, key + ": the result of COMPARE is a Boolean variable");
                return;
            }
            // The result is one Boolean: a plain variable, or one element of an array. An array
            // without an index is refused, and so is an index on a plain variable.
            if (const Symbol* r = Known(result[0].text, line)) {
                const bool element = result.size() > 1 && result[1].text == "[";
                if (!r->boolean || (r->array && !element) || (!r->array && result.size() != 1))
                    Error(line, key + ": the result " + result[0].text + " is no Boolean");
            }
            if (result.size() == 1) {
                if (const auto it = m_block->untested.find(result[0].text); it != m_block->untested.end())
                    Error(it->second, "the result " + result[0].text + " of this compare is overwritten on line " +
                                          std::to_string(line) + " before it is tested");
                m_block->untested[result[0].text] = line;
            }
            return;
        }
        Error(line, key + ": CAPTURE array, or COMPARE array, mask and result expected");
    }

    // Data of a scan: array data, or a Boolean array or part of one.
    void ArrayArgument(const std::vector<Token>& v, long bits, int line)
    {
        if (v.size() == 1 && v[0].kind == Token::Literal) {
            LiteralBits(v[0], bits, line);
            return;
        }
        CaptureArgument(v, line, bits);
    }

    // A Boolean array or a range of one; a range that can be measured lies
    // inside its array and holds `bits` bits (0: any number).
    void CaptureArgument(const std::vector<Token>& v, int line, long bits = 0)
    {
        if (v.empty() || v[0].kind != Token::Ident) {
            Error(line, "a Boolean array expected");
            return;
        }
        const Symbol* symbol = Known(v[0].text, line);
        if (symbol && (!symbol->boolean || !symbol->array))
            Error(line, v[0].text + " is no Boolean array");
        if (v.size() == 1)
            return;
        // Both conditions together mean at least three tokens, so the iterators that cut out the
        // inside below are in order.
        if (v[1].text != "[" || v.back().text != "]") {
            Error(line, v[0].text + ": a range in brackets expected");
            return;
        }
        const std::vector<Token> inside(v.begin() + 2, v.end() - 1);
        const auto dots = std::find_if(inside.begin(), inside.end(), [](const Token& t) { return t.text == ".."; });
        // One index without ".." is accepted as long as it is an integer; there is no width to
        // compare.
        if (dots == inside.end()) {
            Expect(inside, Type::Int, line);
            return;
        }
        Expect({inside.begin(), dots}, Type::Int, line);
        Expect({dots + 1, inside.end()}, Type::Int, line);
        const std::optional<long long> first = Constant({inside.begin(), dots});
        const std::optional<long long> last = Constant({dots + 1, inside.end()});
        // Ends that cannot be computed leave nothing to measure; their types have been checked
        // above.
        if (!first || !last)
            return;
        const std::string range = v[0].text + "[" + std::to_string(*first) + ".." + std::to_string(*last) + "]";
        // Indexes run from 0 to size - 1: for an array of 32, the range 0..31 passes and 0..32 is
        // reported.
        if (std::min(*first, *last) < 0 || (symbol && symbol->size > 0 && std::max(*first, *last) >= symbol->size))
            Error(line, "the range " + range + " lies outside the array of " + std::to_string(symbol ? symbol->size : 0) +
                            " elements");
        // A range may run either way and includes both ends, so 7..0 and 0..7 both hold 8 bits.
        const long long width = (*first > *last ? *first - *last : *last - *first) + 1;
        if (bits > 0 && width != bits)
            Error(line, "the range " + range + " holds " + std::to_string(width) + " bits where " +
                            std::to_string(bits) + " are shifted or assigned");
    }

    // The bits of a range that can be measured; 0 otherwise.
    long RangeWidth(const std::vector<Token>& v) const
    {
        // Reports nothing, because Assignment has already sent the same tokens through
        // CaptureArgument. The 0 it returns is then handed on as an unknown bit count.
        if (v.size() < 4 || v[1].text != "[" || v.back().text != "]")
            return 0;
        const std::vector<Token> inside(v.begin() + 2, v.end() - 1);
        const auto dots = std::find_if(inside.begin(), inside.end(), [](const Token& t) { return t.text == ".."; });
        if (dots == inside.end())
            return 0;
        const std::optional<long long> first = Constant({inside.begin(), dots});
        const std::optional<long long> last = Constant({dots + 1, inside.end()});
        if (!first || !last)
            return 0;
        return static_cast<long>((*first > *last ? *first - *last : *last - *first) + 1);
    }

    void Padding(const std::vector<Token>& a, int line, const std::string& key)
    {
        const auto items = Split(a);
        if (items.empty() || items.size() > 2) {
            Error(line, key + " takes a length and, maybe, data");
            return;
        }
        Expect(items[0], Type::Int, line);
        // The length may stand alone. Unlike Scan, a length of 0 is accepted, which means no
        // padding.
        if (items.size() == 2) {
            const long bits = items[0].size() == 1 && items[0][0].kind == Token::Number
                                  ? std::atol(items[0][0].text.c_str())
                                  : 0;
            ArrayArgument(items[1], bits, line);
        }
    }

    void Path(const std::vector<Token>& a, int line)
    {
        if (a.empty()) {
            Error(line, "STATE names no state");
            return;
        }
        // The states stand one after another without commas. The first is not compared with
        // anything, since the state the TAP comes from is not known here.
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string state = Upper(a[i].text);
            if (!kStates.count(state)) {
                Error(line, "STATE: \"" + a[i].text + "\" is no TAP state");
                return;
            }
            if (i > 0) {
                // at() finds an entry because the previous state has passed the test against
                // kStates and kNext has a row for each of those. DRCAPTURE followed by DRPAUSE is
                // reported, since DRCAPTURE leads to DRSHIFT or DREXIT1.
                const auto& next = kNext.at(Upper(a[i - 1].text));
                if (state != next.first && state != next.second)
                    Error(line, "STATE: " + state + " does not follow " + Upper(a[i - 1].text));
            }
        }
        if (!kStable.count(Upper(a.back().text)))
            Error(line, "STATE ends in " + a.back().text + ", which is no stable state");
    }

    void Wait(const std::vector<Token>& a, int line)
    {
        bool timed = false;
        const auto items = Split(a);
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            if (item.size() == 1 && item[0].kind == Token::Ident && kStates.count(Upper(item[0].text))) {
                if (!kStable.count(Upper(item[0].text)))
                    Error(line, "WAIT in " + item[0].text + ", which is no stable state");
                // States may stand at either end of the list: the first to wait in, the last to go
                // to afterwards.
                if (i != 0 && i + 1 != items.size())
                    Error(line, "WAIT: a state stands first or last");
                continue;
            }
            // At least two tokens, so there is an expression in front of the unit.
            if (item.size() >= 2 && (Upper(item.back().text) == "CYCLES" || Upper(item.back().text) == "USEC")) {
                Expect({item.begin(), item.end() - 1}, Type::Int, line);
                timed = true;
                continue;
            }
            Error(line, "WAIT: a state, cycles CYCLES or time USEC expected");
        }
        if (!timed)
            Error(line, "WAIT names neither cycles nor a time");
    }

    void Vector(const std::vector<Token>& a, int line)
    {
        const auto items = Split(a);
        if (items.size() < 2) {
            Error(line, "VECTOR takes a direction and a data array");
            return;
        }
        // A vector needs signals to apply to; a VMAP earlier in the text is enough, even one in
        // another procedure.
        if (m_vmapSignals == 0)
            Error(line, "VECTOR before VMAP");
        // The arrays are passed with 0 bits, so their lengths are not compared with the number of
        // mapped signals.
        ArrayArgument(items[0], 0, line);
        ArrayArgument(items[1], 0, line);
        Tail(items, 2, 0, line, "VECTOR");
    }

    void Assignment(const std::vector<Token>& t, int line)
    {
        // Finds the first "=". Since "==" is a token of its own, a = b == c is split behind the a.
        const auto eq = std::find_if(t.begin(), t.end(), [](const Token& x) { return x.text == "="; });
        if (t[0].kind != Token::Ident || eq == t.end() || eq + 1 == t.end()) {
            Error(line, "\"" + t[0].text + "\" begins no statement");
            return;
        }
        const std::vector<Token> target(t.begin(), eq);
        const std::vector<Token> value(eq + 1, t.end());
        const Symbol* symbol = Known(t[0].text, line);
        // Known has reported the name; going on would pile further errors on the same cause.
        if (!symbol)
            return;
        const bool whole = target.size() == 1;
        const bool range = std::any_of(target.begin(), target.end(), [](const Token& x) { return x.text == ".."; });
        // An array cannot be assigned by its name alone; the text must say which bits, as in
        // a[7..0].
        if (whole && symbol->array) {
            Error(line, t[0].text + " is an array: an element or range is assigned");
            return;
        }
        if (!whole) {
            // The target has at least two tokens here: it is not a single one, and an "=" in first
            // place was refused above.
            if (!symbol->array || target[1].text != "[" || target.back().text != "]") {
                Error(line, "the target " + t[0].text + " takes no index");
                return;
            }
            if (range) {
                CaptureArgument(target, line);
                // The width of the target becomes the bit count of the value: a[7..0] = $A5 passes
                // with two digits for 8 bits, while $1A5 is reported.
                const long width = RangeWidth(target);
                if (value.size() == 1 && value[0].kind == Token::Literal)
                    LiteralBits(value[0], width, line);
                else
                    CaptureArgument(value, line, width);
                return;
            }
            Expect({target.begin() + 2, target.end() - 1}, Type::Int, line);
        }
        Expect(value, symbol->boolean ? Type::Bool : Type::Int, line);
    }

    // ---- expressions ----

    // The comma-separated items of an argument list (commas inside brackets
    // or parentheses belong to their item).
    static std::vector<std::vector<Token>> Split(const std::vector<Token>& t)
    {
        // Starts with one item so that the first token has somewhere to go. As a result "a,,b"
        // gives an empty item in the middle, which callers report as a missing expression or
        // argument.
        std::vector<std::vector<Token>> items(1);
        int depth = 0;
        for (const Token& x : t) {
            if (x.kind == Token::Punct && (x.text == "(" || x.text == "["))
                ++depth;
            if (x.kind == Token::Punct && (x.text == ")" || x.text == "]"))
                --depth;
            if (depth == 0 && x.kind == Token::Punct && x.text == ",") {
                items.emplace_back();
                continue;
            }
            items.back().push_back(x);
        }
        // Without any tokens the list is empty, instead of holding one empty item; callers count
        // on that to see missing arguments.
        if (t.empty())
            items.clear();
        return items;
    }

    void Expect(const std::vector<Token>& v, Type want, int line)
    {
        const Type got = Value(v, line);
        // An unknown type has already been reported, and another message would add nothing.
        // Either, the type of 0 and 1, suits both kinds. An array matches neither and is reported.
        if (got == Type::Unknown || got == Type::Either || got == want)
            return;
        Error(line, std::string("an ") + (want == Type::Bool ? "Boolean" : "integer") + " expression expected");
    }

    Type Value(const std::vector<Token>& v, int line)
    {
        if (v.empty()) {
            Error(line, "an expression expected");
            return Type::Unknown;
        }
        size_t at = 0;
        const Type t = Binary(v, at, 0, line);
        // Binary stops at the first token it cannot use, so anything left over is an error.
        if (at != v.size()) {
            Error(line, "\"" + v[at].text + "\" does not belong in the expression");
            return Type::Unknown;
        }
        return t;
    }

    static int Precedence(const std::string& op)
    {
        static const std::map<std::string, int> table = {
            {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
            {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},  {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
        };
        // Tokens that are no operators get 0. Binary asks for more than min, which is at least 0,
        // so a ")" or "]" ends the expression there.
        const auto it = table.find(op);
        return it == table.end() ? 0 : it->second;
    }

    Type Binary(const std::vector<Token>& v, size_t& at, int min, int line)
    {
        Type left = Unary(v, at, line);
        // Takes only operators that bind more tightly than min. In a + b * c the call for the
        // right side of "+" runs with min 9 and takes the "*" (10) itself. In a - b - c it leaves
        // the second "-" (9) to this loop, which groups from the left.
        while (at < v.size() && v[at].kind == Token::Punct && Precedence(v[at].text) > min) {
            const std::string op = v[at++].text;
            const Type right = Binary(v, at, Precedence(op), line);
            left = Combine(op, left, right, line);
        }
        return left;
    }

    Type Combine(const std::string& op, Type a, Type b, int line)
    {
        // Unknown and Either pass for both types, so a name reported before does not cause errors
        // in the operators around it.
        auto is = [](Type t, Type want) { return t == want || t == Type::Either || t == Type::Unknown; };
        if (op == "&&" || op == "||") {
            if (!is(a, Type::Bool) || !is(b, Type::Bool))
                Error(line, op + " joins Boolean values");
            // Gives the operator's type even after an error, so the rest of the expression can
            // still be judged.
            return Type::Bool;
        }
        // Values of any type may be compared for equality; only the other operators ask for
        // integers.
        if (op == "==" || op == "!=")
            return Type::Bool;
        if (!is(a, Type::Int) || !is(b, Type::Int))
            Error(line, op + " takes integers");
        return op == "<" || op == ">" || op == "<=" || op == ">=" ? Type::Bool : Type::Int;
    }

    Type Unary(const std::vector<Token>& v, size_t& at, int line)
    {
        if (at >= v.size()) {
            Error(line, "an expression ends too soon");
            return Type::Unknown;
        }
        const Token& t = v[at++];
        if (t.kind == Token::Punct && (t.text == "!" || t.text == "~" || t.text == "-")) {
            // Calls itself, so prefixes can be stacked, as in !!a, and each applies to one operand
            // and not to the whole expression behind it.
            const Type inner = Unary(v, at, line);
            if (t.text == "!") {
                if (inner == Type::Int)
                    Error(line, "! takes a Boolean value");
                return Type::Bool;
            }
            if (inner == Type::Bool)
                Error(line, t.text + " takes an integer");
            return Type::Int;
        }
        // Inside parentheses the precedence starts again from 0, and the closing one must follow
        // directly.
        if (t.kind == Token::Punct && t.text == "(") {
            const Type inner = Binary(v, at, 0, line);
            if (at >= v.size() || v[at].text != ")") {
                Error(line, "\")\" expected");
                return Type::Unknown;
            }
            ++at;
            return inner;
        }
        if (t.kind == Token::Number) {
            // The length is tested before std::stoll is called, so a very long number is reported
            // and does not make the conversion throw.
            if (!std::all_of(t.text.begin(), t.text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                Error(line, "the number " + t.text);
            else if (t.text.size() > 10 || std::stoll(t.text) > 2147483647LL)
                Error(line, "the number " + t.text + " does not fit in 32 bits");
            // 0 and 1 also serve as Boolean values; which one is meant is settled by the place
            // where they are used.
            return t.text == "0" || t.text == "1" ? Type::Either : Type::Int;
        }
        if (t.kind == Token::Ident) {
            static const std::set<std::string> functions = {"ABS", "INT", "LOG2", "SQRT", "CEIL", "FLOOR", "CHR$"};
            // The names count as functions only when "(" follows, so the same word can also be
            // looked up as a variable. The test stands before the one for keywords.
            if (functions.count(Upper(t.text)) && at < v.size() && v[at].text == "(") {
                ++at;
                Binary(v, at, 0, line);
                if (at >= v.size() || v[at].text != ")")
                    Error(line, "\")\" expected after " + t.text);
                else
                    ++at;
                return Type::Int;
            }
            if (IsKeyword(t.text)) {
                Error(line, "the keyword " + t.text + " in an expression");
                return Type::Unknown;
            }
            const Symbol* symbol = Known(t.text, line);
            if (at < v.size() && v[at].text == "[") {
                ++at;
                // Starts at precedence 0 and stops at "]", which has none, so an index can be a
                // whole expression, with further indexes inside it.
                const Type index = Binary(v, at, 0, line);
                if (index == Type::Bool)
                    Error(line, "the index of " + t.text + " is no integer");
                if (at >= v.size() || v[at].text != "]") {
                    Error(line, "\"]\" expected after the index of " + t.text);
                    return Type::Unknown;
                }
                ++at;
                if (symbol && !symbol->array)
                    Error(line, t.text + " is no array");
                return symbol ? (symbol->boolean ? Type::Bool : Type::Int) : Type::Unknown;
            }
            // An array named without an index has a type of its own, which Expect refuses for both
            // integers and Booleans.
            if (symbol && symbol->array)
                return Type::Array;
            return symbol ? (symbol->boolean ? Type::Bool : Type::Int) : Type::Unknown;
        }
        Error(line, "\"" + t.text + "\" in an expression");
        return Type::Unknown;
    }

    const std::string& m_text;
    std::vector<std::string> m_errors;
    std::vector<Statement> m_statements;
    size_t m_index = 0;
    int m_phase = 0; // 0 notes, 1 actions, 2 procedures and data blocks
    bool m_crcSeen = false;
    // The block being walked. Data blocks thus exist twice: complete in m_data before the walk,
    // and here while their declarations are checked one by one.
    Block m_current;
    // Null outside a block, otherwise the address of m_current. Open sets it and Close clears it.
    Block* m_block = nullptr;
    std::map<std::string, Block> m_data;
    // All procedures of the text, known before the walk begins; m_procSeen holds those reached so
    // far and thereby shows a repeat.
    std::set<std::string> m_procedures;
    std::set<std::string> m_procSeen;
    std::set<std::string> m_dataSeen;
    std::map<std::string, std::vector<std::string>> m_actions;
    std::map<std::string, int> m_actionLines;
    // Each CALL with its line, judged at the end of Run.
    std::vector<std::pair<std::string, int>> m_calls;
    int m_vmapSignals = 0;
    std::map<std::string, long long> m_constants;
};

} // namespace

// The Checker lives for this one statement, so its reference to the text stays good, and calls
// share no state.
std::vector<std::string> CheckStapl(const std::string& text)
{
    return Checker(text).Run();
}

} // namespace svptest
