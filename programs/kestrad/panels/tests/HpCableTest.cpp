// The HP test's own cable on the simulated board: its lists from the
// settings and back, Auto-Detect asking the part handler, and the
// connection error of a cable that is not there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "programs/kestrad/panels/HpCable.h"
#include "programs/kestrad/panels/HpTest.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

using kestrad::HpLamp;

// The part handler's status byte as the test sets it.
struct SetHandler final : kestrad::HpHandler {
    unsigned char Status() override { return status; }
    // The empty Report and ClearDataPort drop what would go out to the part handler, so these
    // tests steer the dialog through the status byte alone.
    void Report(unsigned char) override {}
    void ClearDataPort() override {}
    // Bit 0x40 is what CheckHandler takes as READY: it succeeds with 0x40 and fails with 0x05.
    unsigned char status = 0x40;
};

// SetUp puts a simulated board in place without a dialog; a test first writes the settings it
// needs and then calls Open, which reads them.
class HpCableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        // The gate and the current board are reached through free functions and outlive a test
        // object, so both are put back here and in TearDown.
        platform::LptGateReset();
        // The runtime directory is moved into the test's own folder, and it has to exist before
        // the variable names it.
        const std::string runDir = shell.folder.File("run");
        std::filesystem::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        std::string error;
        board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad.json", error);
        // A board that does not load ends SetUp here, and GoogleTest then skips the test body but
        // still runs TearDown.
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
    }
    void TearDown() override
    {
        // The setup writes into the view owned by test, so it goes first, and the engine goes
        // after both.
        setup.reset();
        test.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
        // This is a global, put back to 0 so that a cable chosen in one test does not carry over
        // to the next.
        USE_KESTRAD_PROGRAMMER = 0;
    }
    // The dialog's start with the settings as they are.
    void Open()
    {
        // There is no panel behind this test object, hence the null; the cable dialog needs just
        // its view.
        test = std::make_unique<kestrad::HpCharacterization>(shell.context, nullptr, handler);
        setup = std::make_unique<kestrad::HpCableSetup>(shell.context, cable, handler, test->View());
        // No window sends the start message, so the lists are filled by calling its handler
        // directly.
        setup->OnInitDialog();
    }
    const kestrad::HpView& View() const { return test->View(); }
    // Reads the stored setting back, which shows what was saved and not merely what the list
    // displays.
    std::string Setting(const char* key) { return dialogs::ReadPortCableSetting(shell.context, key); }

    shelltest::TestShell shell;
    std::shared_ptr<sim::SimBoard> board;
    CInterface cable;
    SetHandler handler;
    std::unique_ptr<kestrad::HpCharacterization> test;
    std::unique_ptr<kestrad::HpCableSetup> setup;

private:
    // As the last member it would be destroyed first, ahead of setup and test; TearDown's explicit
    // order prevents that.
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

TEST_F(HpCableTest, TheListsFollowTheSettingsAndTheAcceptedCable)
{
    struct Case {
        const char* cable;
        const char* port;
        const char* shownCable;
        std::vector<std::string> ports;
        const char* shownPort;
    };
    const std::vector<std::string> parallel = {"0x03BC", "0x0378", "0x0278"};
    const Case cases[] = {
        {"", "", "BRENVOK", parallel, "0x0378"},
        {"PELMOR", "0x0278", "PELMOR", parallel, "0x0278"},
        {"BRENVOK", "0x1234", "BRENVOK", parallel, "0x0378"},
        {"USB", "EzUSB-3", "USB", {"EzUSB-0"}, "EzUSB-0"},
        {"SIM", "0x03BC", "SIM", parallel, "0x03BC"},
    };
    // A port the cable does not offer gives way to a default: 0x1234 shows as 0x0378 and EzUSB-3
    // as EzUSB-0. An empty cable setting shows as BRENVOK.
    for (const Case& c : cases) {
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, c.cable);
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyPort, c.port);
        Open();
        EXPECT_EQ(setup->CableList().entries, (std::vector<std::string>{"BRENVOK", "PELMOR", "USB", "SIM"}));
        EXPECT_EQ(setup->CableList().Selected(), c.shownCable) << c.cable;
        EXPECT_EQ(setup->PortList().entries, c.ports) << c.cable;
        EXPECT_EQ(setup->PortList().Selected(), c.shownPort) << c.cable;
        EXPECT_EQ(View().handler, "NA");
        EXPECT_EQ(View().program, "NA");
        EXPECT_EQ(View().result, "NA");
        EXPECT_FALSE(View().flashing);
    }
    // A changed cable is stored at once; accepted, it gets its ports.
    setup->OnSelChangeCable(2);
    // Entry 2 of the cable list is USB; the dialog still open here is the SIM one of the last row.
    EXPECT_EQ(Setting(dialogs::kKeyCable), "USB");
    setup->OnSelEndOkCable(2);
    EXPECT_EQ(setup->PortList().entries, std::vector<std::string>{"EzUSB-0"});
    // Coming back from USB, the port falls to 0x0378 and not to the 0x03BC the dialog was opened
    // with.
    setup->OnSelChangeCable(1);
    setup->OnSelEndOkCable(1);
    EXPECT_EQ(setup->PortList().entries, parallel);
    EXPECT_EQ(setup->PortList().Selected(), "0x0378");
}

TEST_F(HpCableTest, AutoDetectOnTheSimulatedBoardAsksTheHandlerAndFlashes)
{
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "SIM");
    Open();
    for (unsigned char status : {0x40, 0x05}) {
        handler.status = status;
        // The cable counts as found for both status bytes: the handler's state does not decide
        // this result.
        ASSERT_EQ(setup->InitCable(true), 1);
        // The handler's answer shows in the program's field; the fields
        // wait for the first part.
        EXPECT_EQ(View().program, "READY");
        EXPECT_EQ(View().pcLamp, HpLamp::kGreen);
        // On the second pass this also shows that InitCable clears the READY left by the first
        // pass's CheckHandler.
        EXPECT_EQ(View().handler, "NA");
        EXPECT_EQ(View().hpLamp, HpLamp::kRed);
        EXPECT_EQ(View().result, "NA");
        EXPECT_EQ(View().statusLamp, HpLamp::kRed);
        EXPECT_TRUE(View().flashing);
        EXPECT_EQ(setup->CheckHandler(), status == 0x40);
        EXPECT_EQ(View().handler, status == 0x40 ? "READY" : "NOT READY");
        EXPECT_EQ(View().hpLamp, status == 0x40 ? HpLamp::kGreen : HpLamp::kRed);
    }
    // The button takes the same path as InitCable; the handler still answers 0x05 here, and the
    // program is READY all the same.
    setup->OnAutoDetect();
    EXPECT_TRUE(View().flashing);
    EXPECT_EQ(View().program, "READY");
}

TEST_F(HpCableTest, AnUnpluggedCableIsAConnectionErrorAndStopsTheFlashing)
{
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "SIM");
    Open();
    // A successful start first, so that the lamp is flashing and the failure has something to
    // stop.
    ASSERT_EQ(setup->InitCable(true), 1);
    board->SetPlugged(false);
    EXPECT_EQ(setup->InitCable(true), 0);
    EXPECT_EQ(View().result, "Connection Error");
    EXPECT_EQ(View().statusLamp, HpLamp::kRed);
    // The handler's byte is still 0x40, yet its field says NOT READY: without a cable it cannot be
    // asked.
    EXPECT_EQ(View().handler, "NOT READY");
    EXPECT_EQ(View().program, "NOT READY");
    EXPECT_EQ(View().hpLamp, HpLamp::kRed);
    EXPECT_EQ(View().pcLamp, HpLamp::kRed);
    EXPECT_FALSE(View().flashing);
    EXPECT_NE(shell.ui.Pane().find("qorDOWNLOAD cable not detected"), std::string::npos) << shell.ui.Pane();

    // A new port on the simulated cable: the search fails the same way,
    // and the choice is kept.
    setup->OnSelChangePort(2);
    EXPECT_EQ(View().result, "Connection Error");
    EXPECT_EQ(Setting(dialogs::kKeyPort), "0x0278");
    EXPECT_EQ(Setting(dialogs::kKeyCable), "SIM");
    // The port's text is also given as a number, and it follows the new choice although the search
    // failed.
    EXPECT_EQ(setup->OutputPort(), 0x0278);
}

TEST_F(HpCableTest, TheTestsEndStartsTheCableAgainAndKeepsTheLastResult)
{
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "SIM");
    Open();
    // The result is planted by hand, since no part runs here. InitCable called directly sets it
    // back to NA, so Release has to keep it across the new start.
    test->View().result = "PASS";
    test->View().statusLamp = HpLamp::kGreen;
    setup->Release();
    EXPECT_EQ(View().result, "PASS");
    EXPECT_EQ(View().statusLamp, HpLamp::kGreen);
    EXPECT_EQ(View().program, "READY");
    EXPECT_TRUE(View().flashing);
}

} // namespace
