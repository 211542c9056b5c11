// The programmer's commands: every menu and tool-bar id has its row, and the
// programming commands wait for the unit.

#include <gtest/gtest.h>

#include <set>

#include "programs/kestrad/app/KestradCommands.h"

namespace {

using namespace kestrad;
using namespace kestrad::kcmd;

// Checks the command table against the menus and the tool bar that refer to it, then the rule that
// enables a command, and the text of a recent-file item. Ids are gathered from the menus and the
// tool bar and looked up in the table. Enabling is tried with hand-made states, so no window or
// programmer unit is needed.
TEST(KestradCommands, EveryPlacedCommandHasItsRowWithAMnemonic)
{
    std::set<std::uint32_t> placed;
    for (const KestradMenu& menu : KestradMenus())
        placed.insert(menu.commands.begin(), menu.commands.end());
    placed.insert(KestradToolBar().begin(), KestradToolBar().end());
    // Id 0 may be listed in a menu or the tool bar without having a row.
    placed.erase(0);
    for (std::uint32_t id : placed) {
        const KestradCommand* c = FindKestradCommand(id);
        // Must stop the test on null, as the row's text is read next.
        ASSERT_NE(c, nullptr) << id;
        if (id != kRecentFirst && id != kPromwright) {
            EXPECT_NE(std::string(c->text).find('&'), std::string::npos) << c->text;
        }
    }
    EXPECT_TRUE(placed.count(kHpTest) && placed.count(kDatabaseDevices) && placed.count(kIscConverter))
        << "the commands without a classic item are reachable from Options";
}

TEST(KestradCommands, EnablingFollowsTheUnitTheLogAndTheRun)
{
    struct Case {
        std::uint32_t id;
        // Flags left out are false: {true} equals {true, false, false, false}. The first alone
        // enables kDownload, and adding the third disables it again; kSvfStepper needs the first
        // and the fourth.
        KestradCommandState state;
        bool enabled;
    };
    const Case cases[] = {
        {kDownload, {}, false},
        {kDownload, {true, false, false, false}, true},
        {kDownload, {true, false, true, false}, false},
        {kProjectSettings, {}, false},
        {kRepetitiveDownload, {true}, true},
        {kEnableProgrammer, {}, false},
        {kViewLog, {}, false},
        {kClearLog, {false, true}, true},
        {kSvfStepper, {true, false, false, false}, false},
        {kSvfStepper, {true, false, false, true}, true},
        {kScanDevice, {true, true, false, true}, false},
        {kOpen, {false, false, true}, false},
        {kJedecCompare, {}, true},
        {kExit, {false, false, true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KestradCommandEnabled(*FindKestradCommand(c.id), c.state), c.enabled) << c.id;
}

TEST(KestradCommands, RecentFilesShowTheirNumberAndFileName)
{
    // The index counts from zero and the label from one, so 1 gives "&2", followed by the name
    // without its folder.
    EXPECT_EQ(KestradRecentFileText(1, "/tmp/x/kestrad.xcf"), "&2 kestrad.xcf");
}

} // namespace
