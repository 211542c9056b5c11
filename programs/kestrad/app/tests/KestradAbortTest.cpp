// A stop the user asked for (Ctrl-C, SIGTERM) ends the download as Yes to
// the Esc key's question does, without asking it, and the run counts as
// failed.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/types.h>

#include "programs/kestrad/app/KestradApp.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

TEST(KestradAbort, AStopBeforeTheFirstDeviceFailsTheRun)
{
    shelltest::TempFolder folder("abort");
    ::setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", folder.File("state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    const std::string source = TARKON_SOURCE_DIR;
    ::setenv("TARKON_SIM_BOARD", (source + "/sim/boards/kestrad.json").c_str(), 1);
    std::FILE* out = std::tmpfile();
    tarkon::ShellContext context;
    context.consoleOut = out;
    context.errorOut = out;
    context.g_bUserAbort = true;
    int code = 0;
    {
        kestrad::CKestradApp app(context);
        app.SetProgramPath(std::string(TARKON_BIN_DIR) + "/kestrad");
        code = app.InitInstance({"kestrad", "-if", source + "/examples/kestrad.xcf", "-ct", "sim"});
    }
    std::fflush(out);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(out);
    EXPECT_EQ(code, -11) << text;
    EXPECT_EQ(text.find("Abort Operation?"), std::string::npos) << text;
    EXPECT_NE(text.find("Process aborted by user."), std::string::npos) << text;
    EXPECT_EQ(text.find("Operation: Successful."), std::string::npos) << text;
    ::unsetenv("TARKON_SIM_BOARD");
}

// The console's stream that lets a stop signal come the moment a text has
// been written: a stop at a chosen point of the run, as a user's Ctrl-C.
struct StopOnText {
    std::string text;
    std::string trigger;
    std::atomic<bool>* stop = nullptr;

    static ssize_t Write(void* cookie, const char* data, std::size_t size)
    {
        auto* self = static_cast<StopOnText*>(cookie);
        self->text.append(data, size);
        if (!self->trigger.empty() && self->text.find(self->trigger) != std::string::npos) {
            self->trigger.clear();
            *self->stop = true;
        }
        return static_cast<ssize_t>(size);
    }
};

// A stop after the device passed but before the run's last line ends the
// run as the stop, without a success line; one after the last line finds
// the run done and changes nothing of its ending.
TEST(KestradAbort, AStopJustAfterThePassEndsAsTheStopAndOneAfterTheEndChangesNothing)
{
    shelltest::TempFolder folder("stopafter");
    ::setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", folder.File("state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    const std::string source = TARKON_SOURCE_DIR;
    ::setenv("TARKON_SIM_BOARD", (source + "/sim/boards/kestrad.json").c_str(), 1);
    struct Case {
        const char* name;
        const char* stopAfter;
        int code;
        bool stopSaid;
    };
    const Case cases[] = {
        {"beforeTheLastLine", "Operation Done. No error.", -11, true},
        {"afterTheLastLine", "Operation: Successful.", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tarkon::ShellContext context;
        StopOnText out{"", c.stopAfter, &context.g_bUserAbort};
        std::FILE* stream = ::fopencookie(&out, "w", {nullptr, &StopOnText::Write, nullptr, nullptr});
        ASSERT_NE(stream, nullptr);
        std::setvbuf(stream, nullptr, _IONBF, 0);
        context.consoleOut = stream;
        context.errorOut = stream;
        int code = 0;
        {
            kestrad::CKestradApp app(context);
            app.SetProgramPath(std::string(TARKON_BIN_DIR) + "/kestrad");
            code = app.InitInstance({"kestrad", "-if", source + "/examples/kestrad.xcf", "-ct", "sim"});
        }
        std::fclose(stream);
        EXPECT_EQ(code, c.code) << out.text;
        EXPECT_EQ(out.text.find("Process aborted by user.") != std::string::npos, c.stopSaid) << out.text;
        if (c.stopSaid) {
            EXPECT_EQ(out.text.find("Operation: Successful."), std::string::npos) << out.text;
            // The error stream's last word names the stop.
            EXPECT_NE(context.runEnding.find("Process aborted by user."), std::string::npos) << context.runEnding;
        }
    }
    ::unsetenv("TARKON_SIM_BOARD");
}

} // namespace
