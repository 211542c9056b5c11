// The command rows the steppers and qorEditor share: taken by id as the
// shared table has them, a program's own row as written, an id the table
// does not hold refused rather than shown as an empty command; and the
// menus' and tool bar's program parts in their places.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "stepper/FrameTables.h"

namespace {

using namespace stepper;

TEST(FrameTables, RowsByIdOrAsWrittenAndNoUnknownId)
{
    const std::vector<FrameCommand> table =
        CommandTable({framecmd::kOpen, {4711, "&Mine", "F9", "My own", false}, framecmd::kSave});
    ASSERT_EQ(table.size(), 3u);
    EXPECT_STREQ(table[0].text, "&Open...");
    EXPECT_STREQ(table[0].accelerator, "Ctrl+O");
    EXPECT_EQ(table[0].picture.shape, 'f');
    EXPECT_EQ(table[1].id, 4711u);
    EXPECT_FALSE(table[1].built);
    EXPECT_STREQ(table[2].tip, "Save the active document");
    EXPECT_THROW(CommandTable({framecmd::kOpen, 4711}), std::logic_error);
    const std::vector<FrameCommand> stepperTable = StepperCommandTable({{4711, "&Mine", "", ""}});
    EXPECT_EQ(stepperTable.front().id, framecmd::kNew);
    EXPECT_EQ(stepperTable[stepperTable.size() - 2].id, framecmd::kStatusBar) << "the shared rows end at Status Bar";
    EXPECT_EQ(stepperTable.back().id, 4711u);
}

TEST(FrameTables, TheProgramsPartsOfMenusAndToolBar)
{
    const StepperMenuParts parts{500, {501, 502}, {503}, 504, 505};
    const std::vector<FrameMenu> none = StepperMenus(36, parts), document = StepperMenus(37, parts);
    ASSERT_EQ(none.size(), 4u);
    EXPECT_EQ(none[2].commands, (std::vector<std::uint32_t>{framecmd::kCableSetup, framecmd::kLogOptions, 500}));
    ASSERT_EQ(document.size(), 8u);
    EXPECT_EQ(document[2].commands,
              (std::vector<std::uint32_t>{framecmd::kToolbar, framecmd::kStatusBar, 0, 501, 502, framecmd::kViewLog}));
    EXPECT_EQ(document[4].commands,
              (std::vector<std::uint32_t>{framecmd::kStep, 504, framecmd::kGo, framecmd::kReset}));
    EXPECT_EQ(document[6].commands, (std::vector<std::uint32_t>{framecmd::kNewWindow, 503, framecmd::kCascade,
                                                                framecmd::kTile, framecmd::kArrange}));
    EXPECT_EQ(document[7].commands, (std::vector<std::uint32_t>{505, framecmd::kAbout}));
    const std::vector<std::uint32_t> bar = StepperToolbar({600}, 504, {0, 601});
    EXPECT_EQ(bar[9], 600u);
    EXPECT_EQ(bar[10], 0u);
    EXPECT_EQ(std::vector<std::uint32_t>(bar.end() - 4, bar.end()),
              (std::vector<std::uint32_t>{framecmd::kOptions, framecmd::kOutput, 0, 601}));
}

} // namespace
