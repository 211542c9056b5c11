// The SVF syntax checker against OpenOCD's SVF parser (svf -nil on the dummy
// adapter). Where the two disagree on a file, the case says which of them
// the SVF specification bears out.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AlgorithmTestUtil.h"
#include "algorithm/SvfLint.h"
#include "algorithm/tests/SvfCheck.h"
#include "sim/tests/OpenOcdHarness.h"

namespace fs = std::filesystem;

namespace {

// OpenOCD's verdict on an SVF file: true when its parser takes every
// command. TDO mismatches are no parse errors (the dummy adapter shifts
// nothing real), so they are ignored.
bool OpenOcdAccepts(const std::string& openocd, const std::string& svf, std::string& output)
{
    simtest::Child child;
    // The -c commands run in the order given: the adapter, its speed, the transport and a single
    // tap with an 8-bit instruction register are set up before init, and the file is read after
    // it. The path goes unquoted into a Tcl command, so it must hold no blank or other character
    // that Tcl treats specially. When the process does not start, the verdict is false and output
    // stays as the caller left it.
    if (!child.Start({openocd, "-c", "adapter driver dummy", "-c", "adapter speed 1000", "-c",
                      "transport select jtag", "-c", "jtag newtap x tap -irlen 8", "-c", "init", "-c",
                      "svf -nil -quiet -ignore_error " + svf, "-c", "shutdown"}))
        return false;
    const int rc = child.Wait(std::chrono::seconds(30));
    output = child.Output();
    // Both signs must be good, an exit code of 0 and no failure message in the output; either one
    // alone turns the verdict to false.
    return rc == 0 && output.find("svf file programmed failed") == std::string::npos;
}

// Both belongs to the cases on which the two verdicts agree; the other values name the side the
// specification supports where they differ.
enum class Right { Both, Checker, OpenOcd };

// The two flags record what each tool answers, mistaken answers included, so a change in either
// tool's verdict fails its row and the row has to be judged anew.
struct Case {
    const char* svf;
    bool checkerPasses;
    bool openOcdPasses;
    Right right;
    // Empty when right is Both and filled otherwise; the test that walks the table holds each row
    // to this.
    const char* why;   // by the SVF specification, where the two disagree
};

const char* const kExtension =
    "not SVF: an extension of the suite's own SVF writer, which the suite's players read";

// Each row is written to a file of its own, so nothing a statement sets carries over to the next
// row. The rows stand in three groups: those on which both tools agree, those where the checker is
// right, and those where OpenOCD is right. A new row goes into the group that fits its right
// value.
const Case kCases[] = {
    {"SDR 8 TDI(FF);", true, true, Right::Both, ""},
    {"sdr 8 tdi (ff);", true, true, Right::Both, ""},
    {"SDR 6 TDI(03F);", true, true, Right::Both, ""},
    {"SDR 8 TDI(F);", true, true, Right::Both, ""},
    {"SDR 12 TDI(1E5);", true, true, Right::Both, ""},
    {"STATE IDLE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;", true, true, Right::Both, ""},
    {"STATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;", true, true, Right::Both, ""},
    {"ENDIR IRPAUSE;\nSIR 8 TDI(ED);\nSTATE IREXIT2 IRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;", true, true,
     Right::Both, ""},
    {"STATE IRPAUSE;\nSTATE RESET RESET IDLE;", true, true, Right::Both, ""},
    {"RUNTEST 1E-3 SEC;", true, true, Right::Both, ""},
    {"FREQUENCY 1000000 hz;", true, true, Right::Both, ""},
    {"SDR 8 TDI(FFF);", false, false, Right::Both, ""},
    {"SDR 8 TDI(1.5);", false, false, Right::Both, ""},
    {"lsdr 8 tdi(ff);", false, false, Right::Both, ""},
    {"LOOP 3;", false, false, Right::Both, ""},
    {"SIR 8 READ(00);", false, false, Right::Both, ""},
    {"SDR 8 RMASK(FF);", false, false, Right::Both, ""},
    {"STATE DRSELECT;", false, false, Right::Both, ""},
    {"RUNTEST DRSHIFT 10 TCK;", false, false, Right::Both, ""},
    {"RUNTEST 10 TCK ENDSTATE DRCAPTURE;", false, false, Right::Both, ""},
    {"RUNTEST 1 SEC 100 TCK;", false, false, Right::Both, ""},
    {"FREQUENCY 1E6 MHZ;", false, false, Right::Both, ""},
    {"TRST X;", false, false, Right::Both, ""},
    {"ENDDR DRSHIFT;", false, false, Right::Both, ""},
    {"SDR 8 TDI(FF) - ;", false, false, Right::Both, ""},
    {"TRST ABSENT;\nSDR 8 TDI(0);\nTRST OFF;", false, false, Right::Both, ""},

    {"SDR 8 TDI(FF) TDI(00);", false, true, Right::Checker,
     "a scan gives each of its fields once; with two TDI strings its data is ambiguous"},
    {"SDR 8x TDI(FF);", false, true, Right::Checker, "a length is a decimal integer"},
    {"FREQUENCY 1E6 HZ;\nRUNTEST 1000 TCK 1E-3 SEC MAXIMUM 5E-4 SEC;", false, true, Right::Checker,
     "MAXIMUM bounds the time from above, so it cannot be below the minimum time"},
    {"FREQUENCY 1E6 HZ;\nRUNTEST 2000 TCK 1E-3 SEC MAXIMUM 1E-3 SEC;", false, true, Right::Checker,
     "2000 clocks at 1 MHz take 2 ms, more than the 1 ms maximum"},
    {"FREQUENCY 0 HZ;", false, true, Right::Checker, "a frequency is a positive number of hertz"},
    {"SDR 8 TDI(0);\nTRST ABSENT;", false, true, Right::Checker,
     "TRST ABSENT comes before any scan, state, PIO or RUNTEST statement"},
    {"PIO (HLUDXZ);", true, false, Right::Checker, "PIO is an SVF statement; OpenOCD does not implement it"},
    {"PIOMAP (IN a OUT b);", true, false, Right::Checker,
     "PIOMAP is an SVF statement; OpenOCD does not implement it"},

    {"SDR 5 TDI(001F);", false, true, Right::OpenOcd,
     "the value 1F fits in 5 bits: leading zero digits carry no data"},
    {"HDR 0 TDO(0);", false, true, Right::OpenOcd, "a zero value fits a length of 0"},
    {"RUNTEST DRCAPTURE 10 TCK;", true, false, Right::OpenOcd,
     "the run state is a stable state; the checker takes DRCAPTURE for the suite's own writer"},
    {"LCOUNT 5;", true, false, Right::OpenOcd, kExtension},
    {"QOREN ON;", true, false, Right::OpenOcd, kExtension},
    {"SDR 8 TDI(FF) DMASK(0F);", true, false, Right::OpenOcd, kExtension},
    {"SDR 8 TDI(0) READ(00) RMASK(FF) CRC(1) CMASK(0F);", true, false, Right::OpenOcd, kExtension},
    {"LOOP 3 ;\nSIR 8 TDI(00);\nENDLOOP ;", true, false, Right::OpenOcd, kExtension},
    {"QOREN HIGH;", true, false, Right::OpenOcd, kExtension},
    {"UHDR 4;", true, false, Right::OpenOcd, kExtension},
    {"SDR 8 TDI(00) TDO(5A) CMASK(0F);", true, false, Right::OpenOcd, kExtension},
    {"SOURCE \"PROMFILE\" \"prom_file_name\" ;", true, false, Right::OpenOcd, kExtension},
};

// SetUp finds the program and makes a scratch directory for the case files, and TearDown removes
// it. Without an installed openocd the tests are reported as skipped, not as failed.
class SvfLintOpenOcdTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_openocd = svftest::OpenOcd();
        if (m_openocd.empty())
            GTEST_SKIP() << "openocd is not installed";
        // The process id keeps test processes that run at the same time out of each other's
        // directory. Tests within one process use the same name one after the other.
        m_dir = fs::temp_directory_path() / ("svflint_openocd_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // With an error code remove_all reports a failure there instead of throwing, so a
        // directory that cannot be deleted does not fail the test. TearDown also runs after a skip
        // in SetUp, when m_dir is still empty.
        std::error_code ec;
        if (!m_dir.empty())
            fs::remove_all(m_dir, ec);
    }

    std::string m_openocd;
    fs::path m_dir;
};

} // namespace

TEST_F(SvfLintOpenOcdTest, VerdictsOnEachCaseAndWhichIsRight)
{
    int n = 0;
    for (const Case& c : kCases) {
        // OpenOCD runs a command only once its line has ended.
        const std::string file = (m_dir / ("case" + std::to_string(++n) + ".svf")).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before either tool opens it.
        std::ofstream(file, std::ios::binary) << c.svf << "\n";
        svflint::Finding f;
        const bool checker = svflint::CheckFile(file, &f) == 0;
        std::string output;
        const bool openocd = OpenOcdAccepts(m_openocd, file, output);
        // EXPECT lets the loop go on after a wrong row, and the tool's own message is printed to
        // show why it judged as it did.
        EXPECT_EQ(checker, c.checkerPasses) << c.svf << "\n" << f.message;
        EXPECT_EQ(openocd, c.openOcdPasses) << c.svf << "\n" << output;
        // A case the two judge alike needs no arbiter; one they judge apart says who is right.
        EXPECT_EQ(c.checkerPasses == c.openOcdPasses, c.right == Right::Both) << c.svf;
        // This check reads only the table, not the tools' answers. For SDR 8x the flags are false
        // and true, so right must not be Both and why must give a reason.
        EXPECT_EQ(std::string(c.why).empty(), c.right == Right::Both) << c.svf;
    }
}

TEST_F(SvfLintOpenOcdTest, RealAndProjectFilesPassBoth)
{
    const std::vector<std::string> files = algotest::KnownGoodSvfFiles();
    // Neither tool may refuse any of these files. With an empty list there is nothing to check and
    // the test passes.
    for (const std::string& file : files) {
        svflint::Finding f;
        EXPECT_EQ(svflint::CheckFile(file, &f), 0) << file << ": " << f.message;
        std::string output;
        EXPECT_TRUE(OpenOcdAccepts(m_openocd, file, output)) << file << "\n" << output;
    }
}
