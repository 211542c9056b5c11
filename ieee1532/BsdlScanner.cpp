/*
 * Turns the characters of a BSDL text into token codes for the parser. BsdlNextToken draws them
 * through Get and Unget, passes a word to Classify and makes "attribute" plus a known name one
 * token through AttributeToken. All state sits in BsdlParseState, so the parser can switch the
 * lexical modes between two calls, and the same word then gets another code. StringEnd lets words
 * and texts run on across strings joined by "&". For a new input, empty the push-back and call
 * ResetParse before BsdlSkipToEntity, which adds the skipped lines to the line count.
 */
#include "ieee1532/BsdlScanner.h"

#include <strings.h>

#include <string_view>
#include <unordered_map>

namespace {

// An entry's index plus kKeyword is its token code ("runbist" is 401), so an insertion shifts the
// codes below it. With 200 entries or more the codes would run into those of the attributes.
const char* const kKeywords[] = {
    "sample",
    "runbist",
    "extest",
    "intest",
    "generic",
    "entity",
    "is",
    "of",
    "string",
    "end",
    "use",
    "all",
    "true",
    "false",
    "STD_1149_1_1990",
    "STD_1149_1_1993",
    "STD_1149_1_1994",
    "STD_1149_1_2001",
    "STD_1532_2001",
    "PHYSICAL_PIN_MAP",
    "port",
    "in",
    "out",
    "buffer",
    "inout",
    "linkage",
    "bit",
    "bit_vector",
    "to",
    "downto",
    "constant",
    "PIN_MAP_STRING",
    "DIFFERENTIAL_VOLTAGE",
    "DIFFERENTIAL_CURRENT",
    "signal",
    "LOW",
    "BOTH",
    "CAPTURES",
    "BOUNDARY",
    "BYPASS",
    "IDCODE",
    "PRELOAD",
    "USERCODE",
    "DEVICE_ID",
    "input",
    "output2",
    "output3",
    "control",
    "controlr",
    "internal",
    "clock",
    "bidir",
    "observe_only",
    "weak0",
    "weak1",
    "pull0",
    "pull1",
    "wait_duration",
    "observing",
    "at_pins",
    "expect_data",
    "highz",
    "clamp",
    "not",
    "implemented",
    "ISC_DISABLE_READ",
    "ISC_DISABLE_PROGRAM",
    "ISC_DISABLE_ERASE",
    "ISC_DISABLE_KEY",
    "unprocessed",
    "exit_on_error",
    "Initialize",
    "Repeat",
    "Terminate",
    "wait",
    "min",
    "max",
    "CRC",
    "proprietary",
    "optional",
    "recommended",
};

const char* const kAttributes[] = {
    "COMPONENT_CONFORMANCE",
    "PIN_MAP",
    "PORT_GROUPING",
    "TAP_SCAN_CLOCK",
    "TAP_SCAN_IN",
    "TAP_SCAN_OUT",
    "TAP_SCAN_MODE",
    "TAP_SCAN_RESET",
    "COMPLIANCE_PATTERNS",
    "INSTRUCTION_LENGTH",
    "INSTRUCTION_OPCODE",
    "INSTRUCTION_CAPTURE",
    "INSTRUCTION_PRIVATE",
    "IDCODE_REGISTER",
    "USERCODE_REGISTER",
    "REGISTER_ACCESS",
    "BOUNDARY_LENGTH",
    "BOUNDARY_REGISTER",
    "RUNBIST_EXECUTION",
    "INTEST_EXECUTION",
    "DESIGN_WARNING",
    "ISC_STATUS",
    "ISC_FIXED_SYSTEM_PINS",
    "ISC_PIN_BEHAVIOR",
    "ISC_BLANK_USERCODE",
    "ISC_SECURITY",
    "ISC_FLOW",
    "ISC_PROCEDURE",
    "ISC_ACTION",
    "ISC_ILLEGAL_EXIT",
    "ISC_DESIGN_WARNING",
};

constexpr int kEof = -1;

// Names compare without regard to case: the tables are looked up by the
// lower-case name.
template <size_t N>
int IndexOf(const char* const (&table)[N], const std::string& word)
{
    // The map holds views into the strings of keys, so keys must not change once the map is built.
    struct Index {
        std::vector<std::string> keys;
        std::unordered_map<std::string_view, int> map;
    };
    // Built at the first call and kept. There is one index per N, not per table, so the tables
    // passed here must differ in length, as these two do.
    static const Index index = [&table] {
        Index x;
        x.keys.reserve(N);
        for (size_t i = 0; i < N; ++i) {
            std::string key(table[i]);
            for (char& c : key)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            x.keys.push_back(key);
        }
        // A loop of its own, after the last string is in place. Returning x moves the vector as a
        // whole, so the views stay valid.
        for (size_t i = 0; i < N; ++i)
            x.map.emplace(x.keys[i], static_cast<int>(i));
        return x;
    }();
    // Guards the 32-byte buffer below; a table name longer than that could not be found.
    if (word.size() > 32)
        return -1;
    char key[32];
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        key[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    const auto it = index.map.find(std::string_view(key, word.size()));
    return it == index.map.end() ? -1 : it->second;
}

bool IsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsWordChar(int c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsHex(int c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int Get(BsdlParseState& s)
{
    int c;
    if (!s.pushback.empty()) {
        c = s.pushback.back();
        s.pushback.pop_back();
    } else if (s.position < s.input.size()) {
        c = static_cast<unsigned char>(s.input[s.position++]);
    } else {
        return kEof; // 0xFF is a byte like any other
    }
    if (c == '\n')
        ++s.line;
    return c;
}

// Undoes one Get, line count included. The end of the input is not stored, since Get finds it
// again by itself.
void Unget(BsdlParseState& s, int c)
{
    if (c == kEof)
        return;
    if (c == '\n')
        --s.line;
    s.pushback.push_back(c);
}

// Skips a comment after its "--": to the end of the line.
void SkipComment(BsdlParseState& s)
{
    int c;
    do
        c = Get(s);
    while (c != '\n' && c != kEof);
}

// After a string quote inside a string: true when "&" and another quote
// follow (past blanks and comments), which joins the two strings; otherwise
// everything looked at goes back.
bool StringEnd(BsdlParseState& s)
{
    std::vector<int>& seen = s.lookahead;
    seen.clear();
    const auto giveBack = [&] {
        // Backwards, because pushback is a stack: the character read first must be put back last.
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            Unget(s, *it);
        return false;
    };
    const auto skip = [&]() -> int {
        while (true) {
            const int c = Get(s);
            seen.push_back(c);
            if (IsBlank(c))
                continue;
            if (c == '-') {
                const int d = Get(s);
                seen.push_back(d);
                if (d == '-') {
                    int e;
                    do {
                        e = Get(s);
                        seen.push_back(e);
                    } while (e != '\n' && e != kEof);
                    continue;
                }
                // The bit above the byte range makes the result differ from both '&' and '"', so
                // the caller gives everything back.
                return '-' | 0x10000; // not a comment: no join
            }
            return c;
        }
    };
    if (skip() != '&')
        return giveBack();
    if (skip() != '"')
        return giveBack();
    return true;
}

// The attribute name after "attribute"; -1 when the statement was skipped.
int AttributeToken(BsdlParseState& s, bool& ended)
{
    int c;
    do
        c = Get(s);
    while (IsBlank(c));
    if (c == kEof) {
        ended = true;
        return -1;
    }
    if (IsLetter(c)) {
        std::string name;
        while (IsWordChar(c)) {
            name += static_cast<char>(c);
            c = Get(s);
        }
        Unget(s, c);
        const int index = IndexOf(kAttributes, name);
        if (index >= 0) {
            s.tokenValue = std::move(name);
            return index;
        }
    } else {
        Unget(s, c);
    }
    // An attribute this reader does not know: ignored up to its ";".
    while (true) {
        c = Get(s);
        if (c == kEof) {
            ended = true;
            return -1;
        }
        if (c == ';')
            return -1;
        // A ";" inside a comment must not end the statement. After a lone "-" the next character
        // goes back, as it may be that ";".
        if (c == '-') {
            const int d = Get(s);
            if (d == '-')
                SkipComment(s);
            else
                Unget(s, d);
        }
    }
}

// Reads the rest of a word whose first character was read; a string join
// inside the word lets it go on with the next piece.
void ReadWord(BsdlParseState& s, std::string& word)
{
    while (true) {
        const int c = Get(s);
        if (IsWordChar(c)) {
            word += static_cast<char>(c);
            continue;
        }
        // With "ab" & "cd" the word becomes "abcd". Without a join the quote goes back and ends
        // the word.
        if (c == '"' && s.insideString && StringEnd(s))
            continue; // the next piece's first character decides
        Unget(s, c);
        return;
    }
}

// The order of the tests decides: keywords win over the modes, then come variables, reals, bit
// patterns, single characters and hex words. With no mode on, "12" is kInteger, "A1" kIdentifier
// and "1A" kWord. The word must not be empty.
int Classify(BsdlParseState& s, std::string& word)
{
    using namespace bsdltok;
    const int keyword = IndexOf(kKeywords, word);
    if (keyword >= 0)
        return kKeyword + keyword;
    if (word[0] == '$')
        return kVariable;
    bool hasLetter = false;
    for (char ch : word)
        hasLetter = hasLetter || IsLetter(static_cast<unsigned char>(ch));
    // ReadWord stops at ".", so the fraction is read here and added: "10" followed by ".5e6" gives
    // kReal with the text "10.5e6". Without a "." the character goes back and the tests below
    // decide.
    if (s.realMode && !hasLetter) {
        int c = Get(s);
        if (c == '.') {
            word += '.';
            int digits = 0;
            while (IsDigit(c = Get(s))) {
                word += static_cast<char>(c);
                ++digits;
            }
            bool bad = digits == 0;
            if (!bad && (c == 'e' || c == 'E')) {
                word += static_cast<char>(c);
                c = Get(s);
                if (c == '+' || c == '-') {
                    word += static_cast<char>(c);
                    c = Get(s);
                }
                int expDigits = 0;
                while (IsDigit(c)) {
                    word += static_cast<char>(c);
                    ++expDigits;
                    c = Get(s);
                }
                bad = expDigits == 0;
            }
            // Malformed numbers such as "1.", "1.5e" and "1.5.2" are taken whole as one kWord, so
            // the parser meets a single wrong token.
            if (bad || IsWordChar(c) || c == '.') {
                while (IsWordChar(c) || c == '.') {
                    word += static_cast<char>(c);
                    c = Get(s);
                }
                Unget(s, c);
                return kWord;
            }
            Unget(s, c);
            return kReal;
        }
        Unget(s, c);
    }
    // Tested before the single characters, so with both modes on "1" is a kBitPattern. patternHasX
    // keeps its value until the next pattern.
    if (s.bitPatternMode && word.find_first_not_of("01xX") == std::string::npos) {
        s.patternHasX = word.find_first_of("xX") != std::string::npos;
        return word.size() == 32 ? kBitPattern32 : kBitPattern;
    }
    // The character is its own code: "1" returns 49. operandMode suspends this test and the hex
    // test, so a digit that gets this far is then a kInteger.
    if (s.singleCharMode && !s.operandMode && word.size() == 1)
        return static_cast<unsigned char>(word[0]);
    if (s.hexMode && !s.operandMode) {
        bool allHex = true;
        for (char ch : word)
            allHex = allHex && IsHex(static_cast<unsigned char>(ch));
        if (allHex)
            return kHexWord;
    }
    if (!hasLetter)
        return kInteger;
    if (IsLetter(static_cast<unsigned char>(word[0])))
        return kIdentifier;
    return kWord;
}

} // namespace

// Sets the line back to 1, so calling it after BsdlSkipToEntity would lose the lines counted
// there. Position and push-back stay as they are.
void BsdlParseState::ResetParse()
{
    operandMode = realMode = singleCharMode = bitPatternMode = hexMode = quotedTextMode = false;
    insideString = false;
    line = 1;
    errors = warnings = 0;
    groupKind = executionKind = block = waitSlot = 0;
    pending = PendingField();
    tokenText.clear();
    previousText.clear();
    tokenValue.clear();
}

// Get serves this stack first, so leftovers of an earlier input would come out ahead of the new
// one.
void BsdlResetPushback(BsdlParseState& s)
{
    s.pushback.clear();
}

// Moves the position directly, past Get and its stack, so nothing may be pushed back when it runs.
void BsdlSkipToEntity(BsdlParseState& s)
{
    const std::string& in = s.input;
    while (s.position < in.size()) {
        // One line as a 4096-byte buffer reads it: at most 4095 characters.
        const size_t start = s.position;
        size_t end = start;
        while (end < in.size() && end - start < 4095 && in[end] != '\n')
            ++end;
        // A line of 5000 characters is read as pieces of 4095 and 905 and raises the line number
        // twice. A full piece leaves a newline behind it for the next round. next always lies
        // beyond start, so the loop ends.
        const size_t next = (end < in.size() && in[end] == '\n' && end - start < 4095) ? end + 1 : end;
        size_t p = start;
        while (p < end && (in[p] == ' ' || in[p] == '\t' || in[p] == '\r' || in[p] == '\v' || in[p] == '\f'))
            ++p;
        // A prefix test: whatever follows the six letters is not looked at. The position stays at
        // the start of the piece, so the scanner reads the word again as a token.
        if (end - p >= 6 && strncasecmp(in.c_str() + p, "ENTITY", 6) == 0) {
            s.position = start;
            return;
        }
        s.position = next;
        ++s.line;
    }
}

int BsdlNextToken(BsdlParseState& s)
{
    using namespace bsdltok;
    s.tokenIsWord = false;
    while (true) {
        int c = Get(s);
        if (c == kEof) {
            s.tokenValue.clear();
            return kEnd;
        }
        if (IsBlank(c))
            continue;
        if (c == '-') {
            const int d = Get(s);
            if (d == '-') {
                SkipComment(s);
                continue;
            }
            Unget(s, d);
            s.tokenValue = "-";
            return '-';
        }
        if (c == '"') {
            if (!s.insideString) {
                s.insideString = true;
                s.tokenValue = "\"";
                return kQuote;
            }
            // This quote stands between two tokens. After a join the scan goes on in the next
            // string and the parser sees no quote.
            if (StringEnd(s)) {
                // The strings are joined; an empty piece right after the join
                // ends the string.
                const int d = Get(s);
                if (d != '"') {
                    Unget(s, d);
                    continue;
                }
            }
            s.insideString = false;
            s.tokenValue = "\"";
            return kQuote;
        }
        // Leading blanks were dropped above, so "  abc" yields abc. From the first character on,
        // blanks, newlines and "--" belong to the text.
        if (s.quotedTextMode) {
            std::string text;
            while (c != kEof) {
                if (c == '"') {
                    if (StringEnd(s)) {
                        c = Get(s);
                        continue;
                    }
                    // The next call returns this quote as kQuote. It asks StringEnd again and gets
                    // the same answer, because everything looked at was given back.
                    Unget(s, c);
                    break;
                }
                text += static_cast<char>(c);
                c = Get(s);
            }
            s.tokenValue = std::move(text);
            s.tokenIsWord = true;
            return kQuotedText;
        }
        if (IsWordChar(c) || c == '$') {
            std::string word(1, static_cast<char>(c));
            ReadWord(s, word);
            // Two words make one token: attribute PIN_MAP returns 601, with PIN_MAP as its text.
            if (word.size() == 9 && strcasecmp(word.c_str(), "attribute") == 0) {
                bool ended = false;
                const int index = AttributeToken(s, ended);
                if (ended) {
                    s.tokenValue.clear();
                    return kEnd;
                }
                if (index < 0)
                    continue; // an unknown attribute, skipped
                s.tokenIsWord = true;
                return kAttribute + index;
            }
            // Classify may lengthen the word by a fraction, so the text is stored after it.
            const int token = Classify(s, word);
            s.tokenValue = std::move(word);
            s.tokenIsWord = true;
            return token;
        }
        s.tokenValue.assign(1, static_cast<char>(c));
        return c;
    }
}

int BsdlKeywordIndex(const std::string& word)
{
    return IndexOf(kKeywords, word);
}

int BsdlAttributeIndex(const std::string& word)
{
    return IndexOf(kAttributes, word);
}

// An index out of range gives nullptr, so a caller may pass a token code less kKeyword without
// checking its class first.
const char* BsdlKeywordName(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kKeywords)) ? kKeywords[index] : nullptr;
}

const char* BsdlAttributeName(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kAttributes)) ? kAttributes[index] : nullptr;
}

// A name missing from the table gives 399, which the scanner does not return, so a misspelt
// constant silently matches no token.
int BsdlKeyword(const char* name)
{
    return bsdltok::kKeyword + IndexOf(kKeywords, name);
}

// Likewise, an unknown name gives 599, which is no token either.
int BsdlAttribute(const char* name)
{
    return bsdltok::kAttribute + IndexOf(kAttributes, name);
}
