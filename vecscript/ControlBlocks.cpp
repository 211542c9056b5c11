// The control blocks: IF with its Equal and NotEqual tests and ELSE,
// REPEAT over a count or the run's data, LOOP around polling statements,
// DOTRY with alternatives, and the try ... catch statement.

#include <algorithm>

#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"

namespace vecscript {

namespace {

enum Executor { kIfWalk, kRepeatWalk, kLoopWalk };

enum Keyword : int {
    kRepeat = 6,
    kEndRepeat = 7,
    kLoop = 40,
    kEndLoop = 41,
    kIf = 47,
    kEndIf = 48,
    kDotry = 57,
    kEndtry = 58
};

bool TakeItem(std::string& text, const char* ends, std::string& item)
{
    const size_t at = text.find_first_of(ends);
    if (at == std::string::npos)
        return false;
    item = Trim(std::string_view(text).substr(0, at));
    text = TrimLeft(std::string_view(text).substr(at + 1));
    return true;
}

} // namespace

bool ScriptEngine::BlockStart(int keyword, const std::string& argument)
{
    switch (keyword) {
    case kRepeat: {
        const ScriptIntVar* v = fnFindIntVar(argument);
        int count = v ? v->value : ToInt(argument);
        if (count == 0)
            count = static_cast<int>(m_run.dataSize);
        else if (count == -1)
            count = static_cast<int>(m_run.dataSize) - 1;
        m_repeatBody.clear();
        m_repeatCount = count;
        return true;
    }
    case kLoop:
        m_loopCount = ToInt(argument);
        m_loopBody.clear();
        return true;
    case kIf:
        m_ifBody.clear();
        m_ifCondition = argument;
        m_ifFlag = true;
        return true;
    default:
        m_tryBody.clear();
        m_tryCount = argument;
        m_tryFlag = true;
        return true;
    }
}

bool ScriptEngine::BlockEnd(int keyword)
{
    switch (keyword) {
    case kEndRepeat:
        if (m_run.live && m_currentFunction == "VERIFY")
            m_player.SvfSetVerifyDeferral(m_repeatCount);
        if (!fnRunRepeatBlock())
            return false;
        m_repeatBody.clear();
        return true;
    case kEndLoop:
        if (!fnRunLoopBlock())
            return false;
        m_loopBody.clear();
        return true;
    case kEndIf:
        if (!fnRunIfBlock())
            return false;
        m_ifBody.clear();
        m_ifCondition.clear();
        m_ifFlag = false;
        return true;
    default:
        if (!fnRunTryBlock())
            return false;
        m_tryBody.clear();
        m_tryCount.clear();
        m_tryFlag = false;
        return true;
    }
}

bool ScriptEngine::WalkBody(const std::string& body, int executor)
{
    const char* walkMessage = executor == kIfWalk ? "Fatal Error! When Processing if statement.\n"
                                                  : "Fatal Error! When Processing repeat loop.\n";
    const char* failure = executor == kLoopWalk ? "Processing Error: " : "Processing Error: \n";
    std::string text = Trim(body);
    while (true) {
        const size_t semi = text.find(';');
        if (semi == std::string::npos) {
            m_error += walkMessage;
            return false;
        }
        const std::string statement = TrimRight(std::string_view(text).substr(0, semi));
        text = TrimLeft(std::string_view(text).substr(semi + 1));
        if (!statement.empty()) {
            if (statement[0] == '#') {
                fnWriteComment("//" + statement + "\n");
            } else {
                if (executor != kIfWalk)
                    fnWriteComment("// Process Statement\t" + statement + "\n");
                bool collected = false;
                const auto collect = [&](bool open, const char* end, std::string& into) {
                    if (collected || !open || statement == end)
                        return;
                    into += statement + "; ";
                    collected = true;
                };
                const bool loopOpen = m_loopCount > 0 && !m_loopRunning;
                if (executor == kIfWalk) {
                    collect(loopOpen, "END_LOOP", m_loopBody);
                    collect(m_repeatCount > 0, "END_REPEAT", m_repeatBody);
                } else if (executor == kRepeatWalk) {
                    collect(loopOpen, "END_LOOP", m_loopBody);
                    collect(m_ifFlag, "END_IF", m_ifBody);
                    collect(m_tryFlag && !m_tryRunning, "ENDTRY", m_tryBody);
                }
                if (!collected) {
                    m_error.clear();
                    if (!fnEvaluateStatement(statement)) {
                        if (m_error.empty())
                            m_error += failure + statement + "\n";
                        return false;
                    }
                }
            }
        }
        if (text.empty())
            return true;
    }
}

// ---- IF ----

int ScriptEngine::SelectIfPart(bool& selectThen)
{
    const std::string& c = m_ifCondition;
    const bool notEqual = Contains(c, "NotEqual");
    if (c.empty() || c[0] != '(') {
        m_error += "'(' expected.\n";
        return -1;
    }
    if (!notEqual) {
        const size_t eq = c.find("Equal", 1);
        if (eq == std::string::npos) {
            m_error += "Syntax Error! \"Equal\" expected.\n";
            return -1;
        }
        const size_t close = c.find(')', eq);
        if (close == std::string::npos) {
            m_error += "Syntax Error! ')' expected.\n";
            return -1;
        }
        const ScriptIntVar* left = fnFindIntVar(Trim(std::string_view(c).substr(1, eq - 1)));
        const std::string rightText = Trim(std::string_view(c).substr(eq + 5, close - eq - 5));
        const ScriptIntVar* right = fnFindIntVar(rightText);
        const int32_t a = left ? left->value : 0;
        const int32_t b = right ? right->value : ToInt(rightText);
        selectThen = a == b;
        return 0;
    }
    const size_t bracket = c.find('[');
    if (bracket == std::string::npos) {
        m_error += "Syntax Error! '[' expected.\n";
        return -1;
    }
    ScriptDataBuffer* d = fnFindData(Trim(std::string_view(c).substr(1, bracket - 1)));
    if (!d)
        return -1;
    const size_t closeBracket = c.find(']', bracket);
    if (closeBracket == std::string::npos) {
        m_error += "Syntax Error! ']' expected.\n";
        return -1;
    }
    const std::string index = c.substr(bracket + 1, closeBracket - bracket - 1);
    int64_t offset = 0;
    int count = 0;
    if (const size_t dots = index.find("..."); dots != std::string::npos) {
        offset = fnEvaluateInt(Trim(std::string_view(index).substr(0, dots)));
        count = ToInt(std::string_view(index).substr(dots + 3));
    } else {
        const int32_t v = fnEvaluateInt(Trim(index));
        offset = v < 0 ? -static_cast<int64_t>(v) : v;
    }
    const size_t ne = c.find("NotEqual", closeBracket);
    if (ne == std::string::npos) {
        m_error += "Syntax Error! \"NotEqual\" expected.\n";
        return -1;
    }
    const size_t close = c.find(')', ne);
    if (close == std::string::npos) {
        m_error += "Syntax Error! ')' expected.\n";
        return -1;
    }
    const std::string valueText = Trim(std::string_view(c).substr(ne + 8, close - ne - 8));
    if (valueText.empty() || (valueText[0] != 'b' && valueText[0] != 'h')) {
        m_error += "Syntax Error! 'b' or 'h' expected.\n";
        return -1;
    }
    std::vector<uint8_t> value(1, 0);
    if (!fnParseDataLiteral(value, 1, valueText, false))
        return -1;
    ScriptDataRow* row = d->Current();
    if (!row) {
        m_error += d->name + ": Error Accessing Data Buffer.\n";
        return -1;
    }
    const auto at = [&](int64_t i) -> int {
        return i >= 0 && static_cast<size_t>(i) < row->bytes.size() ? row->bytes[static_cast<size_t>(i)] : -1;
    };
    if (count <= 0) {
        selectThen = at(offset) != value[0];
        return 0;
    }
    for (int k = 0; k < count; ++k) {
        if (at(offset + k) != value[0]) {
            selectThen = true;
            return 0;
        }
    }
    // The whole run of bytes holds the value: it is passed over.
    const int64_t remaining = 8 * static_cast<int64_t>(m_run.dataSize) - m_burstPosition;
    if (remaining <= 0) {
        m_endOfData = true;
    } else {
        std::vector<uint8_t> dropped;
        fnReadBurstBits(static_cast<int>(std::min<int64_t>(remaining, 8 * static_cast<int64_t>(count))), dropped,
                        d->name);
        if (8 * static_cast<int64_t>(m_run.dataSize) - m_burstPosition <= 0)
            m_endOfData = true;
    }
    selectThen = false;
    return 0;
}

bool ScriptEngine::fnRunIfBlock()
{
    if (m_ifCondition == "false")
        return true;
    std::string body = m_ifBody;
    if (Contains(m_ifCondition, "Equal")) {
        bool selectThen = true;
        if (SelectIfPart(selectThen) != 0)
            return false;
        std::string part;
        bool inElse = false;
        std::string text = body;
        while (!text.empty()) {
            const size_t semi = text.find(';');
            const std::string statement = Trim(std::string_view(text).substr(0, semi));
            text = semi == std::string::npos ? std::string() : TrimLeft(std::string_view(text).substr(semi + 1));
            if (statement.empty())
                continue;
            if (statement == "ELSE" && !inElse) {
                inElse = true;
                continue;
            }
            if (inElse != selectThen)
                part += statement + "; ";
        }
        body = part;
    }
    if (Trim(body).empty()) {
        m_error += "Fatal Error.\n";
        return false;
    }
    m_ifBody.clear();
    m_ifCondition.clear();
    m_ifFlag = false;
    return WalkBody(body, kIfWalk);
}

// ---- REPEAT and LOOP ----

bool ScriptEngine::fnRunRepeatBlock()
{
    const int count = m_repeatCount;
    if (count < 1 || Trim(m_repeatBody).empty()) {
        m_error += "Fatal Error.\n";
        return false;
    }
    m_repeatCount = 0;
    m_endOfData = false;
    for (int i = 0; i < count; ++i) {
        const std::string body = m_repeatBody;
        if (!WalkBody(body, kRepeatWalk))
            return false;
        if (m_endOfData)
            break;
    }
    m_endOfData = false;
    return true;
}

bool ScriptEngine::fnRunLoopBlock()
{
    const int count = m_loopCount;
    if (count < 1 || Trim(m_loopBody).empty()) {
        m_error += "Fatal Error.\n";
        return false;
    }
    m_player.SetRetryLimit(count);
    if (!m_run.live && !m_run.standardSvf)
        WriteVector(Format("LOOP %d ;\n", count));
    m_loopCount = 1;
    m_loopRunning = true;
    bool ok = true;
    while (ok && m_loopCount > 0) {
        const std::string body = m_loopBody;
        ok = WalkBody(body, kLoopWalk);
        --m_loopCount;
    }
    m_loopCount = std::max(m_loopCount, 0);
    m_loopRunning = false;
    return ok;
}

// ---- DOTRY ----

bool ScriptEngine::fnRunTryBlock()
{
    const int count = ToInt(m_tryCount);
    if (count < 0 || Trim(m_tryBody).empty()) {
        m_error += "Fatal Error.\n";
        return false;
    }
    const auto attempt = [&]() {
        std::string text = Trim(m_tryBody);
        while (true) {
            const size_t semi = text.find(';');
            if (semi == std::string::npos) {
                m_error += "Fatal Error! When Processing try loop.\n";
                return false;
            }
            const std::string statement = TrimRight(std::string_view(text).substr(0, semi));
            text = TrimLeft(std::string_view(text).substr(semi + 1));
            if (statement.empty()) {
                if (text.empty())
                    return true;
                continue;
            }
            m_error.clear();
            if (fnEvaluateStatement(statement))
                return true;
            const size_t semi2 = text.find(';');
            const std::string next =
                semi2 == std::string::npos ? std::string() : TrimRight(std::string_view(text).substr(0, semi2));
            if (next != "ELSE") {
                if (m_error.empty())
                    m_error += "Processing Error: " + statement + "\n";
                return false;
            }
            text = TrimLeft(std::string_view(text).substr(semi2 + 1));
            if (text.empty())
                return true;
        }
    };
    m_tryRunning = true;
    int left = count;
    bool ok = true;
    do {
        ok = attempt();
        --left;
    } while (ok && left > 0);
    m_tryRunning = false;
    return ok;
}

// ---- try ... catch ----

bool ScriptEngine::fnTryCatch(const std::string& argument)
{
    if (argument.empty() || argument[0] != '(') {
        m_error += "'(' expected.\n";
        return false;
    }
    std::string rest = TrimLeft(std::string_view(argument).substr(1));
    const auto catchPart = [&](std::string text, std::string& value) {
        text = TrimLeft(text);
        if (text.empty() || text[0] != '(') {
            m_error += "'(' expected.\n";
            return false;
        }
        text = TrimLeft(std::string_view(text).substr(1));
        std::string first;
        if (!TakeItem(text, ",", first)) {
            m_error += "Syntax Error! ',' expected.\n";
            return false;
        }
        if (!TakeItem(text, ")", value)) {
            m_error += "Syntax Error! ')' expected.\n";
            return false;
        }
        return true;
    };
    if (!rest.empty() && rest[0] == '>') {
        const size_t c = rest.find("catch");
        if (c == std::string::npos || c == 0) {
            m_error += "Syntax Error! 'catch' expected.\n";
            return false;
        }
        std::string command = TrimRight(std::string_view(rest).substr(0, c));
        if (!command.empty())
            command.pop_back();
        command = TrimRight(command);
        std::string value;
        if (!catchPart(rest.substr(c + 5), value))
            return false;
        fnRunCommand(command, 1);
        return true;
    }
    std::string name, state, countText;
    if (!TakeItem(rest, ",", name)) {
        m_error += "Syntax Error! ',' expected.\n";
        return false;
    }
    ScriptSignal* signal = nullptr;
    for (ScriptSignal& s : m_signals)
        if (s.name == name)
            signal = &s;
    ScriptBus* bus = nullptr;
    if (!signal)
        for (ScriptBus& b : m_buses)
            if (b.name == name)
                bus = &b;
    if (!signal && !bus) {
        m_error += "Undefined Signal/Bus Name: " + name + "\n";
        return false;
    }
    if (!TakeItem(rest, ",", state)) {
        m_error += "Syntax Error! ',' expected.\n";
        return false;
    }
    int signalValue = 0;
    std::vector<uint8_t> busValue(1, 0);
    if (signal) {
        if (state == "vHIGH")
            signalValue = kValExpectHigh;
        else if (state == "vLOW")
            signalValue = kValExpectLow;
        else {
            m_error += "Invalid Signal State: " + state + "\n";
            return false;
        }
    } else if (!fnParseDataLiteral(busValue, 1, state, false)) {
        m_error += "Error Parsing Byte Data : " + state + "\n";
        return false;
    }
    if (!TakeItem(rest, ")", countText)) {
        m_error += "Syntax Error! ')' expected.\n";
        return false;
    }
    if (!StartsWith(rest, "catch")) {
        m_error += "Syntax Error! 'catch' expected.\n";
        return false;
    }
    std::string catchValue;
    if (!catchPart(rest.substr(5), catchValue))
        return false;
    std::vector<ScriptSignal*> read;
    if (signal)
        read.push_back(signal);
    else
        read = bus->members;
    for (ScriptSignal* s : read) {
        if (s->direction == kDirOut) {
            m_error += "Unable to read from an 'out' Signal : " + s->name + "\n";
            return false;
        }
    }
    for (size_t i = 0; i < read.size(); ++i) {
        if (signal)
            read[i]->value = signalValue;
        else
            read[i]->value = i < 8 && ((busValue[0] >> (7 - i)) & 1) ? kValHigh : kValLow;
        read[i]->read = true;
    }
    const int vectors = ToInt(countText);
    for (int v = 0; v < vectors; ++v)
        fnEmitVectors(1);
    for (ScriptSignal* s : read)
        s->read = false;
    return ToInt(catchValue) != 0;
}

} // namespace vecscript
