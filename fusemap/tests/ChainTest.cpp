/*
 * Drives the JTAG chain engine from command-line arguments and checks its result codes, messages
 * and output files. A typical test fills a temporary folder with a chain file, device files (.jdf)
 * and JEDEC files, runs the engine in-process through EngineRun, then parses the scan data, row
 * files or reports left behind. One test starts the fmap program as a separate process instead, to
 * see its exit code and error stream. Several tests make more than one run in the same folder, and
 * there the order counts, because a later run reads or replaces what an earlier one wrote.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/tests/ToolRun.h"
#include "fusemap/engine/FmapEngine.h"
#include "fusemap/tests/TestUtil.h"

namespace {

using fmaptest::Data;
using fmaptest::ParseRecords;

// A stride device of rows x columns (fuse = row + rows x column), without fields.
std::string StrideJdf(long rows, long cols)
{
    // With 3 rows and 6 columns this is 18, and the last fuse, row 2 of column 5, is 2 + 3 x 5 =
    // 17.
    long fuses = rows * cols;
    // The pair "0 rows-1" is the range of array rows. RowsOutsideTheArrayProgramAsZeros finds that
    // pair together with the "-1 0" after it by exact text ("0 2\n-1 0" for three rows), so a
    // change to these lines has to be made there too.
    return "0\n1 1\n64\n" + std::to_string(fuses) + "\n" + std::to_string(fuses) + " 4 " + std::to_string(rows) + " " +
           std::to_string(cols) + "\n0\n0\n0\n0\n-2\n0\n0\n0 " + std::to_string(rows - 1) + "\n-1 0\n" +
           std::to_string(rows) + "\n0 0 0 0\n0\n1\n0\n0\n0\n0\n0\n0\n0\n0\n";
}

// An engine together with the messages it sent. The sink set in the constructor holds this
// object's address, so a copy would still append to the original's list. Neither the messages nor
// the engine are reset between calls, which is why the tests make a new EngineRun for each run.
struct EngineRun {
    fmap::Engine engine;
    std::vector<std::string> messages;
    int result = -1;
    EngineRun()
    {
        engine.SetMessageSink([this](int, const std::string& t) { messages.push_back(t); });
    }
    int operator()(std::vector<std::string> args)
    {
        // The program name has to go in before the pointers are collected: inserting afterwards
        // could move the strings and leave argv pointing at freed memory. Taking args by value
        // lets the insertion happen without touching the caller's list.
        args.insert(args.begin(), "Tarkon");
        std::vector<const char*> argv;
        for (auto& a : args)
            argv.push_back(a.c_str());
        result = engine.Run(static_cast<int>(argv.size()), argv.data());
        return result;
    }
    // Matches any part of a message, so the expected texts can leave out paths and other
    // surrounding words.
    bool Said(const std::string& text) const
    {
        for (auto& m : messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST(Options, RejectedOptionsAndMissingFiles)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "chain", "syn_stride n 6;\n");
    // An empty message means that only the result code is checked. The last row is the counterpart
    // to the others: a plain chain file and device folder are accepted, so the rejections above it
    // come from the options they add. The option -x is reported as [X], in upper case.
    struct Case {
        std::vector<std::string> args;
        int result;
        const char* message;
    } cases[] = {
        {{}, fmap::kRunRejected, ""},
        {{"-i", d / "nothing"}, fmap::kRunRejected, "missing input filename"},
        {{"-i"}, fmap::kRunRejected, "missing InputFile filename"},
        {{"-x"}, fmap::kRunRejected, "Tarkon: option [X] not supported"},
        {{"-g", "Q"}, fmap::kRunRejected, "Tarkon: Invalid radix [Q]"},
        {{"-s", "Z", "f"}, fmap::kRunRejected, "Tarkon: Invalid SVF option [Z]"},
        {{"-i", d / "chain", "-a", "128"}, fmap::kRunRejected, "==> Use INTF_Tarkon write flag w/ SVF generation flag"},
        {{"-i", d / "chain", "-a", "256"}, fmap::kRunRejected, "==> Use INTF_Tarkon read flag w/ RSP flag"},
        {{"-i", d / "chain", "-e", d / "nothing"}, fmap::kRunRejected, "missing Response File filename"},
        {{"-i", d / "chain", "-2", d / "t", "0"}, fmap::kRunRejected, "Specify a positive maximum [0]"},
        {{"-i", d / "chain", "-z"}, fmap::kRunRejected, "Tarkon: specify debug key"},
        {{"-i", d / "chain", "-p", fmaptest::DataDir()}, fmap::kRunOk, ""},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps a message from an earlier case from satisfying this
        // one.
        EngineRun run;
        EXPECT_EQ(run(c.args), c.result) << c.message;
        if (*c.message) {
            EXPECT_TRUE(run.Said(c.message)) << c.message << " / " << run.engine.LastError();
        }
    }
}

// Letters behind one dash draw their values from the arguments that follow, in letter order. In
// "-SA a data 128" the S takes "a" and the data name, and the A takes 128; in "-ZD 524" the Z
// takes the key and the D takes nothing.
TEST(Options, GroupedLettersTakeTheirValuesInOrder)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "chain", "syn_stride p 6 " + Data("stride.jed") + " /-f " + (d / "r.out") + ";\n");
    // The file has to exist before the first run, since its presence is what raises the overwrite
    // question.
    fmaptest::WriteFile(d / "r.out", "exists");
    // Prompting is on by default: with nobody to ask, an existing results file stops the run.
    EngineRun asked;
    EXPECT_EQ(asked({"-i", d / "chain", "-p", fmaptest::DataDir(), "-s", "a", d / "data"}), fmap::kRunStopped);
    EXPECT_TRUE(asked.Said("exists"));
    // -ZD 524: debug key 524 (silent, keep going, image) and no questions.
    EngineRun quiet;
    // The key is a sum of flags: 524 = 512 + 8 + 4. Other tests use 512 alone for a silent run,
    // 520 = 512 + 8 to keep going after a failed part, and 516 = 512 + 4 for the JEDEC image.
    EXPECT_EQ(quiet({"-ZD", "524", "-i", d / "chain", "-p", fmaptest::DataDir(), "-SA", "a", d / "data", "128"}),
              fmap::kRunOk);
    // A silent run sends nothing to the sink, so tests that pass 512 have to look for error texts
    // in LastError instead of Said.
    EXPECT_TRUE(quiet.messages.empty());
    // One record for each of the device's four rows.
    EXPECT_EQ(ParseRecords(fmaptest::ReadFile(d / "data.tdi")).size(), 4u);
    // A prompter that answers O lets the run overwrite.
    EngineRun overwrite;
    // Only this wording gets an o; another question is answered with e. The results file is still
    // there from the steps above, so the question does come up in this run.
    overwrite.engine.SetPrompter([](const std::string& q, const std::string&) {
        return q.find("Overwrite or Exit (o/e)?") != std::string::npos ? 'o' : 'e';
    });
    EXPECT_EQ(overwrite({"-i", d / "chain", "-p", fmaptest::DataDir(), "-s", "p", d / "data", "-a", "128"}),
              fmap::kRunOk);
}

// One chain that uses the grammar's less common forms: a comment line, a label in single quotes, a
// file name with a space in double quotes, an output vector, a bypassed part with a file name that
// does not exist, and parts with and without a results file after the slash.
TEST(Chain, GrammarAndSharedDeviceFiles)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "my design.jed", fmaptest::ReadFile(Data("stride.jed")));
    fmaptest::WriteFile(d / "chain", "; two parts of one device type, a bypassed part and an output vector\n"
                                     "'first' syn_stride p 6 \"" +
                                         (d / "my design.jed") + "\" /-f " + (d / "one.out") +
                                         ";\n"
                                         "+ 0 = 4 01XZ*\n"
                                         "syn_block n 6 whatever / -f x;\n"
                                         "syn_stride p 6 " +
                                         (d / "my design.jed") +
                                         " /;\n"
                                         "syn_stride x 6 " +
                                         (d / "my design.jed") + " /;\n");
    EngineRun run;
    // Stops the test on failure, because the checks below index into the parts of a finished run.
    ASSERT_EQ(run({"-i", d / "chain", "-d", "-p", fmaptest::DataDir(), "-s", "a", d / "data", "-a", "128"}),
              fmap::kRunOk)
        << run.engine.LastError();
    auto& parts = run.engine.Parts();
    // Three syn_stride parts and one syn_block part. The comment line and the "+ 0 = 4" vector add
    // no part.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0]->label, "first");
    EXPECT_EQ(parts[0]->jedecName, d / "my design.jed");
    EXPECT_EQ(parts[0]->resultsName, d / "one.out");
    // Parts 0 and 2 name the same device and must end up with the same map, although a part of
    // another device stands between them.
    EXPECT_EQ(parts[0]->map, parts[2]->map);
    EXPECT_EQ(parts[1]->action, 'n');
    EXPECT_EQ(parts[2]->resultsName, d / "my design.out"); // the default results file
    EXPECT_TRUE(fmaptest::Exists(d / "my design.out"));
    // Two programmed parts, each with its four rows.
    const std::string tdi = fmaptest::ReadFile(d / "data.tdi");
    // Row 3 is the last row of the device, so finding it twice shows that the second part's data
    // follows the first's and that both were written to their end.
    std::size_t first = tdi.find("Row 3\t");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(tdi.find("Row 3\t", first + 1), std::string::npos);
}

TEST(Chain, ErrorsGoToTheLogWithTheirPlace)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "chain", "; a chain\nsyn_stride q 6 x.jed /;\n");
    EngineRun run;
    // Without key 512 the first error ends the run with kRunStopped. The log still has to be in
    // place afterwards, as the checks below read it.
    EXPECT_EQ(run({"-d", "-o", d / "log", "-i", d / "chain", "-p", fmaptest::DataDir()}), fmap::kRunStopped);
    const std::string log = fmaptest::ReadFile(d / "log");
    EXPECT_NE(log.find("\r\nError  : Unknown action code [q]\r\nFile [" + (d / "chain") + "]\tLine 2"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("^***"), std::string::npos);
}

// These runs pass key 512, so an error gives kRunPartFailed and its text is found in LastError.
// The same unknown action code without the key gives kRunStopped in
// ErrorsGoToTheLogWithTheirPlace.
TEST(Chain, BadChainsAndFailedParts)
{
    fmaptest::TempDir d;
    const std::string jed = fmaptest::CopyData(d, "stride.jed");
    const std::string blockJed = fmaptest::CopyData(d, "block.jed");
    // Rows with an empty message check the result code only. The twenty-eight digit values are
    // about 5e27, far beyond the 64-bit limit of about 1.8e19, so a size like that must be refused
    // for its true magnitude and not for whatever a wrapped value would be.
    struct Case {
        const char* what;
        std::string chain;
        std::vector<std::string> extra;
        int result;
        const char* message;
    } cases[] = {
        {"unknown action", "syn_stride q 6 " + jed + " /;\n", {}, fmap::kRunPartFailed, "Unknown action code [q]"},
        {"missing JEDEC name", "syn_stride p 6 /;\n", {}, fmap::kRunPartFailed, "JEDEC filename required"},
        {"unknown part option",
         "syn_stride p 6 " + jed + " / -q x;\n",
         {},
         fmap::kRunPartFailed,
         "Unrecognized option [q]"},
        {"open quote", "syn_stride p 6 \"" + jed + " /;\n", {}, fmap::kRunPartFailed, "Missing [\"] for filename"},
        {"output vector of size 0", "+ 1 = 0 *\n", {}, fmap::kRunPartFailed, "Output vector size must be > 0"},
        // Numbers of any length are read without overflow; the index is not used.
        {"an index of twenty-eight digits", "+ 5000000000000000000000000000 = 1 *\n", {}, fmap::kRunOk, ""},
        {"a size of twenty-eight digits",
         "+ 1 = 5000000000000000000000000000 *\n",
         {},
         fmap::kRunPartFailed,
         "Output vector size exceeds the limit"},
        {"missing device file", "no_such p 6 " + jed + " /;\n", {}, fmap::kRunPartFailed, "No JTAG Device File (JDF)"},
        {"accepted letter", "syn_stride t 6 " + jed + " /;\n", {}, fmap::kRunOk, ""},
        {"a failed part stops the run",
         "syn_stride p 6 " + blockJed + " /;\nsyn_stride p 6 " + jed + " /;\n",
         {},
         fmap::kRunPartFailed,
         ""},
    };
    for (const Case& c : cases) {
        fmaptest::WriteFile(d / "chain", c.chain);
        EngineRun run;
        // The cases share one folder and one data name. The -d option answers for the missing
        // prompter when files from an earlier case are already there.
        std::vector<std::string> args = {"-i", d / "chain", "-d",       "-z", "512", "-p", fmaptest::DataDir(),
                                         "-s", "a",         d / "data", "-a", "128"};
        EXPECT_EQ(run(args), c.result) << c.what;
        if (*c.message) {
            EXPECT_NE(run.engine.LastError().find(c.message), std::string::npos)
                << c.what << ": " << run.engine.LastError();
        }
    }
    // With keep-going the part after a failed one still runs, and the run still fails.
    fmaptest::WriteFile(d / "chain", "syn_stride p 6 " + blockJed + " /;\nsyn_stride p 6 " + jed + " /;\n");
    // Key 520 is silent plus keep going. The part with the block JEDEC file fails and adds no
    // records, so the four found below are the rows of the second part alone.
    EngineRun keep;
    EXPECT_EQ(keep({"-i", d / "chain", "-d", "-z", "520", "-p", fmaptest::DataDir(), "-s", "a", d / "k", "-a", "128"}),
              fmap::kRunPartFailed);
    EXPECT_EQ(ParseRecords(fmaptest::ReadFile(d / "k.tdi")).size(), 4u);
    // A run that is not silent stops at its first Error and says why.
    EngineRun loud;
    // The same chain without a debug key: the message now reaches the sink, and the result is
    // kRunStopped where the silent run gave kRunPartFailed.
    EXPECT_EQ(loud({"-i", d / "chain", "-d", "-p", fmaptest::DataDir(), "-s", "a", d / "l", "-a", "128"}),
              fmap::kRunStopped);
    EXPECT_TRUE(loud.Said("QF20 does not match the 32 fuses of the device")) << loud.engine.LastError();
}

// The fmap program as a user runs it, on a device file whose array starts
// at row -3 and on the good one: the failed run leaves none of the files it
// was to make and the earlier ones as they were; the good run makes all,
// and its results file.
TEST(Chain, AFailedProgramRunLeavesNoOutputsItMade)
{
    const std::string good = fmaptest::ReadFile(Data("syn_stride.jdf"));
    std::string bad = good;
    // The 25 characters are the whole searched text, comment included. If the data file no longer
    // held that text, find would return npos and replace would throw, so the test cannot quietly
    // go on with an unaltered device file.
    bad.replace(bad.find("0 3          ; array rows"), 25, "-3 3");
    // The table refers to the two device texts without copying them, so both strings have to
    // outlive it.
    struct Case {
        const char* what;
        const std::string& jdf;
        bool earlier; // the scan data files of an earlier run are there
        bool ok;
    } cases[] = {{"array row -3", bad, false, false},
                 {"array row -3 after an earlier run", bad, true, false},
                 {"good device file after an earlier run", good, true, true}};
    for (const Case& c : cases) {
        // A folder for each case, so that "earlier" files are there only when the case itself puts
        // them there.
        fmaptest::TempDir d;
        fmaptest::WriteFile(d / "syn_stride.jdf", c.jdf);
        const std::string jed = fmaptest::CopyData(d, "stride.jed");
        fmaptest::WriteFile(d / "chain", "syn_stride p 6 " + jed + " /;\n");
        // The scan data name is given as o4.svf and its extension is replaced, which yields these
        // three files.
        const char* made[] = {"o4.tdi", "o4.tdo", "o4.msk"};
        if (c.earlier)
            for (const char* name : made)
                fmaptest::WriteFile(d / name, "earlier run\n");
        bkittest::TempFolder run;
        // The device folder is the temporary one, so the program reads the device text just
        // written there and not the good copy among the test data.
        const bkittest::Run r = bkittest::RunProgram(run, {bkittest::kBin + "/fmap", "-i", d / "chain", "-d", "-p",
                                                           d.Path(), "-s", "a", d / "o4.svf", "-a", "128"});
        EXPECT_EQ(r.code == 0, c.ok) << c.what << ": " << r.code << "\n" << r.err;
        if (!c.ok) {
            EXPECT_NE(r.err.find("NegRow"), std::string::npos) << r.err;
        }
        // Three outcomes: a good run leaves parsed records in the files, a failed run leaves
        // earlier contents byte for byte, and a failed run with nothing there before leaves no
        // file.
        for (const char* name : made) {
            if (c.ok)
                EXPECT_FALSE(ParseRecords(fmaptest::ReadFile(d / name)).empty()) << c.what << ": " << name;
            else if (c.earlier)
                EXPECT_EQ(fmaptest::ReadFile(d / name), "earlier run\n") << c.what << ": " << name;
            else
                EXPECT_FALSE(fmaptest::Exists(d / name)) << c.what << ": " << name;
        }
        // The default results name is the JEDEC name with the extension .out. No case creates it
        // beforehand, so it may exist only after a good run.
        EXPECT_EQ(fmaptest::Exists(d / "stride.out"), c.ok) << c.what;
    }
}

// Outputs are written beside their places and put there when the run ends,
// so one that names a file the run reads (by any spelling or link) is
// refused before anything is written, and a run that is refused makes none.
TEST(OutputFiles, NoOutputReplacesAFileTheRunReads)
{
    // Each row pairs one output with a file it must not replace. Some collisions come from derived
    // names: o5.svf leads to o5.tdi, and a JEDEC file called x.out is also its own default results
    // file. The last row sets two outputs of the same run against each other.
    struct Case {
        const char* what;
        std::string chainName, chain;
        std::vector<std::string> args; // "@" stands for the run's folder
        std::string message;
    } cases[] = {
        {"log over the chain",
         "c7",
         "syn_stride n 6;\n",
         {"-i", "@/c7", "-d", "-p", "@", "-o", "@/c7", "-s", "a", "@/o7.svf", "-a", "128"},
         "log file @/c7 is the chain file"},
        {"log through a link to the chain",
         "c",
         "syn_stride n 6;\n",
         {"-i", "@/c", "-d", "-p", "@", "-o", "@/link", "-s", "a", "@/data", "-a", "128"},
         "log file @/link is the chain file @/c"},
        {"scan data over the chain",
         "o5.tdi",
         "syn_stride n 6;\n",
         {"-i", "@/o5.tdi", "-s", "a", "@/o5.svf", "-a", "128"},
         "scan data file @/o5.tdi is the chain file"},
        {"tester file over the chain",
         "c",
         "syn_stride n 6;\n",
         {"-i", "@/c", "-d", "-p", "@", "-2", "@/c", "5"},
         "tester file @/c is the chain file"},
        {"results over the JEDEC file",
         "c",
         "syn_stride p 6 @/s.jed /-f @/s.jed;\n",
         {"-i", "@/c", "-d", "-p", "@", "-s", "a", "@/data", "-a", "128"},
         "results file @/s.jed is the JEDEC file"},
        {"default results over the JEDEC file",
         "c",
         "syn_stride p 6 @/x.out /;\n",
         {"-i", "@/c", "-d", "-p", "@", "-s", "a", "@/data", "-a", "128"},
         "results file @/x.out is the JEDEC file"},
        {"read-back over the response file",
         "c",
         "syn_stride r 6 @/resp /-f @/r;\n",
         {"-i", "@/c", "-d", "-p", "@", "-a", "256", "-e", "@/resp"},
         "read-back JEDEC file @/resp is the response file"},
        {"read-back over the JEDEC file of a later part",
         "c",
         "syn_stride r 6 @/s.jed /-f @/r1;\nsyn_stride p 6 @/s.jed /-f @/r2;\n",
         {"-i", "@/c", "-d", "-p", "@", "-s", "a", "@/data", "-a", "128"},
         "read-back JEDEC file @/s.jed is the JEDEC file"},
        {"log over a JEDEC file read after it",
         "c",
         "syn_stride p 6 @/s.jed /-f @/r;\n",
         {"-i", "@/c", "-d", "-p", "@", "-o", "@/s.jed", "-s", "a", "@/data", "-a", "128"},
         "log file @/s.jed is the JEDEC file"},
        {"results over the JEDEC file of a later part",
         "c",
         "syn_stride p 6 @/s.jed /-f @/x.out;\nsyn_stride p 6 @/x.out /-f @/r;\n",
         {"-i", "@/c", "-d", "-p", "@", "-s", "a", "@/data", "-a", "128"},
         "results file @/x.out is the JEDEC file"},
        {"read-back over the JEDEC file of a later part, in a silent run that keeps going",
         "c",
         "syn_stride r 6 @/x.out /-f @/r1;\nsyn_stride p 6 @/x.out /-f @/r2;\n",
         {"-i", "@/c", "-d", "-z", "520", "-p", "@", "-s", "a", "@/data", "-a", "128"},
         "read-back JEDEC file @/x.out is the JEDEC file"},
        {"converted rows over their JEDEC file",
         "c",
         "syn_stride p 6 @/x.cjf /-f @/r;\n",
         {"-i", "@/c", "-d", "-p", "@", "-c"},
         "converted JEDEC file @/x.cjf is the JEDEC file"},
        {"results in a scan data file",
         "c",
         "syn_stride p 6 @/s.jed /-f @/data.tdo;\n",
         {"-i", "@/c", "-d", "-p", "@", "-s", "a", "@/data", "-a", "128"},
         "results file @/data.tdo is the scan data file"},
    };
    auto expand = [](std::string text, const std::string& dir) {
        // The search goes on after the inserted folder name, so a folder whose own name contains
        // "@" cannot make the loop run forever. With the folder /tmp/x, "@/c7" becomes
        // "/tmp/x/c7".
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
            text.replace(at, 1, dir);
        return text;
    };
    for (const Case& c : cases) {
        fmaptest::TempDir d;
        const std::string stride = fmaptest::ReadFile(Data("stride.jed"));
        // The same inputs are written for every case, whether its chain names them or not, and are
        // kept here so that their bytes can be compared after the run.
        const std::vector<std::pair<std::string, std::string>> inputs = {
            {"syn_stride.jdf", fmaptest::ReadFile(Data("syn_stride.jdf"))},
            {c.chainName, expand(c.chain, d.Path())},
            {"s.jed", stride},
            {"x.out", stride},
            {"x.cjf", stride},
            {"resp", "0 100010.\n"}};
        for (const auto& [name, text] : inputs)
            fmaptest::WriteFile(d / name, text);
        // The target is a bare name, which resolves relative to the folder holding the link and so
        // reaches the chain file of this case.
        std::filesystem::create_symlink(c.chainName, d / "link");
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(expand(a, d.Path()));
        EngineRun run;
        // The exact code is left open, because it depends on the stage at which the collision is
        // found and on the debug key.
        EXPECT_NE(run(args), fmap::kRunOk) << c.what;
        const std::string message = expand(c.message, d.Path());
        // The case with key 520 runs silently, so its message can be found only in LastError.
        EXPECT_TRUE(run.Said(message) || run.engine.LastError().find(message) != std::string::npos)
            << c.what << ": " << run.engine.LastError();
        for (const auto& [name, text] : inputs)
            EXPECT_EQ(fmaptest::ReadFile(d / name), text) << c.what << ": " << name;
        // Nothing may be left over either: no scan data except a chain file that itself ends in
        // .tdi, and no file whose name starts with a dot.
        for (const std::string& name : d.Files()) {
            const std::string ext = std::filesystem::path(name).extension().string();
            EXPECT_TRUE(ext != ".tdi" || name == c.chainName) << c.what << ": " << name;
            EXPECT_TRUE(ext != ".tdo" && ext != ".msk" && name[0] != '.') << c.what << ": " << name;
        }
    }
}

// Parts that name one results file each add their report to it.
TEST(OutputFiles, PartsShareAResultsFile)
{
    fmaptest::TempDir d;
    const std::string jed = fmaptest::CopyData(d, "stride.jed");
    // The old text has to be gone after the run, while both new reports are kept: the file is
    // replaced once per run and not once per part.
    fmaptest::WriteFile(d / "r", "an earlier run\n");
    fmaptest::WriteFile(d / "chain", "syn_stride u 6 " + jed + " /-f " + (d / "r") + ";\nsyn_stride u 6 " + jed +
                                         " /-f " + (d / "r") + ";\n");
    EngineRun run;
    ASSERT_EQ(run({"-i", d / "chain", "-d", "-p", fmaptest::DataDir()}), fmap::kRunOk) << run.engine.LastError();
    const std::string results = fmaptest::ReadFile(d / "r");
    EXPECT_EQ(results.find("an earlier run"), std::string::npos) << results;
    const std::size_t first = results.find("User code");
    ASSERT_NE(first, std::string::npos) << results;
    // A second "User code" after the first is the second part's report, since both parts use
    // action u.
    EXPECT_NE(results.find("User code", first + 1), std::string::npos) << results;
}

// A file whose bytes do not all reach the disk fails the run that wrote it.
TEST(OutputFiles, AnOutputThatCannotBeWrittenFailsTheRun)
{
    // Writes to /dev/full fail as if the disk were full. Systems without that device skip the
    // test.
    if (!fmaptest::Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "chain", "syn_timed p 6 " + fmaptest::CopyData(d, "timed.jed") + " /;\n");
    EngineRun run;
    // The timed device's verify pass says a Warning, which goes to the log.
    EXPECT_EQ(run({"-i", d / "chain", "-d", "-p", fmaptest::DataDir(), "-o", "/dev/full", "-s", "a", d / "data", "-a",
                   "128"}),
              fmap::kRunPartFailed);
    EXPECT_TRUE(run.Said("cannot write \"/dev/full\"")) << run.engine.LastError();
}

// Scan option p fills the .tdi file with the four rows but leaves no records in the .tdo file, in
// contrast to option a.
TEST(Chain, ProgramOnlyModeWritesNoVerifyData)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "chain", "syn_stride p 6 " + fmaptest::CopyData(d, "stride.jed") + " /;\n");
    EngineRun run;
    ASSERT_EQ(run({"-i", d / "chain", "-d", "-p", fmaptest::DataDir(), "-s", "p", d / "data", "-a", "128"}), 0);
    EXPECT_EQ(ParseRecords(fmaptest::ReadFile(d / "data.tdi")).size(), 4u);
    EXPECT_TRUE(ParseRecords(fmaptest::ReadFile(d / "data.tdo")).empty());
}

TEST(Chain, RowsOutsideTheArrayProgramAsZeros)
{
    // Three rows of which only 0 and 1 carry fuses, and no architecture rows.
    std::string stride = StrideJdf(3, 6);
    // Narrows the array from rows 0 to 2 to rows 0 to 1 while the device keeps its three rows, so
    // row 2 lies outside the array.
    stride.replace(stride.find("0 2\n-1 0"), 8, "0 1\n-1 0");
    std::string phys = fmaptest::ReadFile(Data("syn_phys.jdf"));
    // Raises the row count from 2 to 3. The next replacement adds a third "0 1 -1" group to match,
    // so the two edits belong together.
    phys.replace(phys.find("12 4 2 6"), 8, "12 4 3 6");
    phys.replace(phys.find("-7 0 1 -1 0 1 -1 -700"), 21, "-7 0 1 -1 0 1 -1 0 1 -1 -700");
    struct Case {
        const char* what;
        std::string jdf;
        std::size_t width;
    } cases[] = {{"column order", stride, 6}, {"register order", phys, 8}};
    for (const Case& c : cases) {
        fmaptest::TempDir d;
        fmaptest::WriteFile(d / "w.jdf", c.jdf);
        // The default fuse state is 1, so a row of zeros cannot have come from the JEDEC file.
        fmaptest::WriteFile(d / "w.jed", "\x02*\nF1*\n\x03");
        fmaptest::WriteFile(d / "chain", "w p 6 " + (d / "w.jed") + " /;\n");
        EngineRun run;
        ASSERT_EQ(run({"-i", d / "chain", "-d", "-p", d.Path(), "-s", "p", d / "o", "-a", "128"}), 0)
            << c.what << ": " << run.engine.LastError();
        auto tdi = ParseRecords(fmaptest::ReadFile(d / "o.tdi"));
        // Row 2 is still scanned although it has no fuses, so there are three records. This has to
        // hold before the rows are indexed.
        ASSERT_EQ(tdi.size(), 3u) << c.what;
        EXPECT_NE(tdi[1], std::vector<int>(c.width, 0)) << c.what;
        EXPECT_EQ(tdi[2], std::vector<int>(c.width, 0)) << c.what;
    }
}

// Rows wider than sixty bits go on to a new line after every sixty.
TEST(Chain, WideRowsBreakTheirLineEverySixtyBits)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "w.jdf", StrideJdf(4, 61));
    fmaptest::WriteFile(d / "w.jed", "\x02*\nF0*\n\x03");
    fmaptest::WriteFile(d / "chain", "w p 6 " + (d / "w.jed") + " /;\n");
    EngineRun run;
    ASSERT_EQ(run({"-i", d / "chain", "-d", "-p", d.Path(), "-s", "p", d / "o", "-a", "128"}), 0)
        << run.engine.LastError();
    // Sixty zeros are written as fifteen groups of four with a blank between groups. A row of 61
    // therefore has one more zero on a line of its own.
    std::string sixty;
    for (int g = 0; g < 15; ++g)
        sixty += g == 0 ? "0000" : " 0000";
    const std::string text = fmaptest::ReadFile(d / "o.tdi");
    EXPECT_NE(text.find("\r\nRow 0\tWidth 61\r\n" + sixty + "\r\n0\r\nRow 1\tWidth 61\r\n"), std::string::npos) << text;
    ASSERT_EQ(ParseRecords(text).size(), 4u);
    // The parser joins the broken line again, so the record has the full 61 bits.
    EXPECT_EQ(ParseRecords(text)[0].size(), 61u);
}

TEST(RowFiles, ConvertedRowsProgramLikeTheJedecFile)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "s.jed", fmaptest::ReadFile(Data("stride.jed")));
    fmaptest::WriteFile(d / "chain", "syn_stride p 6 " + (d / "s.jed") + " /;\n");
    const std::vector<std::string> base = {"-i", d / "chain", "-d", "-p", fmaptest::DataDir()};
    // Adds a run's own options to the shared ones, so that the three ways of programming differ in
    // nothing else.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = base;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    EngineRun direct, convert, fromRows;
    ASSERT_EQ(direct(with({"-s", "p", d / "direct", "-a", "128"})), 0);
    // This run writes s.cjf, which the -u run below reads, so it has to come first.
    ASSERT_EQ(convert(with({"-c"})), 0);
    // Row 0 is fuses 20, 16, ... 0 = 010001: low digit 0010, high digit 10.
    EXPECT_EQ(fmaptest::ReadFile(d / "s.cjf"), "22\r\ne0\r\n23\r\ne3\r\n");
    ASSERT_EQ(fromRows(with({"-u", "-s", "p", d / "rows", "-a", "128"})), 0) << fromRows.engine.LastError();
    EXPECT_EQ(ParseRecords(fmaptest::ReadFile(d / "rows.tdi")), ParseRecords(fmaptest::ReadFile(d / "direct.tdi")));

    // Without a converted file the row-file mode says what to do.
    std::remove((d / "s.cjf").c_str());
    // Key 512 makes this failure kRunPartFailed and puts the advice in LastError.
    EngineRun missing;
    EXPECT_EQ(missing(with({"-u", "-z", "512", "-s", "p", d / "x", "-a", "128"})), fmap::kRunPartFailed);
    EXPECT_NE(missing.engine.LastError().find("Convert JEDEC files with -c before running with -u option"),
              std::string::npos);
}

// The same round trip as above for a device whose rows are scanned in register order. Comparing
// with the direct run catches a conversion that stores a row by column instead.
TEST(RowFiles, PhysicalOrderRowsProgramLikeTheJedecFile)
{
    fmaptest::TempDir d;
    const std::string jed = fmaptest::CopyData(d, "phys.jed");
    fmaptest::WriteFile(d / "chain", "syn_phys p 6 " + jed + " /;\n");
    const std::vector<std::string> base = {"-i", d / "chain", "-d", "-p", fmaptest::DataDir()};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = base;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    EngineRun direct, convert, fromRows;
    ASSERT_EQ(direct(with({"-s", "p", d / "direct", "-a", "128"})), 0) << direct.engine.LastError();
    ASSERT_EQ(convert(with({"-c"})), 0) << convert.engine.LastError();
    ASSERT_EQ(fromRows(with({"-u", "-s", "p", d / "rows", "-a", "128"})), 0) << fromRows.engine.LastError();
    auto rows = ParseRecords(fmaptest::ReadFile(d / "rows.tdi"));
    // Checked before the first row is indexed: the device has two rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 8u); // the register's width, not the column count
    EXPECT_EQ(rows, ParseRecords(fmaptest::ReadFile(d / "direct.tdi")));
}

TEST(RowFiles, DigitCountsAndBrokenFiles)
{
    fmaptest::TempDir d;
    // Digits hold four columns each, the first column in the lowest bit. With 4 columns the row is
    // 1110, which gives 7, and a 0 digit follows; 36 columns end the same way after eight f
    // digits. With 34 columns the last digit holds only 1 and 0, giving 1, and nothing follows; 8
    // columns give f and 7, also without an extra digit.
    struct Case {
        long cols;
        const char* digits;
    } cases[] = {{36, "ffffffff70"}, {34, "ffffffff1"}, {4, "70"}, {8, "f7"}};
    for (const Case& c : cases) {
        fmaptest::WriteFile(d / "w.jdf", StrideJdf(1, c.cols));
        // The device has one row, so the fuse number equals the column, and L0 clears column 0
        // only.
        fmaptest::WriteFile(d / "w.jed", "\x02*\nF1*\nL0 0*\n\x03");
        fmaptest::WriteFile(d / "chain", "w p 6 " + (d / "w.jed") + " /;\n");
        EngineRun run;
        ASSERT_EQ(run({"-i", d / "chain", "-d", "-p", d.Path(), "-c"}), 0) << run.engine.LastError();
        // Fuse 0 (the last column) is 0; every other column is 1.
        EXPECT_EQ(fmaptest::ReadFile(d / "w.cjf"), std::string(c.digits) + "\r\n") << c.cols;
    }
    // 34 columns: one row too few, and text after the last row.
    fmaptest::WriteFile(d / "w.jdf", StrideJdf(2, 34));
    fmaptest::WriteFile(d / "w.jed", "\x02*\nF1*\n\x03");
    fmaptest::WriteFile(d / "chain", "w p 6 " + (d / "w.jed") + " /;\n");
    // The first element spells out its type because the list's element type is deduced from it;
    // the bare braces after it could not supply one. A full row here is nine digits and there are
    // two rows, so the cases are a missing row, extra text, a last row without its line end, and a
    // character that is no hex digit.
    for (auto [text, message] : {std::pair<const char*, const char*>{"fffffffff\n", "RdCondEOF"},
                                 {"fffffffff\nfffffffff\nxyz\n", "Invalid ("},
                                 {"fffffffff\nfffffffff", "prematurely NULL"},
                                 {"fffffffff\nffffgffff\n", "Invalid (.cjf) file for"}}) {
        // Written by hand in place of a -c run, which would only produce well-formed rows.
        fmaptest::WriteFile(d / "w.cjf", text);
        EngineRun run;
        EXPECT_EQ(run({"-i", d / "chain", "-d", "-z", "512", "-p", d.Path(), "-u", "-s", "p", d / "o", "-a", "128"}),
                  fmap::kRunPartFailed);
        EXPECT_NE(run.engine.LastError().find(message), std::string::npos) << message << ": " << run.engine.LastError();
    }
}

TEST(RowFiles, GenRadFileWithTheSecurityFuse)
{
    fmaptest::TempDir d;
    std::string jed = fmaptest::ReadFile(Data("stride.jed"));
    // Adds the JEDEC security field, so the file no longer matches its old transmission checksum.
    jed.replace(jed.find("F0*"), 3, "F0*\nG1*");
    // The four characters after the ETX byte are that checksum; in the JEDEC format 0000 means it
    // is not to be checked.
    jed.replace(jed.find('\x03') + 1, 4, "0000");
    fmaptest::WriteFile(d / "s.jed", jed);
    fmaptest::WriteFile(d / "chain", "syn_stride p 6 " + (d / "s.jed") + " /;\n");
    EngineRun run;
    ASSERT_EQ(run({"-i", d / "chain", "-d", "-p", fmaptest::DataDir(), "-g", "b"}), 0) << run.engine.LastError();
    const std::string grd = fmaptest::ReadFile(d / "s.grd");
    EXPECT_EQ(grd.find("-- GenRad programmable device data format"), 0u);
    EXPECT_NE(grd.find("\r\nDEVICE syn_stride S1;\r\nARRAY array_1; "), std::string::npos);
    // Binary radix: one digit per column, first column first (row 0 is 010001), then the pad digit.
    EXPECT_NE(grd.find("\r\nROW 0;\r\nDATA B\r\n0100010;\r\nEND ROW;"), std::string::npos) << grd;
    // The closing line repeats the JEDEC file's name as it was given in the chain.
    EXPECT_NE(grd.find("\r\nEND " + (d / "s.jed") + ";"), std::string::npos);
}

TEST(Chain, MatrixDeviceImageOfTheJedecFile)
{
    fmaptest::TempDir d;
    fmaptest::WriteFile(d / "chain", "syn_matrix p 6 " + fmaptest::CopyData(d, "matrix.jed") + " /;\n");
    fmap::Engine engine;
    fmap::EntryContext ctx;
    ctx.jedecImage = d / "image.jed";
    // The image path is passed through the context and not as an option, so it has to be set
    // before Run. Key 516 in the arguments contains the image flag, 4, besides 512 for silence.
    engine.SetEntryContext(ctx);
    std::vector<std::string> args = {"Tarkon", "-i", d / "chain", "-d", "-z", "516", "-1", "-p", fmaptest::DataDir(),
                                     "-s",     "a",  d / "data",  "-a", "128"};
    std::vector<const char*> argv;
    for (auto& a : args)
        argv.push_back(a.c_str());
    ASSERT_EQ(engine.Run(static_cast<int>(argv.size()), argv.data()), 0) << engine.LastError();
    const std::string image = fmaptest::ReadFile(d / "image.jed");
    // Compares the fuses and the E and K fields separately, as the image holds them in different
    // fields of the JEDEC text.
    EXPECT_EQ(fmaptest::Bits(fmaptest::JedecFuses(image, 16)), "1111000011110000");
    EXPECT_EQ(fmaptest::JedecField(image, 'E'), "0101");
    EXPECT_EQ(fmaptest::JedecField(image, 'K'), "0011");
    EXPECT_NE(image.find("QF16*"), std::string::npos);
}

} // namespace

namespace {

// A FIFO, a folder or a device given where the run reads a file is refused
// with what it is, before anything waits on it: a FIFO nobody writes held
// the run forever.
TEST(InputFiles, AnInputThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    fmaptest::TempDir d;
    const std::string fifo = d / "f.jdf";
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. If the check on the file kind were lost, this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(d / "folder");
    const std::string jedec = fmaptest::CopyData(d, "stride.jed");
    // A database folder whose device file is the FIFO.
    std::filesystem::create_directories(d / "db");
    const std::string jdf = d / "db/syn_stride.jdf";
    // Named after the device in the chain, so the lookup in the folder given by -p arrives at the
    // FIFO.
    ASSERT_EQ(::mkfifo(jdf.c_str(), 0600), 0);
    // This chain names a regular JEDEC file, which leaves the device file as the only FIFO its run
    // can meet.
    fmaptest::WriteFile(d / "chain", "syn_stride p 6 " + jedec + " /;\n");
    fmaptest::WriteFile(d / "fifo_jedec", "syn_stride p 6 " + fifo + " /;\n");
    const std::string isFifo = "is a FIFO (a named pipe), not a regular file";
    // The chain and response files are checked with the options, so a bad one gives kRunRejected.
    // JEDEC and device files are reached only while the chain is being worked through, and without
    // key 512 the error there gives kRunStopped.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int result;
        std::string said;
    } cases[] = {
        {"the chain a FIFO", {"-i", fifo}, fmap::kRunRejected, "input file <" + fifo + ">: it " + isFifo},
        {"the chain a folder", {"-i", d / "folder"}, fmap::kRunRejected, "it is a folder, not a file"},
        {"the chain a device", {"-i", "/dev/zero"}, fmap::kRunRejected, "it is a device or socket"},
        {"the response a FIFO", {"-i", d / "chain", "-e", fifo}, fmap::kRunRejected, "Response File <" + fifo + ">"},
        {"a JEDEC file a FIFO", {"-i", d / "fifo_jedec", "-d", "-p", fmaptest::DataDir()}, fmap::kRunStopped,
         "cannot open <" + fifo + ">: it " + isFifo},
        {"the device file a FIFO", {"-i", d / "chain", "-d", "-p", d / "db"}, fmap::kRunStopped,
         "cannot open <" + jdf + ">: it " + isFifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRun run;
        EXPECT_EQ(run(c.args), c.result);
        // Gathers what the run did say, so that a failed check shows it.
        std::string said;
        for (const std::string& m : run.messages)
            said += m + "\n";
        EXPECT_TRUE(run.Said(c.said)) << said;
    }
}

} // namespace
