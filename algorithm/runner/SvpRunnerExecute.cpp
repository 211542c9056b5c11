// The algorithm processor: operations, functions and the instruction
// interpreter with its blocks (IF, ELSEIF, ELSE, repeat, loop, TRY).

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "algorithm/SVPFileStructure.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/ErrorHandler.h"
#include "fusedata/RowDataStream.h"
#include "fusedata/SvpLexTree.h"
#include "platform/system/StopSignals.h"

using svprunner::ContainsAfterFirst;
using svprunner::CutAtSemicolon;
using svprunner::FindBlankOrTab;
using svprunner::npos;
using svprunner::Trim;
using svprunner::TrimEnd;
using svprunner::TrimStart;

namespace {

using S = SVPFileStructure;
// Marks a word that is no instruction. ParseStatement tests for it, and Dispatch takes a statement
// that still carries it for an assignment.
constexpr uint16_t kNotInstruction = 0xFFFF;

// The operand keywords and the TAP state each names.
struct OperandKeyword {
    const char* word;
    eStates state;
};
// The position in the table is the keyword's opcode: "TDI" is 2 and "IDLE" is 16. "Undefined" must
// stay first, because GetKeywordOpcode returns 0 for a null or unknown word, and GetStateOperand
// then reads STATE_UNDEFINED from that entry.
constexpr OperandKeyword kOperandKeywords[] = {
    {"Undefined", STATE_UNDEFINED},
    {"MASK", STATE_UNDEFINED},
    {"TDI", STATE_UNDEFINED},
    {"TDO", STATE_UNDEFINED},
    {"TCK", STATE_UNDEFINED},
    {"SEC", STATE_UNDEFINED},
    {"HZ", STATE_UNDEFINED},
    {"OFF", STATE_UNDEFINED},
    {"ON", STATE_UNDEFINED},
    {"ABSENT", STATE_UNDEFINED},
    {"X", STATE_UNDEFINED},
    {"qorIDLE", qorIDLE},
    {"qorSHIFT", qorSHIFT},
    {"qorEXECUTE", qorEXECUTE},
    {"IRPAUSE", PAUSE_IR},
    {"DRPAUSE", PAUSE_DR},
    {"IDLE", IDLE},
    {"RESET", RESET},
    {"TAG", STATE_UNDEFINED},
    {"BYPASS_INFO", STATE_UNDEFINED},
    {"INSTRUCTION", STATE_UNDEFINED},
    {"DATA", STATE_UNDEFINED},
    {"SHIFTIR", SHIFT_IR},
    {"SHIFTDR", SHIFT_DR},
    {"DRCAPTURE", CAPTURE_DR},
};

bool IsScan(uint16_t op)
{
    // The first test is a range, so it depends on the order of the opcodes: one placed between
    // kSIR and kESDR_VERIFY counts as a scan and goes to ProcessShiftInstruction.
    return (op >= S::kSIR && op <= S::kESDR_VERIFY) || op == S::kLSDR || op == S::kBSDR || op == S::kBSDR_VERIFY;
}

} // namespace

uint16_t SvpRunner::GetInstructionOpcode(const char* keyword)
{
    const uint16_t op = S::GetOpcode(keyword);
    return op == S::kNoKeyword ? kNotInstruction : op;
}

uint16_t SvpRunner::GetKeywordOpcode(const char* word)
{
    if (word == nullptr)
        return 0;
    for (std::size_t i = 0; i < std::size(kOperandKeywords); ++i)
        if (std::strcmp(word, kOperandKeywords[i].word) == 0)
            return static_cast<uint16_t>(i);
    return 0;
}

// A word that is unknown and a keyword that names no state both give STATE_UNDEFINED, so the
// caller cannot tell them apart. The comparison is case-sensitive.
eStates SvpRunner::GetStateOperand(std::string_view word)
{
    const std::string w(Trim(word));
    return kOperandKeywords[GetKeywordOpcode(w.c_str())].state;
}

bool SvpRunner::IsInstruction(const char* word)
{
    return GetInstructionOpcode(word) != kNotInstruction;
}

// Turns the port's plain failure into the runner's error codes; other results pass unchanged.
int SvpRunner::CableResult(int rc) const
{
    // Inside a condition the failed cable operation is the answer "false".
    return rc == kCableFailed && !m_inCondition ? FailedStepCode(rc) : rc;
}

int SvpRunner::FailedStepCode(int rc) const
{
    if (rc != kCableFailed)
        return rc;
    // A write the output file refused is no answer of the device: a TRY
    // does not catch it.
    return m_port != nullptr && !m_port->GetWriteError().empty() ? kErrFileIO : kErrCable;
}

// When the output file refused a write, the port's own message says more than the instruction's
// text and takes its place in the report.
std::string SvpRunner::StepText(int code, const std::string& text) const
{
    const std::string cause = code == kErrFileIO && m_port != nullptr ? m_port->GetWriteError() : std::string();
    return cause.empty() ? text : cause;
}

// Reports a refused write at once and leaves other failures to the caller: a kCableFailed without
// a write error comes back unchanged.
int SvpRunner::OutputFileResult(int rc)
{
    if (rc != kCableFailed || FailedStepCode(rc) != kErrFileIO)
        return rc;
    ProcessException(kErrFileIO, kErrorGroup, StepText(kErrFileIO, "").c_str());
    return kErrFileIO;
}

// ------------------------------------------------------------ Execute

bool SvpRunner::HasOperation(const char* operation) const
{
    if (!m_reader || operation == nullptr)
        return false;
    const int list = m_operationGroupIndex;
    for (int i = 0; i < m_reader->GetNumberOfOperations(list); ++i) {
        const char* name = m_reader->GetOperationName(list, i);
        if (name != nullptr && std::strcmp(name, operation) == 0)
            return true;
    }
    return false;
}

// Runs an operation from start to end: the global tokens are rebuilt, the operation and its data
// fields are checked, then its functions run in order until one fails. The operation name is the
// one argument used. With a null or empty name the call ends after the global declarations, whose
// result it returns.
int SvpRunner::Execute(unsigned char*, int, unsigned char*, int, const char* operation, const char*)
{
    if (!m_reader) {
        ProcessException(kNotLoaded, kErrorGroup, m_errorInstruction.c_str());
        return kNotLoaded;
    }
    int rc = RebuildGlobalTokens();
    if (rc < 0)
        return rc;
    SVPFileStructure* root = m_reader->GetSVPFileStructure();
    if (operation == nullptr || *operation == '\0')
        return rc;
    if (m_port == nullptr) {
        ProcessException(kErrNoPort, kErrorGroup, operation);
        return kErrNoPort;
    }
    m_port->SetOperationName(operation);
    // The statement budget covers the whole operation, so the count starts here and not with each
    // function.
    m_statements = 0;

    const int list = m_operationGroupIndex;
    // The report names the operation that was asked for and is missing.
    if (!HasOperation(operation)) {
        ProcessException(kErrNoOperation, kErrorGroup, operation);
        return kErrNoOperation;
    }

    const int functions = m_reader->GetNumberOfFunctions(list, operation);
    // This has to come before the loop below, since a field found missing in a later function
    // would otherwise stop an operation already under way.
    if (const int missing = CheckDataFields(list, operation, functions); missing < 0)
        return missing;
    for (int f = 0; f < functions; ++f) {
        const char* name = m_reader->GetOperationFunction(list, operation, f);
        SVPTokens* token = GetTokenFromTree(m_globalTokens.get(), name);
        // Functions are found through the global tokens: the token's declaration index is the
        // position of the body among the root's children.
        SVPFileStructure* body =
            token != nullptr && root != nullptr ? root->GetSubFileStructure(token->m_nDeclarationIndex) : nullptr;
        if (token == nullptr || token->m_nDeclarationIndex < 0 || body == nullptr) {
            ProcessException(kErrNoFunction, kErrorGroup, name);
            return kErrNoFunction;
        }
        const char* comment = m_reader->GetOperationComment(list, operation, f);
        if (comment != nullptr && *comment != '\0') {
            if (m_port->IsWriteSVF())
                m_port->WriteSVFComment(comment);
            else if (m_port->IsWriteSTAPL())
                m_port->WriteSTAPLComment(comment, m_staplPrintDebug);
            else if (m_port->IsWriteTKE() || m_port->IsWriteI2CTKE())
                m_port->WriteSVFComment(comment);
        }
        rc = ExecuteFunction(body);
        // A print that stopped the function is a failure like any other.
        if (rc == kPrintStop)
            rc = kErrStopped;
        // A function the process was asked to stop did not fail.
        if (rc < 0 && rc != kErrAborted) {
            const std::string line = "Failed in Function " + std::string(name) + " (see log file for more details)\n";
            ProcessException(0, 0, line.c_str());
        }
        // A stop skips the functions still to come, except for an exit step that LeaveOnStop may
        // find among them; f + 1 keeps the interrupted function from running again.
        if (rc == kErrAborted)
            return LeaveOnStop(list, operation, f + 1, functions);
        if (rc < 0)
            return rc;
    }
    return rc;
}

namespace {

// The data field a scan operand reads, when it names one by the fuse data's
// naming ("Usercode_TDI[1]" gives Usercode_TDI); empty for literals,
// expressions and the algorithm's own streams.
std::string FieldOperand(const char* text)
{
    // Leading parentheses are dropped, so "((Usercode_TDI[1]))" also gives Usercode_TDI. The name
    // ends at the first character that is no letter, digit or underscore.
    std::string_view t = text != nullptr ? Trim(text) : std::string_view();
    while (!t.empty() && t.front() == '(')
        t.remove_prefix(1);
    std::size_t end = 0;
    while (end < t.size() && (std::isalnum(static_cast<unsigned char>(t[end])) || t[end] == '_'))
        ++end;
    const std::string name(t.substr(0, end));
    // A literal such as 0x1F starts with a digit and is refused here.
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return {};
    for (const char* suffix : {"_TDI", "_TDO", "_MASK"}) {
        const std::size_t n = std::strlen(suffix);
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
            return name;
    }
    return {};
}

// The fields the scans of a body read whatever the run meets: scans under
// a condition, a TRY or a LOOP may never run, and are left out.
void ScannedFields(SVPFileStructure* node, std::vector<std::string>& names)
{
    const int count = node != nullptr ? node->GetChildNumber() : 0;
    for (int i = 0; i < count; ++i) {
        SVPFileStructure* child = node->GetSubFileStructure(i);
        if (child == nullptr)
            continue;
        const uint16_t op = child->GetInstructionOpcode();
        if (op == SVPFileStructure::kIF || op == SVPFileStructure::kELSE || op == SVPFileStructure::kELSEIF ||
            op == SVPFileStructure::kTRY || op == SVPFileStructure::kLoop)
            continue;
        for (const char* text : {child->GetTDI(), child->GetTDO(), child->GetMASK()})
            if (std::string name = FieldOperand(text); !name.empty())
                names.push_back(std::move(name));
        // Blocks that were not left out above, such as a repeat, are searched with their own
        // children.
        ScannedFields(child, names);
    }
}

bool NamesAnExit(const char* name)
{
    // The lower-case copy makes the search ignore case: "ProgramExit" and "DISABLE" both count,
    // wherever the word stands in the name.
    std::string lower = name != nullptr ? name : "";
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("exit") != std::string::npos || lower.find("disable") != std::string::npos;
}

} // namespace

// A data file without a field the operation's scans read (an ISC file
// without its usercode section) is told by the field's name before the
// first function runs: found by the scan that needs it, the part would be
// erased and left in programming mode.
int SvpRunner::CheckDataFields(int list, const char* operation, int functions)
{
    SVPFileStructure* root = m_reader->GetSVPFileStructure();
    for (int f = 0; f < functions && root != nullptr; ++f) {
        const char* function = m_reader->GetOperationFunction(list, operation, f);
        SVPTokens* token = GetTokenFromTree(m_globalTokens.get(), function);
        if (token == nullptr || token->m_nDeclarationIndex < 0)
            continue; // the run itself reports a missing function
        std::vector<std::string> names;
        ScannedFields(root->GetSubFileStructure(token->m_nDeclarationIndex), names);
        // A name that is a token is accepted as well as a data field. The first missing field ends
        // the check, so a single name is reported even when several are absent.
        for (std::string& name : names) {
            std::string field = name;
            if (SearchDataField(field) != nullptr || SearchToken(name.c_str()) != nullptr)
                continue;
            const std::string line = "The data file has no " + name + " field, which " + std::string(function) +
                                     " of the operation " + operation + " needs.\n";
            ProcessException(0, 0, line.c_str());
            return kErrName;
        }
    }
    return 0;
}

// A stop in the middle of an operation ends it as its own end does: the
// step that takes the part out of programming mode runs whole (a stop
// signal that comes meanwhile waits for it), and the operation reports the
// stop.
int SvpRunner::LeaveOnStop(int list, const char* operation, int from, int functions)
{
    // The search runs from the last function back, so the exit step nearest the end is chosen and
    // at most one runs. With four functions and a stop in the second, `from` is 2 and functions 3
    // and 2 are looked at.
    for (int f = functions - 1; f >= from; --f) {
        const char* name = m_reader->GetOperationFunction(list, operation, f);
        if (!NamesAnExit(name))
            continue;
        SVPTokens* token = GetTokenFromTree(m_globalTokens.get(), name);
        SVPFileStructure* root = m_reader->GetSVPFileStructure();
        SVPFileStructure* body =
            token != nullptr && token->m_nDeclarationIndex >= 0 && root != nullptr
                ? root->GetSubFileStructure(token->m_nDeclarationIndex)
                : nullptr;
        if (body != nullptr) {
            // The object holds stop signals back for as long as it lives, so it must stand in the
            // same block as the call it protects.
            const platform::StopsDeferred deferred;
            // The result is dropped on purpose of the contract: the operation reports kErrAborted
            // whether the exit step succeeded or not.
            ExecuteFunction(body);
        }
        break;
    }
    return kErrAborted;
}

// Starts from empty tables, so globals changed by an earlier Execute do not carry over into the
// next one.
int SvpRunner::RebuildGlobalTokens()
{
    m_globalFileTokens = std::make_shared<FileTokenList>();
    m_globalTokens = svprunner::MakeSharedTokenTree("Global Tokens");
    // The evaluator keeps a plain pointer to the tree. It must get the new one before the
    // declarations run, since the assignment above gave up this runner's hold on the old tree.
    m_calc.SetGlobalTokenTree(m_globalTokens.get());
    SVPFileStructure* root = m_reader->GetSVPFileStructure();
    const int rc = root != nullptr ? ProcessTokenDeclaration(root, m_globalTokens.get(), m_globalFileTokens.get()) : 0;
    if (rc < 0)
        ProcessException(rc, kErrorGroup, m_errorInstruction.c_str());
    return rc;
}

// Runs one function body: its name is taken from the text after the first blank, fresh local
// tables replace those of the previous function, the local declarations are processed, and then
// the statements run.
int SvpRunner::ExecuteFunction(SVPFileStructure* node)
{
    const char* text = node != nullptr ? node->GetInstruction() : nullptr;
    if (text == nullptr)
        return kErrNoFunctionText;
    std::string_view declaration = text;
    const std::size_t gap = FindBlankOrTab(declaration);
    std::string name(gap == npos ? std::string_view() : Trim(declaration.substr(gap + 1)));

    m_localFileTokens.clear();
    m_localTokens = svprunner::MakeTokenTree("");

    // When TKE is written, the body of INIT takes the place of SVFINIT, and the local tree carries
    // the name INIT as well.
    if (m_port->IsWriteTKE() && name == "SVFINIT") {
        name = "INIT";
        SVPTokens* init = GetTokenFromTree(m_globalTokens.get(), "INIT");
        SVPFileStructure* root = m_reader->GetSVPFileStructure();
        node = init != nullptr && init->m_nDeclarationIndex >= 0 && root != nullptr
                   ? root->GetSubFileStructure(init->m_nDeclarationIndex)
                   : nullptr;
        if (node == nullptr) {
            ProcessException(kErrNoFunction, kErrorGroup, "INIT");
            return kErrNoFunction;
        }
    }
    m_localTokens->SetTreeName(name.c_str());
    // The evaluator must know the new local tree before the declarations below are processed.
    m_calc.SetLocalTokenTree(m_localTokens.get());
    if (const int rc = ProcessTokenDeclaration(node, m_localTokens.get(), &m_localFileTokens); rc < 0) {
        ProcessException(rc, kErrorGroup, m_errorInstruction.c_str());
        return rc;
    }
    return ExecuteInstructions(node);
}

// --------------------------------------------------------- the lists

int SvpRunner::ParseStatement(const char* text, uint16_t recordedOpcode, bool single, Statement& out)
{
    if (text == nullptr)
        return kErrNoText;
    // Splits a statement into keyword, opcode and operand. For "Count = 5;" with a token Count the
    // keyword is "Count", the opcode stays kNotInstruction and the operand is the text after '='.
    // Comparisons keep their operand empty, because they are evaluated from the whole text.
    out.text = text;
    const std::string_view t = out.text;
    std::size_t sep = npos;
    if (t == "ELSE") {
        out.keyword = "ELSE";
        out.opcode = S::kELSE;
        return 0;
    }
    // The opcode recorded in the tree decides here, since a comparison starts with a name and not
    // with a keyword.
    if (recordedOpcode == S::kEQUAL || recordedOpcode == S::kNOT_EQUAL) {
        out.keyword = recordedOpcode == S::kEQUAL ? "EQUAL" : "NOT_EQUAL";
        out.opcode = recordedOpcode;
        return 0;
    }
    sep = FindBlankOrTab(t);
    if (sep == npos)
        sep = t.find(';');
    if (sep == npos)
        return kErrSyntax;
    out.keyword = std::string(TrimEnd(t.substr(0, sep)));
    out.opcode = GetInstructionOpcode(out.keyword.c_str());
    std::size_t operandAt = sep + 1;
    if (out.opcode == kNotInstruction) {
        // Declarations are recognised in lists alone. They were processed before the list started,
        // so outside STAPL the run passes over them.
        if (!single && IsTokenDeclaration(out.keyword.c_str())) {
            out.declaration = true;
            return 0;
        }
        // A comparison standing as a statement of its own.
        if (t.find("!=") != npos || t.find("==") != npos) {
            out.opcode = t.find("!=") != npos ? S::kNOT_EQUAL : S::kEQUAL;
            return 0;
        }
        const std::size_t eq = t.find('=');
        if (eq == npos)
            return kErrSyntax;
        if (!IsToken(out.keyword.c_str()))
            return kErrName;
        operandAt = eq + 1;
    }
    out.operand = std::string(CutAtSemicolon(TrimStart(t.substr(operandAt))));
    return 0;
}

// Runs the children of a node in order and stops at the first negative result or print stop. A
// positive result does not stop the list, and the next statement replaces it, so the last one
// decides; EvaluateCondition reads its answer this way. An empty list returns 0.
int SvpRunner::ExecuteInstructions(SVPFileStructure* node)
{
    // Carries the state of an IF or TRY chain from one child to the next, so it belongs to this
    // list; a nested body gets its own.
    ListState list;
    const bool stapl = Stapl();
    int rc = 0;
    const int count = node != nullptr ? node->GetChildNumber() : 0;
    for (int i = 0; i < count; ++i) {
        SVPFileStructure* child = node->GetSubFileStructure(i);
        if (OverBudget()) {
            rc = kErrBudget;
            SetErrorInstruction(child != nullptr ? child->GetInstruction() : nullptr);
            break;
        }
        Statement s;
        rc = ParseStatement(child != nullptr ? child->GetInstruction() : nullptr,
                            child != nullptr ? child->GetInstructionOpcode() : 0, false, s);
        // A chain of IF, ELSEIF, ELSE (or TRY, ELSE) ends before the next
        // instruction of another kind.
        if (rc == 0 && stapl && list.staplEnd != 0 && s.opcode != S::kELSE && s.opcode != S::kELSEIF)
            CloseStaplChain(list);
        if (rc == 0 && s.declaration) {
            rc = stapl ? StaplDeclaration(s) : 0;
        } else if (rc == 0) {
            rc = Dispatch(s, child, list, false);
            // A print standing directly in this list hands its stop to the caller as it is,
            // without an error report. A stop that comes up through a block leaves the loop below
            // and becomes kErrStopped at the end.
            if (rc == kPrintStop && s.opcode == S::kPrint)
                return kPrintStop;
        }
        if (rc < 0)
            SetErrorInstruction(child != nullptr ? child->GetInstruction() : nullptr);
        if (rc < 0 || rc == kPrintStop)
            break;
    }
    // A chain at the end of the list has no following statement to close it, and an error can
    // leave one open as well.
    if (stapl && list.staplEnd != 0)
        CloseStaplChain(list);
    if (rc < 0) {
        ProcessException(rc, kErrorGroup, StepText(rc, m_errorInstruction).c_str());
        return rc;
    }
    return rc == kPrintStop ? kErrStopped : rc;
}

// Runs one child for ExecuteLiveLoop. Unlike ExecuteInstructions it makes no error report of its
// own, so a check that fails and is tried again is not reported here as an error.
int SvpRunner::ExecuteSingleInstructions(SVPFileStructure* node)
{
    if (OverBudget()) {
        SetErrorInstruction(node != nullptr ? node->GetInstruction() : nullptr);
        return kErrBudget;
    }
    Statement s;
    int rc = ParseStatement(node != nullptr ? node->GetInstruction() : nullptr,
                            node != nullptr ? node->GetInstructionOpcode() : 0, true, s);
    if (rc == 0) {
        if (s.opcode == S::kELSE || s.opcode == S::kELSEIF)
            return 0;
        ListState list;
        rc = Dispatch(s, node, list, true);
    }
    if (rc < 0)
        SetErrorInstruction(node != nullptr ? node->GetInstruction() : nullptr);
    if (rc == kPrintStop && s.opcode != S::kPrint)
        return kErrStopped;
    return rc;
}

bool SvpRunner::OverBudget()
{
    // A budget of 0 or less means no limit, and nothing is counted then. With a budget of 3 the
    // fourth statement is the first one refused. Statements inside conditions count too, because
    // they run through ExecuteInstructions.
    return m_statementBudget > 0 && ++m_statements > m_statementBudget;
}

int SvpRunner::EvaluateCount(std::string_view operand, int& count)
{
    count = 0;
    const std::string expression(TrimEnd(operand));
    return m_calc.GetIntegerOperand(expression.c_str(), &count);
}

// Sends a statement to its handler by opcode. The result is 0 for success, negative for an error,
// and kPrintStop for a stop by a print. Calls that may fail on the cable go through CableResult,
// so that a condition can take the failure as its answer.
int SvpRunner::Dispatch(const Statement& s, SVPFileStructure* node, ListState& list, bool single)
{
    int count = 0;
    switch (s.opcode) {
    case kNotInstruction: return ProcessAssignment(s.text.c_str());
    case S::kUndefined:
    case S::kSYNC: return 0;
    case S::kHDR:
    case S::kTDR:
    case S::kHIR:
    case S::kTIR:
    case S::kUHDR: return ExecuteHeader(s.opcode, s.operand, single);
    case S::kFREQUENCY: return ExecuteFrequency(s.operand);
    case S::kRUN_TEST: return CableResult(ProcessRunTest(s.operand));
    case S::kSetPin: return ProcessSetPin(s.operand);
    case S::kFopen: return OpenFile(s.operand);
    case S::kFclose: return CloseFile(s.operand);
    case S::kFwrite: return WriteFile(s.operand);
    case S::kLDELAY:
    case S::kBDELAY: return CableResult(ProcessLoopDelay(s.opcode, s.operand));
    case S::kIF:
    case S::kELSE:
    case S::kELSEIF: return ExecuteConditionBlock(s, node, list);
    case S::kEQUAL: {
        const int r = ProcessEqualComparison(s.text.c_str());
        // Swaps the comparison's answer into a statement's: 1 (holds) becomes 0 and 0 becomes 1.
        // Errors and the special STAPL codes pass through unchanged.
        return r == 1 ? 0 : r == 0 ? 1 : r;
    }
    case S::kNOT_EQUAL: {
        const int r = ProcessNotEqualComparison(s.text.c_str());
        return r == 1 ? 0 : r == 0 ? 1 : r;
    }
    case S::kComment: return ProcessComment(s.text.c_str());
    case S::kLVDS: return ProcessLVDS(s.text.c_str());
    case S::kPrint: return ProcessPrint(s.text.c_str());
    case S::kCheckOverProgram: return CableResult(ProcessOverProgram(s.text.c_str()));
    case S::kCheckUnderProgram: return CableResult(ProcessUnderProgram(s.text.c_str()));
    case S::kSetReturnCode: return SetReturnCode(s.text.c_str());
    case S::kTRY: return ExecuteTry(s.operand, node, list);
    case S::kRepeat:
    case S::kLoop: {
        // Both blocks read their count here, once, before the body runs, so a body that changes a
        // token used in the count does not change the number of passes.
        if (const int rc = EvaluateCount(s.operand, count); rc < 0)
            return rc;
        return s.opcode == S::kRepeat ? ExecuteRepeat(node, count) : ExecuteLoop(node, count);
    }
    default: break;
    }
    if (IsScan(s.opcode))
        return CableResult(ProcessShiftInstruction(s.opcode, node));
    return DispatchPort(s, node);
}

// The instructions that are one call of the execution interface.
int SvpRunner::DispatchPort(const Statement& s, SVPFileStructure* /*node*/)
{
    switch (s.opcode) {
    case S::kENDDR:
    case S::kENDIR: {
        const eStates state = GetStateOperand(s.operand);
        // An end state has to be a known one; a word without a TAP state is refused before the
        // port is called.
        if (state == STATE_UNDEFINED)
            return kErrEndState;
        return CableResult(m_port->SetEndState(s.opcode == S::kENDIR, state));
    }
    case S::kSTATE: return CableResult(m_port->State(GetStateOperand(s.operand)));
    case S::kLCOUNT: {
        int count = 0;
        if (const int rc = EvaluateCount(s.operand, count); rc < 0)
            return rc;
        return CableResult(m_port->SetLoopCountMax(count));
    }
    case S::kI2C_START: return CableResult(m_port->SetI2CStart());
    case S::kI2C_RESTART: return CableResult(m_port->SetI2CReStart());
    case S::kI2C_STOP: return CableResult(m_port->SetI2CStop());
    // An opcode without a handler does nothing and counts as success.
    default: return 0;
    }
}

int SvpRunner::ExecuteHeader(uint16_t opcode, std::string_view operand, bool /*single*/)
{
    // "8 TDI (0xFF)" gives the length text "8" and the bits text "(0xFF)". Without "TDI" the whole
    // operand is the length and the port gets no bits.
    const std::size_t at = operand.find("TDI");
    const std::string lengthText(TrimEnd(operand.substr(0, at)));
    const std::string bitsText(at == npos ? std::string_view() : TrimEnd(TrimStart(operand.substr(at + 3))));
    int length = 0;
    if (const int rc = m_calc.GetIntegerOperand(lengthText.c_str(), &length); rc < 0)
        return rc;
    std::unique_ptr<RowDataStream> bits;
    // With a length of 0 the bits are not evaluated and a null pointer goes to the port.
    if (!bitsText.empty() && length > 0) {
        bits = std::make_unique<RowDataStream>();
        if (const int rc = m_calc.GetBitStream(bitsText.c_str(), bits.get()); rc < 0)
            return rc;
    }
    svprunner::Header header = svprunner::Header::HDR;
    switch (opcode) {
    case S::kTDR: header = svprunner::Header::TDR; break;
    case S::kHIR: header = svprunner::Header::HIR; break;
    case S::kTIR: header = svprunner::Header::TIR; break;
    case S::kUHDR: header = svprunner::Header::UHDR; break;
    default: break;
    }
    // The bits still belong to this method and are freed when it returns, so the pointer is good
    // for the length of the call.
    return CableResult(m_port->SetHeader(header, length, bits.get()));
}

int SvpRunner::ExecuteFrequency(std::string_view operand)
{
    // The number must stand before the unit: "1000000 HZ" is read as 1000000, while a bare "HZ" or
    // a number without it is malformed.
    const std::size_t at = operand.find("HZ");
    if (at == npos || at == 0)
        return kErrMalformed;
    const std::string value(TrimEnd(operand.substr(0, at)));
    float hertz = 0.0f;
    if (const int rc = m_calc.GetFloatOperand(value.c_str(), &hertz); rc < 0)
        return rc;
    // The SVF of revision C or earlier gives waits as TCK counts at the
    // cable's own frequency, which the algorithm leaves alone.
    if (m_revCRunTest)
        return 0;
    return CableResult(m_port->SetFrequency(hertz));
}

// ----------------------------------------------------------- blocks

int SvpRunner::EvaluateCondition(std::string_view operand, bool& holds)
{
    // The outermost parentheses are taken, so inner ones stay in the condition: "((A) == 1)"
    // becomes "(A) == 1 ;". A missing '(' is caught as well, because npos is greater than the
    // position of ')'.
    const std::size_t open = operand.find('(');
    const std::size_t close = operand.rfind(')');
    if (close == npos || close < open)
        return kErrMalformed;
    const std::string condition = std::string(TrimStart(operand.substr(open + 1, close - open - 1))) + " ;";
    std::unique_ptr<SVPFileStructure> tree(SVPFileStructure::SetNewInstruction(condition.c_str()));
    if (!tree)
        return kErrMalformed;
    // The old value is put back afterwards because conditions can nest; a plain reset to false
    // would make the rest of an outer condition treat a cable failure as an error.
    const bool outer = m_inCondition;
    m_inCondition = true;
    // The condition is run as a small list of instructions, so a scan can serve as a condition
    // just as a comparison can.
    int rc = ExecuteInstructions(tree.get());
    m_inCondition = outer;
    // Only 0 (holds), 1 and a failed cable operation (does not hold) decide;
    // an error in the condition is an error of the algorithm.
    if (rc == kPrintStop)
        rc = kErrStopped;
    if (rc < 0)
        return rc;
    holds = rc == 0;
    return 0;
}

int SvpRunner::ExecuteConditionBlock(const Statement& s, SVPFileStructure* node, ListState& list)
{
    if (Stapl())
        return StaplConditionBlock(s, node, list);
    // ELSE looks at branchTaken alone, so it serves a TRY as well as an IF: both leave there
    // whether their part succeeded.
    if (s.opcode == S::kELSE)
        return list.branchTaken ? 0 : CableResult(ExecuteInstructions(node));
    if (s.opcode == S::kELSEIF && list.branchTaken)
        return 0;
    if (s.operand.find('(') == npos)
        return 0;
    bool holds = false;
    if (const int rc = EvaluateCondition(s.operand, holds); rc < 0)
        return rc;
    // Set before the body runs, so the rest of the chain depends on the condition and not on what
    // the body did. With IF false and ELSEIF true the flag goes from false to true, and the ELSE
    // is skipped.
    list.branchTaken = holds;
    return holds ? CableResult(ExecuteInstructions(node)) : 0;
}

int SvpRunner::ExecuteTry(std::string_view operand, SVPFileStructure* node, ListState& list)
{
    int count = 0;
    if (const int rc = EvaluateCount(operand, count); rc < 0)
        return rc;
    if (Stapl())
        return StaplTry(count, node, list);
    const int rc = ExecuteDoTry(node, count);
    // A try catches what the device does (a failed scan or check); an error
    // of the algorithm itself still stops the run.
    if (rc < 0 && rc != kErrCable)
        return rc;
    // A pass without failure counts as the branch taken; after a device failure the flag is false
    // and a following ELSE runs. The method itself returns 0 in both cases, so the list goes on.
    list.branchTaken = rc == 0;
    return 0;
}

// Runs the body up to `count` times and ends at the first pass that fails or is stopped by a
// print. With a count of 0 or less the body does not run and the result is 0.
int SvpRunner::ExecuteDoTry(SVPFileStructure* body, int count)
{
    int rc = 0;
    for (int pass = 0; pass < count; ++pass) {
        rc = ExecuteInstructions(body);
        if (rc < 0 || rc == kPrintStop)
            break;
    }
    return rc;
}

bool SvpRunner::AnyTkeOutput() const
{
    return m_port->IsWriteTKE() || m_port->IsWriteSlimTKE() || m_port->IsWriteSSPITKE() || m_port->IsWriteI2CTKE();
}

bool SvpRunner::TkeMemoryStream() const
{
    return m_port->IsWriteTKE() && m_port->GetTKEBuffer() != nullptr;
}

bool SvpRunner::BodyUsesRowData(SVPFileStructure* body) const
{
    static const std::vector<const char*> kTkeWords = {"MASK", "EFuseArray_TDI", "Address_CFG", "FuseMapAddr"};
    static const std::vector<const char*> kI2CWords = {"MASK", "Address_CFG", "FuseMapAddr"};
    static const std::vector<const char*> kStaplWords = {"EFuseArray_TDI", "Address_CFG", "FuseMapAddr"};
    const bool tke = m_port->IsWriteTKE() || m_port->IsWriteSlimTKE() || m_port->IsWriteSSPITKE();
    // The words that mark row data depend on the output: MASK counts for the TKE and I2C lists but
    // not for STAPL, and EFuseArray_TDI does not count for I2C.
    const std::vector<const char*>& words = m_port->IsWriteSTAPL() ? kStaplWords : tke ? kTkeWords : kI2CWords;
    for (int i = 0; i < body->GetChildNumber(); ++i) {
        const char* text = body->GetChildInstruction(i);
        if (text == nullptr)
            continue;
        for (const char* word : words)
            if (ContainsAfterFirst(text, word))
                return true;
    }
    return false;
}

void SvpRunner::EnableEmbeddedWriter(bool on)
{
    // The plain and the slim TKE output share one switch. The first kind of output that matches is
    // switched and the others are left alone.
    if (m_port->IsWriteSlimTKE() || m_port->IsWriteTKE())
        m_port->EnableWriteSlimTKE(on);
    else if (m_port->IsWriteSSPITKE())
        m_port->EnableWriteSSPITKE(on);
    else if (m_port->IsWriteI2CTKE())
        m_port->EnableWriteI2CTKE(on);
}

int SvpRunner::ExecuteRepeat(SVPFileStructure* body, int count)
{
    if (count <= 0)
        return 0;
    if (Stapl())
        return StaplRepeat(body, count);
    // An embedded writer writes a body without row data once, as a repeat
    // block; a body with row data is written pass by pass. The memory
    // stream has no repeat blocks: it takes every pass.
    const bool block = AnyTkeOutput() && !TkeMemoryStream() && !BodyUsesRowData(body);
    if (block) {
        // The count is written in front of the body, so it has to be final before the first pass.
        if (const int rc = m_port->WriteBeginRepeatToken(count); rc != 0)
            return CableResult(rc);
    }
    int rc = 0;
    for (int pass = 0; pass < count; ++pass) {
        rc = ExecuteInstructions(body);
        if (rc < 0 || rc == kPrintStop)
            break;
        // The first pass has written the body; the later ones still run but write nothing. With a
        // count of 3 the output holds the begin token, one body and the end token.
        if (block)
            EnableEmbeddedWriter(false);
    }
    if (block) {
        // The writer must be on again before the end token, and this is done after a failed pass
        // too, so that later instructions are written. An error from the body is kept in
        // preference to one from the end token.
        EnableEmbeddedWriter(true);
        if (const int end = m_port->WriteEndRepeatToken(); end != 0 && rc >= 0)
            rc = CableResult(end);
    }
    return rc;
}

int SvpRunner::ExecuteLoop(SVPFileStructure* body, int count)
{
    if (count <= 0)
        return 0;
    if (Stapl())
        return StaplLoop(body, count);
    // Without an output that writes loops, the loop is run on the device, pass by pass.
    if (!AnyTkeOutput() && !m_port->IsWriteSVF())
        return ExecuteLiveLoop(body, count);
    // The output writes the loop; its body is written once.
    if (const int rc = m_port->SetBeginLoop(count); rc != 0)
        return CableResult(rc);
    // One run is enough whatever the count is, since SetBeginLoop has already passed the count to
    // the output.
    const int rc = ExecuteInstructions(body);
    if (rc < 0)
        return rc;
    if (const int end = m_port->SetEndLoop(); end != 0)
        return CableResult(end);
    return rc;
}

// Polls the device: the body is repeated until a statement that contains "TDO" returns 0, or until
// `count` passes are used up. With a count of 5 and a check that fails twice and then passes,
// `failures` is 2, the cable prints that number and the result is 0.
int SvpRunner::ExecuteLiveLoop(SVPFileStructure* body, int count)
{
    m_cable->SetLoop(1);
    int failures = 0;
    int verify = 0;
    int rc = 0;
    bool passed = false;
    for (int pass = 0; pass < count && !passed && rc == 0; ++pass) {
        for (int i = 0; i < body->GetChildNumber(); ++i) {
            SVPFileStructure* child = body->GetSubFileStructure(i);
            const char* text = child != nullptr ? child->GetInstruction() : nullptr;
            // Blocks in the body run through the same dispatch, with their
            // own bodies, as everywhere else.
            const int r = ExecuteSingleInstructions(child);
            if (text != nullptr && ContainsAfterFirst(text, "TDO")) {
                verify = r;
                if (r == 0) {
                    passed = true;
                    // The first check that passes ends the loop at once; statements after it in
                    // the body are not run.
                    break;
                }
                // A failed check is the expected answer while the device is busy. The rest of the
                // pass still runs, which lets a wait placed after the check take effect before the
                // next try.
                if (r == kErrCable) {
                    ++failures;
                    continue;
                }
            }
            // Other errors end the loop without another try, and so does a cable failure in a
            // statement that has no TDO.
            if (r < 0 || r == kPrintStop) {
                rc = r;
                break;
            }
        }
    }
    // Errors leave the passes by break and not by return, so this line is reached and undoes
    // SetLoop(1).
    m_cable->SetLoop(0);
    if (failures > 1)
        m_cable->PrintNumberLoop(failures, count);
    if (rc != 0)
        return rc;
    // When no check passed, the result of the last one is returned, which is kErrCable if it
    // failed on the device. A body without a check runs `count` times and returns 0.
    return passed ? 0 : verify;
}
