// The station's command table: when each command is enabled and checked,
// and that the menus place every command.

#include <gtest/gtest.h>

#include <set>

#include "programs/fleet/FleetCommands.h"

namespace {

using namespace fleet;
using namespace fleet::fleetcmd;

// Looks commands up by id in the station's table and holds their enabling, check marks and menu
// places against expected values. The enabling and check tests fill a FleetCommandState by hand,
// so no window or run is needed. The last test compares the menus with the table in both
// directions.
TEST(FleetCommands, EnabledByTheJobTheLogAndNoRun)
{
    struct Case {
        std::uint32_t id;
        bool job, log, busy, enabled;
    };
    const Case cases[] = {
        {kDownload, false, true, false, false},       {kDownload, true, false, false, true},
        {kDownload, true, true, true, false},         {kCheckConfiguration, true, true, false, true},
        {kViewLog, true, false, false, false},        {kClearLog, false, true, false, true},
        {kOpen, false, false, false, true},           {kOpen, false, false, true, false},
        {kSelectBoardFirst + 4, false, false, true, false}, {kRepetitiveDownload, false, false, true, false},
        {kAbout, false, false, true, true},           {kExit, false, false, true, true},
    };
    for (const Case& c : cases) {
        FleetCommandState state;
        state.job = c.job;
        state.logFile = c.log;
        state.busy = c.busy;
        const FleetCommand* command = FindFleetCommand(c.id);
        // The lookup result is dereferenced on the next line, so an id without a table entry has
        // to end the test here.
        ASSERT_NE(command, nullptr) << c.id;
        EXPECT_EQ(FleetCommandEnabled(*command, state), c.enabled) << command->text;
    }
}

TEST(FleetCommands, ChecksFollowTheBoardsAndTheProcessWindow)
{
    FleetCommandState state;
    state.checkedBoards = 0x05; // boards 1 and 3
    EXPECT_TRUE(FleetCommandChecked(kSelectBoardFirst, state));
    EXPECT_FALSE(FleetCommandChecked(kSelectBoardFirst + 1, state));
    EXPECT_TRUE(FleetCommandChecked(kSelectBoardFirst + 2, state));
    // Two of the eight board bits are not enough; Select All shows its check once the mask is
    // 0xFF.
    EXPECT_FALSE(FleetCommandChecked(kSelectAll, state));
    state.checkedBoards = 0xFF;
    EXPECT_TRUE(FleetCommandChecked(kSelectAll, state));
    EXPECT_FALSE(FleetCommandChecked(kProcessWindow, state));
    state.processWindow = true;
    EXPECT_TRUE(FleetCommandChecked(kProcessWindow, state));
    // Ids count from zero and boards from one: offset 7 is board 8.
    EXPECT_EQ(SelectedBoardOf(kSelectBoardFirst + 7), 8);
    EXPECT_EQ(ResetBoardOf(kResetBoardFirst), 1);
    // An id outside the reset range gives 0, which is no board number.
    EXPECT_EQ(ResetBoardOf(kSelectBoardFirst), 0);
    // Index 1 is labelled 2, and the folder is dropped from the path.
    EXPECT_EQ(RecentFileText(1, "/jobs/line two.job"), "&2 line two.job");
}

TEST(FleetCommands, TheMenusPlaceEveryCommandOnce)
{
    // A multiset keeps duplicates, so a command placed twice counts 2 instead of passing unseen.
    std::multiset<std::uint32_t> placed;
    for (const FleetMenu& menu : FleetMenus())
        for (std::uint32_t id : menu.commands)
            if (id == kRecentFirst)
                for (int i = 0; i < kRecentFiles; ++i)
                    placed.insert(kRecentFirst + static_cast<std::uint32_t>(i));
            else if (id != 0)
                placed.insert(id);
    for (const FleetCommand& c : FleetCommands())
        EXPECT_EQ(placed.count(c.id), 1u) << c.id << " " << c.text;
    // Equal totals also rule out a menu id that the table lacks, which the loop above cannot
    // notice.
    EXPECT_EQ(placed.size(), FleetCommands().size());
}

} // namespace
