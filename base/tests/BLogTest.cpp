#include "base/BLog.h"
#include "base/tests/LogStamp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using base::test::IsLogLine;

class BLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("bkit03-log-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        path = (dir / "run.log").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // The file's lines, each with its line feed.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(Contents());
        for (std::string l; std::getline(in, l);)
            lines.push_back(l + "\n");
        return lines;
    }
    std::string Contents() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void Put(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }

    fs::path dir;
    std::string path;
};

TEST_F(BLogTest, WithoutNameOrModeNothingIsWritten)
{
    struct Case {
        const char* name;
        const char* mode;
    };
    const std::string p = path;
    const Case cases[] = {{nullptr, "a"}, {"", "a"}, {p.c_str(), ""}, {p.c_str(), nullptr}};
    for (const auto& c : cases) {
        BLog log(c.name, c.mode);
        EXPECT_FALSE(log.IsOpen());
        log.WriteMessage("x\n");
        log.LogHeader("t");
        log.Clear();
        EXPECT_STREQ(log.GetLogFilename(), "");
    }
    BLog unnamed;
    unnamed.WriteMessage("x\n");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(BLogTest, MessageLineIsTheStampAndTheTextUnchanged)
{
    BLog log(path.c_str(), "a");
    EXPECT_TRUE(fs::exists(path));
    log.WriteMessage("Done.\n");
    log.WriteMessage("100% of %s\n");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << Contents();
    EXPECT_TRUE(IsLogLine(lines[0], "Done.\n")) << lines[0];
    EXPECT_TRUE(IsLogLine(lines[1], "100% of %s\n")) << lines[1];
}

TEST_F(BLogTest, SetLogFilenameModeDecidesWhetherTheFileIsKept)
{
    Put("old\n");
    BLog keep(path.c_str(), "a");
    EXPECT_EQ(Contents(), "old\n");
    EXPECT_TRUE(keep.IsOpen());
    EXPECT_EQ(Contents(), "old\n");
    BLog empty(path.c_str(), "w");
    EXPECT_EQ(Contents(), "");
}

TEST_F(BLogTest, HeaderOnAnEmptyLog)
{
    BLog log(path.c_str(), "a");
    log.LogHeader("Log File");
    EXPECT_EQ(Contents(), "\t\t\tBrenvok\n\t\t\tLog File\n\n");
}

TEST_F(BLogTest, ClearThenWriteLeavesOneLine)
{
    Put("line 1\nline 2\n");
    BLog log(path.c_str(), "a");
    log.Clear();
    EXPECT_EQ(Contents(), "");
    log.WriteMessage("only\n");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << Contents();
    EXPECT_TRUE(IsLogLine(lines[0], "only\n")) << lines[0];
}

TEST_F(BLogTest, CopiesWriteToTheSameFile)
{
    BLog log(path.c_str(), "a");
    BLog copy(log);
    BLog assigned;
    assigned = log;
    copy.WriteMessage("1\n");
    assigned.WriteMessage("2\n");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << Contents();
    EXPECT_TRUE(IsLogLine(lines[0], "1\n"));
    EXPECT_TRUE(IsLogLine(lines[1], "2\n"));
}

TEST_F(BLogTest, UnreachableFileIsIgnored)
{
    const std::string bad = (dir / "no" / "such" / "dir.log").string();
    BLog log(bad.c_str(), "a");
    EXPECT_STREQ(log.GetLogFilename(), bad.c_str());
    EXPECT_FALSE(log.IsOpen());
    log.WriteMessage("x\n");
    log.LogHeader("t");
    EXPECT_FALSE(fs::exists(bad));
}

TEST_F(BLogTest, WritersOnSeveralThreadsKeepWholeLines)
{
    const int threads = 8;
    const int messages = 200;
    const std::string payload(300, 'p');
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            BLog log(path.c_str(), "a");
            for (int i = 0; i < messages; ++i)
                log.WriteMessage(("T" + std::to_string(t) + " " + payload + "\n").c_str());
        });
    for (auto& th : pool)
        th.join();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * messages));
    std::vector<int> perThread(threads, 0);
    for (const auto& l : lines) {
        const int t = l.size() > 27 ? l[27] - '0' : -1;
        ASSERT_TRUE(t >= 0 && t < threads && IsLogLine(l, "T" + std::to_string(t) + " " + payload + "\n")) << l;
        ++perThread[static_cast<size_t>(t)];
    }
    EXPECT_EQ(perThread, std::vector<int>(threads, messages));
}

TEST_F(BLogTest, OutputGoesToOneConsoleStream)
{
    BMsgOutput out;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(out.Output(1, "Value %d of %s\n", 7, "x"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Value 7 of x\n");

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(out.Output(3, "Value %d of %s\n", 7, "x"), 0);
    EXPECT_EQ(out.Output("again %s\n", "50%"), 0); // the options stay in force
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Value 7 of x\nagain 50%\n");
}

TEST_F(BLogTest, OutputConversions)
{
    struct Case {
        const char* format;
        int rc;
        std::string want;
    };
    const Case cases[] = {
        {"[%04X|%-3d|%x]", 0, "[00FF|255|ff]"},
        {"%300d", 0, std::string(297, ' ') + "255"},
        {"%5.2f %e", 0, " 2.50 2.500000e+00"},
        {"%c", -1, ""},
        {"a %ld", -1, ""},
        {"plain", 0, "plain"},
    };
    for (const auto& c : cases) {
        BMsgOutput out;
        out.SetOutputOptions(1);
        ::testing::internal::CaptureStdout();
        int rc;
        if (c.format[1] == '5')
            rc = out.Output(c.format, 2.5, 2.5);
        else
            rc = out.Output(c.format, 255, 255, 255);
        EXPECT_EQ(rc, c.rc) << c.format;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.want) << c.format;
    }
}

TEST_F(BLogTest, OutputToLogFile)
{
    BMsgOutput out;
    ASSERT_EQ(out.InitLogFile(path.c_str(), true), 0);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(out.Output(5, "n=%d %s\n", 3, "100%"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "n=3 100%\n");
    ASSERT_EQ(out.InitLogFile(path.c_str(), false), 0); // closes the first, appends
    EXPECT_EQ(out.Output(4, "more\n"), 0);
    ASSERT_EQ(out.InitLogFile((dir / "other.log").c_str(), true), 0);
    EXPECT_EQ(Contents(), "n=3 100%\nmore\n");
}

TEST_F(BLogTest, LogFileFailuresAreReported)
{
    BMsgOutput out;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(out.Output(5, "abc"), -2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "abcLog File not initialized!\n");
    // The empty text before a conversion already meets the missing log.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(out.Output("%d", 7), -2);
    EXPECT_EQ(out.Output(""), -2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Log File not initialized!\nLog File not initialized!\n");

    EXPECT_EQ(out.InitLogFile((dir / "missing" / "x.log").c_str(), false), ENOENT);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(out.Output(5, "abc"), -2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "abcError Writing to Log File:\n\t\tFile not opened.");
}

} // namespace
