// The tarkon program as users and the production front end start it: exit
// codes decoded from the eight bits Linux keeps, the example run and its
// SVF, the legacy spelling and two runs at once. With OpenOCD playing the
// SVF on the simulated board (label integration).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "algorithm/SvfLint.h"
#include "base/tests/FileReplacements.h"
#include "dataconv/tests/TestSupport.h"
#include "platform/system/Settings.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

const std::string kSource = TARKON_SOURCE_DIR;

using programtest::Started;

Started Start(const shelltest::TempFolder& folder, const std::vector<std::string>& args, const std::string& tag)
{
    return programtest::StartTarkon(folder, args, tag);
}

int ExitCode(const Started& s)
{
    return programtest::Wait(s).code;
}

int RunTarkon(const shelltest::TempFolder& folder, const std::vector<std::string>& args, std::string* output = nullptr)
{
    const Started s = Start(folder, args, "run");
    const int code = ExitCode(s);
    if (output)
        *output = shelltest::ReadText(s.outPath);
    return code;
}

// The SVF statements without the comments (which name the file and the time).
std::string Statements(const std::string& path)
{
    std::istringstream in(shelltest::ReadText(path));
    std::string line;
    std::string out;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '!')
            out += line + "\n";
    return out;
}

TEST(TarkonProgram, ExitCodesArriveInEightBitsAndDecodeToTheSuitesCodes)
{
    shelltest::TempFolder folder("tarkon");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string shown;
    };
    const std::string chain = kSource + "/examples/chain.xcf";
    const Case cases[] = {
        {{"-help"}, 0, "Usage:\r\n"},
        {{}, -19, "tarkon -help"},
        {{"-if", "chain.txt", "-o"}, -19, "must use the extension *.xcf or *.dld."},
        {{"-if", folder.File("missing.xcf"), "-o"}, -8, "failed to read the input data file"},
        {{"-if", chain, "-oft", "-svf", "-of", folder.File("no/dir/o.svf"), "-o"}, -10, "cannot write to output file"},
        {{"-if", chain, "-oft", "-stp", "-of", folder.File("o.stp"), "-o"}, 0, "File: " + folder.File("o.stp") + " built"},
        {{"-if", chain, "-ct", "sim", "-pt", "turbo", "-o"}, 0, "\r\nTurbo Download Operation: Successful.\r\n"},
        {{"-if", kSource + "/programs/tarkon/shell/startup/tests/data/broken.xcf", "-ct", "sim", "-o"}, -9,
         "is invalid."},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(RunTarkon(folder, c.args, &output), c.code) << output;
        EXPECT_NE(output.find(c.shown), std::string::npos) << output;
    }
}

TEST(TarkonProgram, TheExampleRunWritesAnSvfFileTheCheckerAccepts)
{
    shelltest::TempFolder folder("tarkon");
    const std::string svf = folder.File("chain.svf");
    std::string output;
    ASSERT_EQ(RunTarkon(folder, {"-if", "examples/chain.xcf", "-oft", "-svf_rev_d", "-of", svf, "-o"}, &output), 0)
        << output;
    EXPECT_NE(output.find("File: " + svf + " built"), std::string::npos) << output;
    int line = 0;
    EXPECT_EQ(fnSvfLint(svf.c_str(), folder.File("lint.log").c_str(), &line), 0) << "line " << line;
    const std::string text = shelltest::ReadText(svf);
    EXPECT_NE(text.find("SIR\t8\tTDI  (E8);"), std::string::npos); // U3 enters programming mode
    EXPECT_EQ(text.find("LOOP"), std::string::npos);
    // Only the output is left: no part files, no temporary names.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 5) // svf, lint, config, out, log
        << output;
}

TEST(TarkonProgram, TheLegacySpellingAndTwoRunsAtOnceGiveTheSameSvf)
{
    shelltest::TempFolder folder("tarkon");
    std::filesystem::create_directories(folder.File("sample"));
    std::filesystem::create_directories(folder.File("out"));
    const std::string svfA = folder.File("out/a.svf");
    const std::string svfB = folder.File("out/b.svf");
    const std::string legacy = folder.File("out/legacy.svf");
    // The chain file in a folder named "sample": its "/s" is no switch.
    std::filesystem::copy_file(kSource + "/examples/chain.xcf", folder.File("sample/chain.xcf"));
    std::filesystem::copy_file(kSource + "/examples/u3.jed", folder.File("sample/u3.jed"));

    const Started a = Start(folder, {"-if", "examples/chain.xcf", "-oft", "-svf", "-of", svfA}, "a");
    const Started b = Start(folder, {"-if", "examples/chain.xcf", "-oft", "-svf", "-of", svfB}, "b");
    EXPECT_EQ(ExitCode(a), 0) << shelltest::ReadText(a.outPath);
    EXPECT_EQ(ExitCode(b), 0) << shelltest::ReadText(b.outPath);
    ASSERT_EQ(RunTarkon(folder, {folder.File("sample/chain.xcf"), "/f", "/brenvok", legacy}), 0);

    const std::string statements = Statements(svfA);
    EXPECT_NE(statements.find("SDR"), std::string::npos);
    EXPECT_EQ(Statements(svfB), statements);
    EXPECT_EQ(Statements(legacy), statements);
}

} // namespace

TEST(TarkonProgram, TheKordel4ExampleReadsItsUsercodeInAStandardFile)
{
    shelltest::TempFolder folder("tarkon");
    const std::string svf = folder.File("kordel4.svf");
    std::string output;
    ASSERT_EQ(RunTarkon(folder, {"-if", "examples/kordel4.xcf", "-oft", "-svf_rev_d", "-of", svf, "-o"}, &output), 0)
        << output;
    int line = 0;
    EXPECT_EQ(fnSvfLint(svf.c_str(), folder.File("lint.log").c_str(), &line), 0) << "line " << line;
    const std::string text = shelltest::ReadText(svf);
    // The USERCODE pass stands before the fuse-array part enters programming mode.
    const std::size_t pass = text.find("! Read the USERCODE");
    ASSERT_NE(pass, std::string::npos) << text;
    EXPECT_NE(text.find("SIR\t6\tTDI  (12);", pass), std::string::npos) << text;
    EXPECT_LT(pass, text.find("TDI  (E8"));
}

namespace {

// The KORDEL4 example on its board, started in the test's folder, where its
// read-back goes.
Started StartKordel4Example(const shelltest::TempFolder& folder, const std::string& dump)
{
    return programtest::StartTarkon(
        folder, {"-if", kSource + "/examples/kordel4.xcf", "-ct", "sim", "-o"}, "run",
        {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/kordel4.json", "TARKON_SIM_DUMP=" + dump}, false, -1,
        folder.Path());
}

} // namespace

// On its board the KORDEL4 part's USERCODE is read on the cable before the
// chain is enabled: its algorithm names no end states and ends its scans in
// Run-Test/Idle as its SVF does, and the enable's frame spans the whole
// chain, not the part's header and trailer left from that read. The
// fuse-array part is then programmed.
TEST(TarkonProgram, TheKordel4PartsUsercodeIsReadOnTheCableBeforeTheChainIsEnabled)
{
    shelltest::TempFolder folder("tarkon");
    const std::string dump = folder.File("state.json");
    const Started s = StartKordel4Example(folder, dump);
    programtest::Wait(s);
    const std::string output = shelltest::ReadText(s.outPath);
    const std::size_t read = output.find("Device2 k4dev: Verify USERCODE");
    ASSERT_NE(read, std::string::npos) << output;
    const std::size_t programmed = output.find("Device1 sf256: Erase,Program,Verify", read);
    ASSERT_NE(programmed, std::string::npos) << output;
    for (const char* word :
         {"Failed in Function", "Verify Usercode Operation Failed.", "Turbo Enable Operation Failed."})
        EXPECT_EQ(output.find(word), std::string::npos) << word << " in:\n" << output;
    EXPECT_NE(output.find("Operation Done. No errors.", programmed), std::string::npos) << output;
    const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump), nullptr, false);
    ASSERT_TRUE(state.is_object()) << "the run left no board";
    EXPECT_EQ(state["devices"][0]["fuseRows"].get<std::vector<std::string>>(),
              programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
}

// Then the KORDEL4 part's rows and USERCODE, read back, become a JEDEC file
// through the part's fuse map: fuse row + 8 x column is the row's bit at
// that column as the board file writes the row (most significant first),
// and the USERCODE is the U field.
TEST(TarkonProgram, TheKordel4PartsFusesAreSavedAsJedecThroughItsFuseMap)
{
    shelltest::TempFolder folder("tarkon");
    const Started s = StartKordel4Example(folder, folder.File("state.json"));
    const programtest::Ended end = programtest::Wait(s);
    const std::string output = shelltest::ReadText(s.outPath);
    ASSERT_EQ(end.code, 0) << output;
    EXPECT_NE(output.find("Operation: Successful."), std::string::npos) << output;

    const nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/kordel4.json"));
    const nlohmann::json& u2 = board["devices"][1];
    std::vector<std::string> rows;
    for (const nlohmann::json& row : u2["fuseArray"]["contents"])
        rows.push_back(std::bitset<32>(std::stoul(row.get<std::string>(), nullptr, 16)).to_string());
    ASSERT_EQ(rows.size(), 8u);
    std::string fuses;
    for (std::size_t column = 0; column < 32; ++column)
        for (const std::string& row : rows)
            fuses += row[column];

    const std::string usercode =
        std::bitset<32>(std::stoul(u2["usercode"].get<std::string>(), nullptr, 16)).to_string();

    // The fuse-map engine writes no transmission checksum, and its fuse
    // checksum also counts the USERCODE, its fuses 256 to 287.
    const std::string text = shelltest::ReadText(folder.File("k4_read.jed"));
    const jedtest::Jesd3File jedec = jedtest::CheckJesd3(text, false);
    EXPECT_EQ(jedec.qf, 256) << text;
    EXPECT_EQ(jedtest::Bits(jedec.fuses), fuses) << jedec.error;
    ASSERT_EQ(jedec.bitFields.count('U'), 1u) << text;
    EXPECT_EQ(jedec.bitFields.at('U'), usercode);
    unsigned checksum = 0;
    const std::string counted = fuses + usercode;
    for (std::size_t k = 0; k < counted.size(); ++k)
        checksum += counted[k] == '1' ? 1u << (k % 8) : 0u;
    EXPECT_EQ(jedec.c, static_cast<long>(checksum & 0xFFFF));
    EXPECT_NE(text.find("DEVICE NAME: K4-32-PK44"), std::string::npos) << text;
}

namespace {

// The KORDEL4 example in the test's folder, its part U2 on `operation` with
// the example's read-back file, and the project options and U2's USERCODE
// given; the board is kordel4.json as `edit` leaves it.
struct Kordel4Run {
    programtest::Ended end;
    std::string output;
    nlohmann::json u2; // the board's U2 after the run
};

Kordel4Run RunKordel4(const shelltest::TempFolder& folder, const std::string& operation, const std::string& usercode,
                      const std::string& options, const std::function<void(nlohmann::json&)>& edit)
{
    std::string text = shelltest::ReadText(kSource + "/examples/kordel4.xcf");
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("<Operation>Read and Save JEDEC</Operation>", "<Operation>" + operation + "</Operation>");
    if (!usercode.empty()) {
        const std::size_t at = text.find("<Option>", text.find("<File>k4_read.jed</File>")) + 8;
        text.insert(at, "<Usercode>" + usercode + "</Usercode>");
    }
    replace("<SequentializeEnableDisable value=\"FALSE\"/>", "<SequentializeEnableDisable value=\"FALSE\"/>" + options);
    shelltest::WriteText(folder.File("k4.xcf"), text);
    std::filesystem::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"),
                               std::filesystem::copy_options::skip_existing);
    nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/kordel4.json"));
    edit(board);
    shelltest::WriteText(folder.File("board.json"), board.dump());
    const std::string dump = folder.File("after.json");
    std::filesystem::remove(dump);
    const Started s = programtest::StartTarkon(folder, {"-infile", folder.File("k4.xcf"), "-cabletype", "SIM", "-o"},
                                               "k4", {"TARKON_SIM_BOARD=" + folder.File("board.json"),
                                                      "TARKON_SIM_DUMP=" + dump},
                                               false, -1, folder.Path());
    Kordel4Run run;
    run.end = programtest::Wait(s);
    run.output = shelltest::ReadText(s.outPath);
    const nlohmann::json state = nlohmann::json::parse(shelltest::ReadText(dump), nullptr, false);
    if (state.is_object())
        run.u2 = state["devices"][1];
    return run;
}

// The read-back JEDEC file of the example's U2, in the folder.
void ReadKordel4Back(const shelltest::TempFolder& folder)
{
    const programtest::Ended end = programtest::Wait(StartKordel4Example(folder, folder.File("state.json")));
    ASSERT_EQ(end.code, 0);
    ASSERT_TRUE(std::filesystem::exists(folder.File("k4_read.jed")));
}

} // namespace

// Before the chain is enabled, a Verify Only part compares its USERCODE
// with its data file's (or the project's), and then its rows and USERCODE;
// a check that fails fails the run. The part's own read-back file is
// rewritten with the project USERCODE, its fuse-map checksum kept.
TEST(TarkonProgram, AKordel4VerifyComparesItsUsercodeAndItsRows)
{
    shelltest::TempFolder folder("tarkon");
    ReadKordel4Back(folder);
    struct Case {
        const char* name;
        const char* usercode;
        bool rowFault;
        bool passes;
        bool checkFails; // the check before the enable
    } cases[] = {
        {"file's USERCODE", "", false, true, false},
        {"the part's USERCODE given", "0x4B344B34", false, true, false},
        {"another USERCODE", "0x12345678", false, false, true},
        // Without "0x" the check takes the text as it stands; the part's
        // own verify keeps the file's USERCODE and passes.
        {"another USERCODE without 0x", "12345678", false, false, true},
        {"the part's USERCODE without 0x", "4B344B34", false, true, false},
        {"a row that reads wrong", "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Kordel4Run run = RunKordel4(folder, "Verify Only", c.usercode, "", [&](nlohmann::json& board) {
            if (c.rowFault)
                board["faults"] = {{"readbackFault", "U2"}};
        });
        for (const char* word : {"not in the algorithm's operation list", "Failed to read USERCODE pattern."})
            EXPECT_EQ(run.output.find(word), std::string::npos) << word << " in:\n" << run.output;
        EXPECT_NE(run.output.find("Device2 k4dev: Verify USERCODE"), std::string::npos) << run.output;
        EXPECT_EQ(run.end.code == 0, c.passes) << run.output;
        EXPECT_EQ(run.output.find("Operation: Successful.") != std::string::npos, c.passes) << run.output;
        EXPECT_EQ(run.output.find("Operation: Unsuccessful.") != std::string::npos, !c.passes) << run.output;
        // The USERCODE check before the enable fails with a wrong USERCODE alone.
        EXPECT_EQ(run.output.find("Verify Usercode Operation Failed.") != std::string::npos, c.checkFails)
            << run.output;
        ASSERT_TRUE(run.u2.is_object()) << "the run left no board";
        EXPECT_EQ(run.u2["usercode"], "0x4B344B34");
        EXPECT_FALSE(std::filesystem::exists(folder.File("tmp0.jed")));
    }
}


// The chain SVF file of the same Verify Only part, played by SvfStepper on
// the same board, does what the live run does: its USERCODE check before the
// enable expects the USERCODE the project gives (the data file's without
// one), and fails there exactly where the live run's check fails.
TEST(TarkonProgram, TheChainSvfOfAKordel4VerifyFailsItsUsercodeCheckWhereTheLiveRunFails)
{
    const std::string stepper = std::string(TARKON_BIN_DIR) + "/svfstepper";
    if (!std::filesystem::exists(stepper))
        GTEST_SKIP() << "svfstepper is not built";
    shelltest::TempFolder folder("tarkon");
    ReadKordel4Back(folder);
    shelltest::WriteText(folder.File("config/tarkon/SvfStepper.ini"), "[Port and Cable Setting]\r\nCable=SIM\r\n");
    const std::string log = folder.File("state/tarkon/SvfStepper.log");
    struct Case {
        const char* usercode;
        const char* expected; // the USERCODE the check compares
    } cases[] = {{"", "4B344B34"}, {"0x4B344B34", "4B344B34"}, {"0x12345678", "12345678"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("USERCODE \"") + c.usercode + "\"");
        const Kordel4Run live = RunKordel4(folder, "Verify Only", c.usercode, "", [](nlohmann::json&) {});
        const bool checkFails = live.output.find("Verify Usercode Operation Failed.") != std::string::npos;

        const std::string svf = folder.File("k4.svf");
        std::filesystem::remove(svf);
        std::string output;
        ASSERT_EQ(RunTarkon(folder, {"-if", folder.File("k4.xcf"), "-oft", "-svf", "-of", svf, "-o"}, &output), 0)
            << output;
        const std::string text = shelltest::ReadText(svf);
        const std::size_t check = text.find("! Compare the USERCODE");
        const std::size_t enable = text.find("! Enter programming mode");
        ASSERT_LT(check, enable) << text;
        const std::size_t tdo = text.find("TDO  (", check);
        ASSERT_LT(tdo, enable) << text;
        EXPECT_EQ(text.substr(tdo + 6, 8), c.expected) << text.substr(check, enable - check);

        std::filesystem::remove(log);
        const programtest::Ended played = programtest::Wait(programtest::Start(
            folder, {stepper, svf, "/h"}, "play",
            {"TARKON_SIM_BOARD=" + folder.File("board.json"), "XDG_STATE_HOME=" + folder.File("state")}, false, -1,
            folder.Path()));
        const std::string said = shelltest::ReadText(log);
        EXPECT_EQ(played.code == 0, live.end.code == 0) << said << live.output;
        // A failure at the check is reported at a line before the enable.
        const std::size_t at = said.find("fail at line#:");
        const int failedLine = at == std::string::npos ? 0 : std::atoi(said.c_str() + at + 14);
        const int enableLine = static_cast<int>(std::count(text.begin(), text.begin() + enable, '\n')) + 1;
        EXPECT_EQ(failedLine > 0 && failedLine < enableLine, checkFails) << said;
    }
}
// The same group programming written into a chain SVF file: the part's own
// section programs and verifies its rows inside the group's enable, and the
// group's disable compares its USERCODE (READ_USERCODE beside the other
// part's bypass, with the data file's USERCODE expected).
TEST(TarkonProgram, AKordel4PartProgrammedInAGroupIsWrittenWithItsUsercodeCheck)
{
    shelltest::TempFolder folder("tarkon");
    ReadKordel4Back(folder);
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
    std::filesystem::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"),
                               std::filesystem::copy_options::skip_existing);
    const std::string svf = folder.File("k4p.svf");
    std::string output;
    ASSERT_EQ(RunTarkon(folder, {"-if", folder.File("k4p.xcf"), "-oft", "-svf", "-of", svf, "-o"}, &output), 0)
        << output;
    int line = 0;
    EXPECT_EQ(fnSvfLint(svf.c_str(), folder.File("lint.log").c_str(), &line), 0) << "line " << line;
    const std::string written = shelltest::ReadText(svf);
    const std::size_t program = written.find("! Program the fuse rows and the USERCODE");
    ASSERT_NE(program, std::string::npos) << written;
    const std::size_t check = written.find("SIR\t14\tTDI  (3FD2);", program);
    ASSERT_NE(check, std::string::npos) << written.substr(program);
    EXPECT_NE(written.find("TDO  (04B344B34)", check), std::string::npos) << written.substr(check);
    EXPECT_LT(check, written.rfind("! Leave programming mode"));
}

// A programmed KORDEL4 part of a chain enabled as a whole leaves programming
// mode with "Disable,Verify_usercode" when the project asks for the check:
// the USERCODE it holds is compared with its data file's. A part whose
// USERCODE cannot be programmed passes without the check and fails with it.
TEST(TarkonProgram, AKordel4PartProgrammedInAGroupVerifiesItsUsercodeAsItLeavesProgrammingMode)
{
    shelltest::TempFolder folder("tarkon");
    ReadKordel4Back(folder);
    // The rows of the example's part, which its read-back file holds, as
    // the board shows them.
    const nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(kSource + "/sim/boards/kordel4.json"));
    std::vector<std::string> rows;
    for (const nlohmann::json& row : board["devices"][1]["fuseArray"]["contents"])
        rows.push_back(row.get<std::string>().substr(2));
    struct Case {
        const char* name;
        bool verify;
        bool usercodeProgrammable;
        int code;
        const char* usercodeAfter;
    } cases[] = {
        {"checked", true, true, 0, "0x4B344B34"},
        {"checked, USERCODE not programmed", true, false, -11, "0x00000000"},
        {"unchecked", false, true, 0, "0x4B344B34"},
        {"unchecked, USERCODE not programmed", false, false, 0, "0x00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Kordel4Run run = RunKordel4(folder, "Erase,Program,Verify", "",
                                          std::string("<VerifyUsercode value=\"") + (c.verify ? "TRUE" : "FALSE") + "\"/>",
                                          [&](nlohmann::json& board) {
                                              nlohmann::json& u2 = board["devices"][1];
                                              u2["fuseArray"].erase("contents");
                                              u2["usercode"] = "0x00000000";
                                              nlohmann::json kept = nlohmann::json::array();
                                              for (const nlohmann::json& i : u2["instructions"])
                                                  if (c.usercodeProgrammable || i["name"] != "PROGRAM_USERCODE")
                                                      kept.push_back(i);
                                              u2["instructions"] = kept;
                                          });
        EXPECT_EQ(run.end.code, c.code) << run.output;
        EXPECT_EQ(run.output.find("not in the algorithm's operation list"), std::string::npos) << run.output;
        const bool failed = c.code != 0;
        EXPECT_EQ(run.output.find("Turbo Disable Operation Failed.") != std::string::npos, failed) << run.output;
        // The check after the failed disable tells which part failed.
        EXPECT_EQ(run.output.find("Verify Usercode Operation Failed.") != std::string::npos, failed) << run.output;
        EXPECT_EQ(run.output.find("Operation: Successful.") != std::string::npos, !failed) << run.output;
        ASSERT_TRUE(run.u2.is_object()) << "the run left no board";
        EXPECT_EQ(run.u2["usercode"], c.usercodeAfter);
        EXPECT_EQ(run.u2["fuseRows"].get<std::vector<std::string>>(), rows);
        if (!failed) {
            EXPECT_FALSE(run.u2["programmingMode"].get<bool>());
        }
    }
}

// "When Erase, Program, and Verify, skip Verify" writes the program-only
// form of the operation: the slave SPI and I2C parts' algorithms have it,
// so their file programs the rows and verifies none.
TEST(TarkonProgram, TheSlaveSpiAndI2cPartsHaveTheProgramOnlyFormThatSkipVerifyWrites)
{
    shelltest::TempFolder folder("tarkon");
    std::filesystem::copy_file(kSource + "/examples/embedded/flash256.jed", folder.File("flash256.jed"));
    for (const auto& [example, port] : {std::pair<const char*, const char*>{"sspi", "Slave SPI"},
                                         std::pair<const char*, const char*>{"i2c", "I2C"}}) {
        SCOPED_TRACE(example);
        std::string text = shelltest::ReadText(kSource + "/examples/embedded/" + example + ".xcf");
        const std::string from = std::string("<Operation>") + port + " Erase,Program,Verify</Operation>";
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "<Operation>Program Only</Operation>");
        const std::string chain = folder.File(std::string(example) + ".xcf");
        shelltest::WriteText(chain, text);
        const std::string svf = folder.File(std::string(example) + ".svf");
        std::string output;
        ASSERT_EQ(RunTarkon(folder, {"-if", chain, "-oft", "-svf", "-of", svf}, &output), 0) << output;
        const std::string written = shelltest::ReadText(svf);
        EXPECT_NE(written.find("Program the rows"), std::string::npos) << written;
        EXPECT_EQ(written.find("Verify the rows"), std::string::npos) << written;
    }
}

// The file is written under a temporary name and renamed; its header
// names the file the user asked for.
TEST(TarkonProgram, TheChainHeaderNamesTheOutputFile)
{
    shelltest::TempFolder folder("tarkon");
    const std::string svf = folder.File("chain.svf");
    std::string output;
    ASSERT_EQ(RunTarkon(folder, {"-if", "examples/chain.xcf", "-oft", "-svf", "-of", svf, "-o"}, &output), 0)
        << output;
    const std::string text = shelltest::ReadText(svf);
    EXPECT_NE(text.find("! Source file: " + svf + "\r\n"), std::string::npos) << text;
}

// What a run finds wrong with U3's data file reaches the console and the
// log with the file's name: a file the SVF build cannot read, and a
// transmission checksum that does not match before the file is programmed.
TEST(TarkonProgram, TheConsoleAndTheLogNameTheDataFileThatIsUnreadableOrDamaged)
{
    shelltest::TempFolder folder("tarkon");
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, shelltest::ReadText(kSource + "/examples/chain.xcf"));
    std::string damaged = shelltest::ReadText(kSource + "/examples/u3.jed");
    damaged.replace(damaged.find('\x03') + 1, 4, "1234");
    struct Case {
        const char* tag;
        std::string u3;
        std::vector<std::string> args;
        int code;
        std::string shown;
    };
    const std::string u3 = folder.File("u3.jed");
    const Case cases[] = {
        {"svf", "\x02garbage*\x03", {"-oft", "-svf", "-o"}, -1, "File " + u3 + "\r\nError Reading JEDEC File.\r\n"},
        {"sum", damaged, {"-ct", "sim", "-o"}, 0, "Note: File " + u3 + ": Transmission Checksum does not match."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        shelltest::WriteText(u3, c.u3);
        const std::string log = folder.File(std::string(c.tag) + ".log");
        std::vector<std::string> args = {"-if", chain, "-logfile", log};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Started s = programtest::StartTarkon(folder, args, c.tag, {}, false, -1, folder.Path());
        EXPECT_EQ(ExitCode(s), c.code);
        const std::string output = shelltest::ReadText(s.outPath);
        EXPECT_NE(output.find(c.shown), std::string::npos) << output;
        EXPECT_NE(shelltest::ReadText(log).find(c.shown), std::string::npos) << shelltest::ReadText(log);
    }
}

TEST(TarkonProgram, TheTavrinExampleCarriesItsEbrContentsFromThePromFile)
{
    shelltest::TempFolder folder("tarkon");
    const std::string svf = folder.File("tavrin.svf");
    std::string output;
    ASSERT_EQ(RunTarkon(folder, {"-if", "examples/tavrin_ebr.xcf", "-oft", "-svf", "-of", svf, "-o"}, &output), 0)
        << output;
    const std::string text = shelltest::ReadText(svf);
    // Two EBR blocks of 17 and 1152 bytes, the larger one first. The PROM
    // file's first bytes 00 01 02 03 (00 80 40 C0 once the hex reader has
    // reversed them) give the first row's bits 0 and 4 of each byte, written
    // inverted: 88 where both are 0, 80 in byte 6 (bit 6 of the third byte
    // set); bytes 1 to 3 keep the data file's bits between them.
    // A statement of its own after the header (no comment mark), before
    // the device's first scan; the header names the file written.
    const std::size_t source = text.find("\r\nSOURCE \"PROMBUFF\" 1169\r\n\"88ADDADA8888808088888888888888000000\r\n");
    ASSERT_NE(source, std::string::npos) << text;
    EXPECT_LT(source, text.find("SIR"));
    EXPECT_NE(text.find("\";\r\n", source), std::string::npos);
    EXPECT_NE(text.find("! File name: " + svf + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SIR\t8\tTDI  (E2);"), std::string::npos); // the fuse rows are programmed
    svflint::Finding finding;
    EXPECT_EQ(svflint::CheckFile(svf, &finding), 0) << finding.message;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 4) // svf, config, out, log
        << output;
}

// The settings file of the user, replaced as a whole at each write: a run
// replaces it once (the first one also records where the program stands).
TEST(TarkonProgram, ARunWritesItsSettingsOnce)
{
    shelltest::TempFolder folder("tarkon");
    programtest::GiveOwnWorkingFolder(folder);
    const std::string profile = folder.File("config/tarkon/Tarkon.ini");
    testsupport::FileReplacements replaced(profile);
    ASSERT_TRUE(replaced.Watching());
    const std::vector<std::string> build = {"-if", "examples/chain.xcf", "-oft", "-svf", "-of", folder.File("c.svf")};
    std::string output;
    ASSERT_EQ(RunTarkon(folder, build, &output), 0) << output;
    EXPECT_EQ(replaced.Take(), 2);
    const std::string first = shelltest::ReadText(profile);
    ASSERT_EQ(RunTarkon(folder, build, &output), 0) << output;
    EXPECT_EQ(replaced.Take(), 1);

    platform::Settings written;
    written.Parse(shelltest::ReadText(profile));
    EXPECT_EQ(written.Get("History", "Launch Counter", ""), "2");
    EXPECT_EQ(written.Get("Directory", "Start Directory", ""), TARKON_BIN_DIR);
    EXPECT_FALSE(written.Get("History", "Last Time Launch", "").empty());
    EXPECT_FALSE(written.Get("History", "Physical Memory", "").empty());
    EXPECT_NE(first.find("First Time Launch="), std::string::npos);
}
