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
    // The text mixes what the scan must accept, a lower-case keyword and an indented line, with
    // what it must pass over, a NOTE and a plain assignment.
    shelltest::WriteText(stp, "NOTE \"x\";\naction program \"Program\" = a, b;\n  ACTION VERIFY=c;\nx = 1;\n");
    CStaplRunnerDlg dialog(shell.context);
    dialog.OnInitDialog();
    dialog.OnStaplFileChanged("  " + stp + " ");
    // List entries are in upper case and keep the quoted description. ActionName cuts an entry
    // back to the bare name for the player: PROGRAM "PROGRAM" gives PROGRAM.
    EXPECT_EQ(dialog.m_actions, (std::vector<std::string>{"PROGRAM \"PROGRAM\"", "VERIFY"}));
    EXPECT_EQ(CStaplRunnerDlg::ActionName(dialog.m_actions[0]), "PROGRAM");
    const std::string none = shell.folder.File("none.jam");
    shelltest::WriteText(none, "NOTE \"no actions\";\n");
    dialog.OnStaplFileChanged(none);
    // A file without actions leaves one entry, the prompt, so the list is not empty but holds no
    // action either.
    EXPECT_EQ(dialog.m_actions, std::vector<std::string>{CStaplRunnerDlg::kActionPrompt});
    EXPECT_NE(shell.ui.Texts("box").back().find(": No Action detected."), std::string::npos);
}

TEST(StaplRunner, TypedWordsAreArgumentsNotAShellLine)
{
    // Blanks split words, a run of blanks counts as one, and double quotes hold a word together.
    // The semicolon and the dollar sign have no meaning here and stay in their words.
    EXPECT_EQ(CStaplRunnerDlg::SplitWords("-if \"my file.stp\"  -a PROGRAM;rm -rf $HOME"),
              (std::vector<std::string>{"-if", "my file.stp", "-a", "PROGRAM;rm", "-rf", "$HOME"}));
    // Empty quotes are a word of their own and must not vanish, since that would shift the
    // arguments behind them.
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
    // An empty program in the returned command is the sign that nothing is to be started; the
    // reason is in the log.
    EXPECT_NE(shell.Log().find("Error running " + shell.folder.File("qorSTAPL")), std::string::npos);
    const std::string player = shell.folder.File("qorSTAPL");
    // The player only has to be present and executable. BuildCommand puts the command together,
    // and this test never runs it.
    std::ofstream(player) << "#!/bin/sh\n";
    ::chmod(player.c_str(), 0755);
    // The cable is changed after the dialog was set up, so BuildCommand has to read the setting
    // anew on each call.
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "BRENVOK");
    const CStaplRunnerDlg::Command command = dialog.BuildCommand();
    EXPECT_EQ(command.program, player);
    // The file and its action come first, then the cable's words. The cable name is passed in
    // lower case, and a port address follows it for this cable; the USB2 cable of the chain test
    // gets none.
    EXPECT_EQ(command.args, (std::vector<std::string>{"-if", stp, "-a", "PROGRAM", "-ct", "brenvok", "-pa", "0x0378"}));
    // The player is still in place, so this refusal can only come from the cable.
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "SIM");
    EXPECT_TRUE(dialog.BuildCommand().program.empty());
    EXPECT_NE(shell.Log().find("Not Supporting Cable."), std::string::npos);
}

// A chain of files is the players' own command: byte code goes to stpTKE,
// text to qorSTAPL, and the two kinds cannot share one run.
TEST(StaplRunner, AChainCommandChoosesItsPlayerByItsFiles)
{
    shelltest::TestShell shell;
    shell.UseLog();
    for (const char* name : {"qorSTAPL", "stpTKE"}) {
        const std::string player = shell.folder.File(name);
        std::ofstream(player) << "#!/bin/sh\n";
        ::chmod(player.c_str(), 0755);
    }
    tarkon::WriteSetting(shell.context, "Port and Cable Setting", "Cable", "USB2");
    struct Case {
        const char* command;
        const char* player; // null: refused
        const char* box;
    } cases[] = {
        {"  ", nullptr, "Please enter input STAPL files for Chain of Devices.\r\n"},
        {"-infile a.jbc -a program -infile b.stp -a verify", nullptr,
         "Cannot Mix regular STAPL files with the STAPL Byte Code files..\r\n"},
        {"-infile a.jbc -a program -bypass 8 -infile b.JBC -a verify", "stpTKE", nullptr},
        {"-infile a.stp -a program -infile b.jam -a verify", "qorSTAPL", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CStaplRunnerDlg dialog(shell.context);
        dialog.OnInitDialog();
        dialog.OnChainDevices();
        dialog.m_strChainCommand = c.command;
        const CStaplRunnerDlg::Command command = dialog.BuildCommand();
        if (c.player == nullptr) {
            EXPECT_TRUE(command.program.empty());
            // An assertion that ends the test is needed here, because back() on an empty list is
            // undefined.
            ASSERT_FALSE(shell.ui.Texts("box").empty());
            EXPECT_EQ(shell.ui.Texts("box").back(), c.box);
            continue;
        }
        EXPECT_EQ(command.program, shell.folder.File(c.player));
        // The typed words reach the player unchanged and in their order, with the cable's words
        // added behind them.
        std::vector<std::string> words = CStaplRunnerDlg::SplitWords(c.command);
        words.insert(words.end(), {"-ct", "usb2"});
        EXPECT_EQ(command.args, words);
    }
    // The shell and its log are shared by all the cases, so the refusal can be looked up after the
    // loop. The log line ends in one period and the box text in two; each is matched exactly.
    EXPECT_NE(shell.Log().find("Cannot Mix regular STAPL files with the STAPL Byte Code files.\r\n"), std::string::npos);
}

} // namespace
