/*
 * Checks how a window's placement is stored as hex text, read back and applied. CWindowPosition
 * moves a WindowPlacementRecord between a window and the host's profile: Save reads the window and
 * writes the profile, and Load does the reverse, choosing the show command from ResOption and the
 * record's flags and moving a lost window back onto a screen. FakeWindow stands for the real
 * window and RecordingHost for the profile, so no display is needed.
 */
#include <gtest/gtest.h>

#include "widgets/models/WindowPlacement.h"
#include "widgets/models/RecordingHost.h"

namespace {

using widgets::PlacementRect;
using widgets::WindowPlacementRecord;

// Notes each placement it is given, so an empty applied list means that Load left the window
// alone. With readable false, GetPlacement still fills the record but reports failure.
struct FakeWindow : widgets::PlacementWindow {
    WindowPlacementRecord current;
    std::vector<WindowPlacementRecord> applied;
    bool readable = true;
    bool GetPlacement(WindowPlacementRecord& r) override
    {
        r = current;
        return readable;
    }
    bool SetPlacement(const WindowPlacementRecord& r) override
    {
        applied.push_back(r);
        current = r;
        return true;
    }
    PlacementRect PrimaryScreen() override { return {0, 0, 1920, 1080}; }
    std::vector<PlacementRect> Screens() override { return {{0, 0, 1920, 1080}}; }
};

WindowPlacementRecord Record(std::uint32_t show, std::uint32_t flags, PlacementRect normal)
{
    WindowPlacementRecord r;
    // The record is eleven 32-bit fields, 44 bytes, and so 88 hex digits.
    r.length = 44;
    r.flags = flags;
    r.showCmd = show;
    r.normal = normal;
    return r;
}

TEST(WindowPlacement, TheRecordIs44LittleEndianBytesAsHex)
{
    const WindowPlacementRecord r = Record(3, 2, {-8, 10, 1000, 700});
    const std::string hex = r.ToHex();
    ASSERT_EQ(hex.size(), 88u);
    // Length 44, flags 2 and show command 3, each with its lowest byte first: 44 is 0x2C and is
    // written 2C000000.
    EXPECT_EQ(hex.substr(0, 24), "2C0000000200000003000000");
    EXPECT_EQ(hex.substr(56, 8), "F8FFFFFF"); // normal left -8
    EXPECT_EQ(WindowPlacementRecord::FromHex(hex), r);
    std::string lower = hex;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(WindowPlacementRecord::FromHex(lower), r);
    // 86 digits are 43 bytes and 90 are 45. A record of either length is refused, as are 88
    // characters that aren't hex digits.
    EXPECT_FALSE(WindowPlacementRecord::FromHex(hex.substr(0, 86)));
    EXPECT_FALSE(WindowPlacementRecord::FromHex(hex + "00"));
    EXPECT_FALSE(WindowPlacementRecord::FromHex(std::string(88, 'g')));
}

TEST(WindowPlacement, TheResOptionTable)
{
    struct Case {
        int option;
        std::uint32_t stored, flags, restored;
    };
    // Show commands are 1 normal, 2 minimized and 3 maximized. Option 0 reopens a minimized window
    // maximized if flag 2 is set and normal otherwise; option 1 keeps the stored command, and 2, 3
    // and 4 force 1, 3 and 2. Values outside that range, here 7 and -1, act like 0.
    const Case cases[] = {
        {0, 2, 0, 1}, {0, 2, 2, 3}, {0, 3, 0, 3}, {0, 1, 2, 1}, {1, 2, 0, 2}, {1, 3, 0, 3},
        {2, 3, 2, 1}, {3, 1, 0, 3}, {4, 1, 0, 2}, {7, 2, 2, 3}, {-1, 2, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widgets::RestoredShowCommand(c.option, c.stored, c.flags), c.restored)
            << c.option << " " << c.stored << " " << c.flags;
}

TEST(WindowPlacement, AWindowClosedMovedOrMaximizedReopensInPlace)
{
    widgets::RecordingHost host;
    {
        FakeWindow window;
        window.current = Record(3, 2, {100, 50, 900, 650});
        widgets::CWindowPosition position;
        ASSERT_TRUE(position.Save(window, host, "MainWnd", "Position"));
    }
    EXPECT_EQ(host.profile["Position/ResOption"], "0");
    FakeWindow reopened;
    // This window is 400 by 300 on a 1920 by 1080 screen, so centring puts its left edge at (1920
    // - 400) / 2 = 760 and its top at (1080 - 300) / 2 = 390.
    reopened.current = Record(1, 0, {0, 0, 400, 300});
    widgets::CWindowPosition position;
    ASSERT_TRUE(position.Load(reopened, host, "MainWnd", "Position"));
    ASSERT_EQ(reopened.applied.size(), 1u);
    EXPECT_EQ(reopened.applied[0].showCmd, 3u);
    EXPECT_EQ(reopened.applied[0].normal, (PlacementRect{100, 50, 900, 650}));
    // The default placement is the window's own, centred on the screen.
    EXPECT_EQ(position.Default().normal, (PlacementRect{760, 390, 1160, 690}));
}

TEST(WindowPlacement, StoredMinimizedRestoresByItsFlagsAndAnOtherLengthIsIgnored)
{
    widgets::RecordingHost host;
    // Stored minimized with no flags and no ResOption in the profile, so option 0 applies and the
    // window comes back normal.
    host.profile["Position/ChildWnd"] = Record(2, 0, {10, 10, 300, 200}).ToHex();
    FakeWindow window;
    widgets::CWindowPosition position;
    ASSERT_TRUE(position.Load(window, host, "ChildWnd", "Position"));
    EXPECT_EQ(window.applied.at(0).showCmd, 1u);

    // The text names a length of 44 but holds only four bytes. Load still succeeds and applies
    // nothing.
    host.profile["Position/ChildWnd"] = "2C000000";
    FakeWindow other;
    widgets::CWindowPosition second;
    EXPECT_TRUE(second.Load(other, host, "ChildWnd", "Position"));
    EXPECT_TRUE(other.applied.empty()); // keeps its place
}

TEST(WindowPlacement, AnOffScreenPlacementMovesOntoAScreen)
{
    widgets::RecordingHost host;
    host.profile["Position/MainWnd"] = Record(1, 0, {5000, -900, 5800, -300}).ToHex();
    FakeWindow window;
    widgets::CWindowPosition position;
    ASSERT_TRUE(position.Load(window, host, "MainWnd", "Position"));
    // The size of 800 by 600 is kept. The right edge moves from 5800 to 1920, which puts the left
    // at 1120, and the top moves from -900 down to 0.
    EXPECT_EQ(window.applied.at(0).normal, (PlacementRect{1120, 0, 1920, 600}));
    // Partly off the screen but grabbable: left alone.
    const PlacementRect partly{-300, 100, 500, 600};
    EXPECT_EQ(widgets::KeepOnScreens(partly, {{0, 0, 1920, 1080}}), partly);
}

TEST(WindowPlacement, AFailedReadTakesNothingAndTheResOptionIsReadOnce)
{
    widgets::RecordingHost host;
    host.profile["Position/ResOption"] = "3";
    host.profile["Position/MainWnd"] = Record(1, 0, {0, 0, 100, 100}).ToHex();
    FakeWindow broken;
    broken.readable = false;
    widgets::CWindowPosition position;
    EXPECT_FALSE(position.Load(broken, host, "MainWnd", "Position"));
    EXPECT_TRUE(broken.applied.empty());
    // Still 0 although the profile says 3: the failed read ended Load before the option was taken.
    EXPECT_EQ(position.GetResOption(), 0);
    EXPECT_FALSE(position.Save(broken, host, "MainWnd", "Position"));

    FakeWindow window;
    widgets::CWindowPosition good;
    ASSERT_TRUE(good.Load(window, host, "MainWnd", "Position"));
    EXPECT_EQ(good.GetResOption(), 3);
    // The stored command was 1; option 3 turns it into maximized.
    EXPECT_EQ(window.applied.at(0).showCmd, 3u);
    host.profile["Position/ResOption"] = "2";
    ASSERT_TRUE(good.Load(window, host, "MainWnd", "Position"));
    EXPECT_EQ(good.GetResOption(), 3); // taken once per window object
}

} // namespace
