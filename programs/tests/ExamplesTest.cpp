// Every project of examples/ run as a user runs it, by the line of the
// README's examples table: its program on the simulated board the line
// names. Each run ends 0, says it passed, fails nothing on the way, and
// leaves its board changed. A project without its line fails the test. The
// runs start in a folder of their own, where what a project reads back goes
// (its data files are found beside it), so that no run writes into the
// source tree.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;

struct Line {
    std::string program;
    std::string board;
};

// The table's lines: "| `examples/x.xcf` | `program` | `board` | ... |".
std::map<std::string, Line> ExampleLines(const std::string& readme)
{
    std::map<std::string, Line> lines;
    std::istringstream in(readme);
    for (std::string text; std::getline(in, text);) {
        if (text.rfind("| `examples/", 0) != 0)
            continue;
        std::vector<std::string> cells;
        for (std::size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at + 1)) {
            const std::size_t end = text.find('`', at + 1);
            if (end == std::string::npos)
                break;
            cells.push_back(text.substr(at + 1, end - at - 1));
            at = end;
        }
        if (cells.size() >= 3)
            lines[fs::path(cells[0]).filename().string()] = Line{cells[1], cells[2]};
    }
    return lines;
}

TEST(Examples, EachRunsOnItsBoard)
{
    const std::string readme = shelltest::ReadText(kSource + "/README.md");
    const std::map<std::string, Line> lines = ExampleLines(readme);
    ASSERT_FALSE(lines.empty()) << "the README has no examples table";
    for (const auto& entry : fs::directory_iterator(kSource + "/examples")) {
        if (entry.path().extension() != ".xcf")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto line = lines.find(name);
        ASSERT_NE(line, lines.end()) << "an example without its line in the README's table";
        const Line& l = line->second;
        ASSERT_TRUE(l.program == "tarkon" || l.program == "kestrad") << l.program;
        std::string error;
        const std::unique_ptr<sim::SimBoard> fresh = sim::SimBoard::Load(kSource + "/" + l.board, error);
        ASSERT_TRUE(fresh) << l.board << ": " << error;

        shelltest::TempFolder folder("example");
        const std::string dump = folder.File("board.json");
        const programtest::Started s =
            programtest::Start(folder,
                               {std::string(TARKON_BIN_DIR) + "/" + l.program, "-infile", entry.path().string(),
                                "-cabletype", "SIM", "-o"},
                               "run",
                               {"TARKON_SIM_BOARD=" + kSource + "/" + l.board, "TARKON_SIM_DUMP=" + dump,
                                "XDG_STATE_HOME=" + folder.File("state"), "XDG_RUNTIME_DIR=" + folder.Path()},
                               false, -1, folder.Path());
        const programtest::Ended end = programtest::Wait(s);
        const std::string output = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(end.ended) << output;
        EXPECT_EQ(end.code, 0) << output;
        EXPECT_NE(output.find("Operation: Successful."), std::string::npos) << output;
        for (const char* word : {"Unsuccessful", "Failed"})
            EXPECT_EQ(output.find(word), std::string::npos) << word << " in:\n" << output;
        const nlohmann::json after = nlohmann::json::parse(shelltest::ReadText(dump), nullptr, false);
        ASSERT_TRUE(after.is_object()) << "the run left no board";
        EXPECT_NE(after, nlohmann::json::parse(fresh->DumpState())) << "the board is as it was";
    }
}

} // namespace
