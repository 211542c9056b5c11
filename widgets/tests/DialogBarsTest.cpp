// The prompts of the dialog with a tool bar and status bar, and the
// shades and frames of the painted bar and the animated strip, without Qt.

#include <gtest/gtest.h>

#include "widgets/models/ButtonShades.h"
#include "widgets/models/ToolBarPrompts.h"

namespace {

using namespace widgets;

TEST(ToolBarPrompts, APromptStringSplitsIntoItsPromptAndItsTip)
{
    EXPECT_EQ(SplitPrompt("Cut the selection(Ctrl+X)\nCut(Ctrl+X)").prompt, "Cut the selection(Ctrl+X)");
    EXPECT_EQ(SplitPrompt("Cut the selection(Ctrl+X)\nCut(Ctrl+X)").tip, "Cut(Ctrl+X)");
    EXPECT_EQ(SplitPrompt("No feed at all").prompt, "No feed at all");
    EXPECT_EQ(SplitPrompt("No feed at all").tip, "");
    EXPECT_EQ(SplitPrompt("p\n" + std::string(100, 't')).tip.size(), 79u);
    EXPECT_EQ(SplitPrompt(std::string(300, 'p')).prompt.size(), 255u);
}

TEST(ToolBarPrompts, AHighlightedMenuItemAsksForItsPrompt)
{
    struct Case {
        std::uint32_t item, flags, prompt;
    };
    const Case cases[] = {
        {0, 0xFFFF, prompts::kIdleMessage}, // the menu closed
        {0, 0, 0},
        {1406, 0x10, 0},                    // a popup
        {1406, 0x800, 0},                   // a separator
        {0xF010, 0, 0xEF01},                // the system menu's move command
        {0xF120, 0, 0xEF12},
        {1406, 0, 1406},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuPrompt(c.item, c.flags), c.prompt) << c.item;
}

TEST(ToolBarPrompts, ThePaneShowsPromptsAndKeepsItsTextForAnUnknownId)
{
    PromptStrings strings;
    strings.Add(1406, "Cut the selection\nCut");
    strings.Add(7, "A prompt without a tip");
    PromptPane pane(strings);
    EXPECT_EQ(pane.SetMessage(prompts::kIdleMessage), 0u);
    EXPECT_EQ(pane.Text(), "For Help, press F1");
    EXPECT_EQ(pane.SetMessage(1406), prompts::kIdleMessage);
    EXPECT_EQ(pane.Text(), "Cut the selection");
    pane.SetMessage(7);
    EXPECT_EQ(pane.Text(), "A prompt without a tip");
    pane.SetMessage(4242);
    EXPECT_EQ(pane.Text(), "A prompt without a tip");
    pane.SetMessage(MenuPrompt(0xF010, 0));
    EXPECT_EQ(pane.Text(), "Change the window position");
    pane.SetMessage(0);
    EXPECT_EQ(pane.Text(), "");

    // A menu's tracked prompt shows at idle time; a tip's prompt stays until
    // the mouse moves on.
    pane.Track(1406);
    pane.Idle();
    EXPECT_EQ(pane.Text(), "Cut the selection");
    EXPECT_EQ(pane.TipFor(1406), "Cut");
    pane.MouseMoved();
    EXPECT_EQ(pane.Text(), "For Help, press F1");
    EXPECT_EQ(pane.TipFor(0), "");
}

TEST(ButtonShades, TheShadesOfTheBaseColour)
{
    const ButtonShadesModel s(0x404040, 0x808080);
    EXPECT_EQ(s.light1, 0x339733u); // RGB(51,151,51)
    EXPECT_EQ(s.light2, 0x66CA66u);
    EXPECT_EQ(s.light3, 0x99FD99u);
    EXPECT_EQ(s.dark1, 0x003100u);
    EXPECT_EQ(s.dark2, 0x003100u); // channels below 51 stay
    EXPECT_EQ(s.midShadow, 0x606060u);
    // Channels above 204 keep their value in every lighter shade.
    const ButtonShadesModel bright(0, 0, 0x10E0F0);
    EXPECT_EQ(bright.light3 & 0xFFFF, 0xE0F0u);
    EXPECT_EQ(ButtonShadesModel::Lighten(0x00FF00, 1), 0x01FF01u);
    EXPECT_EQ(ButtonShadesModel::Darken(0x320033, 51), 0x320000u);
}

TEST(ButtonShades, ABarOfNoWidthPaintsNothing)
{
    EXPECT_TRUE(ButtonShadesModel::BarStrokes(5, 0, 5, 20).empty());
    const auto strokes = ButtonShadesModel::BarStrokes(0, 0, 50, 20);
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.back().pen, ButtonShadesModel::kButtonShadow);
    EXPECT_EQ(strokes.back().x0, 51);
}

TEST(AnimatedStrip, FourFramesRunRound)
{
    int frame = -1;
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(frame = NextFrame(frame, 4));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0}));
}

} // namespace
