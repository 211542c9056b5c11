// The configuration check on a fake cable list.

#include <gtest/gtest.h>

#include <string>

#include "platform/system/Clock.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetUi.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/JOBProject.h"
#include "programs/fleet/tests/FleetTestSupport.h"
#include "programs/fleet/tests/ScriptedChildren.h"

namespace {

using fleet::BoardState;

constexpr const char* kStart = "\r\nCheck configuration setup: Start.\r\n\r\n";
constexpr const char* kSuccessful = "\r\nCheck configuration setup: Successful.\r\n";
constexpr const char* kUnsuccessful = "\r\nCheck configuration setup: Unsuccessful.\r\n";

// Members are built in the order declared, and m_out, m_children and m_view are built from members
// above them, so m_view must stay last.
class FleetCheck : public ::testing::Test {
protected:
    FleetCheck() { m_out.SetViewReady(true); }

    // Switches board k on, sets it up and returns it, borrowed from the view's project. What it
    // returns is the chain's last board, so a test that uses the result needs that board to be the
    // last. A null port id becomes "" because a string cannot be built from null.
    JOBChainBoard* Add(int k, const char* port, const char* portId = nullptr)
    {
        m_view.ToggleBoard(k);
        m_view.ApplyBoardSetup(k, {"/jobs/b.xcf", "", "", "USB", port, portId ? portId : ""});
        JOBChain* chain = m_view.Project()->GetChain(0);
        return chain->GetBoard(chain->GetBoardCount() - 1);
    }
    // Needed because a new project is in serial mode, which the serial test below relies on.
    void Parallel() { m_view.Project()->SetSerialProgramMode(false); }

    platform::VirtualClock m_clock;
    fleet::RecordingUi m_ui;
    fleet::FleetOutput m_out{m_ui};
    fleettest::ScriptedChildren m_children{m_clock};
    fleettest::FakeCables m_cables;
    fleet::FleetView m_view{m_ui, m_out, m_children, m_cables, m_clock, {"/opt/fleet", ""}};
};

// Port names are compared without regard to case. Board 1 holds the port first and passes; board 2
// names it again and fails, and the message quotes board 2's own spelling. The check returns 0 for
// a failure and 1 for success.
TEST_F(FleetCheck, TwoBoardsOnOnePortFailInParallelMode)
{
    Add(1, "EzUSB-0");
    Add(2, "ezusb-0");
    Parallel();
    EXPECT_EQ(m_view.CheckConfigurationSetup(), 0);
    EXPECT_EQ(m_ui.Board(1).state, BoardState::Pass);
    EXPECT_EQ(m_ui.Board(2).state, BoardState::Fail);
    EXPECT_NE(m_ui.status.find("\tBoard 2 : the USB Port Address ezusb-0 already selected. Cannot use the same port "
                               "in parallel mode.\r\n" +
                               std::string(kUnsuccessful)),
              std::string::npos)
        << m_ui.status;
}

// The same clash is allowed while the project stays in its initial serial mode.
TEST_F(FleetCheck, TwoBoardsOnOnePortPassInSerialMode)
{
    Add(1, "EzUSB-0");
    Add(2, "EZUSB-0");
    EXPECT_EQ(m_view.CheckConfigurationSetup(), 1);
    EXPECT_EQ(m_ui.Board(2).state, BoardState::Pass);
}

// The board's port id finds the cable, again without regard to case, although the port name has
// changed: "USB 3-1.2" matches the entry now named EzUSB-0.
TEST_F(FleetCheck, ACableFoundByItsPortTakesItsNewName)
{
    m_cables.list = {{"EzUSB-0", "usb 3-1.2"}, {"FTUSB-0", "port 9"}};
    JOBChainBoard* b = Add(1, "EzUSB-1", "USB 3-1.2");
    // Cleared so that the star in the title can come only from the check.
    m_view.SetModified(false);
    EXPECT_EQ(m_view.CheckConfigurationSetup(), 1);
    EXPECT_STREQ(b->GetPortAdd(), "EzUSB-0");
    EXPECT_EQ(m_ui.title.back(), '*');
    EXPECT_NE(m_ui.status.find("\r\nNOTE: The USB port address for Board 1 EzUSB-1 has been changed to EzUSB-0 by the "
                               "system.\r\nPlease click on the Save button to save the new USB port address.\r\n"),
              std::string::npos)
        << m_ui.status;
}

TEST_F(FleetCheck, AJobWithoutActiveBoardsPasses)
{
    JOBChainBoard* b = Add(3, "");
    // Without a file an active board would fail, so the pass shows that inactive ones are left
    // out.
    b->SetFile(nullptr);
    m_view.ToggleBoard(3); // inactive now, and without a chain file
    // Emptied because the whole text is compared below.
    m_ui.status.clear();
    EXPECT_EQ(m_view.CheckConfigurationSetup(), 1);
    EXPECT_EQ(m_ui.status, std::string(kStart) + kSuccessful);
}

TEST_F(FleetCheck, AnIncompleteBoardFailsAndTheCheckStops)
{
    struct Case {
        const char* file;
        const char* cable;
        const char* port;
        const char* text;
    };
    const Case cases[] = {
        {"", "USB", "EzUSB-0", "\tPlease Select The Project File for Board 4.\r\n"},
        {"/b.xcf", "", "EzUSB-0", "\tPlease Select Cable for Board 4.\r\n"},
        {"/b.xcf", "USB", "", "\tPlease Select The USB Port Address for Board 4.\r\n"},
    };
    for (const Case& c : cases) {
        // Each case has its own view, so no board setup or state carries over from the one before.
        fleet::RecordingUi ui;
        fleet::FleetOutput out(ui);
        out.SetViewReady(true);
        fleet::FleetView view(ui, out, m_children, m_cables, m_clock, {"/opt/fleet", ""});
        view.ToggleBoard(4);
        view.ToggleBoard(6);
        view.ApplyBoardSetup(4, {c.file, "", "", c.cable, c.port, ""});
        // Board 6 is complete, so its Started state shows that the check stopped at board 4.
        view.ApplyBoardSetup(6, {"/b.xcf", "", "", "USB", "EzUSB-1", ""});
        EXPECT_EQ(view.CheckConfigurationSetup(), 0);
        EXPECT_NE(ui.status.find(std::string(c.text) + kUnsuccessful), std::string::npos) << ui.status;
        EXPECT_EQ(ui.Board(4).state, BoardState::Fail);
        EXPECT_EQ(ui.Board(6).state, BoardState::Started); // after the failing board: not looked at
    }
}

TEST_F(FleetCheck, MoreThanOneChainIsRefused)
{
    Add(1, "EzUSB-0");
    // An empty second chain is enough for the refusal, though the first is fully set up.
    m_view.Project()->NewChain();
    EXPECT_EQ(m_view.CheckConfigurationSetup(), 0);
    ASSERT_EQ(m_ui.boxes.size(), 1u);
    EXPECT_EQ(m_ui.boxes[0], "Support only one(1) chains  in this version.\r\n");
}

TEST_F(FleetCheck, TheUsbProbeGoesOnToTheFtdiCable)
{
    Add(1, "FTUSB-0");
    // Only the EZ-USB cable refuses; the probe then tries the FTDI one, and success there is
    // enough. One release is expected for the two attempts.
    m_cables.openResults = {{"EzUSB-0", -78}};
    EXPECT_EQ(m_view.CheckConfigurationSetup(), 1);
    EXPECT_EQ(m_cables.opened, (std::vector<std::string>{"USB EzUSB-0", "USB2 FTUSB-0"}));
    EXPECT_EQ(m_cables.releases, 1);
    EXPECT_TRUE(m_ui.boxes.empty());
}

// Both cables refuse, so all eight rows fail though only board 1 is set up, and the check ends
// before its start line is written.
TEST_F(FleetCheck, NoUsbDriverFailsEveryRow)
{
    Add(1, "FTUSB-0");
    m_cables.openResults = {{"EzUSB-0", -78}, {"FTUSB-0", -78}};
    m_cables.causes = {{"USB EzUSB-0", "The USB device 04B4:8613 cannot be opened by this user."},
                       {"USB2 FTUSB-0", "No FTDI cable is attached to this computer."}};
    EXPECT_EQ(m_view.CheckConfigurationSetup(), 0);
    ASSERT_EQ(m_ui.boxes.size(), 1u);
    // The suite's first line, then what each of the two cables met here.
    EXPECT_EQ(m_ui.boxes[0].rfind("Failed to Load BVK Windows USB Driver.\r\n\r\nThe USB device 04B4:8613 cannot be "
                                  "opened by this user.\r\nNo FTDI cable is attached to this computer.\r\n",
                                  0),
              0u)
        << m_ui.boxes[0];
    EXPECT_NE(m_ui.boxes[0].find("\"Cables on Linux\""), std::string::npos) << m_ui.boxes[0];
    EXPECT_EQ(m_ui.boxes[0].find("Help topic"), std::string::npos) << m_ui.boxes[0];
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(m_ui.Board(k).state, BoardState::Fail) << k;
    EXPECT_EQ(m_ui.status.find(kStart), std::string::npos);
}

TEST_F(FleetCheck, AnotherProgramThanTarkonIsNotProbed)
{
    fleet::FleetView view(m_ui, m_out, m_children, m_cables, m_clock, {"/opt/fleet", "/opt/other/runner"});
    view.ToggleBoard(1);
    view.ApplyBoardSetup(1, {"/b.xcf", "", "", "USB", "EzUSB-0", ""});
    // Set to refuse, so the pass and the empty list of opened cables show that no probe took
    // place.
    m_cables.openResults = {{"EzUSB-0", -78}, {"FTUSB-0", -78}};
    EXPECT_EQ(view.CheckConfigurationSetup(), 1);
    EXPECT_TRUE(m_cables.opened.empty());

    // The name is recognised with blanks around it, in another case and with an ending, so the
    // same refusing cables now fail the check.
    fleet::FleetView tarkon(m_ui, m_out, m_children, m_cables, m_clock, {"/opt/fleet", " /opt/t/Tarkon.EXE "});
    tarkon.ToggleBoard(1);
    tarkon.ApplyBoardSetup(1, {"/b.xcf", "", "", "USB", "EzUSB-0", ""});
    EXPECT_EQ(tarkon.CheckConfigurationSetup(), 0);
}

} // namespace
