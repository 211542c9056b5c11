// The expression evaluator: a recursive-descent parser that computes as it
// parses. Arithmetic is checked 32-bit; nesting is bounded so that a hostile
// expression cannot exhaust the stack.

#include <cctype>
#include <climits>
#include <cstring>

#include "staplrunner/StaplRunImpl.h"

namespace stapl {

namespace {

// Expr and Nested share this bound through m_depth: each open parenthesis, prefix operator, index
// or right operand adds one while it is being parsed. 999 parentheses around a number pass, 1000
// fail with kSyntax. A long flat chain such as 1+1+1 does not add up, as each right operand gives
// its level back.
constexpr int kMaxNesting = 1000;

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// kTypeEither is the type of the literals 0 and 1, which fit both an integer and a Boolean place.
bool IsInt(const Value& v) { return v.type == kTypeInteger || v.type == kTypeEither; }
bool IsBool(const Value& v) { return v.type == kTypeBoolean || v.type == kTypeEither; }

// Narrows without a check: callers test the range first or want the low 32 bits. The zeros after
// the type say that the value has no origin for CEIL or FLOOR to use.
Value Int(int64_t v) { return Value{static_cast<int32_t>(v), kTypeInteger, 0, 0, 0}; }
Value Bool(bool b) { return Value{b ? 1 : 0, kTypeBoolean, 0, 0, 0}; }

class Parser {
public:
    Parser(StaplRun::Impl& run, const std::string& text) : m_run(run), m_s(text) {}

    // The whole text must be used up: "1 2" parses its first number and then fails with kSyntax.
    int Parse(Value& out)
    {
        int rc = Expr(1, out);
        if (rc == kOk) {
            Blanks();
            if (m_i != m_s.size())
                rc = kSyntax;
        }
        return rc;
    }

private:
    void Blanks()
    {
        // Control characters, the space and 127 all count as blanks. The unsigned cast keeps bytes
        // from 128 up from comparing as negative and being skipped.
        while (m_i < m_s.size() && (static_cast<unsigned char>(m_s[m_i]) <= ' ' || m_s[m_i] == 127))
            ++m_i;
    }
    // Moves past op only on a match, though blanks before it are skipped either way. At the end of
    // the text compare sees an empty piece, so the answer is false.
    bool Accept(const char* op)
    {
        Blanks();
        const size_t n = std::char_traits<char>::length(op);
        if (m_s.compare(m_i, n, op) != 0)
            return false;
        // Single-character operators must not be the start of a two-character one.
        if (n == 1 && m_i + 1 < m_s.size()) {
            // Keeps the prefix "!" from taking the first half of "!=".
            const char c = m_s[m_i], d = m_s[m_i + 1];
            if ((c == '&' && d == '&') || (c == '|' && d == '|') || (c == '=' && d == '=') ||
                (c == '!' && d == '=') || (c == '<' && (d == '=' || d == '<')) ||
                (c == '>' && (d == '=' || d == '>')) || (c == '.' && d == '.'))
                return false;
        }
        if (std::isalpha(static_cast<unsigned char>(op[0])) && m_i + n < m_s.size() && IsIdentChar(m_s[m_i + n]))
            return false;
        m_i += n;
        return true;
    }
    // Gives an empty string, with only blanks skipped, when the next character is not a letter.
    std::string Word()
    {
        Blanks();
        size_t b = m_i;
        if (m_i < m_s.size() && std::isalpha(static_cast<unsigned char>(m_s[m_i])))
            while (m_i < m_s.size() && IsIdentChar(m_s[m_i]))
                ++m_i;
        return m_s.substr(b, m_i - b);
    }

    // Binary operators by level, loosest first.
    static int Level(const std::string& op)
    {
        if (op == "||" || op == "OR") return 1;
        if (op == "&&" || op == "AND") return 2;
        if (op == "|") return 3;
        if (op == "^") return 4;
        if (op == "&") return 5;
        if (op == "==" || op == "!=") return 6;
        if (op == "<" || op == ">" || op == "<=" || op == ">=") return 7;
        if (op == "<<" || op == ">>") return 8;
        if (op == "+" || op == "-") return 9;
        if (op == "*" || op == "/" || op == "%") return 10;
        // Expr's levels start at 1, so 0 ends its loop.
        return 0;
    }
    // Does not step over the operator: Expr does that once it knows the level is its to take, and
    // otherwise an outer Expr finds the operator still there.
    std::string PeekOperator()
    {
        Blanks();
        // Most operands are followed by no operator: their next character
        // starts none.
        if (m_i >= m_s.size() || !std::strchr("|&=!<>^+-*/%OA", m_s[m_i]) || m_s[m_i] == '\0')
            return "";
        // Two-character operators come first; otherwise "<=" would be read as "<" with a stray "="
        // after it.
        static const char* const ops[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>", "|", "^", "&",
                                          "<",  ">",  "+",  "-",  "*",  "/",  "%"};
        for (const char* op : ops)
            if (m_s.compare(m_i, std::char_traits<char>::length(op), op) == 0)
                return op;
        // The character after the word must not continue a name, so ORB is not OR followed by B.
        for (const char* w : {"OR", "AND"}) {
            const size_t n = std::char_traits<char>::length(w);
            if (m_s.compare(m_i, n, w) == 0 && (m_i + n >= m_s.size() || !IsIdentChar(m_s[m_i + n])))
                return w;
        }
        return "";
    }

    // Precedence climbing: takes operators of minLevel or tighter and leaves looser ones to the
    // caller. In 2+3*4 the right side of "+" is parsed at level 10, takes "*" and gives 12, so the
    // sum is 14. Asking for level + 1 on the right makes equal levels group from the left: 10-3-2
    // is 7-2 = 5.
    int Expr(int minLevel, Value& out)
    {
        if (++m_depth > kMaxNesting)
            return kSyntax;
        int rc = Unary(out);
        while (rc == kOk) {
            const std::string op = PeekOperator();
            const int level = Level(op);
            if (level == 0 || level < minLevel)
                break;
            m_i += op.size();
            Value right;
            rc = Expr(level + 1, right);
            if (rc == kOk)
                rc = Apply(op, out, right, out);
        }
        --m_depth;
        return rc;
    }

    // Expr passes the same object as l and out, so l must be fully read before out is written.
    // Both operands are already computed here, so AND and OR do not short-circuit: an error in the
    // right operand counts even when the left one settles the answer.
    int Apply(const std::string& op, const Value& l, const Value& r, Value& out)
    {
        if (op == "OR" || op == "||" || op == "AND" || op == "&&") {
            if (!IsBool(l) || !IsBool(r))
                return kTypeMismatch;
            out = Bool(op[0] == 'O' || op[0] == '|' ? (l.v || r.v) : (l.v && r.v));
            return kOk;
        }
        if (op == "==" || op == "!=") {
            bool equal;
            if (IsInt(l) && IsInt(r))
                equal = l.v == r.v;
            else if (IsBool(l) && IsBool(r))
                equal = (l.v != 0) == (r.v != 0);
            else
                return kTypeMismatch;
            out = Bool(op == "==" ? equal : !equal);
            return kOk;
        }
        // Everything below needs integers, the bitwise operators too: "&" between two Boolean
        // variables is a type mismatch.
        if (!IsInt(l) || !IsInt(r))
            return kTypeMismatch;
        // In 64 bits no sum, difference or product of two 32-bit values can overflow, so the range
        // is checked once afterwards. Shift counts are taken modulo 32 and a left shift drops its
        // high bits: 1 << 33 gives 2.
        const int64_t a = l.v, b = r.v;
        int64_t v = 0;
        if (op == "+") v = a + b;
        else if (op == "-") v = a - b;
        else if (op == "*") v = a * b;
        else if (op == "/" || op == "%") {
            if (b == 0)
                return kDivideByZero;
            v = op == "/" ? a / b : a % b;
            if (op == "/") {
                // Only -2147483648 / -1 gets here, with 2147483648.
                if (v > INT32_MAX)
                    return kOverflow;
                // The quotient carries its dividend and divisor, so that CEIL and FLOOR can later
                // see whether it was exact.
                out = Value{static_cast<int32_t>(v), kTypeInteger, '/', a, b};
                return kOk;
            }
            // INT_MIN % -1 is 0 in 64 bits, but the 32-bit division it stands for overflows.
            if (a == INT32_MIN && b == -1)
                return kOverflow;
        } else if (op == "&") v = a & b;
        else if (op == "|") v = a | b;
        else if (op == "^") v = a ^ b;
        else if (op == "<<") v = static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31));
        else if (op == ">>") v = static_cast<int32_t>(a) >> (b & 31);
        else {
            out = Bool(op == "<" ? a < b : op == ">" ? a > b : op == "<=" ? a <= b : a >= b);
            return kOk;
        }
        // Catches "+", "-" and "*"; the other results already fit in 32 bits.
        if (v < INT32_MIN || v > INT32_MAX)
            return kOverflow;
        out = Int(v);
        return kOk;
    }

    // Prefix operators bind tighter than any binary one, so -7/2 is (-7)/2. "+" returns its
    // operand untouched, type and origin included, while "-" makes a plain integer: -1 no longer
    // passes as a Boolean.
    int Unary(Value& out)
    {
        if (Accept("+"))
            return Nested(out, [&](Value&) { return kOk; });
        if (Accept("-"))
            return Nested(out, [&](Value& v) {
                if (!IsInt(v)) return static_cast<int>(kTypeMismatch);
                // In 32 bits: -2147483648 is written as the negated number
                // 2147483648, which reads as itself.
                v = Int(-static_cast<int64_t>(v.v));
                return static_cast<int>(kOk);
            });
        if (Accept("!"))
            return Nested(out, [&](Value& v) {
                if (!IsBool(v)) return static_cast<int>(kTypeMismatch);
                v = Bool(v.v == 0);
                return static_cast<int>(kOk);
            });
        if (Accept("~"))
            return Nested(out, [&](Value& v) {
                if (!IsInt(v)) return static_cast<int>(kTypeMismatch);
                v = Int(~v.v);
                return static_cast<int>(kOk);
            });
        return Primary(out);
    }
    // Parses the operand first and applies the operator on the way back, so the innermost acts
    // first: -~5 is -(-6) = 6. An operand's error skips apply.
    template <class F>
    int Nested(Value& out, F apply)
    {
        if (++m_depth > kMaxNesting)
            return kSyntax;
        int rc = Unary(out);
        --m_depth;
        return rc == kOk ? apply(out) : rc;
    }

    int Primary(Value& out)
    {
        Blanks();
        if (m_i >= m_s.size())
            return kSyntax;
        const char c = m_s[m_i];
        // The inner value comes back as it is, so parentheses lose neither the origin of a
        // quotient nor the double type of a literal 0 or 1.
        if (c == '(') {
            ++m_i;
            int rc = Expr(1, out);
            if (rc == kOk && !Accept(")"))
                rc = kSyntax;
            return rc;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t b = m_i;
            while (m_i < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_i])))
                ++m_i;
            // Digits that run on into a letter or underscore are a name: 3A is looked up as a
            // symbol, not read as 3.
            if (m_i < m_s.size() && (std::isalpha(static_cast<unsigned char>(m_s[m_i])) || m_s[m_i] == '_')) {
                while (m_i < m_s.size() && IsIdentChar(m_s[m_i]))
                    ++m_i;
                return Name(m_s.substr(b, m_i - b), out);
            }
            int32_t v = 0;
            // The result needs no check, since the loop above has let only digits through, at
            // least one.
            DecimalValue(std::string_view(m_s).substr(b, m_i - b), v);
            out = Value{v, v == 0 || v == 1 ? kTypeEither : kTypeInteger, 0, 0, 0};
            return kOk;
        }
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return kSyntax;
        const std::string word = Word();
        // These words are tested before any symbol lookup, so a variable of the same name cannot
        // be read in an expression.
        if (word == "ABS" || word == "LOG2" || word == "SQRT" || word == "CEIL" || word == "FLOOR")
            return Function(word, out);
        if (word == "INT")
            return IntOf(out);
        return Name(word, out);
    }

    // Takes one integer in parentheses. LOG2 and SQRT round to an integer but keep their argument
    // as origin, which CEIL and FLOOR use to correct the rounding. That works only directly: after
    // further arithmetic or a stay in a variable the origin is gone.
    int Function(const std::string& f, Value& out)
    {
        if (!Accept("("))
            return kSyntax;
        Value x;
        int rc = Expr(1, x);
        if (rc != kOk)
            return rc;
        if (!Accept(")"))
            return kSyntax;
        if (!IsInt(x))
            return kTypeMismatch;
        const int64_t v = x.v;
        if (f == "ABS") {
            // 2147483648 has no 32-bit form.
            if (v == INT32_MIN)
                return kOverflow;
            out = Int(v < 0 ? -v : v);
        } else if (f == "LOG2") {
            if (v < 1)
                return kOverflow;
            // Rounds up, to the smallest n with 2^n >= v: LOG2(5) is 3, LOG2(8) is 3 and LOG2(1)
            // is 0.
            int n = 0;
            while ((int64_t{1} << n) < v)
                ++n;
            out = Value{n, kTypeInteger, 'L', v, 0};
        } else if (f == "SQRT") {
            if (v < 0)
                return kOverflow;
            // Rounds down: SQRT(10) is 3. The squares are 64-bit, so the last test cannot overflow
            // even for the largest argument.
            int64_t r = 0;
            while ((r + 1) * (r + 1) <= v)
                ++r;
            out = Value{static_cast<int32_t>(r), kTypeInteger, 'S', v, 0};
        } else if (f == "CEIL") {
            // A quotient is truncated toward zero: only a positive one with
            // a remainder lies below its ceiling.
            int64_t r = v;
            // CEIL(7/2): r = 3, 3*2 differs from 7 and the signs agree, so 4. CEIL(SQRT(10)): 3*3
            // < 10, so 4. A LOG2 result is already rounded up and stays.
            if ((x.origin == '/' && r * x.b != x.a && (x.a < 0) == (x.b < 0)) || (x.origin == 'S' && r * r < x.a))
                ++r;
            if (r > INT32_MAX)
                return kOverflow;
            out = Int(r);
        } else { // FLOOR
            // ...and only a negative one lies above its floor.
            int64_t r = v;
            // FLOOR(-7/2): r = -3, -3*2 differs from -7 and the signs differ, so -4.
            // FLOOR(LOG2(5)): 2^3 is not 5, so 2. A SQRT result is already rounded down and stays.
            if ((x.origin == 'L' && (int64_t{1} << r) != x.a) || (x.origin == '/' && r * x.b != x.a && (x.a < 0) != (x.b < 0)))
                --r;
            out = Int(r);
        }
        return kOk;
    }

    // INT( bits ): a binary or hexadecimal literal, a Boolean array slice or
    // whole array as an integer, or an expression.
    int IntOf(Value& out)
    {
        if (!Accept("("))
            return kSyntax;
        Blanks();
        if (m_i < m_s.size() && (m_s[m_i] == '#' || m_s[m_i] == '$')) {
            const bool hex = m_s[m_i++] == '$';
            Blanks();
            size_t b = m_i;
            // Unsigned, so that long literals wrap and keep their low 32 bits. $FFFFFFFF becomes
            // -1 and #101 becomes 5.
            uint32_t v = 0;
            while (m_i < m_s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(m_s[m_i]))
                                            : (m_s[m_i] == '0' || m_s[m_i] == '1'))) {
                const char d = m_s[m_i++];
                v = hex ? v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(d))
                                                             ? d - '0'
                                                             : std::toupper(d) - 'A' + 10)
                        : v * 2 + static_cast<uint32_t>(d - '0');
            }
            if (m_i == b || (m_i < m_s.size() && IsIdentChar(m_s[m_i])))
                return kSyntax;
            out = Int(static_cast<int32_t>(v));
        } else {
            // The name is read only to look ahead; if no slice follows, the position goes back
            // here and the text is parsed as an expression.
            const size_t save = m_i;
            const std::string name = Word();
            Symbol* sym = name.empty() ? nullptr : m_run.Find(name);
            Blanks();
            size_t close = m_s.find(']', m_i);
            // A slice has ".." before the first "]", a whole array has empty brackets. A single
            // element such as a[3] is neither and goes the expression way.
            const bool bits = sym && sym->IsArray() && m_i < m_s.size() && m_s[m_i] == '[' &&
                              close != std::string::npos &&
                              (m_s.find("..", m_i) < close || Trim(m_s.substr(m_i + 1, close - m_i - 1)).empty());
            // Only a BOOLEAN array's bits make an integer.
            if (bits && !sym->IsBoolArray())
                return kTypeMismatch;
            if (bits) {
                int64_t low = 0, high = 0;
                const std::string inside = m_s.substr(m_i + 1, close - m_i - 1);
                const size_t dots = inside.find("..");
                // A bad range is refused here, before any element is read.
                int rc = m_run.RangeOf(*sym, inside, low, high);
                if (rc != kOk)
                    return rc;
                // The element at the second index is bit 0.
                int64_t from = high, to = low;
                if (dots != std::string::npos) {
                    // The ends are read again in their written order, which sets the direction:
                    // with only element 0 set, a[3..0] gives 1 and a[0..3] gives 8.
                    int32_t first = 0, second = 0;
                    m_run.EvalInteger(inside.substr(0, dots), first);
                    m_run.EvalInteger(inside.substr(dots + 2), second);
                    from = second;
                    to = first;
                } else {
                    // Empty brackets: element 0 is bit 0, counting upwards.
                    from = 0;
                    to = sym->count - 1;
                }
                const int64_t dir = to >= from ? 1 : -1;
                uint32_t v = 0;
                // At most 32 elements are taken; those further from the bit 0 end are left out.
                for (int64_t k = 0, e = from; k < 32; ++k, e += dir) {
                    if (GetBit(sym->bits, e))
                        v |= 1u << k;
                    if (e == to)
                        break;
                }
                m_i = close + 1;
                out = Int(static_cast<int32_t>(v));
            } else {
                m_i = save;
                int rc = Expr(1, out);
                if (rc != kOk)
                    return rc;
                // Makes a plain integer: a Boolean becomes 0 or 1, and a quotient loses its
                // origin, so CEIL(INT(7/2)) is 3.
                out = Int(out.v);
            }
        }
        return Accept(")") ? kOk : kSyntax;
    }

    // Reads a variable or one array element. An array name without an index is a syntax error
    // here; whole arrays and slices are taken only by INT. An integer variable holding 1 stays an
    // integer and, unlike the literal 1, does not pass as a Boolean.
    int Name(const std::string& name, Value& out)
    {
        Symbol* sym = m_run.Find(name);
        if (!sym)
            return kUndefined;
        if (!sym->IsArray()) {
            if (sym->kind == Symbol::Boolean)
                out = Bool(sym->value != 0);
            else
                out = Int(sym->value);
            return kOk;
        }
        if (!Accept("["))
            return kSyntax;
        Value index;
        int rc = Expr(1, index);
        if (rc != kOk)
            return rc;
        if (!Accept("]"))
            return kSyntax;
        if (!IsInt(index))
            return kTypeMismatch;
        // Must come before either read below, which uses the index as it is.
        if (index.v < 0 || index.v >= sym->count)
            return kBounds;
        if (sym->IsBoolArray())
            out = Bool(GetBit(sym->bits, index.v));
        else
            out = Int(sym->ints[static_cast<size_t>(index.v)]);
        return kOk;
    }

    StaplRun::Impl& m_run;
    // A reference, not a copy: the text must outlive the parser.
    const std::string& m_s;
    size_t m_i = 0;
    int m_depth = 0;
};

} // namespace

// Wraps modulo 2^32 instead of failing: 4294967295 gives -1. With an empty text or a character
// that is not a digit it returns false and leaves value alone.
bool DecimalValue(std::string_view digits, int32_t& value)
{
    if (digits.empty())
        return false;
    uint32_t v = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    value = static_cast<int32_t>(v);
    return true;
}

// Each call has its own parser, with its own position and nesting count, so IntOf can evaluate
// slice ends while an outer parse is under way.
int StaplRun::Impl::Eval(const std::string& text, Value& result)
{
    Parser parser(*this, text);
    return parser.Parse(result);
}

// value is written only on success. The literals 0 and 1 count as integers, a comparison's result
// does not.
int StaplRun::Impl::EvalInteger(const std::string& text, int32_t& value)
{
    Value v;
    int rc = Eval(text, v);
    if (rc != kOk)
        return rc;
    if (!IsInt(v))
        return kTypeMismatch;
    value = v.v;
    return kOk;
}

int StaplRun::Impl::EvalBoolean(const std::string& text, int32_t& value)
{
    Value v;
    int rc = Eval(text, v);
    if (rc != kOk)
        return rc;
    if (!IsBool(v))
        return kTypeMismatch;
    // Always stored as 0 or 1; on an error value keeps what it had.
    value = v.v != 0;
    return kOk;
}

} // namespace stapl
