// The programming run of the tarkon program on the simulated board: the
// example chain as `make run` programs it, one run per board fault with
// its exit code and texts, and a program-then-read-back in one process
// whose JEDEC file the JESD3 checker judges.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dataconv/tests/TestSupport.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/startup/TarkonApp.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/startup/tests/StaplChainFixture.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = TARKON_SOURCE_DIR;
const std::string kBin = TARKON_BIN_DIR;
const std::string kProgram = kBin + "/tarkon";
const std::string kExampleChain = "examples/chain.xcf";
const std::string kExampleJedec = kSource + "/examples/u3.jed";

struct Finished {
    bool ended = false; // false: killed at the deadline
    int code = 1000;    // the exit code as the suite defines it
    std::string output;
    nlohmann::json board; // the board's state as the run left it
};

// A program's run to its end; then the board's state it left at statePath.
Finished RunProgram(const shelltest::TempFolder& folder, std::vector<std::string> argv,
                    std::vector<std::string> env, const std::string& statePath)
{
    static int runs = 0;
    const programtest::Started started =
        programtest::Start(folder, std::move(argv), "run" + std::to_string(++runs), std::move(env));
    const programtest::Ended end = programtest::Wait(started);
    Finished f;
    f.ended = end.ended;
    f.code = end.code;
    f.output = shelltest::ReadText(started.outPath);
    if (fs::exists(statePath))
        f.board = nlohmann::json::parse(shelltest::ReadText(statePath), nullptr, false);
    return f;
}

// tarkon with the board file given (empty: the default board).
Finished RunTarkon(const shelltest::TempFolder& folder, const std::vector<std::string>& args,
                   const std::string& boardFile = "")
{
    static int runs = 0;
    const std::string statePath = folder.File("state" + std::to_string(++runs) + ".json");
    std::vector<std::string> env = {"TARKON_SIM_DUMP=" + statePath};
    if (!boardFile.empty())
        env.push_back("TARKON_SIM_BOARD=" + boardFile);
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(folder, argv, env, statePath);
}

// `make run`'s script on a build folder of the test's own whose programs are
// the build's.
Finished RunExample(const shelltest::TempFolder& folder)
{
    const std::string build = folder.File("build");
    fs::create_directories(build);
    fs::create_directory_symlink(kBin, build + "/bin");
    return RunProgram(folder, {"/bin/bash", kSource + "/scripts/run-example", build}, {}, build + "/run/state.json");
}

// The default board with faults, as a board file of the test's folder.
std::string BoardFile(const shelltest::TempFolder& folder, const std::string& name, const nlohmann::json& faults)
{
    nlohmann::json board = nlohmann::json::parse(sim::DefaultBoardText());
    board["faults"] = faults;
    const std::string path = folder.File(name + ".json");
    std::ofstream(path) << board.dump(2);
    return path;
}

// U3's rows as the device takes the JEDEC file's fuses: the last fuse is
// shifted first, so the rows, most significant bit first, read the fuse
// list from its end.
std::vector<std::string> RowsOfFuses(const std::vector<int>& fuses)
{
    std::vector<std::string> rows;
    for (std::size_t end = fuses.size(); end >= 32; end -= 32) {
        std::uint32_t row = 0;
        for (std::size_t i = end; i-- > end - 32;)
            row = row << 1 | static_cast<std::uint32_t>(fuses[i]);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", row);
        rows.push_back(hex);
    }
    return rows;
}

std::vector<std::string> U3Rows(const nlohmann::json& board)
{
    if (!board.is_object())
        return {};
    return board["devices"][2]["fuseRows"].get<std::vector<std::string>>();
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

TEST(ProgrammingRun, MakeRunProgramsU3WithTheJedecFile)
{
    shelltest::TempFolder folder("program");
    const Finished run = RunExample(folder);
    ASSERT_TRUE(run.ended) << run.output;
    EXPECT_NE(run.output.find("U3: the rows equal the JEDEC file"), std::string::npos) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("Check configuration setup: Successful."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("JTAG Chain Verification. No Errors."), std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, "Operation Done. No errors."), 3u) << run.output;
    EXPECT_NE(run.output.find("Operation: Successful."), std::string::npos) << run.output;

    const jedtest::Jesd3File jedec = jedtest::CheckJesd3(shelltest::ReadText(kExampleJedec));
    ASSERT_EQ(jedec.error, "");
    EXPECT_EQ(U3Rows(run.board), RowsOfFuses(jedec.fuses));
    EXPECT_EQ(run.board["devices"][2]["counters"]["programsLost"], 0);
}

TEST(ProgrammingRun, EachBoardFaultEndsWithItsCodeAndTexts)
{
    shelltest::TempFolder folder("faults");
    struct Case {
        const char* name;
        nlohmann::json faults;
        int code;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"wrong IDCODE",
         {{"wrongIdcode", {{"device", "U2"}, {"idcode", "0x12345679"}}}},
         -2,
         {"Device#2 sb16: Failed to verify the ID", "(Expected: 0x2B6D1EFB Read: 0x12345679)",
          "Check configuration setup: Unsuccessful."}},
        {"broken chain",
         {{"breakAfter", 1}},
         -2,
         {"Connection Error. Please check the JTAG signals connection.", "Check configuration setup: Unsuccessful."}},
        {"failing verify",
         {{"readbackFault", "U3"}},
         -11,
         {"Failed in Function fnVerify", "Process Operation Failed.", "Operation: Unsuccessful."}},
        {"power off", {{"power", false}}, -6, {"However, the board power is not turned ON."}},
        {"unplugged", {{"unplugged", true}}, -5, {"qorDOWNLOAD cable not detected on parallel port address 0x0378."}},
    };
    for (const Case& c : cases) {
        const Finished run = RunTarkon(folder, {"-infile", kExampleChain, "-cabletype", "sim", "-o"},
                                       BoardFile(folder, c.name, c.faults));
        ASSERT_TRUE(run.ended) << c.name << " waited:\n" << run.output;
        EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.output;
        for (const std::string& text : c.texts)
            EXPECT_NE(run.output.find(text), std::string::npos) << c.name << ": no \"" << text << "\"\n" << run.output;
        EXPECT_EQ(run.output.find("Operation: Successful."), std::string::npos) << c.name;
    }
}

TEST(ProgrammingRun, TheCommandLinesProcessTypeOverridesTheChains)
{
    shelltest::TempFolder folder("override");
    std::string text = shelltest::ReadText(kSource + "/" + kExampleChain);
    text.replace(text.find("<Program>SEQUENTIAL</Program>"), 29, "<Program>TURBO</Program>");
    const std::string turbo = folder.File("turbo.xcf");
    shelltest::WriteText(turbo, text);
    std::filesystem::copy_file(kExampleJedec, folder.File("u3.jed")); // found beside the chain file

    const Finished asSaved = RunTarkon(folder, {"-infile", turbo, "-cabletype", "sim", "-o"});
    EXPECT_EQ(asSaved.code, 0) << asSaved.output;
    EXPECT_NE(asSaved.output.find("\r\nTurbo Download Operation: Successful.\r\n"), std::string::npos) << asSaved.output;
    EXPECT_EQ(Count(asSaved.output, "Turbo Download Operation: Start"), 1u) << asSaved.output;
    const Finished sequential = RunTarkon(folder, {"-infile", turbo, "-pt", "sequential", "-cabletype", "sim", "-o"});
    EXPECT_EQ(sequential.code, 0) << sequential.output;
    EXPECT_EQ(Count(sequential.output, "Operation Done. No errors."), 3u) << sequential.output;
}

// The chain window as the windows show it: the engine's Download on the
// "SIM" cable, its Status cells read from the grid.
struct WindowRun : shelltest::TestShell {
    explicit WindowRun(const nlohmann::json& faults)
    {
        tarkon::WriteProfileString(context, "Directory", "Working Directory", folder.Path());
        tarkon::WriteProfileString(context, "Port and Cable Setting", "Cable", "SIM");
        context.g_strStartDir = kBin;
        context.g_strDatabaseDir = kBin + "/DataBase";
        std::string error;
        nlohmann::json description = nlohmann::json::parse(sim::DefaultBoardText());
        description["faults"] = faults;
        sim::SetCurrentBoard(std::shared_ptr<sim::SimBoard>(sim::SimBoard::Parse(description.dump(), "board", error)));
    }
    ~WindowRun() { sim::SetCurrentBoard(nullptr); }

    int Download(const std::string& chain)
    {
        tarkon::LoadStartupDeviceDatabase(context);
        state.g_nOpenRequest = chainview::kRequestOpen;
        state.g_strPendingFile = chain;
        view = std::make_unique<chainview::CMyListView>(context, state);
        view->OnInitialUpdate();
        ChainEngine engine(context, *view);
        engine.OnDownload();
        return engine.RunStatus();
    }
    std::string Status(int row) const { return view->Rows().GetItemText(row, "Status"); }

    chainview::ProgramState state;
    std::unique_ptr<chainview::CMyListView> view;
};

TEST(ProgrammingRun, TheStatusCellsShowEachDevicesOutcome)
{
    struct Case {
        const char* name;
        nlohmann::json faults;
        int status;
        const char* u3;
    };
    const Case cases[] = {
        {"good board", nlohmann::json::object(), 2, "PASS"},
        {"failing verify", {{"readbackFault", "U3"}}, -11, "FAIL"},
    };
    for (const Case& c : cases) {
        WindowRun run(c.faults);
        const std::string chain = run.folder.File("chain.xcf");
        std::string text = shelltest::ReadText(kSource + "/" + kExampleChain);
        const std::string file = "<File>u3.jed</File>";
        text.replace(text.find(file), file.size(), "<File>" + kExampleJedec + "</File>");
        shelltest::WriteText(chain, text);
        EXPECT_EQ(run.Download(chain), c.status) << c.name << "\n" << run.ui.Pane();
        EXPECT_EQ(run.Status(0), "N/A") << c.name;
        EXPECT_EQ(run.Status(1), "N/A") << c.name;
        EXPECT_EQ(run.Status(2), c.u3) << c.name;
    }
}

// The chain view's own format for a chain of the default board with U3's
// operation and data file given.
std::string ChainFile(const shelltest::TempFolder& folder, const std::string& name, const std::string& operation,
                      const std::string& dataFile)
{
    std::string text = shelltest::ReadText(kSource + "/" + kExampleChain);
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    replace("<File>u3.jed</File>", "<File>" + dataFile + "</File>");
    replace("<Operation>Erase,Program,Verify</Operation>", "<Operation>" + operation + "</Operation>");
    const std::string path = folder.File(name);
    shelltest::WriteText(path, text);
    return path;
}

// tarkon in this process, twice on one simulated board: what the first run
// programmed is there for the second to read.
struct InProcess : shelltest::TestShell {
    InProcess()
    {
        tarkon::WriteProfileString(context, "Directory", "Working Directory", folder.Path());
        sim::SetCurrentBoard(board);
    }
    ~InProcess() { sim::SetCurrentBoard(nullptr); }

    int Run(const std::string& chain)
    {
        tarkon::CTarkonApp app(context);
        app.SetProgramPath(kProgram);
        const int rc = app.InitInstance({kProgram, "-infile", chain, "-cabletype", "SIM", "-o"});
        context.log.Close();
        return rc;
    }

    std::shared_ptr<sim::SimBoard> board = [] {
        std::string error;
        return std::shared_ptr<sim::SimBoard>(sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error));
    }();
};

TEST(ProgrammingRun, ReadAndSaveJedecGivesBackTheProgrammedFusesWithValidSums)
{
    InProcess p;
    const std::string program = ChainFile(p.folder, "program.xcf", "Erase,Program,Verify", kExampleJedec);
    const std::string readBack = p.folder.File("read.jed");
    const std::string read = ChainFile(p.folder, "read.xcf", "Read and Save JEDEC", readBack);

    ASSERT_EQ(p.Run(program), 0) << p.Console();
    ASSERT_EQ(p.Run(read), 0) << p.Console();

    const jedtest::Jesd3File written = jedtest::CheckJesd3(shelltest::ReadText(kExampleJedec));
    const jedtest::Jesd3File saved = jedtest::CheckJesd3(shelltest::ReadText(readBack));
    ASSERT_EQ(written.error, "");
    ASSERT_EQ(saved.error, "") << shelltest::ReadText(readBack);
    EXPECT_EQ(saved.fuses, written.fuses);
    // The checker holds the C field to the fuses it lists.
    ASSERT_GE(saved.c, 0);
    EXPECT_EQ(saved.c, written.c);
    // Nothing of the save is left beside the data file.
    for (const auto& entry : fs::directory_iterator(p.folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find("read.jed."), std::string::npos) << entry.path();
}

} // namespace

TEST(ProgrammingRun, AStaplDeviceInTheChainProgramsTheBoard)
{
    shelltest::TempFolder folder("stapl");
    const std::string chain = folder.File("stapl.xcf");
    shelltest::WriteText(chain, stapltest::StaplChain(shelltest::ReadText(kSource + "/" + kExampleChain)));
    shelltest::WriteText(folder.File("u3.stp"), stapltest::U3StaplProgram());

    const Finished run = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(Count(run.output, "Operation Done. No errors."), 3u) << run.output;
    ASSERT_TRUE(run.board.is_object()) << run.output;
    EXPECT_EQ(run.board["devices"][2]["fuseRows"].get<std::vector<std::string>>(), stapltest::kStaplRows);

    // A device that fails its readback fails the STAPL program's compares.
    const std::string faulty = folder.File("faulty.json");
    nlohmann::json board = nlohmann::json::parse(sim::DefaultBoardText());
    board["faults"] = {{"readbackFault", "U3"}};
    shelltest::WriteText(faulty, board.dump());
    const Finished failed = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"}, faulty);
    EXPECT_NE(failed.code, 0) << failed.output;
    EXPECT_NE(failed.output.find("Operation: Unsuccessful"), std::string::npos) << failed.output;
}
