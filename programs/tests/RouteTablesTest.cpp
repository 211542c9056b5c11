// Every table of TAP moves in the suite, every entry, against IEEE 1149.1's
// state graph: the SVF players' two route tables and their scan moves, the
// manual TAP diagram of both steppers, the manual shift's end moves, the
// vector script's moves, and the shortest paths the STAPL player and the
// cable engine take.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/jtag/TapGraph.h"
#include "platform/jtag/tests/RouteCheck.h"
#include "stepper/TapBitDriver.h"
#include "stepper/TapDiagram.h"
#include "svfplayer/SvfPlayer.h"
#include "vecscript/ScriptEngine.h"

namespace {

using platform::jtag::TapState;

constexpr int kStates = platform::jtag::kTapStateCount;

TapState At(int i)
{
    return static_cast<TapState>(i);
}

// The players' numbering (1-16) in TapState terms.
TapState OfPlayer(int s)
{
    using T = TapState;
    static const T map[] = {T::TestLogicReset, T::TestLogicReset, T::RunTestIdle, T::CaptureDR, T::CaptureIR,
                            T::Exit1DR,        T::Exit1IR,        T::Exit2DR,     T::Exit2IR,   T::PauseDR,
                            T::PauseIR,        T::SelectDRScan,   T::SelectIRScan, T::UpdateDR, T::UpdateIR,
                            T::ShiftDR,        T::ShiftIR};
    return map[s];
}

struct Entry {
    std::string table;
    TapState from, to;
    std::string tms;
};

std::vector<Entry> EveryEntry()
{
    std::vector<Entry> all;
    using svfplayer::SvfPlayer;
    const struct {
        const char* name;
        const svfplayer::RouteTable* table;
    } players[] = {{"SVF player", nullptr}, {"SvfStepper's player", svfplayer::SvfStepperFlavour().routes}};
    for (const auto& p : players)
        for (int from = svfplayer::kReset; from <= svfplayer::kIrUpdate; ++from)
            for (int to = svfplayer::kReset; to <= svfplayer::kIrUpdate; ++to)
                if (from != to)
                    all.push_back({p.name, OfPlayer(from), OfPlayer(to), std::string(SvfPlayer::Route(from, to, p.table))});
    for (const SvfPlayer::ScanMove& m : SvfPlayer::ScanMoves())
        all.push_back({"SVF scan moves", OfPlayer(m.from), OfPlayer(m.to), std::string(m.tms)});
    for (int from = 0; from < kStates; ++from)
        for (int to = 0; to < kStates; ++to)
            all.push_back({"TAP diagram", At(from), At(to), stepper::TapDiagramPath(At(from), At(to))});
    for (const bool dr : {true, false})
        for (const TapState end : {TapState::TestLogicReset, TapState::RunTestIdle, TapState::ShiftDR,
                                   TapState::PauseDR, TapState::ShiftIR, TapState::PauseIR})
            all.push_back({"manual shift's end", dr ? TapState::Exit1DR : TapState::Exit1IR, end,
                           stepper::ShiftEndMove(end, dr)});
    // The script's states are TapState's, one up.
    for (int from = vecscript::kTapReset; from <= vecscript::kTapIrUpdate; ++from)
        for (int to = vecscript::kTapReset; to <= vecscript::kTapIrUpdate; ++to)
            if (const auto tms = vecscript::ScriptTapRoute(from, to); tms && from != to)
                all.push_back({"vector script", At(from - 1), At(to - 1), *tms});
    const auto levels = [](platform::jtag::TmsPath p) {
        std::string tms;
        for (int i = 0; i < p.clocks; ++i)
            tms += (p.pattern >> i) & 1 ? '1' : '0';
        return tms;
    };
    // The shortest paths: the STAPL player's moves between any two states
    // (as the standard's player takes them), the cable engine's and the
    // FTDI layer's between the states they know.
    for (int from = 0; from < kStates; ++from)
        for (int to = 0; to < kStates; ++to)
            all.push_back({"shortest paths", At(from), At(to), levels(platform::jtag::ShortestPath(At(from), At(to)))});
    return all;
}

// The shortest paths that pass a Shift state: from Exit2 and Pause to
// Exit1, and from Exit2 to Pause, of either register. The STAPL player takes
// them for a STATE statement that asks for such a move, as the standard's
// player does; no other table holds them.
bool ShortestPassesShift(const Entry& e)
{
    using S = TapState;
    const std::pair<S, S> pairs[] = {{S::PauseDR, S::Exit1DR}, {S::Exit2DR, S::Exit1DR}, {S::Exit2DR, S::PauseDR},
                                     {S::PauseIR, S::Exit1IR}, {S::Exit2IR, S::Exit1IR}, {S::Exit2IR, S::PauseIR}};
    for (const auto& [from, to] : pairs)
        if (e.from == from && e.to == to)
            return true;
    return false;
}

TEST(TapRouteTables, EveryEntryKeepsToTheStateGraph)
{
    const std::vector<Entry> all = EveryEntry();
    std::size_t vectorScript = 0;
    for (const Entry& e : all) {
        vectorScript += e.table == "vector script";
        const std::string fault = jtagtest::RouteFault(e.from, e.to, e.tms);
        const std::string where = e.table + ": " + TapStateName(e.from) + " -> " + TapStateName(e.to) + " \"" + e.tms + "\"";
        if (e.table == "shortest paths" && ShortestPassesShift(e))
            EXPECT_EQ(fault.rfind("passes Shift", 0), 0u) << where;
        else
            EXPECT_EQ(fault, "") << where;
    }
    // Both player tables are whole: every pair has its route.
    EXPECT_GE(all.size(), 2u * 14 * 13 + 16 * 16);
    EXPECT_GT(vectorScript, 0u);
}

// The routes users meet: one clock where the states are adjacent, and the
// longer routes that testers count kept as they were.
TEST(TapRouteTables, UsersRoutes)
{
    using svfplayer::SvfPlayer;
    EXPECT_EQ(SvfPlayer::Route(svfplayer::kDrExit2, svfplayer::kDrUpdate), "1");
    EXPECT_EQ(SvfPlayer::Route(svfplayer::kIrExit2, svfplayer::kIrUpdate), "1");
    EXPECT_EQ(SvfPlayer::Route(svfplayer::kDrExit1, svfplayer::kIdle), "0110");
    EXPECT_EQ(SvfPlayer::Route(svfplayer::kDrCapture, svfplayer::kIdle), "10110");
    EXPECT_EQ(SvfPlayer::Route(svfplayer::kDrSelect, svfplayer::kReset), "111");
    EXPECT_EQ(SvfPlayer::Route(svfplayer::kDrUpdate, svfplayer::kIrExit1, svfplayer::SvfStepperFlavour().routes),
              "1101");
    EXPECT_EQ(vecscript::ScriptTapRoute(vecscript::kTapDrExit1, vecscript::kTapIdle), "10");
}

} // namespace
