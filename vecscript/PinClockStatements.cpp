// The statements that stand for SVF commands, cable pins and clocks:
// DELAY, RUNTEST, LDELAY, ENDIR, ENDDR, HIR, TIR, HDR, TDR, SETPIN, GETPIN,
// CYCLE and the clock statements.

#include <algorithm>

#include "base/NumberText.h"
#include "cable/CableLink.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

// The TKE form of a poll delay: above 1000 it carries the 0x8000 flag.
uint32_t TkeDelay(int ms)
{
    // The flag is added to the delay, not put in its place: 1000 stays 1000, while 1500 (0x5DC)
    // becomes 0x85DC. Callers pass a delay only when it is above 0, so the cast does not meet a
    // negative number.
    return ms > 1000 ? static_cast<uint32_t>(ms) + 0x8000u : static_cast<uint32_t>(ms);
}

// Cuts a pin statement's argument at its first blank: "jtagTRST_PIN 1" gives the name
// "jtagTRST_PIN" and the level "1". The cut is at the first blank wherever it stands, so an
// argument that begins with one gives an empty name.
void SplitPin(const std::string& argument, std::string& name, std::string& level)
{
    const size_t at = argument.find_first_of(" \t\n");
    if (at == std::string::npos) {
        // A lone word is taken as the level, and the empty name is left for the caller's pin
        // lookup to deal with.
        name.clear();
        level = argument;
        return;
    }
    name = argument.substr(0, at);
    level = TrimLeft(std::string_view(argument).substr(at));
}

} // namespace

// Rebuilds the statement as one SVF line and hands it to the output of the current mode. TKE runs
// and runs without an output succeed here with nothing written.
bool ScriptEngine::PassText(const std::string& keyword, const std::string& argument)
{
    const std::string text = keyword + " " + argument + " ;\n";
    switch (Mode()) {
    case Output::Live:
        if (Play(text) == 0)
            return true;
        m_error += "Processing Error...\n";
        return false;
    case Output::File: WriteVector(text); return true;
    default: return true;
    }
}

// A live run waits by itself through fnDelay and does not play the RUNTEST text. A TKE run needs
// the parsed value, so it lets the player read the text dry and then asks for PollDelay.
bool ScriptEngine::Delay(const std::string& argument)
{
    const std::string text = "RUNTEST " + argument + " ;\n";
    switch (Mode()) {
    // An empty argument waits 1 ms.
    case Output::Live: fnDelay(static_cast<float>(Trim(argument).empty() ? 1.0 : ToDouble(argument))); return true;
    case Output::Tke:
        m_player.OpenDry();
        if (Play(text) != 0) {
            m_error += "Processing Error...\n";
            return false;
        }
        // With no delay the 0x1A code and its number are left out, but the closing 0x70 below is
        // still written.
        if (m_player.PollDelay() > 0) {
            fnWriteTkeByte(0x1A);
            fnWriteTkeNumber(TkeDelay(m_player.PollDelay()));
        }
        fnWriteTkeByte(0x70);
        return true;
    case Output::File: WriteVector(text); return true;
    default: return true;
    }
}

bool ScriptEngine::HeaderText(bool data, const std::string& argument)
{
    const std::string keyword = data ? "HDR" : "TDR";
    switch (Mode()) {
    case Output::Live: return PassText(keyword, argument);
    case Output::File: {
        const int bits = data ? m_run.hdrLength : m_run.tdrLength;
        // TakeHeaderLengths has raised hdrLength by one when extraHeaderBit is set, so a length of
        // 1 then means that the chain itself has no header bits and no line is due.
        if (bits < 1 || (data && m_run.extraHeaderBit && bits == 1))
            return true;
        WriteVector((m_run.turbo ? keyword : "F" + keyword) + " " + argument + " ;\n");
        return true;
    }
    default: return true;
    }
}

// A live run plays the text as it is. The two file forms play it dry first, so that the player
// does the parsing, and then build their own output from the clocks, delay, state and retry limit
// it recorded.
bool ScriptEngine::LoopDelay(const std::string& argument)
{
    const std::string text = "LDELAY " + argument + " ;\n";
    const Output mode = Mode();
    if (mode == Output::Live)
        return PassText("LDELAY", argument);
    // Leaves before OpenDry, so a run without an output does not open the player.
    if (mode == Output::None)
        return true;
    // The player only records the loop delay; no cable is opened.
    m_player.OpenDry();
    if (Play(text) != 0) {
        m_error += "Processing Error...\n";
        return false;
    }
    const int clocks = m_player.PollClocks();
    const int delay = m_player.PollDelay();
    if (mode == Output::Tke) {
        fnWriteTkeByte(0x63);
        // The clamp comes before the cast: a limit of -1 would otherwise turn into 4294967295.
        fnWriteTkeNumber(static_cast<uint32_t>(std::max(0, m_player.RetryLimit())));
        for (uint8_t b : {0x64, 0x10, 0x01})
            fnWriteTkeByte(b);
        if (clocks > 0) {
            fnWriteTkeByte(0x1B);
            fnWriteTkeNumber(static_cast<uint32_t>(clocks));
        }
        if (delay > 0) {
            fnWriteTkeByte(0x1A);
            fnWriteTkeNumber(TkeDelay(delay));
        }
        fnWriteTkeByte(0x70);
        return true;
    }
    // The line is put together in the order state, clocks, time, and a part whose value is 0 is
    // left out.
    std::string line = "RUNTEST ";
    switch (m_player.PollState()) {
    case kPsReset: line += "RESET "; break;
    case kPsPauseDR: line += "DRPAUSE "; break;
    case kPsPauseIR: line += "IRPAUSE "; break;
    default: line += "IDLE "; break;
    }
    if (clocks > 0)
        line += Format("%d ", clocks) + "TCK ";
    if (delay > 0) {
        // The player's delay is in milliseconds and SVF wants seconds: 20 gives 0.02, and with a
        // retry limit of 50 in standard SVF the line waits 1 second.
        double seconds = delay * 0.001;
        // Standard SVF has no loop: the line waits the whole poll time.
        if (m_run.standardSvf && m_player.RetryLimit() > 0)
            seconds *= m_player.RetryLimit();
        line += base::FormatExponent(seconds, 2, true) + " SEC";
    }
    WriteVector(line + " ;\n");
    return true;
}

// The level is either a number or "b" followed by digits that are sent one after the other. A live
// run drives the cable pin; a vector file gets a line for QOREN and TRST, and other pins pass
// without output.
bool ScriptEngine::SetPinStatement(const std::string& argument)
{
    std::string name, level;
    SplitPin(argument, name, level);
    const Output mode = Mode();
    if (mode == Output::Live) {
        const int bit = fnFindPinMask(name);
        // 0xFF is the lookup's answer for a name it does not know.
        if (bit == 0xFF) {
            m_error += "Invalid Pin Name : " + name + "\n";
            return false;
        }
        // "b101" drives the pin high, low, high. The loop starts at 1 to step over the "b", and a
        // character other than '1' counts as low.
        if (StartsWith(level, "b")) {
            for (size_t i = 1; i < level.size(); ++i)
                m_player.SvfSetPin(static_cast<unsigned char>(bit), level[i] == '1' ? 1 : 0);
        } else {
            int v = ToInt(level);
            // With two devices a number given for TRST is replaced by 0, which keeps TRST on
            // whatever the script asks for.
            if (g_intNumberOfDevice == 2 && name == "jtagTRST_PIN")
                v = 0;
            m_player.SvfSetPin(static_cast<unsigned char>(bit), static_cast<unsigned char>(v != 0 ? 1 : 0));
        }
        if (!fnGetUSBSupport())
            fnSetBufferAcess();
        return true;
    }
    if (mode != Output::File)
        return true;
    const bool qoren = name == "jtagQOREN_PIN";
    const bool trst = name == "jtagTRST_PIN";
    if (!qoren && !trst)
        return true;
    const auto line = [&](bool high) {
        // TRST is active low: level 1 is TRST OFF.
        if (qoren)
            return std::string(high ? "QOREN HIGH ;\n" : "QOREN LOW ;\n");
        return std::string(high ? "TRST OFF ;\n" : "TRST ON ;\n");
    };
    // The same digit form as in a live run, with one line written per digit.
    if (StartsWith(level, "b")) {
        for (size_t i = 1; i < level.size(); ++i)
            WriteVector(line(level[i] == '1'));
    } else {
        int v = ToInt(level);
        if (g_intNumberOfDevice == 2 && trst)
            v = 0;
        WriteVector(line(v == 1));
    }
    return true;
}

// An unknown name adds a message and leaves level untouched, so callers must look at the result
// first.
bool ScriptEngine::ReadPin(const std::string& name, int& level)
{
    if (name == "jtagINIT_PIN")
        level = GetINITBit() & 1;
    else if (name == "jtagDONE_PIN")
        level = GetDONEBit() & 1;
    else if (name == "jtagTDO_PIN")
        level = GetTDOBit() & 1;
    else {
        m_error += "Invalid Pin Name : " + name + "\n";
        return false;
    }
    return true;
}

bool ScriptEngine::GetPinStatement(const std::string& argument)
{
    // There is no pin to read while a file is written, so the statement counts as fulfilled.
    if (Mode() != Output::Live)
        return true;
    std::string name, levelText;
    SplitPin(argument, name, levelText);
    const int expected = ToInt(levelText);
    int level = 0;
    // Outside a loop a single reading decides. A wrong level returns false without a message, and
    // fnRunScriptFunction then supplies its general one.
    if (m_loopCount <= 0)
        return ReadPin(name, level) && level == expected;
    // Inside a LOOP the pin is polled; a retry limit of 0 still reads once.
    const int attempts = std::max(1, m_player.RetryLimit());
    m_attrs.retryPending = true;
    bool matched = false;
    // The wait follows each wrong reading, the last one included: a limit of 3 and a delay of 10
    // give up to three readings and 30 ms.
    for (int i = 0; i < attempts && !matched; ++i) {
        // Breaks instead of returning, so that retryPending is still cleared below.
        if (!ReadPin(name, level))
            break;
        matched = level == expected;
        if (!matched && m_player.PollDelay() > 0)
            fnDelay(static_cast<float>(m_player.PollDelay()));
    }
    m_attrs.retryPending = false;
    return matched;
}

// Three forms share the statement: a plain count, a parenthesised text with "-1" that steps the
// counters, and a clock with its count for fnToggleClock.
bool ScriptEngine::Cycle(const std::string& argument)
{
    if (!Contains(argument, "(")) {
        // The text is emptied first because success is judged afterwards by whether fnEmitVectors
        // left a message.
        m_error.clear();
        fnEmitVectors(Trim(argument).empty() ? 1 : ToInt(argument));
        return m_error.empty();
    }
    if (Contains(argument, "-1")) {
        StepCounters();
        return true;
    }
    return fnToggleClock(argument);
}

// Takes "(CLK, 4)" to name the clock and emit 4 vectors, or "(4)" to emit 4 more with the clock
// named before.
bool ScriptEngine::fnToggleClock(const std::string& argument)
{
    const size_t open = argument.find('(');
    if (open == std::string::npos) {
        m_error += "Syntax Error : '(' expected.\n";
        return false;
    }
    std::string list = TrimLeft(std::string_view(argument).substr(open + 1));
    std::vector<std::string> items;
    // For "(CLK, 4)" the list starts as "CLK, 4)", gives "CLK", goes on with "4)", gives "4" and
    // ends empty. An item must be closed by a comma or a bracket.
    while (!list.empty()) {
        const size_t end = list.find_first_of(",)");
        if (end == std::string::npos) {
            m_error += "Syntax Error : '(' or ',' expected.\n";
            return false;
        }
        items.push_back(TrimRight(std::string_view(list).substr(0, end)));
        list = TrimLeft(std::string_view(list).substr(end + 1));
    }
    // Reached when nothing but blanks follows the opening bracket.
    if (items.empty()) {
        m_error += "Missing parameter.\n";
        return false;
    }
    if (items.size() == 1) {
        if (m_clockSignal.empty()) {
            m_error += "Clock Signal not specified.\n";
            return false;
        }
        fnEmitVectors(ToInt(items[0]));
        return true;
    }
    if (items.size() > 2) {
        m_error += "Error: Only one clock signal can be toggled at a time.\n";
        return false;
    }
    // Remembered for later statements that give a count alone; fnPrepareRunState forgets it before
    // the next script.
    m_clockSignal = items[0];
    if (!fnIsSignalDeclared(items[0])) {
        m_error += "Undeclared Signal : " + items[0] + "\n";
        return false;
    }
    fnEmitVectors(ToInt(items[1]));
    return true;
}

} // namespace vecscript
