// The text log: stamped lines appended at the end whoever else appends, the
// hooks of a program, and emptying only a log no other run holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/PrivateTempDir.h"
#include "base/tests/FullFolder.h"
#include "platform/system/Clock.h"
#include "platform/system/LogFile.h"

namespace {

// Local time is UTC and the clock stands at 2024-03-05 14:07:09.
class LogFileTest : public ::testing::Test {
protected:
    // Runs before the test body opens a log; tzset makes the C library take up the new zone for
    // the stamps.
    LogFileTest()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Reads the file from disk, often while the log is still open, so the tests also rely on each
    // line being written out at once. Binary mode keeps the CR LF ends as they are.
    std::string Text() const
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static constexpr const char* kStamp = "03/05/24 14:07:09  ";

    bkit::PrivateTempDir dir{"logfile"};
    std::string path = dir.Path() + "/Program.log";
    platform::VirtualClock clock{1709647629};
    // Must follow clock, so that it is destroyed first and the clock it installed is still alive
    // then.
    platform::ScopedClock useClock{clock};
    std::vector<std::string> failures;
    std::vector<std::string> writeFailures;
    // The lambdas write into this fixture's lists, so a log made with these hooks must not outlive
    // it. No filter is set here.
    CLogFile::Hooks hooks{[](std::string_view version) { return "header " + std::string(version) + "\r\n"; },
                          [this](const std::string& text) { failures.push_back(text); }, nullptr,
                          [this](const std::string& text) { writeFailures.push_back(text); }};
};

TEST_F(LogFileTest, StampedLinesNeverStandAloneAndTheFilterShapesThem)
{
    CLogFile::Hooks filtered = hooks;
    filtered.filter = [](std::string_view text) { return std::string(text.substr(0, 5)); };
    CLogFile log(filtered, path);
    ASSERT_TRUE(log.IsOpen());
    log.Write("");
    log.Write("\r\nfirst\r\nsecond");
    log.WriteText("more text\r\n");
    log.WriteHeader("1.0");
    // The empty Write left nothing. The second was cut to its first five characters, CR LF and
    // "fir", then got a stamp and a line end. WriteText was cut to "more " and got neither. The
    // header came through whole, so the filter does not touch it.
    EXPECT_EQ(Text(), std::string(kStamp) + "\r\nfir\r\nmore header 1.0\r\n");
}

TEST_F(LogFileTest, LinesOfAnotherAppenderStayBetweenTheProgramsLines)
{
    CLogFile log(hooks, path);
    log.Write("before");
    const pid_t other = ::fork();
    // The child leaves by _exit, so it does not run the parent's test clean-up a second time.
    if (other == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        const char line[] = "library line\r\n";
        ::_exit(fd >= 0 && ::write(fd, line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The other line now lies beyond where this log last wrote; a descriptor without append mode
    // would write over it.
    log.Write("after");
    EXPECT_EQ(Text(), std::string(kStamp) + "before\r\nlibrary line\r\n" + kStamp + "after\r\n");
}

TEST_F(LogFileTest, AnEmptyNameOpensNothingAndAFailureIsToldOnce)
{
    // An empty name means no log is wanted: it stays closed, drops what is written and reports no
    // failure.
    CLogFile none(hooks, "");
    EXPECT_FALSE(none.IsOpen());
    none.Write("lost");
    EXPECT_TRUE(failures.empty());

    CLogFile bad(hooks, dir.Path() + "/no/such/folder/x.log");
    EXPECT_FALSE(bad.IsOpen());
    EXPECT_EQ(failures, std::vector<std::string>{"Unable to open Log file for writing\r\n"});
    EXPECT_FALSE(bad.Clear());
}

// A log that opens and then takes no line (a full disk) is told once for
// the opening, and again after it is opened anew.
TEST_F(LogFileTest, ALogThatTakesNoLineIsToldOncePerOpening)
{
    // Needs a disk of its own to fill, which not every machine lets a test set up; the test is
    // skipped there.
    testsupport::FullFolder disk(dir.Path() + "/disk");
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    // The disk is filled before the log is opened, so opening still succeeds and the first write
    // is what fails.
    disk.Fill();
    const std::string name = dir.Path() + "/disk/Program.log";
    CLogFile log(hooks, name);
    ASSERT_TRUE(log.IsOpen());
    log.Write("one");
    // This write fails too but adds no second message.
    log.WriteHeader("7.1");
    const std::string told = "Cannot write the log file \"" + name + "\": " + testsupport::FullFolder::Refusal() + "\r\n";
    EXPECT_EQ(writeFailures, std::vector<std::string>{told});
    log.Close();
    // Opening anew resets the message, so the next failing write is reported again.
    log.Open();
    log.Write("two");
    EXPECT_EQ(writeFailures, (std::vector<std::string>{told, told}));
    EXPECT_TRUE(failures.empty()) << "it opened";
}

// The start-up probe of a log that may still be refused: a file it made is
// gone again, one that was there stays as it was.
TEST_F(LogFileTest, TheProbeThatLeavesNoFileKeepsAnExistingOne)
{
    // The second argument asks for no trace: the probe takes away a file it had to make. An empty
    // result means the log can be opened.
    EXPECT_EQ(platform::LogFileProblem(path, true), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(platform::LogFileProblem(path), "");
    EXPECT_TRUE(std::filesystem::exists(path)) << "made, empty, as the dialogs want it";
    std::ofstream(path) << "earlier run\r\n";
    EXPECT_EQ(platform::LogFileProblem(path, true), "");
    EXPECT_EQ(Text(), "earlier run\r\n");
    EXPECT_NE(platform::LogFileProblem(dir.Path() + "/no/such/x.log", true), "");
}

TEST_F(LogFileTest, ClearEmptiesOnlyALogNoOtherRunHolds)
{
    CLogFile log(hooks, path);
    log.Write("one");
    // The child uses ready to say that it holds its lock, and go keeps it holding until the parent
    // has tried Clear.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        // Opened anew and not inherited, since flock belongs to the open file: a descriptor shared
        // through fork would share the parent's lock as well. The chain below opens, locks,
        // reports and waits in that order, and the lock ends with the process.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        char c = 1;
        ::_exit(fd < 0 || ::flock(fd, LOCK_SH) != 0 || ::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_FALSE(log.Clear()); // held elsewhere
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    // The child must have ended before Clear is tried again, or its shared lock could still refuse
    // it.
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    EXPECT_EQ(Text(), std::string(kStamp) + "one\r\n");
    EXPECT_TRUE(log.Clear());
    log.Write("two");
    // The new line starts at the beginning of the file, with no gap where the emptied text was.
    EXPECT_EQ(Text(), std::string(kStamp) + "two\r\n");
}

TEST(LogHeaderSystemLines, TitleThenTheSystemAndTheProcessorLines)
{
    platform::SystemSources s;
    s.versionKnown = true;
    s.osName = "Debian GNU/Linux 12";
    s.servicePack = "Linux 6.1.0";
    s.architecture = 0;
    s.processorKeyOpens = true;
    s.identifier = "AMD64 Family 23 Model 113";
    s.megahertz = 3000;
    const std::string text = platform::LogHeaderSystemLines(s);
    // rfind from position 0 can match at the very start alone, so this tests that the text begins
    // with the title and the system line.
    EXPECT_EQ(text.rfind("\r\n\r\nSystem Information:\r\n" + std::string(53, '-') + "\r\n Debian GNU/Linux 12 Linux 6.1.0\r\n", 0),
              0u);
    EXPECT_NE(text.find(" AMD64 Family 23 Model 113 3000MHz\r\n\r\n\r\n"), std::string::npos);
    // With nothing known about the computer the call still has to return, without text from the
    // earlier sources.
    EXPECT_EQ(platform::LogHeaderSystemLines(platform::SystemSources{}).find("Debian"), std::string::npos);
}

} // namespace
