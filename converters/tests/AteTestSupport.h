#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cable/eSignal.h"
#include "chain/XcfProject.h"

namespace atetest {

// A project whose pins are TCK, TMS, TDI, TDO and QOREN (driven), with one
// chain per communication text given, each of two devices.
std::unique_ptr<XcfProject> MakeProject(const std::vector<std::string>& chains = {"JTAG"},
                                        const std::vector<std::pair<std::string, eSignal>>& pins = {
                                            {"TCK", LOW}, {"TMS", HIGH}, {"TDI", LOW}, {"TDO", ABSENT},
                                            {"QOREN", HIGH}});

struct Args {
    std::string jtag;
    std::string legacy;
    std::string dialect = "tst";
    int vectorsPerFile = 0;
    std::string out;
    std::string header = "! Board 42";
    int numbered = 0;
    std::string param;
    XcfProject* project = nullptr;
    int legacyNames = 0;
    int splitAtClock = 0;
};
struct Outcome {
    int result = 1;
    int files = -1;
};
Outcome Run(Args a);

// A file's text with CR LF read as line ends; false in crlf when a line
// ended otherwise.
std::string TextOf(const std::string& path, bool* crlf = nullptr);
std::vector<std::string> LinesOf(const std::string& text);

// The board's view of a program: the (TMS, TDI) at each rising TCK edge, the
// TDO levels expected between one edge and the next (keyed by the number of
// edges before them), and the waits with the number of edges before them.
struct Edge {
    char tms = 0, tdi = 0;
    bool operator==(const Edge&) const = default;
};
struct Timeline {
    std::vector<Edge> edges;
    std::map<size_t, std::set<char>> expected;
    std::vector<std::pair<size_t, double>> waits;
    std::vector<std::string> problems; // what the replay found inconsistent
};

// From a vector file in the order BSCAN TMS TCK TDI TDO; Teradyne waits are
// whole milliseconds, at least 1.
Timeline Expected(const std::string& vectors, bool teradyne);
// From a program in the dialect, for vectors in the order TCK TMS TDI TDO BSCAN.
Timeline Replay(const std::string& dialect, const std::vector<std::string>& lines, double cycleMs = 0.001);

std::string RandomVectors(int count, unsigned seed);

} // namespace atetest
