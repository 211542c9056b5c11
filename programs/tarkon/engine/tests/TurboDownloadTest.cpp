// Turbo runs of the chain executor on the board of fuse-array devices: the
// chain's stream built once, played by the TKE player, and the operations
// outside it run device by device afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "algorithm/runner/TurboProject.h"
#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/engine/tests/FuseChainSupport.h"
#include "programs/tarkon/engine/tests/OperationTestSupport.h"

namespace {

class TurboDownload : public enginetest::FuseChainTest {
protected:
    void Turbo() { r.project->GetOptions()->SetProgramMode("TURBO"); }
};

TEST_F(TurboDownload, TheStreamLeavesTheBoardAsTheSequentialRunDoes)
{
    UseChain(4);
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    const auto sequential = Programmed();

    UseChain(4);
    Turbo();
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nTurbo Download Build qorSTREAM: Successful.\r\n"), std::string::npos);
    EXPECT_NE(r.Pane().find("\r\nTurbo Download Operation: Successful.\r\n"), std::string::npos);
    EXPECT_EQ(Programmed(), sequential);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(r.Status(d), "PASS") << d;
}

TEST_F(TurboDownload, AKeptStreamIsPlayedAgainWithoutABuild)
{
    UseChain(2);
    Turbo();
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    const BByteBuffer* stream = r.engine->Turbo().project->GetTKEByteStream();
    ASSERT_NE(stream, nullptr);
    UseChain(2);
    const std::size_t before = r.Pane().size();
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Pane().find("Build qorSTREAM", before), std::string::npos) << r.Pane().substr(before);
    EXPECT_EQ(r.engine->Turbo().project->GetTKEByteStream(), stream);
    EXPECT_EQ(Device(1)["fuseRows"], Device(0)["fuseRows"]);
    EXPECT_NE(Device(0)["fuseRows"][0], "FFFFFFFF");
}

TEST_F(TurboDownload, ATouchedDataFileBuildsTheStreamAgain)
{
    const std::string jed = r.shell.folder.File("u3.jed");
    std::filesystem::copy_file(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed", jed);
    UseChain(2);
    for (int d = 0; d < 2; ++d)
        r.chain->GetDevice(d)->SetFile(jed.c_str());
    Turbo();
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    std::filesystem::last_write_time(jed, std::filesystem::last_write_time(jed) + std::chrono::seconds(5));
    UseChain(2);
    const std::size_t before = r.Pane().size();
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(r.Pane().find("Build qorSTREAM: Successful", before), std::string::npos) << r.Pane().substr(before);
    EXPECT_NE(r.shell.Log().find("has been modified. Using the modified file."), std::string::npos);
    // The project keeps the new time: the next run neither checks nor builds again.
    EXPECT_EQ(std::string(r.chain->GetDevice(0)->GetFileTime()), engine::FileTime(jed));
    UseChain(2);
    const std::size_t third = r.Pane().size();
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Pane().find("Build qorSTREAM", third), std::string::npos) << r.Pane().substr(third);
}

// A failed stream fails the run; the devices that ask for it are then
// re-initialised one by one and leave programming mode, the others stay
// as the stream left them.
TEST_F(TurboDownload, AFailedPlayFailsTheRunAndReinitialisesTheDevices)
{
    for (const bool reinitialise : {true, false}) {
        SCOPED_TRACE(reinitialise ? "re-initialise" : "no re-initialise");
        UseChain(2);
        const std::size_t before = r.Pane().size();
        Turbo();
        for (int d = 0; d < 2; ++d)
            r.chain->GetDevice(d)->GetDeviceOption()->SetReinitialize(reinitialise ? 1 : 0);
        board->Chain().Device(1).SetReadbackFault(true);
        r.engine->OnDownload();
        const std::string run = r.Pane().substr(before);
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << run;
        EXPECT_NE(run.find("\r\nTurbo Process Failed.\r\n"), std::string::npos) << run;
        EXPECT_NE(run.find("\r\n\t\tTurbo Download Operation: Unsuccessful.\r\n"), std::string::npos);
        std::size_t reinitialised = 0;
        for (std::size_t at = run.find(":Re-Initialize\r\n"); at != std::string::npos;
             at = run.find(":Re-Initialize\r\n", at + 1))
            ++reinitialised;
        EXPECT_EQ(reinitialised, reinitialise ? 2u : 0u) << run;
        for (int d = 0; d < 2; ++d) {
            EXPECT_EQ(Device(d)["programmingMode"], !reinitialise) << d;
            EXPECT_EQ(r.Status(d), "FAIL") << d;
        }
        EXPECT_EQ(r.engine->Turbo().project, nullptr) << "a failed stream is not kept";
    }
}

// After a failed stream: a "Pelmor" device reads its package's initialize
// pattern first; one that cannot be found leaves that device alone, the
// others are re-initialised.
TEST_F(TurboDownload, ReinitialisationReadsThePelmorPatternFirst)
{
    UseChain(2);
    r.engine->SetAlgorithmSessions(&r.sessions);
    DeviceInfo* record = r.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
    ASSERT_NE(record, nullptr);
    Package* package = record->GetDevicePackage()->GetPackage("SIM8");
    ASSERT_NE(package, nullptr);
    package->SetINI("absent.ini");
    for (int d = 0; d < 2; ++d)
        r.chain->GetDevice(d)->GetDeviceOption()->SetReinitialize(1);
    r.chain->GetDevice(0)->SetVendor("Pelmor");
    XcfProject copy(r.project);
    r.engine->ReinitializeDevices(&copy);
    EXPECT_EQ(r.Count("\r\n\tFailed to read initialize pattern: absent.ini\r\n"), 1u) << r.Pane();
    EXPECT_EQ(r.Count(":Re-Initialize\r\n"), 2u);
    EXPECT_EQ(r.board.ran, std::vector<std::string>{"Re-Initialize"}) << "only the second device ran it";
}

TEST_F(TurboDownload, FailedPlaysBelowTheStopCountStillFailTheRun)
{
    UseChain(2);
    Turbo();
    r.view->m_nRepeatCount = 3;
    r.view->m_nStopOnErrorCount = 5;
    board->Chain().Device(0).SetReadbackFault(true);
    r.engine->OnDownload();
    EXPECT_EQ(r.Count("\r\nTurbo Process Failed.\r\n"), 3u) << r.Pane();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_EQ(r.Status(1), "FAIL");
}

TEST_F(TurboDownload, OperationsOutsideTheStreamRunAfterIt)
{
    UseChain(2);
    // Read and save replaces the device's data file: a copy of its own.
    const std::string jed = r.shell.folder.File("read.jed");
    std::filesystem::copy_file(std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed", jed);
    r.chain->GetDevice(1)->SetFile(jed.c_str());
    r.chain->GetDevice(1)->SetOperation("Read and Save JEDEC");
    Turbo();
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_NE(Device(0)["fuseRows"][0], "FFFFFFFF");
    EXPECT_EQ(Device(1)["fuseRows"][0], "FFFFFFFF");
    EXPECT_GT(Device(1)["counters"]["reads"].get<int>(), 0);
    EXPECT_EQ(r.Status(0), "PASS");
}

// Devices that skip erase or program wait in bypass while the others take
// those steps: one stream serves a chain of mixed operations.
TEST_F(TurboDownload, MixedOperationsShareOneStream)
{
    UseChain(3);
    Turbo();
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    const auto programmed = Programmed();

    r.chain->GetDevice(1)->SetOperation("Verify Only");
    r.chain->GetDevice(2)->SetOperation("Erase Only");
    r.view->RefreshView("", r.project);
    const std::size_t before = r.Pane().size();
    r.engine->OnDownload();
    const std::string run = r.Pane().substr(before);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << run;
    EXPECT_NE(run.find("\r\nTurbo Download Build qorSTREAM: Successful.\r\n"), std::string::npos) << run;
    EXPECT_EQ(run.find("Failed in Function"), std::string::npos) << run;
    const auto now = Programmed();
    EXPECT_EQ(now[0]["fuseRows"], programmed[0]["fuseRows"]);
    EXPECT_EQ(now[0]["programs"].get<int>(), 2 * programmed[0]["programs"].get<int>());
    // The verified device is read, never erased or programmed again.
    EXPECT_EQ(now[1]["fuseRows"], programmed[1]["fuseRows"]);
    EXPECT_EQ(now[1]["erases"], programmed[1]["erases"]);
    EXPECT_EQ(now[1]["programs"], programmed[1]["programs"]);
    EXPECT_GT(Device(1)["counters"]["reads"].get<int>(), 0);
    // The erased device is blank and was not programmed again.
    EXPECT_EQ(now[2]["programs"], programmed[2]["programs"]);
    EXPECT_GT(now[2]["erases"].get<int>(), programmed[2]["erases"].get<int>());
    for (const auto& row : now[2]["fuseRows"])
        EXPECT_EQ(row, "FFFFFFFF");
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(r.Status(d), "PASS") << d;
}

// After the streams a read or display closes with no message of its own
// (continue-on-error reports it unmarked), while an operation that changes
// the device is marked and reported.
struct AfterStreamsCase {
    const char* name;
    const char* operation;
    bool continueOnError;
    const char* closing; // null: no "Operation Done" line for the device
    const char* status;
};

class TurboAfterStreams : public TurboDownload, public ::testing::WithParamInterface<AfterStreamsCase> {};

TEST_P(TurboAfterStreams, MarksAndReportsByItsOwnRule)
{
    const AfterStreamsCase& c = GetParam();
    UseChain(2);
    r.chain->GetDevice(1)->SetOperation(c.operation);
    r.project->GetOptions()->SetContinueOnError(c.continueOnError ? 1 : 0);
    enginetest::ScriptedStepDialogs editors;
    editors.answers = {"1234ABCD"};
    r.engine->SetStepDialogs(&editors);
    Turbo();
    r.engine->OnDownload();
    const std::string header = std::string("\r\nDevice2 sf256: ") + c.operation + "\r\n";
    const std::size_t from = r.Pane().find(header);
    ASSERT_NE(from, std::string::npos) << r.Pane();
    const std::size_t to = r.Pane().find("Turbo Download Operation:", from);
    const std::string device = r.Pane().substr(from, to == std::string::npos ? std::string::npos : to - from);
    std::size_t closings = 0;
    for (std::size_t at = device.find("Operation Done"); at != std::string::npos;
         at = device.find("Operation Done", at + 1)) {
        ++closings;
    }
    EXPECT_EQ(closings, c.closing ? 1u : 0u) << device;
    if (c.closing != nullptr) {
        EXPECT_NE(device.find(c.closing), std::string::npos) << device;
    }
    EXPECT_EQ(r.Status(1), c.status);
}

const AfterStreamsCase kAfterStreamsCases[] = {
    // The display shows the ID in the cell; the result step adds nothing.
    {"DisplayId", "Display ID", false, nullptr, "0x3C7E2EFB"},
    {"DisplayUsercode", "Display USERCODE", false, nullptr, "0xFFFFFFFF"},
    {"DisplayIdContinuing", "Display ID", true, "\r\n\tOperation Done. Ignored errors.\r\n", "0x3C7E2EFB"},
    {"ControlRegister", "Program Control Register0", false, "\r\n\tOperation Done. No errors.\r\n", "PASS"},
    {"ControlRegisterContinuing", "Program Control Register0", true, "\r\n\tOperation Done. Ignored errors.\r\n",
     "N/A"},
};

INSTANTIATE_TEST_SUITE_P(Turbo, TurboAfterStreams, ::testing::ValuesIn(kAfterStreamsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurboDownload, AnAllBypassChainEndsSuccessfulWithoutAStream)
{
    UseChain(2, "Bypass");
    Turbo();
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.engine->Turbo().project, nullptr);
}

// A chain whose every device does flash work has nothing for the first
// pass: the flash pass alone plays, with its one closing message.
TEST_F(TurboDownload, AChainOfFlashWorkAloneRunsTheFlashPassOnly)
{
    UseChain(3, "FLASH Erase,Program,Verify");
    Turbo();
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    EXPECT_EQ(r.Count("\r\nTurbo Download Operation: Start\r\n"), 1u) << r.Pane();
    EXPECT_EQ(r.Count("\r\n\tOperation Done. No errors.\r\n"), 1u) << r.Pane();
    EXPECT_NE(r.Pane().find("\r\nTurbo Download Operation: Successful.\r\n"), std::string::npos);
    for (int d = 0; d < 3; ++d) {
        EXPECT_NE(Device(d)["fuseRows"][0], "FFFFFFFF") << d;
        EXPECT_EQ(r.Status(d), "PASS") << d;
    }
}

// A Verify Only of the stream is followed by its USERCODE check among the
// operations the stream left over; a USERCODE the board does not hold only
// warns, and the run succeeds, as after a sequential Verify Only.
TEST_F(TurboDownload, ALeftoverUsercodeCheckOnlyWarns)
{
    UseChain(2);
    Turbo();
    r.engine->OnDownload();
    ASSERT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
    for (int d = 0; d < 2; ++d)
        r.chain->GetDevice(d)->SetOperation("Verify Only");
    r.chain->GetDevice(1)->GetDeviceOption()->SetUSERCODE("0x12345678");
    r.view->RefreshView("", r.project);
    const std::size_t before = r.Pane().size();
    r.engine->OnDownload();
    const std::string pane = r.Pane().substr(before);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << pane;
    EXPECT_NE(pane.find("Device2 sf256: Verify USERCODE\r\n"), std::string::npos) << pane;
    EXPECT_EQ(r.Count("\r\nWarning: USERCODE failed verification. (see log file for more details)\r\n"), 1u) << pane;
    EXPECT_NE(pane.find("\r\nTurbo Download Operation: Successful.\r\n"), std::string::npos) << pane;
    EXPECT_EQ(r.Status(1), "PASS") << pane;
}

TEST(OperationSelect, OfTheAlgorithmMask)
{
    const int cases[][2] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {7, 2}, {11, 2}, {8, 3}, {30, 3}, {31, 4},
                            {46, 4}, {47, 5}, {78, 5}, {79, 6}, {142, 6}, {143, 0}, {255, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(engine::OperationSelect(c[0]), c[1]) << c[0];
}

} // namespace

namespace {

// A turbo template that is not in the database ends the download before
// the cable plays anything; a family naming none falls back to NOOP.svp.
TEST_F(TurboDownload, AMissingTurboTemplateEndsTheDownloadWithBothLines)
{
    for (const char* name : {"absent_turbo.svp", ""}) {
        SCOPED_TRACE(*name ? name : "no template named");
        UseChain(2);
        Turbo();
        DeviceInfo* record = r.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
        ASSERT_NE(record, nullptr);
        record->SetTurboAlgTemplate(name);
        std::filesystem::remove(r.shell.context.g_strDatabaseDir + "/Algorithms/NOOP.svp");
        const std::size_t before = r.Pane().size();
        r.engine->OnDownload();
        const std::string run = r.Pane().substr(before);
        EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors) << run;
        const std::string missing = *name ? name : "NOOP.svp";
        EXPECT_NE(run.find("\r\n\tFailed to read algorithm file: " + missing + "\r\n\r\n\t\tTurbo Operation Failed.\r\n"),
                  std::string::npos)
            << run;
        EXPECT_EQ(Device(0)["counters"]["programs"], 0);
    }
}

} // namespace
