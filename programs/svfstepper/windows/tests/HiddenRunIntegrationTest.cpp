// svfstepper started as a user would, without a window: the example chain's
// SVF file played on the "SIM" cable leaves U3 with the JEDEC file's rows,
// as OpenOCD's play of the same file leaves the board; on a board with
// faults the run ends with -1 and the log says why.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

#include "base/tests/BrokenSvf.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "sim/tests/OpenOcdHarness.h"

namespace {

const std::string kSource = TARKON_SOURCE_DIR;
const std::string kBin = TARKON_BIN_DIR;

class HiddenSvfStepper : public ::testing::Test {
protected:
    void SetUp() override
    {
        svf = folder.File("x.svf");
        // tarkon's own working folder, or its log would go beside the programs
        shelltest::WriteText(folder.File("tarkon-config/tarkon/Tarkon.ini"),
                             "[Directory]\r\nWorking Directory=" + folder.Path() + "\r\n");
        const std::string command = "cd '" + kSource + "' && XDG_CONFIG_HOME='" + folder.File("tarkon-config") + "' '" +
                                    kBin + "/tarkon' -if examples/chain.xcf -oft -svf -of '" + svf +
                                    "' </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        shelltest::WriteText(folder.File("config/tarkon/SvfStepper.ini"), "[Port and Cable Setting]\r\nCable=SIM\r\n");
    }
    // The exit code as the program gave it (-1 stays -1).
    int Run(const std::string& board, const std::string& dump, const std::string& file = {})
    {
        const std::string command = "cd '" + folder.File("elsewhere") + "' && XDG_CONFIG_HOME='" +
                                    folder.File("config") + "' XDG_STATE_HOME='" + folder.File("state") +
                                    "' TARKON_SIM_BOARD='" + board + "' TARKON_SIM_DUMP='" + dump + "' '" + kBin +
                                    "/svfstepper' '" + (file.empty() ? svf : file) + "' /h </dev/null >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status))
            return 1000;
        return static_cast<signed char>(WEXITSTATUS(status));
    }
    std::string Log() { return shelltest::ReadText(folder.File("state/tarkon/SvfStepper.log")); }

    shelltest::TempFolder folder{"svfstepper_hidden"};
    std::string svf;
};

TEST_F(HiddenSvfStepper, TheExampleProgramsU3AsOpenOcdDoes)
{
    std::filesystem::create_directories(folder.File("elsewhere"));
    const std::string dump = folder.File("ours.json");
    ASSERT_EQ(Run(kSource + "/sim/boards/default.json", dump), 0) << Log();
    const nlohmann::json ours = nlohmann::json::parse(shelltest::ReadText(dump), nullptr, false);
    ASSERT_TRUE(ours.is_object());
    const auto rows = ours["devices"][2]["fuseRows"].get<std::vector<std::string>>();
    EXPECT_EQ(rows, programtest::RowsOfJedec(kSource + "/examples/u3.jed"));
    EXPECT_NE(Log().find("Svf Stepper Version 7.1"), std::string::npos);

    const std::string openocd = simtest::FindProgram("openocd");
    if (openocd.empty())
        GTEST_SKIP() << "OpenOCD is not installed";
    const nlohmann::json theirs =
        simtest::PlaySvf(openocd, kSource + "/sim/boards/default.json", svf, folder.File("theirs.json"));
    ASSERT_TRUE(theirs.is_object());
    EXPECT_EQ(theirs["devices"][2]["fuseRows"].get<std::vector<std::string>>(), rows);
}

TEST_F(HiddenSvfStepper, ABoardWithFaultsEndsTheRunWithMinusOneAndTheErrorLogged)
{
    std::filesystem::create_directories(folder.File("elsewhere"));
    EXPECT_EQ(Run(kSource + "/sim/boards/faults.json", folder.File("faults.json")), -1);
    const std::string log = Log();
    EXPECT_NE(log.find("(Check the log file for further details)"), std::string::npos) << log;
    EXPECT_NE(log.find("Processing Error"), std::string::npos) << log;
}

// A file without compares passes on any cable; a cable type in the settings
// that names no cable ends the run before its first statement, with the
// value as read in the log.
TEST_F(HiddenSvfStepper, ACableTypeThatNamesNoCableFailsTheRun)
{
    std::filesystem::create_directories(folder.File("elsewhere"));
    shelltest::WriteText(svf, "STATE RESET;\nSIR 8 TDI (16);\nSDR 32 TDI (0);\nRUNTEST 100 TCK;\n");
    const std::string board = kSource + "/sim/boards/svf_ir8.json";
    for (const char* type : {"brenvok", "NARV Serial"}) {
        SCOPED_TRACE(type);
        shelltest::WriteText(folder.File("config/tarkon/SvfStepper.ini"),
                             std::string("[Port and Cable Setting]\r\nCable=") + type + "\r\n");
        std::filesystem::remove(folder.File("state/tarkon/SvfStepper.log"));
        EXPECT_EQ(Run(board, folder.File("dump.json")), -1);
        const std::string log = Log();
        const std::size_t refused = log.find(std::string("\r\nCable ") + type + " is not supported.\r\n");
        ASSERT_NE(refused, std::string::npos) << log;
        EXPECT_NE(log.find("Processing Error", refused), std::string::npos) << log;
    }
    shelltest::WriteText(folder.File("config/tarkon/SvfStepper.ini"), "[Port and Cable Setting]\r\nCable=SIM\r\n");
    EXPECT_EQ(Run(board, folder.File("dump.json")), 0) << Log();
}

// The whole file played without a window: a statement the player cannot
// read ends the run with -1 and its line in the log.
TEST_F(HiddenSvfStepper, AStatementThePlayerCannotReadEndsTheRunWithItsLine)
{
    std::filesystem::create_directories(folder.File("elsewhere"));
    for (const bkittest::BrokenSvfLine& broken : bkittest::kBrokenSvfLines) {
        shelltest::WriteText(svf, bkittest::BrokenSvf(broken));
        std::filesystem::remove(folder.File("state/tarkon/SvfStepper.log"));
        EXPECT_EQ(Run(kSource + "/sim/boards/svf_ir8.json", folder.File("dump.json")), -1) << broken.what;
        const std::string log = Log();
        EXPECT_NE(log.find("File " + svf + ": fail at line#:" + std::to_string(bkittest::kBrokenSvfLineNumber)),
                  std::string::npos)
            << broken.what << "\n" << log;
        EXPECT_NE(log.find("Processing Error"), std::string::npos) << broken.what << "\n" << log;
    }
    for (const bkittest::BrokenSvfLine& odd : bkittest::kOddSvfLines) {
        shelltest::WriteText(svf, bkittest::BrokenSvf(odd));
        EXPECT_EQ(Run(kSource + "/sim/boards/svf_ir8.json", folder.File("dump.json")), 0) << odd.what << "\n" << Log();
    }
}

// LVDS pairs are separated by commas or blanks, so blanks inside a pair
// split it: "3 : 4" is no pair and the run ends at its line; pairs apart
// by blanks alone play.
TEST_F(HiddenSvfStepper, AnLvdsPairSplitByBlanksEndsTheRunWithItsLine)
{
    std::filesystem::create_directories(folder.File("elsewhere"));
    const bkittest::BrokenSvfLine split{"a pair split by blanks", "LVDS 2 (1:2, 3 : 4);"};
    shelltest::WriteText(svf, bkittest::BrokenSvf(split));
    EXPECT_EQ(Run(kSource + "/sim/boards/svf_ir8.json", folder.File("dump.json")), -1);
    std::string log = Log();
    EXPECT_NE(log.find("File " + svf + ": fail at line#:" + std::to_string(bkittest::kBrokenSvfLineNumber)),
              std::string::npos)
        << log;

    const bkittest::BrokenSvfLine blanks{"pairs apart by blanks", "LVDS 2 (1:2 3:4);"};
    shelltest::WriteText(svf, bkittest::BrokenSvf(blanks));
    std::filesystem::remove(folder.File("state/tarkon/SvfStepper.log"));
    EXPECT_EQ(Run(kSource + "/sim/boards/svf_ir8.json", folder.File("dump.json")), 0) << Log();
}

// A TKE file converted without a window: the user's SVF file beside it
// stays as it is and the text goes to a name that no file has; a whole
// svf2tke8 file passes, and every cut of it fails with its place in the log
// and writes no SVF file.
TEST_F(HiddenSvfStepper, ATkeFileConvertsBesideTheUsersSvfAndACutOneFails)
{
    std::filesystem::create_directories(folder.File("elsewhere"));
    const std::string source = folder.File("f8.svf");
    const std::string mine = "! my source, with its comments\nSTATE RESET;\nSIR 8 TDI (16);\n"
                             "SDR 32 TDI (0) TDO (12345678) MASK (FFFFFFFF);\nRUNTEST 100 TCK;\n";
    shelltest::WriteText(source, mine);
    const std::string tke = folder.File("f8.tke");
    ASSERT_EQ(std::system(("'" + kBin + "/svf2tke8' '" + source + "' -o '" + tke + "' >/dev/null 2>&1").c_str()), 0);
    const std::string board = kSource + "/sim/boards/svf_ir8.json";

    EXPECT_EQ(Run(board, folder.File("dump.json"), tke), 0) << Log();
    EXPECT_EQ(shelltest::ReadText(source), mine);
    const std::string converted = shelltest::ReadText(folder.File("f8-1.svf"));
    EXPECT_NE(converted.find("SDR 32 TDI (00000000)"), std::string::npos) << converted;
    EXPECT_NE(Log().find(folder.File("f8-1.svf") + ": " + source + " exists already."), std::string::npos) << Log();

    const std::string whole = shelltest::ReadText(tke);
    ASSERT_GT(whole.size(), 20u);
    const std::string cut = folder.File("cut.tke");
    for (std::size_t size = 1; size < whole.size(); ++size) {
        shelltest::WriteText(cut, whole.substr(0, size));
        std::filesystem::remove(folder.File("state/tarkon/SvfStepper.log"));
        EXPECT_EQ(Run(board, folder.File("dump.json"), cut), -1) << size;
        const std::string log = Log();
        EXPECT_NE(log.find("Processing Error"), std::string::npos) << size << "\n" << log;
        // Past the version and form bytes the file is a TKE file cut short.
        if (size >= 9) {
            EXPECT_NE(log.find(cut + ": the file ends "), std::string::npos) << size << "\n" << log;
            EXPECT_FALSE(std::filesystem::exists(folder.File("cut.svf"))) << size;
        }
        std::filesystem::remove(folder.File("cut.svf"));
    }
}

} // namespace

namespace {

// A TKE file the reader refuses, whole but not right, converts to nothing:
// the run ends -1, the log says why, and no SVF text is left beside it.
TEST_F(HiddenSvfStepper, ATkeFileTheReaderRefusesLeavesNoSvfAndSaysWhy)
{
    std::filesystem::create_directories(folder.File("elsewhere"));
    const std::string source = folder.File("g.svf");
    shelltest::WriteText(source, "STATE RESET;\nSIR 8 TDI (16);\nSDR 32 TDI (0) TDO (12345678) MASK (FFFFFFFF);\n"
                                 "RUNTEST 100 TCK;\nSDR 32 TDI (1);\n");
    const std::string tke = folder.File("g.tke");
    ASSERT_EQ(std::system(("'" + kBin + "/svf2tke12' -infile '" + source + "' -outfile '" + tke +
                           "' >/dev/null 2>&1").c_str()),
              0);
    std::string bytes = shelltest::ReadText(tke);
    ASSERT_GT(bytes.size(), 21u);
    bytes[20] = static_cast<char>(0xEE); // a byte under the file's CRC
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {{"crc.tke", bytes, "crc verification error"}, {"other.tke", std::string(23, 'X'), "wrong file type"}};
    const std::string board = kSource + "/sim/boards/svf_ir8.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        shelltest::WriteText(path, c.bytes);
        std::filesystem::remove(folder.File("state/tarkon/SvfStepper.log"));
        EXPECT_EQ(Run(board, folder.File("dump.json"), path), -1);
        EXPECT_NE(Log().find("The TKE file " + path + " was not converted: " + c.reason + "."), std::string::npos)
            << Log();
        std::string svfName = path;
        svfName.replace(svfName.size() - 4, 4, ".svf");
        EXPECT_FALSE(std::filesystem::exists(svfName));
    }
}

} // namespace
