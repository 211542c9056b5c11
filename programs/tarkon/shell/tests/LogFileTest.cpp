#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "programs/tarkon/shell/output/LogFile.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

using shelltest::kStamp;
using shelltest::ReadText;
using shelltest::TestShell;
using shelltest::WriteText;

const std::string kData = std::string(TARKON_SOURCE_DIR) + "/programs/tarkon/shell/tests/data/";

int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A child process that runs body and ends; its exit code is body's.
pid_t Child(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(LogFile, HeaderMatchesTheGoldenFile)
{
    struct Case {
        const char* name;
        const char* dbVersion; // null: no database loaded
        bool versionSet;
        const char* golden;
    };
    const Case cases[] = {
        {"database with a version", " 3.2 ", true, "header_with_database.log"},
        {"no database", nullptr, false, "header_without_database.log"},
        {"database without a version", nullptr, true, "header_without_database.log"},
    };
    for (const Case& c : cases) {
        TestShell shell;
        shell.UseLog();
        if (c.versionSet) {
            shell.context.g_pDeviceList = std::make_unique<DeviceList>();
            shell.context.g_pDeviceList->SetVersion(c.dbVersion);
        }
        shell.context.log.SetFileName(shell.context.g_strLogFileName);
        shell.context.log.Open();
        shell.context.log.WriteHeader(tarkon::kProgramVersion);
        EXPECT_EQ(shell.Log(), ReadText(kData + c.golden)) << c.name;
    }
}

TEST(LogFile, StampedLinesDropTheHintAndNeverStandAlone)
{
    TestShell shell;
    shell.UseLog();
    CLogFile log(tarkon::TarkonLogHooks(shell.context), shell.context.g_strLogFileName);
    ASSERT_TRUE(log.IsOpen());
    log.Write("");
    log.Write("\r\nfirst\r\nsecond");
    log.Write("Verify failed (see log file for more details).");
    log.WriteText("----\r\n");
    EXPECT_EQ(shell.Log(), std::string(kStamp) + "\r\nfirst\r\nsecond\r\n" + kStamp + "Verify failed .\r\n----\r\n");
}

TEST(LogFile, TwoRunsSharingAWorkingDirectoryKeepEveryLine)
{
    TestShell shell;
    shell.UseLog();
    WriteText(shell.context.g_strLogFileName, "older run\r\n");
    int toFirst[2];
    int fromFirst[2];
    ASSERT_EQ(::pipe(toFirst), 0);
    ASSERT_EQ(::pipe(fromFirst), 0);
    const auto run = [&](const char* name, int ready, int go) {
        shell.context.log.Close();
        StartLogFile(shell.context);
        for (int i = 0; i < 50; ++i)
            DisplayMessage(shell.context, std::string(name) + " " + std::to_string(i));
        if (ready >= 0) {
            char c = 1;
            if (::write(ready, &c, 1) != 1 || ::read(go, &c, 1) != 1)
                return 1;
        }
        for (int i = 50; i < 100; ++i)
            DisplayMessage(shell.context, std::string(name) + " " + std::to_string(i));
        shell.context.log.Close();
        return 0;
    };
    const pid_t first = Child([&] { return run("first", fromFirst[1], toFirst[0]); });
    char c = 0;
    ASSERT_EQ(::read(fromFirst[0], &c, 1), 1); // the first run is half-way
    const pid_t second = Child([&] { return run("second", -1, -1); });
    EXPECT_EQ(Wait(second), 0);
    ASSERT_EQ(::write(toFirst[1], &c, 1), 1);
    EXPECT_EQ(Wait(first), 0);
    for (int fd : {toFirst[0], toFirst[1], fromFirst[0], fromFirst[1]})
        ::close(fd);

    const std::string log = shell.Log();
    EXPECT_EQ(log.find("older run"), std::string::npos) << "the first run emptied the log it had alone";
    EXPECT_EQ(CountOf(log, "Brenvok"), 2);
    for (const char* name : {"first", "second"})
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(CountOf(log, std::string(name) + " " + std::to_string(i) + "\r\n"), 1) << name << i;
    // The second run found the log held and neither emptied it nor replaced the history.
    EXPECT_EQ(ReadText(shell.folder.File("Tarkon_History.log")), "older run\r\n");
}

TEST(LogFile, StartSavesTheOldLogAsHistoryAndEmptiesIt)
{
    TestShell shell;
    shell.UseLog();
    WriteText(shell.folder.File("Tarkon_History.log"), "oldest\r\n");
    WriteText(shell.context.g_strLogFileName, "previous run\r\n");
    StartLogFile(shell.context);
    EXPECT_EQ(ReadText(shell.folder.File("Tarkon_History.log")), "previous run\r\n");
    EXPECT_EQ(shell.context.g_strHistoryLogFileName, shell.folder.File("Tarkon_History.log"));
    EXPECT_EQ(shell.Log(), ReadText(kData + "header_without_database.log"));
}

TEST(LogFile, WithoutClearTheHeaderIsAppended)
{
    TestShell shell;
    shell.UseLog();
    shell.context.g_bClearLogAtStart = false;
    shell.context.g_bCommandLineMode = true;
    WriteText(shell.context.g_strLogFileName, "previous run\r\n");
    StartLogFile(shell.context);
    EXPECT_EQ(shell.Log().rfind("previous run\r\n\t\tBrenvok\r\n\t\tTarkon\xAE System V18.0.2 - Command Line\r\n", 0),
              0u);
    EXPECT_FALSE(std::filesystem::exists(shell.folder.File("Tarkon_History.log")));
}

TEST(LogFile, AChainRunEmptiesTheLogWithoutTouchingTheHistory)
{
    TestShell shell;
    shell.UseLog();
    shell.context.g_bCommandLineMode = true;
    shell.context.g_bCmdChainFileInput = true;
    WriteText(shell.folder.File("Tarkon_History.log"), "oldest\r\n");
    WriteText(shell.context.g_strLogFileName, "previous run\r\n");
    StartLogFile(shell.context);
    EXPECT_EQ(ReadText(shell.folder.File("Tarkon_History.log")), "oldest\r\n");
    EXPECT_EQ(shell.Log().find("previous run"), std::string::npos);
    EXPECT_EQ(shell.context.g_strHistoryLogFileName, "");
}

TEST(LogFile, ALogHeldByAnotherRunIsNeitherSavedNorEmptied)
{
    TestShell shell;
    shell.UseLog();
    WriteText(shell.context.g_strLogFileName, "running elsewhere\r\n");
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = Child([&] {
        const int fd = ::open(shell.context.g_strLogFileName.c_str(), O_WRONLY | O_APPEND);
        char c = 1;
        if (fd < 0 || ::flock(fd, LOCK_SH) != 0 || ::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1)
            return 1;
        return 0;
    });
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    StartLogFile(shell.context);
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    EXPECT_EQ(Wait(other), 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    EXPECT_EQ(shell.Log().rfind("running elsewhere\r\n\t\tBrenvok", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(shell.folder.File("Tarkon_History.log")));
    EXPECT_EQ(shell.context.g_strHistoryLogFileName, "");
}

TEST(LogFile, NoLogMeansNoHistoryAndNoFile)
{
    TestShell shell;
    shell.context.g_bWriteLogFile = false;
    StartLogFile(shell.context);
    EXPECT_FALSE(shell.context.log.IsOpen());
    EXPECT_TRUE(std::filesystem::is_empty(shell.folder.Path()));
}

TEST(LogFile, ClearEmptiesALogThisRunHoldsAlone)
{
    TestShell shell;
    shell.UseLog();
    DisplayMessage(shell.context, "one");
    EXPECT_TRUE(shell.context.log.Clear());
    DisplayMessage(shell.context, "two");
    EXPECT_EQ(shell.Log(), std::string(kStamp) + "two\r\n");
}

} // namespace
