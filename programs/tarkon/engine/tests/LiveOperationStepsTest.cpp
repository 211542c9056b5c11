// The operation steps on the "SIM" cable with the simulated board's own
// algorithm: program U3, read it back into its data file, read its DONE pin.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "algorithm/runner/tests/SimBoardTest.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/tests/TestSupport.h"
#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/engine/tests/EngineTestSupport.h"
#include "programs/tarkon/engine/tests/OperationTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs the engine's operation steps for one device, the third of a three-device chain, against a
// simulated board. SetUp loads the device database, builds the shell and chain, and fills a single
// OperationStep that Steps() reuses for each operation. Results are then checked in three places:
// the step's result code, the Status column of the device's row, and the board's own fuse rows or
// the saved file. Since the step persists between calls, flags that Steps() does not reset carry
// over into the next operation.
class LiveOperationSteps : public runnertest::SimBoardTest {
protected:
    void SetUp() override
    {
        runnertest::SimBoardTest::SetUp();
        XdfCodec codec;
        const std::string data = std::string(TARKON_SOURCE_DIR) + "/data";
        ASSERT_GE(codec.InitXDFFile((data + "/DataBase/Tarkon_Sim.xdf").c_str(), data.c_str(), "READ"), 0);
        ASSERT_EQ(codec.Read(), 0);
        db = std::make_unique<DeviceList>(codec.GetDeviceList());
        codec.CloseFile();

        s = std::make_unique<enginetest::EngineShell>();
        s->Chain({"SF-256", "SF-256", "SF-256"});
        const std::string dir = program->dir.Path().string();
        s->view->m_strStartDir = dir;
        s->shell.context.g_strStartDir = dir;
        // U3's algorithm, saving what it reads where the engine looks for it.
        std::string svp = jedtest::ReadFile(runnertest::SimFuseAlgorithm());
        const std::string readBack = dir + "/U3.bjd";
        // The 16 characters replaced are the 14 of the file name plus its two quotes. If the
        // algorithm no longer holds that quoted name, find gives npos and replace throws
        // std::out_of_range.
        svp.replace(svp.find("\"SimFuse_U3.bjd\""), 16, "\"" + readBack + "\"");
        step.algorithmFile = dir + "/U3.svp";
        jedtest::WriteFile(step.algorithmFile, svp);
        // Indexes count from 0, so 2 is the third device, U3; Status() reads the same row number.
        step.device = s->view->m_pProject->GetChain(0)->GetDevice(2);
        step.device->SetFamily("SimFuse");
        step.deviceIndex = 2;
        step.record = db->GetDeviceWithName("SF-256");
        ASSERT_NE(step.record, nullptr);
    }
    void TearDown() override
    {
        // The shell and its engine go first, while the base fixture's board and program directory
        // are still there.
        s.reset();
        runnertest::SimBoardTest::TearDown();
    }
    // Clears the result and endDevice but leaves deviceFailed as it was. The returned reference is
    // to the shared step, so check it before the next call overwrites it.
    engine::OperationStep& Steps(const char* operation)
    {
        step.device->SetOperation(operation);
        step.operation = operation;
        step.stepResult = 0;
        step.endDevice = false;
        s->engine->OperationSteps(step);
        return step;
    }
    std::string Status() const { return s->view->Rows().GetItemText(2, "Status"); }

    std::unique_ptr<DeviceList> db;
    std::unique_ptr<enginetest::EngineShell> s;
    engine::OperationStep step;
};

TEST_F(LiveOperationSteps, ProgramThenReadAndSaveGivesTheSameFuses)
{
    s->engine->SetFuseData(runnertest::FuseRowsData(), step.device);
    ASSERT_EQ(Steps("Erase,Program,Verify").stepResult, 0) << s->Pane();
    EXPECT_EQ(Status(), "PASS");
    EXPECT_EQ(U3()["fuseRows"].get<std::vector<std::string>>(), svptest::FuseRows());

    const std::string dataFile = program->dir.File("U3.jed");
    step.device->SetFile(dataFile.c_str());
    ASSERT_GE(Steps("Read and Save JEDEC").stepResult, 0) << s->Pane();
    EXPECT_EQ(Status(), "DONE");
    // The intermediate read-back file, named in SetUp, must be gone once the JEDEC file is saved.
    EXPECT_FALSE(fs::exists(program->dir.File("U3.bjd")));
    const jedtest::Jesd3File saved = jedtest::CheckJesd3(jedtest::ReadFile(dataFile));
    ASSERT_EQ(saved.error, "");
    // 8 rows of 32 fuses make 256.
    EXPECT_EQ(saved.qf, 256);

    // The saved file read as the device's data gives the rows programmed.
    SvpData back;
    ASSERT_EQ(JEDEC2SVFPlus(dataFile.c_str(), step.record, 1, &back, "", "", "", ""), 0);
    SvpData programmed;
    runnertest::AddField(programmed, "FuseArray_TDI", 32, svptest::FuseRows());
    // Rows are numbered from 1 here, so the loop runs 1 to 8.
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(jedtest::RowHex(back, "FuseArray_TDI", r), jedtest::RowHex(programmed, "FuseArray_TDI", r)) << r;
}

TEST_F(LiveOperationSteps, ProgrammingFailsWhenTheDonePinStaysLow)
{
    s->engine->Run().doneConnected = true;
    s->engine->SetFuseData(runnertest::FuseRowsData(), step.device);
    board->SetDone(false);
    const engine::OperationStep& failed = Steps("Erase,Program,Verify");
    EXPECT_EQ(failed.stepResult, engine::kFailed);
    EXPECT_NE(s->Pane().find("\r\n\tDONE pin (0x00) failed to Program.\r\n"), std::string::npos) << s->Pane();
    EXPECT_NE(s->Pane().find("\r\n\t\tProcess Operation Failed.\r\n"), std::string::npos);
    EXPECT_EQ(Status(), "FAIL");

    board->SetDone(true);
    // Steps() does not clear this flag or the failed count below, so both are reset by hand before
    // the second run.
    step.deviceFailed = false;
    s->engine->Run().failedRepetitions = 0;
    EXPECT_EQ(Steps("Erase,Program,Verify").stepResult, 0) << s->Pane();
    EXPECT_EQ(Status(), "PASS");
}

} // namespace
