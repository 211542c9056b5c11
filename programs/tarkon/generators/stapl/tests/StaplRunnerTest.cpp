// The STAPL Processor without its window: the action list of a file named
// in any case, the words of a typed chain command, and what the player gets
// for each cable or why it is not started.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "programs/tarkon/generators/stapl/StaplRunner.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

TEST(StaplRunner, TheActionsOfAFileNamedInAnyCaseAndAFileWithoutAny)
{
    shelltest::TestShell shell;
    const std::string stp = shell.folder.File("Design.STP");
    shelltest::WriteText(stp, "NOTE \"x\";\naction program \"Program\" = a, b;\n  ACTION VERIFY=c;\nx = 1;\n");
    CStaplRunnerDlg dialog(shell.context);
    dialog.OnInitDialog();
    dialog.OnStaplFileChanged("  " + stp + " ");
    EXPECT_EQ(dialog.m_actions, (std::vector<std::string>{"PROGRAM \"PROGRAM\"", "VERIFY"}));
    EXPECT_EQ(CStaplRunnerDlg::ActionName(dialog.m_actions[0]), "PROGRAM");
    const std::string none = shell.folder.File("none.jam");
    shelltest::WriteText(none, "NOTE \"no actions\";\n");
    dialog.OnStaplFileChanged(none);
    EXPECT_EQ(dialog.m_actions, std::vector<std::string>{CStaplRunnerDlg::kActionPrompt});
    EXPECT_NE(shell.ui.Texts("box").back().find(": No Action detected."), std::string::npos);
}

TEST(StaplRunner, TypedWordsAreArgumentsNotAShellLine)
{
    EXPECT_EQ(CStaplRunnerDlg::SplitWords("-if \"my file.stp\"  -a PROGRAM;rm -rf $HOME"),
              (std::vector<std::string>{"-if", "my file.stp", "-a", "PROGRAM;rm", "-rf", "$HOME"}));
    EXPECT_EQ(CStaplRunnerDlg::SplitWords("\"\" x"), (std::vector<std::string>{"", "x"}));
}

TEST(StaplRunner, ThePlayerGetsTheCablesWordsOrIsNotStarted)
{
    shelltest::TestShell shell;
    shell.UseLog();
    const std::string stp = shell.folder.File("d.stp");
    shelltest::WriteText(stp, "ACTION PROGRAM = p;\n");
    CStaplRunnerDlg dialog(shell.context);
    dialog.OnInitDialog();
    dialog.OnStaplFileChanged(stp);
    // No player beside the program: said, nothing started.
    EXPECT_TRUE(dialog.BuildCommand().program.empty());
    EXPECT_NE(shell.Log().find("Error running " + shell.folder.File("qorSTAPL")), std::string::npos);
    const std::string player = shell.folder.File("qorSTAPL");
    std::ofstream(player) << "#!/bin/sh\n";
    ::chmod(player.c_str(), 0755);
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "BRENVOK");
    const CStaplRunnerDlg::Command command = dialog.BuildCommand();
    EXPECT_EQ(command.program, player);
    EXPECT_EQ(command.args, (std::vector<std::string>{"-if", stp, "-a", "PROGRAM", "-ct", "brenvok", "-pa", "0x0378"}));
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "SIM");
    EXPECT_TRUE(dialog.BuildCommand().program.empty());
    EXPECT_NE(shell.Log().find("Not Supporting Cable."), std::string::npos);
}

} // namespace
