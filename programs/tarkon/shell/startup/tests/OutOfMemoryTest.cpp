// The programs run as a user runs them, in an address space too small for
// what their input asks (a scan of 60 million bits, a BOOLEAN array of 800
// million, a JEDEC note of 60 MB): each ends with its failure code and says
// that memory ran out, never with an abort or a failure it does not name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/tests/MemoryLimit.h"
#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/startup/tests/StaplChainFixture.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

const std::string kBin = TARKON_BIN_DIR;

bool CanLimit()
{
    return !testsupport::kSanitizedBuild && std::filesystem::exists("/usr/bin/prlimit");
}

// One SIR and one SDR of 60 million TDI bits (15 MB of hex digits).
std::string BigScanSvf()
{
    std::string svf = "STATE RESET;\nSTATE IDLE;\nSIR 8 TDI (FF);\nSDR 60000000 TDI (";
    svf.append(15000000, 'A');
    return svf + ");\n";
}

struct Ran {
    programtest::Ended ended;
    std::string output;
};

Ran RunLimited(const shelltest::TempFolder& folder, long kib, std::vector<std::string> args, const std::string& tag,
               std::vector<std::string> env = {})
{
    std::vector<std::string> argv = {"/usr/bin/prlimit", "--as=" + std::to_string(kib * 1024), "--"};
    argv.insert(argv.end(), args.begin(), args.end());
    env.push_back("XDG_STATE_HOME=" + folder.File("state"));
    const programtest::Started s = programtest::Start(folder, argv, tag, env);
    Ran r;
    r.ended = programtest::Wait(s);
    r.output = shelltest::ReadText(s.outPath);
    return r;
}

TEST(OutOfMemory, EachProgramEndsWithItsFailureAndSaysMemoryRanOut)
{
    if (!CanLimit())
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit, or no prlimit";
    shelltest::TempFolder folder("oom_table");
    const std::string svf = folder.File("big.svf");
    shelltest::WriteText(svf, BigScanSvf());
    // The example's STAPL device, its program declaring 100 MB of BOOLEANs.
    const std::string chain = folder.File("stapl.xcf");
    shelltest::WriteText(chain, stapltest::StaplChain(shelltest::ReadText(programtest::kSource + "/examples/chain.xcf")));
    shelltest::WriteText(folder.File("u3.stp"), "ACTION PROGRAM \"Program U3\" = P;\nPROCEDURE P;\n"
                                                "BOOLEAN A[800000000];\nEXIT 0;\nENDPROC;\n");
    std::string jedec = shelltest::ReadText(programtest::kSource + "/examples/u3.jed");
    jedec.insert(jedec.find('*') + 1, "\r\nN " + std::string(60000000, 'x') + "*");
    const std::string jed = folder.File("big.jed");
    shelltest::WriteText(jed, jedec);
    // The programmer unit's example project on that file.
    std::string unit = shelltest::ReadText(programtest::kSource + "/examples/kestrad.xcf");
    unit.replace(unit.find("<File>u3.jed</File>"), 19, "<File>" + jed + "</File>");
    const std::string unitChain = folder.File("unit.xcf");
    shelltest::WriteText(unitChain, unit);
    const std::string unitBoard = "TARKON_SIM_BOARD=" + programtest::kSource + "/sim/boards/kestrad.json";
    shelltest::WriteText(folder.File("config/tarkon/SvfStepper.ini"), "[Port and Cable Setting]\r\nCable=SIM\r\n");

    struct Case {
        const char* name;
        long kib;
        std::vector<std::string> args;
        int code;
        std::string says;   // in the output, or in the log when one is named
        std::string log;    // "" for the output
        std::string absent; // an output that must not be there ("" for none)
        std::vector<std::string> env = {};
    } cases[] = {
        {"svf2tke12", 36 << 10, {kBin + "/svf2tke12", "-if", svf, "-of", folder.File("a.tke")}, -1,
         "Out of Memory!", "", folder.File("a.tke")},
        // Below what svf2tke9 needs for this file (about 35 MiB).
        {"svf2tke9", 28 << 10, {kBin + "/svf2tke9", svf, "-o", folder.File("b.tke")}, 1, "Out of Memory!", "",
         folder.File("b.tke")},
        {"tarkon's STAPL play", 109000, {programtest::kTarkon, "-infile", chain, "-cabletype", "SIM", "-o"}, -11,
         "Error on line 3: out of memory", "", ""},
        // Too little room to hold the file, and room for it but not its work.
        {"fusehex reading", 40 << 10, {kBin + "/fusehex", jed, "-of", folder.File("c.bin")}, -3,
         "Out of memory: the input file cannot be held:", "", folder.File("c.bin")},
        {"fusehex", 110 << 10, {kBin + "/fusehex", jed, "-of", folder.File("c.bin")}, -3,
         "fusehex: Out of memory: the run stops.", "", folder.File("c.bin")},
        {"svfstepper's hidden run", 100 << 10, {kBin + "/svfstepper", svf, "/h"}, -1, "OUT OF MEMORY.",
         folder.File("state/tarkon/SvfStepper.log"), ""},
        // Room for the programs, not for the JEDEC file: no invalid file.
        {"kestrad reading the JEDEC file", 160 << 10, {kBin + "/kestrad", "-infile", unitChain, "-cabletype", "SIM", "-o"},
         -11, "Out of memory: JEDEC file " + jed + " cannot be held.", "", "", {unitBoard}},
        {"promwright reading the JEDEC file", 160 << 10,
         {kBin + "/promwright", "-infile", jed, "-outfiletype", "-svf", "-outfile", folder.File("d.svf")}, -24,
         "Out of memory: JEDEC file " + jed + " cannot be held.", "", folder.File("d.svf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran r = RunLimited(folder, c.kib, c.args, "run", c.env);
        ASSERT_TRUE(r.ended.ended) << "signal " << r.ended.signal << "\n" << r.output;
        EXPECT_EQ(r.output.find("terminate called"), std::string::npos) << r.output;
        EXPECT_EQ(r.ended.code, c.code) << r.output;
        const std::string told = c.log.empty() ? r.output : shelltest::ReadText(c.log);
        EXPECT_NE(told.find(c.says), std::string::npos) << told;
        EXPECT_EQ(told.find("invalid"), std::string::npos) << told;
        if (!c.absent.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.absent));
        }
    }
}

// Where the memory runs out on the way to the port (the pin-write queue),
// the scans that capture nothing do not notice: whatever the limit, a hidden
// run that lost pin writes ends with its failure and the cable's words, and
// one that ends 0 lost none.
TEST(OutOfMemory, AHiddenSvfStepperRunThatLostPinWritesFails)
{
    if (!CanLimit())
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit, or no prlimit";
    shelltest::TempFolder folder("oom_queue");
    const std::string svf = folder.File("big.svf");
    shelltest::WriteText(svf, BigScanSvf());
    shelltest::WriteText(folder.File("config/tarkon/SvfStepper.ini"), "[Port and Cable Setting]\r\nCable=SIM\r\n");
    const std::string logPath = folder.File("state/tarkon/SvfStepper.log");
    int lost = 0;
    for (long mib = 114; mib <= 128; mib += 2) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        std::filesystem::remove(logPath);
        const Ran r = RunLimited(folder, mib << 10, {kBin + "/svfstepper", svf, "/h"}, "run");
        ASSERT_TRUE(r.ended.ended) << "signal " << r.ended.signal << "\n" << r.output;
        const std::string log = shelltest::ReadText(logPath);
        const bool lostWrites = log.find("could not take a pin write") != std::string::npos;
        lost += lostWrites ? 1 : 0;
        if (lostWrites || r.ended.code != 0) {
            EXPECT_EQ(r.ended.code, -1) << log;
            EXPECT_NE(log.find("Processing Error"), std::string::npos) << log;
        }
        EXPECT_EQ(r.output.find("terminate called"), std::string::npos) << r.output;
    }
    // The limits above reach the queue on this build; say so where they no
    // longer do, so that the test is moved rather than passing on nothing.
    if (lost == 0)
        GTEST_SKIP() << "no limit from 114 to 128 MiB ran out of memory in the pin-write queue";
}

} // namespace
