// U3's read operations as a user runs them on the simulated board, one
// tarkon run each: the displays show what the algorithm read, an operation
// the algorithm lacks is named, and a saved read-back names itself.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "dataconv/tests/TestSupport.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimSession.h"

namespace {

const std::string kExampleJedec = programtest::kSource + "/examples/u3.jed";

struct Ran {
    bool ended = false;
    int code = 1000;
    std::string output;
};

// The example chain with U3's operation and data file replaced, run on the
// board file given (empty: the default board).
Ran RunU3(const shelltest::TempFolder& folder, const std::string& operation, const std::string& dataFile,
          const std::string& boardFile = "")
{
    static int runs = 0;
    const std::string tag = "run" + std::to_string(++runs);
    std::string text = shelltest::ReadText(programtest::kSource + "/examples/chain.xcf");
    const auto replace = [&text](const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    };
    replace("<File>u3.jed</File>", "<File>" + dataFile + "</File>");
    replace("<Operation>Erase,Program,Verify</Operation>", "<Operation>" + operation + "</Operation>");
    const std::string chain = folder.File(tag + ".xcf");
    shelltest::WriteText(chain, text);
    std::vector<std::string> env;
    if (!boardFile.empty())
        env.push_back("TARKON_SIM_BOARD=" + boardFile);
    const programtest::Started started =
        programtest::StartTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"}, tag, env);
    const programtest::Ended end = programtest::Wait(started);
    return {end.ended, end.code, shelltest::ReadText(started.outPath)};
}

TEST(ReadOperationsRun, DisplayIdAndTheDoneBitShowWhatU3Read)
{
    shelltest::TempFolder folder("displays");
    // A status register whose third bit, DONE, is set.
    nlohmann::json board = nlohmann::json::parse(sim::DefaultBoardText());
    board["devices"][2]["status"]["idle"] = "0x04";
    const std::string doneBoard = folder.File("done.json");
    std::ofstream(doneBoard) << board.dump();
    struct Case {
        const char* operation;
        std::string board;
        const char* shown;
    } const cases[] = {
        {"Display ID", "", "\r\n\t0x3C7E2EFB\r\n"},
        {"Read DONE Bit", "", "\r\n\t0x00\r\n"},
        {"Read DONE Bit", doneBoard, "\r\n\t0x01\r\n"},
    };
    for (const Case& c : cases) {
        const Ran run = RunU3(folder, c.operation, kExampleJedec, c.board);
        ASSERT_TRUE(run.ended) << c.operation;
        EXPECT_EQ(run.code, 0) << c.operation << "\n" << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << c.operation << "\n" << run.output;
        EXPECT_EQ(run.output.find("File not Found"), std::string::npos) << c.operation << "\n" << run.output;
        EXPECT_NE(run.output.find("Operation: Successful."), std::string::npos) << c.operation << "\n" << run.output;
    }
}

TEST(ReadOperationsRun, AnOperationTheAlgorithmLacksIsNamedInTheFailure)
{
    shelltest::TempFolder folder("missing");
    const Ran run = RunU3(folder, "Read Status Register", kExampleJedec);
    ASSERT_TRUE(run.ended);
    EXPECT_NE(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("The operation is not in the algorithm's operation list.\r\nRead Status Register\r\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("FLASH Program"), std::string::npos) << run.output;
}

TEST(ReadOperationsRun, ASavedReadBackNamesTheOutputAsItsDesign)
{
    shelltest::TempFolder folder("design");
    const std::string saved = folder.File("read back.jed");
    const Ran run = RunU3(folder, "Read and Save JEDEC", saved);
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.code, 0) << run.output;
    const std::string text = shelltest::ReadText(saved);
    EXPECT_EQ(jedtest::CheckJesd3(text).error, "");
    EXPECT_NE(text.find("DESIGN NAME: " + saved + "\r\n"), std::string::npos) << text.substr(0, 300);
}

} // namespace
