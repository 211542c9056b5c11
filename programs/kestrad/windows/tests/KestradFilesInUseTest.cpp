// Kestrad's writers by keys over files in use: the database dialog's OK
// leaves the custom devices Tarkon keeps in the shared Custom.xdf, Save As
// refuses the project's data file, the suite's settings and logs under
// every name before any question, and a Save through a hard or symbolic
// link reaches the one file.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "programs/kestrad/app/KestradCommands.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/windows/tests/KestradTestShell.h"
#include "programs/tarkon/dialogs/selectdevice/windows/DatabaseDeviceDialog.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/tests/InUseWindows.h"

namespace {

namespace fs = std::filesystem;
using shellqt::AnswerNext;

// Kestrad's window with the suite's folders below its test folder, the
// working folder the state folder as start-up makes it.
struct Kestrad : kestradtest::Shell {
    Kestrad()
    {
        shell.context.g_strWorkingDir = folders.State("").substr(0, folders.State("").size() - 1);
        frame.show();
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    }
    inusewin::SuiteFolders folders{shell.folder.Path()};
    kestrad::CMainFrame frame{shell.context};
};

// "Custom.xdf" of the state folder holds Tarkon's custom devices; Options
// > Add/Remove Device(s) in Database List, OK with nothing changed: the
// file is left as it is (it used to be removed).
TEST(KestradFilesInUse, TheDatabaseDialogsOkWithNothingChangedLeavesTarkonsCustomDevices)
{
    Kestrad k;
    const std::string custom = k.folders.State("Custom.xdf");
    inusewin::Write(custom, inusewin::CustomDevicesText());
    AnswerNext<dialogwindows::CDatabaseDeviceDlg> dialog([&](dialogwindows::CDatabaseDeviceDlg& d) {
        QTest::keyClick(&d, Qt::Key_Return);
        if (d.isVisible())
            d.reject();
    });
    inusewin::Boxes boxes;
    ASSERT_TRUE(inusewin::MenuByKeys(&k.frame, Qt::Key_O, Qt::Key_A));
    ASSERT_TRUE(dialog.seen);
    EXPECT_EQ(dialog.title, "Add/Remove Device(s) in Database List");
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    ASSERT_TRUE(fs::exists(custom));
    EXPECT_EQ(shelltest::ReadText(custom), inusewin::CustomDevicesText());
}

// File > Save As pointed at every file in use under every name: the
// refusal shown, no question to replace, no byte changed.
TEST(KestradFilesInUse, SaveAsRefusesEveryFileInUseUnderEveryNameAndAsksNothing)
{
    Kestrad k;
    k.frame.OpenDocumentFile(k.project);
    std::vector<inusewin::Kind> kinds = inusewin::SuiteKinds(k.folders, "Kestrad.ini");
    kinds.push_back({"the project's data file", k.shell.folder.File("project/u3.jed"), "U3 data"});
    kinds.push_back({"Kestrad's log", k.shell.context.g_strLogFileName, "log"});
    const std::vector<std::string> folders = {k.shell.folder.Path()};
    for (const inusewin::Kind& kind : kinds) {
        if (kind.path.empty())
            continue;
        for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
            SCOPED_TRACE(kind.what + " as " + name.how);
            const auto before = inusewin::SnapshotAll(folders);
            inusewin::Boxes boxes;
            widgetstest::FileDialogAnswer saveAs(name.name);
            ASSERT_TRUE(inusewin::MenuByKeys(&k.frame, Qt::Key_F, Qt::Key_A));
            ASSERT_TRUE(saveAs.seen && !saveAs.stuck);
            EXPECT_EQ(saveAs.title, "Save As .XCF or .DLD File");
            ASSERT_EQ(boxes.texts.size(), 1u) << boxes.All();
            EXPECT_TRUE(inusewin::NamesRefusal(boxes.texts[0], "output", name.name, kind.role, true))
                << boxes.texts[0];
            EXPECT_EQ(inuse::Changed(before, inusewin::SnapshotAll(folders)), std::vector<std::string>{});
        }
    }
}

// The two file tools of the Options menu, their output pointed at every
// file in use under every name: the refusal shown before the question to
// overwrite, no byte changed.
TEST(KestradFilesInUse, TheJedecComparisonAndTheIscConverterRefuseEveryFileInUseBeforeTheirQuestion)
{
    Kestrad k;
    k.frame.OpenDocumentFile(k.project);
    const std::string a = k.shell.folder.File("a.jed");
    const std::string b = k.shell.folder.File("b.jed");
    fs::copy_file(k.shell.folder.File("project/u3.jed"), a);
    fs::copy_file(k.shell.folder.File("project/u3.jed"), b);
    std::vector<inusewin::Kind> kinds = inusewin::SuiteKinds(k.folders, "Kestrad.ini");
    kinds.push_back({"the project's data file", k.shell.folder.File("project/u3.jed"), "U3 data"});
    kinds.push_back({"Kestrad's log", k.shell.context.g_strLogFileName, "log"});
    struct Tool {
        const char* name;
        Qt::Key item;
        std::function<void(QDialog&, const std::string& target)> fill;
    };
    const Tool tools[] = {
        {"Jedec Files Comparison", Qt::Key_J,
         [&](QDialog& d, const std::string& target) {
             shellqt::TypeIn(d, "firstFile", a);
             shellqt::TypeIn(d, "secondFile", b);
             shellqt::TypeIn(d, "outputFile", target);
         }},
        {"Generate ISC Data File", Qt::Key_G,
         [&](QDialog& d, const std::string& target) {
             shellqt::TypeIn(d, "entityName", "board");
             shellqt::TypeIn(d, "dataFile", a);
             shellqt::TypeIn(d, "iscFile", target);
         }},
    };
    // Kestrad's own settings, as the program has them; the converter's OK
    // stores its Overwrite choice there first, so one OK stores it now.
    k.shell.context.profilePath = k.folders.Config("Kestrad.ini");
    {
        AnswerNext<QDialog> once([&](QDialog& d) {
            inusewin::Boxes boxes;
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
            EXPECT_TRUE(boxes.Said("Please fill up all the edit fields")) << boxes.All();
            d.reject();
        });
        ASSERT_TRUE(inusewin::MenuByKeys(&k.frame, Qt::Key_O, Qt::Key_G));
        ASSERT_TRUE(once.seen);
    }
    const std::vector<std::string> folders = {k.shell.folder.Path()};
    for (const Tool& tool : tools) {
        for (const inusewin::Kind& kind : kinds) {
            if (kind.path.empty())
                continue;
            for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
                SCOPED_TRACE(std::string(tool.name) + " over " + kind.what + " as " + name.how);
                const auto before = inusewin::SnapshotAll(folders);
                std::vector<std::string> said;
                AnswerNext<QDialog> dialog([&](QDialog& d) {
                    tool.fill(d, name.name);
                    {
                        inusewin::Boxes boxes;
                        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
                        said = boxes.texts;
                    }
                    d.reject();
                });
                ASSERT_TRUE(inusewin::MenuByKeys(&k.frame, Qt::Key_O, tool.item));
                ASSERT_TRUE(dialog.seen);
                ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
                EXPECT_TRUE(inusewin::NamesRefusal(said[0], "output", name.name, kind.role, true)) << said[0];
                EXPECT_EQ(inuse::Changed(before, inusewin::SnapshotAll(folders)), std::vector<std::string>{});
            }
        }
    }
}

// Ctrl+S of a project opened by a second name writes the one file both
// names show; one opened through a symbolic link replaces the file it
// points at and leaves the link a link.
TEST(KestradFilesInUse, SaveThroughAHardOrASymbolicLinkReachesTheOneFile)
{
    Kestrad k;
    const std::string hard = k.shell.folder.File("project/hard.xcf");
    fs::create_hard_link(k.project, hard);
    const std::string soft = k.shell.folder.File("project/soft.xcf");
    fs::create_symlink("kestrad.xcf", soft);
    for (const std::string& name : {hard, soft}) {
        SCOPED_TRACE(name);
        k.frame.OpenDocumentFile(name);
        k.frame.GetDeviceSetupPanel().SetModified(true);
        inusewin::Boxes boxes;
        k.frame.activateWindow();
        QTest::keyClick(&k.frame, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
        EXPECT_FALSE(k.frame.GetDeviceSetupPanel().Modified()) << "saved";
        EXPECT_EQ(shelltest::ReadText(hard), shelltest::ReadText(k.project));
        EXPECT_EQ(fs::hard_link_count(k.project), 2u);
        EXPECT_TRUE(fs::is_symlink(soft));
    }
}

} // namespace
