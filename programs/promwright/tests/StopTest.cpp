// Promwright stopped by a signal, the log a failed run leaves for the
// messages that send the user to it, and an output the system refuses: the
// program run as a user runs it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/tarkon/shell/startup/tests/ProgramRunSupport.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kPromwright = TARKON_BIN_DIR "/promwright";
const std::string kJedec = TARKON_SOURCE_DIR "/examples/u3.jed";

// The STAPL file in the making: "chain.stp" in the program's private folder
// under TMPDIR.
bool PartialStaplIn(const std::string& tmp)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tmp, ec))
        if (entry.path().filename().string().rfind("tarkon-", 0) == 0 && fs::exists(entry.path() / "chain.stp", ec))
            return true;
    return false;
}

// Ctrl-C, SIGTERM or SIGHUP while a chain STAPL file is built, the first device's
// part written and the second device's data being read: the program ends
// by the signal, the older file stays, and neither the private folder (with
// its algorithm file and the partial STAPL file) nor a temporary file is
// left.
TEST(PromwrightStop, ASignalInTheMiddleOfAStaplBuildKeepsTheOlderFileAndLeavesNothing)
{
    // A hang-up (the terminal closed) is a stop as the others are.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        shelltest::TempFolder folder("prwstop");
        const std::string first = folder.File("u0.jed");
        const std::string second = folder.File("u1.jed");
        fs::copy_file(kJedec, first);
        fs::copy_file(kJedec, second);
        const std::string output = folder.File("chain.stp");
        shelltest::WriteText(output, "the earlier run's\n");
        std::atomic<pid_t> pid{-1};
        std::atomic<bool> stoppedMidway{false};
        programtest::OpenHold hold(second, [&](int) {
            if (!stoppedMidway && PartialStaplIn(folder.Path())) {
                stoppedMidway = true;
                programtest::SignalWhenStarted(pid, signal);
            }
        });
        if (!hold.Available())
            GTEST_SKIP() << "file opens cannot be watched here (CAP_SYS_ADMIN)";
        const programtest::Started s = programtest::Start(
            folder, {kPromwright, "-oft", "-stp", "-op", "JPV", "-if", first, second, "-of", output}, "run",
            {"XDG_STATE_HOME=" + folder.File("state")}, true);
        pid = s.pid;
        const programtest::Ended e = programtest::Wait(s);
        ASSERT_TRUE(e.ended) << shelltest::ReadText(s.errPath);
        ASSERT_TRUE(stoppedMidway) << "the second device's data was read after the first device's part was written\n"
                                   << shelltest::ReadText(s.errPath);
        EXPECT_EQ(e.signal, signal) << "the program ends as the signal ends it";
        EXPECT_EQ(shelltest::ReadText(output), "the earlier run's\n");
        EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
    }
}

// An SVF output that is a FIFO no program reads is refused after a moment,
// and the warning says why.
TEST(PromwrightStop, AnSvfOutputToAFifoWithoutAReaderSaysWhy)
{
    shelltest::TempFolder folder("prwfifo");
    const std::string fifo = folder.File("board.svf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const programtest::Started s =
        programtest::Start(folder, {kPromwright, "-oft", "-svf", "-op", "JPV", "-if", kJedec, "-of", fifo}, "run",
                           {"XDG_STATE_HOME=" + folder.File("state")}, true);
    const programtest::Ended e = programtest::Wait(s);
    const std::string err = shelltest::ReadText(s.errPath);
    ASSERT_TRUE(e.ended) << "the run waited for a reader";
    EXPECT_EQ(e.code, -17) << err;
    EXPECT_NE(err.find("Failed to build SVF file.\n\"" + fifo + "\" is a FIFO that no program reads"), std::string::npos)
        << err;
    EXPECT_EQ(programtest::Leftovers(folder.Path()), "");
}

// An input that is a FIFO no program writes is refused at once, by what it
// is, whatever the output asked for.
TEST(PromwrightStop, AnInputThatIsAFifoNobodyWritesIsRefusedAtOnce)
{
    shelltest::TempFolder folder("prwfifoin");
    const std::string fifo = folder.File("f.jed");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::string> kinds[] = {{"-oft", "-jed", "-of", folder.File("o.jed"), "-a"},
                                              {"-oft", "-svf", "-op", "JPV", "-of", folder.File("o.svf")}};
    for (const std::vector<std::string>& kind : kinds) {
        SCOPED_TRACE(kind[1]);
        std::vector<std::string> argv = {kPromwright, "-if", fifo};
        argv.insert(argv.end(), kind.begin(), kind.end());
        const programtest::Started s =
            programtest::Start(folder, argv, "run", {"XDG_STATE_HOME=" + folder.File("state")}, true);
        const programtest::Ended e = programtest::Wait(s);
        const std::string err = shelltest::ReadText(s.errPath);
        ASSERT_TRUE(e.ended) << "the run waited for a writer";
        EXPECT_EQ(e.code, -6) << err;
        EXPECT_NE(err.find("File " + fifo + " is a FIFO (a named pipe), not a regular file."), std::string::npos)
            << err;
    }
    EXPECT_FALSE(fs::exists(folder.File("o.jed")));
    EXPECT_FALSE(fs::exists(folder.File("o.svf")));
}

} // namespace
