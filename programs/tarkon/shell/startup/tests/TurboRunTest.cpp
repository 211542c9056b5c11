// The example turbo chain run by the tarkon program on the board of eight
// fuse-array devices: one stream for the chain, the board left as the
// sequential run leaves it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

const std::string kBoard = programtest::kSource + "/sim/boards/fuse_chain8.json";

struct Ran {
    // Starts at 1000, a value neither test expects, so a result that was never filled in cannot
    // pass for a run's exit code.
    int code = 1000;
    std::string output;
    nlohmann::json board;
};

Ran Tarkon(const shelltest::TempFolder& folder, const std::string& processType, const std::string& board)
{
    // The first test runs the program twice in one folder. The counter gives each run its own tag,
    // turbo1 and then turbo2 in a fresh process, so the second does not overwrite the first's
    // board dump.
    static int runs = 0;
    const std::string tag = "turbo" + std::to_string(++runs);
    const std::string state = folder.File(tag + ".json");
    const programtest::Started started = programtest::StartTarkon(
        folder, {"-infile", "examples/turbo.xcf", "-processtype", processType, "-cabletype", "SIM", "-o"}, tag,
        {"TARKON_SIM_BOARD=" + board, "TARKON_SIM_DUMP=" + state, "XDG_RUNTIME_DIR=" + folder.File("run")});
    Ran r;
    r.code = programtest::Wait(started).code;
    r.output = shelltest::ReadText(started.outPath);
    // With exceptions off, text that does not parse gives a discarded value instead of throwing;
    // the is_object check on the turbo board catches that before it is indexed.
    r.board = nlohmann::json::parse(shelltest::ReadText(state), nullptr, false);
    return r;
}

std::vector<nlohmann::json> FuseRows(const nlohmann::json& board)
{
    std::vector<nlohmann::json> rows;
    for (const auto& d : board["devices"])
        rows.push_back(d["fuseRows"]);
    return rows;
}

TEST(TurboRun, TheExampleChainIsProgrammedAsTheSequentialRunProgramsIt)
{
    shelltest::TempFolder folder("turbo_run");
    std::filesystem::create_directories(folder.File("run"));
    const Ran sequential = Tarkon(folder, "sequential", kBoard);
    // The sequential board is the reference, so the test stops here if that run fails.
    ASSERT_EQ(sequential.code, 0) << sequential.output;
    const Ran turbo = Tarkon(folder, "turbo", kBoard);
    EXPECT_EQ(turbo.code, 0) << turbo.output;
    EXPECT_NE(turbo.output.find("Turbo Download Operation: Successful."), std::string::npos) << turbo.output;
    ASSERT_TRUE(turbo.board.is_object());
    EXPECT_EQ(FuseRows(turbo.board), FuseRows(sequential.board));
    // Equal rows would also result if neither run programmed anything. The first row of the eighth
    // device must therefore differ from all F's, which also shows that the run reached the end of
    // the chain.
    EXPECT_NE(FuseRows(turbo.board)[7][0], "FFFFFFFF");
}

TEST(TurboRun, AFailingVerifyFailsTheTurboRun)
{
    shelltest::TempFolder folder("turbo_fault");
    std::filesystem::create_directories(folder.File("run"));
    std::ifstream in(kBoard);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json board = nlohmann::json::parse(text.str());
    board["faults"] = {{"readbackFault", "F3"}};
    const std::string faulty = folder.File("faulty.json");
    // The unnamed stream closes at the end of this statement, so the whole file is on disk before
    // the program is started on it.
    std::ofstream(faulty) << board.dump(2);
    const Ran turbo = Tarkon(folder, "turbo", faulty);
    EXPECT_EQ(turbo.code, -11) << turbo.output;
    EXPECT_NE(turbo.output.find("Turbo Process Failed."), std::string::npos) << turbo.output;
    EXPECT_NE(turbo.output.find("Turbo Download Operation: Unsuccessful."), std::string::npos);
}

} // namespace
