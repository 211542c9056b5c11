/*
 * Checks how the stored port and cable settings turn into an open cable, and what the user is told
 * when that fails. The tests write settings, change the simulated board, then start the cable
 * through InitCable for the operation engine or through a CableStart for the player and the signal
 * test. They read the outcome from the return value, the run status, the message boxes and the
 * engine's own getters. Two tests put a simulated FTDI bus in place of the parallel board, and one
 * reads the port's data register to see the final pin levels.
 */
#include <gtest/gtest.h>

#include "cable/CInterface.h"
#include "chain/XcfChain.h"
#include "chain/XcfProject.h"
#include "platform/system/CableLock.h"
#include "programs/tarkon/cablescan/CableInit.h"
#include "programs/tarkon/cablescan/CableStartup.h"
#include "programs/tarkon/cablescan/tests/BoardTestSupport.h"
#include "platform/ftdi/FtcJtag.h"
#include "platform/ftdi/FtdiDevice.h"
#include "sim/SimMpsse.h"
#include "sim/SimParallelPort.h"

namespace {

using dialogstest::BoardTest;

// The shell is new and nothing has been written, so the first three reads show the fallback
// values. A flag is true for the exact word "TRUE"; lower-case "true" reads as false.
TEST(PortCableSettings, MissingKeysReadAsTheDefaults)
{
    shelltest::TestShell shell;
    EXPECT_EQ(dialogs::ReadCableSetting(shell.context), "BRENVOK");
    EXPECT_EQ(dialogs::ReadPortSetting(shell.context), "0x0378");
    EXPECT_EQ(dialogs::ReadBaudRateSetting(shell.context), 115200);
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyKeyPort, "true");
    EXPECT_FALSE(dialogs::ReadFlagSetting(shell.context, dialogs::kKeyKeyPort));
    dialogs::WritePortCableSetting(shell.context, dialogs::kKeyKeyPort, "TRUE");
    EXPECT_TRUE(dialogs::ReadFlagSetting(shell.context, dialogs::kKeyKeyPort));
}

// ---- Cable initialisation of the operation engine ----

class InitCableTest : public BoardTest {
protected:
    int Init() { return dialogs::InitCable(shell.context, *view, run); }
    dialogs::CableRunState run;
};

// No port is set, so the default 0x0378 applies. The status register lies one above the data
// register: 0x378 + 1 = 0x379.
TEST_F(InitCableTest, SimulatedCableIsReadyOnTheDefaultPort)
{
    EXPECT_EQ(Init(), 1);
    EXPECT_EQ(view->m_strCableType, "SIM");
    EXPECT_EQ(view->m_wPortAddress, 0x378);
    EXPECT_EQ(view->m_wPortStatusAddress, 0x379);
    EXPECT_STREQ(fnGetCable(), "SIM");
    EXPECT_EQ(run.g_nRunStatus, 0);
}

TEST_F(InitCableTest, BoardFaultsGiveTheirMessagesAndRunStatus)
{
    struct Case {
        const char* name;
        const char* port;
        bool powered;
        bool plugged;
        int result;
        int runStatus;
        std::string text;
    };
    // The cases differ in one fault each, and the message quotes the port: the last has power and
    // a plugged cable, so its port alone makes it fail, and "2F8" appears in the text just as it
    // was written.
    const Case cases[] = {
        {"power off", "", false, true, kCablePowerOff, dialogs::kRunNoPower,
         "qorDOWNLOAD cable detected on parallel port address 0x0378.\r\nHowever, the board power is not turned "
         "ON.\r\n"},
        {"unplugged", "", true, false, kCableMissing, dialogs::kRunNoCable,
         "qorDOWNLOAD cable not detected on parallel port address 0x0378.\r\n"},
        {"no such port", "2F8", true, true, kCableMissing, dialogs::kRunNoCable,
         "qorDOWNLOAD cable not detected on parallel port address 2F8.\r\n"},
    };
    for (const Case& c : cases) {
        // Power and plug are both set in each round, which also undoes the fault of the round
        // before.
        board->SetPowered(c.powered);
        board->SetPlugged(c.plugged);
        Set(dialogs::kKeyPort, c.port);
        // Cleared so that the status checked below comes from this call.
        run = {};
        // Boxes from earlier rounds stay in the list, so the count is taken first and must grow by
        // exactly one.
        const size_t boxes = shell.ui.Texts("box").size();
        EXPECT_EQ(Init(), c.result) << c.name;
        EXPECT_EQ(run.g_nRunStatus, c.runStatus) << c.name;
        ASSERT_EQ(shell.ui.Texts("box").size(), boxes + 1) << c.name;
        EXPECT_EQ(shell.ui.Texts("box").back(), c.text) << c.name;
    }
}

// Another process has the cable: Cancel of the wait is the user's abort and
// a wait that runs out is no cable, for either wiring of the parallel cable.
TEST_F(InitCableTest, AHeldCableEndsTheRunForEitherParallelWiring)
{
    // Stands in for the other process; it has to stay in scope for the whole test, since the lock
    // is what makes the engine wait.
    platform::CableLock other("CableLinkParallel");
    ASSERT_EQ(other.TryLock(), platform::CableLock::kAcquired);
    bool answer = false;
    cablelink::CableWaitPrompt prompt;
    // Captures the answer by reference, so the rounds can change the reply after the prompt is
    // installed. False is Cancel, true goes on waiting.
    prompt.show = [&answer](const char*, const char*, const std::string&) { return answer; };
    cablelink::Current().SetWaitPrompt(prompt);
    // Keeps the wait short for the half of each round that lets it run out.
    fnSetMaxMutexDelay(1);
    for (const char* wiring : {"default.json", "pelmor.json"}) {
        SCOPED_TRACE(wiring);
        UseBoard(wiring);
        answer = false;
        run = {};
        const std::string before = shell.ui.Pane() + shell.Console();
        EXPECT_EQ(Init(), 0);
        EXPECT_EQ(run.g_nRunStatus, dialogs::kRunWaitCancelled);
        const std::string after = shell.ui.Pane() + shell.Console();
        // Searches behind the text that was there before the call, so the abort message of the
        // first wiring cannot satisfy the second.
        EXPECT_NE(after.find("\r\n\tProcess aborted by user.\r\n", before.size()), std::string::npos) << after;

        // The same held cable, but now the wait runs out. Init returns 0 both times, so the run
        // status is what tells an abort from a missing cable.
        answer = true;
        run = {};
        const size_t boxes = shell.ui.Texts("box").size();
        EXPECT_EQ(Init(), 0);
        EXPECT_EQ(run.g_nRunStatus, dialogs::kRunNoCable);
        ASSERT_EQ(shell.ui.Texts("box").size(), boxes + 1);
        EXPECT_EQ(shell.ui.Texts("box").back(), dialogs::kTextCableHeld);
    }
}

TEST_F(InitCableTest, UnknownCableTypeFailsWithAMessage)
{
    Set(dialogs::kKeyCable, "PARALLEL3");
    EXPECT_EQ(Init(), 0);
    EXPECT_EQ(run.g_nRunStatus, dialogs::kRunNoCable);
    // Checked before back(), which is undefined on an empty list.
    ASSERT_FALSE(shell.ui.Texts("box").empty());
    EXPECT_EQ(shell.ui.Texts("box").back(), "Unknown download cable type \"PARALLEL3\".\r\n");
}

TEST_F(InitCableTest, ComPortIsKeptAsWrittenAndLeavesTheParallelPorts)
{
    Set(dialogs::kKeyPort, "COM3");
    // A value other than the default 0x378, so that a parallel address written by mistake would
    // show. The result of Init is not looked at; the test is about how the port text is taken.
    view->m_wPortAddress = 0x278;
    Init();
    EXPECT_EQ(view->m_strComPort, "COM3");
    EXPECT_EQ(view->m_wPortAddress, 0x278);
}

TEST_F(InitCableTest, ProjectUsbCableNameReplacesTheEnginesAndTheSetting)
{
    Set(dialogs::kKeyCable, "USB");
    Set(dialogs::kKeyPort, "EzUSB-0");
    auto* project = new XcfProject();
    // Differs from the stored "EzUSB-0", so the checks below can tell which name won. After Init
    // the project's name must be in the engine and in the settings, and its PROG flag in the
    // settings and in the view.
    project->GetUSBOptions()->SetPortName("EzUSB-1");
    project->GetUSBOptions()->SetPROGConnect(true);
    view->m_pProject = project;
    Init();
    EXPECT_STREQ(fnGetUsbLink(), "EzUSB-1");
    EXPECT_EQ(dialogs::ReadPortCableSetting(shell.context, dialogs::kKeyPort), "EzUSB-1");
    EXPECT_EQ(dialogs::ReadPortCableSetting(shell.context, dialogs::kKeyProgConnected), "TRUE");
    EXPECT_EQ(view->m_bPROGConnected, 1);
    // The test frees the project itself and clears the view's pointer, so the view is not left
    // with a deleted project when TearDown destroys it.
    delete project;
    view->m_pProject = nullptr;
}

TEST_F(InitCableTest, FtdiCableKeepsAnEzUsbProjectName)
{
    Set(dialogs::kKeyCable, "USB2");
    Set(dialogs::kKeyPort, "FTUSB-0");
    auto* project = new XcfProject();
    // An EzUSB name does not fit the "USB2" cable, so unlike in the test before neither the engine
    // nor the setting takes it over.
    project->GetUSBOptions()->SetPortName("EzUSB-1");
    view->m_pProject = project;
    Init();
    EXPECT_STREQ(fnGetUsbLink(), "FTUSB-0");
    EXPECT_EQ(dialogs::ReadPortCableSetting(shell.context, dialogs::kKeyPort), "FTUSB-0");
    delete project;
    view->m_pProject = nullptr;
}

// A found FTDI cable whose port text is long (the engine writes it back into
// the cable name it is given), in place of the system's cables while it stands.
class LongNamedFtdiCable {
public:
    explicit LongNamedFtdiCable(std::shared_ptr<sim::SimBoard> board)
    {
        auto bus = std::make_shared<sim::SimFtdiBus>(std::move(board));
        // A port text of 200 characters, far longer than a name such as "FTUSB-0".
        bus->Channels()[0].description = std::string(200, 'D');
        platform::ftdi::SetBackend(bus);
    }
    ~LongNamedFtdiCable()
    {
        // USB support is switched off and the handles closed while the simulated bus is still the
        // backend; null then gives the place back to the system's cables.
        fnDisableUSBSupport();
        platform::ftdi::CloseAll();
        platform::ftdi::SetBackend(nullptr);
    }
};

TEST_F(InitCableTest, AFoundFtdiCableOpensWhateverTheLengthOfItsPortText)
{
    // Installed before Init looks for cables. It is destroyed at the end of the test body, while
    // the engine of the fixture is still there.
    LongNamedFtdiCable cable(board);
    Set(dialogs::kKeyCable, "USB2");
    Set(dialogs::kKeyPort, "FTUSB-0");
    EXPECT_EQ(Init(), 1);
    EXPECT_TRUE(fnGetFTUSBSupport());
    EXPECT_EQ(run.g_nRunStatus, 0);
}

// ---- Signal levels after the work ----

TEST_F(InitCableTest, PinsEndAtTheProjectLevelsWithCableEnableLow)
{
    struct Case {
        const char* name;
        const char* comm;
        const char* pins;
        int qoren; // data bit 3 after the step; -1 untouched
        int trst;  // data bit 4
    };
    // Both pin strings ask for CableEN HIGH and yet bit 5 must end at 0. The ZEV string does not
    // name QOREN, but the chain's comm alone drives it to 1.
    const Case cases[] = {
        {"jtag levels", "JTAG", "QOREN LOW;TRST HIGH;TMS HIGH;TCK LOW;TDI HIGH;CableEN HIGH;", 0, 1},
        {"zev chain drives QOREN high", "ZEV", "TRST LOW;TMS LOW;TCK LOW;TDI LOW;CableEN HIGH;", 1, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Init(), 1) << c.name;
        auto* project = new XcfProject();
        project->NewChain()->SetComm(c.comm);
        // PinSetUp returns 0 when it has accepted the string.
        ASSERT_EQ(project->GetOptions()->PinSetUp(c.pins), 0) << c.name;
        view->m_pProject = project;
        auto port = sim::AttachedPort();
        ASSERT_TRUE(port) << c.name;
        // Reads the chain and the options through the view, so the project has to be attached
        // before this call.
        dialogs::SetCablePins(*view);
        // Bits 0 to 5 are TDI, TCK, TMS, QOREN, TRST and CableEN. The JTAG case sets TDI, TMS and
        // TRST, so the low six bits are 0x15; the ZEV case leaves just QOREN set, 0x08.
        const uint8_t data = port->DataRegister();
        const XcfProjectOption* options = project->GetOptions();
        EXPECT_EQ((data >> 2) & 1, options->GetPinState("TMS")) << c.name;
        EXPECT_EQ((data >> 1) & 1, options->GetPinState("TCK")) << c.name;
        EXPECT_EQ(data & 1, options->GetPinState("TDI")) << c.name;
        EXPECT_EQ((data >> 3) & 1, c.qoren) << c.name;
        EXPECT_EQ((data >> 4) & 1, c.trst) << c.name;
        EXPECT_EQ((data >> 5) & 1, 0) << c.name << ": CableEN";
        // Detached before it is deleted, so the view does not hold a dangling pointer when the
        // next round calls Init.
        view->m_pProject = nullptr;
        delete project;
    }
}

// ---- Cable start-up of the player and the signal tests ----

class StartCableTest : public BoardTest {};

// The two variants differ in who holds the cable: the player works on the caller's CInterface,
// while the signal test gets one made for it in ownCable.
TEST_F(StartCableTest, PlayerAndSignalTestStartTheSimulatedCable)
{
    CInterface cable;
    dialogs::CableStart player = dialogs::MakeCableStart(dialogs::CableStartVariant::kPlayer);
    player.cable = &cable;
    EXPECT_EQ(dialogs::StartPlayerCable(shell.context, player), 1);
    EXPECT_EQ(player.cableName, "SIM");

    std::vector<int> led;
    dialogs::CableStart dialog = dialogs::MakeCableStart(dialogs::CableStartVariant::kSignalTest);
    dialog.led = [&led](int state) { led.push_back(state); };
    EXPECT_EQ(dialogs::StartCable(shell.context, dialog), 1);
    // The light is put out first and goes on when the cable has started; the order is part of the
    // check.
    EXPECT_EQ(led, (std::vector<int>{dialogs::kLedOff, dialogs::kLedOn}));
    EXPECT_TRUE(dialog.ownCable);
}

TEST_F(StartCableTest, PowerOffIsShownByThePlayerAndLoggedByTheDialog)
{
    shell.UseLog();
    board->SetPowered(false);
    CInterface cable;
    dialogs::CableStart player = dialogs::MakeCableStart(dialogs::CableStartVariant::kPlayer);
    player.cable = &cable;
    EXPECT_EQ(dialogs::StartPlayerCable(shell.context, player), 0);
    const std::string text = dialogs::ParallelPowerOffText(0x378, "");
    ASSERT_EQ(shell.ui.Texts("box").size(), 1u);
    EXPECT_EQ(shell.ui.Texts("box")[0], text);

    std::vector<int> led;
    dialogs::CableStart dialog = dialogs::MakeCableStart(dialogs::CableStartVariant::kSignalTest);
    dialog.led = [&led](int state) { led.push_back(state); };
    EXPECT_EQ(dialogs::StartCable(shell.context, dialog), 0);
    // The start fails before the light is switched on, so "off" is the one state reported.
    EXPECT_EQ(led, (std::vector<int>{dialogs::kLedOff}));
    // One box from the player and one more from the dialog start.
    EXPECT_EQ(shell.ui.Texts("box").size(), 2u);
    EXPECT_NE(shell.Log().find("However, the board power is not turned ON."), std::string::npos);
}

TEST_F(StartCableTest, APlayerThatFindsTheCableHeldStopsForEitherWiring)
{
    platform::CableLock other("CableLinkParallel");
    ASSERT_EQ(other.TryLock(), platform::CableLock::kAcquired);
    bool answer = false;
    cablelink::CableWaitPrompt prompt;
    prompt.show = [&answer](const char*, const char*, const std::string&) { return answer; };
    cablelink::Current().SetWaitPrompt(prompt);
    fnSetMaxMutexDelay(1);
    for (const char* wiring : {"default.json", "pelmor.json"}) {
        SCOPED_TRACE(wiring);
        UseBoard(wiring);
        CInterface cable;
        dialogs::CableStart player = dialogs::MakeCableStart(dialogs::CableStartVariant::kPlayer);
        player.cable = &cable;
        player.resetAtStart = 1;
        const size_t boxes = shell.ui.Texts("box").size();
        answer = false;
        EXPECT_EQ(dialogs::StartPlayerCable(shell.context, player), 0);
        // With Cancel the count must not move; the box about the held cable comes when the wait
        // runs out. Both calls return 0, so the boxes are what separates them.
        EXPECT_EQ(shell.ui.Texts("box").size(), boxes) << "the user's own abort is not shown back";
        answer = true;
        EXPECT_EQ(dialogs::StartPlayerCable(shell.context, player), 0);
        ASSERT_EQ(shell.ui.Texts("box").size(), boxes + 1);
        EXPECT_EQ(shell.ui.Texts("box").back(), dialogs::kTextCableHeld);
    }
}

TEST_F(StartCableTest, PlayerKeepsItsPortsWhenThePortNamesAUsbCable)
{
    Set(dialogs::kKeyPort, "0x0278");
    CInterface cable;
    dialogs::CableStart player = dialogs::MakeCableStart(dialogs::CableStartVariant::kPlayer);
    player.cable = &cable;
    Set(dialogs::kKeyCable, "CPU Parallel");
    // This first start takes the ports from "0x0278": output 0x278 and input one above it, 0x279.
    // The second start, on the same CableStart, finds a USB name in the port setting, passes it to
    // the engine in the case it was written in and must leave both ports alone.
    dialogs::StartPlayerCable(shell.context, player);
    Set(dialogs::kKeyPort, "ftusb-0");
    dialogs::StartPlayerCable(shell.context, player);
    EXPECT_EQ(player.lptOutputPort, 0x278);
    EXPECT_EQ(player.lptInputPort, 0x279);
    EXPECT_STREQ(fnGetUsbLink(), "ftusb-0");
}

TEST_F(StartCableTest, ThePlayerOpensAFoundFtdiCableWhateverTheLengthOfItsPortText)
{
    // Has to be in place before the player starts, so that the search for FTDI cables finds the
    // simulated bus.
    LongNamedFtdiCable ftdi(board);
    Set(dialogs::kKeyCable, "USB2");
    Set(dialogs::kKeyPort, "FTUSB-0");
    CInterface cable;
    dialogs::CableStart player = dialogs::MakeCableStart(dialogs::CableStartVariant::kPlayer);
    player.cable = &cable;
    EXPECT_EQ(dialogs::StartPlayerCable(shell.context, player), 1);
    EXPECT_TRUE(fnGetFTUSBSupport());
    EXPECT_TRUE(shell.ui.Texts("box").empty());
}

TEST_F(StartCableTest, UnknownCableAndPelmorWithoutResetCheck)
{
    Set(dialogs::kKeyCable, "NO SUCH CABLE");
    CInterface cable;
    dialogs::CableStart player = dialogs::MakeCableStart(dialogs::CableStartVariant::kPlayer);
    player.cable = &cable;
    EXPECT_EQ(dialogs::StartPlayerCable(shell.context, player), 0);
    EXPECT_EQ(shell.ui.Texts("box").back(), "Unknown download cable type \"NO SUCH CABLE\".\r\n");

    Set(dialogs::kKeyCable, "PELMOR");
    // Written in lower case, so the flag reads as false and keyPort stays off.
    Set(dialogs::kKeyKeyPort, "true");
    // The CableStart from the failed start is used again; with no reset asked for, the PELMOR
    // start must return 1 on the default board.
    player.resetAtStart = 0;
    EXPECT_EQ(dialogs::StartPlayerCable(shell.context, player), 1);
    EXPECT_FALSE(player.keyPort);
}

} // namespace
