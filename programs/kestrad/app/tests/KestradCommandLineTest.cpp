// Kestrad's command line: what each option leaves and how each error reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/kestrad/app/KestradCommandLine.h"

namespace {

// Runs Kestrad's command-line parser over a table of word lists, then checks on their own the kept
// spelling of paths and the check of the input file. A row supplies the words after the program
// name; the parameterized test parses them into a fresh options object and compares the return
// code, the error text, the cable and the port. Refusals in the table return -19, while an input
// file that was named but does not exist gives -8 from the separate file check.
struct Case {
    const char* name;
    std::vector<std::string> words;
    int code;
    const char* error; // part of the error text; empty: none
    // Compared in failing rows too, so cable and port state what parsing had stored by the time it
    // stopped: UsbRefusesFtdi keeps USB but leaves the port empty.
    const char* cable;
    const char* port;
};

// A default port appears once another word follows the cable type: "-ct brenvok" at the end leaves
// it empty, while "-ct Brenvok -o" gives 0x0378. In CableTwice the second -ct is that following
// word, so 0x0378 is already set when the repeat is refused.
const Case kCases[] = {
    {"HelpAlone", {"-HELP"}, 0, "", "", ""},
    {"HelpWithOthers", {"-o", "-h"}, -19, "Error: help command cannot appear with any other commands.\n", "", ""},
    {"UpperCaseXcf", {"-if", "/p/Board.XCF"}, 0, "", "", ""},
    {"DldAccepted", {"-infile", "old.dld"}, 0, "", "", ""},
    {"WrongExtension",
     {"-if", "a.jed"},
     -19,
     "Error: input data file a.jed must use the extension *.xcf or *.dld.\nIf the file path includes",
     "",
     ""},
    {"ShortPath", {"-if", "xcf"}, -19, "must use the extension", "", ""},
    {"InputTwice", {"-if", "a.xcf", "-if", "b.xcf"}, -19, "Error:  input data file already specified.\n", "", ""},
    {"InputMissing", {"-if"}, -19, "Error:  input data file not given.\n", "", ""},
    {"BrenvokLastKeepsPortEmpty", {"-ct", "brenvok"}, 0, "", "BRENVOK", ""},
    {"BrenvokThenOption", {"-ct", "Brenvok", "-o"}, 0, "", "BRENVOK", "0x0378"},
    {"UsbThenOption", {"-ct", "usb", "-o"}, 0, "", "USB", "EzUSB-0"},
    {"UsbPortCanonical", {"-ct", "usb", "-pa", "ezusb-3"}, 0, "", "USB", "EzUSB-3"},
    {"UsbRefusesFtdi", {"-ct", "usb", "-pa", "FTUSB-0"}, -19, "Error:  FTUSB-0 is an invalid port address.\n", "USB", ""},
    {"Usb2Refused", {"-ct", "usb2"}, -19, "Error:  usb2 is an invalid cable type.\n", "", ""},
    {"CustomParallelPort", {"-ct", "pelmor", "-pa", "0x1F0"}, 0, "", "PELMOR", "0x1F0"},
    {"PortWithoutPrefix", {"-ct", "brenvok", "-pa", "378"}, -19, "must begin with '0x'.\n", "BRENVOK", ""},
    {"SimCable", {"-ct", "SIM", "-o"}, 0, "", "SIM", "0x0378"},
    {"CableTwice", {"-ct", "sim", "-ct", "sim"}, -19, "Error:  cable type already specified.\n", "SIM", "0x0378"},
    {"LogFileTwice", {"-logfile", "a", "-logfile", "b"}, -19, "Error:  log file already specified.\n", "", ""},
    {"Unknown", {"-turbo"}, -19, "Error: -turbo is a misplaced or unrecognized command.\n", "", ""},
};

class KestradCommandLineCases : public ::testing::TestWithParam<Case> {};

TEST_P(KestradCommandLineCases, LeavesTheOptionsAndTheErrorText)
{
    const Case& c = GetParam();
    std::vector<std::string> args = {"kestrad"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    kestrad::KestradCommandLine line;
    std::string info;
    std::string error;
    // An expected error is searched for as a part of the text, but a row with none needs its own
    // exact comparison, because find("") succeeds at 0 in any string.
    EXPECT_EQ(kestrad::ParseKestradCommandLine(args, line, info, error), c.code) << error;
    if (*c.error)
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else
        EXPECT_EQ(error, "");
    EXPECT_EQ(line.cable, c.cable);
    EXPECT_EQ(line.port, c.port);
}

// The row's name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Words, KestradCommandLineCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KestradCommandLine, KeepsTheInputPathAsTyped)
{
    kestrad::KestradCommandLine line;
    std::string info;
    std::string error;
    // The upper-case extension must pass the check without the stored path being lowered.
    ASSERT_EQ(kestrad::ParseKestradCommandLine({"kestrad", "-if", "/Work/My Board.XCF", "-logfile", "Run.log"}, line,
                                               info, error),
              0);
    EXPECT_EQ(line.inputFile, "/Work/My Board.XCF");
    EXPECT_EQ(line.logFile, "Run.log");
    EXPECT_TRUE(line.inputNamed);
}

TEST(KestradCommandLine, InputCheckTellsMissingFromUnreadable)
{
    std::string error;
    // A default options object has no input named, which is a command-line error (-19) and not a
    // file error.
    EXPECT_EQ(kestrad::CheckInputFile(kestrad::KestradCommandLine{}, error), -19);
    EXPECT_EQ(error, "Error:  missing input data file.\n");
    kestrad::KestradCommandLine line;
    line.inputNamed = true;
    line.inputFile = "/nonexistent/board.xcf";
    // Emptied so that the exact comparison below sees the second call's text alone.
    error.clear();
    EXPECT_EQ(kestrad::CheckInputFile(line, error), -8);
    EXPECT_EQ(error, "Error:  failed to read the input data file /nonexistent/board.xcf\n/nonexistent/board.xcf does not "
                     "exist.\n");
}

} // namespace
