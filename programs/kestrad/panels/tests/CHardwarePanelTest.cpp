// The Hardware Setting panel against the programmer unit on the simulated
// board: what the unit is sent, and what the panel shows.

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
#include "platform/ftdi/FtcJtag.h"
#include "platform/ftdi/FtdiDevice.h"
#include "programs/kestrad/panels/CHardwarePanel.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimKestrad.h"
#include "sim/SimMpsse.h"
#include "sim/SimSession.h"

namespace {

using Led = CHardwarePanel::Led;
using LedState = CHardwarePanel::LedState;

// Gives each test a newly loaded simulated board with its programmer unit, the "SIM" cable chosen
// in the settings, and an initialised panel. Tests act on the panel and then read the unit's
// received commands, the panel's status and lamps, and the shell's message pane. In the settings
// used here the first character is the supply, and the third and fourth are the voltage: "10"
// lights 3.3 V, "01" lights 2.5 V.
class HardwarePanelOnTheUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        // The runtime directory is placed in the test's own folder, so files kept there do not mix
        // with those of the user's session.
        const std::string runDir = shell.folder.File("run");
        std::filesystem::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        std::string error;
        board = sim::SimBoard::Load(std::string(TARKON_SOURCE_DIR) + "/sim/boards/kestrad.json", error);
        // A fatal failure in SetUp makes the framework skip the test body, so tests can use board
        // and unit without checking them again. TearDown still runs, and resetting an empty
        // pointer does nothing.
        ASSERT_TRUE(board) << error;
        unit = dynamic_cast<sim::SimKestrad*>(board->Responder());
        ASSERT_NE(unit, nullptr);
        sim::SetCurrentBoard(board);
        // Written before the panel is built, so that OnInitDialog finds SIM as the chosen cable.
        dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "SIM");
        panel = std::make_unique<CHardwarePanel>(shell.context);
        panel->OnInitDialog();
    }
    void TearDown() override
    {
        // The panel has to go before the engine. Left to the destructor, the order would be
        // reversed, because m_engine is declared last and members are destroyed from the last to
        // the first.
        panel.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
        // This is a global that outlives the fixture; several tests expect 0 and would otherwise
        // see the 1 left by an earlier Ready.
        USE_KESTRAD_PROGRAMMER = 0;
    }

    shelltest::TestShell shell;
    std::shared_ptr<sim::SimBoard> board;
    sim::SimKestrad* unit = nullptr;
    std::unique_ptr<CHardwarePanel> panel;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

// The settings name an FTDI cable for the cable "USB": the found cable's long
// port text comes back into the name the panel gave the engine.
TEST_F(HardwarePanelOnTheUnit, AFoundFtdiCableOfTheSettingsOpensWhateverTheLengthOfItsPortText)
{
    auto bus = std::make_shared<sim::SimFtdiBus>(board);
    // The 200 characters make the found cable's text far longer than the short port name in the
    // settings.
    bus->Channels()[0].description = std::string(200, 'D');
    platform::ftdi::SetBackend(bus);
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, "USB");
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyPort, "FTUSB-0");
    EXPECT_EQ(panel->InitCable(true), 1);
    EXPECT_TRUE(fnGetFTUSBSupport());
    // USB support is switched off and the handles closed while the simulated bus is still the
    // backend; only then is the backend removed, so later tests do not reach it.
    fnDisableUSBSupport();
    platform::ftdi::CloseAll();
    platform::ftdi::SetBackend(nullptr);
}

// The unit behind the older parallel cable reaches Ready as behind the
// parallel download cable: it is sent the setting.
TEST_F(HardwarePanelOnTheUnit, TheUnitBehindTheOlderParallelCableReachesReady)
{
    // The wiring is changed on the board after the panel was initialised, so detection itself has
    // to cope with it.
    board->Cable().wiring = sim::CableWiring::Pelmor;
    panel->DetectProgrammer("00101100", true);
    EXPECT_EQ(panel->StatusText(), "Ready") << shell.ui.Pane();
    EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 1);
    // This must be a fatal check: with fewer than two commands, size() - 2 would wrap around and
    // index outside the vector.
    ASSERT_GE(unit->Commands().size(), 2u);
    EXPECT_EQ(unit->Commands()[unit->Commands().size() - 2], "00101100");
    EXPECT_EQ(unit->Commands().back(), "10101100");
    EXPECT_EQ(panel->State(Led::k3V3), LedState::kLit);
}

TEST_F(HardwarePanelOnTheUnit, ReadyLeavesTheSettingWithTheSupplyOff)
{
    panel->DetectProgrammer("00101100", true);
    EXPECT_TRUE(panel->Applied());
    EXPECT_EQ(panel->StatusText(), "Ready");
    EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 1);
    EXPECT_NE(shell.ui.Pane().find("Kestrad Programmer: Ready"), std::string::npos) << shell.ui.Pane();
    // The setting, then again with the supply character: the unit keeps it,
    // and the switch line leaves the socket unpowered.
    ASSERT_GE(unit->Commands().size(), 2u);
    EXPECT_EQ(unit->Commands()[unit->Commands().size() - 2], "00101100");
    EXPECT_EQ(unit->Commands().back(), "10101100");
    EXPECT_FALSE(unit->PowersChain());
    // The voltage lamp shows the chosen setting, while the Vcc lamp stays grey until SwitchVcc
    // turns the supply on.
    EXPECT_EQ(panel->State(Led::k3V3), LedState::kLit);
    EXPECT_EQ(panel->State(Led::k1V8), LedState::kGrey);
    EXPECT_EQ(panel->State(Led::kVccOn), LedState::kGrey);
}

TEST_F(HardwarePanelOnTheUnit, SupplyFollowsSwitchVccAndReleaseSendsTheEmptySetting)
{
    panel->DetectProgrammer("00101100", true);
    panel->SwitchVcc(true);
    // Checked on the unit as well as on the lamp, so a lamp that changes without the socket being
    // powered fails the test.
    EXPECT_TRUE(unit->PowersChain());
    EXPECT_EQ(panel->State(Led::kVccOn), LedState::kLit);
    panel->SwitchVcc(false);
    EXPECT_FALSE(unit->PowersChain());
    panel->ReleaseProgrammer("00000000");
    EXPECT_FALSE(panel->Applied());
    // The last command shows that the unit itself was emptied, and not just the panel's own state.
    EXPECT_EQ(unit->Commands().back(), "00000000");
    EXPECT_EQ(panel->StatusText(), "Disabled");
}

TEST_F(HardwarePanelOnTheUnit, TheEmptySettingFindsTheUnitButAppliesNothing)
{
    panel->DetectProgrammer("00000000", true);
    EXPECT_NE(shell.ui.Pane().find("Kestrad Programmer: Device Not available"), std::string::npos) << shell.ui.Pane();
    // The comparison is case-sensitive, and the status after a voltage button is spelled "Not
    // Available", so the two texts are not interchangeable.
    EXPECT_EQ(panel->StatusText(), "Not available");
    EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 0);
    // No command at all may arrive, not even one carrying an empty setting.
    EXPECT_TRUE(unit->Commands().empty());
}

TEST_F(HardwarePanelOnTheUnit, AUnitThatAnswersWronglyIsNotAvailable)
{
    // The fault is set before detection, so the first exchange with the unit already meets it.
    unit->SetEchoFault(0);
    panel->DetectProgrammer("00101100", true);
    EXPECT_EQ(panel->StatusText(), "Not available");
    // The setting asks for 3.3 V, but its lamp must stay grey when the unit did not take the
    // setting.
    EXPECT_EQ(panel->State(Led::k3V3), LedState::kGrey);
    EXPECT_NE(shell.ui.Pane().find("Kestrad Data Shift Error"), std::string::npos) << shell.ui.Pane();
}

TEST_F(HardwarePanelOnTheUnit, AnUnpluggedCableIsAConnectionError)
{
    board->SetPlugged(false);
    panel->DetectProgrammer("00101100", true);
    EXPECT_EQ(panel->StatusText(), "Connection Error");
    EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 0);
    EXPECT_NE(shell.ui.Pane().find("qorDOWNLOAD cable not detected"), std::string::npos) << shell.ui.Pane();
}

// A parallel cable older than version 2.0 cannot drive the unit: it is told
// so, and nothing is sent to the unit.
TEST_F(HardwarePanelOnTheUnit, AnOldParallelCableIsAConnectionError)
{
    board->Cable().generation = sim::CableGeneration::CB1;
    for (bool autoDetect : {false, true}) {
        SCOPED_TRACE(autoDetect ? "Auto-Detect" : "a device's setting");
        // The search below starts at this length, so the second turn cannot pass on the message
        // printed by the first.
        const std::size_t told = shell.ui.Pane().size();
        if (autoDetect)
            panel->OnAutoDetect();
        else
            panel->DetectProgrammer("00101100", true);
        EXPECT_EQ(panel->StatusText(), "Connection Error");
        EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 0);
        EXPECT_NE(shell.ui.Pane().find("qorDOWNLOAD Cable Version 2.0 or above is needed to process.", told),
                  std::string::npos)
            << shell.ui.Pane();
        // The commands accumulate over both turns, so neither way of starting may have reached the
        // unit.
        EXPECT_TRUE(unit->Commands().empty());
    }
    // The same panel is used again with a newer cable, to show that the earlier refusals do not
    // keep it from reaching Ready after a release.
    board->Cable().generation = sim::CableGeneration::CB2;
    panel->ReleaseProgrammer("00101100");
    panel->DetectProgrammer("00101100", true);
    EXPECT_EQ(panel->StatusText(), "Ready") << shell.ui.Pane();
}

TEST_F(HardwarePanelOnTheUnit, TheListsOfferTheSimulatedBoardAndKeepTheChoice)
{
    // The order matters as well as the names: OnSelEndOkCable takes a position in this list, so 2
    // below is USB and 3 is SIM.
    EXPECT_EQ(panel->CableList().entries, (std::vector<std::string>{"BRENVOK", "PELMOR", "USB", "SIM"}));
    EXPECT_EQ(panel->CableList().Selected(), "SIM");
    EXPECT_EQ(panel->PortList().Selected(), "0x0378");
    // USB with no EZ-USB cable attached: its one name alone.
    panel->OnSelEndOkCable(2);
    EXPECT_EQ(panel->PortList().entries, std::vector<std::string>{"EzUSB-0"});
    panel->OnSelEndOkCable(3);
    // Position 2 in the port list is 0x0278. Both settings are read back from the store, which
    // shows that the choice was saved and not just displayed.
    panel->OnSelChangePort(2);
    EXPECT_EQ(dialogs::ReadPortCableSetting(shell.context, dialogs::kKeyPort), "0x0278");
    EXPECT_EQ(dialogs::ReadPortCableSetting(shell.context, dialogs::kKeyCable), "SIM");
}

TEST_F(HardwarePanelOnTheUnit, VoltageButtonsKeepTheSocketConfiguration)
{
    panel->DetectProgrammer("00001100", true);
    int modified = 0;
    // Counts the calls, so the test can tell one notification per voltage change from none or
    // several.
    panel->markModified = [&modified] {
        ++modified;
        return true;
    };
    panel->OnSelectVoltage(1);
    // Button 1 replaces the voltage characters "00" by "01" and leaves the final "1100" alone:
    // "00001100" becomes "00011100". The unit last receives it with the supply character set,
    // "10011100".
    EXPECT_EQ(panel->CurrentSetting(), "00011100");
    EXPECT_EQ(unit->Commands().back(), "10011100");
    EXPECT_EQ(panel->StatusText(), "Ready");
    EXPECT_EQ(panel->State(Led::k2V5), LedState::kLit);
    EXPECT_EQ(modified, 1);
}

TEST_F(HardwarePanelOnTheUnit, TheEmptySettingAt18VoltsFindsTheUnitButAppliesNothing)
{
    panel->DetectProgrammer("00000000", false);
    panel->OnSelectVoltage(0);
    // Button 0 stands for "00" in the voltage characters, so the setting does not change and still
    // counts as empty.
    EXPECT_EQ(panel->CurrentSetting(), "00000000");
    EXPECT_EQ(panel->StatusText(), "Not Available");
    EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 0);
}

// Without a device's setting, 2.5 V is a setting of its own: the unit is
// configured with it.
TEST_F(HardwarePanelOnTheUnit, AVoltageChosenWithoutASettingConfiguresTheUnit)
{
    panel->DetectProgrammer("00000000", false);
    panel->OnSelectVoltage(1);
    // Only the voltage characters differ from the empty setting, which is enough for the unit to
    // be configured.
    EXPECT_EQ(panel->CurrentSetting(), "00010000");
    EXPECT_EQ(panel->StatusText(), "Ready");
    ASSERT_FALSE(unit->Commands().empty());
    EXPECT_EQ(unit->Commands().back(), "10010000");
}

// A setting already applied is not sent again; once the unit was released,
// it is.
TEST_F(HardwarePanelOnTheUnit, TheSameSettingIsAppliedOnceUntilTheUnitIsReleased)
{
    panel->DetectProgrammer("00101100", true);
    const std::size_t sent = unit->Commands().size();
    // Without this check, a unit that was never sent anything would also pass the equality below.
    ASSERT_GT(sent, 0u);
    panel->DetectProgrammer("00101100", true);
    EXPECT_EQ(unit->Commands().size(), sent);
    panel->ReleaseProgrammer("00101100");
    // Counted after the release, so that commands sent by the release itself are not taken for the
    // setting being applied again.
    const std::size_t released = unit->Commands().size();
    panel->DetectProgrammer("00101100", true);
    EXPECT_GT(unit->Commands().size(), released);
    EXPECT_EQ(panel->StatusText(), "Ready");
}

TEST_F(HardwarePanelOnTheUnit, AutoDetectOnTheSimulatedBoardReachesReadyAndShutdownEmptiesTheUnit)
{
    panel->DetectProgrammer("00101100", true);
    // Releasing first means that auto-detection has to bring the unit back to Ready instead of
    // finding it already applied.
    panel->ReleaseProgrammer("00101100");
    panel->OnAutoDetect();
    EXPECT_EQ(panel->StatusText(), "Ready");
    // The timer handler returns true while the unit is in use and false after the shutdown, so
    // both results are checked around ShutdownProgrammer.
    EXPECT_TRUE(panel->OnTimer());
    EXPECT_TRUE(panel->TimerRunning());
    panel->ShutdownProgrammer();
    EXPECT_EQ(unit->Commands().back(), "00000000");
    EXPECT_EQ(USE_KESTRAD_PROGRAMMER, 0);
    EXPECT_FALSE(panel->OnTimer());
}

} // namespace
