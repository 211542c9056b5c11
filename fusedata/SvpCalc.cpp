/*
 * Evaluates text expressions to integers, floats or bit streams, taking operands from data fields,
 * tokens and literals. The entry points pass the text on to Solve, which cuts it at parentheses
 * and unary operators and gives plain stretches to SolveChain; both read operands and apply
 * operators by the numeric code from OperatorCode and ReadOperator. Binary operators have no
 * precedence, so position and grouping decide the order. Inner functions return a negative code,
 * which the entry points hand to Fail to record. Reading field rows can advance them, so
 * evaluation order matters. A last function turns a row back into expression text.
 */
#include "fusedata/SvpCalc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <numeric>
#include <system_error>
#include <type_traits>

#include "base/Blanks.h"

// Names that still resolve when no data set holds them: MaskField then makes a field on demand.
// The match is exact, case included, and a name has room for 29 characters and its terminator.
const char SvpMaskFieldNames[7][30] = {
    "Usercode_MASK", "FuseArray_MASK", "EFuseArray_MASK", "ID_MASK",
    "FuseArray_MASK_TDO", "FuseArray_MASK_TDI", "FuseArray_DMASK",
};

// A bit-stream value while an expression is evaluated: bytes most
// significant first, and the width in bits.
struct SvpCalc::BitValue {
    // The byte count and the width can disagree. Logic, shifts and arithmetic work on the whole
    // bytes; joining, repeating and text output go by the width.
    std::vector<uint8_t> bytes;
    int32_t width = 0;
};

namespace {

using BitValue = SvpCalc::BitValue;
constexpr std::size_t npos = std::string_view::npos;
constexpr const char kOperators[] = "+-*/%&|!<>~,^@$";

using bkit::Trim;

bool IsOperatorChar(char c)
{
    // strchr also finds the terminating zero of the set, so a zero character has to be ruled out
    // first.
    return c != '\0' && std::strchr(kOperators, c) != nullptr;
}

uint16_t OperatorCode(char c)
{
    // Codes 5 and 6 are absent here because they stand for the two-character "<<" and ">>", which
    // ReadOperator recognises.
    switch (c) {
    case '&': return 1;
    case '|': return 2;
    case '!': return 3;
    case '~': return 4;
    case '+': return 7;
    case '-': return 8;
    case '/': return 9;
    case '*': return 10;
    case '%': return 11;
    case '@': return 12;
    case '^': return 13;
    case '$': return 14;
    default: return 0;   // ',' and a single '<' or '>'
    }
}

// Whether every character is '0' or '1'.
bool BinaryDigits(std::string_view text)
{
    // Empty text passes as binary, so callers check the length themselves.
    for (const char c : text) {
        if (c != '0' && c != '1')
            return false;
    }
    return true;
}

// The operator character at i: not the sign of an exponent.
bool OperatorAt(std::string_view text, std::size_t i)
{
    if (!IsOperatorChar(text[i]))
        return false;
    // Keeps "1e-3" in one piece; without this it would be cut into "1e" and "3".
    return !(text[i] == '-' && i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E'));
}

// The code and length of the operator that starts at i.
void ReadOperator(std::string_view text, std::size_t i, uint16_t* code, int* length)
{
    char c = text[i];
    // A doubled "<" or ">" is one operator of length 2. A single one falls through and gets code
    // 0.
    if ((c == '<' || c == '>') && i + 1 < text.size() && text[i + 1] == c) {
        *code = c == '<' ? 5 : 6;
        *length = 2;
        return;
    }
    *code = OperatorCode(c);
    *length = 1;
}

template <class T> constexpr bool kIsBits = std::is_same_v<T, BitValue>;

template <class T> bool IsUnaryChar(char c)
{
    // "$" is unary for bit streams alone. In number expressions it stays an ordinary operator
    // character whose code, 14, leaves the left value as it is.
    return c == '!' || c == '~' || (kIsBits<T> && c == '$');
}

// The first character of the set outside square brackets; npos when none.
template <class Pred> std::size_t FindOutsideBrackets(std::string_view text, Pred pred)
{
    // A stray "]" at depth 0 is skipped; letting the depth go negative would hide the rest of the
    // text from the search.
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '[')
            ++depth;
        else if (c == ']' && depth > 0)
            --depth;
        else if (depth == 0 && pred(c))
            return i;
    }
    return npos;
}

// The "]" that closes the "[" at open; npos when none.
std::size_t MatchBracket(std::string_view text, std::size_t open)
{
    // Counts nested brackets: in "a[b[1]]" the "[" at 1 is closed by the "]" at 6, not by the one
    // at 5. The character at open must itself be "[".
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '[')
            ++depth;
        else if (text[i] == ']' && --depth == 0)
            return i;
    }
    return npos;
}

int32_t Wrap(uint64_t v)
{
    // Keeps the low 32 bits and reads them as signed, so 4294967295 becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// A float truncated toward zero, saturated to the 32-bit range.
int32_t Truncate(double v)
{
    // NaN has to be caught first: it fails both range comparisons below and would reach the cast,
    // which is undefined for values an int32_t can't hold.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The low 32 bits of a "#", "0x" or decimal literal (already tested).
uint32_t LiteralBits(std::string_view text, int kind)
{
    // Digits beyond 32 bits push the high bits out: "#101" gives 5, "0x1FFFFFFFF" gives 0xFFFFFFFF
    // and "4294967297" gives 1. Kinds are those returned by IsNumber, which has already vetted the
    // digits.
    uint32_t v = 0;
    if (kind == 1 || kind == 2) {
        for (char c : text.substr(1))
            v = (v << 1) | static_cast<uint32_t>(c - '0');
    } else if (kind == 3 || kind == 4) {
        for (char c : text.substr(2)) {
            // Setting bit 0x20 turns "A" to "F" into lower case, so one subtraction serves both
            // cases.
            uint32_t d = (c >= '0' && c <= '9') ? static_cast<uint32_t>(c - '0')
                                                : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
            v = (v << 4) | d;
        }
    } else {
        for (char c : text)
            v = v * 10u + static_cast<uint32_t>(c - '0');
    }
    return v;
}

double ReadDouble(std::string_view text)
{
    // strtod needs a terminated string, and the view usually points into the middle of a longer
    // expression.
    std::string s(text);
    return std::strtod(s.c_str(), nullptr);
}

// ------------------------------------------------------- bit-value helpers

// Bit i (0 = least significant) of a value; bytes it lacks count as 0.
inline unsigned BitOf(const BitValue& v, int64_t i)
{
    int64_t k = static_cast<int64_t>(v.bytes.size()) - 1 - i / 8;
    if (k < 0)
        return 0;
    return (v.bytes[static_cast<std::size_t>(k)] >> (i % 8)) & 1u;
}

// ORs the width bits of src into dst from bit offset on (dst counted from
// its last byte).
void PlaceBits(std::vector<uint8_t>& dst, const BitValue& src, int64_t offset)
{
    // Writes with OR, so dst must start out zeroed wherever bits land. Bytes 0A BC of width 12
    // placed at offset 4 of two bytes: BC gives C0 in the last byte and 0B in the first, then 0A
    // adds A0, for AB C0.
    const int64_t dstBytes = static_cast<int64_t>(dst.size());
    const int64_t srcBytes = static_cast<int64_t>(src.bytes.size());
    const int64_t units = (static_cast<int64_t>(src.width) + 7) / 8;
    const int rem = src.width % 8;
    for (int64_t k = 0; k < units; ++k) {
        int64_t at = srcBytes - 1 - k;
        unsigned b = at >= 0 ? src.bytes[static_cast<std::size_t>(at)] : 0u;
        // The top unit of a width that isn't a multiple of 8 is masked, so stray bits above the
        // width can't spill into the neighbouring value.
        if (rem != 0 && k == units - 1)
            b &= (1u << rem) - 1u;
        if (b == 0)
            continue;
        int64_t pos = offset + 8 * k;
        int64_t byteIdx = pos / 8;
        int shift = static_cast<int>(pos % 8);
        // A shifted source byte straddles two destination bytes; what falls beyond the front of
        // dst is dropped.
        if (byteIdx < dstBytes)
            dst[static_cast<std::size_t>(dstBytes - 1 - byteIdx)] |= static_cast<uint8_t>(b << shift);
        if (shift != 0 && byteIdx + 1 < dstBytes)
            dst[static_cast<std::size_t>(dstBytes - 2 - byteIdx)] |= static_cast<uint8_t>(b >> (8 - shift));
    }
}

// The parts' bits one after the other, the first part most significant; at
// most maxBits wide.
int Concatenate(const std::vector<const BitValue*>& parts, BitValue& out, int64_t maxBits)
{
    // Summed in 64 bits and checked after each part, so the total can't overflow. It is narrowed
    // to 32 bits at the end, so maxBits must not exceed INT32_MAX.
    int64_t width = 0;
    for (const BitValue* part : parts) {
        if (part->width < 0)
            return SvpCalc::kErrTooLong;
        width += part->width;
        if (width > maxBits)
            return SvpCalc::kErrTooLong;
    }
    try {
        // This wipes out before any part is read, so out must not be one of the parts; callers
        // join into a fresh value and move it over.
        out.bytes.assign(static_cast<std::size_t>((width + 7) / 8), 0);
    } catch (const std::bad_alloc&) {
        return SvpCalc::kErrRow;
    }
    // Offsets count from the least significant bit, hence the walk from the last part to the
    // first. For "#1" and "#01" the last goes to offset 0 and the first to offset 2, giving 101
    // with width 3.
    int64_t offset = 0;
    for (std::size_t k = parts.size(); k-- > 0;) {
        PlaceBits(out.bytes, *parts[k], offset);
        offset += parts[k]->width;
    }
    out.width = static_cast<int32_t>(width);
    return 0;
}

// The value of a stream of at most four bytes, right-aligned (the last
// byte is the lowest); false for a longer stream.
bool SmallValue(const BitValue& v, int32_t* out)
{
    // The byte count decides, not the width, and no bytes at all give 0. Four bytes can come out
    // negative, as FF FF FF FF gives -1; fewer can't.
    if (v.bytes.size() > 4)
        return false;
    uint32_t r = 0;
    for (uint8_t b : v.bytes)
        r = (r << 8) | b;
    *out = static_cast<int32_t>(r);
    return true;
}

void AppendInt(BitValue& v, int32_t value)
{
    // Replaces whatever v held instead of adding to it: 258 becomes 00 00 01 02 with width 32.
    uint32_t u = static_cast<uint32_t>(value);
    v.bytes = {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
               static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
    v.width = 32;
}

int IntegerArithmetic(int32_t left, uint16_t code, int32_t right, int32_t* out)
{
    // Sums, differences and products run on unsigned copies because signed overflow is undefined;
    // INT32_MAX + 1 wraps to INT32_MIN. The operands are copies, so out may point at the caller's
    // left value.
    uint32_t l = static_cast<uint32_t>(left), r = static_cast<uint32_t>(right);
    switch (code) {
    case 7: *out = static_cast<int32_t>(l + r); return 0;
    case 8: *out = static_cast<int32_t>(l - r); return 0;
    case 10: *out = static_cast<int32_t>(l * r); return 0;
    case 9:
        // INT32_MIN / -1 doesn't fit in 32 bits and is undefined, so it is reported the same way
        // as a zero divisor.
        if (right == 0 || (left == INT32_MIN && right == -1))
            return SvpCalc::kErrDivision;
        *out = left / right;
        return 0;
    case 11:
        if (right == 0)
            return SvpCalc::kErrDivision;
        *out = right == -1 ? 0 : left % right;
        return 0;
    default:
        return SvpCalc::kErrOperator;
    }
}

// Counts one level of nesting for as long as it lives, so each early return from Solve gives its
// level back.
struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};

} // namespace

// ============================================================ object basics

SvpCalc::SvpCalc() = default;
SvpCalc::~SvpCalc() = default;

int SvpCalc::SetDefaultDir(const char* directory)
{
    // A null or empty directory is accepted: it clears the stored path, and the default still
    // counts as set.
    if (directory == nullptr || *directory == '\0') {
        m_defaultDir.clear();
        m_hasDefaultDir = true;
        return 0;
    }
    std::error_code ec;
    // The error_code form makes a failed lookup return false instead of throwing. The directory
    // stored earlier stays in force after a failure.
    if (!std::filesystem::is_directory(directory, ec))
        return kErrDirectory;
    m_defaultDir = directory;
    m_hasDefaultDir = true;
    return 0;
}

int SvpCalc::Initialize(const char* directory)
{
    int rc = SetDefaultDir(directory);
    if (rc < 0) {
        // On a first call no handler exists yet, so a bad directory is known by the return code
        // alone.
        if (m_errorHandler)
            ProcessException(rc, kErrorGroup, directory);
        return rc;
    }
    // A repeated call keeps the handler it already has and loads the list into it again.
    if (!m_errorHandler)
        m_errorHandler = std::make_unique<ErrorHandler>();
    m_errorHandler->SetDefaultDir(m_defaultDir.c_str());
    rc = m_errorHandler->Initialize("ErrorList.txt", static_cast<int>(kErrorGroup));
    // The handler stays in place even when its list fails to load, so this failure and later ones
    // can still be recorded.
    if (rc < 0) {
        ProcessException(rc, kErrorGroup, directory);
        return rc;
    }
    return 0;
}

const char* SvpCalc::GetErrorInstruction() const
{
    // The pointer looks into the member string and goes stale when the next failure replaces the
    // text. Empty text is given back as null.
    return m_errorInstruction.empty() ? nullptr : m_errorInstruction.c_str();
}

void SvpCalc::SetErrorInstruction(const char* text)
{
    m_errorInstruction = text != nullptr ? text : "";
}

int SvpCalc::ProcessException(int code, unsigned group, const char* text)
{
    // Returns the flag of the error's list entry, or -1 when there is no handler or no entry for
    // the code.
    if (!m_errorHandler)
        return -1;
    bool hasText = text != nullptr && *text != '\0';
    // Codes are narrowed to 16 bits for the lookup, so -5 is looked up as 65531; recording below
    // uses the same narrowing.
    ErrorElement* def = m_errorHandler->GetErrorElement(static_cast<unsigned short>(code),
                                                        static_cast<unsigned short>(group));
    // With a list entry the message is a line break, the entry's text, a line break, the caller's
    // text and a line break. Without one it is the caller's text, or a general sentence if there
    // is none.
    std::string message = "\n";
    if (def != nullptr) {
        const char* defText = def->GetErrorMessage();
        message += defText != nullptr ? defText : "";
        message += "\n";
        if (hasText)
            message += text;
        message += "\n";
    } else {
        message += hasText ? text : "SVP Template Process Error.\n";
    }
    m_errorHandler->SetErrorOccured(message.c_str(), static_cast<unsigned short>(code),
                                    static_cast<unsigned short>(group));
    return def != nullptr ? def->flag : -1;
}

int SvpCalc::Fail(int code, const char* text)
{
    // Hands the code back so callers can report and return in one statement. A null text is stored
    // as empty.
    SetErrorInstruction(text);
    ProcessException(code, kErrorGroup, text);
    return code;
}

// ================================================================= lookups

SVPTokens* SvpCalc::GetTokenFromTree(const SvpLexTree* tree, const char* name)
{
    return tree != nullptr ? tree->GetToken(name) : nullptr;
}

SVPTokens* SvpCalc::SearchToken(std::string_view name) const
{
    if (m_localTree == nullptr && m_globalTree == nullptr)
        return nullptr;
    // The tree wants a terminated string, which a view can't promise. The local tree is asked
    // first, so a local token hides a global one of the same name.
    std::string key(name);
    if (SVPTokens* t = GetTokenFromTree(m_localTree, key.c_str()))
        return t;
    return GetTokenFromTree(m_globalTree, key.c_str());
}

bool SvpCalc::IsIgnoreInst(const char* name)
{
    if (name == nullptr)
        return false;
    for (const auto& mask : SvpMaskFieldNames)
        if (std::strcmp(name, mask) == 0)
            return true;
    return false;
}

SVFDataField* SvpCalc::FindField(const char* name) const
{
    // The order is the rule: external data hides local data, and local data hides global data.
    for (SvpData* set : {m_externalData, m_localData, m_globalData})
        if (set != nullptr)
            if (SVFDataField* f = set->GetDataField(name))
                return f;
    return nullptr;
}

SVFDataField* SvpCalc::MaskField(const char* name)
{
    // There is one field per mask name, made on first use and owned by this object. Its row
    // pointer is reset at each lookup, so a later use starts from the beginning again.
    for (auto& f : m_maskFields) {
        if (std::strcmp(f->GetFieldName(), name) == 0) {
            f->ResetRowPointer();
            return f.get();
        }
    }
    auto field = std::make_unique<SVFDataField>();
    field->SetFieldName(name);
    field->AddRow(0);
    m_maskFields.push_back(std::move(field));
    return m_maskFields.back().get();
}

SVFDataField* SvpCalc::SearchDataFieldSTAPLimpl(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Real data comes before the mask names, so a data set may supply its own mask field.
    if (SVFDataField* f = FindField(name))
        return f;
    return IsIgnoreInst(name) ? MaskField(name) : nullptr;
}

SVFDataField* SvpCalc::SearchDataField(char* name)
{
    if (name == nullptr)
        return nullptr;
    if (SVFDataField* f = SearchDataFieldSTAPLimpl(name))
        return f;
    // When the TDO field is missing, the TDI field stands in and the caller's buffer is rewritten
    // to say so. Both names have 13 characters, so the copy, terminator included, fits; the buffer
    // must be writable.
    if (std::strcmp(name, "FuseArray_TDO") == 0) {
        std::memcpy(name, "FuseArray_TDI", sizeof("FuseArray_TDI"));
        return FindField(name);
    }
    return nullptr;
}

SVFDataField* SvpCalc::SearchDataField(std::string& name)
{
    if (SVFDataField* f = SearchDataFieldSTAPLimpl(name.c_str()))
        return f;
    // The caller's string is renamed even when the second search finds nothing, so pass a copy if
    // the original name is needed afterwards.
    if (name == "FuseArray_TDO") {
        name = "FuseArray_TDI";
        return FindField(name.c_str());
    }
    return nullptr;
}

bool SvpCalc::IsToken(const char* text)
{
    if (text == nullptr)
        return false;
    // Cuts the name at the first "." and then at the first "[", so "Row[3]" and "Row.x" both ask
    // for "Row". Text that starts with either character is left whole at that point. Asking about
    // a mask name may create its field.
    std::string name(text);
    std::size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::size_t bracket = name.find('[');
    if (bracket != std::string::npos && bracket > 0)
        name.resize(bracket);
    if (SearchDataField(name) != nullptr)
        return true;
    return SearchToken(name) != nullptr;
}

// ============================================================ text helpers

bool SvpCalc::IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int SvpCalc::IsNumber(std::string_view text)
{
    // Result kinds: 0 is no number, 1 and 2 are binary up to and over 32 digits, 3 and 4 are
    // hexadecimal up to and over 8 digits, 5 has a fraction or exponent, 6 is decimal. No leading
    // sign is accepted.
    if (text.empty())
        return 0;
    if (text[0] == '#') {
        std::string_view digits = text.substr(1);
        if (digits.empty() || !BinaryDigits(digits))
            return 0;
        return digits.size() <= 32 ? 1 : 2;
    }
    // The prefix must be a lower-case "x", while the digits may be in either case.
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
        std::string_view digits = text.substr(2);
        if (digits.empty())
            return 0;
        for (char c : digits)
            if (!IsHexDigit(c))
                return 0;
        return digits.size() <= 8 ? 3 : 4;
    }
    bool dot = false, exponent = false, digitsSeen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digitsSeen = true;
            continue;
        }
        // A point needs a digit after it but none before: ".5" passes and "5." doesn't.
        if (c == '.' && !dot && !exponent) {
            if (i + 1 >= text.size() || text[i + 1] < '0' || text[i + 1] > '9')
                return 0;
            dot = true;
            continue;
        }
        // Jumps to just before the first exponent digit, and the loop's step then lands on it. In
        // "1e-3" i goes from 1 to 2 and then to 3. A minus is the one sign allowed here.
        if ((c == 'e' || c == 'E') && !exponent && digitsSeen) {
            std::size_t j = i + 1;
            if (j < text.size() && text[j] == '-')
                ++j;
            if (j >= text.size() || text[j] < '0' || text[j] > '9')
                return 0;
            exponent = true;
            i = j - 1;
            continue;
        }
        return 0;
    }
    // A fraction and an exponent exclude each other: "1.5" and "2e3" are numbers, "1.5e3" isn't.
    if (!digitsSeen || (dot && exponent))
        return 0;
    return (dot || exponent) ? 5 : 6;
}

int SvpCalc::GetSubExpression(std::string_view text, std::size_t open)
{
    // open must be the position of a "(". Position and error share the return value, which works
    // because callers test for a negative number.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return static_cast<int>(i);
    }
    return kErrOpenGroup;
}

int SvpCalc::GetLeftMostOperator(std::string_view text, uint16_t* code, int* length)
{
    // Operators inside an index belong to the index and are passed over, so "a[i+1]*2" reports the
    // "*". code and length are left unset when the result is -1.
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth > 0)
                --depth;
        } else if (depth == 0 && OperatorAt(text, i)) {
            ReadOperator(text, i, code, length);
            return static_cast<int>(i);
        }
    }
    return -1;
}

int SvpCalc::GetRightMostOperator(std::string_view text, uint16_t* code, int* length)
{
    // Walking backwards, "]" opens an index and "[" closes it, the reverse of the left-most
    // search.
    int depth = 0;
    for (std::size_t n = text.size(); n > 0; --n) {
        std::size_t i = n - 1;
        char c = text[i];
        if (c == ']') {
            ++depth;
        } else if (c == '[') {
            if (depth > 0)
                --depth;
        } else if (depth == 0 && OperatorAt(text, i)) {
            // From the right a "<<" is met at its second character; stepping back one lets
            // ReadOperator see the pair and return its start.
            if ((c == '<' || c == '>') && i > 0 && text[i - 1] == c)
                --i;
            ReadOperator(text, i, code, length);
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ===================================================== expression structure

// Groups and unary operators split an expression into segments joined by
// operators: "X1 op1 rest". The rest is evaluated as one expression, so the
// value is X1 op1 (X2 op2 (... Xk)). The segments are walked in a loop and
// folded from the right, so a long expression needs no deep recursion; only
// nested groups and indexes recurse, up to kMaxDepth.
template <class T> int SvpCalc::Solve(std::string_view text, T& value)
{
    // The guard comes before the check so that the count is also restored when the limit is hit.
    // Indexes come back here through ParseIndexedName and add to the same count.
    DepthGuard guard(m_nDepth);
    if (m_nDepth > kMaxDepth)
        return kErrTooDeep;

    // A finished segment and the operator that joins it to the text after it; the last entry is
    // the one nearest the end of the text.
    struct Pending {
        T value;
        uint16_t code;
    };
    std::vector<Pending> pending;

    // "operand op" before a group or a unary operator.
    auto splitLeft = [](std::string_view left, std::string_view* operand, uint16_t* code) {
        int length = 0;
        int k = GetRightMostOperator(left, code, &length);
        // The operator must end the text and have something before it. "2+3*" splits into "2+3"
        // and code 10, while "2+3" directly before a group is refused.
        if (k < 1 || static_cast<std::size_t>(k + length) != left.size())
            return static_cast<int>(kErrNotJoined);
        *operand = Trim(left.substr(0, static_cast<std::size_t>(k)));
        return 0;
    };
    // "op rest" after a group or a unary operand.
    auto splitRight = [](std::string_view right, std::string_view* rest, uint16_t* code) {
        if (right.empty() || !OperatorAt(right, 0))
            return static_cast<int>(kErrNotJoined);
        int length = 0;
        ReadOperator(right, 0, code, &length);
        *rest = Trim(right.substr(static_cast<std::size_t>(length)));
        return 0;
    };

    text = Trim(text);
    if (text.empty())
        return kErrEmptyOperand;
    bool mayHoldGroup = true;
    int rc = 0;
    T result{};
    for (;;) {
        std::size_t open = npos;
        if (mayHoldGroup) {
            open = FindOutsideBrackets(text, [](char c) { return c == '('; });
            mayHoldGroup = open != npos;   // the rest of a text without groups has none
        }
        // Unary operators are looked for once no group is left, so in "~a@(b)" the group is the
        // cut and "~a@" becomes its left side.
        std::size_t unary = npos;
        if (open == npos)
            unary = FindOutsideBrackets(text, [](char c) { return IsUnaryChar<T>(c); });
        if (open == npos && unary == npos) {
            rc = SolveChain(text, result);
            if (rc < 0)
                return rc;
            break;
        }

        T segment{};
        std::string_view left, right;
        uint16_t unaryCode = 0;
        std::string_view groupText, unaryOperand;
        if (open != npos) {
            int close = GetSubExpression(text, open);
            if (close < 0)
                return close;
            left = Trim(text.substr(0, open));
            groupText = text.substr(open + 1, static_cast<std::size_t>(close) - open - 1);
            right = Trim(text.substr(static_cast<std::size_t>(close) + 1));
            // A unary operator right before the parenthesis acts on the whole group: "5+!(2)"
            // leaves "5+" on the left and turns the 2 into 0, giving 5.
            if (!left.empty() && IsUnaryChar<T>(left.back())) {
                unaryCode = OperatorCode(left.back());
                left = Trim(left.substr(0, left.size() - 1));
            }
        } else {
            unaryCode = OperatorCode(text[unary]);
            left = Trim(text.substr(0, unary));
            std::string_view after = text.substr(unary + 1);
            uint16_t nextCode = 0;
            int nextLength = 0;
            // A unary operator without a group takes the text up to the next operator, so "!0+5"
            // is (!0)+5, which is 6.
            int next = GetLeftMostOperator(after, &nextCode, &nextLength);
            unaryOperand = Trim(next < 0 ? after : after.substr(0, static_cast<std::size_t>(next)));
            right = next < 0 ? std::string_view{} : Trim(after.substr(static_cast<std::size_t>(next)));
            // Also catches two unary operators in a row: in "~~1" the second one follows at once
            // and the operand is empty, while "~(~1)" works.
            if (unaryOperand.empty())
                return kErrEmptyOperand;
        }
        // Floats have no unary operators; this refuses them before any operand is read.
        if (unaryCode != 0 && std::is_same_v<T, float>)
            return kErrOperator;

        uint16_t leftCode = 0, rightCode = 0;
        std::string_view leftOperand, rest;
        bool hasLeft = !left.empty(), hasRight = !right.empty();
        // Both sides are split before anything is evaluated, so a badly joined text fails without
        // having read a field row.
        if (hasLeft && (rc = splitLeft(left, &leftOperand, &leftCode)) < 0)
            return rc;
        if (hasRight && (rc = splitRight(right, &rest, &rightCode)) < 0)
            return rc;

        // Left to right, as the text reads: data-field rows advance their
        // row pointers in this order.
        T leftValue{};
        // The left side holds no group, since open was the first one, but it may hold unary
        // operators, so it goes through Solve.
        if (hasLeft && (rc = Solve(leftOperand, leftValue)) < 0)
            return rc;
        if (open != npos)
            rc = Solve(groupText, segment);
        else
            rc = Operand(unaryOperand, segment);
        if (rc < 0)
            return rc;
        // The unary result must be ready before the left side is joined, or "5+!(2)" would negate
        // the sum.
        if (unaryCode != 0 && (rc = ApplyUnary(unaryCode, segment)) < 0)
            return rc;
        if (hasLeft) {
            if ((rc = Combine(leftValue, leftCode, segment)) < 0)
                return rc;
            segment = std::move(leftValue);
        }
        if (!hasRight || rest.empty()) {
            // Nothing after the operator leaves the value as it is, as in "2 +".
            result = std::move(segment);
            break;
        }
        pending.push_back({std::move(segment), rightCode});
        text = rest;
    }
    // Folds from the end of the text. "10-(2)-3-4" has 8 pending with "-" and a rest of 3-4 = -1,
    // so the result is 9, while the plain chain "10-2-3-4" gives 1.
    while (!pending.empty()) {
        if constexpr (kIsBits<T>) {
            // A run of concatenations is built in one pass, not value by value.
            std::size_t j = pending.size();
            // j ends at the start of the unbroken run of "@" at the back. An earlier "@" before
            // some other operator has to wait until that operator has been folded.
            while (j > 0 && pending[j - 1].code == 12)
                --j;
            if (j < pending.size()) {
                std::vector<const BitValue*> parts;
                for (std::size_t k = j; k < pending.size(); ++k)
                    parts.push_back(&pending[k].value);
                // The value found so far lies to the right of the pending ones, so it goes last
                // and forms the low bits.
                parts.push_back(&result);
                BitValue joined;
                if ((rc = Concatenate(parts, joined, m_maxBits)) < 0)
                    return rc;
                result = std::move(joined);
                pending.resize(j);
                continue;
            }
        }
        Pending& p = pending.back();
        if ((rc = Combine(p.value, p.code, result)) < 0)
            return rc;
        result = std::move(p.value);
        pending.pop_back();
    }
    // The caller's value is written on success alone; an error returns before this point.
    value = std::move(result);
    return 0;
}

// operand (operator operand)*, strictly from left to right.
template <class T> int SvpCalc::SolveChain(std::string_view text, T& value)
{
    text = Trim(text);
    if (text.empty())
        return kErrEmptyOperand;
    // Left to right without precedence: "2+3*4" is 5*4 = 20, and "2+(3*4)" is the way to get 14.
    uint16_t code = 0;
    int length = 0;
    int p = GetLeftMostOperator(text, &code, &length);
    // A chain can't begin with an operator, so "-5" is refused; a negative value is written "0-5".
    if (p == 0)
        return kErrOperand;
    int rc = Operand(Trim(p < 0 ? text : text.substr(0, static_cast<std::size_t>(p))), value);
    if (rc < 0)
        return rc;
    // Operands of consecutive concatenations wait here and are joined in one
    // pass, so a long "@" chain stays linear.
    std::vector<T> joins;
    // Brings value up to date. For number types nothing is ever queued, so it just returns 0.
    auto flush = [&]() {
        if constexpr (kIsBits<T>) {
            if (joins.empty())
                return 0;
            std::vector<const BitValue*> parts{&value};
            for (const auto& j : joins)
                parts.push_back(&j);
            BitValue joined;
            int r = Concatenate(parts, joined, m_maxBits);
            if (r < 0)
                return r;
            value = std::move(joined);
            joins.clear();
        }
        return 0;
    };
    while (p >= 0) {
        std::string_view rest = text.substr(static_cast<std::size_t>(p + length));
        uint16_t nextCode = 0;
        int nextLength = 0;
        int q = GetLeftMostOperator(rest, &nextCode, &nextLength);
        std::string_view operand = Trim(q < 0 ? rest : rest.substr(0, static_cast<std::size_t>(q)));
        if (operand.empty()) {
            // One trailing operator is tolerated, so "2+" is 2, but a gap in the middle as in
            // "2+*3" is an error.
            if (q < 0)
                break;   // nothing follows the last operator
            return kErrEmptyOperand;
        }
        T right{};
        if ((rc = Operand(operand, right)) < 0)
            return rc;
        if (kIsBits<T> && code == 12) {
            joins.push_back(std::move(right));
        } else {
            // Queued joins must be settled first, because the next operator acts on the whole
            // value to its left: "a@b^2" repeats both a and b.
            if ((rc = flush()) < 0 || (rc = Combine(value, code, right)) < 0)
                return rc;
        }
        // p and length refer to positions in text, so text, p, code and length have to move on
        // together.
        text = rest;
        p = q;
        code = nextCode;
        length = nextLength;
    }
    return flush();
}

int SvpCalc::SolveIntegerExpression(std::string_view text, int32_t& value)
{
    return Solve(text, value);
}

int SvpCalc::SolveFloatExpression(std::string_view text, float& value)
{
    return Solve(text, value);
}

// ================================================================ operands

int SvpCalc::ParseIndexedName(std::string_view operand, std::string_view* name, int* index, bool* hasIndex)
{
    *name = operand;
    *index = -1;
    *hasIndex = false;
    if (operand.empty())
        return kErrEmptyOperand;
    // An index needs a name in front of it.
    if (operand[0] == '[')
        return kErrIndexStart;
    std::size_t open = operand.find('[');
    if (open == npos)
        return 0;
    std::size_t close = MatchBracket(operand, open);
    if (close == npos)
        return kErrOpenIndex;
    std::string_view indexText = Trim(operand.substr(open + 1, close - open - 1));
    if (indexText.empty())
        return kErrEmptyIndex;
    // Nothing may follow the closing bracket, so "a[1][2]" is refused.
    if (!Trim(operand.substr(close + 1)).empty())
        return kErrOperand;
    int32_t v = 0;
    // The index is an integer expression in its own right, whatever type is being evaluated:
    // "a[2*(1+1)]" asks for element 4.
    int rc = SolveIntegerExpression(indexText, v);
    // Too much nesting is passed on as it is; other failures inside the index, and a negative
    // result, become one bad-index code.
    if (rc == kErrTooDeep)
        return rc;
    if (rc < 0 || v < 0)
        return kErrBadIndex;
    *name = Trim(operand.substr(0, open));
    *index = v;
    *hasIndex = true;
    return 0;
}

// An integer or float operand: a token (a scalar named without an index, or
// an element of an array named with one) or a number literal.
template <class T> int SvpCalc::NumberOperand(std::string_view operand, T& value)
{
    std::string_view name;
    int index = 0;
    bool hasIndex = false;
    int rc = ParseIndexedName(operand, &name, &index, &hasIndex);
    if (rc < 0)
        return rc;
    // Tokens are searched before literals are tried, so a token whose name looks like a number
    // would win.
    if (SVPTokens* token = SearchToken(name)) {
        uint16_t type = token->GetTokenType();
        // Both tests rely on the token type constants lying next to each other, arrays in one
        // range and scalars in the other.
        bool isArray = type >= SVPTokens::kFloatArray && type <= SVPTokens::kConstInt32Array;
        bool isScalar = type >= SVPTokens::kFloat && type <= SVPTokens::kConstInt32;
        if ((hasIndex && !isArray) || (!hasIndex && !isScalar))
            return kErrTokenType;
        int at = hasIndex ? index : 0;
        // Scalars are read as element 0, so one call serves both shapes.
        if (!SVPTokens::IsFloatType(type))
            value = static_cast<T>(token->GetIntArrayValue(at));
        else if constexpr (std::is_same_v<T, float>)
            value = token->GetFloatArrayValue(at);
        else
            value = Truncate(token->GetFloatArrayValue(at));
        return 0;
    }
    // Tests the full operand, not the bare name, so a literal with an index such as "5[1]" is
    // refused.
    int kind = IsNumber(operand);
    if (kind == 0)
        return kErrOperand;
    // Binary and hexadecimal literals keep their low 32 bits, unsigned for a float and signed for
    // an integer: "0xFFFFFFFF" is about 4.29e9 or -1. A decimal wraps for an integer but is read
    // in full for a float.
    if constexpr (std::is_same_v<T, float>)
        value = (kind == 5 || kind == 6) ? static_cast<float>(ReadDouble(operand))
                                         : static_cast<float>(LiteralBits(operand, kind));
    else
        value = kind == 5 ? Truncate(ReadDouble(operand)) : Wrap(LiteralBits(operand, kind));
    return 0;
}

int SvpCalc::GetFloatValue(std::string_view operand, float& value)
{
    return NumberOperand(operand, value);
}

int SvpCalc::GetBitStreamValue(std::string_view operand, BitValue& value)
{
    std::string_view name;
    int index = 0;
    bool hasIndex = false;
    int rc = ParseIndexedName(operand, &name, &index, &hasIndex);
    if (rc < 0)
        return rc;
    value = BitValue{};
    // The field search may rename this copy; the token search below still needs the name as it was
    // written.
    std::string fieldName(name);
    if (SVFDataField* field = SearchDataField(fieldName)) {
        int width = 0;
        BByteBuffer* row = nullptr;
        // No index and index 0 both mean the field's current row; from 1 on the index picks a row.
        // The width is asked for before the row, so that both describe the same row even if
        // reading it moves the row pointer.
        if (!hasIndex || index < 1) {
            width = field->GetCurrentRowWidth();
            row = field->GetCurrentRow();
        } else {
            width = field->GetRowWidth(index);
            row = field->GetRow(index);
        }
        if (row == nullptr)
            return kErrRow;
        value.width = width;
        // The value owns a copy of the bytes, so operators change the value and leave the field's
        // row alone.
        value.bytes = fusedata::BufferBytes(row);
        return 0;
    }
    if (SVPTokens* token = SearchToken(name)) {
        uint16_t type = token->GetTokenType();
        // An array named without an index gives element 0 here, where a number expression would
        // refuse it. Float tokens have no bit-stream form.
        if (type == SVPTokens::kInt32Array || type == SVPTokens::kConstInt32Array)
            AppendInt(value, token->GetIntArrayValue(hasIndex ? index : 0));
        else if (type == SVPTokens::kInt32 || type == SVPTokens::kConstInt32)
            AppendInt(value, token->GetIntValue());
        else
            return kErrTokenType;
        return 0;
    }
    int kind = IsNumber(operand);
    switch (kind) {
    case 1:
    case 2: {
        std::string_view digits = operand.substr(1);
        // Each digit counts towards the width, leading zeros included. "#100000001" has width 9
        // and is held as 01 01: the last eight digits fill the second byte and the remaining one
        // fills the first.
        value.width = static_cast<int32_t>(digits.size());
        value.bytes.assign((digits.size() + 7) / 8, 0);
        // The last digit is bit 0 of the last byte; a byte at a time.
        std::size_t end = digits.size();
        for (std::size_t b = value.bytes.size(); b-- > 0;) {
            const std::size_t from = end >= 8 ? end - 8 : 0;
            unsigned byte = 0;
            for (std::size_t k = from; k < end; ++k)
                byte = (byte << 1) | static_cast<unsigned>(digits[k] == '1');
            value.bytes[b] = static_cast<uint8_t>(byte);
            end = from;
        }
        return 0;
    }
    case 3:
    case 4: {
        std::string_view digits = operand.substr(2);
        // Four bits a digit: "0xABC" has width 12 and is held as 0A BC. An odd digit count leaves
        // the upper half of the first byte 0.
        value.width = static_cast<int32_t>(4 * digits.size());
        value.bytes.assign((digits.size() + 1) / 2, 0);
        for (std::size_t i = 0; i < digits.size(); ++i) {
            char c = digits[digits.size() - 1 - i];
            unsigned d = (c >= '0' && c <= '9') ? static_cast<unsigned>(c - '0')
                                                : static_cast<unsigned>((c | 0x20) - 'a' + 10);
            value.bytes[value.bytes.size() - 1 - i / 2] |= static_cast<uint8_t>(d << (4 * (i % 2)));
        }
        return 0;
    }
    case 6:
        // A decimal literal has no width of its own and takes 32 bits: 5 becomes 00 00 00 05.
        AppendInt(value, Wrap(LiteralBits(operand, kind)));
        return 0;
    default:
        return kErrOperand;
    }
}

// =============================================================== operators

int SvpCalc::ExecuteIntegerOperator(int32_t& left, uint16_t code, const int32_t& right)
{
    switch (code) {
    // "," and a single "<" or ">" have code 0: the right operand has been read, but the left value
    // stands.
    case 0:
    case 14:
        return 0;
    case 1: left &= right; return 0;
    case 2: left |= right; return 0;
    case 5:
        // The count is taken modulo 32, so a shift by 33 shifts by 1; a larger count would be
        // undefined. The unsigned cast keeps negative values well defined.
        left = static_cast<int32_t>(static_cast<uint32_t>(left) << (static_cast<uint32_t>(right) & 31u));
        return 0;
    // The sign is kept: -8 >> 1 is -4.
    case 6: left >>= (static_cast<uint32_t>(right) & 31u); return 0;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return IntegerArithmetic(left, code, right, &left);
    default:
        return kErrOperator;
    }
}

int SvpCalc::ExecuteFloatOperator(float& left, uint16_t code, const float& right)
{
    switch (code) {
    case 0:
    case 14:
        return 0;
    case 7: left += right; return 0;
    case 8: left -= right; return 0;
    case 10: left *= right; return 0;
    case 9:
        // Also true for negative zero, since the two compare equal.
        if (right == 0.0f)
            return kErrDivision;
        left /= right;
        return 0;
    default:
        return kErrOperator;
    }
}

int SvpCalc::ApplyUnary(uint16_t code, int32_t& value)
{
    // "!" is logical and gives 0 or 1, while "~" inverts all 32 bits: !5 is 0 and ~5 is -6.
    if (code == 3)
        value = value == 0 ? 1 : 0;
    else if (code == 4)
        value = ~value;
    else
        return kErrOperator;
    return 0;
}

int SvpCalc::ApplyUnary(uint16_t, float&)
{
    // Solve refuses unary operators on floats earlier, but its template still needs this overload
    // to compile.
    return kErrOperator;
}

int SvpCalc::ApplyUnary(uint16_t code, BitValue& value)
{
    switch (code) {
    case 3:
        // Works byte by byte, not on the value as a whole: 00 05 becomes 01 00.
        for (auto& b : value.bytes)
            b = b == 0 ? 1 : 0;
        return 0;
    case 4:
        // Inverts whole bytes, including bits above the width: "#101", held as 05, becomes FA with
        // width 3. PlaceBits masks the extra bits when the value is joined to another.
        for (auto& b : value.bytes)
            b = static_cast<uint8_t>(~b);
        return 0;
    case 14:
        std::reverse(value.bytes.begin(), value.bytes.end());
        for (auto& b : value.bytes)
            b = BObject::Flip(b);
        return 0;
    default:
        return kErrOperator;
    }
}

int SvpCalc::ExecuteBitStreamOperator(BitValue& left, uint16_t code, const BitValue& right, int64_t maxBits)
{
    // Joining and repeating set a new size; the other operators keep the left value's byte count
    // and width.
    const std::size_t a = left.bytes.size(), b = right.bytes.size();
    switch (code) {
    case 0:
        return 0;
    case 3:
    case 4:
    case 14:
        // A unary operator met inside a chain acts on the value so far.
        return ApplyUnary(code, left);
    case 1:
    case 2:
        // Bytes are paired from the last one backwards. Left bytes without a partner stay as they
        // are, for "&" too: F0 F0 & 0F gives F0 00.
        for (std::size_t i = 1; i <= std::min(a, b); ++i) {
            uint8_t& l = left.bytes[a - i];
            uint8_t r = right.bytes[b - i];
            l = code == 1 ? static_cast<uint8_t>(l & r) : static_cast<uint8_t>(l | r);
        }
        return 0;
    case 5:
    case 6: {
        int32_t count = 0;
        if (!SmallValue(right, &count))
            return kErrOperandSize;
        if (count <= 0 || a == 0)
            return 0;
        // Shifting out all the bits gives zeros, and past this point the byte shift is known to be
        // smaller than a.
        if (static_cast<uint64_t>(count) >= 8u * a) {
            std::fill(left.bytes.begin(), left.bytes.end(), 0);
            return 0;
        }
        // A shift of 12 is one byte and four bits: 12 34 56 << 12 becomes 45 60 00, each byte
        // built from two neighbours.
        const std::size_t byteShift = static_cast<std::size_t>(count) / 8;
        const int bitShift = count % 8;
        std::vector<uint8_t> out(a, 0);
        // Positions outside the value read as 0, which is what fills the vacated end.
        auto at = [&](int64_t i) -> unsigned {
            return (i >= 0 && i < static_cast<int64_t>(a)) ? left.bytes[static_cast<std::size_t>(i)] : 0u;
        };
        for (std::size_t i = 0; i < a; ++i) {
            int64_t src = static_cast<int64_t>(i);
            unsigned v;
            if (code == 5) {
                src += static_cast<int64_t>(byteShift);
                v = (at(src) << bitShift) | (bitShift ? at(src + 1) >> (8 - bitShift) : 0u);
            } else {
                src -= static_cast<int64_t>(byteShift);
                v = (at(src) >> bitShift) | (bitShift ? at(src - 1) << (8 - bitShift) : 0u);
            }
            out[i] = static_cast<uint8_t>(v);
        }
        left.bytes = std::move(out);
        return 0;
    }
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: {
        int32_t l = 0, r = 0;
        if (!SmallValue(left, &l) || !SmallValue(right, &r))
            return kErrOperandSize;
        int32_t result = 0;
        int rc = IntegerArithmetic(l, code, r, &result);
        if (rc < 0)
            return rc;
        // Written back right-aligned into the bytes the left value has.
        uint32_t u = static_cast<uint32_t>(result);
        // The result is cut to the left value's size: FF + 01 on a one-byte left value gives 00.
        for (std::size_t i = 1; i <= a; ++i, u >>= 8)
            left.bytes[a - i] = static_cast<uint8_t>(u);
        return 0;
    }
    case 12: {
        BitValue joined;
        int rc = Concatenate({&left, &right}, joined, maxBits);
        if (rc < 0)
            return rc;
        left = std::move(joined);
        return 0;
    }
    case 13: {
        int32_t n = 0;
        if (!SmallValue(right, &n))
            return kErrOperandSize;
        if (n < 0 || left.width < 0)
            return kErrTooLong;
        // The product of two non-negative 32-bit numbers fits in 64 bits, so the limit check can
        // be trusted to see the true width.
        int64_t width = static_cast<int64_t>(left.width) * n;
        if (width > maxBits)
            return kErrTooLong;
        try {
            std::vector<uint8_t> out(static_cast<std::size_t>((width + 7) / 8), 0);
            if (width > 0) {
                // Copies at the low end are byte-aligned in groups of
                // 8 / gcd(width, 8); such a group is copied as bytes.
                const int perUnit = 8 / std::gcd(left.width, 8);
                const int64_t units = n / perUnit;
                BitValue unit;
                unit.width = left.width * perUnit;
                unit.bytes.assign(static_cast<std::size_t>(unit.width / 8), 0);
                for (int c = 0; c < perUnit; ++c)
                    PlaceBits(unit.bytes, left, static_cast<int64_t>(c) * left.width);
                // The group once at the end, then the filled part doubled:
                // a repeat of millions costs a few large copies.
                const auto unitBytes = static_cast<std::ptrdiff_t>(unit.bytes.size());
                const std::ptrdiff_t total = static_cast<std::ptrdiff_t>(units) * unitBytes;
                if (total > 0) {
                    std::copy(unit.bytes.begin(), unit.bytes.end(), out.end() - unitBytes);
                    for (std::ptrdiff_t filled = unitBytes; filled < total;) {
                        // The inner n hides the repeat count. Five groups fill as 1, 2, 4 and 5,
                        // and the minimum keeps the last step from running past the front of the
                        // copied area.
                        const std::ptrdiff_t n = std::min(filled, total - filled);
                        std::copy(out.end() - filled, out.end() - filled + n, out.end() - filled - n);
                        filled += n;
                    }
                }
                // The leftover copies, fewer than perUnit, go above the groups. Width 3 repeated
                // 10 times has eight copies in the group and places the other two at bits 24 and
                // 27.
                for (int64_t c = units * perUnit; c < n; ++c)
                    PlaceBits(out, left, c * left.width);
            }
            left.bytes = std::move(out);
        } catch (const std::bad_alloc&) {
            return kErrRow;
        }
        // Set last, because the loops above still place copies by the old width. A failed
        // allocation leaves the left value as it was.
        left.width = static_cast<int32_t>(width);
        return 0;
    }
    default:
        return kErrOperator;
    }
}

// ========================================================= public entries

template <class F> int SvpCalc::Guarded(const char* expression, F body)
{
    // Evaluation copies text and builds vectors, so memory can run out in many places; here that
    // becomes an ordinary error code instead of leaving the entry point as an exception.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail(kErrRow, expression);
    }
}

template <class T> int SvpCalc::SolveEntry(const char* expression, T* value)
{
    if (expression == nullptr || value == nullptr)
        return Fail(kErrEmptyOperand, expression);
    // The views used during evaluation point into this string, so it has to outlive the call to
    // Solve.
    const std::string text(expression);
    T v{};
    int rc = Solve(std::string_view(text), v);
    if (rc < 0)
        return Fail(rc, expression);
    *value = v;
    return 0;
}

int SvpCalc::GetIntegerOperand(const char* expression, int* value)
{
    return Guarded(expression, [&] { return SolveEntry(expression, value); });
}

int SvpCalc::GetFloatOperand(const char* expression, float* value)
{
    return Guarded(expression, [&] { return SolveEntry(expression, value); });
}

int SvpCalc::GetIntegerValue(const char* operand, int* value)
{
    if (operand == nullptr || value == nullptr)
        return Fail(kErrEmptyOperand, operand);
    return Guarded(operand, [&] {
        std::string text(operand);
        int32_t v = 0;
        // Reads one operand, not an expression: "2+3" is refused, though an index inside brackets
        // may still be computed.
        int rc = Operand(Trim(text), v);
        if (rc < 0)
            return Fail(rc, operand);
        *value = v;
        return 0;
    });
}

namespace {

// "#" and binary digits, alone or in one pair of parentheses: the operand
// itself, as the general walk would find it. The frame bits of a long chain
// are such literals, thousands of digits long, which that walk would read
// over many times.
bool PlainBinaryLiteral(std::string_view text, std::string_view& literal)
{
    text = Trim(text);
    // Text such as "(#1)@(#0)" also starts and ends with parentheses; what is left, "#1)@(#0",
    // then fails the digit test and goes to the general walk.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        text = Trim(text.substr(1, text.size() - 2));
    if (text.size() < 2 || text[0] != '#' || !BinaryDigits(text.substr(1)))
        return false;
    literal = text;
    return true;
}

} // namespace

int SvpCalc::EvaluateBits(const char* expression, BitValue& value)
{
    if (expression == nullptr)
        return Fail(kErrEmptyOperand, expression);
    std::string text(expression);
    std::string_view literal;
    // literal points into text, so text must stay alive until the value is read. Failures are
    // reported here, and callers pass the code on without a second report.
    int rc = PlainBinaryLiteral(text, literal) ? GetBitStreamValue(literal, value) : Solve(std::string_view(text), value);
    if (rc < 0)
        return Fail(rc, expression);
    return 0;
}

int SvpCalc::GetBitStream(const char* expression, RowDataStream* stream)
{
    if (stream == nullptr)
        return Fail(kErrRow, expression);
    return Guarded(expression, [&] {
        BitValue value;
        int rc = EvaluateBits(expression, value);
        if (rc < 0)
            return rc;
        // Bytes are added behind those the stream already holds, while the width is replaced by
        // that of this value.
        stream->AppendBytes(value.bytes.data(), value.bytes.size());
        stream->m_nBitLength = value.width;
        return 0;
    });
}

int SvpCalc::GetBitStream(const char* expression, std::string& text)
{
    return Guarded(expression, [&] { return BitStreamText(expression, text); });
}

int SvpCalc::BitStreamText(const char* expression, std::string& text)
{
    BitValue value;
    int rc = EvaluateBits(expression, value);
    if (rc < 0)
        return rc;
    static const char kHex[] = "0123456789ABCDEF";
    // The width decides how many bytes are written: "#101" gives "0x05", "0x00FF" keeps its zeros,
    // and a width of 0 gives a bare "0x".
    const std::size_t need = (static_cast<std::size_t>(value.width) + 7) / 8;
    std::string out = "0x";
    out.reserve(2 + 2 * need);
    for (std::size_t k = 0; k < need; ++k) {
        // The value's last bytes; bytes it lacks count as 0.
        std::size_t fromEnd = need - k;
        uint8_t b = fromEnd <= value.bytes.size() ? value.bytes[value.bytes.size() - fromEnd] : 0;
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    text = std::move(out);
    return 0;
}

int SvpCalc::SolveBitStreamExpression(const char* expression, RowDataStream* stream)
{
    if (stream == nullptr)
        return Fail(kErrRow, expression);
    // Cleared before anything can go wrong, so a failed expression leaves an empty stream and not
    // the previous value.
    stream->ClearBuffer();
    stream->m_nBitLength = 0;
    if (expression == nullptr)
        return Fail(kErrEmptyOperand, expression);
    return Guarded(expression, [&] {
        std::string text(expression);
        BitValue value;
        // Goes straight to the chain walk, so parentheses aren't understood here and a leading
        // unary operator is an error.
        int rc = SolveChain(std::string_view(text), value);
        if (rc < 0)
            return Fail(rc, expression);
        stream->AppendBytes(value.bytes.data(), value.bytes.size());
        stream->m_nBitLength = value.width;
        return 0;
    });
}

// ======================================================= row expressions

void fnGetDataExpression(const BByteBuffer* row, std::string& expression)
{
    expression.clear();
    // A null row gives no bytes and so an empty expression.
    std::vector<unsigned char> bytes = fusedata::BufferBytes(row);
    const std::size_t total = bytes.size();
    if (total == 0)
        return;
    static const char kHex[] = "0123456789ABCDEF";
    auto hex = [&](unsigned char b) {
        expression += kHex[b >> 4];
        expression += kHex[b & 0x0F];
    };
    bool literalOpen = false, lastWasGroup = false, anyGroup = false;
    std::size_t i = 0;
    while (i < total) {
        unsigned char runByte = bytes[i];
        std::size_t count = 1;
        ++i;
        while (i < total && bytes[i] == runByte) {
            ++count;
            ++i;
        }
        // The byte that closed the run (none at the row's end) is written as
        // a literal and does not start the next run.
        bool hasCloser = i < total;
        unsigned char closer = hasCloser ? bytes[i] : 0;
        if (hasCloser)
            ++i;
        // Runs of up to six bytes are written out as hex, continuing a literal that is already
        // open; longer ones become a repeat.
        if (count <= 6) {
            if (!literalOpen) {
                if (lastWasGroup)
                    expression += '@';
                expression += "0x";
                literalOpen = true;
            }
            for (std::size_t c = 0; c < count; ++c)
                hex(runByte);
            lastWasGroup = false;
        } else {
            if (!expression.empty())
                expression += '@';
            // The parentheses tie the repeat to this one byte. Chains run from left to right, so
            // "0x12@0x00^7" would repeat the joined 12 00 instead.
            expression += "(0x";
            hex(runByte);
            expression += '^' + std::to_string(count) + ')';
            literalOpen = false;
            lastWasGroup = true;
            anyGroup = true;
            // The closing byte opens a new literal after the group: eight 00 and an AB give
            // "(0x00^8)@0xAB".
            if (hasCloser) {
                expression += "@0x";
                literalOpen = true;
                lastWasGroup = false;
            }
        }
        // Either branch has left a literal open by now, so the digits can simply be added.
        if (hasCloser)
            hex(closer);
    }
    // A row without a long run gives an empty expression, even though its digits have been built;
    // callers must be ready for that.
    if (!anyGroup) {
        expression.clear();
        return;
    }
    // Text that starts with a literal gets outer parentheses: 12 34 and seven 00 give
    // "(0x1234@(0x00^7))". Text that starts with a group is left as it is.
    if (expression.front() != '(')
        expression = '(' + expression + ')';
}
