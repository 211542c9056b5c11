#pragma once

// The check of a TAP route against IEEE 1149.1's state graph, for every
// table of moves in the suite: a route ends in its target; between
// adjacent states it is the one clock; and it passes no Shift state and
// enters Capture, Update or Test-Logic-Reset no more often than the
// shortest route that passes no Shift state. Clocks that hold
// Test-Logic-Reset or a Pause state enter nothing, and TMS high alone is the
// reset from anywhere. A longer route that
// keeps to this is fine: testers count its clocks.

#include <array>
#include <string>
#include <string_view>

#include "platform/jtag/TapGraph.h"

namespace jtagtest {

using platform::jtag::NextTapState;
using platform::jtag::TapState;
using platform::jtag::TapStateName;

inline bool IsShift(TapState s)
{
    return s == TapState::ShiftDR || s == TapState::ShiftIR;
}

// How often a walk enters each kind of state that acts on the devices.
struct Entries {
    int capture = 0, update = 0, reset = 0;
};

inline Entries EntriesOf(TapState from, std::string_view tms)
{
    Entries e;
    for (const char c : tms) {
        const TapState next = NextTapState(from, c == '1');
        if (next != from) {
            e.capture += next == TapState::CaptureDR || next == TapState::CaptureIR;
            e.update += next == TapState::UpdateDR || next == TapState::UpdateIR;
            e.reset += next == TapState::TestLogicReset;
        }
        from = next;
    }
    return e;
}

// The shortest TMS levels from one state to another that pass no Shift
// state on the way ('0'/'1', first clock first): breadth first, going on
// from no Shift state it reaches.
inline std::string ShortestWithoutShift(TapState from, TapState to)
{
    if (from == to)
        return {};
    constexpr int n = platform::jtag::kTapStateCount;
    std::array<std::string, n> route;
    std::array<bool, n> seen{};
    std::array<TapState, n> queue{};
    int head = 0, tail = 0;
    queue[tail++] = from;
    seen[static_cast<int>(from)] = true;
    while (head < tail) {
        const TapState at = queue[head++];
        for (const bool tms : {false, true}) {
            const TapState next = NextTapState(at, tms);
            std::string r = route[static_cast<int>(at)] + (tms ? '1' : '0');
            if (next == to)
                return r;
            if (seen[static_cast<int>(next)] || IsShift(next))
                continue;
            seen[static_cast<int>(next)] = true;
            route[static_cast<int>(next)] = std::move(r);
            queue[tail++] = next;
        }
    }
    return {};
}

// What is wrong with a route, "" for nothing. A route from a state to
// itself is a deliberate loop: it has only to come back.
inline std::string RouteFault(TapState from, TapState to, std::string_view tms)
{
    TapState at = from;
    for (std::size_t i = 0; i < tms.size(); ++i) {
        if (tms[i] != '0' && tms[i] != '1')
            return "TMS \"" + std::string(tms) + "\" is no route";
        at = NextTapState(at, tms[i] == '1');
        if (i + 1 < tms.size() && IsShift(at) && from != to)
            return "passes " + std::string(TapStateName(at));
    }
    if (at != to)
        return "ends in " + std::string(TapStateName(at));
    if (from == to)
        return {};
    const std::string shortest = ShortestWithoutShift(from, to);
    // TMS high alone is the reset from anywhere: it only holds the state.
    const bool reset = to == TapState::TestLogicReset && tms.find('0') == std::string_view::npos;
    if (shortest.size() == 1 && tms.size() != 1 && !reset)
        return "takes " + std::to_string(tms.size()) + " clocks between adjacent states";
    const Entries got = EntriesOf(from, tms), least = EntriesOf(from, shortest);
    const auto more = [&](int a, int b, const char* what) {
        return a > b ? std::string("enters ") + what + " " + std::to_string(a) + " times where " + shortest +
                           " enters it " + std::to_string(b) + " times"
                     : std::string();
    };
    for (const std::string& fault : {more(got.capture, least.capture, "Capture"),
                                     more(got.update, least.update, "Update"),
                                     more(got.reset, least.reset, "Test-Logic-Reset")})
        if (!fault.empty())
            return fault;
    return {};
}

} // namespace jtagtest
