#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "rules/ConverterRunner.h"
#include "rules/tests/ConverterTestSupport.h"

namespace {

using rulestest::RecordedRuns;
using rulestest::ScratchDir;

class RunnerTest : public ::testing::Test {
protected:
    RunnerTest() : work("rules_runner")
    {
        program = (work.Path() / "bin" / "svf2tke10").string();
        rulestest::InstallFake(program);
    }
    ScratchDir work;
    std::string program;
};

TEST_F(RunnerTest, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
    const std::vector<std::string> args = {"-infile", "my board.svf", "\"quoted\"", "$(touch injected)", "a;b|c", ""};
    const rules::ProcessResult r = rules::RunProcess(program, args, work.Path().string());
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.Succeeded());
    const auto runs = RecordedRuns(work.Path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, args);
    EXPECT_EQ(runs[0].cwd, work.Path().string());
    EXPECT_EQ(runs[0].stdoutKind, "devnull");
    EXPECT_FALSE(rulestest::fs::exists(work.Path() / "injected"));
}

TEST_F(RunnerTest, ExitCodesAndSignalsAreReported)
{
    struct Case {
        const char* plan;
        bool exited;
        int exitCode;
        bool succeeded;
    };
    const Case cases[] = {
        {"0", true, 0, true},
        {"1", true, 1, false},
        {"-1", true, 255, false},
        // 259 is an exit code like any other (the system keeps its low byte).
        {"259", true, 259 & 0xFF, false},
        {"crash", false, -1, false},
    };
    for (const Case& c : cases) {
        rulestest::PlanRuns(work.Path(), c.plan);
        const rules::ProcessResult r = rules::RunProcess(program, {}, work.Path().string());
        EXPECT_TRUE(r.started) << c.plan;
        EXPECT_EQ(r.exited, c.exited) << c.plan;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.plan;
        EXPECT_EQ(r.Succeeded(), c.succeeded) << c.plan;
        EXPECT_EQ(r.signal != 0, !c.exited) << c.plan;
    }
}

TEST_F(RunnerTest, AnIgnoredSigpipeIsNotHandedToTheProgram)
{
    // A shell cannot take back a signal ignored when it started: its
    // SIGPIPE to itself then does nothing and it exits 0.
    const auto before = ::signal(SIGPIPE, SIG_IGN);
    const rules::ProcessResult r = rules::RunProcess("/bin/sh", {"-c", "kill -PIPE $$; exit 0"}, work.Path().string());
    ::signal(SIGPIPE, before);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, SIGPIPE);
}

TEST_F(RunnerTest, AProgramThatCannotStartIsReportedSo)
{
    rulestest::fs::permissions(program, rulestest::fs::perms::owner_read | rulestest::fs::perms::owner_write);
    EXPECT_FALSE(rules::RunProcess(program, {}, work.Path().string()).started);
    EXPECT_FALSE(rules::RunProcess((work.Path() / "missing").string(), {}, work.Path().string()).started);
    EXPECT_FALSE(rules::RunProcess("", {}, work.Path().string()).started);
}

TEST_F(RunnerTest, TheProgramIsNotLookedUpOnThePath)
{
    // A bare name is a path relative to the caller's folder, never a search.
    EXPECT_FALSE(rules::RunProcess("true", {}, work.Path().string()).started);
}

TEST_F(RunnerTest, ARelativeProgramPathCountsFromTheCallersFolder)
{
    const rulestest::fs::path before = rulestest::fs::current_path();
    rulestest::fs::current_path(work.Path());
    rulestest::fs::create_directories(work.Path() / "run");
    const rules::ProcessResult r = rules::RunProcess("bin/svf2tke10", {"-h"}, (work.Path() / "run").string());
    rulestest::fs::current_path(before);
    EXPECT_TRUE(r.Succeeded());
    const auto runs = RecordedRuns(work.Path() / "run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].cwd, (work.Path() / "run").string());
}

// True once pid names no process, not even a zombie: the child ended and
// was reaped. Gives up after about ten seconds.
bool Reaped(int pid)
{
    for (int i = 0; i < 1000; ++i) {
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        ::usleep(10000);
    }
    return false;
}

TEST_F(RunnerTest, AStartedProgramIsFoundOnThePathAndReapedWithoutWaiting)
{
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", ((work.Path() / "bin").string() + ":" + saved).c_str(), 1);
    rulestest::fs::create_directories(work.Path() / "run");
    const std::vector<std::string> args = {"my log.txt", "$(touch injected)", ""};
    const int pid = rules::StartProcess("svf2tke10", args, (work.Path() / "run").string());
    // A program that runs on: the start returns while it lives.
    const int sleeper = rules::StartProcess("sleep", {"60"}, "");
    ::setenv("PATH", saved.c_str(), 1);

    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Reaped(pid));
    const auto runs = RecordedRuns(work.Path() / "run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, args);
    EXPECT_EQ(runs[0].cwd, (work.Path() / "run").string());
    EXPECT_FALSE(rulestest::fs::exists(work.Path() / "run" / "injected"));

    ASSERT_GT(sleeper, 0);
    EXPECT_EQ(::kill(sleeper, 0), 0);
    ::kill(sleeper, SIGTERM);
    EXPECT_TRUE(Reaped(sleeper));
}

TEST_F(RunnerTest, AStartedProgramGetsSigpipeAtItsDefault)
{
    const auto before = ::signal(SIGPIPE, SIG_IGN);
    const int pid = rules::StartProcess("sh", {"-c", "kill -PIPE $$; touch survived"}, work.Path().string());
    ::signal(SIGPIPE, before);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Reaped(pid));
    EXPECT_FALSE(rulestest::fs::exists(work.Path() / "survived"));
}

TEST_F(RunnerTest, AProgramThatCannotBeStartedGivesNoProcess)
{
    EXPECT_EQ(rules::StartProcess("tarkon-no-such-program", {}, work.Path().string()), 0);
    EXPECT_EQ(rules::StartProcess("", {}, work.Path().string()), 0);
    EXPECT_EQ(rules::StartProcess((work.Path() / "missing").string(), {}, work.Path().string()), 0);
}

} // namespace

namespace {

TEST(RunnerCapture, TheErrorStreamGoesApartWhenAsked)
{
    const std::vector<std::string> args = {"-c", "printf out1; printf err >&2; printf out2"};
    std::string output;
    std::string errors;
    ASSERT_TRUE(rules::RunProcess("/bin/sh", args, "", output, &errors).Succeeded());
    EXPECT_EQ(output, "out1out2");
    EXPECT_EQ(errors, "err");
    ASSERT_TRUE(rules::RunProcess("/bin/sh", args, "", output).Succeeded());
    EXPECT_EQ(output, "out1errout2");
}

} // namespace
