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

#include "algorithm/SvfLint.h"
#include "dataconv/tests/TestSupport.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/tests/EbrTestSupport.h"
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

// These constants are initialised in the order they stand, so kSource and kBin must stay above
// kProgram and kExampleJedec, which are built from them.
const std::string kSource = TARKON_SOURCE_DIR;
const std::string kBin = TARKON_BIN_DIR;
const std::string kProgram = kBin + "/tarkon";
// A path relative to the source folder. Tests that read or edit the chain put kSource before it,
// while the board fault test passes it to the program as it stands.
const std::string kExampleChain = "examples/chain.xcf";
const std::string kExampleJedec = kSource + "/examples/u3.jed";

// What a finished run leaves for the checks. The default code of 1000 matches no exit code
// expected in these tests, so an unset result cannot pass for a real one. The board stays a null
// value when the run wrote no state file, which is why tests ask is_object() or go through U3Rows
// before they rely on it.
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
    // The counter lives as long as the test process, so runs that share a folder are named run1,
    // run2 and so on, and the output of one is not mistaken for that of another.
    static int runs = 0;
    const programtest::Started started =
        programtest::Start(folder, std::move(argv), "run" + std::to_string(++runs), std::move(env));
    const programtest::Ended end = programtest::Wait(started);
    Finished f;
    f.ended = end.ended;
    f.code = end.code;
    f.output = shelltest::ReadText(started.outPath);
    // A run that ends before it dumps the board leaves no file, and that is no error here. The
    // last argument of parse turns exceptions off: a malformed file gives a discarded value, which
    // is not an object, instead of ending the test with a throw.
    if (fs::exists(statePath))
        f.board = nlohmann::json::parse(shelltest::ReadText(statePath), nullptr, false);
    return f;
}

// tarkon with the board file given (empty: the default board).
Finished RunTarkon(const shelltest::TempFolder& folder, const std::vector<std::string>& args,
                   const std::string& boardFile = "")
{
    // A new state file name for each call keeps a run that dumps nothing from being judged by the
    // state an earlier run left in the same folder.
    static int runs = 0;
    const std::string statePath = folder.File("state" + std::to_string(++runs) + ".json");
    std::vector<std::string> env = {"TARKON_SIM_DUMP=" + statePath};
    // The variable is left out altogether rather than set to an empty path, since an absent board
    // file stands for the default board.
    if (!boardFile.empty())
        env.push_back("TARKON_SIM_BOARD=" + boardFile);
    // The program's path comes first as argv[0]; the test's own arguments follow in their order.
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(folder, argv, env, statePath);
}

// `make run`'s script on a build folder of the test's own whose programs are
// the build's.
Finished RunExample(const shelltest::TempFolder& folder)
{
    // The folder must exist before the link is made inside it. Creating a link that is already
    // there throws, so this helper serves one run per test folder. The state path passed below
    // lies inside this same build folder, which the script receives as its argument.
    const std::string build = folder.File("build");
    fs::create_directories(build);
    fs::create_directory_symlink(kBin, build + "/bin");
    return RunProgram(folder, {"/bin/bash", kSource + "/scripts/run-example", build}, {}, build + "/run/state.json");
}

// The default board with faults, as a board file of the test's folder.
std::string BoardFile(const shelltest::TempFolder& folder, const std::string& name, const nlohmann::json& faults)
{
    // The faults replace the board's whole "faults" entry and the rest of the default description
    // is kept, so a failing case differs from a good run by its fault alone.
    nlohmann::json board = nlohmann::json::parse(sim::DefaultBoardText());
    board["faults"] = faults;
    const std::string path = folder.File(name + ".json");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path reaches a child process.
    std::ofstream(path) << board.dump(2);
    return path;
}

using jedtest::RowsOfFuses;

// Reads the fuse rows of the third device, index 2, which is U3 on the default board. A board that
// is no object gives an empty list, so a missing dump shows up as a failed comparison with the
// expected rows. An object must hold the device and its rows, since the lookup on a const value
// does not create missing keys.
std::vector<std::string> U3Rows(const nlohmann::json& board)
{
    if (!board.is_object())
        return {};
    return board["devices"][2]["fuseRows"].get<std::vector<std::string>>();
}

// Counts occurrences that do not overlap, as the search resumes behind each match: "aa" is found
// twice in "aaaa". The text looked for must not be empty, or the search would stay at the same
// position without end.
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
    // Asserted before the exit code is looked at, because a run killed at the deadline has no exit
    // code of its own to judge.
    ASSERT_TRUE(run.ended) << run.output;
    EXPECT_NE(run.output.find("U3: the rows equal the JEDEC file"), std::string::npos) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("Check configuration setup: Successful."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("JTAG Chain Verification. No Errors."), std::string::npos) << run.output;
    // The example chain has three devices and each reports its own end, the two bypassed ones
    // included, so a count of three shows that the run went through the whole chain.
    EXPECT_EQ(Count(run.output, "Operation Done. No errors."), 3u) << run.output;
    EXPECT_NE(run.output.find("Operation: Successful."), std::string::npos) << run.output;

    // The texts above are the program's own word. Here the expected fuses come from the JEDEC file
    // by way of the checker, whose error must be empty before its fuses count, and are compared
    // with the rows the simulated board held at the end.
    const jedtest::Jesd3File jedec = jedtest::CheckJesd3(shelltest::ReadText(kExampleJedec));
    ASSERT_EQ(jedec.error, "");
    EXPECT_EQ(U3Rows(run.board), RowsOfFuses(jedec.fuses));
    EXPECT_EQ(run.board["devices"][2]["counters"]["programsLost"], 0);
}

TEST(ProgrammingRun, EachBoardFaultEndsWithItsCodeAndTexts)
{
    shelltest::TempFolder folder("faults");
    // One fault with the exit code and texts it must give. Each entry of texts has to appear
    // somewhere in the output; their order is not checked.
    struct Case {
        const char* name;
        nlohmann::json faults;
        int code;
        std::vector<std::string> texts;
    };
    // The nested braces build JSON objects: a list whose elements are pairs led by a string
    // becomes an object, so {{"breakAfter", 1}} is {"breakAfter": 1}. The two chain faults share
    // code -2 and are told apart by their texts, while a failing verify, missing power and a
    // missing cable have codes of their own.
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
        // Each case starts a new process on a board file named after the case, so no fault carries
        // over into the next one.
        const Finished run = RunTarkon(folder, {"-infile", kExampleChain, "-cabletype", "sim", "-o"},
                                       BoardFile(folder, c.name, c.faults));
        // The cable type and -o are on the command line so that nothing should be left to ask. A
        // run that still waits is killed at the deadline and fails here, and the assertion ends
        // the loop, sparing the later cases the same wait.
        ASSERT_TRUE(run.ended) << c.name << " waited:\n" << run.output;
        EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.output;
        for (const std::string& text : c.texts)
            EXPECT_NE(run.output.find(text), std::string::npos) << c.name << ": no \"" << text << "\"\n" << run.output;
        // This text cannot match inside the failure line, because "Operation: Unsuccessful." has a
        // capital U right behind the colon and space.
        EXPECT_EQ(run.output.find("Operation: Successful."), std::string::npos) << c.name;
    }
}

// "Erase,Program" checks that U3 raised DONE once out of programming mode.
// On a board where DONE stays low the check fails; the programming pins are
// read back and logged, last status bit first, and the part is
// re-initialised when its option asks, before the failure is reported.
TEST(ProgrammingRun, AProgramWhoseDoneStaysLowLogsTheStatusBitsFirst)
{
    shelltest::TempFolder folder("donelow");
    nlohmann::json doneLow = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/done_low.json"));
    // The expected log text below is derived from this value, so a change to the board file is
    // reported here first and not as a puzzling mismatch in the log. 0x0004 has a single bit set,
    // which agrees with PROGRAMN being the one pin logged as 1.
    ASSERT_EQ(doneLow["devices"][2]["boundaryCapture"], "0x0004") << "DONE low, PROGRAMN high";
    // The four pins are matched as one block with their line ends, so a changed order, a missing
    // pin or a line in between makes the search fail.
    const std::string bits = "\r\nCFG0 (Yes=1,No=0) = 0\r\n\r\nPROGRAMN (Yes=1,No=0) = 1\r\n\r\n"
                             "INITN (Yes=1,No=0) = L\r\n\r\nDONE (Yes=1,No=0) = L\r\n";
    struct Case {
        const char* name;
        const char* board;
        bool reinitialize;
        int code;
    };
    // The good board also has the re-initialise option set. That shows the option alone does not
    // trigger the step; the two DONE low cases then show that the failure without the option does
    // not either.
    const Case cases[] = {
        {"DONE raised", "default.json", true, 0},
        {"DONE low", "done_low.json", false, -11},
        {"DONE low, re-initialised", "done_low.json", true, -11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = shelltest::ReadText(kSource + "/" + kExampleChain);
        // Changes the first occurrence. The text must be present: for a missing one find returns
        // npos and std::string::replace throws, so a reworded example chain ends the test instead
        // of running unedited.
        const auto replace = [&text](const std::string& from, const std::string& to) {
            text.replace(text.find(from), from.size(), to);
        };
        // The edited chain is saved in the test's folder, where no u3.jed lies, so the data file
        // is named by its full path.
        replace("<File>u3.jed</File>", "<File>" + kExampleJedec + "</File>");
        replace("<Operation>Erase,Program,Verify</Operation>", "<Operation>Erase,Program</Operation>");
        // Searching from the end puts the element into the last option block of the file, just
        // before its closing tag.
        if (c.reinitialize)
            text.insert(text.rfind("</Option>"), "\t<Reinitialize value=\"TRUE\"/>\n\t\t\t");
        // The two DONE low cases use the same board, so the extra r keeps their chains apart:
        // done_low.json.xcf and done_low.jsonr.xcf. The log name is built from the chain name and
        // is therefore separate too.
        const std::string chain = folder.File(std::string(c.board) + (c.reinitialize ? "r.xcf" : ".xcf"));
        shelltest::WriteText(chain, text);
        const std::string log = chain + ".log";
        const Finished run = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-logfile", log, "-o"},
                                       kSource + "/sim/boards/" + c.board);
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_EQ(run.code, c.code) << run.output;
        const std::string logged = shelltest::ReadText(log);
        // Looked up before the cases part, as the success branch, the plain failure and the
        // re-initialised failure each judge it differently.
        const std::size_t reinit = run.output.find("\r\nDevice3 sf256:Re-Initialize\r\n");
        if (c.code == 0) {
            EXPECT_NE(run.output.find("Operation: Successful."), std::string::npos) << run.output;
            EXPECT_EQ(logged.find("(Yes=1,No=0)"), std::string::npos) << logged;
            EXPECT_EQ(reinit, std::string::npos) << run.output;
            continue;
        }
        // The failure has to come from the DONE check, and the line after it makes sure that
        // reading the status back did not itself fail, since the logged bits would then prove
        // nothing.
        EXPECT_NE(run.output.find("Failed in Function VERIFY_PROGRAM_DONE_INIT"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Read Status: Operation Failed."), std::string::npos) << run.output;
        const std::size_t logBits = logged.find(bits);
        const std::size_t logReport = logged.find("Process Operation Failed.");
        ASSERT_NE(logBits, std::string::npos) << logged;
        EXPECT_LT(logBits, logReport) << logged;
        // The line is matched with its indentation and line ends to get the position of the report
        // itself, against which the re-initialisation is ordered below.
        const std::size_t report = run.output.find("\r\n\t\tProcess Operation Failed.\r\n");
        ASSERT_NE(report, std::string::npos) << run.output;
        if (c.reinitialize) {
            ASSERT_NE(reinit, std::string::npos) << run.output;
            EXPECT_LT(reinit, report) << run.output;
        } else {
            EXPECT_EQ(reinit, std::string::npos) << run.output;
        }
        // The failed check must not leave the part in programming mode, whether or not it was
        // re-initialised.
        EXPECT_EQ(run.board["devices"][2]["programmingMode"], false);
    }
}

// The example chain with U1 a placeholder: its record gives the
// instruction length and no text, and the device is shifted BYPASS (all
// ones) in the check and in U3's scans, so U3 programs. A placeholder whose
// text selects another register (000000, EXTEST) fails the check with its
// name and the cause, not with the closing lines alone.
TEST(ProgrammingRun, APlaceholderGivenItsLengthAloneStaysInBypass)
{
    shelltest::TempFolder folder("placeholder");
    // The chains built below keep the example's relative name u3.jed, which is resolved beside the
    // chain file, so the data file has to lie in the same folder.
    fs::copy_file(kExampleJedec, folder.File("u3.jed"));
    const std::string example = shelltest::ReadText(kSource + "/" + kExampleChain);
    // The two positions enclose the first device record, U1, closing tag included. Everything
    // before and after it is copied unchanged, so U2 and U3 keep their places in the chain.
    const std::size_t from = example.find("<Device>");
    const std::size_t to = example.find("</Device>") + std::string("</Device>").size();
    // Writes the example with U1's record exchanged for a generic one and returns the path. The
    // second argument is the raw content of the Bypass element, which lets the two runs differ in
    // nothing but the instruction text.
    const auto chainWith = [&](const std::string& name, const std::string& bypass) {
        const std::string path = folder.File(name);
        shelltest::WriteText(path, example.substr(0, from) +
                                       "<Device><Pos>1</Pos><Ref>U1</Ref><Family>Generic JTAG Device</Family>"
                                       "<Name>JTAG-NOP</Name><Bypass>" +
                                       bypass + "</Bypass><Operation>Bypass</Operation></Device>" +
                                       example.substr(to));
        return path;
    };

    // The record has a length of 6 and no InstrVal. Success therefore depends on the program
    // filling in the ones itself.
    const Finished run = RunTarkon(folder, {"-infile", chainWith("nop.xcf", "<InstrLen>6</InstrLen>"), "-cabletype",
                                            "sim", "-o"});
    ASSERT_TRUE(run.ended) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("JTAG Chain Verification. No Errors."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Operation: Successful."), std::string::npos) << run.output;
    const jedtest::Jesd3File jedec = jedtest::CheckJesd3(shelltest::ReadText(kExampleJedec));
    ASSERT_EQ(jedec.error, "");
    // Matching rows show that U1 really was a one-bit register during U3's scans; a wrong length
    // there would shift U3's data.
    EXPECT_EQ(U3Rows(run.board), RowsOfFuses(jedec.fuses));

    // Same length, but now the text is spelled out as six zeros, so the program has to use it and
    // the chain check must notice the longer register it selects.
    const Finished extest = RunTarkon(
        folder,
        {"-infile", chainWith("extest.xcf", "<InstrLen>6</InstrLen><InstrVal>000000</InstrVal>"), "-cabletype", "sim"});
    ASSERT_TRUE(extest.ended) << extest.output;
    EXPECT_EQ(extest.code, -2) << extest.output;
    EXPECT_NE(extest.output.find("Chain and Configuration File Do Not Match. (exit code -2;"), std::string::npos)
        << extest.output;
    EXPECT_NE(extest.output.find("\nDevice#1 JTAG-NOP: the instruction 000000 does not select a 1-bit bypass "
                                 "register."),
              std::string::npos)
        << extest.output;
    // No -logfile is given, so the log is read under the name Tarkon.log in the test's folder. The
    // expected text stops at 0x, which leaves the value that was read out of the comparison.
    const std::string log = shelltest::ReadText(folder.File("Tarkon.log"));
    EXPECT_NE(log.find("Device#1 JTAG-NOP: Failed to verify the bypass register \r\n(Instruction 000000 selects no "
                       "1-bit register: the chain closes with 0x"),
              std::string::npos)
        << log;
}

// A legacy chain file (.dld) of the example's three devices, read as the
// window's Import reads it: programmed on the board, and built into an SVF
// file; a file that names no device is refused before the cable is touched.
TEST(ProgrammingRun, ALegacyChainFileProgramsTheBoardAndBuildsItsSvf)
{
    shelltest::TempFolder folder("legacy");
    std::filesystem::copy_file(kExampleJedec, folder.File("u3.jed")); // found beside the chain file
    const std::string chain = folder.File("chain.dld");
    // The third line names just the part, a short operation word and the data file. The checks
    // below expect JPV to come out as Erase,Program,Verify.
    shelltest::WriteText(chain, "// the example board\r\nJTAG  JNOP    6\r\nJTAG  JNOP    8\r\nsf256  JPV    u3.jed\r\n");

    const Finished run = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"});
    ASSERT_TRUE(run.ended) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("Device3 sf256: Erase,Program,Verify"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Operation: Successful."), std::string::npos) << run.output;
    const jedtest::Jesd3File jedec = jedtest::CheckJesd3(shelltest::ReadText(kExampleJedec));
    ASSERT_EQ(jedec.error, "");
    EXPECT_EQ(U3Rows(run.board), RowsOfFuses(jedec.fuses));

    const std::string svf = folder.File("chain.svf");
    // Builds a file instead of driving the board, so no cable type is given and the board's state
    // is not looked at.
    const Finished built = RunTarkon(folder, {"-infile", chain, "-oft", "-svf", "-of", svf, "-o"});
    EXPECT_EQ(built.code, 0) << built.output;
    svflint::Finding finding;
    // Zero means the lint found nothing to object to. The finding is filled in for the failure
    // message, so that it can give the line in the SVF file.
    EXPECT_EQ(svflint::CheckFile(svf, &finding), 0) << finding.message << " line " << finding.line;
    // The chain file says no more than sf256; the SVF file must carry the part name with its
    // package, which shows that the record was completed on import.
    EXPECT_NE(shelltest::ReadText(svf).find("SF256-SIM8\tErase,Program,Verify"), std::string::npos);

    const std::string bad = folder.File("bad.dld");
    shelltest::WriteText(bad, "Legacy chain listing\r\n");
    // The same bad file goes through both paths, programming and SVF output, since both have to
    // refuse it with the same message.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-infile", bad, "-cabletype", "sim", "-o"},
          std::vector<std::string>{"-infile", bad, "-oft", "-svf", "-of", folder.File("bad.svf"), "-o"}}) {
        const Finished refused = RunTarkon(folder, args);
        // Just the sign is checked, so the test does not depend on which failure code is used. The
        // file check below makes sure that the refusal leaves no SVF file behind.
        EXPECT_LT(refused.code, 0) << refused.output;
        EXPECT_NE(refused.output.find("Import file: " + bad + " cannot be found or contains an invalid device."),
                  std::string::npos)
            << refused.output;
        EXPECT_EQ(refused.output.find("Operation: Successful."), std::string::npos) << refused.output;
        EXPECT_FALSE(fs::exists(folder.File("bad.svf")));
    }
}

TEST(ProgrammingRun, TheCommandLinesProcessTypeOverridesTheChains)
{
    shelltest::TempFolder folder("override");
    std::string text = shelltest::ReadText(kSource + "/" + kExampleChain);
    // 29 is the length of the text being replaced: 9 for the opening tag, 10 for SEQUENTIAL and 10
    // for the closing tag. Both must change together.
    text.replace(text.find("<Program>SEQUENTIAL</Program>"), 29, "<Program>TURBO</Program>");
    const std::string turbo = folder.File("turbo.xcf");
    shelltest::WriteText(turbo, text);
    std::filesystem::copy_file(kExampleJedec, folder.File("u3.jed")); // found beside the chain file

    // The first run has no -pt and so shows that the chain's own setting takes effect. Without it,
    // the second run could pass merely because TURBO was ignored.
    const Finished asSaved = RunTarkon(folder, {"-infile", turbo, "-cabletype", "sim", "-o"});
    EXPECT_EQ(asSaved.code, 0) << asSaved.output;
    EXPECT_NE(asSaved.output.find("\r\nTurbo Download Operation: Successful.\r\n"), std::string::npos) << asSaved.output;
    EXPECT_EQ(Count(asSaved.output, "Turbo Download Operation: Start"), 1u) << asSaved.output;
    const Finished sequential = RunTarkon(folder, {"-infile", turbo, "-pt", "sequential", "-cabletype", "sim", "-o"});
    EXPECT_EQ(sequential.code, 0) << sequential.output;
    // Three closing lines, one per device, are the mark of the sequential run; the turbo run above
    // is reported once for the whole chain.
    EXPECT_EQ(Count(sequential.output, "Operation Done. No errors."), 3u) << sequential.output;
}

// The chain window as the windows show it: the engine's Download on the
// "SIM" cable, its Status cells read from the grid.
struct WindowRun : shelltest::TestShell {
    // Prepares the settings, folders and simulated board in this process, with the given faults in
    // the board description. It has to be complete before Download creates the view and the engine
    // on the same context.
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
    // The current board is shared by the whole process. Clearing it keeps later tests in this
    // binary from running on this one's faults.
    ~WindowRun() { sim::SetCurrentBoard(nullptr); }

    // Loads the device database, leaves the chain as a pending open request in the state, and only
    // then creates and initialises the view, because the request is the one place where the
    // chain's path is handed over. The engine lives for this call; the view is kept so that its
    // cells can be read afterwards.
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
    // Needs an earlier Download, as the view is empty until then. Rows count from 0, so U3 is row
    // 2.
    std::string Status(int row) const { return view->Rows().GetItemText(row, "Status"); }

    // Declared before the view, which is constructed with it: members are destroyed in reverse
    // order, so the view goes first.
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
    // The status compared here is the engine's own and not a process exit code: a good run gives
    // 2, where the command line ends with 0. The failing verify gives -11 in both.
    const Case cases[] = {
        {"good board", nlohmann::json::object(), 2, "PASS"},
        {"failing verify", {{"readbackFault", "U3"}}, -11, "FAIL"},
    };
    for (const Case& c : cases) {
        // A new shell and board per case, so the cells of one run cannot be left over from the
        // other.
        WindowRun run(c.faults);
        const std::string chain = run.folder.File("chain.xcf");
        std::string text = shelltest::ReadText(kSource + "/" + kExampleChain);
        const std::string file = "<File>u3.jed</File>";
        text.replace(text.find(file), file.size(), "<File>" + kExampleJedec + "</File>");
        shelltest::WriteText(chain, text);
        EXPECT_EQ(run.Download(chain), c.status) << c.name << "\n" << run.ui.Pane();
        // The two bypassed devices have no outcome of their own and show N/A even when U3 fails.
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
    // Leaves the text unchanged when the wanted part is missing, so both texts below must match
    // the example chain for the operation and the data file to take effect.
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
    // The board is set up by its member initialiser before this body runs, so it already exists
    // when it is made the current one.
    InProcess()
    {
        tarkon::WriteProfileString(context, "Directory", "Working Directory", folder.Path());
        sim::SetCurrentBoard(board);
    }
    ~InProcess() { sim::SetCurrentBoard(nullptr); }

    // Each call uses a new application object but the same context and board. The log is closed
    // before returning because the context, and the log with it, outlives the application and is
    // used again by the next run.
    int Run(const std::string& chain)
    {
        tarkon::CTarkonApp app(context);
        app.SetProgramPath(kProgram);
        const int rc = app.InitInstance({kProgram, "-infile", chain, "-cabletype", "SIM", "-o"});
        context.log.Close();
        return rc;
    }

    // The fixture keeps its own reference, so the fuses programmed by the first run live on
    // between runs, independent of any application object.
    std::shared_ptr<sim::SimBoard> board = [] {
        std::string error;
        return std::shared_ptr<sim::SimBoard>(sim::SimBoard::Parse(sim::DefaultBoardText(), "default board", error));
    }();
};

TEST(ProgrammingRun, ReadAndSaveJedecGivesBackTheProgrammedFusesWithValidSums)
{
    InProcess p;
    const std::string program = ChainFile(p.folder, "program.xcf", "Erase,Program,Verify", kExampleJedec);
    // For the read operation the chain's data file is the destination. The sweep at the end looks
    // for "read.jed." with the final dot, so this file passes while something like read.jed.tmp
    // beside it would not.
    const std::string readBack = p.folder.File("read.jed");
    const std::string read = ChainFile(p.folder, "read.xcf", "Read and Save JEDEC", readBack);

    // The order matters: the read has to follow a successful programming run, or it would save
    // whatever the board started with.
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
    // The chain and its STAPL program are written to the same folder, so the program is found
    // beside the chain file.
    shelltest::WriteText(chain, stapltest::StaplChain(shelltest::ReadText(kSource + "/" + kExampleChain)));
    shelltest::WriteText(folder.File("u3.stp"), stapltest::U3StaplProgram());

    const Finished run = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"});
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(Count(run.output, "Operation Done. No errors."), 3u) << run.output;
    ASSERT_TRUE(run.board.is_object()) << run.output;
    // The rows are compared with those of the STAPL program and not with u3.jed, because this
    // chain takes U3's contents from the program.
    EXPECT_EQ(run.board["devices"][2]["fuseRows"].get<std::vector<std::string>>(), stapltest::kStaplRows);

    // A device that fails its readback fails the STAPL program's compares.
    const std::string faulty = folder.File("faulty.json");
    nlohmann::json board = nlohmann::json::parse(sim::DefaultBoardText());
    board["faults"] = {{"readbackFault", "U3"}};
    shelltest::WriteText(faulty, board.dump());
    // The chain and program are those of the good run; with nothing but the board changed, the
    // failure has to come from the readback.
    const Finished failed = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"}, faulty);
    EXPECT_NE(failed.code, 0) << failed.output;
    EXPECT_NE(failed.output.find("Operation: Unsuccessful"), std::string::npos) << failed.output;
}

// The STAPL file as an editor may leave it: saved with a byte-order mark it
// programs U3; saved with nothing but a comment it fails the device.
TEST(ProgrammingRun, AStaplFileWithAByteOrderMarkOrWithoutAStatement)
{
    shelltest::TempFolder folder("stapl");
    const std::string chain = folder.File("stapl.xcf");
    shelltest::WriteText(chain, stapltest::StaplChain(shelltest::ReadText(kSource + "/" + kExampleChain)));
    // The three bytes EF BB BF are the UTF-8 byte-order mark. They stand before the first
    // statement, and the rows below must be the same as for the unmarked file.
    shelltest::WriteText(folder.File("u3.stp"), "\xEF\xBB\xBF" + stapltest::U3StaplProgram());
    const Finished marked = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"});
    EXPECT_EQ(marked.code, 0) << marked.output;
    ASSERT_TRUE(marked.board.is_object()) << marked.output;
    EXPECT_EQ(marked.board["devices"][2]["fuseRows"].get<std::vector<std::string>>(), stapltest::kStaplRows);

    // The same file name is written again, so the chain needs no change. An apostrophe starts a
    // STAPL comment, which leaves nothing to execute, and that has to count as an error and not as
    // a program that ran well.
    shelltest::WriteText(folder.File("u3.stp"), "' the program is still to come\r\n");
    const Finished blank = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"});
    EXPECT_EQ(blank.code, -11) << blank.output;
    EXPECT_NE(blank.output.find("Error on line 1: unexpected end of file"), std::string::npos) << blank.output;
    EXPECT_NE(blank.output.find("Operation: Unsuccessful."), std::string::npos) << blank.output;
}

namespace {

// A chain of the EBR part of sim/boards/ebr.json with its data file and,
// when given, the PROM file of its user flash.
std::string EbrChain(const shelltest::TempFolder& folder, const char* name, const char* operation,
                     const std::string& jedec, const std::string& prom)
{
    // Without a PROM file the string is empty and the Option element written below has no content,
    // so a plain chain and a user flash chain differ here and in their operation.
    const std::string usf = prom.empty() ? ""
                                         : "\t\t\t\t<USFMode>\n\t\t\t\t\t<USFFile>" + prom +
                                               "</USFFile>\n\t\t\t\t\t<USFStart>0</USFStart>\n\t\t\t\t\t<USFEnd>3</USFEnd>\n"
                                               "\t\t\t\t</USFMode>\n";
    // Adjacent literals are joined before the first + is applied, so the long header forms one
    // literal to which the std::string jedec is added.
    const std::string text =
        "<?xml version='1.0' encoding='utf-8' ?>\n<!DOCTYPE\t\tqorXCF\tSYSTEM\t\"QorXCF.dtd\" >\n"
        "<qorXCF version=\"18.0.2\">\n\t<Chain>\n\t\t<Comm>JTAG</Comm>\n\t\t<Device>\n\t\t\t<Pos>1</Pos>\n"
        "\t\t\t<Vendor>Tarkon</Vendor>\n\t\t\t<Family>SimFuse</Family>\n\t\t\t<Name>se1k</Name>\n"
        "\t\t\t<IDCode>0x5E1A4EFB</IDCode>\n\t\t\t<Package>SIM8</Package>\n\t\t\t<PON>SE1K-SIM8</PON>\n"
        "\t\t\t<Bypass>\n\t\t\t\t<InstrLen>8</InstrLen>\n\t\t\t\t<InstrVal>11111111</InstrVal>\n"
        "\t\t\t\t<BScanLen>1</BScanLen>\n\t\t\t\t<BScanVal>0</BScanVal>\n\t\t\t</Bypass>\n"
        "\t\t\t<File>" + jedec + "</File>\n\t\t\t<Operation>" + operation + "</Operation>\n\t\t\t<Option>\n" + usf +
        "\t\t\t</Option>\n\t\t</Device>\n\t</Chain>\n\t<ProjectOptions>\n\t\t<Program>SEQUENTIAL</Program>\n"
        "\t\t<Process>ENTIRED CHAIN</Process>\n\t</ProjectOptions>\n</qorXCF>\n";
    const std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

// The chain file's user flash reaches the part: only rows of its last EBR
// block differ from the data file programmed alone.
TEST(ProgrammingRun, TheUserFlashFromAPromFileReachesTheEbrPart)
{
    shelltest::TempFolder folder("usf");
    const std::string jedec = folder.File("se1k.jed");
    std::ofstream(jedec, std::ios::binary) << enginetest::JedecText(enginetest::Fuses(11));
    const std::string prom = folder.File("image.bin");
    // The count-and-character constructor is needed to get 64 zero bytes; a literal of zeros would
    // end at the first one.
    std::ofstream(prom, std::ios::binary) << std::string(64, '\0');
    const std::string board = kSource + "/sim/boards/ebr.json";
    // The baseline. Both runs start in new processes from the same board file and data file, so a
    // row that differs between them comes from the user flash.
    const Finished plain = RunTarkon(
        folder, {"-infile", EbrChain(folder, "plain.xcf", "Erase,Program,Verify", jedec, ""), "-cabletype", "sim", "-o"},
        board);
    const Finished usf = RunTarkon(folder,
                                   {"-infile", EbrChain(folder, "usf.xcf", "XFLASH Program USF from PROM file", jedec, prom),
                                    "-cabletype", "sim", "-o"},
                                   board);
    ASSERT_EQ(plain.code, 0) << plain.output;
    ASSERT_EQ(usf.code, 0) << usf.output;
    const auto plainRows = plain.board["devices"][0]["fuseRows"].get<std::vector<std::string>>();
    const auto usfRows = usf.board["devices"][0]["fuseRows"].get<std::vector<std::string>>();
    // Both sizes are asserted because the loop below uses one index for the two lists.
    ASSERT_EQ(plainRows.size(), 32u);
    ASSERT_EQ(usfRows.size(), 32u);
    int differing = 0;
    for (std::size_t row = 0; row < plainRows.size(); ++row)
        differing += plainRows[row] != usfRows[row] ? 1 : 0;
    // The two bounds work together: no difference would mean the PROM file did not reach the part,
    // and more than 18 rows would mean it was written beyond its block.
    EXPECT_GT(differing, 0);
    EXPECT_LE(differing, 18) << "block 3 spans 18 rows";
}

namespace {

// A chain file of the test's folder: the example's, device after device,
// with the first device that programs u3.jed given op instead, and u3.jed
// named by its full path.
std::string ChainWithOperation(const shelltest::TempFolder& folder, const std::string& example, const std::string& op)
{
    std::string text = shelltest::ReadText(kSource + "/examples/" + example);
    const std::string work = "<Operation>Erase,Program,Verify</Operation>";
    // Replaces the first match alone, so in a chain with several such devices the others keep
    // their original operation.
    text.replace(text.find(work), work.size(), "<Operation>" + op + "</Operation>");
    const std::string file = "<File>u3.jed</File>";
    // Moving on by one character is enough: the replacement has a full path right behind <File>,
    // so the same place is not found again and the loop ends.
    for (std::size_t at = text.find(file); at != std::string::npos; at = text.find(file, at + 1))
        text.replace(at, file.size(), "<File>" + kExampleJedec + "</File>");
    // A turbo example is switched to sequential; one that is not turbo goes through unchanged.
    const std::string turbo = "<Program>TURBO</Program>";
    if (const std::size_t at = text.find(turbo); at != std::string::npos)
        text.replace(at, turbo.size(), "<Program>SEQUENTIAL</Program>");
    // The copy keeps the example's name, so two cases with the same example write to the same
    // path. Each case writes its chain just before it runs.
    const std::string path = folder.File(example);
    shelltest::WriteText(path, text);
    return path;
}

} // namespace

// -mfg programs the manufacturing register without a read or an editor:
// a 32-bit register takes the value's last eight digits, and a value it
// cannot hold fails the device before anything runs.
TEST(ProgrammingRun, TheMfgValueProgramsTheManufacturingRegister)
{
    shelltest::TempFolder folder("mfg");
    struct Case {
        const char* name;
        const char* example;
        const char* board;
        const char* value;
        int code;
        const char* text;
        const char* mfg; // U3's register afterwards; null: the board has none
    };
    // The value that is too wide has nine digits, 1 followed by 0BADF00D. Cut to eight digits it
    // would leave 0BADF00D in the register, so the expected 00000000 shows that it was refused and
    // not shortened.
    const Case cases[] = {
        {"default board", "chain.xcf", "default.json", "0BADF00D", 0, "Operation: Successful.", "0BADF00D"},
        {"fuse chain", "turbo.xcf", "fuse_chain8.json", "0BADF00D", 0, "Operation: Successful.", nullptr},
        {"too wide", "chain.xcf", "default.json", "10BADF00D", -11,
         "The -mfg value is wider than the manufacturing register (32 bits).", "00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string chain = ChainWithOperation(folder, c.example, "Program Manufacturing Register");
        const Finished run = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-mfg", c.value, "-o"},
                                       kSource + "/sim/boards/" + c.board);
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_NE(run.output.find(c.text), std::string::npos) << run.output;
        // Holds for the refused value too: it has to be stopped before the programming function is
        // entered, not fail inside it.
        EXPECT_EQ(run.output.find("Failed in Function fnProgramMfg"), std::string::npos) << run.output;
        ASSERT_TRUE(run.board.is_object()) << run.output;
        // On the fuse chain board there is no such register in the dump, so the exit code and text
        // are the whole check for that case.
        if (c.mfg != nullptr) {
            EXPECT_EQ(run.board["devices"][2]["registers"]["MFG"], c.mfg);
        }
    }
}
