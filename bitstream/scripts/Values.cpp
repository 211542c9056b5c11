// Values of configuration scripts: integer expressions, conditions, data
// literals, parameter byte streams, buffer rows and registers.
#include <cstdint>
#include <vector>

#include "bitstream/embedded/EmbeddedModel.h"
#include "bitstream/scripts/ScriptText.h"
#include "bitstream/scripts/XfpCodec.h"

namespace {

// The integer value of a numeric variable; false for the other kinds.
bool NumericValue(const BVariable& v, int& value)
{
    switch (v.GetBVariableType()) {
    case BVariable::BV_CHAR:
        // The cast fixes the sign whatever plain char is on the platform: byte 0xFF gives -1, not
        // 255.
        value = static_cast<signed char>(v.GetChar());
        return true;
    case BVariable::BV_INT:
        value = v.GetInteger();
        return true;
    case BVariable::BV_LONG:
        // The low 32 bits survive and the rest is dropped: 0x100000001 gives 1. BV_ULONG is cut
        // the same way.
        value = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v.GetLong())));
        return true;
    case BVariable::BV_ULONG:
        value = static_cast<int>(static_cast<uint32_t>(v.GetUnsignedLong()));
        return true;
    default:
        // value stays unwritten here, so a caller must preset it or test the return value.
        return false;
    }
}

// Two's-complement arithmetic in 32 bits, without overflow traps.
int Arithmetic(char op, int left, int right)
{
    // Unsigned arithmetic wraps by definition where signed overflow would be undefined: 0x7FFFFFFF
    // + 1 comes out as INT32_MIN.
    const auto l = static_cast<uint32_t>(left), r = static_cast<uint32_t>(right);
    switch (op) {
    case '*':
        return static_cast<int>(l * r);
    case '+':
        return static_cast<int>(l + r);
    case '-':
        return static_cast<int>(l - r);
    default:
        // This quotient, 2147483648, does not fit in an int and the division could trap. A zero
        // divisor is not handled here: GetIntValue refuses it before calling.
        if (left == INT32_MIN && right == -1)
            return INT32_MIN;
        return left / right;
    }
}

// Bit n of a byte string, counted from the most significant bit of byte 0.
bool BitOf(const std::vector<unsigned char>& bytes, long long n)
{
    // A position outside the string reads as a clear bit instead of failing, so CheckBit answers
    // false for a bit past the component's end.
    if (n < 0 || n >= 8LL * static_cast<long long>(bytes.size()))
        return false;
    // For n = 10 this takes byte 1 and mask 0x80 >> 2 = 0x20.
    return (bytes[static_cast<std::size_t>(n / 8)] & (0x80u >> (n % 8))) != 0;
}

// Orders byte strings as unsigned values, so 0x80 sorts after 0x7F. When one string is the
// beginning of the other, the shorter comes first.
int CompareBytes(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Turns the sign of an ordering into the verdict of op. Whatever is not matched above the last
// line counts as "<", so the operator has to be checked beforehand, as GetLogicalResult does.
bool Compare(const std::string& op, int order)
{
    if (op == "==")
        return order == 0;
    if (op == "!=")
        return order != 0;
    if (op == ">=")
        return order >= 0;
    if (op == "<=")
        return order <= 0;
    if (op == ">")
        return order > 0;
    return order < 0;
}

} // namespace

// Reads a literal by its first character: h1F is 31, b101 is 5, and 12 without a prefix is
// decimal. No input is refused; empty text gives 0.
int XfpCodec::GetImmediateInt(const std::string& text)
{
    if (text.empty() || (text[0] != 'h' && text[0] != 'b'))
        return xfp::DecimalValue(text);
    uint32_t value = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (IsWhiteSpace(c))
            continue;
        // Digits past 32 bits push the earliest ones out: h123456789 gives 0x23456789. In binary,
        // a character other than 1 counts as 0.
        value = text[0] == 'h' ? (value << 4) + xfp::HexValue(c) : (value << 1) + (c == '1' ? 1u : 0u);
    }
    return static_cast<int>(value);
}

// A local parameter hides a global one of the same name; the result is null when neither list has
// it.
BVariable* XfpCodec::FindVariable(const std::string& name) const
{
    if (BVariable* local = GetParameter(m_localParameters, name))
        return local;
    return GetParameter(m_parameters, name);
}

// Evaluates one operand without operators. The forms are tried in a fixed order: call, buffer
// attribute, variable, literal. The later forms rely on the earlier ones having been ruled out.
int XfpCodec::GetTerminalInt(int& value, const std::string& text)
{
    if (const std::size_t paren = text.find('('); paren != std::string::npos && paren > 0) {
        // get_number(FRAME, COMPONENT: the component of the attached model.
        const std::string name = xfp::TrimRight(std::string_view(text).substr(0, paren));
        if (name != "get_number")
            return WriteError(kErrUndefinedFunction, name.c_str());
        const std::string rest = text.substr(paren + 1);
        const std::size_t comma = rest.find(',');
        if (comma == std::string::npos)
            return WriteError(kErrSyntax, rest.c_str());
        const std::string frameName = xfp::Trim(std::string_view(rest).substr(0, comma));
        const std::string component = xfp::Trim(std::string_view(rest).substr(comma + 1));
        std::vector<unsigned char> bytes;
        // Without a model the frame becomes -1, and the test below then stops before it touches
        // the null pointer.
        const int frame = m_pCurrentModel != nullptr ? m_pCurrentModel->FindFrame(frameName) : -1;
        if (frame < 0 || !m_pCurrentModel->GetComponentBytes(frame, component, bytes))
            return WriteError(kErrSyntax, rest.c_str());
        // The count starts at bit 1, so the top bit of the first byte is left out: bytes 81 02
        // give 0x0102, which is 258. For a component of more than four bytes the last 32 bits
        // remain.
        uint32_t number = 0;
        for (long long bit = 1; bit < 8LL * static_cast<long long>(bytes.size()); ++bit)
            number = (number << 1) | (BitOf(bytes, bit) ? 1u : 0u);
        value = static_cast<int>(number);
        return 0;
    }
    if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
        const std::string name = xfp::TrimRight(std::string_view(text).substr(0, dot));
        const std::string attribute = xfp::TrimLeft(std::string_view(text).substr(dot + 1));
        const XFPBuffer* buffer = GetDataBuffer(name);
        if (buffer == nullptr || (attribute != "NumberOfRows" && attribute != "RowWidth"))
            return WriteError(kErrDataAccess, name.c_str());
        const int number = attribute == "NumberOfRows" ? buffer->GetNumberOfRows() : buffer->GetCurrentRowWidth();
        // value is written even when the number is negative and the call reports an error, so the
        // return code has to be looked at first.
        value = number;
        return number < 0 ? WriteError(kErrDataAccess, name.c_str()) : 0;
    }
    if (const BVariable* variable = FindVariable(text)) {
        // NumericValue would merely return false for these kinds and leave value as it was, so
        // they are turned into an error here.
        const auto kind = variable->GetBVariableType();
        if (kind == BVariable::BV_FLOAT || kind == BVariable::BV_DOUBLE || kind == BVariable::BV_STRING)
            return WriteError(kErrConversion, nullptr);
        NumericValue(*variable, value);   // a variable of no kind leaves the value
        return 0;
    }
    // Variables come before literals, so a variable named h10 hides the literal h10. Text that is
    // no variable is read as a literal, and without usable digits it yields 0 rather than an
    // error.
    value = GetImmediateInt(text);
    return 0;
}

int XfpCodec::GetIntValue(int& value, const std::string& expr)
{
    // The leftmost operator splits the text and the right part is evaluated
    // as a whole: no precedence, grouping from the right (10-3-2 is 9). The
    // left operands hold no operator, so the chain is walked in a loop.
    struct Step {
        std::string text;
        char op;
        int left;
    };
    std::vector<Step> steps;
    std::string text = expr;
    int result = 0;
    while (true) {
        const std::size_t paren = text.find('(');
        const std::size_t op = text.find_first_of("*/+-");
        // A parenthesis past the first character makes the whole text one operand, operators
        // included. A call therefore stands alone: 2+get_number(F, C reaches GetTerminalInt
        // undivided and fails its name test.
        if ((paren != std::string::npos && paren > 0) || op == std::string::npos) {
            if (const int rc = GetTerminalInt(result, text); rc < 0)
                return rc;
            break;
        }
        const std::string left = xfp::TrimRight(std::string_view(text).substr(0, op));
        std::string right = xfp::TrimLeft(std::string_view(text).substr(op + 1));
        // Both sides need text, so there is no unary sign: -5 and 2*-3 both end in this error.
        if (left.empty() || right.empty())
            return WriteError(kErrIntegerExpression, text.c_str());
        // Preset because GetTerminalInt leaves the value alone for a variable of no kind, which
        // thus counts as 0. The initial result serves the last operand in the same way.
        int leftValue = 0;
        if (const int rc = GetTerminalInt(leftValue, left); rc < 0)
            return rc;
        // The step copies the text and its operator before the next line overwrites text; the copy
        // also serves the division error message.
        steps.push_back({text, text[op], leftValue});
        text = std::move(right);
    }
    // Folding runs from the last step to the first. For 10-3-2 the loop above leaves result = 2,
    // then come 3-2 = 1 and 10-1 = 9.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        // The divisor is the value of everything to the right, so 6/2-2 is refused because 2-2 is
        // 0.
        if (it->op == '/' && result == 0)
            return WriteError(kErrDivisionByZero, it->text.c_str());
        result = Arithmetic(it->op, it->left, result);
    }
    // The caller's value changes only once the whole expression has succeeded.
    value = result;
    return 0;
}

// Turns an h or b literal into bytes. A null pointer or a text without either prefix gives an
// empty string, and the return value is 0 in every case.
int XfpCodec::ConvertData(BCString& out, const char* literal)
{
    std::string bytes;
    if (literal != nullptr && (literal[0] == 'h' || literal[0] == 'b')) {
        const bool hex = literal[0] == 'h';
        unsigned acc = 0;
        int digits = 0;
        for (const char* p = literal + 1; *p != '\0'; ++p) {
            if (IsWhiteSpace(*p))
                continue;
            acc = hex ? (acc << 4) | xfp::HexValue(*p) : (acc << 1) | (*p == '1' ? 1u : 0u);
            // A byte is stored when its two hex or eight binary digits are complete. Digits left
            // over at the end are dropped: h123 gives the single byte 0x12.
            if (++digits == (hex ? 2 : 8)) {
                bytes.push_back(static_cast<char>(acc & 0xFF));
                acc = 0;
                digits = 0;
            }
        }
    }
    out = BCString(bytes);
    return 0;
}

// Fetches one side of a comparison as bytes. A parameter of m_parameters takes precedence over a
// literal of the same spelling. A bare decimal such as 5 is not a literal here and fails as
// undeclared unless a parameter has that name.
int XfpCodec::ComparisonOperand(std::string& out, const std::string& operand)
{
    if (const std::size_t dot = operand.find('.'); dot != std::string::npos)
        return WriteError(kErrUndefinedOperator, xfp::Trim(std::string_view(operand).substr(0, dot)).c_str());
    if (const BVariable* variable = GetParameter(m_parameters, operand)) {
        out = xfp::AsString(variable->GetString());
        return 0;
    }
    if (!operand.empty() && (operand[0] == 'h' || operand[0] == 'b')) {
        BCString bytes;
        ConvertData(bytes, operand.c_str());
        out = xfp::AsString(bytes);
        return 0;
    }
    return WriteError(kErrUndeclared, operand.c_str());
}

int XfpCodec::CompareDeviceParameter(bool& result, const std::string& op, const std::string& left,
                                     const std::string& right)
{
    // left must begin with the seven characters of "DEVICE."; GetLogicalResult has tested this,
    // and substr would throw on a shorter text.
    const std::string name = left.substr(7);
    const BVariable* found = GetDeviceParameter(BCString(name));
    if (found == nullptr)
        found = GetConstDeviceParameter(BCString(name));
    if (found == nullptr)
        return WriteError(kErrUndeclared, name.c_str());
    const BVariable copy(*found);
    // The quoted text loses its first and last characters, whatever they are.
    const std::string text = right.size() >= 2 ? right.substr(1, right.size() - 2) : std::string();
    const BVariable immediate(BCString("immediate"), BCString(text));
    if (op == "==")
        result = copy == immediate;
    else if (op == "!=")
        result = !(copy == immediate);   // variables of different kinds are unequal
    else if (op == ">=")
        result = copy >= immediate;
    else if (op == "<=")
        result = copy <= immediate;
    else if (op == ">")
        result = copy > immediate;
    else
        result = copy < immediate;
    return 0;
}

// Decides which kind of condition expr is, in this order: comparison, buffer bit, logical flag,
// parameter, function call. Comparison goes first because its left side may contain a dot, as in
// DEVICE.NAME, which the buffer branch would otherwise claim.
int XfpCodec::GetLogicalResult(bool& result, const std::string& expr)
{
    if (const std::size_t at = expr.find_first_of("!=><%"); at != std::string::npos) {
        std::string op = expr.substr(at, 2);
        // Two characters are tried first so that >= is not taken for > with a stray = in the
        // operand. A lone =, ! or % ends in the error.
        if (op != "==" && op != "!=" && op != ">=" && op != "<=") {
            if (expr[at] != '>' && expr[at] != '<')
                return WriteError(kErrUndefinedOperator, expr.c_str());
            op = expr.substr(at, 1);
        }
        const std::string left = xfp::TrimRight(std::string_view(expr).substr(0, at));
        const std::string right = xfp::TrimLeft(std::string_view(expr).substr(at + op.size()));
        if (left.compare(0, 7, "DEVICE.") == 0)
            return CompareDeviceParameter(result, op, left, right);
        std::string a, b;
        if (const int rc = ComparisonOperand(a, left); rc < 0)
            return rc;
        if (const int rc = ComparisonOperand(b, right); rc < 0)
            return rc;
        // The comparison is bytewise, not numeric: h0010 is less than h10, since 00 sorts before
        // 10.
        result = Compare(op, CompareBytes(a, b));
        return 0;
    }
    if (const std::size_t dot = expr.find('.'); dot != std::string::npos && dot > 0) {
        // BUFFER.DataBit(i): bit i of the buffer's first row.
        const std::string name = xfp::TrimRight(std::string_view(expr).substr(0, dot));
        XFPBuffer* buffer = GetDataBuffer(name);
        if (buffer == nullptr)
            return WriteError(kErrUndeclared, name.c_str());
        const std::string member = xfp::Trim(std::string_view(expr).substr(dot + 1));
        const std::size_t open = member.find('(');
        if (open == std::string::npos)
            return WriteError(kErrSyntax, expr.c_str());
        const std::string function = xfp::TrimRight(std::string_view(member).substr(0, open));
        if (function != "DataBit")
            return WriteError(kErrUndefinedOperator, function.c_str());
        const std::size_t close = member.find(')', open + 1);
        if (close == std::string::npos)
            return WriteError(kErrSyntax, expr.c_str());
        bool bit = false;
        // The index is plain decimal text, not an expression: i+1 or h3 reads as 0.
        const int index = xfp::DecimalValue(xfp::Trim(std::string_view(member).substr(open + 1, close - open - 1)));
        if (buffer->IsDataBitSet(bit, index) < 0)
            return WriteError(kErrUndefinedOperator, "DataBit");
        result = bit;
        return 0;
    }
    // A logical flag wins over a parameter of the same name.
    if (const bool* flag = GetLogicalData(expr)) {
        result = *flag;
        return 0;
    }
    if (const BVariable* variable = GetParameter(m_parameters, expr)) {
        int value = 0;
        // A parameter of a non-numeric kind, such as a string, is false rather than an error.
        result = NumericValue(*variable, value) && value != 0;
        return 0;
    }
    return GetLogicalCall(result, expr);
}

int XfpCodec::GetLogicalCall(bool& result, const std::string& text)
{
    const std::size_t open = text.find('(');
    if (open == std::string::npos)
        return WriteError(kErrUndefinedOperator, text.c_str());
    const std::string name = xfp::TrimRight(std::string_view(text).substr(0, open));
    // The closing parenthesis stays in args, and CheckBit needs it to find the end of its last
    // argument.
    const std::string args = xfp::TrimLeft(std::string_view(text).substr(open + 1));
    switch (GetLogicalFunction(name)) {
    case eCheckBit:
        return CheckBit(result, args);
    case eDataExists:
        result = false;   // no data source is ever attached to a codec
        return 0;
    default:
        return WriteError(kErrUndefinedOperator, args.c_str());
    }
}

int XfpCodec::CheckBit(bool& result, const std::string& args)
{
    // Each search runs only if the one before succeeded, since npos + 1 wraps to 0 and would
    // restart at the beginning. A missing comma or parenthesis thus ends in the one test below.
    const std::size_t first = args.find(',');
    const std::size_t second = first == std::string::npos ? first : args.find(',', first + 1);
    const std::size_t close = second == std::string::npos ? second : args.find(')', second + 1);
    if (close == std::string::npos)
        return WriteError(kErrSyntax, "check_bit");
    const std::string frameName = xfp::Trim(std::string_view(args).substr(0, first));
    const std::string component = xfp::Trim(std::string_view(args).substr(first + 1, second - first - 1));
    const std::string bitText = xfp::Trim(std::string_view(args).substr(second + 1, close - second - 1));
    const int frame = m_pCurrentModel != nullptr ? m_pCurrentModel->FindFrame(frameName) : -1;
    if (frame < 0)
        return WriteError(kErrMissingFrame, frameName.c_str());
    std::vector<unsigned char> bytes;
    if (!m_pCurrentModel->GetComponentBytes(frame, component, bytes))
        return WriteError(kErrMissingComponent, component.c_str());
    int bit = 0;
    // The bit number may be an integer expression, with variables and operators, unlike the index
    // of DataBit.
    if (const int rc = GetIntValue(bit, bitText); rc < 0)
        return rc;
    result = BitOf(bytes, bit);
    return 0;
}

int XfpCodec::GetDataStream(std::string& out, const std::string& name)
{
    const BVariable* variable = FindVariable(name);
    // The code is returned bare, without the WriteError call that the conversion error below
    // makes.
    if (variable == nullptr)
        return kErrUndeclared;
    const auto appendBigEndian = [&out](uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    switch (variable->GetBVariableType()) {
    case BVariable::BV_CHAR:
        out.push_back(variable->GetChar());
        return 0;
    case BVariable::BV_INT:
        // Most significant byte first: 258 is appended as 00 00 01 02.
        appendBigEndian(static_cast<uint32_t>(variable->GetInteger()), 4);
        return 0;
    case BVariable::BV_LONG:
        // Widening through int64_t extends the sign where long has 32 bits, so -2 becomes seven FF
        // bytes and FE on every platform.
        appendBigEndian(static_cast<uint64_t>(static_cast<int64_t>(variable->GetLong())), 8);
        return 0;
    case BVariable::BV_ULONG:
        appendBigEndian(static_cast<uint64_t>(variable->GetUnsignedLong()), 8);
        return 0;
    case BVariable::BV_STRING:
        // A string replaces the contents of out, while the numeric kinds append to it.
        out = xfp::AsString(variable->GetString());
        return 0;
    case BVariable::BV_FLOAT:
    case BVariable::BV_DOUBLE:
        return WriteError(kErrConversion, nullptr);
    default:
        return 0;
    }
}

int XfpCodec::GetDataBufferRow(std::string& out, const std::string& ref)
{
    std::string name = xfp::TrimLeft(ref);
    // A dot marks a buffer attribute, evaluated as an integer expression and appended as four
    // bytes, high byte first: three rows give 00 00 00 03.
    if (name.find('.') != std::string::npos) {
        int value = 0;
        if (const int rc = GetIntValue(value, name); rc < 0)
            return rc;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
        return 0;
    }
    const std::size_t plus = name.find("++");
    const bool advance = plus != std::string::npos;
    if (advance)
        name = name.substr(0, plus);
    XFPBuffer* buffer = GetDataBuffer(xfp::TrimRight(name));
    if (buffer == nullptr)
        return kErrUndeclared;
    const BCString* row = buffer->GetRow();
    // The row is copied before the buffer advances, so NAME++ yields the current row and the next
    // read sees the following one. A null row gives empty data and still counts as success.
    out = row != nullptr ? xfp::AsString(*row) : std::string();
    if (advance)
        buffer->AdvanceRow(1);
    return 0;
}

// Finds the buffer that a row reference names. A ++ is cut off for the lookup, but the buffer's
// position does not move.
XFPBuffer* XfpCodec::GetDataBufferRow(const std::string& ref) const
{
    std::string name = xfp::Trim(ref);
    if (const std::size_t plus = name.find("++"); plus != std::string::npos)
        name = xfp::TrimRight(std::string_view(name).substr(0, plus));
    return GetDataBuffer(name);
}

int XfpCodec::GetLocalRegister(std::string& out, const std::string& name) const
{
    if (GetRegister(name) != eCrc16)
        return kErrInvalidRegister;
    // The register holds the CRC bit-reversed: its reversed low byte is
    // the CRC's high byte.
    out.push_back(static_cast<char>(BObject::Flip(static_cast<unsigned char>(m_transmissionCrc & 0xFF))));
    out.push_back(static_cast<char>(BObject::Flip(static_cast<unsigned char>(m_transmissionCrc >> 8))));
    return 0;
}
