// The script's own model of the device's TAP: the tracked state, the
// sixteen IEEE 1149.1 states, TMS sequences clocked through the script's
// "TMS" and "TCK" signals one vector per clock, and the cable pin names.

#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

struct TapRow {
    const char* name;
    int next0;
    int next1;
};

const TapRow kTap[] = {
    {"UNDEFINED", kTapUndefined, kTapUndefined},
    {"RESET", kTapIdle, kTapReset},
    {"IDLE", kTapIdle, kTapDrSelect},
    {"DRSELECT", kTapDrCapture, kTapIrSelect},
    {"DRCAPTURE", kTapDrShift, kTapDrExit1},
    {"DRSHIFT", kTapDrShift, kTapDrExit1},
    {"DREXIT1", kTapDrPause, kTapDrUpdate},
    {"DRPAUSE", kTapDrPause, kTapDrExit2},
    {"DREXIT2", kTapDrShift, kTapDrUpdate},
    {"DRUPDATE", kTapIdle, kTapDrSelect},
    {"IRSELECT", kTapIrCapture, kTapReset},
    {"IRCAPTURE", kTapIrShift, kTapIrExit1},
    {"IRSHIFT", kTapIrShift, kTapIrExit1},
    {"IREXIT1", kTapIrPause, kTapIrUpdate},
    {"IRPAUSE", kTapIrPause, kTapIrExit2},
    {"IREXIT2", kTapIrShift, kTapIrUpdate},
    {"IRUPDATE", kTapIdle, kTapDrSelect},
};

struct PinRow {
    const char* name;
    int bit;
};

const PinRow kPins[] = {
    {"jtagTDI_PIN", 0x01},  {"jtagTCLK_PIN", 0x02}, {"jtagTMS_PIN", 0x04},  {"jtagQOREN_PIN", 0x08},
    {"jtagTRST_PIN", 0x10}, {"jtagDONE_PIN", 0x40}, {"jtagINIT_PIN", 0x20}, {"jtagTDO_PIN", 0xFF},
};

} // namespace

int ScriptEngine::fnFindTapState(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(std::size(kTap)); ++i)
        if (name == kTap[i].name)
            return i;
    return kTapUndefined;
}

int ScriptEngine::fnFindPinMask(const std::string& name) const
{
    for (const PinRow& p : kPins) {
        if (name != p.name)
            continue;
        // With two flash devices the QOREN and TRST lines trade places.
        if (g_intNumberOfDevice == 2 && p.bit == 0x08)
            return 0x10;
        if (g_intNumberOfDevice == 2 && p.bit == 0x10)
            return 0x08;
        return p.bit;
    }
    return 0xFF;
}

void ScriptEngine::fnClockTck(int count)
{
    for (int i = 0; i < count; ++i) {
        ScriptSignal* tck = fnFindSignal("TCK");
        if (!tck)
            return;
        tck->value = kValHigh;
        fnEmitVectors(1);
    }
}

std::optional<std::string> ScriptTapRoute(int from, int target)
{
    // Levels first clock first, from the patterns' low bit on.
    const auto levels = [](uint32_t bits, int clocks) {
        std::string tms;
        for (int i = 0; i < clocks; ++i)
            tms += (bits >> i) & 1 ? '1' : '0';
        return tms;
    };
    switch (target) {
    case kTapReset: return levels(0xFF, 5);
    case kTapIdle:
        // A walk may have left the TAP in an Exit or Update state: from there
        // the Pause's 110 would end in a Capture state with the model in
        // Run-Test/Idle.
        if (from == kTapReset || from == kTapDrUpdate || from == kTapIrUpdate)
            return levels(0, 1);
        if (from == kTapDrExit1 || from == kTapDrExit2 || from == kTapIrExit1 || from == kTapIrExit2)
            return levels(1, 2);
        return levels(3, 3);
    case kTapDrPause:
        if (from == kTapReset)
            return levels(0x0A, 5);
        if (from == kTapIdle)
            return levels(0x05, 4);
        if (from == kTapDrShift)
            return levels(0x01, 2);
        if (from == kTapIrShift || from == kTapIrPause)
            return levels(0x17, 6);
        return std::nullopt;
    case kTapIrPause:
        if (from == kTapReset)
            return levels(0x16, 6);
        if (from == kTapIdle)
            return levels(0x0B, 5);
        if (from == kTapDrShift || from == kTapDrPause)
            return levels(0x2F, 7);
        if (from == kTapIrShift)
            return levels(0x01, 2);
        return std::nullopt;
    case kTapDrShift:
        return from == kTapDrPause ? std::optional<std::string>(levels(0x01, 2)) : std::nullopt;
    case kTapIrShift:
        return from == kTapIrPause ? std::optional<std::string>(levels(0x01, 2)) : std::nullopt;
    default: return std::nullopt;
    }
}

bool ScriptEngine::fnMoveToState(int target)
{
    if (target == m_tapState)
        return true;
    if (target == kTapDrShift || target == kTapIrShift) {
        // A shift state is reached through its pause state.
        const int pause = target == kTapDrShift ? kTapDrPause : kTapIrPause;
        if (m_tapState == kTapReset && !fnMoveToState(kTapIdle)) {
            m_error += "Invalid State Encountered : ";
            return false;
        }
        if (m_tapState != pause && !fnMoveToState(pause)) {
            m_error += "Invalid State Encountered : ";
            return false;
        }
    }
    const std::optional<std::string> route = ScriptTapRoute(m_tapState, target);
    if (!route) {
        m_error += "Invalid State Encountered : ";
        return false;
    }
    ScriptSignal* tms = fnFindSignal("TMS");
    if (!tms) {
        m_error += "Fatal Error! JTAG port undeclared.\n";
        return false;
    }
    for (const char level : *route) {
        tms->value = level == '1' ? kValHigh : kValLow;
        fnClockTck(1);
    }
    m_tapState = target;
    return true;
}

bool ScriptEngine::fnWalkStates(const std::string& list)
{
    std::string rest = list;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string name;
        if (comma == std::string::npos) {
            name = rest;
            rest.clear();
        } else {
            name = TrimRight(std::string_view(rest).substr(0, comma));
            rest = TrimLeft(std::string_view(rest).substr(comma + 1));
        }
        const int state = fnFindTapState(name);
        if (state == kTapUndefined) {
            m_error += "Invalid State :\n" + name;
            return false;
        }
        const TapRow& now = kTap[m_tapState];
        int tms = -1;
        if (now.next0 == state)
            tms = 0;
        if (now.next1 == state)
            tms = 1;
        if (tms < 0) {
            m_error += std::string("Invalid State Traversing:\n") + "          " + now.name + " State and " + name +
                       " State are Disconnected States.\n";
            return false;
        }
        ScriptSignal* tmsSignal = fnFindSignal("TMS");
        if (!tmsSignal) {
            m_error += "Fatal Error! TMS JTAG port undeclared.\n";
            return false;
        }
        tmsSignal->value = tms ? kValHigh : kValLow;
        fnClockTck(1);
        m_tapState = state;
    }
    return true;
}

bool ScriptEngine::fnWriteCurrentState()
{
    fnWriteComment(std::string("// Current State = ") + kTap[m_tapState].name + "\n");
    return true;
}

} // namespace vecscript
