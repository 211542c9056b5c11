// The algorithm processor: the comparisons "left == right" and
// "left != right" of conditions.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/BString.h"
#include "fusedata/RowDataStream.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpLexTree.h"

using svprunner::AlignedByte;
using svprunner::CutAtSemicolon;
using svprunner::npos;
using svprunner::Trim;
using svprunner::TrimEnd;
using svprunner::TrimStart;
using svprunner::WithoutSemicolon;

namespace {

// "0x" and one to eight hexadecimal digits, alone.
bool ReadHexLiteral(std::string_view text, uint32_t& value)
{
    // A bad digit leaves `value` partly read, so a caller may use it only when the result is true.
    // The cap of ten characters, two of prefix and eight of digits, keeps the number within 32
    // bits. The prefix has to be a lower-case "0x".
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || text[1] != 'x')
        return false;
    value = 0;
    for (const char c : text.substr(2)) {
        if (!BObject::IsHexDigit(c))
            return false;
        // For the digits "1F" this gives 0 * 16 + 1 = 1, then 1 * 16 + 15 = 31.
        value = value * 16 + util_HexAnsi2Hex(c);
    }
    return true;
}

// A right operand written as a hexadecimal number, also in parentheses:
// "0x1F", "(0x1F)" and "( 0x1F )" all read 0x1F.
bool HexOperand(std::string_view text, uint32_t& value)
{
    // False is no error: CompareToken then gives the text to the evaluator. "Base + 0x10" contains
    // "0x" but is not a literal standing alone, so ReadHexLiteral refuses it and it is evaluated
    // as an expression.
    if (text.find("0x") == npos)
        return false;
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open != npos && close != npos && close > open)
        text = Trim(text.substr(open + 1, close - open - 1));
    return ReadHexLiteral(text, value);
}

} // namespace

// The answer is 1 when the comparison holds, 0 when it does not and negative on an error; while
// STAPL is written, special STAPL codes can come back too. Dispatch swaps the 1 and the 0, because
// 0 is what a successful statement returns.
int SvpRunner::ProcessEqualComparison(const char* text)
{
    return ProcessComparison(text, true);
}

int SvpRunner::ProcessNotEqualComparison(const char* text)
{
    return ProcessComparison(text, false);
}

// Splits the text at the operator, takes a row or index suffix off the left name and hands both
// sides to CompareFlag, CompareToken or CompareField. A null text counts as empty and is
// malformed, as is a text that starts with the operator.
int SvpRunner::ProcessComparison(const char* text, bool equal)
{
    const std::string_view t = text != nullptr ? text : "";
    const std::size_t at = t.find(equal ? "==" : "!=");
    int rc = 0;
    std::string left;
    std::string_view right;
    int index = -1;
    if (at == npos || at == 0) {
        rc = kErrMalformed;
    } else {
        // "Count[2] == 7;" gives the left name "Count", index 2 and the right side "7;". Without a
        // suffix the index stays -1, which is how the comparers tell a plain name from an element.
        left = std::string(TrimEnd(t.substr(0, at)));
        right = TrimStart(t.substr(at + 2));
        if (const std::size_t dot = left.find('.'); dot != npos) {
            // NAME.row compares the field's first row.
            if (Trim(std::string_view(left).substr(dot + 1)) != "row")
                rc = kErrMalformed;
            left = std::string(TrimEnd(std::string_view(left).substr(0, dot)));
            index = 1;
        } else if (const std::size_t open = left.find('['); open != npos) {
            const std::size_t close = left.find(']', open);
            const std::string indexText(
                close == npos ? std::string_view() : Trim(std::string_view(left).substr(open + 1, close - open - 1)));
            rc = close == npos ? kErrMalformed : m_calc.GetIntegerOperand(indexText.c_str(), &index);
            left = std::string(TrimEnd(std::string_view(left).substr(0, open)));
        }
    }
    // Flags are tried before the name lookups, and for "==" alone. Their answer returns past the
    // error report at the end, because the STAPL answer for a flag that does not hold is itself a
    // negative code.
    if (rc == 0 && equal) {
        bool decided = false;
        const int flag = CompareFlag(left, right, decided);
        if (decided)
            return flag;
    }
    if (rc == 0) {
        // A token, local or global, hides a data field of the same name.
        if (SVPTokens* token = SearchToken(left.c_str()))
            rc = CompareToken(token, index, right, equal);
        else
            rc = CompareField(left, index, right, equal);
    }
    if (rc < 0)
        ProcessException(rc, kErrorGroup, text);
    return rc;
}

// `decided` says whether the name was one of the flags; when it is false, the returned 0 means
// nothing and the caller goes on to the lookups. Without external data the flags read from it do
// not hold.
int SvpRunner::CompareFlag(const std::string& name, std::string_view right, bool& decided)
{
    const SvpData* data = m_externalData.get();
    decided = true;
    // While STAPL is written a flag decides the program written: its
    // condition holds (300) or the block is left out (-511).
    const bool stapl = Stapl();
    const auto answer = [stapl](bool holds) {
        if (stapl)
            return holds ? static_cast<int>(kStaplTrue) : static_cast<int>(kErrName);
        return holds ? 1 : 0;
    };
    if (name == "ISSECURED") {
        const std::string expression(TrimEnd(CutAtSemicolon(right)));
        int value = 0;
        if (const int rc = m_calc.GetIntegerOperand(expression.c_str(), &value); rc < 0)
            return rc;
        const int security = data != nullptr ? data->GetSecurity() : 0;
        // On a live run the value must match: security 2 holds for "ISSECURED == 2" but not for
        // "ISSECURED == 1". While STAPL is written any nonzero security is enough, though the
        // right side must still evaluate.
        return answer(security != 0 && (stapl || security == value));
    }
    if (name == "ISZUASSP")
        return answer(data != nullptr && data->GetZuASSP());
    if (name == "ISENCRYPTED")
        return answer(data != nullptr && data->GetEncrypted());
    if (name == "ISPROTECTED")
        return answer(data != nullptr && data->GetProtected());
    if (name == "ISUPDATEDCRC")
        return answer(data != nullptr && data->GetUpdatedCRC());
    if (name == "ISSPIFLASH")
        return answer(m_spiSupport);
    decided = false;
    return 0;
}

// The form of the name has to fit the token's type: a plain name for a scalar, an index for an
// array. The right side is then read in the left side's type, unless it is a hexadecimal literal.
int SvpRunner::CompareToken(SVPTokens* token, int index, std::string_view right, bool equal)
{
    bool isFloat = false;
    int left = 0;
    float leftFloat = 0.0f;
    const uint16_t type = token->GetTokenType();
    if (index < 0 && (type == SVPTokens::kInt32 || type == SVPTokens::kConstInt32)) {
        left = token->GetIntValue();
    } else if (index < 0 && (type == SVPTokens::kFloat || type == SVPTokens::kConstFloat)) {
        leftFloat = token->GetFloatValue();
        isFloat = true;
    } else if (index >= 0 && (type == SVPTokens::kInt32Array || type == SVPTokens::kConstInt32Array)) {
        left = token->GetIntArrayValue(index);
    } else if (index >= 0 && (type == SVPTokens::kFloatArray || type == SVPTokens::kConstFloatArray)) {
        leftFloat = token->GetFloatArrayValue(index);
        isFloat = true;
    } else {
        return kErrTokenType;
    }

    const std::string expression(TrimEnd(CutAtSemicolon(right)));
    bool same = false;
    long long rightValue = 0;
    uint32_t hex = 0;
    if (HexOperand(expression, hex)) {
        rightValue = static_cast<int32_t>(hex);
        if (isFloat) {
            // The number is the float's bit pattern.
            float pattern = 0.0f;
            // 0x3F800000 means 1.0f here, not 1065353216. Copying the bytes keeps the bits as they
            // are, where a cast would convert the number.
            std::memcpy(&pattern, &hex, sizeof pattern);
            same = !(leftFloat < pattern || pattern < leftFloat);
            rightValue = static_cast<long long>(pattern);
        } else {
            // The literal is taken as a signed 32-bit number, so 0xFFFFFFFF matches a token
            // holding -1.
            same = left == static_cast<int32_t>(hex);
        }
    } else if (isFloat) {
        float value = 0.0f;
        if (const int rc = m_calc.GetFloatOperand(expression.c_str(), &value); rc < 0)
            return rc;
        same = !(leftFloat < value || value < leftFloat);
        rightValue = static_cast<long long>(value);
    } else {
        int value = 0;
        if (const int rc = m_calc.GetIntegerOperand(expression.c_str(), &value); rc < 0)
            return rc;
        same = left == value;
        rightValue = value;
    }
    // Serves both operators: "!=" passes equal as false, so it holds when `same` is false too.
    const bool holds = same == equal;
    if (index < 0 && m_inCondition && Stapl())
        return StaplTokenTest(token->GetTokenName(), token, holds, equal, static_cast<int>(rightValue), right);
    return holds ? 1 : 0;
}

int SvpRunner::CompareField(std::string& name, int index, std::string_view right, bool equal)
{
    const bool staplCondition = m_inCondition && Stapl();
    SVFDataField* field = SearchDataField(name);
    if (field == nullptr) {
        if (staplCondition && equal)
            WriteStapl("' " + name + " does not exist. \n");
        return kErrName;
    }
    const BByteBuffer* row = nullptr;
    int width = 0;
    if (index < 0) {
        row = field->GetCurrentRowNotIncrease();
        width = field->GetCurrentRowWidth();
    } else {
        row = field->GetRow(index);
        width = field->GetRowWidth(index);
    }
    if (row == nullptr)
        return kErrNoRow;
    const std::string expression(WithoutSemicolon(right));
    RowDataStream value;
    if (const int rc = m_calc.GetBitStream(expression.c_str(), &value); rc < 0)
        return rc;
    // Only kStaplLoop ends the comparison here; after another result the bits are still compared
    // as on a live run.
    if (staplCondition) {
        if (const int rc = StaplFieldTest(name, width, right, value, equal); rc == kStaplLoop)
            return rc;
    }

    // The row's bits against the value's, both right-aligned; bits above the
    // row's width do not count.
    const int size = svprunner::ByteCount(*row);
    // `first` is the byte holding the row's top bits. With 4 bytes and a width of 10 it is 4 - 17
    // / 8 = 2, and the mask there is (1 << 2) - 1 = 3, so 2 bits of byte 2 and 8 of byte 3 count.
    // A width larger than the row makes it negative, and the loop then starts at byte 0 with full
    // masks.
    const int first = size - static_cast<int>((static_cast<long long>(width) + 7) / 8);
    bool same = true;
    for (int i = first < 0 ? 0 : first; i < size && same; ++i) {
        unsigned mask = 0xFF;
        if (i == first && width % 8 != 0)
            mask = (1u << (width % 8)) - 1;
        same = ((row->ReadData(i) ^ AlignedByte(value, size, i)) & mask) == 0;
    }
    return same == equal ? 1 : 0;
}
