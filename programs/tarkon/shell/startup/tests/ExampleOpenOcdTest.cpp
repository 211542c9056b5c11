// The example run's SVF, played by OpenOCD (an independent SVF player) on a
// fresh simulated board, leaves U3 holding the JEDEC file's fuses; on a
// board whose U3 reads back wrong, OpenOCD reports the mismatch.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "algorithm/SvfLint.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/startup/tests/StaplChainFixture.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/tests/OpenOcdHarness.h"

namespace {

const std::string kSource = TARKON_SOURCE_DIR;

using programtest::RowsOfJedec;

class ExampleOnOpenOcd : public ::testing::Test {
protected:
    void SetUp() override
    {
        openocd = simtest::FindProgram("openocd");
        if (openocd.empty())
            GTEST_SKIP() << "openocd is not installed";
        svf = folder.File("chain.svf");
        programtest::GiveOwnWorkingFolder(folder);
        const std::string command = "cd '" + kSource + "' && XDG_CONFIG_HOME='" + folder.File("config") + "' '" +
                                    TARKON_BIN_DIR + "/tarkon' -if examples/chain.xcf -oft -svf_rev_d -of '" + svf +
                                    "' </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    shelltest::TempFolder folder{"example"};
    std::string openocd;
    std::string svf;
};

TEST_F(ExampleOnOpenOcd, U3HoldsTheJedecFileAfterThePlay)
{
    const nlohmann::json state =
        simtest::PlaySvf(openocd, kSource + "/sim/boards/default.json", svf, folder.File("state.json"));
    ASSERT_TRUE(state.is_object());
    const nlohmann::json& u3 = state["devices"][2];
    EXPECT_EQ(u3["fuseRows"].get<std::vector<std::string>>(), RowsOfJedec(kSource + "/examples/u3.jed"));
    EXPECT_EQ(u3["counters"]["programsLost"], 0);
}

// The chain programmed by tarkon on the "SIM" cable and the chain's -svf
// file played by OpenOCD leave U3 with the same rows.
TEST_F(ExampleOnOpenOcd, TheSvfFileAndTheProgrammingRunLeaveTheSameRows)
{
    const std::string plain = folder.File("plain.svf");
    const std::string programmed = folder.File("programmed.json");
    const std::string tarkon = "cd '" + kSource + "' && XDG_CONFIG_HOME='" + folder.File("config") +
                               "' TARKON_SIM_DUMP='" + programmed + "' '" + TARKON_BIN_DIR +
                               "/tarkon' -if examples/chain.xcf ";
    ASSERT_EQ(std::system((tarkon + "-oft -svf -of '" + plain + "' </dev/null >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((tarkon + "-ct SIM -o </dev/null >/dev/null 2>&1").c_str()), 0);

    const nlohmann::json played =
        simtest::PlaySvf(openocd, kSource + "/sim/boards/default.json", plain, folder.File("played.json"));
    ASSERT_TRUE(played.is_object());
    const nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(programmed), nullptr, false);
    ASSERT_TRUE(board.is_object());
    const auto rows = played["devices"][2]["fuseRows"].get<std::vector<std::string>>();
    EXPECT_EQ(rows, board["devices"][2]["fuseRows"].get<std::vector<std::string>>());
    EXPECT_EQ(rows, RowsOfJedec(kSource + "/examples/u3.jed"));
}

TEST_F(ExampleOnOpenOcd, AReadBackFaultOnU3IsReportedAsAMismatch)
{
    std::ifstream in(kSource + "/sim/boards/default.json");
    nlohmann::json board = nlohmann::json::parse(in);
    board["faults"] = {{"readbackFault", "U3"}};
    const std::string path = folder.File("faulty.json");
    std::ofstream(path) << board.dump();

    simtest::RemoteBitbangRun run;
    const int port = run.StartServer(path, folder.File("state.json"));
    ASSERT_NE(port, 0) << run.ServerOutput();
    std::string out;
    EXPECT_NE(simtest::RemoteBitbangRun::RunOpenOcd(openocd, port, {"svf -quiet " + svf}, out), 0) << out;
    EXPECT_NE(out.find("tdo check error"), std::string::npos) << out;
    run.StopServer();
}

// The OpenOCD taps of a board: its devices from TDO back to TDI.
std::vector<std::string> TapsOf(const std::string& board)
{
    std::ifstream in(board);
    const nlohmann::json b = nlohmann::json::parse(in);
    std::vector<std::string> taps;
    for (auto d = b["devices"].rbegin(); d != b["devices"].rend(); ++d)
        taps.push_back("jtag newtap " + (*d)["name"].get<std::string>() + " tap -irlen " +
                       std::to_string((*d)["irLength"].get<int>()) + " -expected-id " +
                       (*d)["idcode"].get<std::string>());
    return taps;
}

// tarkon run from folder (not the source folder) on a chain file named by
// its full path; its exit code.
int TarkonIn(const shelltest::TempFolder& folder, const std::string& args, const std::string& env = "")
{
    programtest::GiveOwnWorkingFolder(folder);
    const std::string command = "cd '" + folder.Path() + "' && XDG_CONFIG_HOME='" + folder.File("config") + "' " + env +
                                " '" + TARKON_BIN_DIR + "/tarkon' " + args + " </dev/null >'" +
                                folder.File("tarkon.out") + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? static_cast<int8_t>(WEXITSTATUS(status)) : -1000;
}

// Every example chain's standard SVF: the checker takes it and OpenOCD,
// playing it on a fresh board that matches the chain, leaves the programmed
// device holding the example's JEDEC file.
TEST(ExampleSvf, EveryExamplePassesTheCheckerAndProgramsItsBoard)
{
    const std::string openocd = simtest::FindProgram("openocd");
    struct Case {
        const char* board; // null: the file carries suite statements OpenOCD does not play
        int programmed;    // the board's device that takes u3.jed
        bool lint;
    };
    const std::map<std::string, Case> cases = {
        {"chain.xcf", {"default.json", 2, true}},
        {"capture.xcf", {"default.json", 2, true}}, // U1 sampled, as its capture leaves it
        {"jtag_svf.xcf", {"default.json", 2, true}}, // U2 bypassed without a bypass record
        {"kordel4.xcf", {"kordel4.json", 0, true}},
        {"turbo.xcf", {"fuse_chain8.json", 7, true}}, // its SVF is the sequential chain's
        // The programmer unit sits on the parallel cable only; OpenOCD reaches the socket's chain.
        {"kestrad.xcf", {"kestrad.json", 0, true}},
        // Its EBR contents travel in a SOURCE statement.
        {"tavrin_ebr.xcf", {nullptr, 0, true}},
        // Its board holds a flash, not fuse rows: FlashExampleTest plays it.
        {"flash.xcf", {nullptr, 0, true}},
        {"kestrad_flash.xcf", {nullptr, 0, true}},
        {"spi_fpga.xcf", {nullptr, 0, true}},
        {"spi_setup.xcf", {nullptr, 0, true}},
        // Its IEEE 1532 part takes an ISC file, not JEDEC rows: Kestrad's
        // 1532 tests program its board.
        {"kestrad1532.xcf", {nullptr, 0, true}},
    };
    const std::vector<std::string> u3 = RowsOfJedec(kSource + "/examples/u3.jed");
    for (const auto& entry : std::filesystem::directory_iterator(kSource + "/examples")) {
        if (entry.path().extension() != ".xcf")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto found = cases.find(name);
        ASSERT_NE(found, cases.end()) << "an example without a board";
        const Case& c = found->second;
        shelltest::TempFolder folder("examplesvf");
        const std::string svf = folder.File("out.svf");
        ASSERT_EQ(TarkonIn(folder, "-if '" + entry.path().string() + "' -oft -svf_rev_d -of '" + svf + "' -o"), 0)
            << shelltest::ReadText(folder.File("tarkon.out"));
        if (c.lint) {
            svflint::Finding finding;
            EXPECT_EQ(svflint::CheckFile(svf, &finding), 0) << finding.message;
        }
        if (c.board == nullptr || openocd.empty())
            continue;
        const std::string board = kSource + "/sim/boards/" + c.board;
        simtest::RemoteBitbangRun run;
        const int port = run.StartServer(board, folder.File("state.json"));
        ASSERT_NE(port, 0) << run.ServerOutput();
        std::string out;
        EXPECT_EQ(simtest::RemoteBitbangRun::RunOpenOcd(openocd, port, TapsOf(board), {"svf -quiet " + svf}, out), 0)
            << out;
        EXPECT_NE(out.find("svf file programmed successfully"), std::string::npos) << out;
        const nlohmann::json state = run.StopServer();
        ASSERT_TRUE(state.is_object());
        const nlohmann::json& device = state["devices"][c.programmed];
        EXPECT_EQ(device["fuseRows"].get<std::vector<std::string>>(), u3);
        EXPECT_EQ(device["counters"]["programsLost"], 0);
    }
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed: the files were checked, not played";
}

// The KORDEL4 part programmed in a chain enabled as a whole, its USERCODE
// checked as the chain leaves programming mode: the chain's file, played on
// a board whose part is erased, leaves the part holding its read-back
// file's rows and USERCODE, and fails on a part whose USERCODE stays blank.
TEST(ExampleSvf, AKordel4PartProgrammedInAGroupHoldsItsDataAfterThePlay)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    shelltest::TempFolder folder("examplesvf");
    ASSERT_EQ(TarkonIn(folder, "-if '" + kSource + "/examples/kordel4.xcf' -ct SIM -o",
                       "TARKON_SIM_BOARD='" + kSource + "/sim/boards/kordel4.json'"),
              0)
        << shelltest::ReadText(folder.File("tarkon.out"));
    std::string text = shelltest::ReadText(kSource + "/examples/kordel4.xcf");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"<Operation>Read and Save JEDEC</Operation>", "<Operation>Erase,Program,Verify</Operation>"},
             {"<SequentializeEnableDisable value=\"FALSE\"/>",
              "<SequentializeEnableDisable value=\"FALSE\"/><VerifyUsercode value=\"TRUE\"/>"}}) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    shelltest::WriteText(folder.File("k4p.xcf"), text);
    std::filesystem::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"));
    const std::string svf = folder.File("k4p.svf");
    ASSERT_EQ(TarkonIn(folder, "-if '" + folder.File("k4p.xcf") + "' -oft -svf_rev_d -of '" + svf + "' -o"), 0)
        << shelltest::ReadText(folder.File("tarkon.out"));

    std::ifstream in(kSource + "/sim/boards/kordel4.json");
    const nlohmann::json original = nlohmann::json::parse(in);
    for (const bool usercodeProgrammable : {true, false}) {
        SCOPED_TRACE(usercodeProgrammable ? "USERCODE programmable" : "USERCODE not programmable");
        nlohmann::json board = original;
        nlohmann::json& k4 = board["devices"][1];
        k4["fuseArray"].erase("contents");
        k4["usercode"] = "0x00000000";
        nlohmann::json kept = nlohmann::json::array();
        for (const nlohmann::json& i : k4["instructions"])
            if (usercodeProgrammable || i["name"] != "PROGRAM_USERCODE")
                kept.push_back(i);
        k4["instructions"] = kept;
        const std::string path = folder.File("erased.json");
        shelltest::WriteText(path, board.dump());
        simtest::RemoteBitbangRun run;
        const int port = run.StartServer(path, folder.File("state.json"));
        ASSERT_NE(port, 0) << run.ServerOutput();
        std::string out;
        const int rc = simtest::RemoteBitbangRun::RunOpenOcd(openocd, port, TapsOf(path), {"svf -quiet " + svf}, out);
        const nlohmann::json state = run.StopServer();
        ASSERT_TRUE(state.is_object());
        if (usercodeProgrammable) {
            EXPECT_EQ(rc, 0) << out;
            EXPECT_EQ(state["devices"][1]["usercode"], "0x4B344B34");
            // The rows the read-back file took from the board.
            std::vector<std::string> rows;
            for (const nlohmann::json& row : original["devices"][1]["fuseArray"]["contents"])
                rows.push_back(row.get<std::string>().substr(2));
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(state["devices"][1]["fuseRows"].get<std::vector<std::string>>(), rows);
        } else {
            EXPECT_NE(out.find("tdo check error"), std::string::npos) << out;
        }
    }
}

// The example chain programmed on the "SIM" cable from another folder: its
// data file is found beside the chain file.
TEST(ExampleRun, AChainFileRunFromAnotherFolderFindsItsDataFile)
{
    shelltest::TempFolder folder("examplerun");
    const std::string state = folder.File("state.json");
    ASSERT_EQ(
        TarkonIn(folder, "-if '" + kSource + "/examples/chain.xcf' -ct SIM -o", "TARKON_SIM_DUMP='" + state + "'"), 0)
        << shelltest::ReadText(folder.File("tarkon.out"));
    const nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(state), nullptr, false);
    ASSERT_TRUE(board.is_object());
    EXPECT_EQ(board["devices"][2]["fuseRows"].get<std::vector<std::string>>(),
              RowsOfJedec(kSource + "/examples/u3.jed"));
}

TEST(StaplChainOnOpenOcd, TheChainSvfOfAStaplDeviceProgramsU3)
{
    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed";
    shelltest::TempFolder folder{"staplsvf"};
    const std::string chain = folder.File("stapl.xcf");
    shelltest::WriteText(chain, stapltest::StaplChain(shelltest::ReadText(kSource + "/examples/chain.xcf")));
    shelltest::WriteText(folder.File("u3.stp"), stapltest::U3StaplProgram());
    const std::string svf = folder.File("stapl.svf");
    const programtest::Ended run =
        programtest::Wait(programtest::StartTarkon(folder, {"-if", chain, "-oft", "-svf", "-of", svf, "-o"}, "svf"));
    ASSERT_EQ(run.code, 0) << shelltest::ReadText(folder.File("svf.out"));
    svflint::Finding finding;
    EXPECT_EQ(svflint::CheckFile(svf, &finding), 0) << finding.message << " line " << finding.line;
    const nlohmann::json state =
        simtest::PlaySvf(openocd, kSource + "/sim/boards/default.json", svf, folder.File("state.json"));
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["devices"][2]["fuseRows"].get<std::vector<std::string>>(), stapltest::kStaplRows);
}

} // namespace

// The turbo chain SVF in the legacy spelling: all eight devices in one
// stream, played by OpenOCD, each left holding the JEDEC file as the
// sequential file leaves it.
TEST(TurboSvfOnOpenOcd, EveryDeviceOfTheTurboExampleTakesTheJedecFile)
{
    const std::string openocd = simtest::FindProgram("openocd");
    shelltest::TempFolder folder{"turbosvf"};
    const std::string svf = folder.File("out.svf");
    ASSERT_EQ(TarkonIn(folder, "/o '" + kSource + "/examples/turbo.xcf' /t /f '" + svf + "'"), 0)
        << shelltest::ReadText(folder.File("tarkon.out"));
    svflint::Finding finding;
    EXPECT_EQ(svflint::CheckFile(svf, &finding), 0) << finding.message;
    // One stream: every SIR spans the whole chain.
    const std::string text = shelltest::ReadText(svf);
    EXPECT_NE(text.find("SIR\t64\tTDI  (E8E8E8E8E8E8E8E8);"), std::string::npos);
    if (openocd.empty())
        GTEST_SKIP() << "openocd is not installed: the file was checked, not played";
    const std::string board = kSource + "/sim/boards/fuse_chain8.json";
    simtest::RemoteBitbangRun run;
    const int port = run.StartServer(board, folder.File("state.json"));
    ASSERT_NE(port, 0) << run.ServerOutput();
    std::string out;
    EXPECT_EQ(simtest::RemoteBitbangRun::RunOpenOcd(openocd, port, TapsOf(board), {"svf -quiet " + svf}, out), 0)
        << out;
    EXPECT_NE(out.find("svf file programmed successfully"), std::string::npos) << out;
    const nlohmann::json state = run.StopServer();
    ASSERT_TRUE(state.is_object());
    const std::vector<std::string> u3 = RowsOfJedec(kSource + "/examples/u3.jed");
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(state["devices"][d]["fuseRows"].get<std::vector<std::string>>(), u3) << d;
        EXPECT_EQ(state["devices"][d]["counters"]["programsLost"], 0) << d;
    }
}
