// The statement interpreter: the kind of each statement, signal and bus
// assignments, counter associations, and the dispatch of every keyword
// statement to its handler.

#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

enum Keyword : int {
    kDelay = 0,
    kCycle,
    kSetCrc,
    kSetRow,
    kCall,
    kReadDataPadding,
    kRepeat,
    kEndRepeat,
    kSdr,
    kSir,
    kState,
    kRuntest,
    kOutputCrc,
    kJtagStep,
    kStreamOut,
    kStreamIn,
    kEndir,
    kEnddr,
    kCurrentState,
    kTry,
    kBurst,
    kResetBurst,
    kDataClk,
    kSet2CpuData,
    kSet2CpuCtrl,
    kCpuByteShift,
    kSendByte,
    kReceiveByte,
    kClockHigh,
    kClockLow,
    kSetMask,
    kUnsetMask,
    kSetPortRead,
    kSetPortWrite,
    kUseCompressData,
    kClkPerByte,
    kComSuspend,
    kOutputBuffer,
    kStayInJtagShift,
    kFlipSdr,
    kLoop,
    kEndLoop,
    kLdelay,
    kSetpin,
    kBuild,
    kVerifyBurst,
    kGetpin,
    kIf,
    kEndIf,
    kVerifyBscanBurst,
    kBscanBurst,
    kBscanSendByte,
    kBscanReceiveByte,
    kHdr,
    kTdr,
    kHir,
    kTir,
    kDotry,
    kEndtry,
};

} // namespace

bool ScriptEngine::fnEvaluateStatement(const std::string& statement)
{
    bool ok = false;
    if (Contains(statement, "INT32")) {
        ok = fnDeclareInt(statement);
    } else if (Contains(statement, "=")) {
        ok = fnAssignStatement(statement);
    } else if (Contains(statement, "<")) {
        if (statement[0] == '<') {
            ok = fnRunCommand(statement, 0);
        } else {
            const size_t lt = statement.find('<');
            const std::string name = Trim(std::string_view(statement).substr(0, lt));
            if (name != "BUFFER") {
                m_error += "Undefined indentifier " + name + " in statement: " + statement + "\n";
                return false;
            }
            m_bufferCollect = true;
            m_bufferBytes.clear();
            ok = fnRunCommand(TrimLeft(std::string_view(statement).substr(lt + 1)), 0);
            m_bufferCollect = false;
        }
    } else if (!statement.empty() && statement[0] == '>') {
        ok = fnRunCommand(statement, 1);
    } else {
        const size_t at = statement.find_first_of(" \t(");
        std::string keyword = statement;
        std::string argument;
        if (at != std::string::npos && at > 0) {
            keyword = TrimRight(std::string_view(statement).substr(0, at));
            argument = TrimLeft(std::string_view(statement).substr(at + 1));
        }
        const int number = fnLookupStatementKeyword(keyword);
        if (number >= 0) {
            ok = fnDispatchStatement(number, argument);
        } else {
            ScriptSignal* signal = fnFindSignal(keyword);
            ScriptBus* bus = fnFindBus(keyword);
            if (signal) {
                static const struct {
                    const char* word;
                    int value;
                } kValues[] = {{"HIGH", kValHigh}, {"LOW", kValLow},          {"X", kValX},
                               {"Z", kValZ},       {"vHIGH", kValExpectHigh}, {"vLOW", kValExpectLow}};
                for (const auto& v : kValues) {
                    if (argument == v.word) {
                        signal->value = v.value;
                        m_error.clear();
                        return true;
                    }
                }
                m_error = "Invalid Signal Value : " + argument + " in statement: " + statement + "\n";
                return false;
            }
            if (bus)
                ok = AssignBus(*bus, argument);
            else {
                m_error += "Undeclared Signal or Invalid Keyword.\n";
                return false;
            }
        }
    }
    // An expression that divided by 0 has no value to go on with.
    if (m_divisionByZero) {
        m_divisionByZero = false;
        m_error += "Division by 0 in : " + statement + "\n";
        return false;
    }
    return ok;
}

bool ScriptEngine::AssignBus(ScriptBus& bus, const std::string& given)
{
    m_error.clear();
    if (!given.empty() && (given[0] == 'b' || given[0] == 'h')) {
        std::string text = given;
        if (Contains(text, "\\")) {
            text = fnExpandDataExpression(text);
            if (text.empty())
                return false;
        }
        size_t member = 0;
        if (text[0] == 'b') {
            for (size_t i = 1; i < text.size() && member < bus.members.size(); ++i) {
                const char c = text[i];
                int v = 0;
                switch (c) {
                case '1': v = kValHigh; break;
                case '0': v = kValLow; break;
                case 'X': v = kValX; break;
                case 'Z': v = kValZ; break;
                case 'H': v = kValExpectHigh; break;
                case 'L': v = kValExpectLow; break;
                default: break;
                }
                if (v == 0)
                    continue;
                bus.members[member++]->value = v;
            }
        } else {
            int skip = 4 * static_cast<int>(text.size()) - static_cast<int>(bus.members.size()) - 4;
            for (size_t i = 1; i < text.size() && member < bus.members.size(); ++i) {
                const char c = text[i];
                if (c == '\t' || c == '\n' || c == ' ')
                    continue;
                if (c == 'X') {
                    bus.members[member++]->value = kValX;
                    continue;
                }
                const int d = fnHexValue(c);
                for (int j = 3; j >= 0 && member < bus.members.size(); --j) {
                    if (skip > 0) {
                        --skip;
                        continue;
                    }
                    bus.members[member++]->value = (d >> j) & 1 ? kValHigh : kValLow;
                }
            }
        }
        bus.counter = nullptr;
        return true;
    }
    return AssociateCounter(bus, given);
}

bool ScriptEngine::AssociateCounter(ScriptBus& bus, const std::string& argument)
{
    if (!StartsWith(argument, "function")) {
        m_error += "Syntax Error! Data Expected.\n";
        return false;
    }
    for (ScriptSignal& s : m_signals)
        if (s.name == "clock")
            s.value = kValHigh;
    const size_t open = argument.find('(');
    if (open == std::string::npos) {
        m_error += "Syntax Error! '(' Expected.\n";
        return false;
    }
    std::string list = TrimLeft(std::string_view(argument).substr(open + 1));
    if (Contains(list, "true"))
        m_progress = 0;
    else
        ++m_progress;
    if (VectorOpen())
        WriteVector(Format("// Address %.6Xh\n", m_progress));
    if (m_progress % 10 == 0)
        fnExportvgDLLRetCode(static_cast<int>(m_progress));
    if (Stopped())
        return false;
    std::vector<std::string> items;
    while (!list.empty()) {
        const size_t end = list.find_first_of(",)");
        if (end == std::string::npos) {
            m_error += "Syntax Error! ',' or ')' Expected.\n";
            return false;
        }
        items.push_back(TrimRight(std::string_view(list).substr(0, end)));
        list = TrimLeft(std::string_view(list).substr(end + 1));
    }
    items.push_back(bus.name);
    if (items.size() < 2) {
        m_error += "Syntax Error! function argument(s) Expected.\n";
        return false;
    }
    if (!fnAttachCounter(items)) {
        m_error += "Failed to associate " + bus.name + " to " + items[0] + " of " + items[1] + "\n";
        return false;
    }
    return true;
}

bool ScriptEngine::fnSetReadFlag(const std::string& name, bool marker)
{
    for (ScriptSignal& s : m_signals) {
        if (s.name == name) {
            s.read = marker;
            return true;
        }
    }
    for (ScriptBus& b : m_buses) {
        if (b.name != name)
            continue;
        for (ScriptSignal* m : b.members) {
            if (!m)
                return false;
            m->read = marker;
        }
        return true;
    }
    return false;
}

bool ScriptEngine::fnDispatchStatement(int keyword, const std::string& argument)
{
    switch (keyword) {
    case kDelay: return Delay(argument);
    case kCycle: return Cycle(argument);
    case kSetRow: return fnSetRowStatement(argument);
    case kCall: return fnRunScriptFunction(Trim(argument));
    case kRepeat:
    case kLoop:
    case kIf:
    case kDotry: return BlockStart(keyword, argument);
    case kEndRepeat:
    case kEndLoop:
    case kEndIf:
    case kEndtry: return BlockEnd(keyword);
    case kSdr: return fnScanRegister(true, argument);
    case kSir: return fnScanRegister(false, argument);
    case kState: return fnStateStatement(argument);
    case kRuntest: return PassText("RUNTEST", argument);
    case kJtagStep: return fnWalkStates(argument);
    case kEndir: return PassText("ENDIR", argument);
    case kEnddr: return PassText("ENDDR", argument);
    case kCurrentState: return fnWriteCurrentState();
    case kTry: return fnTryCatch(argument);
    case kBurst: return fnBurst(argument);
    case kResetBurst: fnResetBurstPosition(); return true;
    case kDataClk: {
        fnEmitVectors(Trim(argument).empty() ? 1 : ToInt(argument));
        return true;
    }
    case kSendByte: return fnSendByte(argument);
    case kReceiveByte: return fnReceiveByte(argument);
    case kClockHigh: m_clockPulse = true; return true;
    case kClockLow: m_clockPulse = false; return true;
    case kSetMask: {
        m_mask = fnSelectDataRow(argument);
        if (m_mask)
            return true;
        m_error += "\nInvalid Operand " + argument + "\n";
        return false;
    }
    case kUnsetMask: m_mask = nullptr; return true;
    case kUseCompressData:
        if (argument == "TRUE" || argument == "FALSE")
            return true;
        m_error += "InValid Operand (\"true\" / \"false\") axpected.\n";
        return false;
    case kClkPerByte: m_clocksPerBit = ToInt(argument); return true;
    case kComSuspend: return fnDeclareSuspendHandlers(argument);
    case kOutputBuffer: return fnOutputBuffer(argument);
    case kStayInJtagShift:
    case kFlipSdr: return argument == "TRUE" || argument == "FALSE";
    case kLdelay: return LoopDelay(argument);
    case kSetpin: return SetPinStatement(argument);
    case kBuild: {
        const std::string name = Trim(argument);
        ScriptFunction* f = fnFindFunction(name);
        if (!f)
            return false;
        if (!f->built) {
            f->built = true;
            return fnBuildScriptFunction(name);
        }
        return fnRunScriptFunction(name);
    }
    case kVerifyBurst: return fnVerifyBurst(argument);
    case kGetpin: return GetPinStatement(argument);
    case kVerifyBscanBurst: return fnVerifyBscanBurst(argument);
    case kBscanBurst: return fnBscanBurst(argument);
    case kBscanSendByte: return fnBscanSendByte(argument);
    case kBscanReceiveByte: return fnBscanReceiveByte(argument);
    case kHdr: return HeaderText(true, argument);
    case kTdr: return HeaderText(false, argument);
    case kHir: return PassText("HIR", argument);
    case kTir: return PassText("TIR", argument);
    default: return true; // SET_CRC, READ_DATA_PADDING, OUTPUT_CRC, STREAM_*, SET2CPU_*, CPU_BYTE_SHIFT, SET_PORT_*
    }
}

} // namespace vecscript
