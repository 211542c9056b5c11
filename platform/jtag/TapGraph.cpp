/*
 * Works out at compile time the shortest TMS sequence between any two TAP states, by a
 * breadth-first search over NextTapState, so that ShortestPath is a plain table lookup.
 */
#include "platform/jtag/TapGraph.h"

#include <array>
#include <cstddef>

namespace platform::jtag {

namespace {

using PathTable = std::array<std::array<TmsPath, kTapStateCount>, kTapStateCount>;

// Breadth first from every state: the first sequence that reaches a state
// is the shortest one.
constexpr PathTable BuildPaths()
{
    PathTable table{};
    for (int from = 0; from < kTapStateCount; ++from) {
        std::array<bool, kTapStateCount> seen{};
        std::array<int, kTapStateCount> queue{};
        int head = 0;
        int tail = 0;
        seen[from] = true;
        queue[tail++] = from;
        while (head < tail) {
            const int at = queue[head++];
            for (int tms = 0; tms <= 1; ++tms) {
                const int next = static_cast<int>(NextTapState(static_cast<TapState>(at), tms != 0));
                if (seen[next])
                    continue;
                seen[next] = true;
                const TmsPath& before = table[from][at];
                // Appends one clock to the path to `at`, with its TMS in the next free bit. From
                // Run-Test/Idle, Capture-DR is {0x01, 2}; TMS high gives Exit1-DR {0x05, 3}, then
                // TMS low gives Pause-DR {0x05, 4}.
                table[from][next] = {before.pattern | (static_cast<uint32_t>(tms) << before.clocks), before.clocks + 1};
                queue[tail++] = next;
            }
        }
    }
    return table;
}

constexpr PathTable kPaths = BuildPaths();

} // namespace

const char* TapStateName(TapState state)
{
    // Must keep the order of TapState, whose values are the indices.
    static const char* const names[kTapStateCount] = {
        "Test-Logic-Reset", "Run-Test/Idle", "Select-DR-Scan", "Capture-DR",     "Shift-DR",   "Exit1-DR",
        "Pause-DR",         "Exit2-DR",      "Update-DR",      "Select-IR-Scan", "Capture-IR", "Shift-IR",
        "Exit1-IR",         "Pause-IR",      "Exit2-IR",       "Update-IR",
    };
    const int i = static_cast<int>(state);
    return i >= 0 && i < kTapStateCount ? names[i] : "?";
}

TmsPath ShortestPath(TapState from, TapState to)
{
    // Both values index the table directly, so they must be among the sixteen states.
    return kPaths[static_cast<size_t>(from)][static_cast<size_t>(to)];
}

} // namespace platform::jtag
