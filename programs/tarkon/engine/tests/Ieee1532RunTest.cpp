// Chains of the simulated IEEE 1532 CPLD run by the chain executor through
// the programming unit on the "SIM" cable, checked by what the board holds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cable/Engine.h"
#include "cable/ports/LptGate.h"
#include "chain/IscActionList.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProjectOption.h"
#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

const std::string kBoards = std::string(TARKON_SOURCE_DIR) + "/sim/boards/";
// What the fuse rows must read after a PROGRAM run with the example data file. An erased row reads
// FFFFFFFF, so the seventh row alone cannot tell a programmed device from an erased one; the whole
// list has to be compared.
const std::vector<std::string> kRows = {"12345678", "9ABCDEF0", "0F0F0F0F", "F0F0F0F0",
                                        "DEADBEEF", "00000000", "FFFFFFFF", "A5A5A5A5"};

class IscRun : public ::testing::Test {
protected:
    // Starts the cable engine, clears the port gate and selects the "SIM" cable before a test
    // loads its board. The runtime directory is put inside the test's own folder, so runs do not
    // share files there.
    void SetUp() override
    {
        m_engine = std::make_unique<cablelink::ScopedEngine>();
        platform::LptGateReset();
        ASSERT_EQ(r.loaded, 0);
        const std::string runDir = r.shell.folder.File("run");
        std::filesystem::create_directories(runDir);
        ::setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        dialogs::WritePortCableSetting(r.shell.context, dialogs::kKeyCable, "SIM");
        // Replaces the configuration check by one that reports success, so these tests exercise
        // the IEEE 1532 run without depending on a chain check first.
        r.engine->SetConfigurationCheck([] { return 1; });
        r.engine->SetAlgorithmSessions(nullptr);
        r.project->SetVersion("18.0.2");
    }
    // The order matters: m_engine is declared last and would be destroyed first, so the chain
    // engine and its view are released here by hand while the cable engine still exists. The
    // current board is global and must be cleared for the next test.
    void TearDown() override
    {
        r.engine.reset();
        r.view.reset();
        m_engine.reset();
        platform::LptGateReset();
        sim::SetCurrentBoard(nullptr);
    }
    // Loads a fresh board and adds one project device for each simulated one the test wants to
    // run. A failed ASSERT leaves only this function, so the calling test goes on without a board.
    // Faults must be set after this call, since they belong to the board it loads.
    void UseBoard(const std::string& name, int cplds, const char* action = "PROGRAM")
    {
        std::string error;
        board = sim::SimBoard::Load(kBoards + name, error);
        ASSERT_TRUE(board) << error;
        sim::SetCurrentBoard(board);
        for (int i = 0; i < cplds; ++i)
            Cpld(action);
        r.view->RefreshView("", r.project);
    }
    XcfChainDev* Cpld(const char* action)
    {
        XcfChainDev* isc = r.Add("JTAG-ISC", 8, action);
        isc->SetFamily("IEEE 1532");
        isc->SetPON("JTAG-ISC");
        isc->SetBSDLFilename((kBoards + "cpld1532.bsd").c_str());
        isc->SetISCDataFilename((kBoards + "cpld1532_program.isc").c_str());
        IscActionList* actions = isc->NewActionList();
        const char* const names[] = {"BYPASS", "PROGRAM", "VERIFY", "ERASE", "READ"};
        // Runs parallel to names: entry i is the number given to Initialize for action i, so both
        // arrays and the loop bound change together.
        const int procedures[] = {0, 8, 4, 3, 3};
        int selected = 0;
        for (int a = 0; a < 5; ++a) {
            XcfAction* entry = actions->NewAction();
            entry->SetActionName(names[a]);
            entry->Initialize(procedures[a]);
            // An action that is not in the list leaves index 0 selected, which is BYPASS.
            if (std::string(names[a]) == action)
                selected = a;
        }
        actions->SetSelectedAction(selected);
        return isc;
    }
    // Reads the simulated device's own state, so the checks do not rely on what the engine
    // reports.
    std::vector<std::string> Rows(int device) const
    {
        const nlohmann::json state = nlohmann::json::parse(board->DumpState());
        return state["devices"][static_cast<std::size_t>(device)]["fuseRows"].get<std::vector<std::string>>();
    }

    enginetest::ChainRun r;
    std::shared_ptr<sim::SimBoard> board;

private:
    std::unique_ptr<cablelink::ScopedEngine> m_engine;
};

struct BoardCase {
    const char* name;
    const char* board;
    int cplds;
};

class IscChains : public IscRun, public ::testing::WithParamInterface<BoardCase> {};

// Each device gets a download of its own here, so the start line appears once per device: eight
// times on the eight-device board, against once in the turbo run.
TEST_P(IscChains, TheSequentialRunProgramsEveryDevice)
{
    UseBoard(GetParam().board, GetParam().cplds);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Count("\r\nIEEE 1532 Download Operation: Start\r\n"), static_cast<std::size_t>(GetParam().cplds));
    for (int d = 0; d < GetParam().cplds; ++d) {
        EXPECT_EQ(Rows(d), kRows) << d;
        EXPECT_EQ(r.Status(d), "PASS") << d;
    }
    EXPECT_NE(r.view->m_pIscChain, nullptr);
}

TEST_P(IscChains, TheTurboRunProgramsEveryDeviceInOneRun)
{
    UseBoard(GetParam().board, GetParam().cplds);
    r.project->GetOptions()->SetProgramMode("TURBO");
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Count("\r\nIEEE 1532 Download Operation: Start\r\n"), 1u) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nTurbo Download Operation: Successful.\r\n"), std::string::npos);
    EXPECT_EQ(r.Pane().find("Build qorSTREAM"), std::string::npos) << "no stream for a chain of IEEE 1532 devices";
    for (int d = 0; d < GetParam().cplds; ++d) {
        EXPECT_EQ(Rows(d), kRows) << d;
        EXPECT_EQ(r.Status(d), "PASS") << d;
    }
}

// Only device 5 has the fault, yet device 0 is marked FAIL too: the turbo run has one result for
// its devices. The handle must be back at 0 after the failure.
TEST_F(IscRun, AFailedTurboRunFailsTheIeee1532Devices)
{
    UseBoard("cpld1532_chain8.json", 8);
    r.project->GetOptions()->SetProgramMode("TURBO");
    board->Chain().Device(5).SetReadbackFault(true);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\n\t\tTurbo Download Operation: Unsuccessful.\r\n"), std::string::npos);
    EXPECT_EQ(r.Status(0), "FAIL");
    EXPECT_EQ(r.view->m_nScanUnitHandle, 0);
}

INSTANTIATE_TEST_SUITE_P(Ieee1532, IscChains,
                         ::testing::Values(BoardCase{"OneDevice", "cpld1532.json", 1},
                                           BoardCase{"EightDevices", "cpld1532_chain8.json", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IscRun, AFailedRunReleasesTheHandleAndFailsTheDevice)
{
    UseBoard("cpld1532.json", 1);
    board->Chain().Device(0).SetReadbackFault(true);
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << r.Pane();
    EXPECT_EQ(r.view->m_nScanUnitHandle, 0);
    EXPECT_EQ(r.Status(0), "FAIL");
    EXPECT_NE(r.Pane().find("\r\n\tOperation Failed. (see log file for more details.)\r\n"), std::string::npos);
}

TEST_F(IscRun, EachRepetitionHandsItsHandleToTheNext)
{
    UseBoard("cpld1532.json", 1);
    r.engine->BuildIscChain();
    ASSERT_NE(r.view->m_pIscChain, nullptr);
    // The run is started directly on a chain of the test's own, not through OnDownload, so the
    // view's handle can be looked at between runs.
    IscChain copy(r.view->m_pIscChain.get());
    ASSERT_EQ(r.engine->IEEE1532DeviceDownload(&copy, 1), 1) << r.Pane();
    const int first = r.view->m_nScanUnitHandle;
    EXPECT_GT(first, 0);
    // Each later run goes on in the context the earlier one left; a run
    // that started afresh would be given a handle of its own.
    r.view->m_nRepeatCount = 3;
    EXPECT_EQ(r.engine->IEEE1532DeviceDownload(&copy, 1), 1) << r.Pane();
    EXPECT_EQ(r.view->m_nScanUnitHandle, first);
    EXPECT_EQ(r.Count("...Please wait (Abort to Stop)"), 0u); // the wait window is not shown on a console
    EXPECT_EQ(Rows(0), kRows);
}

TEST_F(IscRun, AnAbortEndsTheRunUnsuccessful)
{
    UseBoard("cpld1532.json", 1);
    r.engine->BuildIscChain();
    IscChain copy(r.view->m_pIscChain.get());
    // Set before the run starts, so the abort is met before anything is programmed and all eight
    // rows still read as erased.
    r.shell.context.g_bUserAbort = true;
    EXPECT_EQ(r.engine->IEEE1532DeviceDownload(&copy, 0), engine::kRunWithErrors);
    EXPECT_NE(r.Pane().find("\r\nProcess aborted by user.\r\n"), std::string::npos);
    EXPECT_EQ(Rows(0), std::vector<std::string>(8, "FFFFFFFF"));
}

// Without a chain there is nothing to run: the call reports 1 and leaves the view's
// continue-on-error setting as it was.
TEST_F(IscRun, ANullChainOnlyInitialisesTheCable)
{
    UseBoard("cpld1532.json", 1);
    r.view->m_bContinueOnError = 1;
    EXPECT_EQ(r.engine->IEEE1532DeviceDownload(nullptr, 1), 1);
    EXPECT_EQ(r.view->m_bContinueOnError, 1);
}

TEST_F(IscRun, TheEscSourceAndTheDelayAreTheCallersChoice)
{
    UseBoard("cpld1532.json", 1);
    r.engine->BuildIscChain();
    IscChain copy(r.view->m_pIscChain.get());
    int asked = 0;
    engine::IscLoop loop;
    loop.repetitions = 3;
    loop.repetitionDelayMs = 1;
    // Answers no at the first question and yes at the second, so the loop ends early although
    // three repetitions were asked for, and the result is an unsuccessful run.
    loop.escapePressed = [&asked] { return ++asked == 2; };
    EXPECT_EQ(r.engine->RunIscChain(&copy, 1, loop), engine::kRunWithErrors);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Rows(0), kRows); // the first run programmed the device
}

struct StateCase {
    const char* name;
    bool initCable;
    int avoidTLR;
    const char* start;
    const char* end;
    engine::RunStates expected;
};

// The project's TAP states count only when the cable is initialised and TLR is not avoided;
// otherwise all three states are IDLE, even with TLR asked for. A start in TLR gives RESET with
// the tracked state undefined, while a start in RTI is tracked as IDLE.
TEST(IscRunStates, FollowTheProjectOnlyWhenTheCableIsInitialised)
{
    const StateCase cases[] = {
        {"NoInit", false, 0, "TLR", "TLR", {IDLE, IDLE, IDLE}},
        {"AvoidTLR", true, 1, "TLR", "TLR", {IDLE, IDLE, IDLE}},
        {"TlrToRti", true, 0, "TLR", "RTI", {RESET, STATE_UNDEFINED, IDLE}},
        {"RtiToTlr", true, 0, "RTI", "TLR", {IDLE, IDLE, RESET}},
    };
    for (const StateCase& c : cases) {
        // A new project for each case, so no option carries over from the one before.
        XcfProject project;
        project.GetOptions()->SetAvoidTLR(c.avoidTLR);
        project.GetOptions()->SetStartTAP(c.start);
        project.GetOptions()->SetEndTAP(c.end);
        const engine::RunStates s = engine::IscRunStates(c.initCable, project.GetOptions());
        EXPECT_EQ(s.start, c.expected.start) << c.name;
        EXPECT_EQ(s.tracked, c.expected.tracked) << c.name;
        EXPECT_EQ(s.end, c.expected.end) << c.name;
    }
}

} // namespace
