// The folder chooser's check as Kestrad reports it: the box and the Status
// panel take the same text, the question decides whether a folder is made.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "programs/kestrad/dialogs/KestradFolderCheck.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace {

// ChosenFolderOk returns 1 to refuse a folder and 0 to accept it. The test goes through a bad
// name, an existing folder, a new one declined and then confirmed, and one whose parent is absent.
TEST(KestradFolderCheck, RefusesBadNamesAndCreatesOnlyWhenTheUserSaysYes)
{
    shelltest::TestShell shell;
    // Taken before any check, so that a change of the current folder during a check would show
    // below.
    const std::string cwd = std::filesystem::current_path().string();

    EXPECT_EQ(kestrad::ChosenFolderOk(shell.context, "/tmp/a*b"), 1);
    ASSERT_EQ(shell.ui.Texts("box").size(), 1u);
    EXPECT_NE(shell.ui.Texts("box")[0].find("/tmp/a*b is not a valid pathname."), std::string::npos);
    EXPECT_NE(shell.ui.Pane().find("/tmp/a*b is not a valid pathname."), std::string::npos) << shell.ui.Pane();

    EXPECT_EQ(kestrad::ChosenFolderOk(shell.context, shell.folder.Path()), 0);
    EXPECT_EQ(std::filesystem::current_path().string(), cwd) << "the current folder stays";

    const std::string fresh = shell.folder.File("fresh");
    // 0 is No: the folder is refused and not made. The same path then gets a Yes, which creates
    // it.
    shell.ui.answers = {0};
    EXPECT_EQ(kestrad::ChosenFolderOk(shell.context, fresh), 1);
    EXPECT_FALSE(std::filesystem::exists(fresh));
    shell.ui.answers = {1};
    EXPECT_EQ(kestrad::ChosenFolderOk(shell.context, fresh), 0);
    EXPECT_TRUE(std::filesystem::is_directory(fresh));

    // Only the last level of a path is made. Here "no" does not exist either, so creation fails
    // and the pane says so.
    EXPECT_EQ(kestrad::ChosenFolderOk(shell.context, shell.folder.File("no/parent")), 1);
    EXPECT_NE(shell.ui.Pane().find("There was a problem creating"), std::string::npos) << shell.ui.Pane();
}

} // namespace
