// The example run's SVF, played by OpenOCD (an independent SVF player) on a
// fresh simulated board, leaves U3 holding the JEDEC file's fuses; on a
// board whose U3 reads back wrong, OpenOCD reports the mismatch.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/tests/OpenOcdHarness.h"

namespace {

const std::string kSource = TARKON_SOURCE_DIR;

// U3's rows as the device takes the JEDEC file: the last fuse is shifted
// first, so the rows, most significant bit first, read the fuses from the end.
std::vector<std::string> RowsOfJedec(const std::string& path)
{
    std::istringstream in(shelltest::ReadText(path));
    std::string line;
    std::string fuses;
    bool inList = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!inList) {
            inList = line.rfind("L", 0) == 0;
            continue;
        }
        const bool last = line.find('*') != std::string::npos;
        fuses += line.substr(0, line.find('*'));
        if (last)
            break;
    }
    const std::string reversed(fuses.rbegin(), fuses.rend());
    std::vector<std::string> rows;
    for (std::size_t i = 0; i + 32 <= reversed.size(); i += 32) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08lX", std::stoul(reversed.substr(i, 32), nullptr, 2));
        rows.push_back(hex);
    }
    return rows;
}

class ExampleOnOpenOcd : public ::testing::Test {
protected:
    void SetUp() override
    {
        openocd = simtest::FindProgram("openocd");
        if (openocd.empty())
            GTEST_SKIP() << "openocd is not installed";
        svf = folder.File("chain.svf");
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
    const nlohmann::json state = simtest::PlaySvf(openocd, kSource + "/sim/boards/default.json", svf,
                                                  folder.File("state.json"));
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

    const nlohmann::json played = simtest::PlaySvf(openocd, kSource + "/sim/boards/default.json", plain,
                                                   folder.File("played.json"));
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

} // namespace
