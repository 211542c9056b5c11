// The files of one run are kept apart, in every program that opens a log at
// start or writes two outputs, run as a user runs it: a log that would be
// the chain or project, a file a device reads, the output (made or still to
// be made) or the file a stepper opens is refused before it is written; a
// log that is no regular file (a FIFO nobody reads would hold the run) is
// refused at once; two outputs named as one file are refused. Every file
// stays as it was, and none is made.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = TARKON_BIN_DIR;
const std::string kSource = programtest::kSource;

struct Case {
    const char* name;
    std::vector<std::string> argv; // the program's path first
    int code;
    std::string said;              // on either stream
    std::vector<std::string> env = {};
};

// Runs each case in folder; a program this build lacks (the steppers come
// with windows) is skipped with a message.
void RunEach(const shelltest::TempFolder& folder, const std::vector<Case>& cases)
{
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fs::exists(c.argv[0])) {
            std::cout << c.name << ": skipped, this build has no " << c.argv[0] << "\n";
            continue;
        }
        std::vector<std::string> env = c.env;
        env.insert(env.end(), {"HOME=" + folder.Path(), "XDG_STATE_HOME=" + folder.File("state"),
                               "XDG_RUNTIME_DIR=" + folder.File("run")});
        const programtest::Started s = programtest::Start(folder, c.argv, "run" + std::to_string(++n), env, true);
        const programtest::Ended e = programtest::Wait(s);
        const std::string said = shelltest::ReadText(s.outPath) + shelltest::ReadText(s.errPath);
        ASSERT_TRUE(e.ended) << "the run waited\n" << said;
        EXPECT_EQ(e.code, c.code) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("Successful"), std::string::npos) << said;
    }
}

class RunFiles : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder.File("run"));
        fs::permissions(folder.File("run"), fs::perms::owner_all);
        fs::copy_file(kSource + "/examples/chain.xcf", chain);
        fs::copy_file(kSource + "/examples/kestrad.xcf", project);
        fs::copy_file(kSource + "/examples/u3.jed", data);
    }
    // Each file as the test left it, to be found so after the runs.
    void Keep(const std::vector<std::string>& files)
    {
        for (const std::string& file : files)
            kept.emplace_back(file, shelltest::ReadText(file));
    }
    void ExpectKept() const
    {
        for (const auto& [file, text] : kept)
            EXPECT_EQ(shelltest::ReadText(file), text) << file;
    }

    shelltest::TempFolder folder{"runfiles"};
    const std::string chain = folder.File("c3.xcf");
    const std::string project = folder.File("k.xcf"); // its device reads u3.jed beside it
    const std::string data = folder.File("u3.jed");
    std::vector<std::pair<std::string, std::string>> kept;
};

TEST_F(RunFiles, ALogThatIsAFileOfTheRunOrNoRegularFileIsRefused)
{
    const std::string link = folder.File("link.log");
    ASSERT_EQ(::symlink(chain.c_str(), link.c_str()), 0);
    const std::string fifo = folder.File("fifo.log");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string made = folder.File("made.svf");
    const std::string old = folder.File("old.svf");
    const std::string svf = folder.File("x.svf");
    const std::string stp = folder.File("x.stp");
    shelltest::WriteText(old, "old\n");
    shelltest::WriteText(svf, "STATE RESET;\nSIR 8 TDI (03);\n");
    shelltest::WriteText(stp, "ACTION RUN = DO_IT;\nPROCEDURE DO_IT;\nENDPROC;\n");
    // The steppers' log is their Log File Options', cleared at start.
    shelltest::WriteText(folder.File("config/tarkon/SvfStepper.ini"),
                         "[Log File Options]\r\nName=" + svf + "\r\nClear=TRUE\r\n");
    shelltest::WriteText(folder.File("config/tarkon/StaplStepper.ini"),
                         "[Log File Options]\r\nName=" + stp + "\r\nClear=TRUE\r\n");
    Keep({chain, project, data, old, svf, stp});

    const std::string tarkon = kBin + "/tarkon", kestrad = kBin + "/kestrad";
    const std::string unwritable = "Cannot Write The Log file to the selected directory. Select another one.\r\n";
    const std::string kestradBoard = "TARKON_SIM_BOARD=" + kSource + "/sim/boards/kestrad.json";
    RunEach(folder, {
        {"tarkon, the chain", {tarkon, "-infile", chain, "-ct", "SIM", "-o", "-logfile", chain}, -8,
         "Error:  log file " + chain + " is the input file\n"},
        {"tarkon, a link to the chain", {tarkon, "-infile", chain, "-ct", "SIM", "-logfile", link}, -8,
         "Error:  log file " + link + " is the input file " + chain + "\n"},
        {"tarkon, the chain's JEDEC file", {tarkon, "-infile", chain, "-ct", "SIM", "-logfile", data}, -8,
         "Error:  log file " + data + " is the input file"},
        {"tarkon, an output still to be made",
         {tarkon, "-infile", chain, "-oft", "-svf", "-of", made, "-o", "-logfile", made}, -8,
         "Error:  log file " + made + " is the output file\n"},
        {"tarkon, an output that exists", {tarkon, "-infile", chain, "-oft", "-svf", "-of", old, "-logfile", old}, -8,
         "Error:  log file " + old + " is the output file\n"},
        {"tarkon, a FIFO", {tarkon, "-infile", chain, "-ct", "SIM", "-o", "-logfile", fifo}, -9,
         unwritable + fifo + " is a FIFO (a named pipe), not a regular file.\r\n"},
        {"kestrad, the project", {kestrad, "-if", project, "-ct", "sim", "-o", "-logfile", project}, -8,
         "Error:  log file " + project + " is the input file\n", {kestradBoard}},
        {"kestrad, its device's JEDEC file", {kestrad, "-if", project, "-ct", "sim", "-o", "-logfile", data}, -8,
         "Error:  log file " + data + " is the input file", {kestradBoard}},
        {"kestrad, a FIFO", {kestrad, "-if", project, "-ct", "sim", "-o", "-logfile", fifo}, -9,
         fifo + " is a FIFO (a named pipe), not a regular file.", {kestradBoard}},
        {"svfstepper, the file it plays", {kBin + "/svfstepper", svf, "/h"}, -1,
         "svfstepper: log file " + svf + " is the input file."},
        {"staplstepper, the file it opens", {kBin + "/staplstepper", stp, "/h"}, -1,
         "staplstepper: log file " + stp + " is the input file."},
    });
    ExpectKept();
    EXPECT_FALSE(fs::exists(made));
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A stepper refuses a file to open that is no regular file before any
// window, and a hidden run says on its error stream why its log cannot be
// used: nobody is there to choose another.
TEST_F(RunFiles, TheSteppersSayWhyAFileOrALogIsNoFile)
{
    const std::string svfstepper = kBin + "/svfstepper", staplstepper = kBin + "/staplstepper";
    const std::string svf = folder.File("x.svf"), stp = folder.File("x.stp");
    shelltest::WriteText(svf, "STATE RESET;\n");
    shelltest::WriteText(stp, "ACTION RUN = DO_IT;\nPROCEDURE DO_IT;\nENDPROC;\n");
    const std::string fifoSvf = folder.File("f.svf"), fifoStp = folder.File("f.stp"), fifoLog = folder.File("f.log");
    for (const std::string& fifo : {fifoSvf, fifoStp, fifoLog})
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folderLog = folder.File("logs.d");
    fs::create_directories(folderLog);
    const std::string isFifo = " is a FIFO (a named pipe), not a regular file.";
    RunEach(folder, {
        {"svfstepper, a FIFO to open", {svfstepper, fifoSvf}, -1, "svfstepper: " + fifoSvf + isFifo},
        {"staplstepper, a FIFO to open", {staplstepper, fifoStp}, -1, "staplstepper: " + fifoStp + isFifo},
    });
    for (const auto& [log, words] : {std::pair{fifoLog, isFifo}, std::pair{folderLog, std::string(" is a folder, not a file.")}}) {
        const std::string config = folder.File(fs::path(log).filename().string() + ".config");
        shelltest::WriteText(config + "/tarkon/SvfStepper.ini", "[Log File Options]\r\nName=" + log + "\r\n");
        shelltest::WriteText(config + "/tarkon/StaplStepper.ini", "[Log File Options]\r\nName=" + log + "\r\n");
        const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config};
        RunEach(folder, {
            {"svfstepper, hidden", {svfstepper, svf, "/h"}, -1, "svfstepper: log file " + log + words, env},
            {"staplstepper, hidden", {staplstepper, stp, "/h"}, -1, "staplstepper: log file " + log + words, env},
        });
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifoLog.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RunFiles, TwoOutputsOnOneFileAreRefused)
{
    const std::string source = folder.File("prog.s");
    const std::string edif = folder.File("in.edf");
    shelltest::WriteText(source, "start: movi R1,0x12\n       b start\n");
    shelltest::WriteText(edif, "(property INITVAL_00 x)\n");
    Keep({chain, data, source, edif});
    const std::string hex = folder.File("x.hex"), verilog = folder.File("x.v"), pair = folder.File("p.tke");
    const std::string qor8asm = kBin + "/qor8asm";
    RunEach(folder, {
        {"qor8asm, image and listing", {qor8asm, "-o", hex, "-l", hex, source}, 1,
         "listing file " + hex + " is the output file\n"},
        {"qor8asm, image and netlist", {qor8asm, "-ve", "-ei", edif, "-eo", verilog, "-o", verilog, source}, 1,
         "output edif file " + verilog + " is the output file\n"},
        {"tarkon, the slim pair", {kBin + "/tarkon", "-infile", chain, "-oft", "-slim", "-af", pair, "-df", pair, "-o"},
         -10, "Error:  data file " + pair + " is the algo file\n"},
    });
    ExpectKept();
    for (const std::string& output : {hex, verilog, pair})
        EXPECT_FALSE(fs::exists(output)) << output;
}

} // namespace
