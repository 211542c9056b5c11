// The command line's windows never wait: boxes go to standard error and the
// log, questions take Yes and say so, the Status panel is standard output.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

TEST(KestradSinks, BoxesQuestionsAndStatusReachTheirStreamsAndTheLog)
{
    shelltest::TempFolder folder("sinks");
    tarkon::ShellContext context;
    Streams streams;
    context.consoleOut = streams.out;
    context.errorOut = streams.err;
    context.g_strLogFileName = folder.File("Kestrad.log");
    kestrad::KestradConsoleUi ui(context);
    context.ui = &ui;

    DisplayMessageBox(context, "  Please Select Device.\r\n");
    EXPECT_TRUE(DisplayYesNoBox(context, "Overwrite the Control Register?\r\n"));
    DisplayMessage(context, "\r\n\t\tOperation: Successful.\r\n");
    context.log.Close();

    EXPECT_EQ(Streams::Text(streams.err), "Please Select Device.\nOverwrite the Control Register? Yes\n");
    EXPECT_EQ(Streams::Text(streams.out), "\r\n\t\tOperation: Successful.\r\n");
    const std::string log = shelltest::ReadText(context.g_strLogFileName);
    EXPECT_NE(log.find("Please Select Device.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Overwrite the Control Register? Yes"), std::string::npos) << log;
    EXPECT_NE(log.find("Operation: Successful."), std::string::npos) << log;
    context.ui = nullptr;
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
