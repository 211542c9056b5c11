/*
 * Runs GenerateFullTKE against fake converters in a scratch directory and checks what it launches,
 * logs and reports. The fixture installs converters for versions 8 to 11, and each test picks a
 * version, plans the exit codes, generates, then reads back the recorded runs. The single stage
 * converts one SVF file; the chain stage builds its arguments from the devices in the project. Log
 * and result are separate texts, and which of them gets a message, and with which line end,
 * depends on the stages asked for and on how a run fails.
 */
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "base/BCString.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "rules/TKEProperties.h"
#include "rules/tests/ConverterTestSupport.h"

namespace {

namespace fs = rulestest::fs;
using Args = std::vector<std::string>;

// Holds the inputs and both output texts as members, so several Generate calls in one test share
// the same properties and project. Tests that loop must reset whatever the previous pass changed.
class GenerationTest : public ::testing::Test {
protected:
    GenerationTest() : install("rules_tke_install")
    {
        for (int v = 8; v <= 11; ++v) {
            const std::string n = std::to_string(v);
            rulestest::InstallFake(install.Path() / "TarkonEmbedded" / ("Version" + n) / ("svf2tke" + n));
        }
        // The space in the file name is deliberate: the path reaches the converter as one argument
        // only if it is quoted on the command line.
        svf = (install.Path() / "in put.svf").string();
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before a test runs.
        std::ofstream(svf) << "RUNTEST 10 TCK;\n";
        props.SetTKEFilename("chain1.tke");
    }

    // A chain of an SVF device and a bypassed device with an instruction length of 8.
    void SvfThenBypass(const char* vendor = nullptr, float mhz = 0.0f)
    {
        // Each call adds another chain to the project, so a caller that loops has to delete the
        // old one first. The file dev.svf is not created by the fixture, and the chain stage
        // succeeds without it.
        XcfChain* chain = project.NewChain();
        XcfChainDev* svfDev = chain->NewDevice();
        svfDev->SetName("JTAG-SVF");
        svfDev->SetOperation("Process SVF");
        svfDev->SetFile("dev.svf");
        if (vendor)
            svfDev->GetDeviceOption()->SetSVFVendor(vendor);
        // A frequency of zero, the default, leaves the -c option off the command line.
        svfDev->GetDeviceOption()->SetTCKFrequency(mhz);
        XcfChainDev* other = chain->NewDevice();
        other->SetName("Part");
        other->SetOperation("Erase,Program,Verify");
        other->GetByPass()->SetInstrLen(8);
    }

    bool Generate(bool single, bool chain)
    {
        // The scratch directory is both the place where converters are looked up and the working
        // directory of the run, so relative names such as chain1.tke resolve there.
        return props.GenerateFullTKE(project, svf.c_str(), install.Path().c_str(), single, chain, log, result);
    }
    std::vector<rulestest::Run> Runs() const { return rulestest::RecordedRuns(install.Path()); }
    std::string Log() const { return log.c_str(); }
    std::string Result() const { return result.c_str(); }

    rulestest::ScratchDir install;
    std::string svf;
    CTKEProperties props;
    XcfProject project;
    BCString log;
    BCString result;
};

TEST_F(GenerationTest, ChainCommandLinesPerVersion)
{
    struct Case {
        const char* version;
        bool loop;
        bool comment;
        bool compress;
        const char* vendor;
        float mhz;
        // The text as logged, with its quotes and double spaces. The args below are what the
        // converter receives once quotes are removed and runs of spaces collapse, so spacing
        // errors show up in this field alone.
        const char* line;
        Args args;
    };
    // Turning compression off adds -f; loop adds -l in the V10 and V11 rows but nothing in the V9
    // row, and -comment appears for V11. Frequencies are cut to whole units: 2.5 gives 2M, 0.5
    // gives 500K, and 0.0004, which is 0.4K, is raised to 1K. Infinity and NaN drop -c altogether.
    const Case cases[] = {
        {"TarkonE V8", false, false, true, nullptr, 0.0f, " \"dev.svf\" 8  -o \"chain1.tke\"", {"dev.svf", "8", "-o", "chain1.tke"}},
        {"TarkonE V9", true, true, false, "XILINX", 10.0f, " -f \"dev.svf\" -v XILINX -c 10M 8  -o \"chain1.tke\"",
         {"-f", "dev.svf", "-v", "XILINX", "-c", "10M", "8", "-o", "chain1.tke"}},
        {"TarkonE V10", false, false, true, nullptr, 0.0f, " -infile \"dev.svf\" -bypass 8 -outfile \"chain1.tke\"",
         {"-infile", "dev.svf", "-bypass", "8", "-outfile", "chain1.tke"}},
        {"TarkonE V10", true, true, false, "ALTERA", 2.5f,
         " -l -f -infile \"dev.svf\" -v ALTERA -c 2M -bypass 8 -outfile \"chain1.tke\"",
         {"-l", "-f", "-infile", "dev.svf", "-v", "ALTERA", "-c", "2M", "-bypass", "8", "-outfile", "chain1.tke"}},
        {"TarkonE V11", true, true, true, "Xilinx", 0.5f,
         " -l -comment  -infile \"dev.svf\" -c 500K -bypass 8 -outfile \"chain1.tke\"",
         {"-l", "-comment", "-infile", "dev.svf", "-c", "500K", "-bypass", "8", "-outfile", "chain1.tke"}},
        {"TarkonE V8", false, false, true, nullptr, 0.0004f, " \"dev.svf\" -c 1K 8  -o \"chain1.tke\"",
         {"dev.svf", "-c", "1K", "8", "-o", "chain1.tke"}},
        // Frequencies out of every integer's range, or no number at all.
        {"TarkonE V8", false, false, true, nullptr, 1e20f,
         " \"dev.svf\" -c 100000002004087734272M 8  -o \"chain1.tke\"",
         {"dev.svf", "-c", "100000002004087734272M", "8", "-o", "chain1.tke"}},
        {"TarkonE V8", false, false, true, nullptr, std::numeric_limits<float>::infinity(),
         " \"dev.svf\" 8  -o \"chain1.tke\"", {"dev.svf", "8", "-o", "chain1.tke"}},
        {"TarkonE V8", false, false, true, nullptr, std::numeric_limits<float>::quiet_NaN(),
         " \"dev.svf\" 8  -o \"chain1.tke\"", {"dev.svf", "8", "-o", "chain1.tke"}},
    };
    for (const Case& c : cases) {
        // Removes the chain of the previous pass, otherwise its devices would join this command
        // line. On the first pass the project has no chain yet.
        project.DeleteChain(0);
        SvfThenBypass(c.vendor, c.mhz);
        props.SetVersion(c.version);
        props.SetLoopTKE(c.loop);
        props.SetComment(c.comment);
        props.SetCompressTKE(c.compress);
        // One planned exit code per expected run. It is set again on each pass, and the count of
        // one below relies on earlier runs not carrying over.
        rulestest::PlanRuns(install.Path(), "0");
        EXPECT_TRUE(Generate(false, true)) << c.line;
        // With one stage, the log holds the command line between line breaks and the outcome goes
        // to the result text alone.
        EXPECT_EQ(Log(), "\r\n" + std::string(c.line) + "\r\n");
        EXPECT_EQ(Result(), "Build chain TKE file chain1.tke is successful.\r\n");
        const auto runs = Runs();
        ASSERT_EQ(runs.size(), 1u) << c.line;
        EXPECT_EQ(runs[0].args, c.args) << c.line;
        EXPECT_EQ(runs[0].cwd, install.Path().string());
        EXPECT_EQ(props.GetOutputFileCount(), 1);
    }
}

TEST_F(GenerationTest, SingleCommandLinesPerVersion)
{
    struct Case {
        const char* version;
        bool loop;
        bool comment;
        bool compress;
        // A std::string rather than a literal, because the expected line contains the scratch path
        // known only at run time.
        std::string line;
        Args args;
    };
    const std::string q = "\"" + svf + "\"";
    // The V8 row sets every switch and still gets none of them on its command line. Here -f is
    // followed by two spaces, unlike in the chain stage of V9, so the two stages need separate
    // expected texts.
    const Case cases[] = {
        {"TarkonE V8", true, true, true, " " + q + " -o \"chain1.tke\"", {svf, "-o", "chain1.tke"}},
        {"TarkonE V9", false, false, false, " -f  " + q + " -o \"chain1.tke\"", {"-f", svf, "-o", "chain1.tke"}},
        {"TarkonE V10", true, true, false, " -l  -f  -infile " + q + " -outfile \"chain1.tke\"",
         {"-l", "-f", "-infile", svf, "-outfile", "chain1.tke"}},
        {"TarkonE V11", false, true, true, " -comment  -infile " + q + " -outfile \"chain1.tke\"",
         {"-comment", "-infile", svf, "-outfile", "chain1.tke"}},
    };
    for (const Case& c : cases) {
        props.SetVersion(c.version);
        props.SetLoopTKE(c.loop);
        props.SetComment(c.comment);
        props.SetCompressTKE(c.compress);
        rulestest::PlanRuns(install.Path(), "0");
        EXPECT_TRUE(Generate(true, false)) << c.line;
        EXPECT_EQ(Log(), "\r\n" + c.line + "\r\n");
        EXPECT_EQ(Result(), "Build chain TKE file chain1.tke is successful.\r\n");
        const auto runs = Runs();
        ASSERT_EQ(runs.size(), 1u) << c.line;
        EXPECT_EQ(runs[0].args, c.args) << c.line;
    }
}

TEST_F(GenerationTest, SingleWithChainStageWritesASecondFile)
{
    SvfThenBypass();
    props.SetVersion("TarkonE V10");
    props.SetCompressTKE(false);
    // Two codes, one for each stage; the single stage runs first.
    rulestest::PlanRuns(install.Path(), "0 0");
    EXPECT_TRUE(Generate(true, true));
    EXPECT_EQ(props.GetOutputFileCount(), 2);
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].args, (Args{"-f", "-infile", "dev.svf", "-bypass", "8", "-outfile", "chain2.TKE"}));
    // With both stages the outcome of each is written to the log as well, ending in CR LF, while
    // the result text below ends the same messages in a bare LF.
    EXPECT_EQ(Log(), "\r\n -f  -infile \"" + svf + "\" -outfile \"chain1.tke\"\r\n"
                     "Build chain TKE file chain1.tke is successful.\r\n"
                     "\r\n -f  -infile \"dev.svf\" -bypass 8 -outfile \"chain2.TKE\"\r\n"
                     "Build chain TKE file chain2.TKE is successful.\r\n");
    EXPECT_EQ(Result(), "Build chain TKE file chain1.tke is successful.\n"
                        "Build chain TKE file chain2.TKE is successful.\n");
}

TEST_F(GenerationTest, SecondFileNames)
{
    struct Case {
        const char* first;
        const char* second;
    };
    // The second name drops the extension, then the last character of what remains, and appends
    // "2.TKE". So "out/board1.a.tke" becomes "out/board1.a", then "out/board1.", then
    // "out/board1.2.TKE". A dot in a directory name is not an extension, and "dir/.tke" leaves no
    // character to drop, giving "dir/2.TKE".
    const Case cases[] = {
        {"chain1.tke", "chain2.TKE"},
        {"out/board1.a.tke", "out/board1.2.TKE"},
        {"chain1", "chain2.TKE"},
        {"./dir.d/chain1", "./dir.d/chain2.TKE"},
        {"dir/.tke", "dir/2.TKE"},
    };
    SvfThenBypass();
    props.SetVersion("TarkonE V8");
    for (const Case& c : cases) {
        props.SetTKEFilename(c.first);
        rulestest::PlanRuns(install.Path(), "0 0");
        EXPECT_TRUE(Generate(true, true)) << c.first;
        const auto runs = Runs();
        ASSERT_EQ(runs.size(), 2u) << c.first;
        // The output name is the last argument of the V8 chain command, so back() finds it.
        EXPECT_EQ(runs[1].args.back(), c.second) << c.first;
    }
}

TEST_F(GenerationTest, FailingOrCrashingChainStage)
{
    SvfThenBypass();
    props.SetVersion("TarkonE V9");
    // The first stage succeeds in both plans. The second exits with 3 or crashes, and both must be
    // reported alike.
    for (const char* plan : {"0 3", "0 crash"}) {
        rulestest::PlanRuns(install.Path(), plan);
        EXPECT_FALSE(Generate(true, true)) << plan;
        // The second file is counted even though its conversion failed, and the success of the
        // first stays in the result.
        EXPECT_EQ(props.GetOutputFileCount(), 2);
        EXPECT_NE(Log().find("Build chain TKE file chain2.TKE is unsuccessful.\r\n"), std::string::npos) << plan;
        EXPECT_EQ(Result(), "Build chain TKE file chain1.tke is successful.\n"
                            "Build chain TKE file chain2.TKE is unsuccessful.\n");
    }
}

TEST_F(GenerationTest, FailingOrCrashingConverter)
{
    SvfThenBypass();
    props.SetVersion("TarkonE V11");
    for (const char* plan : {"1", "-2", "crash"}) {
        for (bool single : {true, false}) {
            rulestest::PlanRuns(install.Path(), plan);
            // Passing single and its negation runs exactly one stage, so both stages are tried
            // with each kind of failure.
            EXPECT_FALSE(Generate(single, !single)) << plan;
            EXPECT_EQ(Result(), "Build chain TKE file chain1.tke is unsuccessful.\r\n") << plan;
            // A converter that started and then failed is reported in the result text, not in the
            // log.
            EXPECT_EQ(Log().find("unsuccessful"), std::string::npos) << plan;
            EXPECT_EQ(Runs().size(), 1u) << plan;
        }
    }
}

TEST_F(GenerationTest, ConverterThatCannotStart)
{
    const fs::path conv = install.Path() / "TarkonEmbedded" / "Version8" / "svf2tke8";
    // Takes away the execute permission but leaves the file in place, so the failure comes from
    // starting the program and not from finding it.
    fs::permissions(conv, fs::perms::owner_read);
    props.SetVersion("TarkonE V8");
    EXPECT_FALSE(Generate(true, false));
    // The reverse of a failed run: when the process cannot start, the message goes to the log and
    // the result stays empty.
    EXPECT_EQ(Result(), "");
    EXPECT_EQ(Log(), "\r\n \"" + svf + "\" -o \"chain1.tke\"\r\nBuild chain TKE file chain1.tke is unsuccessful.\r\n");
    EXPECT_FALSE(Generate(false, true));
    EXPECT_NE(Log().find("Build chain TKE file chain1.tke is unsuccessful.\r\n"), std::string::npos);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(GenerationTest, NothingToDoOrNothingToRunWith)
{
    // Old text in both strings shows that they are cleared even when no stage is requested.
    log = "old";
    result = "old";
    EXPECT_TRUE(Generate(false, false));
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Result(), "");

    // The default version has no converter.
    EXPECT_FALSE(Generate(true, false));
    // No path follows the prefix, since there is no converter to name. A known version whose
    // converter file is gone, as below, does give the path.
    EXPECT_EQ(Result(), "Error running ");

    props.SetVersion("TarkonE V10");
    fs::remove(install.Path() / "TarkonEmbedded" / "Version10" / "svf2tke10");
    EXPECT_FALSE(Generate(true, false));
    EXPECT_EQ(Result(), "Error running " + (install.Path() / "TarkonEmbedded/Version10/svf2tke10").string());
    EXPECT_TRUE(Runs().empty());
}

TEST_F(GenerationTest, SingleWithoutTKEFileOrSVFFile)
{
    props.SetVersion("TarkonE V9");
    props.SetTKEFilename("");
    // An empty output name makes the single stage a successful no-op: true is returned and no
    // converter starts.
    EXPECT_TRUE(Generate(true, false));
    EXPECT_TRUE(Runs().empty());

    props.SetTKEFilename("chain1.tke");
    svf = (install.Path() / "missing.svf").string();
    EXPECT_FALSE(Generate(true, false));
    // The input file is checked before launching, so a missing one is reported here and no run is
    // recorded.
    EXPECT_EQ(Result(), "\r\nError Opening: " + svf);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(GenerationTest, EveryChainAndOnlyExactSVFDevicesTakePart)
{
    SvfThenBypass();
    XcfChain* second = project.NewChain();
    XcfChainDev* notSvf = second->NewDevice();
    // Differs from "JTAG-SVF" only in letter case, which is enough to treat it as an ordinary
    // device: its file is ignored and its instruction length of 5 is passed as a bypass.
    notSvf->SetName("jtag-svf");
    notSvf->SetOperation("Process SVF");
    notSvf->SetFile("ignored.svf");
    notSvf->GetByPass()->SetInstrLen(5);
    XcfChainDev* svfDev = second->NewDevice();
    svfDev->SetName("JTAG-SVF");
    svfDev->SetOperation("Process SVF");
    svfDev->SetFile("b.svf");
    props.SetVersion("TarkonE V10");
    rulestest::PlanRuns(install.Path(), "0");
    EXPECT_TRUE(Generate(false, true));
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    // Both chains end up in one run with one output file, in chain order and then device order:
    // dev.svf, bypass 8, bypass 5, b.svf.
    EXPECT_EQ(runs[0].args, (Args{"-infile", "dev.svf", "-bypass", "8", "-bypass", "5", "-infile", "b.svf", "-outfile",
                                  "chain1.tke"}));
}

} // namespace
