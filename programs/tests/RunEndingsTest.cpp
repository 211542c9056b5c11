// Every program's last line and exit code for each kind of failure its run
// can meet, as a user starts it: tarkon and kestrad on the simulated board
// (a verify that fails, one that continue-on-error passes over), the
// hidden SvfStepper run (a failed compare), the converters (an input they
// cannot read, an output they cannot write). No failure ends as a success,
// whatever the run did after it; a stop is the stop tests' own.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using programtest::kSource;
// TARKON_BIN_DIR is a macro that the build must define; the cases append "/" and a program's name
// to form the path they start.
const std::string kBin = TARKON_BIN_DIR;

// The last line with more than blanks on it.
std::string LastLine(const std::string& text)
{
    // For "A\n  B \n\n", end is 4, the B, so trailing blanks and line breaks drop out before the
    // line's start is looked for.
    std::size_t end = text.find_last_not_of(" \t\r\n");
    // Empty or blank text gives an empty line, in which no expected words are found, so a silent
    // run fails its case.
    if (end == std::string::npos)
        return {};
    const std::size_t start = text.find_last_of('\n', end);
    // With no line break before end, start is npos and start + 1 wraps to 0, so the length is end
    // + 1 and the line begins at 0. In the example above start is 1, and the three characters from
    // 2 on are taken.
    const std::string line = text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
    // The search for the first non-blank cannot fail here: the line ends with the non-blank
    // character found at end.
    return line.substr(line.find_first_not_of(" \t"));
}

// Googletest makes a new fixture for each test, so each starts with its own folder, input files
// and chain counter. Within one test, the runs share them.
class RunEndings : public ::testing::Test {
protected:
    // Of the three SVF files, wrong.svf plays through but fails its compare: it expects ...EFA
    // where the board answers ...EFB, and under the full mask the one differing bit (A is 1010, B
    // is 1011) is enough.
    void SetUp() override
    {
        fs::create_directories(folder.File("run"));
        // The XDG rules want the runtime folder open to its owner alone; this sets mode 0700
        // whatever the umask left at creation.
        fs::permissions(folder.File("run"), fs::perms::owner_all);
        // The svfstepper case names no cable in its arguments, as the tarkon and kestrad board
        // runs do, so the simulated one is set here.
        shelltest::WriteText(folder.File("config/tarkon/SvfStepper.ini"),
                             "[Port and Cable Setting]\r\nCable=SIM\r\n");
        // No TDO is given, so nothing is compared; the converter cases use this file as the input
        // that is in order.
        shelltest::WriteText(folder.File("good.svf"), "STATE RESET;\nSIR 8 TDI (01);\nSDR 32 TDI (00000000);\n");
        // The example board answers U3's IDCODE 3C7E2EFB.
        shelltest::WriteText(folder.File("wrong.svf"), "STATE RESET;\nSIR 8 TDI (01);\n"
                                                       "SDR 32 TDI (00000000) TDO (3C7E2EFA) MASK (FFFFFFFF);\n");
        // The parenthesis is left open, so the semicolon does not end the statement and svf2stp
        // reports that the file ends inside it.
        shelltest::WriteText(folder.File("broken.svf"), "SDR 32 TDI (0000;\n");
    }

    // A copy of an example chain with U3's data file named where it lies, its
    // operation and the continue-on-error option.
    std::string Chain(const std::string& example, const std::string& operation, bool continueOnError)
    {
        std::string text = shelltest::ReadText(kSource + "/examples/" + example);
        // The copy lies in the test folder, where the example's relative name would find no
        // u3.jed, so the full path takes its place.
        Swap(text, "<File>u3.jed</File>", "<File>" + kSource + "/examples/u3.jed</File>");
        Swap(text, "<Operation>Erase,Program,Verify</Operation>", "<Operation>" + operation + "</Operation>");
        // The option goes in just before the closing tag, by replacing the tag with the option and
        // the tag again. It is written out for false too, so a case does not lean on a default.
        Swap(text, "</ProjectOptions>",
             std::string("\t\t<ContinueOnError value=\"") + (continueOnError ? "TRUE" : "FALSE") +
                 "\"/>\n\t</ProjectOptions>");
        // The counter keeps copies of one example apart: the first two chains of the table become
        // chain_1.xcf and chain_2.xcf.
        const std::string path =
            folder.File(fs::path(example).stem().string() + "_" + std::to_string(++m_chains) + ".xcf");
        shelltest::WriteText(path, text);
        return path;
    }

    // The flash example with every flash operation set to operation.
    std::string FlashChain(const std::string& operation, bool continueOnError)
    {
        std::string text = shelltest::ReadText(kSource + "/examples/flash.xcf");
        Swap(text, "<File>flash.mcs</File>", "<File>" + kSource + "/examples/flash.mcs</File>");
        const std::string all = "SPI Flash Erase,Program,Verify";
        // The search goes on behind the text just put in. Some callers pass the very words that
        // are searched for, and starting again at the same place would then find them for ever.
        for (std::size_t at = text.find(all); at != std::string::npos; at = text.find(all, at + operation.size()))
            text.replace(at, all.size(), operation);
        Swap(text, "</ProjectOptions>",
             std::string("\t\t<ContinueOnError value=\"") + (continueOnError ? "TRUE" : "FALSE") +
                 "\"/>\n\t</ProjectOptions>");
        // The counter is shared with Chain, so the numbers run on across both kinds: after three
        // chains the first flash copy is flash_4.xcf.
        const std::string path = folder.File("flash_" + std::to_string(++m_chains) + ".xcf");
        shelltest::WriteText(path, text);
        return path;
    }

    // Replaces the first occurrence only. The old text must be there: otherwise find gives npos
    // and replace throws std::out_of_range, so an example whose wording has changed fails the test
    // instead of running unaltered.
    static void Swap(std::string& text, const std::string& old, const std::string& now)
    {
        text.replace(text.find(old), old.size(), now);
    }

    shelltest::TempFolder folder{"runendings"};

private:
    // Counts up before use, in Chain and FlashChain alike, so the first file made gets number 1.
    int m_chains = 0;
};

// One table drives all the programs. Where a failing verify is run both with and without
// continue-on-error, the code is -11 both times; for the flash only the last line differs.
TEST_F(RunEndings, EveryProgramEndsByTheFailuresItMet)
{
    const std::string kestradBoard = "TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad.json";
    // Lies under the XDG_STATE_HOME that the loop below hands to each run; the two must agree, or
    // the case would read a log from the wrong place.
    const std::string svfLog = folder.File("state/tarkon/SvfStepper.log");
    // Its flash is blank.
    const std::string spiFlashBoard = "TARKON_SIM_BOARD=" + kSource + "/sim/boards/spiflash.json";
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        // Settings for this case alone; the loop adds the folders common to all.
        std::vector<std::string> env;
        std::string said;    // the last line of the output, or of the log below
        std::string logFile; // where the run's last line goes, when not to the output
        int code;
    };
    const std::string unsuccessful = "Operation: Unsuccessful.";
    // Named once because it stands both in the arguments and in the message that must repeat the
    // path as given.
    const std::string svf2stpIn = folder.File("broken.svf");
    // The whole table is built before the first program starts, so the chain files exist by then.
    // The cases for an output that cannot be written point into a folder "missing", which is not
    // created; the converters' good input leaves the output as the only cause of failure.
    const std::vector<Case> cases = {
        {"tarkonPasses",
         {kBin + "/tarkon", "-if", Chain("chain.xcf", "Erase,Program,Verify", false), "-ct", "sim", "-o"},
         {},
         "Operation: Successful.",
         "",
         0},
        {"tarkonVerifyFails",
         {kBin + "/tarkon", "-if", Chain("chain.xcf", "Verify Only", false), "-ct", "sim", "-o"},
         {},
         unsuccessful,
         "",
         -11},
        {"tarkonVerifyPassedOver",
         {kBin + "/tarkon", "-if", Chain("chain.xcf", "Verify Only", true), "-ct", "sim", "-o"},
         {},
         unsuccessful,
         "",
         -11},
        {"tarkonOutputNotWritten",
         {kBin + "/tarkon", "-if", kSource + "/examples/chain.xcf", "-oft", "-svf", "-of",
          folder.File("missing/chain.svf")},
         {},
         "tarkon: Output File Error. (exit code -10)",
         "",
         -10},
        {"tarkonFlashVerifyFails",
         {kBin + "/tarkon", "-if", FlashChain("SPI Flash Verify Only", false), "-ct", "sim", "-o"},
         {spiFlashBoard},
         unsuccessful,
         "",
         -11},
        {"tarkonFlashVerifyPassedOver",
         {kBin + "/tarkon", "-if", FlashChain("SPI Flash Verify Only", true), "-ct", "sim", "-o"},
         {spiFlashBoard},
         "There are errors (see log file for more details).",
         "",
         -11},
        // A stored operation the flash does not offer runs nothing: no success.
        {"tarkonFlashOperationNotOffered",
         {kBin + "/tarkon", "-if", FlashChain("SPI Flash Verify", false), "-ct", "sim", "-o"},
         {spiFlashBoard},
         unsuccessful,
         "",
         -11},
        {"tarkonFlashPassesPassingOverNothing",
         {kBin + "/tarkon", "-if", FlashChain("SPI Flash Erase,Program,Verify", true), "-ct", "sim", "-o"},
         {spiFlashBoard},
         "Operation: Successful.",
         "",
         0},
        {"kestradPasses",
         {kBin + "/kestrad", "-infile", Chain("kestrad.xcf", "Erase,Program,Verify", false), "-cabletype", "SIM",
          "-o"},
         {kestradBoard},
         "Operation: Successful.",
         "",
         0},
        {"kestradVerifyFails",
         {kBin + "/kestrad", "-infile", Chain("kestrad.xcf", "Verify Only", false), "-cabletype", "SIM", "-o"},
         {kestradBoard},
         "kestrad: Verification Failed. (exit code -11; details in " + folder.File("state/tarkon/Kestrad.log") + ")",
         "",
         -11},
        {"kestradVerifyPassedOver",
         {kBin + "/kestrad", "-infile", Chain("kestrad.xcf", "Verify Only", true), "-cabletype", "SIM", "-o"},
         {kestradBoard},
         "kestrad: Verification Failed. (exit code -11; details in " + folder.File("state/tarkon/Kestrad.log") + ")",
         "",
         -11},
        {"svfstepperCompareFails",
         {kBin + "/svfstepper", folder.File("wrong.svf"), "/h"},
         {},
         "Processing Error (Check the log file for further details)",
         svfLog,
         -1},
        {"svf2stpWrites",
         {kBin + "/svf2stp", "-if", folder.File("good.svf"), "-of", folder.File("good.stp")},
         {},
         "svf2stp: " + folder.File("good.stp") + " written.",
         "",
         0},
        {"svf2stpInputFails",
         {kBin + "/svf2stp", "-if", svf2stpIn, "-of", folder.File("broken.stp")},
         {},
         "svf2stp: " + svf2stpIn + ": line 1: The file ends inside a statement.",
         "",
         3},
        {"svf2stpOutputNotWritten",
         {kBin + "/svf2stp", "-if", folder.File("good.svf"), "-of", folder.File("missing/good.stp")},
         {},
         "svf2stp: " + folder.File("good.svf") + ": cannot create a file in the directory of \"" +
             folder.File("missing/good.stp") + "\": No such file or directory",
         "",
         4},
        {"svf2tkeWrites",
         {kBin + "/svf2tke12", "-infile", folder.File("good.svf"), "-outfile", folder.File("good.tke")},
         {},
         "+=======+",
         "",
         0},
        {"svf2tkeInputFails",
         {kBin + "/svf2tke12", "-infile", folder.File("broken.svf"), "-outfile", folder.File("broken.tke")},
         {},
         "+-------+",
         "",
         -18},
        {"svf2tkeOutputNotWritten",
         {kBin + "/svf2tke12", "-infile", folder.File("good.svf"), "-outfile", folder.File("missing/good.tke")},
         {},
         "Error: unable to write to output file " + folder.File("missing/good.tke"),
         "",
         -9},
    };
    // Numbers the runs, run1, run2 and so on, since they share one folder.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = c.env;
        env.push_back("XDG_RUNTIME_DIR=" + folder.File("run"));
        env.push_back("XDG_STATE_HOME=" + folder.File("state"));
        const programtest::Started s =
            programtest::Start(folder, c.argv, "run" + std::to_string(++n), env, false, -1, folder.Path());
        const programtest::Ended e = programtest::Wait(s);
        // A run that did not end stops the whole test here, as its code and output would mean
        // nothing; the later checks are EXPECTs, so one failing case does not keep the next from
        // running.
        ASSERT_TRUE(e.ended);
        const std::string out = shelltest::ReadText(s.outPath);
        // Only the svfstepper case names a log; for the others the last line is sought in the
        // output itself.
        const std::string text = c.logFile.empty() ? out : shelltest::ReadText(c.logFile);
        EXPECT_EQ(e.code, c.code) << out;
        // The expected words need only be part of the last line, so a case may give a fragment,
        // such as the border that ends the svf2tke12 report.
        EXPECT_NE(LastLine(text).find(c.said), std::string::npos) << "last line: " << LastLine(text) << "\n" << text;
        // A failed run may not claim success anywhere in its output, not just on the last line.
        // This looks at the output even where the last line came from a log.
        if (c.code != 0) {
            EXPECT_EQ(out.find("Operation: Successful."), std::string::npos) << out;
            EXPECT_EQ(out.find("PASS!"), std::string::npos) << out;
        }
    }
}

// Continue-on-error passes over what fails; the flash's status polls are
// not failures but waits, and go on until the flash is ready: the flash
// holds the image as a run without the option leaves it.
TEST_F(RunEndings, UnderContinueOnErrorTheFlashIsWrittenWhole)
{
    // Index 0 holds the flash after the run without the option, index 1 after the run with it.
    std::string memory[2];
    for (int coe = 0; coe < 2; ++coe) {
        SCOPED_TRACE(coe);
        // Each run dumps the board to its own file, so the second cannot be judged by what the
        // first left behind.
        const std::string dump = folder.File("flash" + std::to_string(coe) + ".json");
        const programtest::Started s = programtest::Start(
            folder, {kBin + "/tarkon", "-if", FlashChain("SPI Flash Erase,Program,Verify", coe == 1), "-ct", "sim", "-o"},
            "flash" + std::to_string(coe),
            {"TARKON_SIM_BOARD=" + kSource + "/sim/boards/spiflash.json", "TARKON_SIM_DUMP=" + dump,
             "XDG_RUNTIME_DIR=" + folder.File("run"), "XDG_STATE_HOME=" + folder.File("state")},
            false, -1, folder.Path());
        // Wait comes before the dump is read, so the program has ended by then; a failed run stops
        // the test before its dump is parsed.
        ASSERT_EQ(programtest::Wait(s).code, 0) << shelltest::ReadText(s.outPath);
        const nlohmann::json board = nlohmann::json::parse(shelltest::ReadText(dump));
        EXPECT_EQ(board["flashes"][0]["counters"]["ignored"], 0) << "commands sent while the flash was busy";
        memory[coe] = board["flashes"][0]["memory"].get<std::string>();
    }
    // The plain run is the measure, not the image file: this shows that the option changes nothing
    // in the flash, while each run's own verify and exit code 0 speak for the contents.
    EXPECT_EQ(memory[1], memory[0]);
}

} // namespace
