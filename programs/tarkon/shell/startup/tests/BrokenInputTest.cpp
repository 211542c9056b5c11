// Broken chain files and instruction lengths through the tarkon program as
// users start it: each refused with the reader's message and its line, a
// non-zero code, and no output written. In the normal build every run has
// a 256 MB address space, so a small file that would cost gigabytes ends
// with an error rather than a kill.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "base/tests/MemoryLimit.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

const std::string kSource = TARKON_SOURCE_DIR;


// The sanitizers reserve far more address space than the limit allows.
std::vector<std::string> Limited(const std::vector<std::string>& args)
{
    std::vector<std::string> argv;
    if (!testsupport::kSanitizedBuild && std::filesystem::exists("/usr/bin/prlimit"))
        argv = {"/usr/bin/prlimit", "--as=" + std::to_string(testsupport::kSmallInputAddressSpace), "--"};
    argv.push_back(programtest::kTarkon);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

struct Outcome {
    bool ended = false;
    int code = 0;
    std::string output;
};

Outcome RunTarkon(const shelltest::TempFolder& folder, const std::vector<std::string>& args)
{
    const programtest::Started s = programtest::Start(folder, Limited(args), "run");
    const programtest::Ended e = programtest::Wait(s);
    return {e.ended, e.code, shelltest::ReadText(s.outPath)};
}

// The text with its first `from` replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// An example chain file to be written elsewhere: its data files named
// where the example keeps them.
std::string ExampleChain(const std::string& name)
{
    std::string text = shelltest::ReadText(kSource + "/examples/" + name);
    const std::string open = "<File>";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        if (text.compare(at + open.size(), 1, "/") != 0)
            text.insert(at + open.size(), kSource + "/examples/");
    }
    return text;
}

int LineOf(const std::string& text, const std::string& what)
{
    const std::size_t at = text.find(what);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Programming on the simulated board, SVF and TKE output.
struct Output {
    const char* what;
    std::vector<std::string> args;   // after the chain file; "OUT" stands for the output path
    int code;
    const char* out;                 // the output's name
};

std::vector<std::string> Arguments(const std::string& chain, const Output& o, const std::string& out)
{
    std::vector<std::string> args = {"-infile", chain};
    for (const std::string& a : o.args)
        args.push_back(a == "OUT" ? out : a);
    args.push_back("-o");
    return args;
}

TEST(BrokenInput, ABrokenChainFileIsRefusedWithItsLineAndNothingIsWritten)
{
    const std::string example = ExampleChain("chain.xcf");
    struct Case {
        const char* what;
        std::string from, to;
        std::string message;
    };
    const Case cases[] = {
        {"control character 0x01", "<Ref>U2", "<Ref>U\x01" "2", "the control character 0x01"},
        {"control character 0x0B", "<Ref>U3", "<Ref>U\x0b" "3", "the control character 0x0B"},
        {"DOCTYPE without its end", "\"QorXCF.dtd\" >", "\"QorXCF.dtd\"", "DOCTYPE"},
        {"a second device at Pos 1", "<Pos>2</Pos>", "<Pos>1</Pos>", "stand at the same Pos"},
        {"Pos beyond 16 bits", "<Pos>2</Pos>", "<Pos>99999999999999999999</Pos>", "device position from 0 to 65535"},
        {"IDCode of no hexadecimal digit", "0x2B6D1EFB", "0xZZZZ", "not a hexadecimal number"},
    };
    const Output outputs[] = {
        {"programming", {"-cabletype", "sim"}, -9, "chain.svf"},   // nor any file
        {"SVF", {"-outfiletype", "-svf", "-outfile", "OUT"}, -17, "chain.svf"},
        {"TKE", {"-outfiletype", "-tke8", "-outfile", "OUT"}, -18, "chain.tke"},
    };
    for (const Case& c : cases) {
        shelltest::TempFolder folder("broken");
        const std::string text = Replaced(example, c.from, c.to);
        // The DOCTYPE's end is looked for on the line after it.
        const int line = LineOf(example, c.from) + (std::string(c.what).rfind("DOCTYPE", 0) == 0 ? 1 : 0);
        const std::string chain = folder.File("chain.xcf");
        shelltest::WriteText(chain, text);
        for (const Output& o : outputs) {
            const std::string out = folder.File(o.out);
            const Outcome r = RunTarkon(folder, Arguments(chain, o, out));
            ASSERT_TRUE(r.ended) << c.what << ", " << o.what;
            EXPECT_EQ(r.code, o.code) << c.what << ", " << o.what << "\n" << r.output;
            EXPECT_NE(r.output.find("is invalid."), std::string::npos) << c.what << ", " << o.what << "\n" << r.output;
            EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ", " << o.what << "\n" << r.output;
            // "line N: ..." from the XML parse, "(file, line N)" from the reader.
            const std::string at = "line " + std::to_string(line);
            EXPECT_TRUE(r.output.find(at + ":") != std::string::npos || r.output.find(at + ")") != std::string::npos)
                << c.what << ", " << o.what << "\n" << r.output;
            EXPECT_FALSE(std::filesystem::exists(out)) << c.what << ", " << o.what;
        }
    }
}

TEST(BrokenInput, ARegisterLengthNoDeviceHasIsRefusedBeforeTheCable)
{
    const std::string example = ExampleChain("chain.xcf");
    struct Case {
        const char* length;
        int programmed;        // the code of a programming run
        const char* message;
        std::string from, to;  // the defect (U2's instruction length by default)
    };
    const char* const outOfRange = "Device2 sb16: The instruction register length";
    const std::string u2 = "<InstrLen>8</InstrLen>";
    const auto instrLen = [](const char* n) { return std::string("<InstrLen>") + n + "</InstrLen>"; };
    const Case cases[] = {
        {"0", -2, outOfRange, u2, instrLen("0")},
        {"-8", -2, outOfRange, u2, instrLen("-8")},
        {"100000000", -2, outOfRange, u2, instrLen("100000000")},
        {"2147483647", -2, outOfRange, u2, instrLen("2147483647")},   // a pattern of it would take 2 GB
        // Beyond what the record holds: the reader refuses it, never wraps it to 8.
        {"4294967304", -9, "larger than any device can have", u2, instrLen("4294967304")},
        {"bypass register of 2147483647", -2, "Device1 sb24: The bypass register length 2147483647 is more than",
         "<BScanLen>1</BScanLen>", "<BScanLen>2147483647</BScanLen>"},
    };
    for (const Case& c : cases) {
        shelltest::TempFolder folder("length");
        const std::string chain = folder.File("chain.xcf");
        shelltest::WriteText(chain, Replaced(example, c.from, c.to));
        const Outcome programmed = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"});
        ASSERT_TRUE(programmed.ended) << c.length;
        EXPECT_EQ(programmed.code, c.programmed) << c.length << "\n" << programmed.output;
        EXPECT_NE(programmed.output.find(c.message), std::string::npos) << c.length << "\n" << programmed.output;

        const std::string svf = folder.File("chain.svf");
        const Outcome generated = RunTarkon(folder, {"-infile", chain, "-outfiletype", "-svf", "-outfile", svf, "-o"});
        ASSERT_TRUE(generated.ended) << c.length;
        EXPECT_LT(generated.code, 0) << c.length << "\n" << generated.output;
        EXPECT_NE(generated.output.find(c.message), std::string::npos) << c.length << "\n" << generated.output;
        EXPECT_FALSE(std::filesystem::exists(svf)) << c.length;
    }
}

TEST(BrokenInput, AnSvfFileWhoseInstructionLengthNoDeviceHasIsRefused)
{
    shelltest::TempFolder folder("svflength");
    const std::string file = folder.File("u2.svf");
    // 4294967304 is 8 once it wraps to 32 bits.
    shelltest::WriteText(file, "STATE RESET;\nSIR 4294967304 TDI (03);\n");
    const std::string chain = folder.File("chain.xcf");
    shelltest::WriteText(chain, Replaced(ExampleChain("jtag_svf.xcf"),
                                         kSource + "/examples/u2_usercode.svf", file));
    const std::string svf = folder.File("chain.svf");
    const Outcome r = RunTarkon(folder, {"-infile", chain, "-outfiletype", "-svf", "-outfile", svf, "-o"});
    ASSERT_TRUE(r.ended);
    EXPECT_LT(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("File " + file + ": The Instruction Length is more than 1024 bits!"), std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(svf));
}

// An operation the algorithm does not list ends its device as a step that
// cannot be served: the devices before it still run, the run ends -12, and
// nothing reports a failed verification.
TEST(BrokenInput, AnOperationTheAlgorithmDoesNotListCannotBeServed)
{
    const std::string example = ExampleChain("chain.xcf");
    const std::string unknown =
        Replaced(example, "<Operation>Erase,Program,Verify</Operation>", "<Operation>Frobnicate</Operation>");
    const std::string passedOver = Replaced(unknown, "<Program>SEQUENTIAL</Program>",
                                            "<Program>SEQUENTIAL</Program><ContinueOnError value=\"TRUE\"/>");
    for (const std::string& text : {unknown, passedOver}) {
        shelltest::TempFolder folder("operation");
        const std::string chain = folder.File("chain.xcf");
        shelltest::WriteText(chain, text);
        const Outcome r = RunTarkon(folder, {"-infile", chain, "-cabletype", "sim", "-o"});
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.code, -12) << r.output;
        EXPECT_NE(r.output.find("Device3 sf256: Frobnicate\r\n\r\nThe operation is not in the algorithm's operation list."),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("Process Operation Failed"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Device2 sb16: Bypass\r\n\r\n\tOperation Done."), std::string::npos)
            << r.output;
    }
}

// The example's chain three times over: refused as the view refuses it,
// and never run, whatever the board.
TEST(BrokenInput, AProjectOfThreeChainsIsRefusedAndNotRun)
{
    shelltest::TempFolder folder("three");
    const std::string chain = folder.File("three.xcf");
    shelltest::WriteText(chain, shelltest::RepeatedChainText(ExampleChain("chain.xcf"), 3));
    const Outcome r = RunTarkon(folder, {"-if", chain, "-ct", "sim", "-o"});
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.code, -9) << r.output;
    EXPECT_NE(r.output.find("Support only two(2) chains  in this version."), std::string::npos) << r.output;
    for (const char* ran : {"Operation Done", "Operation: Successful.", "Check configuration setup"})
        EXPECT_EQ(r.output.find(ran), std::string::npos) << ran << "\n" << r.output;
}

} // namespace

namespace {

// An SVF device whose file holds one scan of 60 million TDI bits (15 MB of
// hex digits) in a 106 MB address space: the play runs out of memory and
// the run ends as a failed one, with the reason in the log, never an abort.
TEST(BrokenInput, RunningOutOfMemoryInAPlayEndsTheRunWithItsFailure)
{
    if (testsupport::kSanitizedBuild || !std::filesystem::exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit, or no prlimit";
    shelltest::TempFolder folder("oom");
    std::string svf = "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\nSDR 60000000 TDI (";
    svf.append(15000000, 'A');
    svf += ");\n";
    const std::string big = folder.File("scans.svf");
    shelltest::WriteText(big, svf);
    const std::string chain = folder.File("scans.xcf");
    shelltest::WriteText(chain, Replaced(ExampleChain("jtag_svf.xcf"), kSource + "/examples/u2_usercode.svf", big));
    const std::string log = folder.File("run.log");
    const std::vector<std::string> argv = {"/usr/bin/prlimit", "--as=" + std::to_string(109000 * 1024), "--",
                                           programtest::kTarkon, "-infile", chain, "-cabletype", "SIM", "-o",
                                           "-logfile", log};
    const programtest::Started s = programtest::Start(folder, argv, "run");
    const programtest::Ended e = programtest::Wait(s);
    const std::string out = shelltest::ReadText(s.outPath);
    ASSERT_TRUE(e.ended) << "signal " << e.signal << "\n" << out;
    EXPECT_EQ(out.find("terminate called"), std::string::npos) << out;
    EXPECT_EQ(e.code, -11) << out;
    EXPECT_NE(out.find("Operation: Unsuccessful."), std::string::npos) << out;
    // The reason on screen, the line of the scan in the log.
    EXPECT_NE(out.find("OUT OF MEMORY."), std::string::npos) << out;
    EXPECT_EQ(out.find("fail at line"), std::string::npos) << out;
    EXPECT_NE(shelltest::ReadText(log).find("Out of memory at line 4: the play stops."), std::string::npos) << out;
}

} // namespace
