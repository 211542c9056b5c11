// Promwright's small dialogs by keys and clicks on the offscreen platform:
// File Settings, About with its Device List, the Find dialog on a document
// and the splash screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <functional>

#include "devicedb/DeviceList.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/generators/CGenerateFile.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"
#include "programs/promwright/windows/AboutDialog.h"
#include "programs/promwright/windows/DeviceListDialog.h"
#include "programs/promwright/windows/DocumentWindow.h"
#include "programs/promwright/windows/FileSettingsDialog.h"
#include "programs/promwright/windows/FindDialog.h"
#include "programs/promwright/windows/PromwrightFrame.h"
#include "programs/promwright/windows/QEditor.h"
#include "programs/promwright/windows/QtPromwrightUi.h"
#include "programs/promwright/windows/SplashScreen.h"
#include "programs/promwright/windows/tests/FrameRun.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/Menus.h"
#include "widgets/TextView.h"
#include "widgets/tests/FileDialogAnswer.h"

namespace {

using promwright::CPromwrightFrame;
using prwtest::Scratch;

// Google Test builds a new fixture object for each test, so each has its own Scratch and its own
// frame. The dialog tests share one pattern: an AnswerNext is set up for the coming dialog class,
// then the command or key that opens the dialog is sent, and the checks after it read what the
// answer's lambda stored in locals.
class SmallDialogs : public ::testing::Test {
protected:
    void Run(const std::function<void(CPromwrightFrame&, PromwrightMainWindow&)>& body)
    {
        prwtest::RunFrame(dir, body);
    }
    // A key as the user presses it in the frame's text (active again after a dialog).
    static void Key(QWidget* frame, QWidget* to, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The dialog just closed may have left the frame inactive, and a widget takes the keyboard
        // focus only in an active window. The wait's result is dropped, so a timeout does not fail
        // here but shows in the caller's later checks.
        frame->activateWindow();
        (void)QTest::qWaitForWindowActive(frame);
        to->setFocus();
        QTest::keyClick(to, key, mods);
    }
    // Looks the child up by object name and type together, so a renamed widget or one of another
    // class counts as missing. EXPECT is used because ASSERT cannot leave a function that returns
    // a value; the null pointer therefore still reaches the caller.
    template <typename T>
    static T* Child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    Scratch dir;
};

TEST_F(SmallDialogs, FileSettingsKeepsTheDialogOpenAtARefusalAndStoresWhatPassed)
{
    // Made before the dialog opens, so that the Browse answer names a folder that exists.
    std::filesystem::create_directories(dir.File("work"));
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        QAction* command = frame.Actions().Find(CPromwrightFrame::kFileSettings);
        ASSERT_TRUE(command->isEnabled());
        const std::string database = core.GetDatabaseDirectory();
        // Set to something other than the folder chosen below, so that the last check can tell
        // that Browse and OK changed it.
        core.SetLastKnownDirectory(dir.Dir());
        bool accepted = false;
        std::vector<std::string> warnings;
        shellqt::AnswerNext<promwright::CFileSettingsDlg> act([&](promwright::CFileSettingsDlg& d) {
            EXPECT_EQ(Child<QLineEdit>(d, "m_pStartEdit")->text().toStdString(), core.GetStartDirectory());
            // QLineEdit::setText leaves the cursor at the end, so 0 shows that the dialog moved it
            // back; a long path is then seen from its start.
            EXPECT_EQ(Child<QLineEdit>(d, "m_pStartEdit")->cursorPosition(), 0);
            EXPECT_EQ(Child<QLineEdit>(d, "m_pDatabaseEdit")->text().toStdString(), database);
            EXPECT_EQ(Child<QLineEdit>(d, "m_pLogEdit")->text().toStdString(), dir.File("config/state/promwright.log"));
            // The working folder by its Browse button, the database folder typed wrong.
            widgetstest::FileDialogAnswer choose(dir.File("work"));
            QTest::mouseClick(Child<QPushButton>(d, "m_WorkingButton"), Qt::LeftButton);
            EXPECT_TRUE(choose.Answered());
            EXPECT_EQ(choose.title, "Select Working Directory Path");
            EXPECT_EQ(Child<QLineEdit>(d, "m_pWorkingEdit")->text().toStdString(), dir.File("work"));
            // The scratch folder itself holds no device list, which is what the dialog refuses on
            // Return.
            shellqt::TypeIn(d, "m_pDatabaseEdit", dir.Dir());
            {
                // The box answer must exist before Return is pressed, since the warning comes up
                // during that key press. It lives in its own block, so its texts are copied out
                // before it goes and the second Return runs without it.
                shellqt::BoxAnswer box(QMessageBox::Ok);
                QTest::keyClick(Child<QLineEdit>(d, "m_pDatabaseEdit"), Qt::Key_Return);
                warnings = box.texts;
            }
            EXPECT_TRUE(d.isVisible()) << "open after the refusal";
            // The old folder with a slash added: it has to pass the device list check and still be
            // stored in its former spelling.
            shellqt::TypeIn(d, "m_pDatabaseEdit", database + "/");
            QTest::keyClick(Child<QLineEdit>(d, "m_pDatabaseEdit"), Qt::Key_Return);
            // Both halves are needed, because a cancelled dialog is hidden too and only the result
            // tells the two apart.
            accepted = !d.isVisible() && d.result() == QDialog::Accepted;
        });
        command->trigger();
        ASSERT_TRUE(act.seen);
        EXPECT_EQ(act.title, "File Settings");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], "Promwright V2.48|Device list file cannot be found in the database directory " + dir.Dir()
                                   + ".  This file is necessary to run Promwright V2.48.");
        EXPECT_TRUE(accepted);
        EXPECT_EQ(core.GetWorkingDirectory(), dir.File("work"));
        EXPECT_EQ(core.GetDatabaseDirectory(), database) << "stored without the slash";
        EXPECT_EQ(core.GetLastKnownDirectory(), dir.File("work"));
    });
}

TEST_F(SmallDialogs, FileSettingsTabsFromTheButtonsToTheFieldsAndCancelStoresNothing)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        const std::string working = core.GetWorkingDirectory();
        std::vector<std::string> order;
        shellqt::AnswerNext<promwright::CFileSettingsDlg> act([&](promwright::CFileSettingsDlg& d) {
            // Keys go where the focus is only once the dialog is active,
            // which a loaded machine may take a while to make it.
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            // The walk needs a known start; the wait below makes sure the focus has arrived before
            // the first name is recorded.
            Child<QPushButton>(d, "ok")->setFocus();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Child<QPushButton>(d, "ok"); }));
            // Each pass records the focused widget before it presses Tab, so ten passes give "ok"
            // and the nine stops after it. The focus is asked for anew each time because Tab has
            // moved it. A widget added to the tab order needs both a higher count and a new name
            // in the wanted list.
            for (int i = 0; i < 10; ++i) {
                order.push_back(QApplication::focusWidget()->objectName().toStdString());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            // An edit that must be lost: if Escape stored the fields, the working directory would
            // come back empty instead of as it was before.
            shellqt::TypeIn(d, "m_pWorkingEdit", "");
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        frame.Actions().Find(CPromwrightFrame::kFileSettings)->trigger();
        ASSERT_TRUE(act.seen);
        const std::vector<std::string> want{"ok",           "cancel",         "m_DatabaseButton", "m_StartButton",
                                            "m_WorkingButton", "m_LogButton", "m_pDatabaseEdit", "m_pStartEdit",
                                            "m_pWorkingEdit", "m_pLogEdit"};
        EXPECT_EQ(order, want);
        EXPECT_EQ(core.GetWorkingDirectory(), working);
    });
}

TEST_F(SmallDialogs, AboutShowsTheTitleAndOpensTheDeviceList)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        QAction* command = frame.Actions().Find(CPromwrightFrame::kAbout);
        ASSERT_TRUE(command->isEnabled());
        std::string title, header;
        int families = 0;
        QStringList firstDevice;
        bool closed = false;
        shellqt::AnswerNext<promwright::CAboutDlg> act([&](promwright::CAboutDlg& about) {
            title = Child<QLabel>(about, "m_pTextLabel")->text().toStdString();
            EXPECT_EQ(Child<QLabel>(about, "TextLabel1")->text(), QStringLiteral("Brenvok"));
            // Nested in the About answer, because the Device List opens while About is still up.
            // It has to be in place before the button is clicked.
            shellqt::AnswerNext<promwright::CDeviceListDlg> list([&](promwright::CDeviceListDlg& d) {
                QTreeWidget* tree = Child<QTreeWidget>(d, "m_pDeviceListView");
                header = tree->headerItem()->text(0).toStdString();
                families = tree->topLevelItemCount();
                // An empty tree is not reported here; firstDevice then stays empty and the ASSERT
                // after the dialogs fails. Otherwise entry 0 is the device's own text and the
                // entries after it are its children's.
                if (families > 0 && tree->topLevelItem(0)->childCount() > 0) {
                    QTreeWidgetItem* device = tree->topLevelItem(0)->child(0);
                    firstDevice << device->text(0);
                    for (int i = 0; i < device->childCount(); ++i)
                        firstDevice << device->child(i)->text(0);
                }
                EXPECT_EQ(d.parentWidget(), nullptr);
                QTest::keyClick(tree, Qt::Key_Escape);
            });
            QTest::mouseClick(Child<QPushButton>(about, "m_pDeviceListButton"), Qt::LeftButton);
            EXPECT_TRUE(list.seen);
            EXPECT_EQ(list.title, "Device List");
            QTest::keyClick(&about, Qt::Key_Return);
            closed = !about.isVisible();
        });
        command->trigger();
        ASSERT_TRUE(act.seen);
        EXPECT_EQ(act.title, "About");
        EXPECT_EQ(title, "Promwright V2.48 Encryption");
        EXPECT_TRUE(closed);
        const DeviceList& db = core.GetDeviceList();
        EXPECT_EQ(header, std::string("Database v") + db.GetVersion());
        // The tree leaves hidden families out, so its top level is compared with the visible ones
        // only: five families with two hidden must give three items.
        int shown = 0;
        for (int f = 0; f < db.GetFamilyCount(); ++f)
            shown += db.GetFamily(f)->IsHidden() ? 0 : 1;
        EXPECT_EQ(families, shown);
        ASSERT_FALSE(firstDevice.isEmpty());
        // Starts at 1 to pass over the device's own text; only the lines below it carry the
        // dashes.
        for (int i = 1; i < firstDevice.size(); ++i)
            EXPECT_TRUE(firstDevice[i].contains(QStringLiteral("---"))) << firstDevice[i].toStdString();
    });
}

TEST_F(SmallDialogs, FindSelectsEachHitForwardAndBackAndWarnsOfAMiss)
{
    const std::string jed = dir.File("u3.jed");
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", jed);
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        frame.OnSelectFileType(3);
        CTextDoc* doc = core.GetGenerator()->OpenInputFile(jed.c_str());
        ASSERT_NE(doc, nullptr);
        frame.Refresh();
        frame.ViewDocument(doc);
        auto* window = dynamic_cast<promwright::CDocumentWindow*>(doc->GetView());
        ASSERT_NE(window, nullptr);
        widgets::TextEditor& editor = window->View().Editor();
        std::vector<int> lines;
        // Collects each line with a capital Q once, however many it holds. The checks below lean
        // on the example file: the first such line must hold a single Q, or F3 would stay on it,
        // and a small q anywhere would be found by the last search, which expects a miss.
        for (int i = 0; i < editor.GetLineCount(); ++i)
            if (editor.Line(i).find('Q') != std::string_view::npos)
                lines.push_back(i);
        ASSERT_GE(lines.size(), 2u) << "the example's QF and QP lines";

        bool forwardFirst = false;
        shellqt::AnswerNext<promwright::CFindDlg> find([&](promwright::CFindDlg& d) {
            // Despite its name, rad_findUp is the forward choice and rad_findDown the backward
            // one, as the hits below confirm.
            forwardFirst = Child<QRadioButton>(d, "rad_findUp")->isChecked();
            shellqt::TypeIn(d, "cmb_findText", "q");
            QTest::keyClick(Child<QComboBox>(d, "cmb_findText"), Qt::Key_Return);
        });
        Key(&frame, &window->View(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(find.seen);
        EXPECT_EQ(find.title, "Find Text");
        EXPECT_TRUE(forwardFirst) << "Search Forward when it first opens";
        widgets::TextPos from, to;
        editor.GetOrderedSelection(from, to);
        EXPECT_EQ(from.line, lines[0]) << "without Match case: Q found by q";
        EXPECT_EQ(to.ch - from.ch, 1);
        // F3 repeats the search without a dialog and goes on from the selected hit, so it lands on
        // the second line.
        Key(&frame, &window->View(), Qt::Key_F3);
        editor.GetOrderedSelection(from, to);
        EXPECT_EQ(from.line, lines[1]);

        // The selection is now on the second hit, so a backward search must return to the first.
        // No text is typed: the dialog has to offer the earlier "q" by itself.
        shellqt::AnswerNext<promwright::CFindDlg> back([&](promwright::CFindDlg& d) {
            EXPECT_EQ(Child<QComboBox>(d, "cmb_findText")->itemText(0), QStringLiteral("q")) << "kept";
            QTest::mouseClick(Child<QRadioButton>(d, "rad_findDown"), Qt::LeftButton);
            QTest::keyClick(Child<QComboBox>(d, "cmb_findText"), Qt::Key_Return);
        });
        Key(&frame, &window->View(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(back.seen);
        editor.GetOrderedSelection(from, to);
        EXPECT_EQ(from.line, lines[0]) << "Search Backward";

        // Match case is switched on and the direction set back to forward, again with the kept
        // "q".
        shellqt::AnswerNext<promwright::CFindDlg> missing([&](promwright::CFindDlg& d) {
            QTest::mouseClick(Child<QCheckBox>(d, "chk_useCase"), Qt::LeftButton);
            QTest::mouseClick(Child<QRadioButton>(d, "rad_findUp"), Qt::LeftButton);
            QTest::keyClick(Child<QComboBox>(d, "cmb_findText"), Qt::Key_Return);
        });
        shellqt::BoxAnswer box(QMessageBox::Ok);
        Key(&frame, &window->View(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(missing.seen);
        // The warning may come up after the key press has returned, so its text is waited for
        // before it is read.
        ASSERT_TRUE(shellqt::WaitFor([&] { return !box.texts.empty(); }));
        EXPECT_EQ(box.texts[0], "Promwright V2.48|Cannot find the string 'q'") << "Match case: no q";
    });
}

TEST(SplashScreen, AWideMessageEndsInDotsAndTheStatusGrows)
{
    promwright::CSplashScreen splash;
    splash.show();
    splash.ShowMessage(nullptr);
    EXPECT_TRUE(splash.Text().isEmpty());
    splash.ShowMessage("/db/Tarkon_Cpu.xdf");
    EXPECT_EQ(splash.Text(), QStringLiteral("Loading.....\n/db/Tarkon_Cpu.xdf"));
    // 400 of a wide letter, far more than the label can show on one line.
    const std::string wide(400, 'W');
    splash.ShowMessage(wide.c_str());
    const QStringList lines = splash.Text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Loading......."));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("W.....")));
    // The size includes the five dots, so at most 394 letters may be left.
    EXPECT_LT(lines[1].size(), 400);
    auto* label = splash.findChild<QLabel*>(QStringLiteral("m_pTextLabel"));
    ASSERT_NE(label, nullptr);
    // The five dots are taken off before measuring: the letters alone must fit the label's width.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(lines[1].chopped(5)), label->width());
}

// Passes whether the splash was deleted or merely hidden; only a visible one among the top-level
// windows fails.
TEST_F(SmallDialogs, TheSplashIsGoneWhenTheWindowShows)
{
    Run([&](CPromwrightFrame&, PromwrightMainWindow&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_TRUE(!qobject_cast<promwright::CSplashScreen*>(w) || !w->isVisible());
    });
}

} // namespace
