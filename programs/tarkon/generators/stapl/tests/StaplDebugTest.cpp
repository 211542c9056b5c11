// The Debug start of the STAPL stepper: the written file handed over, a
// missing stepper reported, and no wait for the stepper to end.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "programs/tarkon/generators/stapl/GenerateSTAPL.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

// A stand-in stepper that writes the arguments it was given.
void InstallStepper(const shelltest::TestShell& shell)
{
    // The test's folder doubles as the program's folder, where OnDebug looks for a program of this
    // name.
    const std::string path = shell.folder.File("staplstepper");
    // The script writes the argument count in brackets before the words, so one name with a blank
    // in it, "[1] /out/My File.stp", can be told from the same name split in two, "[2] /out/My
    // File.stp".
    std::ofstream(path) << "#!/bin/sh\necho \"[$#] $*\" > \"$(dirname \"$0\")/stepper.args\"\n";
    ::chmod(path.c_str(), 0755);
}

// OnDebug returns while the stepper may still be starting, so its output is polled for: at most
// 500 rounds of 10 ms, about 5 seconds.
std::string WaitForArgs(const shelltest::TestShell& shell)
{
    const std::string path = shell.folder.File("stepper.args");
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The shell creates the redirected file before echo fills it, so the file can exist and still
    // be empty for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return shelltest::ReadText(path);
}

TEST(StaplDebug, TheStepperGetsTheFileOrNoArgument)
{
    struct Case {
        const char* field;
        const char* args;
    };
    // Blanks around the name go and the one inside stays. A field of blanks alone gives no
    // argument at all, not an empty one.
    const Case cases[] = {{"  /out/My File.stp \t", "[1] /out/My File.stp\n"}, {"   ", "[0] \n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        shelltest::TestShell shell;
        shell.UseLog();
        InstallStepper(shell);
        CGenerateSTAPLDlg dialog(shell.context);
        EXPECT_EQ(dialog.OnDebug(c.field), 0) << shell.Log();
        EXPECT_EQ(WaitForArgs(shell), c.args);
        EXPECT_EQ(shell.Log().find("Error"), std::string::npos) << shell.Log();
    }
}

TEST(StaplDebug, AMissingStepperIsReportedAndFails)
{
    shelltest::TestShell shell;
    shell.UseLog();
    CGenerateSTAPLDlg dialog(shell.context);
    EXPECT_EQ(dialog.OnDebug("x.stp"), CGenerateSTAPLDlg::kStaplFailed);
    EXPECT_NE(shell.Log().find("\r\nError running \r\n" + shell.folder.File("staplstepper") + "."), std::string::npos)
        << shell.Log();
    EXPECT_EQ(dialog.OnDebug(""), CGenerateSTAPLDlg::kStaplFailed);
    EXPECT_NE(shell.Log().find("\r\nError loading \r\n"), std::string::npos) << shell.Log();
}

} // namespace
