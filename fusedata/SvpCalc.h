#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/ErrorHandler.h"
#include "fusedata/RowDataStream.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpLexTree.h"

// The data fields that may be absent from a fuse-data set: a lookup of one
// of them that no set holds yields an empty field.
extern const char SvpMaskFieldNames[7][30];

// The expression form of a row for the fuse-data file: runs of seven or more
// equal bytes become repeat groups, e.g. (0xAA^10)@0xBB@(0xBB^9). Empty when
// the row has no such run (the hexadecimal form is then shorter).
void fnGetDataExpression(const BByteBuffer* row, std::string& expression);

// Evaluates the expressions of algorithm and data files: integer, float and
// bit-stream expressions over numbers, tokens of two token trees and the
// data fields of three fuse-data sets, all borrowed.
//
// Expressions are evaluated strictly from left to right without precedence:
// 2 + 3 * 4 is 20. A parenthesised group is evaluated first; the text after
// it (behind its operator) is evaluated as one expression, so
// (1 + 2) * 3 + 1 is 3 * (3 + 1) = 12.
//
// Results: 0, or one of the negative codes below (group 8 of the message
// catalogue). A failed evaluation is also recorded in the evaluator's error
// handler once Initialize has created it.
class SvpCalc {
public:
    enum : int {
        kErrDirectory = -500,      // the default directory does not exist
        kErrEmptyOperand = -506,   // an operator without its operand
        kErrTokenType = -507,      // a token of a type that cannot give the value
        kErrOpenGroup = -508,      // "(" without its ")"
        kErrNotJoined = -509,      // a group or unary operator not joined by an operator
        kErrOperator = -510,       // an operator the kind of expression does not allow
        kErrOperand = -511,        // neither a token, a data field nor a number
        kErrOpenIndex = -512,      // "[" without "]"
        kErrEmptyIndex = -513,     // "[]"
        kErrIndexStart = -515,     // "[" at the start of an operand
        kErrBadIndex = -516,       // a negative index or one that cannot be evaluated
        kErrOperandSize = -517,    // a shift, arithmetic or repetition operand over 4 bytes
        kErrRow = -518,            // a data-field row that does not exist, or no memory
        kErrDivision = -519,       // division or remainder by zero, or a quotient overflow
        kErrTooLong = -520,        // a negative repetition count or a value too wide
        kErrTooDeep = -521,        // groups or indexes nested too deeply
    };
    static constexpr unsigned kErrorGroup = 8;
    // Nesting of groups and indexes the evaluator follows.
    static constexpr int kMaxDepth = 256;
    // The widest bit-stream value an evaluation builds by default: wider
    // than any scan or fuse row of a device. A repetition or concatenation
    // that would be wider fails with -520 before memory is taken for it.
    static constexpr int64_t kMaxBitStreamBits = int64_t(1) << 28;

    SvpCalc();
    SvpCalc(const SvpCalc&) = delete;
    SvpCalc& operator=(const SvpCalc&) = delete;
    ~SvpCalc();

    // Sets the directory and loads group 8 of "ErrorList.txt" from it into a
    // new error handler; 0 or a negative code (reported when a handler
    // exists).
    int Initialize(const char* directory);
    // Null or empty: empty directory, 0. Else the directory must exist
    // (-500 otherwise, nothing changes).
    int SetDefaultDir(const char* directory);
    const char* GetDefaultDir() const { return m_hasDefaultDir ? m_defaultDir.c_str() : nullptr; }
    ErrorHandler* GetErrorHandler() const { return m_errorHandler.get(); }
    // The text of the expression whose evaluation failed last; null when none.
    const char* GetErrorInstruction() const;

    void SetLocalTokenTree(SvpLexTree* tree) { m_localTree = tree; }
    void SetGlobalTokenTree(SvpLexTree* tree) { m_globalTree = tree; }
    void SetExternalSVPData(SvpData* data) { m_externalData = data; }
    void SetLocalSVPData(SvpData* data) { m_localData = data; }
    void SetGlobalSVPData(SvpData* data) { m_globalData = data; }
    // A tighter bound on bit-stream values for a caller that knows its width
    // (a fuse-data row, a mask); outside 0 to kMaxBitStreamBits, the default.
    void SetMaxBits(int64_t bits) { m_maxBits = bits >= 0 && bits <= kMaxBitStreamBits ? bits : kMaxBitStreamBits; }
    int64_t GetMaxBits() const { return m_maxBits; }

    // An integer expression. Literals: decimal, "0x" hexadecimal, "#" binary
    // (their low 32 bits) and decimal fractions (truncated toward zero).
    int GetIntegerOperand(const char* expression, int* value);
    // A float expression ("+", "-", "*", "/" only).
    int GetFloatOperand(const char* expression, float* value);
    // One integer operand: a number, an integer or float token, or an
    // array element NAME[index].
    int GetIntegerValue(const char* operand, int* value);

    // A bit-stream expression; its bytes are appended to the stream and the
    // stream's bit length becomes the value's.
    int GetBitStream(const char* expression, RowDataStream* stream);
    // The same as text: "0x" and two upper-case hexadecimal digits per byte
    // of the value; the text is left as it was on failure.
    int GetBitStream(const char* expression, std::string& text);
    // Empties the stream and evaluates a chain without groups or unary
    // operators into it.
    int SolveBitStreamExpression(const char* expression, RowDataStream* stream);

    // The field of that name in the external, local, then global set. A
    // missing mask field (SvpMaskFieldNames) yields an empty field with one
    // row of width 0, owned by the evaluator. A missing "FuseArray_TDO" is
    // looked up as "FuseArray_TDI", and that name is written into the
    // caller's text.
    SVFDataField* SearchDataField(char* name);
    SVFDataField* SearchDataField(std::string& name);
    // As SearchDataField without the "FuseArray_TDO" fallback.
    SVFDataField* SearchDataFieldSTAPLimpl(const char* name);

    struct BitValue;

private:
    int ProcessException(int code, unsigned group, const char* text);
    SVPTokens* SearchToken(std::string_view name) const;
    static SVPTokens* GetTokenFromTree(const SvpLexTree* tree, const char* name);
    bool IsToken(const char* text);
    static bool IsIgnoreInst(const char* name);
    void SetErrorInstruction(const char* text);
    int Fail(int code, const char* text);

    SVFDataField* FindField(const char* name) const;
    SVFDataField* MaskField(const char* name);

    // Number test: 0 not a number; 1 "#" and 1 to 32 binary digits, 2 more;
    // 3 "0x" and 1 to 8 hexadecimal digits, 4 more; 5 decimal with "." or an
    // exponent; 6 decimal digits.
    static int IsNumber(std::string_view text);
    static bool IsHexDigit(char c);
    // Index of the ")" that closes the "(" at open; -508 when none.
    static int GetSubExpression(std::string_view text, std::size_t open);
    // The first / last operator outside square brackets (a "-" directly
    // after "e" or "E" is no operator); its code and its length (2 for "<<"
    // and ">>"); -1 when none.
    static int GetLeftMostOperator(std::string_view text, uint16_t* code, int* length);
    static int GetRightMostOperator(std::string_view text, uint16_t* code, int* length);

    template <class T> int Solve(std::string_view text, T& value);
    template <class T> int SolveChain(std::string_view text, T& value);
    int SolveIntegerExpression(std::string_view text, int32_t& value);
    int SolveFloatExpression(std::string_view text, float& value);
    // A public entry's evaluation: a failure is recorded with the expression.
    template <class T> int SolveEntry(const char* expression, T* value);
    // Runs a public entry; running out of memory gives -518, not an exception.
    template <class F> int Guarded(const char* expression, F body);

    // Operand index parse: name, index (-1 without), or a negative code.
    int ParseIndexedName(std::string_view operand, std::string_view* name, int* index, bool* hasIndex);
    template <class T> int NumberOperand(std::string_view operand, T& value);
    // One operand of a float or bit-stream expression (integer operands go
    // through NumberOperand, as GetIntegerValue does).
    int GetFloatValue(std::string_view operand, float& value);
    int GetBitStreamValue(std::string_view operand, BitValue& value);
    // Applies operator code to the value so far (changed) and the operand.
    static int ExecuteIntegerOperator(int32_t& left, uint16_t code, const int32_t& right);
    static int ExecuteFloatOperator(float& left, uint16_t code, const float& right);
    static int ExecuteBitStreamOperator(BitValue& left, uint16_t code, const BitValue& right, int64_t maxBits);
    // The same, chosen by the kind of value, for the shared expression walk.
    int Operand(std::string_view operand, int32_t& value) { return NumberOperand(operand, value); }
    int Operand(std::string_view operand, float& value) { return GetFloatValue(operand, value); }
    int Operand(std::string_view operand, BitValue& value) { return GetBitStreamValue(operand, value); }
    static int Combine(int32_t& left, uint16_t code, const int32_t& right) { return ExecuteIntegerOperator(left, code, right); }
    static int Combine(float& left, uint16_t code, const float& right) { return ExecuteFloatOperator(left, code, right); }
    int Combine(BitValue& left, uint16_t code, const BitValue& right) const
    {
        return ExecuteBitStreamOperator(left, code, right, m_maxBits);
    }
    static int ApplyUnary(uint16_t code, int32_t& value);
    static int ApplyUnary(uint16_t code, float& value);
    static int ApplyUnary(uint16_t code, BitValue& value);
    int EvaluateBits(const char* expression, BitValue& value);
    int BitStreamText(const char* expression, std::string& text);

    std::string m_defaultDir;
    bool m_hasDefaultDir = false;
    std::unique_ptr<ErrorHandler> m_errorHandler;
    SvpLexTree* m_globalTree = nullptr;
    SvpLexTree* m_localTree = nullptr;
    SvpData* m_globalData = nullptr;
    SvpData* m_localData = nullptr;
    SvpData* m_externalData = nullptr;
    std::string m_errorInstruction;
    std::vector<std::unique_ptr<SVFDataField>> m_maskFields;
    int m_nDepth = 0;
    int64_t m_maxBits = kMaxBitStreamBits;
};
