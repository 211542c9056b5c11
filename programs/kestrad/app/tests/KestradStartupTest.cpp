// Where Kestrad keeps the user's files when the profile names no working
// folder: never in the program's folder, writable or not.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system/tests/ScopedEnv.h"
#include "programs/kestrad/app/KestradApp.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

// Runs the help command from a program folder that exists and can be written to, then checks that
// the start folder is that folder while the working folder lies under the state folder.
TEST(KestradStartup, AWritableProgramFolderIsNotTheWorkingFolder)
{
    shelltest::TempFolder folder("kestrad-start");
    const platform::test::ScopedEnv config("XDG_CONFIG_HOME", folder.File("config").c_str());
    const platform::test::ScopedEnv state("XDG_STATE_HOME", folder.File("state").c_str());
    std::filesystem::create_directories(folder.File("prog"));
    std::FILE* out = std::tmpfile();
    tarkon::ShellContext context;
    context.consoleOut = out;
    context.errorOut = out;
    {
        // The app has a block of its own, so it is destroyed before the stream the context points
        // to is closed; the context outlives both and is read afterwards.
        kestrad::CKestradApp app(context);
        app.SetProgramPath(folder.File("prog/kestrad"));
        EXPECT_EQ(app.InitInstance({"kestrad", "-help"}), 0);
    }
    std::fclose(out);
    EXPECT_EQ(context.g_strStartDir, folder.File("prog"));
    EXPECT_EQ(context.g_strWorkingDir, folder.File("state/tarkon")) << "custom devices go to the user's folder";
    // A file left beside the program by the run would show here.
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("prog")));
}

} // namespace
