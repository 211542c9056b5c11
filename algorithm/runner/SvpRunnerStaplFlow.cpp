// The algorithm processor while it writes a STAPL program: the control flow
// as labels and jumps, the algorithm's integers and data streams as STAPL
// variables, their assignments, the address arrays and the over-programming
// check.
//
// Every name written carries the suffix of the procedure part that declared
// it, so that a variable declared in one function of a compact program is
// the same variable in the functions after it. Every label stands on a
// statement of its own: STAPL puts a label in front of a statement, and a
// label may be followed by the next label or the end of the procedure.

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/SVPFileStructure.h"
#include "algorithm/SvpAca.h"
#include "algorithm/SvpText.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "fusedata/RowDataStream.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpLexTree.h"

using svprunner::CutAtSemicolon;
using svprunner::FindBlankOrTab;
using svprunner::npos;
using svprunner::Num;
using svprunner::Trim;
using svprunner::TrimEnd;
using svprunner::TrimStart;

namespace {

using S = SVPFileStructure;

// An empty text is no number, and neither is one with a sign, so "-1" gives false. The cast is
// needed because isdigit is undefined for negative char values.
bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The low `width` bits of a row, bit 0 first: its last (width + 7) / 8
// bytes from the last one back.
std::vector<unsigned char> ReversedBytes(const BByteBuffer& row, int width)
{
    // Rounds up to whole bytes: a width of 10 gives 2. The sum is made in long long so that a
    // width near the int limit does not overflow.
    const int n = static_cast<int>((static_cast<long long>(width) + 7) / 8);
    std::vector<unsigned char> out(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        out[static_cast<std::size_t>(j)] = svprunner::AlignedByte(row, n, n - 1 - j);
    // The last byte of the result holds the row's highest bits. For a width of 10 the mask is 0xFF
    // >> 6 = 0x03, which keeps the 2 bits that belong to the row and clears the rest.
    if (width % 8 != 0 && n > 0)
        out.back() &= static_cast<unsigned char>(0xFF >> (8 - width % 8));
    return out;
}

} // namespace

// ------------------------------------------------------------ basics

bool SvpRunner::Stapl() const
{
    return m_port != nullptr && m_port->IsWriteSTAPL();
}

int SvpRunner::WriteStapl(const std::string& text)
{
    // Uses the port without a test, so it may be called only where Stapl() or a check of m_port
    // came first.
    return m_port->WriteSTAPLData(text.c_str());
}

// A variable of the procedure hides a data block field of the same name. The result is null for
// names in neither map; the fixed variables and the fuse arrays are kept in another list and are
// not found here.
const SvpRunner::StaplVariable* SvpRunner::FindStaplVariable(const std::string& name) const
{
    if (const auto it = m_staplLocalVariables.find(name); it != m_staplLocalVariables.end())
        return &it->second;
    if (const auto it = m_staplDataBlockVariables.find(name); it != m_staplDataBlockVariables.end())
        return &it->second;
    return nullptr;
}

// The part goes between the name and the suffix, so the length of the data block field ID in
// program 0 is ID_LENGTH_0. A name not declared yet gets the suffix a declaration made now would
// use.
std::string SvpRunner::StaplVar(const std::string& name, const char* part) const
{
    const StaplVariable* v = FindStaplVariable(name);
    return name + part + (v != nullptr ? v->suffix : VarSuffix());
}

// Only notes the variable; the caller writes the STAPL declaration itself. Both must use the same
// suffix, which holds as long as the caller takes VarSuffix() at the same point. An entry of the
// same name is overwritten.
SvpRunner::StaplVariable& SvpRunner::DeclareStaplVariable(const std::string& name, StaplVariable::Kind kind, int length)
{
    StaplVariable& v = m_staplLocalVariables[name];
    v.kind = kind;
    v.suffix = VarSuffix();
    v.length = length;
    // The text that declares a stream includes its _ITR counter, so EnsureItr must not declare it
    // again.
    v.hasItr = kind == StaplVariable::Stream;
    return v;
}

// A field known by its length alone has no array in the program, so it does not count as declared.
bool SvpRunner::searchSTAPLLocalVariableList(const std::string& name) const
{
    const StaplVariable* v = FindStaplVariable(name);
    return v != nullptr && v->kind != StaplVariable::LengthOnly;
}

// Compares names without suffix, as WriteSTAPLVariableDeclarations and the array writers enter
// them.
bool SvpRunner::searchSTAPLGlobalVariableList(const std::string& name) const
{
    for (const std::string& g : m_staplGlobalVariables)
        if (g == name)
            return true;
    return false;
}

std::string SvpRunner::JumpLabel(int n) const
{
    // Label 5 of program 0 is LABEL_JUMP_0_5. The chain suffix keeps the labels of the devices in
    // one file apart.
    return "LABEL_JUMP" + ChainSuffix() + "_" + Num(n);
}

// The label is given a statement that sets the status flag to its own value, so placing it changes
// nothing in the run.
void SvpRunner::PlaceLabel(int n)
{
    const std::string status = "STATUS_FLAG" + ChainSuffix();
    WriteStapl(JumpLabel(n) + ": " + status + " = " + status + ";\n");
}

// Has a side effect in the full form: it marks the verify exit as used, which makes
// WriteSTAPLQuitList write that label. Call it only when the jump is really written. The number it
// adds is raised after the procedure's list, so jump and label agree.
std::string SvpRunner::FailureExit()
{
    svpport::StaplFlags& flags = m_port->StaplFlags();
    if (!flags.fullFile)
        return "FAIL_VERIFY" + ChainSuffix();
    flags.failVerify = true;
    return "FAIL_VERIFY" + ChainSuffix() + "_" + Num(flags.failVerifyItr);
}

int SvpRunner::StaplScanLabel() const
{
    // Inside a TRY this is the failure label of the innermost one, outside it the label number
    // given out last.
    return m_staplTryLabels.empty() ? m_labelCounter : m_staplTryLabels.back();
}

std::string SvpRunner::StaplLiteral(const BByteBuffer& row, int width) const
{
    // ACA data starts with "@", hexadecimal data with "$". If the encoder refuses the row, the
    // hexadecimal form is written instead.
    if (m_staplAcaFormat) {
        const std::vector<unsigned char> bytes = ReversedBytes(row, width);
        std::string text;
        if (jam_encode_aca(bytes.data(), static_cast<long>(bytes.size()), 2, text))
            return "@" + text;
    }
    std::string out = "$";
    svpport::AppendDataRow(out, width, &row);
    return out;
}

// Writes the declaration at once. A caller that collects its text in a string has to call this
// before it writes that string, so that the counter is declared before the loop using it. A name
// without a variable is passed over.
void SvpRunner::EnsureItr(const std::string& name)
{
    StaplVariable* v = nullptr;
    if (auto it = m_staplLocalVariables.find(name); it != m_staplLocalVariables.end())
        v = &it->second;
    else if (auto dt = m_staplDataBlockVariables.find(name); dt != m_staplDataBlockVariables.end())
        v = &dt->second;
    if (v == nullptr || v->hasItr)
        return;
    WriteStapl("INTEGER " + name + "_ITR" + v->suffix + ";\n");
    v->hasItr = true;
}

// ------------------------------------------------------- control flow

void SvpRunner::CloseStaplChain(ListState& list)
{
    PlaceLabel(list.staplEnd);
    list.staplEnd = 0;
}

// Runs the text in the outer brackets as a statement and reports what the program is to do. A
// result of 0 means that a test was written, kStaplTrue that the condition holds now and needs no
// test, kErrName that the branch is left out; other negative values are errors. After 0, an
// elseLabel other than 0 is the target the test already jumps to, while 0 means that its IF is
// still open.
int SvpRunner::EvaluateStaplCondition(std::string_view operand, int& elseLabel)
{
    elseLabel = 0;
    // Takes the first opening and the last closing bracket, so brackets inside the condition stay
    // part of it. A missing opening bracket gives npos, which is above any position and ends in
    // the test below.
    const std::size_t open = operand.find('(');
    const std::size_t close = operand.rfind(')');
    if (close == npos || close < open)
        return kErrMalformed;
    // The blank and semicolon make the condition a complete statement for the parser.
    const std::string condition = std::string(TrimStart(operand.substr(open + 1, close - open - 1))) + " ;";
    // The tree owns the child node, so it has to live until Dispatch is done with it.
    std::unique_ptr<SVPFileStructure> tree(SVPFileStructure::SetNewInstruction(condition.c_str()));
    SVPFileStructure* child = tree ? tree->GetSubFileStructure(0) : nullptr;
    if (child == nullptr)
        return kErrMalformed;
    Statement s;
    int rc = ParseStatement(child->GetInstruction(), child->GetInstructionOpcode(), true, s);
    if (rc < 0)
        return rc;
    // The handlers below Dispatch report through these two members. They are cleared first, or the
    // result of an earlier condition would be taken for this one's.
    m_staplOpened = false;
    m_staplElseLabel = 0;
    // The old value is put back afterwards and not just set to false, so a condition evaluated
    // within another one leaves the outer state intact.
    const bool outer = m_inCondition;
    m_inCondition = true;
    // The condition gets a list state of its own, so that it cannot change the branch marks of the
    // list it stands in.
    ListState inner;
    rc = Dispatch(s, child, inner, true);
    m_inCondition = outer;
    if (rc == kStaplLoop) {
        elseLabel = m_staplElseLabel;
        return 0;
    }
    if (rc == kStaplTrue || rc == kErrName)
        return rc;
    if (rc < 0)
        return rc;
    // An IF has been written up to the end of its comparison. The caller adds the bracket and the
    // jump.
    if (m_staplOpened)
        return 0;
    // Nothing the program could test: the condition is what it is now.
    return rc == 0 ? static_cast<int>(kStaplTrue) : static_cast<int>(kErrName);
}

// Writes one branch of an IF, ELSEIF, ELSE chain. Branches decided now are written without a test
// or left out. The others become a test with a jump over the body, then the body, a jump to the
// chain's common end and the label where the next branch starts. For a TRY, the ELSE branch works
// in the same way with the labels StaplTry left in the list.
int SvpRunner::StaplConditionBlock(const Statement& s, SVPFileStructure* node, ListState& list)
{
    if (s.opcode == S::kELSE) {
        if (list.branchTaken)
            return 0;
        int rc = ExecuteInstructions(node);
        // A positive result means the body is to fail, which the program expresses as a jump to
        // its failure exit. The writer itself goes on, so the result becomes 0.
        if (rc > 0) {
            WriteStapl("GOTO " + FailureExit() + ";\n");
            rc = 0;
        }
        if (list.staplEnd != 0)
            CloseStaplChain(list);
        return rc;
    }
    if (s.opcode == S::kELSEIF && list.branchTaken)
        return 0;
    if (s.operand.find('(') == npos)
        return 0;
    int elseLabel = 0;
    const int condition = EvaluateStaplCondition(s.operand, elseLabel);
    // The branch is certain, so its body stands without a test, and the mark makes the rest of the
    // chain be skipped.
    if (condition == kStaplTrue) {
        list.branchTaken = true;
        return ExecuteInstructions(node);
    }
    if (condition == kErrName) {
        list.branchTaken = false;
        return 0;
    }
    if (condition < 0)
        return condition;
    // The test jumps to the else label when the algorithm's condition is false.
    if (elseLabel == 0) {
        elseLabel = ++m_labelCounter;
        WriteStapl(") THEN GOTO " + JumpLabel(elseLabel) + ";\n");
    }
    // The end label is taken once and shared by all branches of the chain, so each body leaves to
    // the same place.
    if (list.staplEnd == 0)
        list.staplEnd = ++m_labelCounter;
    const int rc = ExecuteInstructions(node);
    // FailureExit is called only in the case that uses it, because the call marks the exit as
    // needed.
    WriteStapl("GOTO " + (rc > 0 ? FailureExit() : JumpLabel(list.staplEnd)) + ";\n\n'ELSE \n");
    PlaceLabel(elseLabel);
    // Which branch runs is decided by the program, so the following ELSEIF or ELSE has to be
    // written as well.
    list.branchTaken = false;
    return rc < 0 ? rc : 0;
}

// Writes the body with a failure label behind it. Verifies inside the body jump there, and the
// ELSE that follows is written after it. A count of 0 or less writes nothing and leaves the list
// unchanged.
int SvpRunner::StaplTry(int count, SVPFileStructure* node, ListState& list)
{
    if (count <= 0)
        return 0;
    svpport::StaplFlags& flags = m_port->StaplFlags();
    const int failure = ++m_labelCounter;
    // One attempt needs no loop. The mode tells the port which form it is in: 2 for a single
    // attempt, 1 for the retry loop.
    if (count == 1) {
        WriteStapl("'Start TRY statement\n");
        flags.tryMode = 2;
    } else {
        WriteStapl("'Start TRY statement\nFOR TRY_INDEX" + ChainSuffix() + " = 1 TO " + Num(count) + ";\n");
        flags.tryMode = 1;
    }
    // A stack, because a TRY may stand in the body of another. StaplScanLabel and StaplOverProgram
    // use the top entry, so it must be removed before anything outside the body is written.
    m_staplTryLabels.push_back(failure);
    // The count of verifies is kept per TRY. The outer count is put back after the body, so the
    // verifies of an inner TRY do not make the outer one look closed.
    const int outerVerifies = m_staplTryVerifies;
    m_staplTryVerifies = 0;
    const int rc = ExecuteInstructions(node);
    const int verifies = m_staplTryVerifies;
    m_staplTryVerifies = outerVerifies;
    m_staplTryLabels.pop_back();
    // The port closes the retry loop after each verify; a body without one
    // still needs the loop's end.
    if (count > 1 && verifies == 0)
        WriteStapl("NEXT TRY_INDEX" + ChainSuffix() + ";\n");
    // A success jumps over the ELSE body to this label. The number goes into the list state, and
    // StaplConditionBlock places the label after the ELSE.
    list.staplEnd = ++m_labelCounter;
    WriteStapl("GOTO " + JumpLabel(list.staplEnd) + ";\n'End TRY statement\n\n'ELSE \n");
    PlaceLabel(failure);
    flags.tryMode = 0;
    // Makes the ELSE be written, as the program decides whether the attempt failed.
    list.branchTaken = false;
    return rc;
}

// A body that uses row data is written out count times, one pass after the other, and stops at the
// first error. Any other body is written once inside a FOR loop that steps through the arrays.
int SvpRunner::StaplRepeat(SVPFileStructure* body, int count)
{
    svpport::StaplFlags& flags = m_port->StaplFlags();
    int rc = 0;
    if (BodyUsesRowData(body)) {
        for (int pass = 0; pass < count && rc >= 0; ++pass)
            rc = ExecuteInstructions(body);
    } else {
        const std::string& c = ChainSuffix();
        // The indexes start at the top of the arrays, where the first row lies. With 3 rows of 10
        // bits and a pad of 2 the length is 36 and the index starts at 34, below the pad.
        std::string text = "\nFUSEARRAY_TDI_INDEX" + c + " = FUSEARRAY_TDI_LENGTH" + c + " - FUSEARRAY_TDI_PAD" + c +
                           ";\nFUSEARRAY_TDO_INDEX" + c + " = FUSEARRAY_TDO_LENGTH" + c + " - FUSEARRAY_TDO_PAD" + c +
                           ";\n";
        // Without data of its own the expected array is the programmed one.
        if (!flags.fuseArrayDecl && m_staplFuseArrayBits > 0)
            text += "FUSEARRAY_TDO" + c + "[(FUSEARRAY_TDO_LENGTH" + c + " - 1)..0] = FUSEARRAY_TDI" + c +
                    "[(FUSEARRAY_TDI_LENGTH" + c + " - 1)..0];\n\n";
        text += "FOR REPEAT_INDEX" + c + " = 1 TO " + Num(count) + ";\n";
        WriteStapl(text);
        // The flag is set for the body alone and cleared below on both ways. NEXT is written after
        // an error too, so the loop is closed in the file.
        flags.repeat = true;
        rc = ExecuteInstructions(body);
        WriteStapl("NEXT REPEAT_INDEX" + c + ";\n\n");
    }
    flags.repeat = false;
    return rc;
}

int SvpRunner::StaplLoop(SVPFileStructure* body, int count)
{
    svpport::StaplFlags& flags = m_port->StaplFlags();
    flags.loop = true;
    flags.tryMode = 0;
    if (const int rc = m_port->SetBeginLoop(count); rc != 0)
        return CableResult(rc);
    const int rc = ExecuteInstructions(body);
    if (rc >= 0) {
        // A compare in the body closes the loop; a body without one still
        // needs the loop's end.
        m_port->SetEndLoop();
        flags.loop = false;
    }
    return rc;
}

// ------------------------------------------------------- declarations

int SvpRunner::StaplDeclaration(const Statement& s)
{
    const std::string_view rest = Trim(std::string_view(s.text).substr(s.keyword.size()));
    if (s.keyword == "int32")
        return StaplInt32(rest);
    if (s.keyword == "datastream")
        return StaplDataStream(rest);
    return 0;
}

// Expects the algorithm to have run the declaration already, since the value is read from the
// name's token and not from the text.
int SvpRunner::StaplInt32(std::string_view rest)
{
    // The name ends at the first blank, or at the semicolon if there is none. "Count=5;" has no
    // blank, gives "Count=5" and is cut at the equals sign below.
    std::size_t end = FindBlankOrTab(rest);
    if (end == npos)
        end = rest.find(';');
    if (end == npos)
        return kErrSyntax;
    std::string name(TrimEnd(rest.substr(0, end)));
    if (const std::size_t eq = name.find('='); eq != npos)
        name = std::string(TrimEnd(std::string_view(name).substr(0, eq)));
    // Arrays have no STAPL form here.
    if (name.empty() || name.find('[') != npos)
        return 0;
    const SVPTokens* token = SearchToken(name.c_str());
    const std::string value = Num(token != nullptr ? token->GetIntValue() : 0);
    const bool valued = rest.find('=') != npos;
    // A second declaration of the same name becomes an assignment if it has a value, and nothing
    // otherwise, because STAPL does not allow declaring the variable twice.
    if (FindStaplVariable(name) != nullptr) {
        if (valued)
            WriteStapl(StaplVar(name) + " = " + value + ";\n");
        return 0;
    }
    WriteStapl("INTEGER " + name + VarSuffix() + (valued ? " = " + value : std::string()) + ";\n");
    DeclareStaplVariable(name, StaplVariable::Integer);
    return 0;
}

// For "Data[1][32];" the name ends at the first bracket, and the last bracket gives the width of
// 32. A stream declared before is left as it is.
int SvpRunner::StaplDataStream(std::string_view rest)
{
    const std::size_t end = rest.find_first_of(" \t[;");
    if (end == npos)
        return kErrSyntax;
    const std::string name(rest.substr(0, end));
    if (FindStaplVariable(name) != nullptr)
        return 0;
    // The array holds one row: its width is the last bracket.
    const std::size_t open = rest.rfind('[');
    const std::size_t close = open == npos ? npos : rest.find(']', open);
    if (open == npos || open < end || close == npos)
        return kErrSyntax;
    const std::string widthText(TrimEnd(rest.substr(open + 1, close - open - 1)));
    int n = 0;
    // The width may be an expression of the algorithm. It is worked out now, because the STAPL
    // array is declared with a plain number.
    if (const int rc = m_calc.GetIntegerOperand(widthText.c_str(), &n); rc < 0)
        return rc;
    if (n < 1)
        return kErrLength;
    const std::string s = VarSuffix();
    // Four names come with each stream: the length, the array, an index from 0 and the _ITR
    // counter from 1. The later loops and assignments rely on all of them using the suffix taken
    // above.
    WriteStapl("INTEGER " + name + "_LENGTH" + s + " = " + Num(n) + ";\n" + "BOOLEAN " + name + s + "[" + Num(n) +
               "];\n" + "INTEGER " + name + "_INDEX" + s + " = 0;\n" + "INTEGER " + name + "_ITR" + s + " = 1;\n");
    DeclareStaplVariable(name, StaplVariable::Stream, n);
    return 0;
}

// -------------------------------------------------------- assignments

void SvpRunner::StaplTokenAssignment(SVPTokens* token, const std::string& name, std::string_view right)
{
    // Only integers that the program has declared are assigned. For other names there is no STAPL
    // variable, so nothing is written.
    const StaplVariable* v = FindStaplVariable(name);
    if (v == nullptr || v->kind != StaplVariable::Integer)
        return;
    const std::string_view expression = TrimEnd(CutAtSemicolon(right));
    // A sum is written as a sum so that it is worked out on each pass of a STAPL loop; its present
    // value would be the same in all passes. Only "variable + variable" and "variable + number"
    // are handled. For "A + B + C" the second part is "B + C", which is neither, so the value is
    // written instead.
    if (const std::size_t plus = expression.find('+'); plus != npos) {
        const std::string first(Trim(expression.substr(0, plus)));
        const std::string second(Trim(expression.substr(plus + 1)));
        const StaplVariable* a = FindStaplVariable(first);
        const StaplVariable* b = FindStaplVariable(second);
        const bool integers = a != nullptr && a->kind == StaplVariable::Integer &&
                              (AllDigits(second) || (b != nullptr && b->kind == StaplVariable::Integer));
        if (integers) {
            WriteStapl(StaplVar(name) + " = " + StaplVar(first) + " + " +
                       (AllDigits(second) ? second : StaplVar(second)) + ";\n");
            return;
        }
    }
    // Anything else the program takes as the value it has now.
    const long long value = SVPTokens::IsFloatType(token->GetTokenType())
                                ? static_cast<long long>(token->GetFloatValue())
                                : token->GetIntValue();
    WriteStapl(StaplVar(name) + " = " + Num(value) + ";\n");
}

void SvpRunner::StaplRowAssignment(const std::string& name, const BByteBuffer& row, int width, bool shift)
{
    const StaplVariable* v = FindStaplVariable(name);
    // Streams with "Address" in their name are left out.
    if (v == nullptr || v->kind != StaplVariable::Stream || name.find("Address") != npos)
        return;
    const std::string itr = StaplVar(name, "_ITR");
    // A shift writes no data; the program only counts it in _ITR. A new value starts the count at
    // 1 again.
    if (shift) {
        WriteStapl(itr + " = " + itr + " + 1;\n");
        return;
    }
    WriteStapl(itr + " = 1;\n" + StaplVar(name) + "[(" + StaplVar(name, "_LENGTH") +
               " - 1)..0] = " + StaplLiteral(row, width) + "; \n");
}

// Called when the algorithm points at a row. The first use of the address fields writes their
// arrays, and later uses find the variable and skip that. In a condition it also writes a test
// that the field has rows.
int SvpRunner::StaplRowPointer(const std::string& name, SVFDataField* field)
{
    if (name == "Address" && FindStaplVariable(name) == nullptr) {
        if (const int rc = StaplAddressArray(field); rc < 0)
            return rc;
    } else if (name == "Address_CFG" && FindStaplVariable(name) == nullptr) {
        StaplAddressCfgArray(field);
    }
    if (!m_inCondition)
        return 0;
    // As a condition: the field holds rows.
    if (searchSTAPLGlobalVariableList(name)) {
        // Asks for a length of 0, the opposite of the condition, because the jump added by
        // StaplConditionBlock leaves the branch. The list holds plain names whose variables have
        // the chain suffix.
        WriteStapl("IF (" + name + "_LENGTH" + ChainSuffix() + " == 0 ");
    } else if (FindStaplVariable(name) != nullptr) {
        WriteStapl("IF (" + StaplVar(name, "_LENGTH") + " == 0 ");
    } else {
        // The algorithm has the field but the program does not. A length of 1 makes the test pass
        // in the program, and LengthOnly records that there is no array behind it.
        WriteStapl("INTEGER " + name + "_LENGTH" + VarSuffix() + " = 1;\n");
        DeclareStaplVariable(name, StaplVariable::LengthOnly);
        WriteStapl("IF (" + StaplVar(name, "_LENGTH") + " == 0 ");
    }
    m_staplOpened = true;
    return 0;
}

// Writes all row addresses as one array, so that the program can pick one by its row number. The
// field's own first row is the working storage for the shifting and has to be set again at the
// end. A field without a first row or width writes nothing and is no error.
int SvpRunner::StaplAddressArray(SVFDataField* field)
{
    const int w = field->GetRowWidth(1);
    BByteBuffer* row = field->GetRow(1);
    if (row == nullptr || w <= 0)
        return 0;
    // The w successive addresses: row 1, then shifted right one bit at a time.
    std::vector<std::unique_ptr<RowDataStream>> values;
    for (int k = 0; k < w; ++k) {
        if (k > 0) {
            RowDataStream next;
            // The expression reads the row from the field, so the pointer is set before each
            // evaluation and the result is written back for the next step.
            field->SetRowPointer(1);
            if (const int rc = m_calc.GetBitStream("Address[1] >> 1", &next); rc < 0)
                return rc;
            for (int i = 0; i < svprunner::ByteCount(*row); ++i)
                row->WriteData(i, next.ReadData(i));
        }
        // A copy is kept for each address, since the row itself changes on the next pass.
        auto value = std::make_unique<RowDataStream>();
        for (int i = 0; i < svprunner::ByteCount(*row); ++i)
            svprunner::AppendByte(*value, row->ReadData(i));
        values.push_back(std::move(value));
    }
    const std::string s = VarSuffix();
    const std::string prepared = "INTEGER FUSEARRAY_ADDRESS_INDEX" + s + " = 0;\n";
    // The pad depends on the encoding, so the declaration is made by the branch that knows it. A
    // width of 10 gives 12 * 10 = 120 bits with a pad of 2 in hexadecimal, and 16 * 10 = 160 bits
    // with a pad of 6 in ACA.
    auto head = [&](int pad) {
        const std::string length = Num(static_cast<long long>(w + pad) * w);
        return prepared + "INTEGER FUSEARRAY_ADDRESS_PAD" + s + " = " + Num(pad) + ";\n" +
               "INTEGER FUSEARRAY_ADDRESS_LENGTH" + s + " = " + length + ";\n" + "BOOLEAN FUSEARRAY_ADDRESS" + s + "[" +
               length + "] = ";
    };
    bool written = false;
    if (m_staplAcaFormat) {
        std::vector<unsigned char> image;
        // ACA data is built from bit 0 upwards, so the last address goes in first. The first
        // address ends up at the top, where the hexadecimal form has it as well.
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            const std::vector<unsigned char> bytes = ReversedBytes(**it, w);
            image.insert(image.end(), bytes.begin(), bytes.end());
        }
        std::string text;
        if (jam_encode_aca(image.data(), static_cast<long>(image.size()), 2, text)) {
            WriteStapl(head((8 - w % 8) % 8) + "@ " + text + "; \n");
            written = true;
        }
    }
    if (!written) {
        std::string text = head((4 - w % 4) % 4) + "$ ";
        for (const auto& value : values) {
            svpport::AppendDataRow(text, w, value.get());
            text += "\n\t\t\t";
        }
        WriteStapl(text + "; \n");
    }
    DeclareStaplVariable("Address", StaplVariable::Address, w);
    RowDataStream first;
    // Puts a single one followed by zeros back into row 1, after the shifts above have moved its
    // contents.
    if (const int rc = m_calc.GetBitStream("#1@(#0^(Address_Length-1))", &first); rc < 0)
        return rc;
    svprunner::StoreAligned(*row, first);
    return 0;
}

// Gives each row 32 bits whatever its width is, so 4 rows make a length of 128.
void SvpRunner::StaplAddressCfgArray(SVFDataField* field)
{
    const int rows = field->GetRowCount();
    const int w = field->GetRowWidth(1);
    const std::string s = VarSuffix();
    const std::string length = Num(32LL * rows);
    std::string text = "INTEGER Address_CFG_INDEX" + s + " = 0;\n" + "INTEGER Address_CFG_LENGTH" + s + " = " + length +
                       ";\n" + "BOOLEAN Address_CFG" + s + "[" + length + "] = $";
    for (int r = 1; r <= rows; ++r) {
        // Fills a narrow row up with zero digits in front: a width of 24 needs (32 - 24) / 4 = 2
        // of them.
        if (w < 32)
            text += std::string(static_cast<std::size_t>((32 - w) / 4), '0');
        svpport::AppendDataRow(text, field->GetRowWidth(r), field->GetRow(r));
    }
    WriteStapl(text + "; \n\n");
    DeclareStaplVariable("Address_CFG", StaplVariable::Address, 32 * rows);
}

// Writes the scan of one address out of the array made by StaplAddressArray. Rows count from 1 and
// start at the top. With 10 bits, a pad of 2 and a length of 120, row 1 has the index 118 and
// scans bits 117 to 108; row 2 has the index 106 and scans 105 to 96.
void SvpRunner::WriteStaplAddressBlock(int len)
{
    const std::string a = StaplVar("Address", "");
    // The parts of the address array share the suffix under which Address was declared, so it is
    // cut from the full name.
    const std::string suffix = a.substr(std::string("Address").size());
    const std::string index = "FUSEARRAY_ADDRESS_INDEX" + suffix;
    const std::string pad = "FUSEARRAY_ADDRESS_PAD" + suffix;
    const std::string n = Num(len);
    // The row counter of the program, or the one the algorithm has now.
    std::string rows = "1";
    // The program's own counter is preferred, as it changes while a loop runs. A token gives a
    // fixed number, and without either the first row is scanned.
    if (const StaplVariable* v = FindStaplVariable("RowCount"); v != nullptr && v->kind == StaplVariable::Integer)
        rows = StaplVar("RowCount");
    else if (const SVPTokens* token = SearchToken("RowCount"))
        rows = Num(token->GetIntValue());
    WriteStapl(index + " = FUSEARRAY_ADDRESS_LENGTH" + suffix + " - " + pad + " - ((" + pad + " + " + n + ") *" + "(" +
               rows + " - 1));\n" + "DRSCAN " + n + ", FUSEARRAY_ADDRESS" + suffix + "[(" + index + " - 1)..(" + index +
               " - " + n + ")];\n");
}

// Writes a loop that looks for bits expected as 0 and read as 1. Both names must be streams of the
// program; otherwise nothing is written and the result is false. The loop runs over the length of
// the expected stream and uses that stream's _ITR, so the value held there before is lost.
bool SvpRunner::StaplOverProgram(const std::string& expected, const std::string& actual)
{
    const StaplVariable* a = FindStaplVariable(expected);
    const StaplVariable* b = FindStaplVariable(actual);
    if (a == nullptr || b == nullptr || a->kind != StaplVariable::Stream || b->kind != StaplVariable::Stream)
        return false;
    // An over-programmed bit fails the try being written, else the program.
    const std::string target = m_staplTryLabels.empty() ? FailureExit() : JumpLabel(m_staplTryLabels.back());
    const std::string itr = StaplVar(expected, "_ITR");
    WriteStapl("FOR " + itr + " = 0 TO " + StaplVar(expected, "_LENGTH") + " -1;\n" + "IF( ( " + StaplVar(expected) +
               "[ " + itr + "] == 0 ) && ( " + StaplVar(actual) + "[ " + itr + "] == 1 ) ) THEN GOTO " + target +
               ";\n" + "NEXT " + itr + ";\n");
    return true;
}

// -------------------------------------------------------- comparisons

int SvpRunner::StaplTokenTest(const std::string& name, SVPTokens* token, bool holds, bool equal, int value,
                              std::string_view right)
{
    // The caller has already compared the values and passes the outcome in holds. This method
    // decides whether the program has to repeat the test, and leaves the IF open for
    // StaplConditionBlock to finish.
    const bool integer = !SVPTokens::IsFloatType(token->GetTokenType());
    // A counter of rows is tested by the program even when it holds now.
    if (holds && !(equal && integer && name == "RowCount"))
        return kStaplTrue;
    std::string text;
    const StaplVariable* left = FindStaplVariable(name);
    // A token the program does not know yet is declared with its present value, so the test starts
    // from the same state as the algorithm.
    if (left == nullptr || left->kind != StaplVariable::Integer) {
        const long long now = integer ? token->GetIntValue() : static_cast<long long>(token->GetFloatValue());
        text += "INTEGER " + name + VarSuffix() + " = " + Num(now) + ";\n";
        DeclareStaplVariable(name, StaplVariable::Integer);
    }
    const std::string rightName(TrimEnd(CutAtSemicolon(right)));
    SVPTokens* rightToken = SearchToken(rightName.c_str());
    // Only a scalar on the right is used as a variable. For anything else the number the caller
    // worked out is written.
    const bool rightScalar =
        rightToken != nullptr &&
        (rightToken->GetTokenType() == SVPTokens::kInt32 || rightToken->GetTokenType() == SVPTokens::kConstInt32 ||
         rightToken->GetTokenType() == SVPTokens::kFloat || rightToken->GetTokenType() == SVPTokens::kConstFloat);
    if (rightScalar && FindStaplVariable(rightName) == nullptr) {
        const long long now = SVPTokens::IsFloatType(rightToken->GetTokenType())
                                  ? static_cast<long long>(rightToken->GetFloatValue())
                                  : rightToken->GetIntValue();
        text += "INTEGER " + rightName + VarSuffix() + " = " + Num(now) + ";\n";
        DeclareStaplVariable(rightName, StaplVariable::Integer);
    }
    // The operator is turned round, because the jump that follows skips the branch: a test for
    // RowCount equal to 4 starts as an IF with " != 4".
    text += "IF(" + StaplVar(name) + (equal ? " != " : " == ") + (rightScalar ? StaplVar(rightName) : Num(value));
    WriteStapl(text);
    m_staplOpened = true;
    return holds ? 1 : 0;
}

int SvpRunner::StaplFieldTest(const std::string& name, int width, std::string_view right, const RowDataStream& value,
                              bool equal)
{
    const StaplVariable* left = FindStaplVariable(name);
    // Without an array on the left the program cannot loop over its bits. A result of 0 tells that
    // nothing was written.
    if (left == nullptr || (left->kind != StaplVariable::Stream && left->kind != StaplVariable::DataBlock))
        return 0;
    std::string other(svprunner::WithoutSemicolon(right));
    // The index is cut off to get the field's name, so "Data[1]" is looked up as "Data".
    if (const std::size_t bracket = other.find('['); bracket != npos)
        other = std::string(TrimEnd(std::string_view(other).substr(0, bracket)));
    std::string lookup = other;
    const bool otherIsField = SearchDataField(lookup) != nullptr;
    const StaplVariable* variable = FindStaplVariable(other);
    const bool otherIsArray =
        variable != nullptr && (variable->kind == StaplVariable::Stream || variable->kind == StaplVariable::DataBlock);
    // A field the program does not hold is compared now.
    if (otherIsField && !otherIsArray)
        return 0;

    // Two labels are taken together: n is reached when the condition is true, n + 1 when it is
    // false.
    const int n = ++m_labelCounter;
    ++m_labelCounter; // n + 1: the label of the false branch
    // Comes before the text is collected, because it writes its declaration directly to the file.
    EnsureItr(name);
    std::string text;
    std::string compared;
    if (otherIsArray) {
        compared = StaplVar(other);
    } else {
        // A constant is held in an array of its own, since the loop compares bit by bit. The first
        // comparison declares the array with the literal, and later ones of the same field assign
        // to it.
        const std::string c = name + "_COMPARE";
        const std::string literal = StaplLiteral(value, width);
        if (FindStaplVariable(c) == nullptr) {
            text += "BOOLEAN " + c + VarSuffix() + "[" + Num(width) + "] = " + literal + ";\n";
            DeclareStaplVariable(c, StaplVariable::DataBlock, width);
        } else {
            text += StaplVar(c) + "[(" + Num(width) + " - 1)..0] = " + literal + ";\n";
        }
        compared = StaplVar(c);
    }
    const std::string itr = StaplVar(name, "_ITR");
    text += "FOR " + itr + " = 0 TO " + StaplVar(name, "_LENGTH") + " -1;\n";
    // A differing bit decides at once. With n = 7, a test for equality jumps to label 8 and a test
    // for inequality to label 7. If the loop ends without a difference, the GOTO below takes the
    // other label.
    text += "IF( " + StaplVar(name) + "[ " + itr + " ] != " + compared + "[ " + itr + " ]) THEN GOTO " +
            JumpLabel(equal ? n + 1 : n) + ";\n";
    text += "NEXT " + itr + ";\n";
    text += "GOTO " + JumpLabel(equal ? n : n + 1) + ";\n" + JumpLabel(n) + ":\n";
    WriteStapl(text);
    // Label n stands right before the branch's body. The false label is left for
    // StaplConditionBlock to place after it, and kStaplLoop tells EvaluateStaplCondition that the
    // jumps are complete.
    m_staplElseLabel = n + 1;
    return kStaplLoop;
}
