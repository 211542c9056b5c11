/*
 * Runs the chain scanner against a simulated board and checks the project it builds, its verify
 * results and its messages. Scan fills the fixture's project, and Verify and Device then work on
 * that project, so a test must scan first. The simulated chain can be changed between the two
 * calls to make a verify fail. Passing a default ScannerFlavour gives the main program's behaviour
 * for comparison.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/kestrad/dialogs/KestradChainScanner.h"
#include "programs/tarkon/cablescan/tests/BoardTestSupport.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "sim/SimLegacyChain.h"
#include "sim/SimTapChain.h"

namespace {

using dialogstest::BoardTest;

// The same board scanned and verified by Kestrad's scanner and, where the
// two differ, by the main program's.
class KestradScanTest : public BoardTest {
protected:
    // Each call replaces the project, so device pointers taken from an earlier scan are no longer
    // valid afterwards. The cable must start even on a faulty board; faults are expected in the
    // result of ScanBoard.
    int Scan(const dialogs::ScannerFlavour& flavour = kestrad::ChainScannerFlavour())
    {
        project = std::make_unique<XcfProject>();
        CChainScanner scanner(shell.context, flavour);
        EXPECT_EQ(scanner.InitCable(), 0);
        const int result = scanner.ScanBoard(project.get(), false, false);
        // Turns each scanned chain round, so that index 0 is the device nearest TDI and the
        // indexes agree with those of the simulated chain.
        for (int c = 0; c < project->GetChainCount(); ++c)
            project->GetChain(c)->FlipDeviceOrder();
        return result;
    }

    // Returns 1 when every ID matches. On a mismatch failIndex receives the device's index from 0,
    // while the messages number devices from 1: index 1 is "Device#2".
    int Verify(int* failIndex, const dialogs::ScannerFlavour& flavour = kestrad::ChainScannerFlavour())
    {
        CChainScanner scanner(shell.context, flavour);
        scanner.InitCable();
        XcfChain* chain = project->GetChain(0);
        // The chain is brought to its ID state before the verify reads from it.
        scanner.MoveToIDState(project.get(), chain, true, true, true, true);
        return scanner.VerifyChain(project.get(), chain, failIndex);
    }

    // Joins the pane and the console text, so a check finds a message whichever of them received
    // it. The text of earlier calls stays in it.
    std::string Messages() { return shell.ui.Pane() + shell.Console(); }
    XcfChainDev* Device(int index) { return project->GetChain(0)->GetDevice(index); }

    std::unique_ptr<XcfProject> project;
};

TEST_F(KestradScanTest, BoardScansIntoItsDevicesAndVerifies)
{
    ASSERT_EQ(Scan(), kScanOk);
    XcfChain* chain = project->GetChain(0);
    EXPECT_STREQ(chain->GetComm(), "JTAG");
    ASSERT_EQ(chain->GetDeviceCount(), 3);
    const char* names[] = {"sl64", "sl128", "sf256"};
    const uint32_t ids[] = {0x1A5C0EFB, 0x2B6D1EFB, 0x3C7E2EFB};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(Device(i)->GetName(), names[i]);
        EXPECT_EQ(Device(i)->GetDeviceID(), ids[i]);
        EXPECT_EQ(Device(i)->GetByPass()->GetBypassLen(), 1);
        EXPECT_STREQ(Device(i)->GetOperation(), "Erase,Program,Verify");
    }
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();
    EXPECT_EQ(failIndex, 0);

    // Only the last hex digit differs, B against D. The project still holds the scanned ID, so the
    // verify must name the middle device with both values.
    board->Chain().Device(1).SetIdcode(0x2B6D1EFD);
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    EXPECT_EQ(failIndex, 1);
    EXPECT_NE(Messages().find("Device#2 sl128: Failed to verify the ID \r\n(Expected: 0x2B6D1EFB Read: 0x2B6D1EFD)."),
              std::string::npos)
        << Messages();
}

// A placeholder whose instruction selects a register that captures a 1 is
// warned of by its place in the chain; the chain then no longer lines up.
TEST_F(KestradScanTest, APlaceholderThatShiftsOutAOneIsWarnedOf)
{
    ASSERT_EQ(Scan(), kScanOk);
    XcfChainDev* first = Device(0);
    first->SetName("JTAG-NOP");
    first->GetByPass()->SetInstrLen(6);
    // An ID register always has a 1 in its lowest bit, which is shifted out first, while a bypass
    // register captures 0. It also puts 32 bits where the verify counts on one, so the devices'
    // IDs are read 31 bits out of place.
    char idcode[] = "000001"; // the first device's IDCODE
    first->GetByPass()->SetInstr(idcode);
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    EXPECT_NE(Messages().find("\r\nWarning: Device#1 JTAG-NOP: Shift out '1' instead of '0' from Bypass register.\r\n"),
              std::string::npos)
        << Messages();

    char bypass[] = "111111";
    first->GetByPass()->SetInstr(bypass);
    // The first verify's warning is still in the messages, so the search below starts from their
    // present length.
    const std::size_t before = Messages().size();
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();
    EXPECT_EQ(Messages().find("Shift out '1'", before), std::string::npos) << Messages();
}

// The JTAG scan reaches Shift-DR through Pause-DR; the main program's goes
// from Capture-DR straight on.
TEST_F(KestradScanTest, JtagScanEntersShiftDRThroughPauseDr)
{
    // Returns the state held just before the first entry into Shift-DR, or Test-Logic-Reset when
    // there is none. Falling edges are skipped because a TAP changes state on the rising edge of
    // TCK.
    auto stateBeforeFirstShift = [this]() {
        sim::TapState before = sim::TapState::TestLogicReset;
        sim::TapState last = sim::TapState::TestLogicReset;
        for (const sim::TraceEdge& e : board->Chain().Trace()) {
            if (!e.rising)
                continue;
            if (e.state == sim::TapState::ShiftDR && last != sim::TapState::ShiftDR)
                return last;
            last = e.state;
        }
        return before;
    };
    board->Chain().SetTracing(true);
    ASSERT_EQ(Scan(), kScanOk);
    // Pause-DR leads to Shift-DR only by way of Exit2-DR, so this state proves the detour.
    EXPECT_EQ(stateBeforeFirstShift(), sim::TapState::Exit2DR);
    // Without clearing, the search would find the first scan's shift again and report its state
    // for the second.
    board->Chain().ClearTrace();
    ASSERT_EQ(Scan(dialogs::ScannerFlavour{}), kScanOk);
    EXPECT_EQ(stateBeforeFirstShift(), sim::TapState::CaptureDR);
}

TEST_F(KestradScanTest, DifferencesFromTheMainProgram)
{
    const dialogs::ScannerFlavour tarkon;
    // Shared IDs: the main program lists the other names, Kestrad does not.
    ASSERT_EQ(Scan(tarkon), kScanOk);
    EXPECT_EQ(Device(2)->GetNameListCount(), 2);
    // This scan also leaves the project that the verifies below use, with the true ID of device 2
    // stored before the board's is changed.
    ASSERT_EQ(Scan(), kScanOk);
    EXPECT_EQ(Device(2)->GetNameListCount(), 0);

    // Debug mode turns a failed ID into a warning in the main program only.
    board->Chain().Device(2).SetIdcode(0x0BADC0DF);
    // Debug mode is set on the project's device; another scan would drop it with the old project.
    Device(2)->GetDeviceOption()->SetDebugMode(1);
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), kScanChainFailed);
    // Checked before the main program's verify, which adds this very text to the shared messages.
    EXPECT_EQ(Messages().find("Ignored Error in Debug Mode"), std::string::npos) << Messages();
    EXPECT_NE(Messages().find("\r\nDevice#3 sf256: Failed to verify the ID"), std::string::npos) << Messages();
    EXPECT_EQ(Verify(&failIndex, tarkon), 1);
    EXPECT_NE(Messages().find("Ignored Error in Debug Mode"), std::string::npos) << Messages();
}

// A byte-wide device is scanned into access mode "JTAG" (the main program's
// "Adaptive"), and its operation is the first programming one even where
// the family lists "Bypass" before it.
TEST_F(KestradScanTest, ScannedDevicesTakeKestradsAccessModeAndOperation)
{
    // The database is changed before scanning because a scanned device takes its access mode and
    // operation from it. Both cases then use the same entries, so a difference can come only from
    // the flavour.
    DeviceList& database = *shell.context.g_pDeviceList;
    database.GetDeviceWithCodeName("sl64")->SetAccess("JTAG/BYTEWIDE");
    database.GetFamily("SimLogic6")->SetOperationList("\"Bypass\" \"Verify ID\" \"Erase,Program,Verify\"");
    struct Case {
        const char* name;
        dialogs::ScannerFlavour flavour;
        const char* access;
        const char* operation;
    };
    const Case cases[] = {{"Kestrad", kestrad::ChainScannerFlavour(), "JTAG", "Erase,Program,Verify"},
                          {"main program", dialogs::ScannerFlavour{}, "Adaptive", "Bypass"}};
    for (const Case& c : cases) {
        ASSERT_EQ(Scan(c.flavour), kScanOk) << c.name;
        ASSERT_STREQ(Device(0)->GetName(), "sl64") << c.name;
        EXPECT_STREQ(Device(0)->GetDeviceOption()->GetAccessMode(), c.access) << c.name;
        EXPECT_STREQ(Device(0)->GetOperation(), c.operation) << c.name;
    }
}

TEST_F(KestradScanTest, LegacyChainScansWithoutBypassRegistersAndVerifies)
{
    // The legacy chain answers in place of the board's TAP chain. Its two device codes, 0xA7 and
    // 0x5C, must lead to the database names "zla7" and "zl5c".
    auto legacy = std::make_shared<sim::SimLegacyChain>();
    legacy->Add(std::make_unique<sim::SimLegacyDevice>("L1", 0xA7, 4, 16, 2));
    legacy->Add(std::make_unique<sim::SimLegacyDevice>("L2", 0x5C, 4, 16, 2));
    board->SetResponder(legacy);
    ASSERT_EQ(Scan(), kScanOk);
    EXPECT_STREQ(project->GetChain(0)->GetComm(), "ZEV");
    ASSERT_EQ(project->GetChain(0)->GetDeviceCount(), 2);
    EXPECT_STREQ(Device(0)->GetName(), "zla7");
    EXPECT_STREQ(Device(1)->GetName(), "zl5c");
    EXPECT_STREQ(Device(1)->GetPackage(), "PLCC44");
    // Taken from a new device instead of written as a number, so the check means "left untouched"
    // whatever the default is.
    const int unset = XcfChainDev().GetByPass()->GetInstrLen();
    EXPECT_EQ(Device(0)->GetByPass()->GetInstrLen(), unset);
    int failIndex = -1;
    EXPECT_EQ(Verify(&failIndex), 1) << Messages();

    // The main program gives them their instruction register.
    ASSERT_EQ(Scan(dialogs::ScannerFlavour{}), kScanOk);
    EXPECT_EQ(Device(0)->GetByPass()->GetInstrLen(), 5);
}

TEST_F(KestradScanTest, LimitedScanOptions)
{
    struct Case {
        const char* value;
        const char* first; // name of the device nearest TDI
    };
    // Only "No" searches for DUAL devices; Kestrad has no "Custom" mode.
    const Case cases[] = {{"No", "sd32"}, {"Yes", "JTAG-NOP"}, {"", "JTAG-NOP"}, {"Custom", "JTAG-NOP"}};
    UseBoard("scan_dual.json");
    for (const Case& c : cases) {
        // The setting is stored before each scan; the board stays the same, so only the setting
        // can change the name found.
        tarkon::WriteSetting(shell.context, "AutoScan Options", "LimitedScan", c.value);
        ASSERT_EQ(Scan(), kScanOk) << c.value;
        ASSERT_EQ(project->GetChain(0)->GetDeviceCount(), 2) << c.value;
        EXPECT_STREQ(Device(0)->GetName(), c.first) << c.value;
        EXPECT_STREQ(Device(1)->GetName(), "sl128") << c.value;
    }
}

// A line stuck at either level and a chain that is too long must each end in their own result
// code.
TEST_F(KestradScanTest, BoardFaults)
{
    struct Case {
        const char* name;
        const char* board;
        int stuckTdo;
        int result;
    };
    // A stuckTdo of -1 leaves TDO working, since 0 and 1 are both real levels.
    const Case cases[] = {
        {"stuck TDO high", "default.json", 1, kScanChainFailed},
        {"stuck TDO low", "default.json", 0, kScanChainFailed},
        {"101 devices", "scan_101.json", -1, kScanTooManyDevices},
    };
    for (const Case& c : cases) {
        // Loads a board for each case, so the level forced on TDO in one case is not carried into
        // the next.
        UseBoard(c.board);
        if (c.stuckTdo >= 0)
            board->Chain().SetStuckTdo(c.stuckTdo);
        EXPECT_EQ(Scan(), c.result) << c.name;
    }
}

} // namespace
