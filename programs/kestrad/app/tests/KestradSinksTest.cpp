// The command line's windows: boxes go to standard error and the log, the
// Status panel is standard output, and a question waits for its answer on
// the terminal or in a box; with neither it takes No and says that nobody
// answered.

#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "programs/kestrad/app/KestradSinks.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

struct Streams {
    Streams() : out(std::tmpfile()), err(std::tmpfile()) {}
    ~Streams()
    {
        std::fclose(out);
        std::fclose(err);
    }
    static std::string Text(std::FILE* f)
    {
        std::fflush(f);
        std::rewind(f);
        std::string text;
        for (int c; (c = std::fgetc(f)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }
    std::FILE* out;
    std::FILE* err;
};

// A context whose console is two temporary files and whose log is the
// folder's, with the command line's windows.
struct ConsoleRun {
    ConsoleRun() : ui(context)
    {
        context.consoleOut = streams.out;
        context.errorOut = streams.err;
        context.consoleIn = -1;
        context.g_strLogFileName = folder.File("Kestrad.log");
        context.ui = &ui;
    }
    ~ConsoleRun() { context.ui = nullptr; }
    std::string Log()
    {
        context.log.Close();
        return shelltest::ReadText(context.g_strLogFileName);
    }
    shelltest::TempFolder folder{"sinks"};
    tarkon::ShellContext context;
    Streams streams;
    kestrad::KestradConsoleUi ui;
};

TEST(KestradSinks, BoxesAndStatusReachTheirStreamsAndTheLog)
{
    ConsoleRun run;
    DisplayMessageBox(run.context, "  Please Select Device.\r\n");
    DisplayMessage(run.context, "\r\n\t\tOperation: Successful.\r\n");
    EXPECT_EQ(Streams::Text(run.streams.err), "Please Select Device.\n");
    EXPECT_EQ(Streams::Text(run.streams.out), "\r\n\t\tOperation: Successful.\r\n");
    const std::string log = run.Log();
    EXPECT_NE(log.find("Please Select Device.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Operation: Successful."), std::string::npos) << log;
}

// Standard input no terminal and no display: nobody can answer, so a
// question takes No (Cancel where it is offered) and both the error stream
// and the log say it was not answered. A display's box answers in its place.
TEST(KestradSinks, AQuestionNobodyCanAnswerIsNoAndABoxAnswersWhereADisplayIs)
{
    ConsoleRun run;
    EXPECT_FALSE(DisplayYesNoBox(run.context, "out.isc\r\nThis file already exists.\r\nOverwrite existing file?"));
    EXPECT_EQ(DisplayYesNoCancelBox(run.context, "Save current configuration setup?"), tarkon::kAnswerCancel);
    const std::string err = Streams::Text(run.streams.err);
    EXPECT_EQ(err, "out.isc\r\nThis file already exists.\r\nOverwrite existing file?\n"
                   "The question was not answered (no terminal and no display to ask on): No.\n"
                   "Save current configuration setup?\n"
                   "The question was not answered (no terminal and no display to ask on): Cancel.\n");

    std::vector<std::string> boxes;
    run.ui.SetBoxQuestion([&](const std::string& question, bool withCancel) -> std::optional<tarkon::YesNoCancel> {
        boxes.push_back(question + (withCancel ? " [cancel]" : ""));
        return withCancel ? tarkon::kAnswerNo : tarkon::kAnswerYes;
    });
    EXPECT_TRUE(DisplayYesNoBox(run.context, "Overwrite the Control Register?\r\n"));
    EXPECT_EQ(DisplayYesNoCancelBox(run.context, "Save current configuration setup?"), tarkon::kAnswerNo);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Overwrite the Control Register?",
                                               "Save current configuration setup? [cancel]"}));
    // No display after all: not answered, as without the box.
    run.ui.SetBoxQuestion([](const std::string&, bool) { return std::optional<tarkon::YesNoCancel>(); });
    EXPECT_FALSE(DisplayYesNoBox(run.context, "Abort Operation?"));

    const std::string log = run.Log();
    for (const char* line : {"Overwrite existing file?\r\nThe question was not answered (no terminal and no display "
                             "to ask on): No.\r\n",
                             "Overwrite the Control Register? Yes\r\n", "Save current configuration setup? No\r\n",
                             "Abort Operation?\r\nThe question was not answered"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in:\n" << log;
}

// On a terminal the question waits for y or n (c where Cancel is offered),
// in either case, passing over other keys. The box is never asked while a
// terminal is there.
TEST(KestradSinks, OnATerminalTheQuestionWaitsForYOrN)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal available";
    // Raw, so that the keys written ahead are there to be read at once.
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
    ConsoleRun run;
    run.context.consoleIn = slave;
    bool boxAsked = false;
    run.ui.SetBoxQuestion([&](const std::string&, bool) -> std::optional<tarkon::YesNoCancel> {
        boxAsked = true;
        return tarkon::kAnswerYes;
    });
    const auto type = [&](const char* keys) { ASSERT_GT(::write(master, keys, std::strlen(keys)), 0); };
    type("xcN");
    EXPECT_FALSE(DisplayYesNoBox(run.context, "Overwrite existing file?"));
    type("Y");
    EXPECT_TRUE(DisplayYesNoBox(run.context, "Overwrite existing file?"));
    type("qc");
    EXPECT_EQ(DisplayYesNoCancelBox(run.context, "Save current configuration setup?"), tarkon::kAnswerCancel);
    ::close(master);
    ::close(slave);
    EXPECT_FALSE(boxAsked);
    EXPECT_EQ(Streams::Text(run.streams.err), "Overwrite existing file? (y/n) No\n"
                                              "Overwrite existing file? (y/n) Yes\n"
                                              "Save current configuration setup? (y/n/c) Cancel\n");
    const std::string log = run.Log();
    EXPECT_NE(log.find("Overwrite existing file? No\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Overwrite existing file? Yes\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Save current configuration setup? Cancel\r\n"), std::string::npos) << log;
}

TEST(KestradSinks, ALogThatCannotOpenIsReportedOnceABoxAndTheRunGoesOn)
{
    // The failed open is a box, and a box writes to the log: it must not try
    // the log again while it reports.
    shelltest::TempFolder folder("sinks");
    tarkon::ShellContext context;
    Streams streams;
    context.consoleOut = streams.out;
    context.errorOut = streams.err;
    context.g_strLogFileName = folder.File("no such folder/Kestrad.log");
    kestrad::KestradConsoleUi ui(context);
    context.ui = &ui;

    DisplayMessageBox(context, "Please Select Device.\r\n");
    EXPECT_FALSE(context.log.IsOpen());
    const std::string err = Streams::Text(streams.err);
    EXPECT_EQ(err, "Please Select Device.\nUnable to open Log file for writing\n") << err;
    context.ui = nullptr;
}

} // namespace
