// A stop the user asked for (Ctrl-C, SIGTERM) ends the download as Yes to
// the Esc key's question does, without asking it, and the run counts as
// failed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

} // namespace
