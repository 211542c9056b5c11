// The serial download cable's runs: the arguments "devprog" is given, and
// how its end decides the run, with a stand-in programmer beside the program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/engine/tests/ChainRunSupport.h"
#include "sim/SimSerialCable.h"

namespace {

class SerialRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(r.loaded, 0);
        // The view takes its cable type from the settings whenever it refreshes.
        dialogs::WritePortCableSetting(r.shell.context, dialogs::kKeyCable, "NARV Serial");
        r.view->m_strCableType = "NARV Serial";
        r.view->m_strComPort = "com1";
        r.view->m_nBaudRate = 115200;
        log = r.shell.folder.File("devprog.args");
        ::setenv("SIM_DEVPROG_LOG", log.c_str(), 1);
        ::unsetenv("SIM_DEVPROG_EXIT");
        std::filesystem::create_symlink(SIM_DEVPROG, r.shell.folder.File("devprog"));
    }
    void TearDown() override
    {
        ::unsetenv("SIM_DEVPROG_LOG");
        ::unsetenv("SIM_DEVPROG_EXIT");
    }
    // The arguments of each run the programmer saw.
    std::vector<std::vector<std::string>> Runs() const
    {
        std::vector<std::vector<std::string>> runs(1);
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            if (line == "--")
                runs.emplace_back();
            else
                runs.back().push_back(line);
        }
        runs.pop_back();
        return runs;
    }
    static std::string U3Jedec() { return std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed"; }

    enginetest::ChainRun r;
    std::string log;
};

struct ArgvCase {
    const char* name;
    std::function<void(enginetest::ChainRun&)> setup;
    std::vector<std::string> expected; // after "-c serial -b 115200 -p COM1"
};

class SerialArguments : public SerialRun, public ::testing::WithParamInterface<ArgvCase> {};

TEST_P(SerialArguments, HandTheProjectToTheProgrammer)
{
    GetParam().setup(r);
    r.engine->OnDownload();
    std::vector<std::string> expected = {"-c", "serial", "-b", "115200", "-p", "COM1"};
    expected.insert(expected.end(), GetParam().expected.begin(), GetParam().expected.end());
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u) << r.Pane();
    EXPECT_EQ(runs[0], expected);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded) << r.Pane();
}

const std::string kJed = std::string(TARKON_SOURCE_DIR) + "/examples/u3.jed";

const ArgvCase kArgvCases[] = {
    {"SerialDeviceAlone",
     [](enginetest::ChainRun& r) { r.AddFuse("Erase,Program,Verify")->GetDeviceOption()->SetAccessMode("SERIAL"); },
     {kJed}},
    {"SingleDeviceOfAnotherModeWrites",
     [](enginetest::ChainRun& r) { r.AddFuse("Erase,Program,Verify")->GetDeviceOption()->SetAccessMode("FLASH"); },
     {"-j", "w", kJed}},
    {"TwoDevicesWriteOnceAheadOfTheirFiles",
     [](enginetest::ChainRun& r) {
         r.AddFuse("Erase,Program,Verify");
         r.AddFuse("Erase,Program,Verify");
     },
     {"-j", "w", kJed, kJed}},
    {"TwoDevicesInSerialModeAreNotMarked",
     [](enginetest::ChainRun& r) {
         r.project->GetOptions()->SetProgramMode("SERIAL");
         r.AddFuse("Erase,Program,Verify");
         r.AddFuse("Bypass");
     },
     {kJed}},
    {"ReadAndSaveNamesArchitectureAndDeviceInLowerCase",
     [](enginetest::ChainRun& r) {
         DeviceInfo* record = r.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256");
         ASSERT_NE(record, nullptr);
         record->SetArchitecture("SimArch");
         r.AddFuse("Read and Save JEDEC");
     },
     {"-a", "simarch", "-d", "sf-256", "-j", "r", kJed}},
    {"ZevChainsGiveNothing",
     [](enginetest::ChainRun& r) {
         r.chain->SetComm("ZEV");
         r.AddFuse("Erase,Program,Verify");
     },
     {}},
};

INSTANTIATE_TEST_SUITE_P(Serial, SerialArguments, ::testing::ValuesIn(kArgvCases),
                         [](const auto& info) { return std::string(info.param.name); });


TEST_F(SerialRun, AFileInAFolderWithBlanksIsOneArgument)
{
    const std::string folder = r.shell.folder.File("my designs");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kJed, folder + "/u3.jed");
    XcfChainDev* d = r.AddFuse("Erase,Program,Verify");
    d->SetFile((folder + "/u3.jed").c_str());
    d->GetDeviceOption()->SetAccessMode("SERIAL");
    r.engine->OnDownload();
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u) << r.Pane();
    EXPECT_EQ(runs[0].back(), folder + "/u3.jed");
}

TEST_F(SerialRun, AnExitOfZeroMarksTheDevicesDoneAndSucceeds)
{
    r.AddFuse("Erase,Program,Verify");
    r.AddFuse("Bypass");
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunSucceeded);
    EXPECT_NE(r.Pane().find("\r\nDevProg Download Operation: Start\r\n"), std::string::npos);
    EXPECT_NE(r.Pane().find("\r\n\tOperation Done. No errors.\r\n"), std::string::npos);
    EXPECT_EQ(r.Status(0), "DONE");
    EXPECT_EQ(r.Status(1), "N/A");
    EXPECT_NE(r.shell.Log().find("devprog -c serial -b 115200 -p COM1 -j w " + kJed + "\r\n"), std::string::npos)
        << r.shell.Log();
}

TEST_F(SerialRun, ANonZeroExitFailsTheRunAndEndsTheRepetitions)
{
    ::setenv("SIM_DEVPROG_EXIT", "1", 1);
    r.view->m_nRepeatCount = 3;
    r.AddFuse("Erase,Program,Verify");
    r.AddFuse("Bypass");
    r.engine->OnDownload();
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_NE(r.Pane().find("\r\n\t\tDevprog Download Operation: Unsuccessful.\r\n"), std::string::npos);
    EXPECT_EQ(r.Status(0), "FAIL");
    EXPECT_EQ(r.Status(1), "N/A");
}

TEST_F(SerialRun, AMissingProgrammerFailsTheRun)
{
    std::filesystem::remove(r.shell.folder.File("devprog"));
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", r.shell.folder.File("nowhere").c_str(), 1);
    r.AddFuse("Erase,Program,Verify");
    r.engine->OnDownload();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_EQ(r.Status(0), "FAIL");
    std::string boxes;
    for (const std::string& text : r.shell.ui.Texts("box"))
        boxes += text;
    EXPECT_NE(boxes.find("\"devprog\" was not found"), std::string::npos) << boxes;
    // The log and the console, which a run without a window has, say it too,
    // before the run's failure.
    const std::size_t why = r.Pane().find("\"devprog\" was not found");
    ASSERT_NE(why, std::string::npos) << r.Pane();
    EXPECT_LT(why, r.Pane().find("Devprog Download Operation: Unsuccessful.")) << r.Pane();
}

TEST_F(SerialRun, TheProgrammerIsFoundOnPathWhenNoneIsBesideTheProgram)
{
    std::filesystem::remove(r.shell.folder.File("devprog"));
    const std::string bin = r.shell.folder.File("bin");
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(SIM_DEVPROG, bin + "/devprog");
    EXPECT_EQ(engine::FindSerialProgrammer(r.shell.context.g_strStartDir), "");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (r.shell.folder.File("nowhere") + ":" + bin).c_str(), 1);
    EXPECT_EQ(engine::FindSerialProgrammer(r.shell.context.g_strStartDir), bin + "/devprog");
    ::setenv("PATH", path.c_str(), 1);
}

TEST_F(SerialRun, NoRepetitionStartsNothing)
{
    r.view->m_nRepeatCount = 0;
    r.AddFuse("Erase,Program,Verify");
    r.engine->OnDownload();
    EXPECT_TRUE(Runs().empty());
}

TEST_F(SerialRun, AnAbortBeforeTheRunIsNoSuccess)
{
    r.AddFuse("Erase,Program,Verify");
    r.shell.context.g_bUserAbort = true;
    r.engine->OnDownload();
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(r.engine->RunStatus(), engine::kRunWithErrors);
    EXPECT_NE(r.Pane().find("\r\nProcess aborted by user.\r\n"), std::string::npos);
}

// The stand-in agrees the rate with the simulated cable and asks it for
// its JTAG mode; a cable that does not answer makes it fail.
TEST_F(SerialRun, TheProgrammerSpeaksToTheSimulatedCable)
{
    for (const bool answers : {true, false}) {
        sim::SimSerialCable cable;
        std::string error;
        ASSERT_TRUE(cable.Start(error)) << error;
        if (!answers)
            cable.Silence('J');
        r.view->m_strComPort = cable.DevicePath();
        if (r.chain->GetDeviceCount() == 0)
            r.AddFuse("Erase,Program,Verify");
        r.engine->OnDownload();
        EXPECT_EQ(r.engine->RunStatus(), answers ? engine::kRunSucceeded : engine::kRunWithErrors) << r.Pane();
        EXPECT_NE(cable.Bytes().find('J'), std::string::npos);
        if (answers) {
            EXPECT_EQ(cable.Rate(), 115200);
        }
        EXPECT_EQ(Runs().back()[5], cable.DevicePath());
    }
}

} // namespace
