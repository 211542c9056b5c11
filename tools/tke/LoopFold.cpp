#include "tools/tke/LoopFold.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "tools/tke/SvfToTke.h"

namespace tke {

namespace {

struct Statement {
    std::string raw;                 // as written, with the comments before it
    std::vector<std::string> tokens; // parentheses alone, a value's text as one token
    bool sir = false;
    std::string sirValue;
};

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> Tokens(const std::string& code)
{
    std::vector<std::string> out;
    std::string word;
    bool inValue = false;
    auto flush = [&] {
        if (!word.empty())
            out.push_back(word);
        word.clear();
    };
    for (char c : code) {
        if (c == '(' && !inValue) {
            flush();
            out.emplace_back("(");
            inValue = true;
        } else if (c == ')' && inValue) {
            flush();
            out.emplace_back(")");
            inValue = false;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (!inValue)
                flush();
        } else {
            word += inValue ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        }
    }
    flush();
    return out;
}

// The statements up to each ";" outside comments; what follows the last
// one is the tail.
std::vector<Statement> Split(const std::string& svf, std::string& tail)
{
    std::vector<Statement> out;
    std::string raw, code;
    for (size_t i = 0; i < svf.size(); ++i) {
        const char c = svf[i];
        if (c == '!' || (c == '/' && i + 1 < svf.size() && svf[i + 1] == '/')) {
            const size_t end = svf.find('\n', i);
            const size_t stop = end == std::string::npos ? svf.size() : end;
            raw.append(svf, i, stop - i);
            i = stop - 1;
            continue;
        }
        raw += c;
        if (c != ';') {
            code += c;
            continue;
        }
        Statement s;
        s.raw = raw;
        s.tokens = Tokens(code);
        if (!s.tokens.empty() && Upper(s.tokens[0]) == "SIR") {
            s.sir = true;
            for (size_t t = 0; t + 1 < s.tokens.size(); ++t)
                if (s.tokens[t] == "(") {
                    s.sirValue = s.tokens[t + 1];
                    break;
                }
        }
        out.push_back(std::move(s));
        raw.clear();
        code.clear();
    }
    tail = raw;
    return out;
}

// Positions (token indexes) of the TDI and TDO values of an SDR statement.
bool ValuePosition(const Statement& s, size_t t)
{
    if (s.tokens.empty() || Upper(s.tokens[0]) != "SDR" || t < 2 || s.tokens[t - 1] != "(")
        return false;
    const std::string field = Upper(s.tokens[t - 2]);
    return field == "TDI" || field == "TDO";
}

// The converters write a scan of more bits in pieces, and a piece can
// neither vary nor shift.
constexpr long long kRowLimit = kDefaultRowLimit;

long long LengthOf(const Statement& s)
{
    if (s.tokens.size() < 2)
        return -1;
    char* end = nullptr;
    const long long n = std::strtoll(s.tokens[1].c_str(), &end, 10);
    return end == s.tokens[1].c_str() || *end != '\0' ? -1 : n;
}

// Whether b has a's shape; the token positions whose values differ go to
// `varying` (kept sorted).
bool SameShape(const Statement& a, const Statement& b, std::vector<size_t>& varying)
{
    if (a.tokens.size() != b.tokens.size())
        return false;
    for (size_t t = 0; t < a.tokens.size(); ++t) {
        if (a.tokens[t] == b.tokens[t])
            continue;
        if (!ValuePosition(a, t) || LengthOf(a) > kRowLimit)
            return false;
        bool known = false;
        for (size_t v : varying)
            known = known || v == t;
        if (!known)
            varying.push_back(t);
    }
    std::sort(varying.begin(), varying.end());
    return true;
}

// The field name before a value token.
std::string FieldOf(const Statement& s, size_t t)
{
    return Upper(s.tokens[t - 2]);
}

// The n bits of a hexadecimal value, bit 0 first; digits above n are
// dropped, as the converter drops them.
std::vector<bool> ValueBits(const std::string& hex, size_t n)
{
    std::vector<bool> bits(n, false);
    size_t i = 0;
    for (auto it = hex.rbegin(); it != hex.rend() && i < n; ++it) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*it)));
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            continue;
        for (int b = 0; b < 4 && i < n; ++b, ++i)
            bits[i] = (d >> b) & 1;
    }
    return bits;
}

// `bits` moved one place towards the high end (left) or the low end, with
// a 0 coming in.
std::vector<bool> Moved(std::vector<bool> bits, bool left)
{
    if (bits.empty())
        return bits;
    if (left) {
        bits.pop_back();
        bits.insert(bits.begin(), false);
    } else {
        bits.erase(bits.begin());
        bits.push_back(false);
    }
    return bits;
}

enum class Shift { None, Left, Right };

// Whether an SDR's TDI and TDO move one bit per pass in one direction, as
// a walking bit does. The player moves all of the scan's TDI and TDO, so
// every one present must move (an all-zero one does), and the TDI must be
// written in the statement rather than remembered.
Shift ShiftOf(const std::vector<const Statement*>& passes, const std::vector<size_t>& varying)
{
    const Statement& first = *passes[0];
    if (varying.empty() || first.tokens.size() < 2)
        return Shift::None;
    const long long n = LengthOf(first);
    if (n < 2 || n > kRowLimit)
        return Shift::None;
    std::vector<size_t> values;
    bool tdi = false;
    for (size_t t = 0; t < first.tokens.size(); ++t)
        if (ValuePosition(first, t)) {
            values.push_back(t);
            tdi = tdi || FieldOf(first, t) == "TDI";
        }
    if (!tdi)
        return Shift::None;
    for (Shift dir : {Shift::Left, Shift::Right}) {
        bool all = true;
        for (size_t p = 0; p + 1 < passes.size() && all; ++p)
            for (size_t t : values) {
                const std::vector<bool> a = ValueBits(passes[p]->tokens[t], static_cast<size_t>(n));
                if (Moved(a, dir == Shift::Left) != ValueBits(passes[p + 1]->tokens[t], static_cast<size_t>(n))) {
                    all = false;
                    break;
                }
            }
        if (all)
            return dir;
    }
    return Shift::None;
}

} // namespace

bool FoldLoops(const std::string& svf, std::string& folded)
{
    std::string tail;
    const std::vector<Statement> st = Split(svf, tail);
    const size_t n = st.size();
    std::string out;
    bool any = false;
    int pattern = 0;
    size_t i = 0;
    while (i < n) {
        if (!st[i].sir) {
            out += st[i++].raw;
            continue;
        }
        // The occurrence: from this SIR to the next SIR of the same value,
        // with at most seven instructions.
        size_t end = i + 1, sirs = 1;
        while (end < n && !(st[end].sir && st[end].sirValue == st[i].sirValue) && sirs <= 7)
            sirs += st[end++].sir;
        const size_t length = end - i;
        if (end >= n || sirs > 7) {
            out += st[i++].raw;
            continue;
        }
        // Passes that have the first one's shape.
        std::vector<std::vector<size_t>> varying(length);
        size_t passes = 1;
        while (i + (passes + 1) * length <= n) {
            std::vector<std::vector<size_t>> trial = varying;
            bool same = true;
            for (size_t k = 0; k < length && same; ++k)
                same = SameShape(st[i + k], st[i + passes * length + k], trial[k]);
            if (!same)
                break;
            varying = std::move(trial);
            ++passes;
        }
        if (passes < 3) {
            out += st[i++].raw;
            continue;
        }
        // Scans whose data walk from pass to pass are shifted by the
        // player instead of listing their values.
        std::vector<Shift> shift(length, Shift::None);
        for (size_t k = 0; k < length; ++k) {
            std::vector<const Statement*> each;
            for (size_t p = 0; p < passes; ++p)
                each.push_back(&st[i + p * length + k]);
            shift[k] = ShiftOf(each, varying[k]);
            if (shift[k] != Shift::None)
                varying[k].clear();
        }
        any = true;
        out += "\n! Begin Pattern " + std::to_string(++pattern) + "\n\n";
        out += "REPEAT " + std::to_string(passes) + ";\n";
        for (size_t k = 0; k < length; ++k) {
            const Statement& s = st[i + k];
            std::string line;
            for (size_t t = 0; t < s.tokens.size(); ++t) {
                bool var = false;
                for (size_t v : varying[k])
                    var = var || v == t;
                std::string token = var ? std::string("VAR") : s.tokens[t];
                if (shift[k] != Shift::None && ValuePosition(s, t))
                    token = (shift[k] == Shift::Left ? "SHL 1 ) ( " : "SHR 1 ) ( ") + token;
                line += (line.empty() ? "" : " ") + token;
            }
            out += line + ";\n";
        }
        out += "ENDLOOP;\n";
        // The values of each pass, TDI before TDO in each SDR, as the
        // converter lists the varying fields.
        for (size_t p = 0; p < passes; ++p)
            for (size_t k = 0; k < length; ++k) {
                const Statement& s = st[i + p * length + k];
                for (const char* field : {"TDI", "TDO"})
                    for (size_t v : varying[k])
                        if (FieldOf(st[i + k], v) == field)
                            out += "(" + s.tokens[v] + ");\n";
            }
        out += "\n! End Pattern " + std::to_string(pattern) + "\n\n";
        i += passes * length;
    }
    if (!any)
        return false;
    folded = out + tail;
    return true;
}

} // namespace tke
