/*
 * Checks the TAP diagram at three levels: the fixed table of TMS paths between states, the
 * numbering of the dialog's controls, and the arrows that are highlighted as the user moves. Paths
 * are replayed through the platform's own state machine, so the table is tested against the
 * controller's rules and not against itself. A CTapDiagram remembers its current state: SetStart
 * sets it, MoveTo goes on from it and marks the arrows passed, and Press and Release show and
 * withdraw a preview without moving.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "stepper/TapDiagram.h"

namespace {

using platform::jtag::kTapStateCount;
using platform::jtag::NextTapState;
using platform::jtag::TapState;
using platform::jtag::TmsPath;
using platform::jtag::Walk;
using stepper::CTapDiagram;
using stepper::TapDiagramPath;

TapState St(int i) { return static_cast<TapState>(i); }

// The first character becomes bit 0, the bit that is clocked first: "110" gives pattern 3 with 3
// clocks. The count is needed as well, because trailing zeros leave no mark in the pattern.
TmsPath AsPath(const std::string& text)
{
    TmsPath p;
    for (const char c : text) {
        if (c == '1')
            p.pattern |= 1u << p.clocks;
        ++p.clocks;
    }
    return p;
}

TEST(TapDiagram, EveryPathEndsInItsColumnsState)
{
    // Covers all 256 pairs, including a state to itself, where the path must still hold at least
    // one clock.
    for (int from = 0; from < kTapStateCount; ++from)
        for (int to = 0; to < kTapStateCount; ++to) {
            const std::string& text = TapDiagramPath(St(from), St(to));
            ASSERT_FALSE(text.empty());
            ASSERT_EQ(text.find_first_not_of("01"), std::string::npos);
            EXPECT_EQ(Walk(St(from), AsPath(text)), St(to))
                << platform::jtag::TapStateName(St(from)) << " -> " << platform::jtag::TapStateName(St(to));
        }
}

TEST(TapDiagram, FixedPathsThatAreNotTheShortest)
{
    struct Case {
        TapState from, to;
        const char* path;
    };
    // A state's path to itself depends on the state. Exit1-DR returns by "1101", through Update,
    // Select and Capture, while Exit1-IR returns by "0101", through Pause, Exit2 and Shift.
    // Pause-DR to Exit1-DR takes five clocks, "11101", although "101" would arrive in three by way
    // of Shift-DR. Deriving these paths by a shortest-path search would therefore change what is
    // clocked.
    const Case cases[] = {
        {TapState::TestLogicReset, TapState::TestLogicReset, "1"},
        {TapState::RunTestIdle, TapState::RunTestIdle, "0"},
        {TapState::ShiftDR, TapState::ShiftDR, "0"},
        {TapState::PauseIR, TapState::PauseIR, "0"},
        // Through Test-Logic-Reset as the shortest path: through Capture-DR
        // and Update-DR a register under a program instruction would write.
        {TapState::SelectDRScan, TapState::RunTestIdle, "110"},
        // Through Pause, not Update; and no bit shifted on the way.
        {TapState::Exit1DR, TapState::ShiftDR, "010"},
        {TapState::Exit1IR, TapState::ShiftIR, "010"},
        {TapState::PauseDR, TapState::Exit1DR, "11101"},
        {TapState::Exit2IR, TapState::PauseIR, "111010"},
        {TapState::Exit1DR, TapState::Exit1DR, "1101"},
        {TapState::Exit1IR, TapState::Exit1IR, "0101"},
        {TapState::SelectIRScan, TapState::TestLogicReset, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TapDiagramPath(c.from, c.to), c.path) << platform::jtag::TapStateName(c.from);
}

TEST(TapDiagram, ControlIdsFollowTheDialogsNumbering)
{
    // An id is the dialog's first id plus a fixed offset for the state: Select-IR-Scan is 3,
    // Shift-DR 6, Pause-DR 10 and Update-IR 15. Two dialogs can thus use the same id for different
    // states, which is why both functions take the base.
    EXPECT_EQ(stepper::TapControlId(TapState::TestLogicReset, 197), 197);
    EXPECT_EQ(stepper::TapControlId(TapState::SelectIRScan, 197), 200);
    EXPECT_EQ(stepper::TapControlId(TapState::ShiftDR, 197), 203);
    EXPECT_EQ(stepper::TapControlId(TapState::UpdateIR, 197), 212);
    EXPECT_EQ(stepper::TapControlId(TapState::PauseDR, 203), 213);
    std::set<int> ids;
    for (int s = 0; s < kTapStateCount; ++s) {
        const int id = stepper::TapControlId(St(s), 197);
        ids.insert(id);
        EXPECT_EQ(stepper::TapStateOfControl(id, 197), St(s));
    }
    EXPECT_EQ(ids.size(), 16u);
    // With base 197 the id 212 is still Update-IR, and 213 lies just past it, so no state is
    // returned. With base 203 the same 213 is Pause-DR.
    EXPECT_FALSE(stepper::TapStateOfControl(213, 197));
}

TEST(TapDiagram, NodesFollowTheControllersGraphAndOwnTheirLines)
{
    const CTapDiagram diagram;
    for (const auto& s : stepper::TapDiagramStates()) {
        const auto& node = diagram.Node(s.state);
        EXPECT_EQ(node.next0, NextTapState(s.state, false));
        EXPECT_EQ(node.next1, NextTapState(s.state, true));
        // A line needs at least a start and an end point to be drawn.
        EXPECT_GE(node.arrow0.Points().size(), 2u);
        EXPECT_GE(node.arrow1.Points().size(), 2u);
        // A line leaves its own box (16 x 4 grid units from the cell) or loops beside it.
        const auto first = node.arrow0.Points().front();
        // cell.x + 8 is the middle of the box, whose edges are 8 units away. The limit of 16
        // leaves 8 more on either side for a loop: a cell at x 0 allows starts from -8 to 24.
        EXPECT_LE(std::abs(first.x - (s.cell.x + 8)), 16) << s.text;
    }
    // The six resting states carry a coloured caption.
    int captions = 0;
    for (const auto& s : stepper::TapDiagramStates())
        captions += s.captionColour.has_value();
    EXPECT_EQ(captions, 6);
    EXPECT_EQ(*stepper::TapDiagramStateOf(TapState::TestLogicReset).captionColour, 0x000080u);
}

// Returns pointers to the diagram's own arrows, valid only while the diagram lives. Comparing them
// tests that the very same arrow is marked, not one that looks alike.
std::vector<const stepper::CTapArrow*> Marked(const CTapDiagram& d, stepper::ArrowMode mode)
{
    std::vector<const stepper::CTapArrow*> out;
    d.ForEachArrow([&](const stepper::CTapArrow& a) {
        if (a.Layer() == mode)
            out.push_back(&a);
    });
    return out;
}

TEST(TapDiagram, MoveFromExit1DrToShiftDrMarksTheWayThroughPauseAndClocksIt)
{
    CTapDiagram d;
    d.SetStart(TapState::Exit1DR);
    d.MoveTo(TapState::ShiftDR);
    const auto marked = Marked(d, stepper::ArrowMode::LastMove);
    const std::vector<const stepper::CTapArrow*> expected = {
        &d.Node(TapState::Exit1DR).arrow0, &d.Node(TapState::PauseDR).arrow1, &d.Node(TapState::Exit2DR).arrow0};
    // Compared as sets because Marked returns the arrows in the order the diagram visits them, not
    // in the order the move passes them.
    EXPECT_EQ(std::set(marked.begin(), marked.end()), std::set(expected.begin(), expected.end()));

    std::string clocked;
    // ClockPath takes both ends as arguments and does not depend on where MoveTo left the diagram,
    // which by now is Shift-DR.
    d.ClockPath(TapState::Exit1DR, TapState::ShiftDR, [&](bool tms) { clocked += tms ? '1' : '0'; });
    EXPECT_EQ(clocked, "010");

    // The next move clears the old highlight.
    d.MoveTo(TapState::Exit1DR);
    // The move starts from Shift-DR, where the previous one ended, so a single TMS 1 arrow is
    // marked and the earlier three are not.
    EXPECT_EQ(Marked(d, stepper::ArrowMode::LastMove), std::vector{&d.Node(TapState::ShiftDR).arrow1});
}

TEST(TapDiagram, HoldingTheCurrentShiftStateLeavesTheLastMove)
{
    CTapDiagram d;
    d.SetStart(TapState::RunTestIdle);
    d.MoveTo(TapState::ShiftDR);
    const auto before = Marked(d, stepper::ArrowMode::LastMove);
    // Press returns false when it starts no preview, as here, where Shift-DR is already the
    // current state.
    EXPECT_FALSE(d.Press(TapState::ShiftDR));
    EXPECT_EQ(Marked(d, stepper::ArrowMode::LastMove), before);
    EXPECT_TRUE(Marked(d, stepper::ArrowMode::Preview).empty());
}

TEST(TapDiagram, PreviewReplacesTheLastMoveUntilRelease)
{
    CTapDiagram d;
    d.SetStart(TapState::RunTestIdle);
    d.MoveTo(TapState::ShiftIR);
    const auto last = Marked(d, stepper::ArrowMode::LastMove);
    // Four clocks, 1100, lead from Run-Test/Idle to Shift-IR, and each marks one arrow.
    ASSERT_EQ(last.size(), 4u);
    EXPECT_TRUE(d.Press(TapState::PauseIR));
    EXPECT_TRUE(Marked(d, stepper::ArrowMode::LastMove).empty());
    // The preview starts at Shift-IR, the current state, and marks one arrow for each clock of the
    // path.
    EXPECT_EQ(Marked(d, stepper::ArrowMode::Preview).size(), TapDiagramPath(TapState::ShiftIR, TapState::PauseIR).size());
    d.Release(TapState::PauseIR);
    EXPECT_TRUE(Marked(d, stepper::ArrowMode::Preview).empty());
    // Release brings back the earlier highlight unchanged, so the diagram must remember the last
    // move while the preview covers it.
    EXPECT_EQ(Marked(d, stepper::ArrowMode::LastMove), last);
}

TEST(TapDiagram, ArrowModesOutsideOneAndTwoDrawNormal)
{
    stepper::CTapArrow a;
    a.SetMode(2);
    EXPECT_EQ(a.Layer(), stepper::ArrowMode::Preview);
    a.SetMode(7);
    // Mode returns the number as it was set, and only Layer maps it to something drawable. An
    // unknown number is therefore kept, not corrected.
    EXPECT_EQ(a.Mode(), 7);
    EXPECT_EQ(a.Layer(), stepper::ArrowMode::Normal);
}

} // namespace
