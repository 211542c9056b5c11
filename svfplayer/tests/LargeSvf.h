#pragma once

// What the tests of the players' entries on a large file share: the file,
// a few MB for the default board, mostly comments so that it plays fast (a
// LOOP, a long scan value and a comment straddle the first MiB boundaries,
// where a reader in blocks must join them, and a failing compare comes
// after them); and the board's trace as text.

#include <cstddef>
#include <string>
#include <vector>

#include "sim/SimTapChain.h"

namespace svfplayertest {

// A board's trace as text, a byte an edge: the levels and the state after it.
inline std::string TraceText(const std::vector<sim::TraceEdge>& trace)
{
    std::string edges;
    edges.reserve(trace.size());
    for (const sim::TraceEdge& e : trace)
        edges += static_cast<char>(e.rising | e.tms << 1 | e.tdi << 2 | e.tdo << 3 | static_cast<int>(e.state) << 4);
    return edges;
}

// `failingLine` gets the line of the failing compare.
inline std::string LargeSvf(int& failingLine)
{
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    std::string text = "STATE RESET;\nSTATE IDLE;\nSIR 22 TDI (010101);\n";
    int line = 4;
    auto padTo = [&](std::size_t offset) {
        while (text.size() + 80 < offset) {
            text += "! " + std::string(76, 'p') + "\n";
            ++line;
        }
    };
    auto add = [&](const std::string& lines) {
        text += lines;
        for (char c : lines)
            line += c == '\n';
    };
    padTo(kMiB - 40);
    add("LOOP 3;\nSDR 96 TDI (0)\n TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\nRUNTEST 10 TCK;\nENDLOOP;\n");
    padTo(2 * kMiB - 6000);
    std::string value;
    for (int d = 0; d < 12000; ++d)
        value += "0123456789ABCDEF"[(d * 5) % 16];
    add("SIR 22 TDI (3FFFFF);\nSDR 48000 TDI (" + value + ");\n");
    padTo(3 * kMiB - 10);
    add("! a comment over the boundary " + std::string(40, 'c') + "\n");
    add("SIR 22 TDI (010101);\nSDR 96 TDI (0)\n TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n");
    add("SDR 96 TDI (0)\n TDO (1A5C0EFB2B6D1EFB3C7E2EFA);\n");
    failingLine = line - 1;
    add("SDR 96 TDI (0) TDO (1A5C0EFB2B6D1EFB3C7E2EFB);\n");
    return text;
}

} // namespace svfplayertest
