/*
 * Drives the shell's small windows with real key presses and mouse clicks, then reads back their
 * widgets, the settings and the recorded messages. The UES edit gets a RecordingHost and a
 * callback, so a test sees both the message for a refused key and the reported caret. The column
 * tests build their dialog on a TestShell context and a list of titles, which a save rewrites and
 * a cancel leaves alone. Child widgets are looked up by object name, so renaming one in a dialog
 * breaks the lookups here.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/UpdateCheck.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/AboutDialog.h"
#include "programs/tarkon/shell/windows/ArrangeColumnDialog.h"
#include "programs/tarkon/shell/windows/UesInputEdit.h"
#include "widgets/Controls.h"
#include "widgets/QtText.h"
#include "widgets/models/RecordingHost.h"

namespace {

using widgets::RecordingHost;

TEST(UesInputEdit, TypedKeysOverwriteOnlyTheModesCharacters)
{
    // Each row gives a field's start text and caret, the keys to send, and the text, message and
    // caret report that must follow.
    struct Case {
        const char* name;
        int mode;
        const char* start;
        int caret;
        const char* typed;                   // characters; '<' Backspace, 'L' Shift+Left
        const char* text;
        const char* box;
        const char* position;
    };
    const Case cases[] = {
        {"hex overwrites, upper case", 1, "0000", 1, "a", "0A00", "", "2"},
        {"hex refuses G", 1, "0000", 1, "G", "0000", "Input to UES field is not a valid hexidecimal digit.\r\n", ""},
        {"hex refuses backspace", 1, "0000", 2, "<", "0000",
         "Backspacing not allowed.  Use arrow keys and overwrite UES.\r\n", ""},
        {"decimal refuses a", 3, "123", 0, "a", "123", "Input to UES field is not a valid DECIMAL character.\r\n", ""},
        {"decimal overwrites", 3, "123", 0, "98", "983", "", "2"},
        {"ascii takes text", 2, "ab", 2, "Z!", "abZ!", "", "4"},
        // The Shift key alone reports the caret where it stayed.
        {"shift left does nothing", 1, "0000", 2, "L", "0000", "", "2"},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        std::string position;
        // The callback keeps the last reported caret, which counts from 0: in the first row "a"
        // replaces the character at 1 and the report is "2".
        tarkon::CUESInputEdit edit(c.start, c.mode, host, [&](const std::string& p) { position = p; });
        edit.show();
        edit.setCursorPosition(c.caret);
        // '<' and 'L' are taken as keys here, so a row cannot type these two characters as text.
        for (const char* p = c.typed; *p; ++p) {
            if (*p == '<')
                QTest::keyClick(&edit, Qt::Key_Backspace);
            else if (*p == 'L')
                QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
            else
                QTest::keyClicks(&edit, QString(QChar(*p)));
        }
        EXPECT_EQ(widgets::FromQt(edit.text()), c.text) << c.name;
        EXPECT_EQ(host.LastBox(), c.box) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
        // The row is picked by its text, so rewording its name in the table means changing it here
        // too.
        if (std::string(c.name) == "shift left does nothing") {
            EXPECT_EQ(edit.cursorPosition(), 2);
            EXPECT_FALSE(edit.hasSelectedText());
        }
    }
}

TEST(UesInputEdit, AFullFieldTakesNoMoreAndLeftMovesTheReportedCaret)
{
    RecordingHost host;
    std::string position;
    // The field starts full of ones, so a "5" that got in would show in the text even if it
    // overwrote a digit and left the length unchanged.
    tarkon::CUESInputEdit edit(std::string(119, '1'), 3, host, [&](const std::string& p) { position = p; });
    edit.show();
    edit.setCursorPosition(119);
    QTest::keyClicks(&edit, QStringLiteral("5"));
    EXPECT_EQ(edit.text().size(), 119);
    EXPECT_FALSE(edit.text().contains(QLatin1Char('5')));
    QTest::keyClick(&edit, Qt::Key_Left);
    EXPECT_EQ(position, "118");
}

} // namespace

namespace {

std::vector<std::string> Items(QListWidget* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(widgets::FromQt(list->item(i)->text()));
    return items;
}

// Clicks the row's item with Ctrl, so that several stay selected.
void Pick(QListWidget* list, int row)
{
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list. Ctrl toggles: picking a selected row again unselects it.
    QListWidgetItem* item = list->item(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(item).center());
}

// The dialog writes the saved order back into titles, so the vector must outlive it. "Device List"
// is the fixed column: it stays first and appears in neither list.
struct Columns : shelltest::TestShell {
    std::vector<std::string> titles = {"Device List", "FileName/IR-Length", "Operation", "Status"};
};

TEST(ArrangeColumn, TheDefaultsShowThreeAndOfferNineInVocabularyOrder)
{
    Columns c;
    tarkon::CArrangeColumnDlg dialog(c.context, c.titles);
    dialog.show();
    EXPECT_EQ(Items(dialog.findChild<QListWidget*>("Displayed")),
              (std::vector<std::string>{"FileName/IR-Length", "Operation", "Status"}));
    const std::vector<std::string> offered = Items(dialog.findChild<QListWidget*>("Available"));
    // front() and back() on an empty vector are undefined, so a wrong size must end the test here.
    ASSERT_EQ(offered.size(), 9u);
    EXPECT_EQ(offered.front(), "Device Family");
    EXPECT_EQ(offered.back(), "File Date/Time");
}

TEST(ArrangeColumn, MovesAndSaveStoreTheOrderAndCancelChangesNothing)
{
    Columns c;
    {
        tarkon::CArrangeColumnDlg dialog(c.context, c.titles);
        dialog.show();
        auto* displayed = dialog.findChild<QListWidget*>("Displayed");
        auto* available = dialog.findChild<QListWidget*>("Available");
        auto* up = dialog.findChild<QPushButton*>("MoveUp");
        Pick(displayed, 0);
        EXPECT_FALSE(up->isEnabled()); // the first is selected
        // The second Ctrl click takes row 0 out again; left in, the selection would still include
        // the first row, which cannot go up.
        Pick(displayed, 0);
        Pick(displayed, 2);
        ASSERT_TRUE(up->isEnabled());
        QTest::mouseClick(up, Qt::LeftButton); // Status above Operation
        Pick(available, 0);                    // Device Family
        QTest::mouseClick(dialog.findChild<QPushButton*>("Add"), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    // The move and the added column lived in the dialog's lists alone, so titles still has its
    // four entries.
    EXPECT_EQ(c.titles.size(), 4u);
    EXPECT_EQ(tarkon::ReadSetting(c.context, "Column", "Number Column"), "");

    tarkon::CArrangeColumnDlg dialog(c.context, c.titles);
    dialog.show();
    auto* displayed = dialog.findChild<QListWidget*>("Displayed");
    Pick(displayed, 2);
    QTest::mouseClick(dialog.findChild<QPushButton*>("MoveUp"), Qt::LeftButton);
    Pick(dialog.findChild<QListWidget*>("Available"), 0);
    QTest::mouseClick(dialog.findChild<QPushButton*>("Add"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
    // Moving row 2 up turns FileName, Operation, Status into FileName, Status, Operation; the
    // added column goes to the end and the fixed one is put back in front.
    const std::vector<std::string> expected = {"Device List", "FileName/IR-Length", "Status", "Operation",
                                               "Device Family"};
    EXPECT_EQ(c.titles, expected);
    // The count includes the fixed column, and the names follow under the keys Column0 to Column4.
    EXPECT_EQ(tarkon::ReadSetting(c.context, "Column", "Number Column"), "5");
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(tarkon::ReadSetting(c.context, "Column", "Column" + std::to_string(i)), expected[i]);
}

// By keys alone: a column chosen with Down, Tab to ">>>" beside the list,
// Space; Tab from the displayed list reaches "Move up" beside it.
TEST(ArrangeColumn, TabGoesFromEachListToTheButtonsBesideIt)
{
    Columns c;
    tarkon::CArrangeColumnDlg dialog(c.context, c.titles);
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus needs an active window, so the test waits for that before it relies on
    // focusWidget().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* available = dialog.findChild<QListWidget*>("Available");
    auto* displayed = dialog.findChild<QListWidget*>("Displayed");
    available->setFocus();
    QTest::keyClick(available, Qt::Key_Down);
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(dialog.focusWidget(), dialog.findChild<QPushButton*>("Add"));
    // Space presses the focused button: one column goes across, so 3 displayed become 4 and 9
    // offered become 8.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Space);
    EXPECT_EQ(Items(displayed).size(), 4u);
    EXPECT_EQ(Items(available).size(), 8u);
    displayed->setFocus();
    QTest::keyClick(displayed, Qt::Key_Down);
    QTest::keyClick(displayed, Qt::Key_Down); // the second: up can move it
    // Tab passes over disabled buttons, so "MoveUp" is reached because a row below the first is
    // selected.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QPushButton*>("MoveUp"));
}

TEST(ArrangeColumn, TheFixedColumnIsStoredOnceWhateverTheSettingsHeld)
{
    Columns c;
    // The fixed column stands second here. Saving must put it first, once, and keep the other two
    // in their order.
    c.titles = {"Operation", "Device List", "Status"};
    tarkon::CArrangeColumnDlg dialog(c.context, c.titles);
    dialog.show();
    const std::vector<std::string> offered = Items(dialog.findChild<QListWidget*>("Available"));
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Device List"), 0);
    dialog.accept();
    EXPECT_EQ(c.titles, (std::vector<std::string>{"Device List", "Operation", "Status"}));
}

// The second time round: every column moved away, then one brought back.
TEST(ArrangeColumn, TheButtonsFollowTheListsAfterTheLastDisplayedColumnLeaves)
{
    Columns c;
    tarkon::CArrangeColumnDlg dialog(c.context, c.titles);
    dialog.show();
    auto* displayed = dialog.findChild<QListWidget*>("Displayed");
    auto* available = dialog.findChild<QListWidget*>("Available");
    auto* add = dialog.findChild<QPushButton*>("Add");
    auto* remove = dialog.findChild<QPushButton*>("Remove");
    auto* up = dialog.findChild<QPushButton*>("MoveUp");
    auto* down = dialog.findChild<QPushButton*>("MoveDown");
    displayed->setFocus();
    // Ctrl+A selects the three displayed columns, so one click on Remove empties the list: 9
    // offered plus 3 make 12.
    QTest::keyClick(displayed, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(displayed->count(), 0);
    EXPECT_EQ(available->count(), 12);
    EXPECT_FALSE(remove->isEnabled()) << "nothing left to remove";
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    EXPECT_FALSE(add->isEnabled()) << "nothing selected in the available list";
    Pick(available, 0);
    ASSERT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(displayed->count(), 1);
    // Pick toggles, so Remove comes on here because the column just added arrived unselected.
    Pick(displayed, 0);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_FALSE(up->isEnabled()) << "one column cannot move";
    EXPECT_FALSE(down->isEnabled());
    // The dialog is then saved with an empty displayed list, which must still store the fixed
    // column, with a count of 1.
    QTest::mouseClick(remove, Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_EQ(c.titles, (std::vector<std::string>{"Device List"}));
    EXPECT_EQ(tarkon::ReadSetting(c.context, "Column", "Number Column"), "1");
    EXPECT_EQ(tarkon::ReadSetting(c.context, "Column", "Column0"), "Device List");
}

TEST(AboutDialog, ShowsTheProgramTheComputerAndTheSite)
{
    shelltest::TestShell shell;
    tarkon::WriteSetting(shell.context, "Support", "Web Site", "https://www.example.com/tarkon");
    tarkon::CTarkonAboutDlg dialog(shell.context);
    dialog.show();
    // 0xAE is the registered sign in Latin-1. The space after it ends the hex escape; a digit or a
    // letter from A to F there would be read as part of it.
    EXPECT_EQ(widgets::FromQt(dialog.windowTitle()), "About Tarkon\xAE System");
    EXPECT_FALSE(dialog.windowIcon().isNull());
    ASSERT_NE(dialog.findChild<QLabel*>("ProgramIcon"), nullptr);
    EXPECT_FALSE(dialog.findChild<QLabel*>("ProgramIcon")->pixmap().isNull());
    EXPECT_EQ(widgets::FromQt(dialog.findChild<QLabel*>("ProgramVersion")->text()),
              "BVK Tarkon\xAE System Version:   18.0.2");
    // isVisible() is false for a child of a window that is not shown, so these checks depend on
    // the show() above.
    for (const char* name : {"Notice", "LegalNotice"}) {
        ASSERT_NE(dialog.findChild<QLabel*>(name), nullptr) << name;
        EXPECT_TRUE(dialog.findChild<QLabel*>(name)->isVisible()) << name;
        EXPECT_FALSE(dialog.findChild<QLabel*>(name)->text().isEmpty()) << name;
    }
    EXPECT_TRUE(dialog.findChild<QLabel*>("SystemText")->text().contains("Debian"));
    EXPECT_EQ(dialog.findChild<widgets::CHyperLink*>("WebSite")->Text(), "https://www.example.com/tarkon");
    EXPECT_FALSE(dialog.findChild<QPushButton*>("AutoUpdate")->isVisible()) << "a release offers no update check";
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A fresh profile names no web site: the maker's is linked.
TEST(AboutDialog, LinksTheMakersSiteWhenNoSettingNamesOne)
{
    // The dialog is not shown in this test: the link's text must already be set when the
    // constructor returns.
    shelltest::TestShell shell;
    tarkon::CTarkonAboutDlg dialog(shell.context);
    const auto* link = dialog.findChild<widgets::CHyperLink*>("WebSite");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Text(), tarkon::kDefaultWebSite);
}

} // namespace
