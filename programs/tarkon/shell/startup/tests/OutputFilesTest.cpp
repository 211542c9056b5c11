// The outputs a tarkon run replaces, as a user meets them: the overwrite
// question answered through a pipe, an output that is a link, a FIFO that
// no program reads, and Ctrl-C in the middle of a build.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using programtest::kSource;

// The read end of a pipe that holds the text and then ends, as `echo y |`.
int PipeOf(const std::string& text)
{
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0)
        return -1;
    if (!text.empty() && ::write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ADD_FAILURE() << "the pipe took less than the answer";
    ::close(ends[1]);
    return ends[0];
}

TEST(OutputFiles, TheOverwriteAnswerIsReadFromAPipeAndItsEndIsNo)
{
    struct Case {
        const char* name;
        const char* typed;
        bool replaced;
    };
    const Case cases[] = {
        {"y", "y\n", true},
        {"Y after line ends", "\n\r\nY", true},
        {"n", "n\n", false},
        {"nothing", "", false},
        {"only line ends", "\n\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::TempFolder folder("overwrite");
        const std::string old = folder.File("old.svf");
        shelltest::WriteText(old, "old\n");
        const int input = PipeOf(c.typed);
        const programtest::Started s = programtest::StartTarkon(
            folder, {"-infile", "examples/chain.xcf", "-oft", "-svf", "-of", old, "-o"}, "run", {}, false, input);
        ::close(input);
        const programtest::Ended e = programtest::Wait(s);
        const std::string out = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(e.ended) << out;
        EXPECT_NE(out.find(old + ": This file already exists\nOverwrite existing file(y/n)?"), std::string::npos) << out;
        if (c.replaced) {
            EXPECT_EQ(e.code, 0) << out;
            EXPECT_NE(shelltest::ReadText(old).find("SDR"), std::string::npos) << "the new SVF";
        } else {
            EXPECT_EQ(e.code, -17) << out;
            EXPECT_NE(out.find("Process Error.Cannot continue."), std::string::npos) << out;
            EXPECT_EQ(shelltest::ReadText(old), "old\n");
        }
        EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
    }
}

TEST(OutputFiles, ALinkedOutputStaysALinkAndTheFileItNamesKeepsItsMode)
{
    shelltest::TempFolder folder("linked");
    fs::create_directories(folder.File("keep"));
    const std::string real = folder.File("keep/board.svf");
    shelltest::WriteText(real, "old\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const std::string link = folder.File("board.svf");
    fs::create_symlink(real, link);
    const programtest::Started s =
        programtest::StartTarkon(folder, {"-infile", "examples/chain.xcf", "-oft", "-svf", "-of", link}, "run");
    const programtest::Ended e = programtest::Wait(s);
    EXPECT_EQ(e.code, 0) << shelltest::ReadText(s.outPath);
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), real);
    EXPECT_NE(shelltest::ReadText(real).find("SDR"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(programtest::Leftovers(folder.Path()) + programtest::Leftovers(folder.File("keep")), "");
}

// A run never waits for a reader that may never come: the simulated
// board's state dump named by TARKON_SIM_DUMP is a FIFO that nothing reads.
TEST(OutputFiles, AFifoThatNoProgramReadsIsRefusedWithItsCause)
{
    shelltest::TempFolder folder("fifo");
    const std::string dump = folder.File("state.json");
    ASSERT_EQ(::mkfifo(dump.c_str(), 0600), 0);
    const programtest::Started run = programtest::StartTarkon(
        folder, {"-infile", "examples/chain.xcf", "-cabletype", "SIM"}, "dump", {"TARKON_SIM_DUMP=" + dump}, true);
    const programtest::Ended end = programtest::Wait(run);
    const std::string err = shelltest::ReadText(run.errPath);
    ASSERT_TRUE(end.ended) << "the run waited for a reader";
    EXPECT_EQ(end.code, 0) << err;
    EXPECT_NE(err.find("state cannot be written to " + dump + ": \"" + dump + "\" is a FIFO that no program reads"),
              std::string::npos)
        << err;
}

// Whether the output of a build is being made beside its place.
bool BeingMade(const std::string& dir, const std::string& name)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind("." + name + ".", 0) == 0)
            return true;
    return false;
}

// Ctrl-C while a build reads the chain's data file: the run stops, the file
// of the earlier run stays as it was, and nothing of the stopped build is
// left beside it or in the temporary folder.
TEST(OutputFiles, CtrlCInTheMiddleOfABuildKeepsTheOlderFileAndLeavesNothing)
{
    for (const char* kind : {"svf", "stp"}) {
        SCOPED_TRACE(kind);
        shelltest::TempFolder folder("stopped");
        fs::copy_file(kSource + "/examples/chain.xcf", folder.File("chain.xcf"));
        fs::copy_file(kSource + "/examples/u3.jed", folder.File("u3.jed"));
        const std::string name = std::string("board.") + kind;
        const std::string old = folder.File(name);
        shelltest::WriteText(old, "the earlier run's\n");
        std::atomic<pid_t> pid{-1};
        std::atomic<bool> stopped{false};
        programtest::OpenHold hold(folder.File("u3.jed"), [&](int) {
            if (!stopped && BeingMade(folder.Path(), name)) {
                stopped = true;
                programtest::SignalWhenStarted(pid, SIGINT);
            }
        });
        if (!hold.Available())
            GTEST_SKIP() << "file opens cannot be watched here (CAP_SYS_ADMIN)";
        const int yes = PipeOf("y\n");
        const programtest::Started s = programtest::StartTarkon(
            folder, {"-infile", folder.File("chain.xcf"), "-oft", std::string("-") + kind, "-of", old, "-o"}, "run",
            {}, false, yes);
        pid = s.pid;
        ::close(yes);
        const programtest::Ended e = programtest::Wait(s);
        const std::string out = shelltest::ReadText(s.outPath);
        ASSERT_TRUE(e.ended) << out;
        ASSERT_TRUE(stopped) << "the build read its data file while its output was being made\n" << out;
        EXPECT_NE(e.code, 0) << out;
        EXPECT_EQ(out.find("File: " + old + " built"), std::string::npos) << out;
        EXPECT_EQ(shelltest::ReadText(old), "the earlier run's\n");
        EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
    }
}

} // namespace
