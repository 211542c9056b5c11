// The statement executors: declarations, assignments and flow, PRINT and
// EXPORT, and the scan and TAP statements over the run's TAP engine.

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "staplrunner/StaplRunImpl.h"

namespace stapl {

namespace {

// Array storage a declaration may claim: bounded so that a declared size
// cannot exhaust memory.
constexpr int64_t kMaxArrayBytes = int64_t{256} << 20;
// The most bits one header or trailer register takes, for Jam 1 PADDING and for the single PREIR
// to POSTDR statements alike. Zero is accepted; 1001 is answered with kSyntax.
constexpr int64_t kMaxPadding = 1000;
// Compared with the text alone after each item of a PRINT is added; the CR LF that Print puts
// behind the line is not counted.
constexpr size_t kMaxPrintLine = 64000;
// The padding registers by the TAP engine's index, as the trace and the
// variables pane name them.
const char* const kPaddingNames[4] = {"HIR", "TIR", "HDR", "TDR"};

// The cast matters: a byte above 0x7F is negative in a signed char, and isalnum is undefined for
// such a value.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Skips blanks, then takes a letter and the identifier characters behind it. On success i stands
// on the first character after the name, so that callers go on from there to '[' or '='. On
// failure name is untouched, but i may have moved past the blanks. A leading digit or underscore
// is no name.
bool ReadName(const std::string& t, size_t& i, std::string& name)
{
    while (i < t.size() && t[i] == ' ')
        ++i;
    const size_t b = i;
    if (i >= t.size() || !std::isalpha(static_cast<unsigned char>(t[i])))
        return false;
    while (i < t.size() && IsIdentChar(t[i]))
        ++i;
    name = t.substr(b, i - b);
    return true;
}

// The index of `word` as a whole word at the top level of t (outside
// strings and brackets), npos when absent.
size_t FindWord(const std::string& t, const std::string& word, size_t from = 0)
{
    // The bracket depth counts from `from`, so a search has to start at the top level itself. Both
    // neighbours of a match are tested: TO is not found in TOTAL, nor in A[TO].
    int depth = 0;
    bool str = false;
    for (size_t i = from; i + word.size() <= t.size(); ++i) {
        const char c = t[i];
        if (c == '"')
            str = !str;
        if (str)
            continue;
        if (c == '(' || c == '[')
            ++depth;
        else if (c == ')' || c == ']')
            --depth;
        if (depth == 0 && t.compare(i, word.size(), word) == 0 && (i == 0 || !IsIdentChar(t[i - 1])) &&
            (i + word.size() == t.size() || !IsIdentChar(t[i + word.size()])))
            return i;
    }
    return std::string::npos;
}

std::string Printf(const char* fmt, double v)
{
    // Room enough for the exponent formats this is called with (%.2E and %E); snprintf would cut
    // anything longer rather than write past the buffer.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

} // namespace

// Removes blanks only; tabs and line ends stay. A string of nothing but blanks gives an empty one.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.substr(b, e - b);
}

// Cuts at commas outside strings and brackets, so that "A,B", X[F(1,2)] makes two arguments. The
// result holds at least one entry: an empty text gives a single empty argument, which is why
// callers test the argument and not just the size of the list.
std::vector<std::string> SplitArgs(const std::string& s)
{
    std::vector<std::string> out;
    int depth = 0;
    bool str = false;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"')
            str = !str;
        // Inside a string brackets and commas are plain text; counting them would upset the depth
        // for the rest of the list.
        if (str)
            continue;
        if (c == '(' || c == '[')
            ++depth;
        else if (c == ')' || c == ']')
            --depth;
        else if (c == ',' && depth == 0) {
            out.push_back(Trim(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    // What follows the last comma is an argument even when it is empty: "1,2," yields three.
    out.push_back(Trim(s.substr(start)));
    return out;
}

namespace {

// The result points into the caller's characters, so it may be used only while that string lives
// and stays unchanged.
std::string_view TrimView(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The text behind the statement's keyword, without its closing ';'.
std::string Body(const std::string& text)
{
    // Passes the keyword by its characters without checking which one it is. The last ';' is taken
    // as the end, so one inside a printed string, ahead of the closing ';', stays part of the
    // body.
    size_t i = 0;
    while (i < text.size() && IsIdentChar(text[i]))
        ++i;
    size_t end = text.rfind(';');
    if (end == std::string::npos || end < i)
        end = text.size();
    return std::string(TrimView(std::string_view(text).substr(i, end - i))); // one copy
}

// The arguments of a list as SplitArgs splits it, one by one, without a
// copy of the list: `take` gets each one trimmed and may stop the walk with
// a code other than kOk. The list ends where its string does (a NUL behind
// it): the walk passes the runs between quotes, brackets and commas at once.
template <class Take>
int ForEachArg(std::string_view s, Take&& take)
{
    // An empty view may have no data pointer to scan, so it is handled first; it still counts as
    // one empty argument, just as in SplitArgs.
    if (s.empty())
        return take(s);
    int depth = 0;
    bool str = false;
    size_t start = 0;
    for (size_t i = 0;; ++i) {
        // While a string is open only its closing quote can change anything, so the walk looks for
        // that alone. Outside, it stops at the characters that open, close or separate.
        i += RunBefore(s.data() + i, s.size() - i, str ? "\"" : "\"()[],");
        if (i >= s.size())
            break;
        const char c = s[i];
        if (c == '"')
            str = !str;
        else if (c == '(' || c == '[')
            ++depth;
        else if (c == ')' || c == ']')
            --depth;
        else if (c == ',' && depth == 0) {
            // A code other than kOk leaves at once and goes back to the caller unchanged; the
            // arguments behind it are not visited.
            if (const int rc = take(TrimView(s.substr(start, i - start))); rc != kOk)
                return rc;
            start = i + 1;
        }
    }
    // The end closes the last argument, inside brackets or a string or not.
    return take(TrimView(s.substr(start)));
}

// An integer array's initial data when it is plain decimal numbers, each
// negated or not, between commas (blanks around them), as many as
// `elements` holds: the values, the first one into the last element, each
// kept to 32 bits as DecimalValue keeps it. False for any other list (some
// elements may be written then); `s` stands at the end of a string, so
// that a NUL follows it.
bool DecimalList(std::string_view s, std::vector<int32_t>& elements)
{
    // The byte at end is read on purpose: strspn has no length argument and needs the NUL there to
    // stop. A view cut out of the middle of a string is turned away by this test.
    const char* p = s.data();
    const char* const end = p + s.size();
    if (s.empty() || *end != '\0')
        return false;
    // Values fill the array from the top down. For "5, -3, 7" and three elements k runs 3, 2, 1,
    // 0, so element 2 becomes 5, element 1 becomes -3 and element 0 becomes 7.
    size_t k = elements.size();
    // The count first, so that no write falls outside the elements.
    size_t commas = 0;
    for (const char* c = p; (c = static_cast<const char*>(std::memchr(c, ',', static_cast<size_t>(end - c)))); ++c)
        ++commas;
    if (commas + 1 != k)
        return false;
    for (;;) {
        p += std::strspn(p, " ");
        const bool minus = *p == '-';
        if (minus) {
            ++p;
            p += std::strspn(p, " ");
        }
        // No digit here means a name, a bracket or an empty place between two commas. The caller
        // then evaluates the whole list the slow way and overwrites what was written so far.
        const size_t digits = std::strspn(p, "0123456789");
        if (digits == 0)
            return false;
        // Unsigned, because too large a number has to wrap and signed overflow would be undefined:
        // 4294967295 ends up as -1.
        uint32_t v = 0;
        for (const char* d = p; d != p + digits; ++d)
            v = v * 10 + static_cast<uint32_t>(*d - '0');
        // Negated in 32 bits, as the expression does.
        const int32_t value = static_cast<int32_t>(minus ? 0u - v : v);
        elements[--k] = value;
        p += digits;
        p += std::strspn(p, " ");
        // The end is tested before the comma: digits followed by anything else, as in "1+2", are
        // an expression and not for this reader.
        if (p == end)
            break;
        if (*p != ',')
            return false;
        ++p;
    }
    return true;
}

// Lets Declare compare the number of values with the declared size before it writes the first
// element. A trailing comma counts as one more, empty, argument.
int64_t CountArgs(std::string_view s)
{
    int64_t n = 0;
    ForEachArg(s, [&](std::string_view) {
        ++n;
        return kOk;
    });
    return n;
}

} // namespace

// Turns the digits of a literal into bits, with element 0 taken from the right-hand end. The form
// '#' reads binary digits, '@' ACA text and any other form hexadecimal. limit is in bytes, count
// in bits. Hexadecimal counts come in steps of 4 and ACA counts in steps of 8, so count may exceed
// the bits the program means to use; callers cut or check it. Empty or malformed data gives
// kSyntax.
int LiteralBits(char form, const std::string& raw, BitBytes& bits, int64_t& count, size_t limit)
{
    std::string text;
    for (char c : raw)
        if (c != ' ')
            text += c;
    if (text.empty())
        return kSyntax;
    if (form == '@') {
        std::vector<uint8_t> stream;
        if (!AcaTextToStream(text, stream) || !AcaDecompress(stream, 2, limit, bits))
            return kSyntax;
        count = static_cast<int64_t>(bits.size()) * 8;
        return kOk;
    }
    const int per = form == '#' ? 1 : 4;
    count = static_cast<int64_t>(text.size()) * per;
    // Tested before the buffer is allocated, so that an overlong literal is refused rather than
    // stored.
    if (static_cast<size_t>(count / 8) > limit)
        return kOutOfMemory;
    bits.assign(static_cast<size_t>((count + 7) / 8), 0);
    // The last digit holds element 0.
    int64_t e = 0;
    // Walks from the last digit to the first. For "A5" the 5 gives elements 0 to 3 the values 1,
    // 0, 1, 0, then the A gives elements 4 to 7 the values 0, 1, 0, 1.
    for (size_t k = text.size(); k-- > 0;) {
        const char c = text[k];
        int v;
        if (form == '#') {
            if (c != '0' && c != '1')
                return kSyntax;
            v = c - '0';
        } else {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return kSyntax;
            v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        }
        for (int b = 0; b < per; ++b, ++e)
            SetBit(bits, e, (v >> b) & 1);
    }
    return kOk;
}

// Turns the text between an array's brackets into element numbers with low <= high, both within
// the array. Blank brackets stand for the whole array. The two bounds may come in either order,
// 7..0 and 0..7 both giving 0 and 7; BitRangeOf adds the rule about order. A single index has no
// ".." and is a syntax error here.
int StaplRun::Impl::RangeOf(const Symbol& sym, const std::string& inside, int64_t& low, int64_t& high)
{
    if (Trim(inside).empty()) {
        low = 0;
        high = sym.count - 1;
        return kOk;
    }
    // FindWord skips dots inside nested brackets but wants no identifier character next to its
    // match, so it finds the dots in "N .. 0" and not in "7..0". The plain search covers the
    // second spelling.
    const size_t dots = FindWord(inside, "..") == std::string::npos ? inside.find("..") : FindWord(inside, "..");
    if (dots == std::string::npos || dots == 0)
        return kSyntax;
    int32_t a = 0, b = 0;
    int rc = EvalInteger(inside.substr(0, dots), a);
    if (rc == kOk)
        rc = EvalInteger(inside.substr(dots + 2), b);
    if (rc != kOk)
        return rc;
    // Sorting here lets every caller count upward from low, whichever way round the program wrote
    // the range.
    low = std::min(a, b);
    high = std::max(a, b);
    if (low < 0 || high >= sym.count)
        return kBounds;
    return kOk;
}

// Adds the rule of order to RangeOf: outside Jam 1 a range has to be written from the high element
// down. A[7..0] passes, A[0..7] is kBounds, and A[3..3] passes because it has no direction.
int StaplRun::Impl::BitRangeOf(const Symbol& sym, const std::string& inside, int64_t& low, int64_t& high)
{
    int rc = RangeOf(sym, inside, low, high);
    if (rc != kOk || program.Jam1() || low == high)
        return rc;
    // Blank brackets get this far too. They name the whole array without dots, so there is no
    // order to check.
    const size_t dots = inside.find("..");
    if (dots == std::string::npos)
        return kOk;
    int32_t first = 0;
    EvalInteger(inside.substr(0, dots), first);
    return first == low ? kBounds : kOk;
}

int StaplRun::Impl::BitOperandOf(const std::string& raw, BitOperand& op, bool element)
{
    const std::string text = Trim(raw);
    if (text.empty())
        return kSyntax;
    const char c = text[0];
    // Jam 1 writes its scan data as bare hexadecimal digits.
    const bool jamHex = program.Jam1() && std::isdigit(static_cast<unsigned char>(c));
    if (jamHex || c == '#' || c == '$' || c == '@') {
        // Hexadecimal and ACA data may be broken by blanks; binary may not.
        if (c == '#' && text.find(' ') != std::string::npos)
            return kSyntax;
        int64_t count = 0;
        // Jam 1 digits carry no marker, so the whole text is data; otherwise the first character
        // names the form and is left out.
        int rc = LiteralBits(jamHex ? '$' : c, jamHex ? text : text.substr(1), op.literal, count,
                             static_cast<size_t>(kMaxArrayBytes));
        if (rc != kOk)
            return rc;
        op.bits = &op.literal;
        op.low = 0;
        op.high = count - 1;
        return kOk;
    }
    if (text.compare(0, 5, "BOOL(") == 0) {
        int32_t v = 0;
        // The text from the opening bracket on is evaluated, so the brackets simply enclose an
        // expression. Its 32 bits become elements 0 to 31, the lowest bit first.
        int rc = EvalInteger(text.substr(4), v);
        if (rc != kOk)
            return rc;
        op.literal.assign(4, 0);
        for (int k = 0; k < 32; ++k)
            SetBit(op.literal, k, (static_cast<uint32_t>(v) >> k) & 1);
        op.bits = &op.literal;
        op.low = 0;
        op.high = 31;
        return kOk;
    }
    size_t i = 0;
    std::string name;
    if (!ReadName(text, i, name))
        return kSyntax;
    Symbol* sym = Find(name);
    if (!sym)
        return kUndefined;
    if (!sym->IsBoolArray())
        return kTypeMismatch;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // The brackets are required even for a whole array, which is written A[], and they have to end
    // the operand.
    if (i >= text.size() || text[i] != '[' || text.back() != ']')
        return kSyntax;
    const std::string inside = text.substr(i + 1, text.size() - i - 2);
    int rc;
    // A lone index would fail in RangeOf for want of dots, so it is evaluated and checked against
    // the array's size here; it makes a range of one element.
    if (element && !Trim(inside).empty() && inside.find("..") == std::string::npos) {
        int32_t index = 0;
        rc = EvalInteger(inside, index);
        if (rc != kOk)
            return rc;
        if (index < 0 || index >= sym->count)
            return kBounds;
        op.low = op.high = index;
    } else {
        rc = BitRangeOf(*sym, inside, op.low, op.high);
        if (rc != kOk)
            return rc;
    }
    op.symbol = sym;
    op.bits = &sym->bits;
    return kOk;
}

int StaplRun::Impl::LoopPollFlag()
{
    // A program that does not declare the polling flag polls no loop.
    Symbol* flag = Find("BRENVOK_LOOP");
    // Read afresh on each call, since the program may change the flag while it runs. An array of
    // that name does not count. Scan uses the result to treat a failed data scan compare as one
    // more try instead of an error.
    loopPoll = flag && !flag->IsArray() && flag->value != 0;
    return kOk;
}

// ---- The dispatcher ----

int StaplRun::Impl::Cleared(int rc)
{
    // What the variable views list belongs to the block or the place left.
    if (live)
        out.ClearVariables();
    // The code passes through unchanged, so the dispatcher can wrap a handler's call in this. The
    // views are cleared even when that handler failed.
    return rc;
}

// Sends a statement to its handler by keyword and returns the handler's code. The two language
// forms share this switch: a keyword that belongs to the other form gives kSyntax, and one that
// has no place inside a block gives kPhase.
int StaplRun::Impl::Execute(const std::string& text, int keyword)
{
    const bool jam1 = program.Jam1();
    // A negative block means that none is entered. Within a data block only declarations and
    // ENDDATA may run.
    const bool inData = block >= 0 && program.Blocks()[block].data;
    if (inData && keyword != kwBoolean && keyword != kwInteger && keyword != kwEnddata)
        return kPhase;
    switch (keyword) {
    case kwBoolean: return Declare(text, true);
    case kwInteger: return Declare(text, false);
    case kwCall: return Call(text);
    case kwGoto: return Cleared(Goto(text));
    case kwEndproc: return Cleared(jam1 ? kSyntax : EndBlock(false));
    case kwEnddata: return Cleared(jam1 ? kSyntax : EndBlock(true));
    case kwReturn: return Cleared(jam1 ? EndBlock(false) : kSyntax);
    case kwExit: return Cleared(Exit(text));
    case kwExport: return Export(text);
    case kwFor: return For(text);
    case kwNext: return Next(text);
    case kwIf: return If(text);
    // Body has removed LET and the closing ';', while Assign cuts its text at the last ';', so one
    // is put back.
    case kwLet: return jam1 ? Assign(Body(text) + ";") : kSyntax;
    case kwPush: return Push(text);
    case kwPop: return Pop(text);
    case kwPrint: return Print(text);
    case kwRem: return kOk;
    case kwDrscan: return Scan(text, false);
    case kwIrscan: return Scan(text, true);
    case kwDrstop: return ScanStop(text, false);
    case kwIrstop: return ScanStop(text, true);
    // The number is the register's index in kPaddingNames: 0 and 1 are the IR header and trailer,
    // 2 and 3 those of DR.
    case kwPreir: return Padding(text, 0);
    case kwPostir: return Padding(text, 1);
    case kwPredr: return Padding(text, 2);
    case kwPostdr: return Padding(text, 3);
    case kwState: return State(text);
    case kwWait: return Wait(text, false);
    case kwTrst: return Wait(text, true);
    case kwFrequency: return Frequency(text);
    case kwVmap: return Vmap(text);
    case kwVector: return Vector(text);
    case kwPadding: {
        if (!jam1)
            return kSyntax;
        auto args = SplitArgs(Body(text));
        if (args.size() != 4)
            return kSyntax;
        // Jam 1 names the DR registers first while the indexes begin with IR: PADDING 1, 2, 3, 4
        // sets HDR to 1, TDR to 2, HIR to 3 and TIR to 4.
        static const int order[4] = {2, 3, 0, 1}; // DR header, DR trailer, IR header, IR trailer
        for (int k = 0; k < 4; ++k) {
            int32_t n = 0;
            int rc = EvalInteger(args[k], n);
            if (rc != kOk)
                return rc;
            if (n < 0 || n > kMaxPadding)
                return kSyntax;
            tap.SetPadding(order[k], n, nullptr, 0);
            if (!request.ignoreHeaderTrailer)
                ShowPadding(order[k], n);
        }
        return kOk;
    }
    // A statement without a keyword can only be an assignment, and only outside Jam 1, where LET
    // is required. A name that is not declared counts as an unknown statement here, so it is
    // kSyntax and not the kUndefined Assign would give.
    case kwNone: {
        if (jam1)
            return kSyntax;
        size_t i = 0;
        std::string name;
        if (!ReadName(text, i, name) || !Find(name))
            return kSyntax;
        return Assign(text);
    }
    default:
        // ACTION, NOTE, CRC, PROCEDURE and DATA do not run inside a procedure.
        return kPhase;
    }
}

// ---- Declarations ----

int StaplRun::Impl::Declare(const std::string& text, bool boolean)
{
    const std::string body = Body(text);
    size_t i = 0;
    std::string name;
    if (!ReadName(body, i, name))
        return kSyntax;
    if (name.size() > kMaxNameLength)
        return kIllegalName;
    while (i < body.size() && body[i] == ' ')
        ++i;
    // A loop or a jump may bring the run to the same declaration again, which is allowed. The same
    // name declared by a different statement is not.
    Symbol* existing = Find(name);
    if (existing && existing->statement != current)
        return kRedefined;
    if (i < body.size() && body[i] == '[') {
        const size_t close = body.find(']', i);
        if (close == std::string::npos)
            return kSyntax;
        int32_t count = 0;
        // Most counts are plain numbers: those need no parse.
        const std::string_view size(body.data() + i + 1, close - i - 1);
        int rc = DecimalValue(size, count) ? kOk : EvalInteger(std::string(size), count);
        if (rc != kOk)
            return rc;
        // At least one element is needed: the code that follows counts on it when it works out the
        // highest element or touches the last byte.
        if (count < 1)
            return kBounds;
        if (existing) {
            // Executed again the array keeps its elements; a constant one
            // may be met again only where its data block is entered again.
            const bool inData = block >= 0 && program.Blocks()[block].data;
            if (existing->kind == Symbol::ConstBoolArray && !inData)
                return kRedefined;
            return kOk;
        }
        // Computed in 64 bits, since four bytes for each of up to 2147483647 integers would
        // overflow 32. Ten Booleans take 2 bytes, ten integers 40.
        const int64_t bytes = boolean ? (int64_t{count} + 7) / 8 : int64_t{count} * 4;
        // Two limits apply: one for this array alone and one for all arrays declared in the run so
        // far.
        if (bytes > kMaxArrayBytes || heapBytes + bytes > request.heapLimit)
            return kOutOfMemory;
        heapBytes += bytes;
        // The initial values are read where they stand, not copied: they
        // may be most of the program.
        std::string_view rest = TrimView(std::string_view(body).substr(close + 1));
        Symbol sym;
        sym.statement = current;
        sym.count = count;
        sym.kind = boolean ? Symbol::BoolArray : Symbol::IntArray;
        // Integers start at zero. Boolean bits are zeroed only if no separately held data follows,
        // because that data fills them whole further down.
        if (!boolean)
            sym.ints.assign(static_cast<size_t>(count), 0);
        else if (!(read && read->hasData))
            sym.bits.assign(static_cast<size_t>((count + 7) / 8), 0);
        if (boolean && read && read->hasData) {
            // When the data is held apart from the statement's text, nothing but the '=' may
            // remain behind the brackets.
            if (rest != "=")
                return kSyntax;
            if (program.Jam1()) {
                std::string data;
                rc = program.InitialText(*read, data);
                if (rc == kOk)
                    rc = Jam1InitialBits(data, count, sym.bits);
            } else {
                rc = program.InitialBits(*read, count, static_cast<size_t>(kMaxArrayBytes), sym.bits);
            }
            if (rc != kOk)
                return rc;
            // A Boolean array with initial data becomes a constant, which assignments and CAPTURE
            // then refuse. Integer arrays with initial data stay writable.
            sym.kind = Symbol::ConstBoolArray;
        } else if (!rest.empty()) {
            if (rest[0] != '=')
                return kSyntax;
            rest = TrimView(rest.substr(1));
            if (boolean && program.Jam1()) {
                rc = Jam1InitialBits(rest, count, sym.bits);
                if (rc != kOk)
                    return rc;
                sym.kind = Symbol::ConstBoolArray;
                symbols[name] = std::move(sym);
                return kOk;
            }
            if (boolean) {
                // Data in the statement's own text (behind a THEN).
                if (rest.empty() || (rest[0] != '#' && rest[0] != '$' && rest[0] != '@'))
                    return kSyntax;
                BitBytes data;
                int64_t n = 0;
                rc = LiteralBits(rest[0], std::string(rest.substr(1)), data, n, static_cast<size_t>(kMaxArrayBytes));
                if (rc != kOk)
                    return rc;
                // The literal must have exactly the digits the array needs, rounded up to its
                // form's unit. For 10 elements that is 10 bits in binary, 12 in hexadecimal (three
                // digits) and 16 in ACA (two bytes). The copy below drops the surplus.
                const int64_t exact = rest[0] == '#' ? count : rest[0] == '$' ? (count + 3) / 4 * 4 : (count + 7) / 8 * 8;
                if (n != exact)
                    return kSyntax;
                for (int64_t k = 0; k < count; ++k)
                    SetBit(sym.bits, k, GetBit(data, k));
                sym.kind = Symbol::ConstBoolArray;
                symbols[name] = std::move(sym);
                return kOk;
            }
            // Data that names nothing gives every run the same values: they
            // are worked out once for the program.
            static const std::string nameChars = [] {
                std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
                for (int c = 0x80; c <= 0xFF; ++c)
                    chars += static_cast<char>(c); // a letter in some locale
                return chars;
            }();
            // True when no letter or underscore occurs anywhere in the list, so no variable can
            // affect it. "1+2, 3" still qualifies; "N, 3" does not.
            const bool constant = RunBefore(rest.data(), rest.size(), nameChars.c_str()) == rest.size();
            // A flag of this block only, hiding the outer pointer of the same name. The kept
            // values are looked up by statement and element count.
            bool read = constant && program.KeptIntegers(static_cast<size_t>(current), sym.ints.size(), sym.ints);
            // The first value is the highest element. Most initial data is
            // plain numbers: those are read in one pass.
            if (!read && DecimalList(rest, sym.ints)) {
                read = true;
                // Kept before the reversal for Jam 1 below, which runs on kept and newly read
                // values alike. Keeping them after it would turn the order round on the next run.
                if (constant)
                    program.KeepIntegers(static_cast<size_t>(current), sym.ints);
            }
            if (!read) {
                const int64_t items = CountArgs(rest);
                // This has to hold before the walk: it keeps the falling index k inside the array
                // and makes sure each element that DecimalList may have left half done is written
                // again.
                if (items != count)
                    return kBounds;
                int64_t k = items;
                rc = ForEachArg(rest, [&](std::string_view item) {
                    // Most initial data is plain numbers: those need no parse.
                    int32_t& element = sym.ints[static_cast<size_t>(--k)];
                    return DecimalValue(item, element) ? kOk : EvalInteger(std::string(item), element);
                });
                if (rc != kOk)
                    return rc;
                if (constant)
                    program.KeepIntegers(static_cast<size_t>(current), sym.ints);
            }
            // Jam 1 fills the elements in the order they are written.
            if (program.Jam1())
                std::reverse(sym.ints.begin(), sym.ints.end());
        }
        // The symbol is entered as the last step, so a declaration whose data is refused leaves no
        // half-filled array behind.
        symbols[name] = std::move(sym);
        return kOk;
    }
    // Unlike an array, a single variable is set again each time its declaration runs: to its
    // initial value, or to zero without one.
    int32_t value = 0;
    if (i < body.size()) {
        if (body[i] != '=')
            return kSyntax;
        // A plain number needs no parse (for a BOOLEAN only 0 and 1 are one).
        const std::string_view initial = TrimView(std::string_view(body).substr(i + 1));
        int rc = kOk;
        // For a BOOLEAN a plain number such as 2 is passed on to EvalBoolean, whose verdict and
        // code then count.
        if (!DecimalValue(initial, value) || (boolean && value != 0 && value != 1))
            rc = boolean ? EvalBoolean(body.substr(i + 1), value) : EvalInteger(body.substr(i + 1), value);
        if (rc != kOk)
            return rc;
    }
    // Reached only once the initial value is known to be good, so an error above neither creates
    // nor changes the variable.
    Symbol& sym = symbols[name];
    sym.statement = current;
    sym.kind = boolean ? Symbol::Boolean : Symbol::Integer;
    sym.value = value;
    Show(name, sym);
    return kOk;
}

// Reads Jam 1's initial data for a Boolean array, which is either a list of values between commas
// or one of four keywords followed by data. In the list, BIN and HEX forms the text begins with
// element 0, the reverse of LiteralBits, so the two readers cannot stand in for each other. The
// amount of data has to fit count exactly, apart from unused bits in the last digit or byte.
int StaplRun::Impl::Jam1InitialBits(std::string_view data, int64_t count, BitBytes& bits)
{
    // Longer than the statement buffer holds, a value is not read.
    constexpr size_t kValueLimit = 64000;
    data = TrimView(data);
    const size_t bytes = static_cast<size_t>((count + 7) / 8);
    bits.assign(bytes, 0);
    // A leading digit selects the list of values; the keyword forms all begin with a letter.
    if (!data.empty() && std::isdigit(static_cast<unsigned char>(data[0]))) {
        int64_t k = 0;
        int rc = ForEachArg(data, [&](std::string_view item) -> int {
            // Stops a surplus value before SetBit could write past the array. Too few values show
            // up after the walk, when k is still below count.
            if (k >= count || item.size() > kValueLimit)
                return kSyntax;
            std::string value(item);
            for (char& c : value)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            int32_t v = 0;
            const int r = EvalBoolean(value, v);
            if (r != kOk)
                return r;
            if (v != 0 && v != 1)
                return kSyntax;
            SetBit(bits, k++, v != 0);
            return kOk;
        });
        return rc != kOk ? rc : k == count ? kOk : kSyntax;
    }
    static const char* const kForms[] = {"BIN", "HEX", "RLC", "ACA"};
    // Without a blank the word is the whole text. The length test of 3 comes before the
    // comparison, so no character past the end of data is looked at.
    const size_t word = std::min(data.find(' '), data.size());
    int form = -1;
    for (int f = 0; f < 4; ++f)
        if (word == 3 && std::equal(kForms[f], kForms[f] + 3, data.begin(), [](char a, char b) {
                return a == std::toupper(static_cast<unsigned char>(b));
            }))
            form = f;
    // data is already trimmed, so a blank behind the keyword means that something follows it. No
    // blank means the keyword stands alone.
    if (form < 0 || word == data.size())
        return kSyntax;
    std::string digits;
    // Blanks may break up the data anywhere; they are dropped before the digits are counted.
    for (char c : data.substr(word))
        if (c != ' ')
            digits += c;
    switch (form) {
    case 0:
        if (static_cast<int64_t>(digits.size()) != count)
            return kSyntax;
        for (int64_t k = 0; k < count; ++k) {
            const char c = digits[static_cast<size_t>(k)];
            if (c != '0' && c != '1')
                return kSyntax;
            SetBit(bits, k, c == '1');
        }
        return kOk;
    case 1:
        // Rounded up to whole digits: 10 elements need 3.
        if (static_cast<int64_t>(digits.size()) != (count + 3) / 4)
            return kSyntax;
        for (size_t k = 0; k < digits.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(digits[k]);
            if (!std::isxdigit(c))
                return kSyntax;
            const int v = std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10;
            // Each digit fills four elements, its lowest bit first. With 10 elements "1A3" sets
            // element 0 from the 1, elements 5 and 7 from the A, and elements 8 and 9 from the 3;
            // the upper two bits of the 3 fall beyond count and are skipped.
            for (int b = 0; b < 4; ++b)
                if (const int64_t e = static_cast<int64_t>(k) * 4 + b; e < count)
                    SetBit(bits, e, (v >> b) & 1);
        }
        return kOk;
    case 2:
        return RlcBits(digits, count, bits) ? kOk : kSyntax;
    default: {
        std::vector<uint8_t> stream, out;
        // Jam 1 reaches one byte further back than STAPL.
        if (!AcaTextToStream(digits, stream) || !AcaDecompress(stream, 1, bytes, out) || out.size() != bytes)
            return kSyntax;
        // Clears the bits behind the last element. For 10 elements the mask is 3, which keeps two
        // bits of the second byte; a multiple of 8 has nothing to clear.
        if (count % 8)
            out.back() &= static_cast<uint8_t>((1u << (count % 8)) - 1);
        bits.swap(out);
        return kOk;
    }
    }
}

// ---- Values and flow ----

int StaplRun::Impl::Assign(const std::string& text)
{
    // Expects the statement with its ';' and without a keyword. Pop builds such a text itself, and
    // the dispatcher does so for LET.
    const size_t semi = text.rfind(';');
    const std::string body = Trim(text.substr(0, semi));
    size_t i = 0;
    std::string name;
    if (!ReadName(body, i, name))
        return kSyntax;
    Symbol* sym = Find(name);
    if (!sym)
        return kUndefined;
    while (i < body.size() && body[i] == ' ')
        ++i;
    if (i < body.size() && body[i] == '[') {
        // The matching bracket is found by depth, so an index may itself use an array, as in
        // A[B[1]] = 5.
        int depth = 0;
        size_t close = i;
        for (; close < body.size(); ++close) {
            if (body[close] == '[')
                ++depth;
            else if (body[close] == ']' && --depth == 0)
                break;
        }
        if (close >= body.size())
            return kSyntax;
        const std::string inside = body.substr(i + 1, close - i - 1);
        size_t eq = close + 1;
        while (eq < body.size() && body[eq] == ' ')
            ++eq;
        if (eq >= body.size() || body[eq] != '=')
            return kSyntax;
        const std::string rhs = body.substr(eq + 1);
        if (!sym->IsArray())
            return kTypeMismatch;
        if (sym->kind == Symbol::ConstBoolArray)
            return kAssignConstant;
        // Dots or blank brackets mean that a run of bits is assigned, which only Boolean arrays
        // allow. Otherwise the brackets hold one index.
        if (Trim(inside).empty() || inside.find("..") != std::string::npos) {
            if (!sym->IsBoolArray())
                return kSyntax;
            int64_t low = 0, high = 0;
            int rc = BitRangeOf(*sym, inside, low, high);
            if (rc != kOk)
                return rc;
            BitOperand src;
            rc = BitOperandOf(rhs, src);
            if (rc != kOk)
                return rc;
            // The shorter side decides. Four bits assigned to A[7..0] change elements 0 to 3 and
            // leave 4 to 7 as they were.
            const int64_t n = std::min(src.Length(), high - low + 1);
            if (n <= 0)
                return kBounds;
            // The source may be the target array itself. In A[8..1] = A[7..0] a direct copy would
            // overwrite element 1 before it was read for element 2, so the bits go through a
            // buffer.
            BitBytes copy(static_cast<size_t>((n + 7) / 8), 0);
            for (int64_t k = 0; k < n; ++k)
                SetBit(copy, k, GetBit(*src.bits, src.low + k));
            for (int64_t k = 0; k < n; ++k)
                SetBit(sym->bits, low + k, GetBit(copy, k));
            return kOk;
        }
        int32_t index = 0, value = 0;
        int rc = EvalInteger(inside, index);
        if (rc != kOk)
            return rc;
        // Checked before the right-hand side is evaluated, so a bad index is the error reported
        // even when both are wrong.
        if (index < 0 || index >= sym->count)
            return kBounds;
        rc = sym->IsBoolArray() ? EvalBoolean(rhs, value) : EvalInteger(rhs, value);
        if (rc != kOk)
            return rc;
        if (sym->IsBoolArray())
            SetBit(sym->bits, index, value != 0);
        else
            sym->ints[static_cast<size_t>(index)] = value;
        return kOk;
    }
    if (i >= body.size() || body[i] != '=')
        return kSyntax;
    if (sym->IsArray())
        return kTypeMismatch;
    int32_t value = 0;
    // The variable's type chooses the evaluator. The value is stored and shown only when
    // evaluation succeeds.
    int rc = sym->kind == Symbol::Boolean ? EvalBoolean(body.substr(i + 1), value)
                                          : EvalInteger(body.substr(i + 1), value);
    if (rc != kOk)
        return rc;
    sym->value = value;
    Show(name, *sym);
    return kOk;
}

// Sets the loop variable and pushes a record that Next uses to come back. Start and end are not
// compared here, so the body runs at least once, even for FOR I = 5 TO 1.
int StaplRun::Impl::For(const std::string& text)
{
    const std::string body = Body(text);
    size_t i = 0;
    std::string name;
    if (!ReadName(body, i, name))
        return kSyntax;
    Symbol* var = Find(name);
    if (!var)
        return kUndefined;
    if (var->kind != Symbol::Integer)
        return kTypeMismatch;
    const size_t eq = body.find('=', i);
    // Whole words are searched, so in I = TOTAL TO 9 the start value is TOTAL. A missing '=' is
    // reported together with a missing TO.
    const size_t to = FindWord(body, "TO", eq == std::string::npos ? 0 : eq + 1);
    if (eq == std::string::npos || to == std::string::npos || Trim(body.substr(i, eq - i)) != "")
        return kSyntax;
    const size_t step = FindWord(body, "STEP", to + 2);
    int32_t start = 0, end = 0, by = 1;
    int rc = EvalInteger(body.substr(eq + 1, to - eq - 1), start);
    if (rc == kOk)
        rc = EvalInteger(body.substr(to + 2, step == std::string::npos ? std::string::npos : step - to - 2), end);
    if (rc == kOk && step != std::string::npos) {
        rc = EvalInteger(body.substr(step + 4), by);
        // A zero step is refused because Next picks its end test by the sign of the step; with
        // zero neither test would apply and the loop could not end.
        if (rc == kOk && by == 0)
            rc = kSyntax;
    }
    if (rc != kOk)
        return rc;
    if (step == std::string::npos)
        LoopPollFlag();
    // Tested before the variable is touched, so a full stack leaves it with its old value.
    if (StackFull())
        return kOutOfMemory;
    var->value = start;
    Show(name, *var);
    StackRecord rec;
    rec.kind = StackRecord::For;
    rec.variable = name;
    // The position Next puts back into pc for another pass.
    rec.body = pc;
    rec.end = end;
    rec.step = by;
    stack.push_back(rec);
    return kOk;
}

int StaplRun::Impl::Next(const std::string& text)
{
    std::string name;
    const std::string body = Body(text);
    size_t i = 0;
    if (!ReadName(body, i, name) || Trim(body.substr(i)) != "")
        return kSyntax;
    Symbol* var = Find(name);
    if (!var)
        return kUndefined;
    if (var->kind != Symbol::Integer)
        return kTypeMismatch;
    // Only the topmost record counts. A value pushed in the body and not popped, or an inner loop
    // still open, hides this loop's record and makes NEXT unexpected.
    if (stack.empty() || stack.back().kind != StackRecord::For || stack.back().variable != name)
        return kNextUnexpected;
    StackRecord& rec = stack.back();
    const int64_t v = var->value;
    // The test comes before the step, so the variable keeps the value of the last pass: FOR I = 0
    // TO 2 runs with 0, 1 and 2 and leaves 2. The record is removed and the run goes on behind
    // NEXT.
    if ((rec.step > 0 && v >= rec.end) || (rec.step < 0 && v <= rec.end)) {
        stack.pop_back();
        return kOk;
    }
    // Added in 64 bits so that leaving the 32-bit range is noticed: 2147483646 with step 2 and end
    // 2147483647 gives kOverflow, with the variable unchanged.
    const int64_t next = v + rec.step;
    if (next < INT32_MIN || next > INT32_MAX)
        return kOverflow;
    var->value = static_cast<int32_t>(next);
    Show(name, *var);
    pc = rec.body;
    return kOk;
}

int StaplRun::Impl::If(const std::string& text)
{
    // The search starts behind the two letters of IF. A THEN inside a string or brackets does not
    // end the condition.
    const size_t then = FindWord(text, "THEN", 2);
    if (then == std::string::npos || Trim(text.substr(2, then - 2)).empty())
        return kSyntax;
    int32_t cond = 0;
    int rc = EvalBoolean(text.substr(2, then - 2), cond);
    if (rc != kOk)
        return rc;
    // With a false condition the rest of the statement is not looked at, so errors in it go
    // unreported.
    if (!cond)
        return kOk;
    std::string rest = Trim(text.substr(then + 4));
    if (rest.empty() || rest == ";")
        return kSyntax;
    const int keyword = LookupKeyword(rest);
    if (keyword == kwIf && program.Jam1())
        return kSyntax;
    // The statement behind THEN is not run here but left pending, with its ';' still on. It
    // carries the number of the IF, so that a declaration in it is recognised when the same
    // statement runs again.
    pending = rest;
    pendingStatement = current;
    return kOk;
}

int StaplRun::Impl::Push(const std::string& text)
{
    // The value is worked out before the stack is checked, so an error in the expression is
    // reported ahead of a full stack. Only the number is kept, not whether it was a Boolean.
    Value v;
    int rc = Eval(Body(text), v);
    if (rc != kOk)
        return rc;
    if (StackFull())
        return kOutOfMemory;
    StackRecord rec;
    rec.kind = StackRecord::Push;
    rec.value = v.v;
    stack.push_back(rec);
    return kOk;
}

int StaplRun::Impl::Pop(const std::string& text)
{
    // POP and loops share one stack, so a FOR record on top means that there is no value to take.
    if (stack.empty() || stack.back().kind != StackRecord::Push)
        return kPopUnexpected;
    const int32_t value = stack.back().value;
    const std::string body = Body(text);
    // The value goes back in as a number; 0 and 1 fit a Boolean target too.
    std::string assign = body + " = " + std::to_string(value) + ";";
    size_t i = 0;
    std::string name;
    if (!ReadName(body, i, name))
        return kSyntax;
    Symbol* sym = Find(name);
    if (!sym)
        return kUndefined;
    // A range would have the number read as bit data, and in Jam 1 its decimal digits would pass
    // as hexadecimal ones.
    if (sym->IsBoolArray() && Trim(body.substr(i)).find("..") != std::string::npos)
        return kTypeMismatch;
    int rc = Assign(assign);
    // The record goes only after the assignment has worked; a failed POP leaves the value on the
    // stack.
    if (rc == kOk)
        stack.pop_back();
    return rc;
}

int StaplRun::Impl::Print(const std::string& text)
{
    // The items are joined without separators and sent as one message at the end, so an error in a
    // later item means that nothing is printed.
    std::string line;
    for (const std::string& item : SplitArgs(Body(text))) {
        if (item.empty())
            return kSyntax;
        if (item[0] == '"') {
            if (item.size() < 2 || item.back() != '"')
                return kSyntax;
            line += item.substr(1, item.size() - 2);
        } else if (item.compare(0, 4, "CHR$") == 0) {
            int32_t code = 0;
            int rc = EvalInteger(item.substr(4), code);
            if (rc != kOk)
                return rc;
            // Codes outside 0 to 127 are replaced by 127 instead of being cut down to a byte.
            line += static_cast<char>(code < 0 || code > 127 ? 127 : code);
        } else {
            Value v;
            int rc = Eval(item, v);
            if (rc != kOk)
                return rc;
            line += std::to_string(v.v);
        }
        // A printed line holds at most 64,000 characters.
        if (line.size() > kMaxPrintLine)
            return kSyntax;
    }
    out.Message(line + "\r\n");
    return kOk;
}

int StaplRun::Impl::Export(const std::string& text)
{
    auto args = SplitArgs(Body(text));
    if (args.size() != 2 || args[0].size() < 2 || args[0][0] != '"' || args[0].back() != '"')
        return kSyntax;
    const std::string key = args[0].substr(1, args[0].size() - 2);
    Value v;
    int32_t value = 0;
    BitOperand bits;
    // The argument is tried as a number first. Only when that fails is it read as a Boolean array.
    if (Eval(args[1], v) == kOk) {
        value = v.v;
    } else {
        // A Boolean array exports as the number its bits make, element 0 lowest.
        int rc = BitOperandOf(args[1], bits);
        // Neither reading worked, so the expression is evaluated again for its own error code; the
        // array reader's code is not passed on.
        if (rc != kOk)
            return Eval(args[1], v);
        // At most 32 elements count and the rest are ignored. Elements 0 and 2 alone make 5;
        // element 31 sets the sign, hence the unsigned arithmetic.
        for (int64_t k = 0; k < std::min<int64_t>(32, bits.Length()); ++k)
            if (GetBit(*bits.bits, bits.low + k))
                value = static_cast<int32_t>(static_cast<uint32_t>(value) | (1u << k));
    }
    out.Message("Export: key = \"" + key + "\", value = " + std::to_string(value) + "\n");
    out.Export(key, value);
    return kOk;
}

// ---- Scans and the TAP ----

int StaplRun::Impl::Scan(const std::string& text, bool ir)
{
    // Two arguments shift data out, three also capture and five compare. Operands are resolved and
    // lengths checked before the TAP is moved or the user is asked, so a faulty statement shifts
    // nothing.
    auto args = SplitArgs(Body(text));
    if (args.size() < 2)
        return kSyntax;
    int32_t length = 0;
    int rc = EvalInteger(args[0], length);
    if (rc != kOk)
        return rc;
    if (length < 1 || length > kMaxArrayBytes * 8)
        return kBounds;
    BitOperand data;
    rc = BitOperandOf(args[1], data);
    if (rc != kOk)
        return rc;
    // Data longer than the scan (a literal or a range) give their first
    // elements; fewer than the scan's bits are a bounds error.
    if (data.Length() < length)
        return kBounds;
    // From here on the data range is exactly as long as the scan: for 5 bits the literal $1F,
    // which holds 8, supplies its elements 0 to 4.
    data.high = data.low + length - 1;
    const char* kind = ir ? "SIR" : "SDR";
    // The text offered to the user when the shift is done by hand, for the plain and the CAPTURE
    // form. The compare form builds its own with TDO and MASK.
    const auto plainText = [&] {
        return std::string(kind) + " " + std::to_string(length) + " TDI(" +
               TraceWords(*data.bits, data.low, length, "\r\n\t", true) + ");\r\n";
    };
    if (args.size() == 2) {
        // Taken before Ensure, so in manual operation the engine is not asked to do anything for
        // this scan.
        if (manual)
            return HandOver(text, plainText());
        if (tap.Ensure() != kOk)
            return kInternal;
        if (trace)
            out.Trace(std::string(kind) + " " + std::to_string(length) + " TDI(" +
                      TraceWords(*data.bits, data.low, length, "\n\t") + ");\n");
        ShowScanLength(ir, length);
        return tap.Scan(ir, length, *data.bits, data.low, nullptr) == kOk ? kOk : kInternal;
    }
    std::string third = args[2];
    if (third.compare(0, 8, "CAPTURE ") == 0) {
        if (args.size() != 3)
            return kSyntax;
        BitOperand target;
        rc = BitOperandOf(third.substr(8), target);
        if (rc != kOk)
            return rc;
        // A literal or a BOOL() value has no symbol, so there is no array the captured bits could
        // go into.
        if (!target.symbol)
            return kSyntax;
        if (target.symbol->kind == Symbol::ConstBoolArray)
            return kAssignConstant;
        // Unlike the data shifted out, the target has to match exactly, so that no element of it
        // stays unset.
        if (target.Length() != length)
            return kBounds;
        // Shifted by hand: what the user reads is not the program's to keep.
        if (manual)
            return HandOver(text, plainText());
        // Captured into a buffer and copied after the scan succeeds. The target may be the very
        // array being shifted out, and a failed scan leaves it unchanged.
        BitBytes captured;
        ShowScanLength(ir, length);
        if (tap.Scan(ir, length, *data.bits, data.low, &captured) != kOk)
            return kInternal;
        for (int64_t k = 0; k < length; ++k)
            SetBit(target.symbol->bits, target.low + k, GetBit(captured, k));
        return kOk;
    }
    if (third.compare(0, 8, "COMPARE ") != 0 || args.size() != 5)
        return kSyntax;
    BitOperand expected, mask;
    rc = BitOperandOf(third.substr(8), expected);
    if (rc == kOk)
        rc = BitOperandOf(args[3], mask);
    if (rc != kOk)
        return rc;
    // Literals come in whole digits and may be longer than the scan, so they are cut: for 5 bits
    // $1F goes from 8 elements to 5. An array range keeps its length and has to match the scan.
    for (BitOperand* op : {&expected, &mask})
        if (!op->symbol && op->low == 0 && op->high > length - 1)
            op->high = length - 1;
    if (expected.Length() != length || mask.Length() != length)
        return kBounds;
    Symbol* result = Find(args[4]);
    if (!result)
        return kUndefined;
    if (result->kind != Symbol::Boolean)
        return kTypeMismatch;
    // The result is shown as the compare leaves it.
    struct ShowResult {
        // The destructor runs on each way out below, the failing ones included, so no return has
        // to remember the display. It refers to args and the symbol, which both outlive it.
        Impl& run;
        const std::string& name;
        const Symbol& sym;
        ~ShowResult() { run.Show(name, sym); }
    } showResult{*this, args[4], *result};
    if (manual) {
        // Nothing is read back when the user shifts, so the program is told that the compare
        // passed.
        result->value = 1;
        return HandOver(text, std::string(kind) + " " + std::to_string(length) + " TDI(" +
                                  TraceWords(*data.bits, data.low, length, "\r\n\t", true) + ")\r\n\tTDO(" +
                                  TraceWords(*expected.bits, expected.low, length, "\r\n\t", true) + ")\r\n\tMASK(" +
                                  TraceWords(*mask.bits, mask.low, length, "\r\n\t", true) + ");\r\n");
    }
    BitBytes captured;
    ShowScanLength(ir, length);
    if (tap.Scan(ir, length, *data.bits, data.low, &captured, &expected, &mask) != kOk)
        return kInternal;
    bool pass = true;
    int64_t last = -1;
    // Stops at the first differing bit whose mask bit is set; bits with a zero mask are ignored.
    // last is then the index of that bit, or length - 1 when all agree.
    for (int64_t k = 0; k < length && pass; ++k) {
        last = k;
        if (GetBit(*mask.bits, mask.low + k) && GetBit(captured, k) != GetBit(*expected.bits, expected.low + k))
            pass = false;
    }
    // Writes the whole compare to the trace, with the bits actually read. It is a function because
    // the two modes below call it under different conditions.
    auto record = [&] {
        out.Trace(std::string(kind) + " " + std::to_string(length) + " TDI(" +
                  TraceWords(*data.bits, data.low, length, "\n\t") + ")\n\tTDO(" +
                  TraceWords(*expected.bits, expected.low, length, "\n\t") + ")\n\tMASK(" +
                  TraceWords(*mask.bits, mask.low, length, "\n\t") + ");\nActual TDO (" +
                  TraceWords(captured, 0, length, "\n") + ")\n");
    };
    // Only data scans can be polling tries, so the flag is brought up to date for them alone.
    if (!ir) {
        LoopPollFlag();
    }
    if (request.continueOnError) {
        record();
        // A polling loop's tries are expected to fail until the device is ready.
        if (!pass && !(!ir && loopPoll))
            compareFailed = true;
        // The program is told of a pass so that it carries on; the mismatch survives in
        // compareFailed.
        result->value = 1;
        return kOk;
    }
    // The position is passed counting from one: a mismatch at element 3 is reported as bit 4.
    if (live && last >= 0)
        out.CompareBit(last + 1, GetBit(*expected.bits, expected.low + last), GetBit(captured, last));
    result->value = pass ? 1 : 0;
    // In this mode only a failure is written out, and not one from a polling loop, whose repeated
    // tries would fill the trace.
    if (!pass && !(!ir && loopPoll))
        record();
    return kOk;
}

int StaplRun::Impl::ScanStop(const std::string& text, bool ir)
{
    // Moves nothing now: the named state is handed to the engine as the stop state for instruction
    // or data scans.
    TapState state;
    if (!StateByName(Body(text), state))
        return kSyntax;
    if (trace)
        out.Trace(std::string(ir ? "ENDIR\t" : "ENDDR\t") + StateName(state) + ";\n");
    tap.SetStop(ir, state);
    return kOk;
}

int StaplRun::Impl::Padding(const std::string& text, int which)
{
    auto args = SplitArgs(Body(text));
    if (args.empty() || args.size() > 2)
        return kSyntax;
    int32_t count = 0;
    int rc = EvalInteger(args[0], count);
    if (rc != kOk)
        return rc;
    if (count < 0 || count > kMaxPadding)
        return kSyntax;
    // The padding bits are optional. When given they may be longer than count, but not shorter.
    BitOperand data;
    if (args.size() == 2) {
        rc = BitOperandOf(args[1], data);
        if (rc != kOk)
            return rc;
        if (data.Length() < count)
            return kBounds;
    }
    // Kept while the fixed lengths stand in its place: a run that gives them
    // up goes on with the program's padding.
    if (request.ignoreHeaderTrailer) {
        tap.SetPadding(which, count, data.bits, data.low);
        return kOk;
    }
    if (trace) {
        std::string line = std::string(kPaddingNames[which]) + "\t" + std::to_string(count);
        // The bits are listed only if there are any: a count of zero or a missing second argument
        // gives the short line.
        line += count > 0 && data.bits ? "\tTDI (" + TraceWords(*data.bits, data.low, count, "\n\t\t\t", false, {8, true}) + ");\n"
                                       : ";\n";
        out.Trace(line);
    }
    tap.SetPadding(which, count, data.bits, data.low);
    ShowPadding(which, count);
    return kOk;
}

void StaplRun::Impl::ShowPadding(int which, int64_t count) { Show(kPaddingNames[which], std::to_string(count)); }

void StaplRun::Impl::ShowScanLength(bool ir, int64_t length)
{
    // The total that passes through the chain: a header of 3, a scan of 10 and a trailer of 1 show
    // 14.
    Show("Number Of Bits", std::to_string(tap.HeaderBits(ir) + length + tap.TrailerBits(ir)));
}

int StaplRun::Impl::State(const std::string& text)
{
    std::string body = Body(text);
    // States may be parted by commas or blanks; making both blanks leaves one rule for the loop
    // below.
    for (char& c : body)
        if (c == ',')
            c = ' ';
    // All names are read before the first move, so an unknown one further along does not leave the
    // TAP halfway down the path.
    std::vector<TapState> states;
    size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && body[i] == ' ')
            ++i;
        const size_t b = i;
        while (i < body.size() && body[i] != ' ')
            ++i;
        // Only blanks were left, as after a trailing comma, so there is no further name.
        if (i == b)
            break;
        TapState s;
        if (!StateByName(body.substr(b, i - b), s))
            return kSyntax;
        states.push_back(s);
    }
    if (states.empty())
        return kSyntax;
    std::string line = "STATE\t";
    if (manual) {
        // No state is walked, so the trace line names none.
        if (trace)
            out.Trace(line + ";\n");
        std::string names;
        for (TapState s : states)
            names += std::string(StateName(s)) + " ";
        return HandOver(text, names);
    }
    // The states are visited one after another as listed, since the path itself is what the
    // program asks for.
    for (TapState s : states) {
        if (tap.GoTo(s) != kOk)
            return kInternal;
        line += std::string(" ") + StateName(s) + " ";
    }
    if (trace)
        out.Trace(line + ";\n");
    return kOk;
}

int StaplRun::Impl::Wait(const std::string& text, bool trst)
{
    // Both states default to Run-Test/Idle, so a wait that names only its wait state still returns
    // there at the end.
    TapState waitState = TapState::RunTestIdle, endState = TapState::RunTestIdle;
    bool sawTiming = false, sawWaitState = false, sawEndState = false;
    struct Timing {
        bool cycles;
        int32_t count;
    };
    std::vector<Timing> timings;
    for (const std::string& clause : SplitArgs(Body(text))) {
        TapState s;
        if (StateByName(clause, s)) {
            if (trst)
                return kSyntax;
            // Position gives a state its meaning: before the first timing it is where to wait,
            // after a timing where to end. A second one in either place is a syntax error.
            if (!sawTiming && !sawWaitState) {
                waitState = s;
                sawWaitState = true;
            } else if (sawTiming && !sawEndState) {
                endState = s;
                sawEndState = true;
            } else {
                return kSyntax;
            }
            continue;
        }
        // The unit is the last word and everything before it is the expression: "2 * N USEC" gives
        // 2 * N and USEC.
        const size_t blank = clause.rfind(' ');
        if (blank == std::string::npos)
            return kSyntax;
        const std::string unit = clause.substr(blank + 1);
        if (unit != "CYCLES" && unit != "USEC")
            return kSyntax;
        int32_t count = 0;
        int rc = EvalInteger(clause.substr(0, blank), count);
        if (rc != kOk)
            return rc;
        if (count < 0)
            return kBounds;
        timings.push_back({unit == "CYCLES", count});
        sawTiming = true;
    }
    if (timings.empty())
        return kSyntax;
    if (manual && !trst) {
        // The last clause's operation is the one the user is offered.
        std::string operation;
        for (const Timing& t : timings)
            operation = std::string("RUNTEST\t") + StateName(waitState) + "\t" +
                        (t.cycles ? std::to_string(t.count) + "\tTCK" : "\t" + Printf("%.2E", t.count / 1e6) + "\tSEC") +
                        ";\r\n";
        if (const int rc = HandOver(text, operation); rc != kOk)
            return rc;
        // Only a named end state moves the TAP on from where the user left it.
        if (!sawEndState || endState == TapState::RunTestIdle || endState == tap.State())
            return kOk;
        if (trace)
            out.Trace(std::string("STATE\t") + StateName(endState) + ";\n");
        return tap.GoTo(endState) == kOk ? kOk : kInternal;
    }
    // The reset is asserted before the clauses are worked through, so their clocks and times pass
    // while it is held.
    if (trst && tap.Trst(true) != kOk)
        return kInternal;
    if (!trst && tap.Ensure() != kOk)
        return kInternal;
    for (const Timing& t : timings) {
        if (trace)
            out.Trace(std::string("RUNTEST\t") + StateName(waitState) + "\t" +
                      (t.cycles ? std::to_string(t.count) + "\tTCK;\n"
                                : Printf("%.2E", t.count / 1e6) + "\tSEC;\n"));
        // Under TRST the TAP is held in reset; the clocks and the time still pass there.
        const TapState where = trst ? TapState::TestLogicReset : waitState;
        if (live) {
            // The views count milliseconds while the clause gives microseconds. The division drops
            // the rest, so 2500 shows as 2 ms and 500 as 0.
            out.Pulses(t.cycles ? t.count : t.count / 1000);
            Show(t.cycles ? "CYCLES" : "DELAY",
                 t.cycles ? std::to_string(t.count) : std::to_string(t.count / 1000) + " ms");
        }
        const int done = t.cycles ? tap.WaitCycles(where, t.count) : tap.WaitUs(where, t.count);
        // Being stopped during a wait is told apart from a failing engine, so the caller gets
        // kStopped and not kInternal.
        if (done == kTapStopped)
            return kStopped;
        if (done != kOk)
            return kInternal;
    }
    if (trst)
        return tap.Trst(false) == kOk ? kOk : kInternal;
    if (endState != tap.State()) {
        if (trace)
            out.Trace(std::string("STATE\t") + StateName(endState) + ";\n");
        if (tap.GoTo(endState) != kOk)
            return kInternal;
    }
    return kOk;
}

// Gives one operation to the user instead of the TAP engine. State and certainty are passed along
// as the engine has them, and what they hold afterwards is handed back to it, so that the next
// move starts from where the user left the TAP. The result is kOk in each case.
int StaplRun::Impl::HandOver(const std::string& statement, const std::string& operation)
{
    TapState state = tap.State();
    bool known = tap.Known();
    manual->Operate(statement, operation, state, known);
    tap.Assume(state, known);
    return kOk;
}

int StaplRun::Impl::Frequency(const std::string& text)
{
    // Jam 1 has no FREQUENCY statement.
    if (program.Jam1())
        return kSyntax;
    const std::string body = Body(text);
    // FREQUENCY without a value passes zero on and writes no trace line.
    if (body.empty())
        return tap.Frequency(0) == kOk ? kOk : kBounds;
    int32_t hz = 0;
    int rc = EvalInteger(body, hz);
    if (rc != kOk)
        return rc;
    if (trace)
        out.Trace("FREQUENCY\t" + Printf("%E", hz) + "\tHz;\n");
    return tap.Frequency(hz) == kOk ? kOk : kBounds;
}

int StaplRun::Impl::Vmap(const std::string& text)
{
    auto names = SplitArgs(Body(text));
    if (names.empty() || names.size() > 256)
        return kSyntax;
    // The names a VMAP may give, each taken by one name at most: the JTAG
    // lines in their two spellings, the suite's own pins, and the passive
    // serial lines (which no cable of this engine drives). A row's signal is
    // its name without the stars.
    static const char* const rows[] = {"**TCK**", "**TMS**", "**TDI**", "**TDO**", "TCK",     "TMS",
                                       "TDI",     "TDO",     "DCLK",    "NCONFIG", "DATA",    "CONF_DONE",
                                       "NSTATUS", "**TRST**", "TRST",   "QOREN",   "CABLEEN"};
    bool taken[std::size(rows)] = {};
    // Each VMAP replaces the whole map; it does not add to the one before.
    vectorSignals.clear();
    for (const std::string& n : names) {
        // Three characters are the least a quoted name can have, so an empty pair of quotes is
        // refused.
        if (n.size() < 3 || n.front() != '"' || n.back() != '"')
            return kSyntax;
        std::string name;
        // Only a to z are raised, without the locale-dependent library call, because the rows are
        // plain ASCII.
        for (char c : n.substr(1, n.size() - 2))
            name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        std::size_t row = 0;
        // Rows already taken are skipped, so the same name given twice runs off the table and is
        // refused. "TCK" and "**TCK**" are separate rows and may both appear.
        while (row < std::size(rows) && (taken[row] || name != rows[row]))
            ++row;
        if (row == std::size(rows)) {
            vectorSignals.clear();
            return kVectorSignal;
        }
        taken[row] = true;
        std::string signal;
        for (char c : name)
            if (c != '*')
                signal += c;
        vectorSignals.push_back(signal);
    }
    // The first signal named is the vector's highest element.
    std::reverse(vectorSignals.begin(), vectorSignals.end());
    return kOk;
}

int StaplRun::Impl::Vector(const std::string& text)
{
    auto args = SplitArgs(Body(text));
    if (args.size() < 2)
        return kSyntax;
    const bool capture = args.size() == 3 && args[2].compare(0, 8, "CAPTURE ") == 0;
    const bool compare = args.size() == 5 && args[2].compare(0, 8, "COMPARE ") == 0;
    if (args.size() != 2 && !capture && !compare)
        return kSyntax;
    // Operands may hold more bits than there are signals; only the first n elements are used.
    const int64_t n = static_cast<int64_t>(vectorSignals.size());
    // Two operands, each holding a bit for every signal mapped.
    const auto operands = [&](const std::string& a, const std::string& b, BitOperand& x, BitOperand& y) {
        int rc = BitOperandOf(a, x, true);
        if (rc == kOk)
            rc = BitOperandOf(b, y, true);
        if (rc == kOk && (x.Length() < n || y.Length() < n))
            rc = kBounds;
        return rc;
    };
    // Element i of both belongs to vectorSignals[i]: dir says whether the signal is driven, data
    // gives its level. Trst gets the negated level, since the line is active low: a driven 0
    // asserts the reset.
    BitOperand dir, data;
    int rc = operands(args[0], args[1], dir, data);
    if (rc != kOk)
        return rc;
    Symbol* result = nullptr;
    if (capture) {
        // The target and the compare operands are checked although such a vector is refused
        // further down while signals are mapped, so mistakes in the statement itself are reported
        // first.
        BitOperand target;
        rc = BitOperandOf(args[2].substr(8), target, true);
        if (rc != kOk)
            return rc;
        if (!target.symbol)
            return kSyntax;
        if (target.Length() < n)
            return kBounds;
    } else if (compare) {
        BitOperand expected, mask;
        rc = operands(args[2].substr(8), args[3], expected, mask);
        if (rc != kOk)
            return rc;
        result = Find(args[4]);
        if (!result)
            return kUndefined;
        if (result->kind != Symbol::Boolean)
            return kTypeMismatch;
    }
    // With no signal mapped there is nothing to drive or read.
    if (n == 0) {
        // With nothing to compare the result counts as a match.
        if (result) {
            result->value = 1;
            Show(args[4], *result);
        }
        return kOk;
    }
    // The signals' levels cannot be read back through the cable.
    if (capture || compare || !request.applyVectors)
        return kInternal;
    // The passive serial lines have no line on the cable: a vector over them
    // cannot be applied.
    for (const std::string& signal : vectorSignals)
        if (signal == "DCLK" || signal == "NCONFIG" || signal == "DATA" || signal == "CONF_DONE" ||
            signal == "NSTATUS")
            return kInternal;
    // Levels on TMS, TDI and TCK alone move no TAP: the next operation
    // drives them itself. TRST acts at once.
    for (int64_t i = 0; i < n; ++i)
        if (vectorSignals[static_cast<size_t>(i)] == "TRST" && GetBit(*dir.bits, dir.low + i) &&
            tap.Trst(!GetBit(*data.bits, data.low + i)) != kOk)
            return kInternal;
    return kOk;
}

} // namespace stapl
