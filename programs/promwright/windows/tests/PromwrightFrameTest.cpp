// Promwright's main window driven by keys and clicks on the offscreen
// platform: the output type, the file choosers, the settings popups, the
// document windows and Generate on its worker.
#include <algorithm>
#include <set>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "algorithm/tests/SvfCheck.h"
#include "base/tests/ReadOnlyFolder.h"
#include "platform/system/Clock.h"
#include "platform/system/tests/ScopedEnv.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/generators/CGenerateFile.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"
#include "programs/promwright/windows/DocumentWindow.h"
#include "programs/promwright/windows/EncryptionKeyDialog.h"
#include "programs/promwright/windows/tests/FrameRun.h"
#include "programs/promwright/windows/PromwrightFrame.h"
#include "programs/promwright/windows/QEditor.h"
#include "programs/promwright/windows/QtPromwrightUi.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "rules/ConverterRunner.h"
#include "widgets/DesktopFiles.h"
#include "widgets/FilePasswordDialog.h"
#include "widgets/Menus.h"
#include "widgets/Pictures.h"
#include "widgets/TextView.h"
#include "widgets/tests/DesktopStandIn.h"
#include "widgets/tests/FileDialogAnswer.h"
#include "widgets/tests/InUseWindows.h"
#include "widgets/tests/PdfText.h"

namespace {

using promwright::CPromwrightFrame;
using prwtest::Scratch;

// The real start-up into the window; body drives it.
class Frame : public ::testing::Test {
protected:
    // An ASSERT inside body returns from that lambda and not from the test, so what follows Run
    // still executes and must cope with steps the body skipped. A second Run in one test makes a
    // new window over the same dir: files and settings the first one left are found by the second,
    // which the test of the window's place relies on.
    void Run(const std::function<void(CPromwrightFrame&, PromwrightMainWindow&)>& body)
    {
        prwtest::RunFrame(dir, body);
    }
    // A key as the user presses it in the frame (active again after a dialog).
    static void Key(QWidget* frame, QWidget* to, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // A shortcut is dispatched only in the active window, and a chooser or message box closed
        // just before may have left the frame inactive. The result of the wait is dropped: if
        // activation fails, the caller notices through its own check of what the key should have
        // done.
        frame->activateWindow();
        (void)QTest::qWaitForWindowActive(frame);
        QTest::keyClick(to, key, mods);
    }
    // The output type so many places down the box, by keys; its text.
    static std::string PickOutputType(CPromwrightFrame& frame, int downs)
    {
        // The steps count from the box's present place, not from its top. Called on a fresh
        // window, where the box stands at its prompt, the number is the place itself: 1 is
        // Bitstream, 2 PROM File, 5 JEDEC. Each Down changes the type at once, so the types passed
        // on the way are selected for a moment too.
        QComboBox* type = frame.OutputType();
        type->setFocus();
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(type, Qt::Key_Down);
        return type->currentText().toStdString();
    }
    // The file opened by Ctrl+O and the chooser; whether the chooser came.
    static bool OpenByKeys(CPromwrightFrame& frame, const std::string& path)
    {
        // The answer has to be armed before the key, because the chooser runs while the key is
        // being handled and is gone again when Key returns. The result tells that a chooser came,
        // not that the file was taken; callers that care ask GetInputFileCount. False is a useful
        // answer as well: it shows that Open was greyed or refused before any chooser.
        widgetstest::FileDialogAnswer open(path);
        Key(&frame, &frame, Qt::Key_O, Qt::ControlModifier);
        return open.seen;
    }
    // The output chosen through the "Output Data File" entry, then Ctrl+G
    // and the run waited for; whether the chooser came and the run ended.
    static bool GenerateInto(CPromwrightFrame& frame, const std::string& out)
    {
        // Needs an input file and an output type already chosen. A true result means that the run
        // has ended, whatever its outcome: a refused output gives true as well, so callers look at
        // the file or at the texts of the boxes. A Boxes object should be alive during the call,
        // since the run reports and asks through message boxes.
        QTreeWidget* list = frame.FileList();
        widgetstest::FileDialogAnswer save(out);
        Activate(list, Find(list, QStringLiteral("Output Data File")));
        if (!save.seen)
            return false;
        Key(&frame, &frame, Qt::Key_G, Qt::ControlModifier);
        // Both conditions are needed for the end of a run: the worker must be done and the tree
        // enabled again, as the tree is greyed from the key on and the next step of a test works
        // on it.
        return shellqt::WaitFor([&] { return !frame.IsGenerating() && list->isEnabled(); }, 60);
    }
    // Matches the start of the text, so "Operation: " finds "Operation: Erase,Program,Verify"
    // without knowing the value. The first match in tree order wins, and hidden items are passed
    // over, so null means absent or hidden. A choice rebuilds the tree, so a pointer from here
    // must not be used after one; find the item again.
    static QTreeWidgetItem* Find(QTreeWidget* tree, const QString& start)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0).startsWith(start) && !(*it)->isHidden())
                return *it;
        return nullptr;
    }
    // Return on the current item acts as the user's activation. Where the item opens a popup or a
    // chooser, this call comes back after that has closed, so whatever answers it must be queued
    // before. By then the item passed in may have been deleted by the rebuild.
    static void Activate(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        tree->setFocus();
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_Return);
    }
    // The next popup answered by keys, each to the menu open at the time.
    static void PopupKeys(std::vector<Qt::Key> keys)
    {
        // Queue this before the action that opens the popup: the timer fires inside the popup's
        // own event loop. The keys are captured by value because this function has long returned
        // by then. Nothing is highlighted when a popup opens, so Down and Return take the first
        // entry, and three Downs and Return the third. One call serves one popup with its
        // submenus.
        QTimer::singleShot(30, [keys] {
            QWidget* previous = nullptr;
            for (Qt::Key k : keys) {
                // Each key to the menu open by then (a sub menu after Right), waited for.
                const bool open = QTest::qWaitFor(
                    [&] {
                        QWidget* menu = QApplication::activePopupWidget();
                        return menu && menu->isVisible();
                    },
                    5000);
                // The short pause lets a menu that has just appeared settle before it gets a key.
                QTest::qWait(20);
                // With no popup after five seconds the remaining keys are dropped without a
                // failure here; the test fails later, where the entry it expects does not show up.
                if (!open)
                    return;
                // Asked for again, because the active popup can have changed during the pause.
                QWidget* menu = QApplication::activePopupWidget();
                if (k == Qt::Key_Right)
                    previous = menu;
                QTest::keyClick(menu, k);
                // Right opens a submenu, which becomes the active popup. Without waiting for that
                // change the next key could still go to the parent menu and pick a whole group
                // instead of a value in it.
                if (k == Qt::Key_Right)
                    (void)QTest::qWaitFor([&] { return QApplication::activePopupWidget() != previous; }, 5000);
            }
        });
    }
    // May be called once per test: copy_file throws when the target is there already. Tests that
    // open several windows make the copy first and pass its path on. Working on a copy lets tests
    // delete or extend the file.
    std::string Jed()
    {
        const std::string p = dir.File("u3.jed");
        std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", p);
        return p;
    }
    // Serial Vector Format chosen and the example JEDEC opened by Open, as
    // the user does; its file-list entry.
    QTreeWidgetItem* OpenExample(CPromwrightFrame& frame, const std::string& jed)
    {
        // Sets the type by its place in the box, 3 for Serial Vector Format, and opens through the
        // command instead of the shortcut, so no window has to be active. The result is null if
        // the file was not taken into the list, which callers check before using it.
        frame.OnSelectFileType(3);
        widgetstest::FileDialogAnswer open(jed);
        frame.OnCommand(CPromwrightFrame::kOpen);
        return Find(frame.FileList(), QString::fromStdString(jed));
    }
    // "View" of an entry's popup.
    static void View(CPromwrightFrame& frame, QTreeWidgetItem* entry)
    {
        // The keys are queued first, as OnContextMenu returns after the popup has closed.
        PopupKeys({Qt::Key_Down, Qt::Key_Return});
        frame.OnContextMenu(entry);
    }
    // A key typed over the key dialog's text, then Return (OK).
    static void TypeKeyAndOk(QDialog& dialog, const QString& key)
    {
        // Selecting all first makes the typed key replace the preset one instead of joining it.
        // The Return is handled in full before this comes back, including the chooser, the
        // password prompt and any message boxes, so a caller can look at the dialog's state right
        // after.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("m_pKeyEdit"));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, key);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A window may stay in the workspace as long as it is hidden, so visibility is checked and not
    // the count; an empty workspace passes too.
    static void ExpectNoDocumentShown(CPromwrightFrame& frame)
    {
        for (QMdiSubWindow* w : frame.Workspace()->subWindowList())
            EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
    }
    // The test framework builds a new fixture for each test, so each test starts with its own
    // folder.
    Scratch dir;
};

// Every message box while it lives: its text kept, answered Yes or OK.
struct Boxes {
    // Polls instead of hooking the boxes: the timer also fires in a box's own event loop, so a box
    // that blocks the test's code still gets its answer within a few milliseconds. It says Yes
    // wherever there is a button named "yes". A test that wants No uses AnswerNext and must have
    // no Boxes alive at that moment, or the two would compete for the same box.
    Boxes()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            // The mark is set before the click, so that a box still on screen at the next tick is
            // neither recorded nor answered a second time.
            box->setProperty("answered", true);
            // One line feed after each text, in the order the boxes came, lets tests compare a
            // whole dialogue with one string. A text that ends in line feeds itself therefore
            // shows one more.
            texts += box->text().toStdString() + "\n";
            if (auto* yes = box->findChild<QPushButton*>(QStringLiteral("yes")))
                yes->click();
            else
                box->accept();
        });
        timer.start();
    }
    std::string texts;
    // Declared after texts, so it is destroyed first and no tick can write to a string that is
    // gone.
    QTimer timer;
};

// Every line but the one that dates the file.
std::string Undated(const std::string& svf)
{
    // Lines keep their line feed, so the result joins up exactly as the input did. For "a\nb" the
    // first round takes "a\n" and goes on at 2; there no line feed follows, the end becomes the
    // size, 3, and "b" is kept as it is. Any line with the words in it is dropped, wherever they
    // stand.
    std::string out;
    size_t at = 0;
    while (at < svf.size()) {
        size_t end = svf.find('\n', at);
        end = end == std::string::npos ? svf.size() : end + 1;
        const std::string line = svf.substr(at, end - at);
        if (line.find("CREATION DATE") == std::string::npos)
            out += line;
        at = end;
    }
    return out;
}

// The whole way of a user, in one test: choose the type, open, name the output, generate, generate
// again over the file. The result is then compared with a command-line run and played on a
// simulated board, so a wrong file is noticed even if window and command line agree on it.
TEST_F(Frame, SerialVectorFormatFromAJedecFileByKeysIsTheCommandLinesFile)
{
    const std::string jed = Jed();
    const std::string svf = dir.File("u3.svf");
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        QTreeWidget* list = frame.FileList();
        EXPECT_TRUE(Find(list, QStringLiteral("Input Data File")) == nullptr) << "hidden until a type is chosen";
        QComboBox* type = frame.OutputType();
        type->setFocus();
        // Three steps from the prompt lead to place 3 of the box; tests that call
        // OnSelectFileType(3) reach the same type directly.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(type, Qt::Key_Down);
        ASSERT_EQ(type->currentText(), QStringLiteral("Serial Vector Format (*.svf)"));
        ASSERT_NE(core.GetGenerator(), nullptr);
        EXPECT_EQ(Find(list, QStringLiteral("Serial Vector Format  Settings")), nullptr) << "shown after the first input";

        widgetstest::FileDialogAnswer open(jed);
        QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(open.seen);
        EXPECT_EQ(open.title, "Open Input Data File");
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 1);
        ASSERT_NE(Find(list, QString::fromStdString(jed)), nullptr);
        ASSERT_NE(Find(list, QStringLiteral("Device: sf256")), nullptr);
        ASSERT_NE(Find(list, QStringLiteral("Serial Vector Format  Settings")), nullptr);
        QTreeWidgetItem* operation = Find(list, QStringLiteral("Operation: "));
        ASSERT_NE(operation, nullptr);
        EXPECT_EQ(operation->text(0), QStringLiteral("Operation: Erase,Program,Verify"));

        // The name is given without an extension, and the entry found below already carries
        // ".svf": the format's extension is added when the output is chosen, before anything is
        // generated.
        widgetstest::FileDialogAnswer save(dir.File("u3"));
        Activate(list, Find(list, QStringLiteral("Output Data File")));
        ASSERT_TRUE(save.seen);
        ASSERT_NE(Find(list, QString::fromStdString(svf)), nullptr);

        Key(&frame, &frame, Qt::Key_G, Qt::ControlModifier);
        EXPECT_FALSE(list->isEnabled()) << "the tree waits for the run";
        // Early enough although the run has begun: its closing message is met while WaitFor below
        // keeps the events going. Without an answer to that box the wait would not end.
        Boxes boxes;
        ASSERT_TRUE(shellqt::WaitFor([&] { return !frame.IsGenerating() && list->isEnabled(); }, 60));
        EXPECT_EQ(boxes.texts, "The following file was generated successfully: \n" + svf + "\n\n");
        ASSERT_TRUE(std::filesystem::exists(svf)) << frame.StatusWindow()->toPlainText().toStdString();

        // Again: the question comes from the worker and is answered here.
        boxes.texts.clear();
        Key(&frame, &frame, Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(shellqt::WaitFor([&] { return !frame.IsGenerating() && list->isEnabled(); }, 60));
        // A search from the end limited to position 0 asks whether the text starts with the
        // question. The success message comes after it in the same string.
        EXPECT_EQ(boxes.texts.rfind("The file " + svf + " already exists.  Overwrite existing file?\n", 0), 0u)
            << boxes.texts;
    });
    const std::string windowed = prwtest::ReadText(svf);
    // The command line with the same settings.
    Scratch other;
    // The second run gets its own folder with the same file names, so it neither meets the
    // window's output nor differs from it by a name; just the folder's path in the text has to be
    // put right afterwards.
    std::filesystem::copy_file(jed, other.File("u3.jed"));
    prwtest::InProcessRun run;
    // "JPV" is the command line's form of the operation the window shows as
    // "Erase,Program,Verify"; with another value the files could not be equal.
    prwtest::RunInProcess(run, {"-oft", "-svf", "-op", "JPV", "-if", other.File("u3.jed"), "-of", other.File("u3.svf")}, other);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(promwright::PromwrightUi::Kind::Error);
    // The loop below replaces one folder path per round and always searches from the beginning, so
    // it ends only if the path put in does not itself contain the one taken out.
    std::string line = prwtest::ReadText(other.File("u3.svf"));
    // Makes sure there is a dated line to drop. If the wording of that line changed, Undated would
    // remove nothing, and the comparison could fail or pass by the second in which the two runs
    // happened.
    EXPECT_NE(windowed.find("CREATION DATE"), std::string::npos);
    // The command line names its own input folder; the window's is this one.
    for (size_t at; (at = line.find(other.Dir())) != std::string::npos;)
        line.replace(at, other.Dir().size(), dir.Dir());
    EXPECT_EQ(Undated(windowed), Undated(line));

    // OpenOCD plays the window's file on the simulated board: U3 holds the rows of u3.jed.
    if (svftest::OpenOcd().empty())
        GTEST_SKIP() << "openocd is not installed";
    // From here on the tool is needed. The comparisons above have been made by then, so on a
    // machine without it a difference between window and command line still fails the test.
    const auto played =
        svftest::PlayOnFreshBoard(svf, TARKON_SOURCE_DIR "/programs/promwright/tests/data/sf256.json", dir.File("state.json"));
    ASSERT_TRUE(played.Succeeded()) << played.output;
    // Eight rows of eight hexadecimal digits, 32 bits each, make the 256 fuses of the device. They
    // are what the board holds after erase, program and verify, not what the file claims.
    EXPECT_EQ(played.state["devices"][0]["fuseRows"].get<std::vector<std::string>>(),
              (std::vector<std::string>{"A5A55A5A", "FFFFFFFF", "00000000", "F77DB57B", "FFFF0000", "0000FFFF",
                                        "F7B3D591", "E6A2C480"}));
}

// A setting's entry opens a popup with ON first and OFF second, and the choice shows in the
// entry's own text. The marker icon tells the user which entries offer a choice at all.
TEST_F(Frame, ASettingsPopupByKeysChangesTheValueShown)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        frame.OnSelectFileType(3);
        QTreeWidget* list = frame.FileList();
        const std::string jed = Jed();
        ASSERT_NE(core.GetGenerator()->OpenInputFile(jed.c_str()), nullptr);
        frame.OnCommand(0); // nothing: no such command
        frame.OnSelectFileType(3);
        widgetstest::FileDialogAnswer again(jed);
        frame.OnCommand(CPromwrightFrame::kOpen);
        QTreeWidgetItem* reset = Find(list, QStringLiteral("Write RESET in SVF file: OFF"));
        ASSERT_NE(reset, nullptr);
        EXPECT_FALSE(reset->icon(0).isNull()) << "an item offering ON and OFF carries the marker";
        // The choice rebuilds the list, so the item is gone after it.
        const qint64 marker = reset->icon(0).cacheKey();
        PopupKeys({Qt::Key_Down, Qt::Key_Return});
        Activate(list, reset);
        QTreeWidgetItem* on = Find(list, QStringLiteral("Write RESET in SVF file: ON"));
        ASSERT_NE(on, nullptr);
        // Equal cache keys mean that both items share one icon; a picture drawn anew for each item
        // would have another key.
        EXPECT_EQ(on->icon(0).cacheKey(), marker) << "one picture for every such item";
    });
}

// A device item offers its devices grouped by family: one submenu per
// family, separators between the families and between the devices of one.
TEST_F(Frame, ADevicePopupGroupsTheDevicesByFamilyWithSeparators)
{
    // A bitstream whose header names no device of the database.
    const std::string bit = dir.File("rv.bit");
    // Works on a copy in the test's folder, as the tests of opened files do throughout.
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/fuzz/seeds/bitconv/RV-T8.bit", bit);
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        frame.OnSelectFileType(1);
        widgetstest::FileDialogAnswer open(bit);
        frame.OnCommand(CPromwrightFrame::kOpen);
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 1);
        QTreeWidget* list = frame.FileList();
        // The question marks stand where a known device's name would. The entry stays selectable,
        // and its popup lists the devices that the user can pick by hand.
        QTreeWidgetItem* device = Find(list, QStringLiteral("Device: ??????"));
        ASSERT_NE(device, nullptr);
        std::vector<std::string> top;            // "-" for a separator
        std::vector<std::string> rovip;          // the BrenvokRovip submenu
        // Reads the popup instead of picking from it. The two lists can be captured by reference
        // because Activate below comes back after the popup is closed, while both are still in
        // scope. Escape closes it without a choice, which the last check of this test builds on.
        QTimer::singleShot(30, [&] {
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000))
                return;
            QWidget* menu = QApplication::activePopupWidget();
            for (QAction* a : menu->actions()) {
                top.push_back(a->isSeparator() ? "-" : a->text().toStdString());
                // A family is an entry with a submenu; its actions can be read without opening it
                // on screen.
                if (a->menu() && a->text() == QStringLiteral("BrenvokRovip"))
                    for (QAction* d : a->menu()->actions())
                        rovip.push_back(d->isSeparator() ? "-" : d->text().toStdString());
            }
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        Activate(list, device);
        // Three entries are the least that show the pattern: a family, a separator, another
        // family. This has to be an ASSERT, since the next lines index into the vector.
        ASSERT_GE(top.size(), 3u);
        EXPECT_NE(top[0], "-");
        EXPECT_EQ(top[1], "-");
        EXPECT_EQ(rovip, (std::vector<std::string>{"PR1-S1", "-", "PR1-S2"}));
        EXPECT_NE(Find(list, QStringLiteral("Device: ??????")), nullptr) << "no pick, no change";
    });
}

// Uses a file name with '&', the character menus treat as the mark of a shortcut letter. The
// document is opened through the generator and shown with ViewDocument, so no chooser and no popup
// takes part.
TEST_F(Frame, TheWindowMenuListsAShownDocumentByItsWholePath)
{
    const std::string jed = dir.File("r&d.jed");
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", jed);
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        frame.OnSelectFileType(3);
        CTextDoc* doc = core.GetGenerator()->OpenInputFile(jed.c_str());
        ASSERT_NE(doc, nullptr);
        frame.ViewDocument(doc);
        QMenu* menu = nullptr;
        for (QAction* a : frame.menuBar()->actions())
            if (a->text() == QStringLiteral("&Window"))
                menu = a->menu();
        ASSERT_NE(menu, nullptr);
        // The list of windows is filled when the menu is about to show. Sending the signal by hand
        // fills it without opening a popup that would have to be closed again.
        emit menu->aboutToShow();
        // The '&' doubled is drawn as one; a single one would vanish and
        // underline the letter after it.
        QAction* item = menu->actions().back();
        // For "r&d.jed" the entry's text has to end in "r&&d.jed". The documents come last in the
        // menu, so with one document shown the last action is the one wanted.
        EXPECT_EQ(item->text(), QString::fromStdString(jed).replace(QLatin1Char('&'), QStringLiteral("&&")));
        EXPECT_TRUE(item->isChecked());
    });
}

// Follows one document through its life: listed without a window, viewed, read by a screen reader,
// clicked into, then removed. What Delete does depends on where the focus is, so the focus is set
// and waited for before each part.
TEST_F(Frame, ViewShowsTheDocumentAndRemoveAsksFirst)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        frame.OnSelectFileType(3);
        const std::string jed = Jed();
        widgetstest::FileDialogAnswer open(jed);
        frame.OnCommand(CPromwrightFrame::kOpen);
        QTreeWidget* list = frame.FileList();
        QTreeWidgetItem* entry = Find(list, QString::fromStdString(jed));
        ASSERT_NE(entry, nullptr);
        // A document not viewed yet has no window in the workspace.
        EXPECT_TRUE(frame.Workspace()->subWindowList().isEmpty());
        PopupKeys({Qt::Key_Down, Qt::Key_Return}); // "View"
        frame.OnContextMenu(entry);
        auto* window = qobject_cast<promwright::CDocumentWindow*>(frame.Workspace()->activeSubWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle().toStdString(), jed);
        EXPECT_EQ(frame.Workspace()->subWindowList().size(), 1);

        // A screen reader finds the document shown, of its size on screen,
        // and reads its text.
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(window);
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->state().invisible);
        // Accessible rectangles are in screen coordinates, hence the mapping of the window's
        // corner. The width check after it rules out a tiny or empty window that would agree with
        // itself.
        EXPECT_EQ(shown->rect(), QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
        EXPECT_GT(shown->rect().width(), 100);
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&window->View());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->role(), QAccessible::EditableText);
        EXPECT_TRUE(view->state().readOnly);
        EXPECT_EQ(view->text(QAccessible::Name).toStdString(), jed);
        ASSERT_NE(view->textInterface(), nullptr);
        std::ifstream jedFile(jed);
        std::string firstLine;
        std::getline(jedFile, firstLine);
        // A carriage return is stripped from the expected line, as the view gives its lines ended
        // by a line feed alone. The line feed belongs to the line at a line boundary, so it is
        // added to what is expected.
        if (!firstLine.empty() && firstLine.back() == '\r')
            firstLine.pop_back();
        int start = -1, end = -1;
        EXPECT_EQ(view->textInterface()->textAtOffset(0, QAccessible::LineBoundary, &start, &end).toStdString(),
                  firstLine + "\n");
        EXPECT_EQ(start, 0);
        const widgets::CTextBuffer* text = window->View().Editor().Buffer();
        ASSERT_NE(text, nullptr);
        EXPECT_GT(text->GetLineCount(), 10);
        // The message of the file being read goes to the status window and not to a box.
        EXPECT_NE(frame.StatusWindow()->toPlainText().toStdString().find("File " + jed + " read successfully"),
                  std::string::npos);

        // A click into the document takes Delete and the moves from the
        // list's entry: Delete there is the read-only text's, and asks nothing.
        {
            // Lives in this block alone, so that the two questions about removing further down are
            // left for AnswerNext, one with No and one with Yes.
            Boxes boxes;
            const std::string before = text->Text();
            frame.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
            QWidget* area = window->View().viewport();
            // Half a line height down is the middle of the first line, so the click lands in text
            // whatever the font's size.
            QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(30, window->View().LineHeight() / 2));
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &window->View(); }));
            // With the focus in the document the list's commands are greyed even though an entry
            // is still current. Otherwise Delete, meant for text, would offer to remove the file.
            EXPECT_FALSE(frame.Actions().Find(CPromwrightFrame::kRemoveFile)->isEnabled());
            EXPECT_FALSE(frame.Actions().Find(CPromwrightFrame::kMoveDown)->isEnabled());
            QTest::keyClick(&window->View(), Qt::Key_Delete);
            // A box would need a moment to appear and to be recorded by the poll every 5 ms.
            // Without this wait the empty text below would prove nothing.
            QTest::qWait(50);
            EXPECT_EQ(boxes.texts, "");
            EXPECT_EQ(core.GetGenerator()->GetInputFileCount(), 1);
            EXPECT_EQ(text->Text(), before) << "the text is read-only";
        }

        // Remove: No keeps the file, Yes removes it and its window.
        shellqt::AnswerNext<QMessageBox> no([](QMessageBox& b) { b.findChild<QPushButton*>(QStringLiteral("no"))->click(); });
        list->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }));
        // Found anew for each attempt, since an item kept from before may have gone with a rebuilt
        // tree.
        list->setCurrentItem(Find(list, QString::fromStdString(jed)));
        ASSERT_TRUE(frame.Actions().Find(CPromwrightFrame::kRemoveFile)->isEnabled());
        Key(&frame, list, Qt::Key_Delete);
        EXPECT_TRUE(no.seen);
        // The count is asked of the generator and not of the tree, so it shows that the answer
        // reached the data and not just the display.
        EXPECT_EQ(core.GetGenerator()->GetInputFileCount(), 1);
        shellqt::AnswerNext<QMessageBox> yes([](QMessageBox& b) { b.findChild<QPushButton*>(QStringLiteral("yes"))->click(); });
        list->setCurrentItem(Find(list, QString::fromStdString(jed)));
        Key(&frame, list, Qt::Key_Delete);
        EXPECT_TRUE(yes.seen);
        EXPECT_EQ(core.GetGenerator()->GetInputFileCount(), 0);
        // Lets pending events run before the workspace is counted, so a window that is deleted a
        // little later than its document is gone by then.
        QTest::qWait(20);
        EXPECT_TRUE(frame.Workspace()->subWindowList().isEmpty());
    });
}

// Copy on the tool bar and in the Edit menu follows the document's
// selection as the mouse makes and drops it, with no other command between.
TEST_F(Frame, CopyIsOfferedWhileTheDocumentHasASelection)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        // Another type than in most tests here, to take the document through the JEDEC output; the
        // file opened is the same example.
        EXPECT_EQ(PickOutputType(frame, 5), "JEDEC (*.jed)");
        const std::string jed = Jed();
        ASSERT_TRUE(OpenByKeys(frame, jed));
        QTreeWidgetItem* entry = Find(frame.FileList(), QString::fromStdString(jed));
        ASSERT_NE(entry, nullptr);
        View(frame, entry);
        auto* window = qobject_cast<promwright::CDocumentWindow*>(frame.Workspace()->activeSubWindow());
        ASSERT_NE(window, nullptr);
        widgets::CTextView& view = window->View();
        QAction* copy = frame.Actions().Find(CPromwrightFrame::kCopy);
        // The action and its button are different objects. The button is asked because it is what
        // the user sees, and its state could lag behind the action's.
        QWidget* button = frame.findChild<QToolBar*>(QStringLiteral("standardToolBar"))->widgetForAction(copy);
        ASSERT_NE(button, nullptr);
        QAction* editCopy = nullptr;
        for (QAction* menu : frame.menuBar()->actions())
            if (menu->text() == QStringLiteral("&Edit"))
                for (QAction* item : menu->menu()->actions())
                    if (item->text().startsWith(QStringLiteral("&Copy")))
                        editCopy = item;
        ASSERT_NE(editCopy, nullptr);
        // Processes events first, so that a change of the selection has reached the bar and the
        // menu. It also checks that button and menu item agree each time it is called, and then
        // answers for both.
        const auto offered = [&] {
            QCoreApplication::processEvents();
            EXPECT_EQ(button->isEnabled(), editCopy->isEnabled());
            return editCopy->isEnabled();
        };
        EXPECT_FALSE(offered()) << "nothing selected yet";

        QWidget* area = view.viewport();
        const int middle = view.LineHeight() / 2;
        // A TextPos is column first, then line: {4, 2} is the fifth character of the third line.
        // One pixel in and half a line down puts the pointer inside the character's cell, where
        // rounding cannot push it to a neighbour.
        const QPoint from = view.PositionToPoint(widgets::TextPos{0, 0}) + QPoint(1, middle);
        const QPoint to = view.PositionToPoint(widgets::TextPos{4, 2}) + QPoint(1, middle);
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        // A move on the way makes this a drag as a mouse produces it, instead of a jump from press
        // to release.
        QTest::mouseMove(area, (from + to) / 2);
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
        ASSERT_TRUE(view.Editor().HasSelection());
        EXPECT_TRUE(offered()) << "three lines dragged over";

        // Ctrl+C puts the selection on the clipboard, its lines ended the
        // way text on this system ends them.
        view.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == view.window(); }));
        // Emptied first, so that text left by something else cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
        std::vector<std::string> lines;
        {
            // Read in binary, which leaves a carriage return at the end of each line on any
            // platform; it is taken off by hand, so the expected lines are bare.
            std::ifstream in(jed, std::ios::binary);
            for (std::string line; lines.size() < 3 && std::getline(in, line);)
                lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
        }
        ASSERT_EQ(lines.size(), 3u);
        // From {0, 0} to {4, 2} the selection covers two whole lines and the first four characters
        // of the third, which is what the expected text is built from.
        EXPECT_EQ(QGuiApplication::clipboard()->text().toLatin1().toStdString(),
                  lines[0] + "\n" + lines[1] + "\n" + lines[2].substr(0, 4));

        QTest::mouseClick(area, Qt::LeftButton, {}, from);
        ASSERT_FALSE(view.Editor().HasSelection());
        EXPECT_FALSE(offered()) << "a click drops the selection";
    });
}

// View of an entry whose file went away says so and shows no window.
TEST_F(Frame, ViewOfADocumentWhoseFileIsGoneSaysSo)
{
    // Opening puts the file in the list, and the file is deleted before View asks for its text.
    // The failure must be told in a box and must not leave an empty document window behind.
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        const std::string jed = Jed();
        QTreeWidgetItem* entry = OpenExample(frame, jed);
        ASSERT_NE(entry, nullptr);
        std::filesystem::remove(jed);
        Boxes boxes;
        View(frame, entry);
        // Waited for instead of read at once, as the box may come shortly after the popup has
        // closed.
        ASSERT_TRUE(shellqt::WaitFor([&] { return !boxes.texts.empty(); }));
        EXPECT_EQ(boxes.texts, "File " + jed + " does not exists.\n");
        ExpectNoDocumentShown(frame);
    });
}

// Browse on an output entry: a file that exists is shown at once, one that
// cannot be read takes the window away rather than leave the old text.
TEST_F(Frame, BrowsingAnOutputShowsTheFileChosenOrNoWindowForOneNotThere)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        ASSERT_NE(OpenExample(frame, Jed()), nullptr);
        {
            // The chosen output does not exist yet, so adding it shows no document. The block ends
            // this answer before the ones that browse arms below.
            widgetstest::FileDialogAnswer out(dir.File("u3.svf"));
            frame.OnCommand(CPromwrightFrame::kAddOutput);
        }
        QTreeWidget* list = frame.FileList();
        QTreeWidgetItem* outputs = Find(list, QStringLiteral("Output Data File"));
        ASSERT_TRUE(outputs && outputs->childCount() == 1);
        const std::string other = dir.File("other.svf");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the window reads it.
        std::ofstream(other) << "! chosen by Browse\n";
        // Usable more than once, since it arms a new answer and new keys each time. Browse is the
        // third entry of an output's popup, hence three Downs.
        const auto browse = [&](const std::string& to) {
            widgetstest::FileDialogAnswer chosen(to);
            PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}); // "Browse"
            // The tree is rebuilt after each change: its items are found afresh.
            frame.OnContextMenu(Find(list, QStringLiteral("Output Data File"))->child(0));
            EXPECT_TRUE(chosen.seen) << to;
        };
        browse(other);
        auto* window = qobject_cast<promwright::CDocumentWindow*>(frame.Workspace()->activeSubWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle().toStdString(), other);
        ASSERT_NE(window->View().Editor().Buffer(), nullptr);
        EXPECT_EQ(window->View().Editor().Buffer()->GetLineCount() > 0, true);

        // The window showing other.svf is still open here. A name that cannot be read must hide
        // it, or the old text would stand under an entry that names another file.
        browse(dir.File("none.svf"));
        ExpectNoDocumentShown(frame);
    });
}

// File > Save As writes a copy of the shown document; a name without the
// document's extension gets it, one that has it in any case keeps its own.
TEST_F(Frame, SaveAsByKeysAddsTheDocumentsExtensionOnlyWhereItIsMissing)
{
    // The first case types "out" and must find out.jed; the second types "copy.JED" and must find
    // just that, as the extension is compared without regard to case. In both the name with one
    // more ".jed" must not exist.
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        const std::string jed = Jed();
        QTreeWidgetItem* entry = OpenExample(frame, jed);
        ASSERT_NE(entry, nullptr);
        View(frame, entry);
        ASSERT_NE(frame.Workspace()->activeSubWindow(), nullptr);
        const std::string original = prwtest::ReadText(jed);
        struct Case {
            const char* typed;
            const char* written;
        };
        for (const Case c : {Case{"out", "out.jed"}, Case{"copy.JED", "copy.JED"}}) {
            widgetstest::FileDialogAnswer save(dir.File(c.typed));
            // Alt+F opens the File menu and V is the letter of Save As in it. The menu is waited
            // for because the letter has to go to the popup and not to the frame.
            Key(&frame, &frame, Qt::Key_F, Qt::AltModifier);
            ASSERT_TRUE(shellqt::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_V);
            // The copy may appear a moment after the menu closes. Comparing it with the text read
            // before the first save also shows that saving leaves the document's contents as they
            // were.
            ASSERT_TRUE(shellqt::WaitFor([&] { return std::filesystem::exists(dir.File(c.written)); })) << c.typed;
            EXPECT_EQ(prwtest::ReadText(dir.File(c.written)), original) << c.typed;
            EXPECT_FALSE(std::filesystem::exists(dir.File(std::string(c.written) + ".jed"))) << c.typed;
        }
    });
}

// The PROM's header line "Date: ..." (stored bit-reversed, as the PROM's
// bytes are) zeroed, so that two runs in different seconds compare.
prwtest::Bytes WithoutDateLine(prwtest::Bytes image)
{
    // Turns the order of the bits in a byte around: the lowest bit goes in first and is pushed up
    // to the top. 'D' is 0x44, 0100 0100, and becomes 0010 0010, 0x22; the line feed 0x0A becomes
    // 0x50.
    const auto reversed = [](unsigned char c) {
        unsigned char r = 0;
        for (int i = 0; i < 8; ++i)
            r = static_cast<unsigned char>(r << 1 | ((c >> i) & 1));
        return r;
    };
    prwtest::Bytes needle;
    for (const char c : std::string("Date: "))
        needle.push_back(reversed(static_cast<unsigned char>(c)));
    // Finds the first place where the reversed "Date: " occurs; the image is searched as it is
    // stored, instead of being turned back first.
    auto at = std::search(image.begin(), image.end(), needle.begin(), needle.end());
    EXPECT_NE(at, image.end()) << "the header's date line";
    // Zeroes from the word itself up to the line feed, which stays, so the image keeps its length
    // and the bytes behind the line keep their places. If nothing was found, the loop does not run
    // and the image comes back unchanged, with the failure noted above.
    for (; at != image.end() && *at != reversed('\n'); ++at)
        *at = 0;
    return image;
}

// Save As and Generate pointed by keys at the suite's settings under every
// name: refused before the question to overwrite, and no byte of them
// changes. (Both give a name without the document's or the format's
// extension that extension, so only the configuration folder, every file
// of which is in use, is met by the names of the suite's files.)
TEST_F(Frame, SaveAsAndGenerateRefuseTheSuitesSettingsUnderEveryNameAndAskNothing)
{
    const inusewin::SuiteFolders folders(dir.File("suite"));
    std::vector<inusewin::Kind> kinds = inusewin::SuiteKinds(folders, "Promwright.ini");
    // Keeps the kinds whose path begins with the configuration folder; a search limited to
    // position 0 that gives anything but 0 means another folder. The count checked next guards
    // against a filter that leaves nothing, with which the loops below would pass without testing.
    std::erase_if(kinds, [&](const inusewin::Kind& k) { return k.path.rfind(folders.config, 0) != 0; });
    ASSERT_EQ(kinds.size(), 2u);
    const std::vector<std::string> suite = {dir.File("suite")};
    const std::string jed = Jed();
    for (const inusewin::Kind& kind : kinds) {
        // The same file can be named in several ways, and each spelling has to be recognised as
        // that file. The snapshot is taken per spelling, so a change is blamed on the name that
        // caused it.
        for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
            const auto before = inusewin::SnapshotAll(suite);
            // A window of its own for each: it takes one output file.
            Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
                QTreeWidgetItem* entry = OpenExample(frame, jed);
                ASSERT_NE(entry, nullptr);
                View(frame, entry);
                ASSERT_NE(frame.Workspace()->activeSubWindow(), nullptr);
                {
                    SCOPED_TRACE("Save As over " + kind.what + " as " + name.how);
                    Boxes boxes;
                    widgetstest::FileDialogAnswer save(name.name);
                    Key(&frame, &frame, Qt::Key_F, Qt::AltModifier);
                    ASSERT_TRUE(shellqt::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
                    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_V);
                    // Waits until the chooser has been answered and no modal window is left, which
                    // includes the refusal box; before that its text may not have been recorded.
                    ASSERT_TRUE(shellqt::WaitFor([&] { return save.seen && !QApplication::activeModalWidget(); }));
                    // The refusal must name the file that would really have been written, with the
                    // extension added to what was typed, and the role in which the suite uses that
                    // folder or file.
                    EXPECT_TRUE(inusewin::NamesRefusal(boxes.texts, "output", name.name + ".jed", kind.role, true))
                        << boxes.texts;
                    // A question to overwrite would mean that the check came too late: Boxes
                    // answers Yes, and the file would have been written.
                    EXPECT_EQ(boxes.texts.find("already exists"), std::string::npos) << boxes.texts;
                }
                {
                    SCOPED_TRACE("Generate into " + kind.what + " as " + name.how);
                    Boxes boxes;
                    // True here means that the run ended, not that it wrote anything. A refusal
                    // also has to bring the window back to its idle state.
                    ASSERT_TRUE(GenerateInto(frame, name.name));
                    EXPECT_TRUE(inusewin::NamesRefusal(boxes.texts, "output", name.name + ".svf", kind.role, true))
                        << boxes.texts;
                    EXPECT_EQ(boxes.texts.find("already exists"), std::string::npos) << boxes.texts;
                }
            });
            // Compares all of the suite's folders after the window is closed, so files written at
            // closing time are covered as well.
            EXPECT_EQ(inuse::Changed(before, inusewin::SnapshotAll(suite)), std::vector<std::string>{})
                << kind.what << " as " << name.how;
        }
    }
}

// File > Print of the shown document to a PDF file that is one of the
// suite's files, under every name: refused in the door's words once the
// print dialog is done (its own question about an existing file may come
// first), and no byte of it changes; a file nobody holds is printed.
TEST_F(Frame, PrintToAPdfFileRefusesTheSuitesFilesUnderEveryName)
{
    const inusewin::SuiteFolders folders(dir.File("suite"));
    const std::vector<inusewin::Kind> kinds = inusewin::SuiteKinds(folders, "Promwright.ini");
    const std::vector<std::string> suite = {dir.File("suite")};
    const std::string jed = Jed();
    // Shared by the refused names and the free one at the end. An ASSERT in here returns from this
    // lambda only, so the callers make their own checks of the boxes and of the file.
    const auto printByKeys = [&](CPromwrightFrame& frame, const std::string& target) {
        inusewin::PrintAnswer print(target);
        Key(&frame, &frame, Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(shellqt::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
        // The print dialog and whatever box follows it must both be gone before the result is
        // judged.
        ASSERT_TRUE(shellqt::WaitFor([&] { return print.seen && !QApplication::activeModalWidget(); }));
    };
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        QTreeWidgetItem* entry = OpenExample(frame, jed);
        ASSERT_NE(entry, nullptr);
        View(frame, entry);
        ASSERT_NE(frame.Workspace()->activeSubWindow(), nullptr);
        for (const inusewin::Kind& kind : kinds) {
            for (const inuse::Spelling& name : inuse::Spellings(kind.path)) {
                SCOPED_TRACE("Print over " + kind.what + " as " + name.how);
                const auto before = inusewin::SnapshotAll(suite);
                // Another class than this file's own Boxes: it keeps the texts as a list, so the
                // last one can be picked out.
                inusewin::Boxes boxes;
                printByKeys(frame, name.name);
                ASSERT_FALSE(boxes.texts.empty());
                // The last box counts, because the print dialog may have asked about the existing
                // file before the refusal came. The name is expected as given, without an added
                // extension.
                EXPECT_TRUE(inusewin::NamesRefusal(boxes.texts.back(), "output", name.name, kind.role, true))
                    << boxes.All();
                EXPECT_EQ(inuse::Changed(before, inusewin::SnapshotAll(suite)), std::vector<std::string>{});
            }
        }
        inusewin::Boxes boxes;
        // The counterpart to the refusals: with an ordinary name nothing is asked and a real PDF
        // is written, so the checks above cannot be met by printing that never works.
        printByKeys(frame, dir.File("free.pdf"));
        EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
        EXPECT_EQ(prwtest::ReadText(dir.File("free.pdf")).rfind("%PDF", 0), 0u);
    });
}

// Places two files by hand with a free sector between them, then has two independent tools read
// the result. If both see the same bytes, the records, addresses and checksums are readable to
// others and not just to this program.
TEST_F(Frame, APromOfTwoBitstreamsInSectorsZeroAndTwoReadsTheSameInSrecCatAndObjcopy)
{
    if (!prwtest::HaveTool("srec_cat") || !prwtest::HaveTool("objcopy"))
        GTEST_SKIP() << "srec_cat or objcopy missing";
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 3);
    const std::string b = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 4);
    // A sector is 65536 bytes, so a file of at most two sectors put at sector 0 ends before
    // 0x020000, where the second one goes.
    ASSERT_LE(std::filesystem::file_size(a), 2u * 65536) << "a must leave sector 2 free";
    const std::string out = dir.File("ab.mcs");
    Boxes boxes;
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        ASSERT_EQ(PickOutputType(frame, 2), "PROM File (*.exo; *.mcs; *.xtek)");
        for (const std::string& in : {a, b})
            ASSERT_TRUE(OpenByKeys(frame, in));
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 2) << boxes.texts;
        QTreeWidget* list = frame.FileList();
        widgetstest::FileDialogAnswer save(out);
        Activate(list, Find(list, QStringLiteral("Output Data File")));
        ASSERT_TRUE(save.seen);
        // "4 Mb", the third size: eight sectors.
        PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
        Activate(list, Find(list, QStringLiteral("PROM Size: ")));
        ASSERT_NE(Find(list, QStringLiteral("PROM Size: 4 Mb")), nullptr);
        // The last sector's entry shows that the list grew with the size: eight sectors of 0x10000
        // begin at 0x000000 up to 0x070000.
        ASSERT_NE(Find(list, QStringLiteral("0x070000")), nullptr);
        // Sector 0 takes a.bit, sector 2 b.bit: the second group, its first or second value.
        PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return});
        Activate(list, Find(list, QStringLiteral("0x000000")));
        ASSERT_NE(Find(list, QString::fromStdString("0x000000: " + a)), nullptr) << boxes.texts;
        // One Down more than for sector 0: after Right the first file is already highlighted, so a
        // single Down reaches the second.
        PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return});
        Activate(list, Find(list, QStringLiteral("0x020000")));
        ASSERT_NE(Find(list, QString::fromStdString("0x020000: " + b)), nullptr) << boxes.texts;
        Key(&frame, &frame, Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(shellqt::WaitFor([&] { return !frame.IsGenerating() && list->isEnabled(); }, 60));
    });
    ASSERT_TRUE(std::filesystem::exists(out)) << boxes.texts;
    const auto srec = prwtest::SrecImage(out, "-Intel", dir);
    EXPECT_EQ(prwtest::ObjcopyImage(out, "ihex", dir), srec);
    // The command line placing the same files gives the same image.
    prwtest::InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-prom", "-if", a, "-sector_address", "0x000000", b, "-sector_address",
                                "0x020000", "-prom_size", "4", "-of", dir.File("cl.mcs")},
                          dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(promwright::PromwrightUi::Kind::Error);
    // Each run stamps its own time into the PROM's header: that line aside, the images are one.
    EXPECT_EQ(WithoutDateLine(prwtest::SrecImage(dir.File("cl.mcs"), "-Intel", dir)), WithoutDateLine(srec));
    // More than two sectors of data means that the image reaches into sector 2. An image with the
    // second file missing would agree between both tools as well, and this is what tells it apart.
    EXPECT_GT(srec.size(), 0x20000u);
}

// Every shown line of the tree, for the messages of failed checks.
std::string TreeTexts(QTreeWidget* tree)
{
    // Each text ends in a line feed, so a search for an entry with "\n" behind it also checks that
    // nothing follows the entry's value. Hidden items are left out, as in Find.
    std::string texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (!(*it)->isHidden())
            texts += (*it)->text(0).toStdString() + "\n";
    return texts;
}

// A merge picked by keys from the bitstream's "Output Format" submenus
// ("Merge Bitstream", then "Intel Hex Merge") takes a second input and
// writes what the command line's -merge writes.
TEST_F(Frame, AMergeChosenFromTheOutputFormatSubmenuIsTheCommandLinesImage)
{
    if (!prwtest::HaveTool("srec_cat"))
        GTEST_SKIP() << "srec_cat missing";
    // Both images carry the time they were made: one clock for both.
    platform::VirtualClock clock(1767225600);
    // In force until the test ends, so it covers the window's run and the command line's, which is
    // run in this same process. That is why the files can be compared byte for byte below, with no
    // date taken out.
    platform::ScopedClock scoped(clock);
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 40);
    const std::string b = prwtest::MakeBitstream(dir, "b.bit", "PR1-S1", 41);
    const std::string out = dir.File("ab.mcs");
    Boxes boxes;
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        ASSERT_EQ(PickOutputType(frame, 1),
                  "Bitstream (*.bit; *.rbt; *.msk; *.mska; *.rbk; *.rbka; *.pcm; *.exo; *.mcs; *.xtek)");
        ASSERT_TRUE(OpenByKeys(frame, a));
        QTreeWidget* list = frame.FileList();
        ASSERT_NE(Find(list, QStringLiteral("Output Format: Bitstream Binary")), nullptr) << TreeTexts(list);
        // The second group, its first value.
        PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return});
        Activate(list, Find(list, QStringLiteral("Output Format: ")));
        ASSERT_NE(Find(list, QStringLiteral("Output Format: Intel Hex Merge")), nullptr) << TreeTexts(list);
        ASSERT_NE(Find(list, QStringLiteral("Merge Format: Intelligent")), nullptr) << TreeTexts(list);
        // The second input goes in after the format is changed to a merge; the count checked next
        // shows that it was taken beside the first.
        ASSERT_TRUE(OpenByKeys(frame, b));
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 2) << boxes.texts;
        ASSERT_TRUE(GenerateInto(frame, out));
    });
    ASSERT_TRUE(std::filesystem::exists(out)) << boxes.texts;
    EXPECT_NE(boxes.texts.find("The file " + out + " was generated successfully."), std::string::npos) << boxes.texts;
    prwtest::InProcessRun run;
    prwtest::RunInProcess(run, {"-oft", "-merge", "-if", a, b, "-of", dir.File("cl.mcs")}, dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(promwright::PromwrightUi::Kind::Error);
    EXPECT_EQ(prwtest::ReadBytes(out), prwtest::ReadBytes(dir.File("cl.mcs")));
    // Equal files could both be empty or malformed, so an outside reader has to find data in the
    // result.
    EXPECT_FALSE(prwtest::SrecImage(out, "-Intel", dir).empty());
}

// The input chooser shows the files of every type its filter names: first
// the generator's own types, then those of the merge format chosen.
TEST_F(Frame, TheInputChooserListsTheFilesOfEveryTypeItsFilterNames)
{
    const std::string a = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 42);
    prwtest::MakeBitstream(dir, "b.rbt", "PR1-S1", 43, "Bitstream ASCII");
    // A single byte will do, since the chooser goes by names and never opens these two. d.mcs is
    // here to be left out: it is no input type of this generator.
    prwtest::WriteBytes(dir.File("c.pcm"), {0});
    prwtest::WriteBytes(dir.File("d.mcs"), {0});
    // The names the chooser lists in the test's folder, once it has read it.
    const auto listed = [&](std::set<std::string>& names) {
        // With the empty name the callback works on the dialog while it is open. The answer is
        // handed out by pointer and held in a block by the caller, so it is gone before the next
        // chooser is opened.
        return std::make_unique<widgetstest::FileDialogAnswer>("", [&](QFileDialog& d) {
            d.setDirectory(QString::fromStdString(dir.Dir()));
            auto* view = d.findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_NE(view, nullptr);
            (void)QTest::qWaitFor([&] {
                // The dialog reads its folder in the background, so a first look may see part of
                // it. Each try starts from an empty set and reads all rows again, until c.pcm,
                // which both filters must let through, is there.
                names.clear();
                const QModelIndex root = view->rootIndex();
                for (int r = 0; r < view->model()->rowCount(root); ++r) {
                    const std::string name = view->model()->index(r, 0, root).data().toString().toStdString();
                    // Folders are listed whatever the filter says, so they are taken out before
                    // the comparison.
                    if (!std::filesystem::is_directory(dir.File(name)))
                        names.insert(name);
                }
                return names.count("c.pcm") == 1;
            });
        });
    };
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        PickOutputType(frame, 1);
        std::set<std::string> first;
        {
            auto chooser = listed(first);
            Key(&frame, &frame, Qt::Key_O, Qt::ControlModifier);
            ASSERT_TRUE(chooser->seen);
        }
        EXPECT_EQ(first, (std::set<std::string>{"a.bit", "b.rbt", "c.pcm"}));
        ASSERT_TRUE(OpenByKeys(frame, a));
        QTreeWidget* list = frame.FileList();
        // Second group of the format popup, first value in it: the same path to "Intel Hex Merge"
        // as in the merge test.
        PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return});
        Activate(list, Find(list, QStringLiteral("Output Format: ")));
        ASSERT_NE(Find(list, QStringLiteral("Output Format: Intel Hex Merge")), nullptr) << TreeTexts(list);
        std::set<std::string> merge;
        {
            auto chooser = listed(merge);
            Key(&frame, &frame, Qt::Key_O, Qt::ControlModifier);
            ASSERT_TRUE(chooser->seen);
        }
        EXPECT_EQ(merge, (std::set<std::string>{"a.bit", "b.rbt", "c.pcm"}));
    });
}

// Two inputs are placed as golden and primary images. The tree has to name the files the user
// opened, even where the program works on a rebuilt copy, and the placing itself must not
// interrupt with boxes.
TEST_F(Frame, DualBootSectorsShowTheUsersFilesAndPlacingThemOpensNoBox)
{
    const std::string p = prwtest::MakeBitstream(dir, "p2.bit", "PR2-S2", 1, "Bitstream Binary", "25 MHz");
    const std::string g = prwtest::MakeBitstream(dir, "g2.bit", "PR2-S2", 2);
    Boxes boxes;
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        ASSERT_EQ(PickOutputType(frame, 2), "PROM File (*.exo; *.mcs; *.xtek)");
        for (const std::string& in : {p, g})
            ASSERT_TRUE(OpenByKeys(frame, in));
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 2) << boxes.texts;
        QTreeWidget* list = frame.FileList();
        PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}); // "8 Mb"
        Activate(list, Find(list, QStringLiteral("PROM Size: ")));
        ASSERT_NE(Find(list, QStringLiteral("PROM Size: 8 Mb")), nullptr) << TreeTexts(list);
        PopupKeys({Qt::Key_Down, Qt::Key_Return}); // "Yes"
        Activate(list, Find(list, QStringLiteral("Dual Boot: ")));
        ASSERT_NE(Find(list, QStringLiteral("Dual Boot: Yes")), nullptr) << TreeTexts(list);
        // Forgets what was said while the size and the dual boot were chosen, so that the empty
        // text below speaks of the two placements alone.
        boxes.texts.clear();
        // The popup offers the files in the order they were opened, p2.bit before g2.bit: after
        // Right the first is highlighted, and one Down moves to the second.
        PopupKeys({Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}); // g2.bit
        Activate(list, Find(list, QStringLiteral("Golden File")));
        PopupKeys({Qt::Key_Down, Qt::Key_Right, Qt::Key_Return}); // p2.bit
        Activate(list, Find(list, QStringLiteral("Primary File")));
        const std::string tree = TreeTexts(list);
        // With dual boot the primary image sits at sector 1, address 0x010000. The line feed in
        // the search ends the path, so a longer name, such as that of a working copy, would not
        // match.
        EXPECT_NE(tree.find("0x010000: " + p + "\n"), std::string::npos) << tree;
        EXPECT_NE(tree.find(": " + g + "\n"), std::string::npos) << tree;
        EXPECT_EQ(tree.find("_tmp"), std::string::npos) << tree;
        EXPECT_EQ(boxes.texts, "") << "placements go to the status bar and the log";
        EXPECT_NE(frame.StatusWindow()->toPlainText().toStdString().find("Sector 0x010000: " + p + "."),
                  std::string::npos);
        // The image is built all the same, with the primary rebuilt.
        widgetstest::FileDialogAnswer save(dir.File("dual.mcs"));
        Activate(list, Find(list, QStringLiteral("Output Data File")));
        ASSERT_TRUE(save.seen);
        Key(&frame, &frame, Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(shellqt::WaitFor([&] { return !frame.IsGenerating() && list->isEnabled(); }, 60));
        EXPECT_EQ(boxes.texts, "Successfully generate file(s) \n" + dir.File("dual.mcs") + "\n\n");
    });
    ASSERT_TRUE(std::filesystem::exists(dir.File("dual.mcs")));
    // The command line's file from the same two, but for the header's date.
    prwtest::InProcessRun run;
    prwtest::RunInProcess(run,
                          {"-if", p, "-oft", "-prom", "-prom_size", "8", "-dual", "-golden", g, "-primary", p, "-of",
                           dir.File("cl.mcs")},
                          dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(promwright::PromwrightUi::Kind::Error);
    EXPECT_TRUE(run.ui.Has(promwright::PromwrightUi::Kind::Information, "Sector 0x010000: " + p + "."));
    // Compares the lengths and not the contents, as both files carry the time of their own run.
    EXPECT_EQ(prwtest::ReadText(dir.File("dual.mcs")).size(), prwtest::ReadText(dir.File("cl.mcs")).size());
}

// The dialog is modal, so the whole session is played from a timer set before the command is
// triggered. Both good input and unfinished input go through the same Calculate button, and the
// results are collected from the message boxes in one string.
TEST_F(Frame, TheCrcCalculatorOfTheToolMenuShowsBothCrcs)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        Boxes boxes;
        // Set at the end of the session: if the timer found no dialog, its ASSERT leaves the
        // lambda early, and this flag makes the test itself report it.
        bool typed = false;
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("CRC Calculator"));
            auto* edit = dialog->findChild<QTextEdit*>(QStringLiteral("m_pEdit"));
            edit->setFocus();
            // The bytes 0x31 to 0x39, the characters "123456789", in hexadecimal, which is the
            // format the dialog starts with.
            QTest::keyClicks(edit, QStringLiteral("31 32 33 34 35 36 37 38 39"));
            auto* calculate = dialog->findChild<QPushButton*>(QStringLiteral("m_pCalculate"));
            QTest::mouseClick(calculate, Qt::LeftButton);
            // Binary digits: half a byte is refused and the text stays for
            // the user to finish.
            auto* format = dialog->findChild<QComboBox*>(QStringLiteral("m_pFormatCombo"));
            format->setFocus();
            QTest::keyClick(format, Qt::Key_Down);
            EXPECT_EQ(format->currentText(), QStringLiteral("ASCII Binary"));
            edit->clear();
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("0001"));
            QTest::mouseClick(calculate, Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(edit->toPlainText(), QStringLiteral("0001"));
            // Typed on from where the cursor was left, which works only because the refusal did
            // not clear the text. The four digits "0001" are half a byte; with " 0010" they become
            // the one byte 0x12.
            QTest::keyClicks(edit, QStringLiteral(" 0010"));
            QTest::mouseClick(calculate, Qt::LeftButton);
            EXPECT_EQ(edit->toPlainText(), QStringLiteral("0001 0010"));
            typed = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        ASSERT_TRUE(frame.Actions().Find(CPromwrightFrame::kCrc)->isEnabled());
        frame.Actions().Find(CPromwrightFrame::kCrc)->trigger();
        EXPECT_TRUE(typed);
        // The flipped value is the first one with its 16 bits in reverse order: 0x177F is 0001
        // 0111 0111 1111 and reads backwards as 1111 1110 1110 1000, 0xFEE8. In the same way
        // 0x3600 gives 0x006C. Between the two results stands the refusal of the half byte.
        EXPECT_EQ(boxes.texts, "Calculated CRC:       0x177F\nFlipped CRC:          0xFEE8\n"
                               "ASCII binary data must be byte-bounded.\n"
                               "Calculated CRC:       0x3600\nFlipped CRC:          0x006C\n");
    });
}

TEST_F(Frame, HelpOpensPromwrightsPageWithTheDesktopAndTheWindowHasTheProgramsIcon)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        EXPECT_FALSE(frame.windowIcon().isNull());
        EXPECT_FALSE(QApplication::windowIcon().isNull()) << "every window it opens shows it too";
        const std::string page = core.GetStartDirectory() + "/webhelp/html/Promwright/index.htm";
        ASSERT_TRUE(std::filesystem::is_regular_file(TARKON_BIN_DIR "/webhelp/html/Promwright/index.htm"));
        // The page is looked for beside the program's start directory. Where the tests run with
        // another one, the built page is copied there first; an existing page is left alone.
        if (!std::filesystem::exists(page)) {
            std::filesystem::create_directories(std::filesystem::path(page).parent_path());
            std::filesystem::copy_file(TARKON_BIN_DIR "/webhelp/html/Promwright/index.htm", page);
        }
        // Takes the place of the desktop's viewer and notes the paths it is asked to open, so no
        // browser starts.
        widgetstest::DesktopStandIn viewer;
        Boxes boxes;
        Key(&frame, &frame, Qt::Key_H, Qt::AltModifier);
        ASSERT_TRUE(shellqt::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_H);
        // The list grows with each opening, so the later checks count on it: once for the menu,
        // twice after F1 in the window, three times after F1 in the About box.
        EXPECT_EQ(viewer.Paths(), std::vector<std::string>{page});
        EXPECT_EQ(boxes.texts, "") << "the page is found";
        // F1 where the focus is, in the window and in its About box, opens
        // the page as the Help item does.
        QTest::keyClick(frame.focusWidget() ? frame.focusWidget() : &frame, Qt::Key_F1);
        EXPECT_EQ(viewer.Paths(), (std::vector<std::string>{page, page}));
        // The About box is modal, so F1 has to be pressed from within its answer, and the box
        // closed there too, or the trigger below would not return.
        shellqt::AnswerNext<QDialog> about([](QDialog& d) {
            QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_F1);
            d.reject();
        });
        frame.Actions().Find(CPromwrightFrame::kAbout)->trigger();
        EXPECT_TRUE(about.seen);
        EXPECT_EQ(viewer.Paths(), (std::vector<std::string>{page, page, page}));
    });
}

TEST_F(Frame, ViewLogOpensTheLogWithTheDesktopAndSaysWhenNoProgramTakesIt)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        const std::string log = core.GetLogFile().GetLogFilename();
        ASSERT_FALSE(log.empty());
        // Alt+V opens the View menu and V picks the log in it. Used twice, first with a viewer and
        // then without.
        const auto viewLog = [&] {
            Key(&frame, &frame, Qt::Key_V, Qt::AltModifier);
            ASSERT_TRUE(shellqt::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_V);
        };
        {
            // Ends with this block, so that the second attempt meets the real lookup of a program.
            widgetstest::DesktopStandIn viewer;
            Boxes boxes;
            viewLog();
            EXPECT_EQ(viewer.Paths(), std::vector<std::string>{log});
            EXPECT_EQ(boxes.texts, "");
        }
        // With a search path that leads nowhere no program can be found to open the log. The old
        // value comes back when the object goes out of scope, also after a failed ASSERT.
        const platform::test::ScopedEnv path("PATH", "/nonexistent");
        Boxes boxes;
        viewLog();
        ASSERT_TRUE(shellqt::WaitFor([&] { return !boxes.texts.empty(); }));
        EXPECT_NE(boxes.texts.find(widgets::NoViewerText(log)), std::string::npos) << boxes.texts;
    });
}

TEST_F(Frame, ClearLogLeavesTheLogWithItsHeaderAlone)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        const std::string log = core.GetLogFile().GetLogFilename();
        ASSERT_FALSE(log.empty());
        // Gives Clear Log something to remove. The next check reads it back from the file, since a
        // line still waiting in memory would make the clearing look successful.
        WriteLogLine("a line of an earlier run");
        ASSERT_NE(prwtest::ReadText(log).find("a line of an earlier run"), std::string::npos);
        Key(&frame, &frame, Qt::Key_V, Qt::AltModifier);
        ASSERT_TRUE(shellqt::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
        // The whole file is compared, not searched: the header must be there once, with nothing
        // before or after it.
        EXPECT_EQ(prwtest::ReadText(log), "\t\t\tBrenvok\n\t\t\tPromwright V2.48 Encryption\n\n");
    });
}

// Saves a key through the dialog and loads it in a second one, so that both directions have to
// agree on the file's form. The chooser and the password prompt are opened by the dialog itself,
// so their answers are armed before it runs.
TEST_F(Frame, AKeyTypedInTheKeyDialogIsSavedWithItsPasswordAndLoadsBack)
{
    const std::string file = dir.File("design.bek");
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        Boxes boxes;
        widgetstest::FileDialogAnswer save(dir.File("design"));
        shellqt::AnswerNext<widgets::CFilePasswordDlg> password([](widgets::CFilePasswordDlg& d) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("password"));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("s3cret"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        promwright::CEncryptionKeyDlg dialog(core, false, &frame);
        // Fires inside the event loop of dialog.Run below. All the typing has to happen from here,
        // as Run does not return until the dialog is closed.
        QTimer::singleShot(50, [&] {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("m_pKeyEdit"));
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << "hidden at first";
            // The preset has 16 characters: five dots, then eleven letters. The 16 bytes match the
            // 32 digits that the hexadecimal form shows below.
            EXPECT_EQ(edit->text(), QStringLiteral(".....QUOLDRAXPYN"));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("ABC"));
            auto* format = dialog.findChild<QComboBox*>(QStringLiteral("m_pEncryptionKeyCombo"));
            format->setFocus();
            QTest::keyClick(format, Qt::Key_Down); // "Hexadecimal"
            // Changing the format converts the text in place. "ABC" is 41 42 43, and the key is
            // filled up on the left to 16 bytes: 26 zeros and six digits make 32.
            EXPECT_EQ(edit->text().toStdString(), std::string(26, '0') + "414243");
            // Untick "Hide Encryption Key": the digits show; tick: hidden again.
            auto* hide = dialog.findChild<QCheckBox*>(QStringLiteral("m_HideShowCheckBox"));
            hide->setFocus();
            QTest::keyClick(hide, Qt::Key_Space);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
            QTest::keyClick(hide, Qt::Key_Space);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            // Hiding and showing change the display alone; the text must come through both
            // unchanged.
            EXPECT_EQ(edit->text().toStdString(), std::string(26, '0') + "414243");
            edit->setFocus();
            // Return stands for OK. It leads to the chooser and then to the password prompt before
            // the dialog closes, since a typed key has to be saved first.
            QTest::keyClick(edit, Qt::Key_Return);
        });
        ASSERT_EQ(dialog.Run(), 1) << boxes.texts;
        EXPECT_TRUE(save.seen);
        EXPECT_EQ(save.title, "Save Encryption Key File");
        EXPECT_TRUE(password.seen);
        EXPECT_EQ(password.title, "Encryption File Password");
        // The chooser was given "design", so the name in the model also shows that the extension
        // ".bek" was added.
        EXPECT_EQ(dialog.Model().keyFile, file);
        EXPECT_EQ(dialog.Model().keyText, std::string(26, '0') + "414243");

        // Loaded again by "Load From File" with the same password.
        widgetstest::FileDialogAnswer open(file);
        shellqt::AnswerNext<widgets::CFilePasswordDlg> again([](widgets::CFilePasswordDlg& d) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("password"));
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("s3cret"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        promwright::CEncryptionKeyDlg loader(core, true, &frame);
        QTimer::singleShot(50, [&] {
            // The click comes back after the chooser and the password prompt are both done, so the
            // key can be read from the edit on the next lines.
            loader.findChild<QPushButton*>(QStringLiteral("m_pEncryptionFileLoad"))->click();
            auto* edit = loader.findChild<QLineEdit*>(QStringLiteral("m_pKeyEdit"));
            EXPECT_EQ(edit->text().toStdString(), std::string(26, '0') + "414243");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        EXPECT_EQ(loader.Run(), 1) << boxes.texts;
        EXPECT_TRUE(again.seen);
    });
}

// The key file's password prompt starts at the default password, hidden;
// an empty one is refused with the prompt kept, and a cancel saves nothing.
TEST_F(Frame, TheKeyFilesPasswordPromptStartsHiddenAtTheDefaultAndRefusesAnEmptyOne)
{
    // What the prompt shows is stored in variables and checked after the dialogs have closed, so a
    // failed check cannot leave a modal prompt standing.
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        Boxes boxes;
        widgetstest::FileDialogAnswer save(dir.File("design"));
        QString preset;
        bool hiddenAtFirst = false, shownUnticked = false, keptAfterEmpty = false;
        std::string refusal;
        shellqt::AnswerNext<widgets::CFilePasswordDlg> password([&](widgets::CFilePasswordDlg& d) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("password"));
            auto* hide = d.findChild<QCheckBox*>(QStringLiteral("hidePassword"));
            preset = edit->text();
            // Both the edit's mode and the tick are looked at, as a tick that does not fit the
            // display would mislead the user from the start.
            hiddenAtFirst = edit->echoMode() == QLineEdit::Password && hide->isChecked();
            QTest::keyClick(hide, Qt::Key_Space);
            shownUnticked = edit->echoMode() == QLineEdit::Normal;
            edit->setFocus();
            edit->clear();
            // The refusal box is opened and answered while this Return is handled. Its text can
            // therefore be read right after, before the cancel below adds a message of its own.
            QTest::keyClick(edit, Qt::Key_Return);
            refusal = boxes.texts;
            keptAfterEmpty = d.isVisible();
            // Cancels the prompt, which ends the save. The key dialog stays open after that, and
            // so the timer that typed the key closes it by hand.
            d.reject();
        });
        promwright::CEncryptionKeyDlg dialog(core, false, &frame);
        QTimer::singleShot(50, [&] {
            TypeKeyAndOk(dialog, QStringLiteral("ABC"));
            dialog.reject();
        });
        dialog.Run();
        ASSERT_TRUE(password.seen);
        EXPECT_EQ(preset, QStringLiteral("QUOLDRAXPYN"));
        EXPECT_TRUE(hiddenAtFirst);
        EXPECT_TRUE(shownUnticked);
        EXPECT_EQ(refusal, "Please enter the Password.\n");
        EXPECT_TRUE(keptAfterEmpty);
        EXPECT_NE(boxes.texts.find("Password is required to save the encryption Key."), std::string::npos)
            << boxes.texts;
        // A cancelled password must leave no file at all, not even an empty one under the chosen
        // name.
        EXPECT_FALSE(std::filesystem::exists(dir.File("design.bek")));
    });
}

// OK in the key dialog saves a typed key before the dialog closes. Into a
// read-only folder, with Yes to overwriting the key file there, the save
// fails: the dialog stays open with the key as typed, and the old file is as
// it was.
TEST_F(Frame, AKeyWhoseSaveFailsKeepsTheKeyDialogAndTheKey)
{
    const std::string folder = dir.File("media");
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/design.bek";
    {
        // The stream is closed at the end of the statement, before the folder is made read-only.
        std::ofstream(file) << "old key file";
    }
    // Stays read-only until the test ends, so that the save below meets it. Where that cannot be
    // arranged the test is skipped with the reason, since the save would succeed and the checks
    // would be wrong.
    testsupport::ReadOnlyFolder media(folder);
    if (!media.Ready())
        GTEST_SKIP() << media.Why();
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        Boxes boxes;
        widgetstest::FileDialogAnswer save(file);
        shellqt::AnswerNext<widgets::CFilePasswordDlg> password([](widgets::CFilePasswordDlg& d) {
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("password"));
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("s3cret"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        promwright::CEncryptionKeyDlg dialog(core, false, &frame);
        bool stayed = false;
        QString kept;
        QTimer::singleShot(50, [&] {
            TypeKeyAndOk(dialog, QStringLiteral("ABC"));
            // Looked at directly after Return: by then the chooser, the overwrite question, the
            // password and the error box have all been gone through. The dialog must have survived
            // them, as it still holds the user's only copy of the key.
            stayed = dialog.isVisible();
            kept = dialog.findChild<QLineEdit*>(QStringLiteral("m_pKeyEdit"))->text();
            dialog.reject();
        });
        EXPECT_NE(dialog.Run(), 1) << boxes.texts;
        EXPECT_TRUE(save.seen);
        EXPECT_TRUE(password.seen);
        EXPECT_NE(boxes.texts.find("already exists.  Overwrite existing file?"), std::string::npos) << boxes.texts;
        EXPECT_NE(boxes.texts.find("Error Opening Write to File"), std::string::npos) << boxes.texts;
        EXPECT_TRUE(stayed) << "the key is in no file";
        EXPECT_EQ(kept, QStringLiteral("ABC"));
        // The model must not name a key file when the key did not get into one.
        EXPECT_TRUE(dialog.Model().keyFile.empty());
    });
    std::ifstream in(file);
    // Opening the target for writing could already have emptied it, so the old text is compared
    // and not just the file's existence.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old key file");
}

// The texts of the next popup, closed with Escape.
std::shared_ptr<std::vector<std::string>> PopupTexts()
{
    // Shared between the caller and the timer, because the timer fires after this function has
    // returned. Call it before the action that opens the popup and read the vector after that
    // action has come back. Separators are left out, and a submenu counts with its title alone.
    auto texts = std::make_shared<std::vector<std::string>>();
    QTimer::singleShot(30, [texts] {
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000))
            return;
        QWidget* menu = QApplication::activePopupWidget();
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts->push_back(a->text().toStdString());
        // Closes the popup without a choice, which lets the caller's Activate return.
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    return texts;
}

TEST_F(Frame, EncryptionOnStartsAtTheDefaultKeyAndSlaveScmAndGeneratesWithThatKey)
{
    const std::string in = prwtest::MakeBitstream(dir, "p2e.bit", "PR2E-S1", 83);
    const std::string out = dir.File("p2e_enc.bit");
    Boxes boxes;
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        PickOutputType(frame, 1);
        ASSERT_TRUE(OpenByKeys(frame, in));
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 1) << boxes.texts;
        QTreeWidget* list = frame.FileList();
        ASSERT_NE(Find(list, QStringLiteral("Encryption: OFF")), nullptr);
        // The first round ends by choosing another mode and switching encryption off. The second
        // then has to see the same starting values as the first, which shows that ON sets them
        // again and does not bring back the last choice.
        for (int round = 0; round < 2; ++round) {
            PopupKeys({Qt::Key_Down, Qt::Key_Return}); // "ON"
            Activate(list, Find(list, QStringLiteral("Encryption: ")));
            ASSERT_NE(Find(list, QStringLiteral("Encryption: ON")), nullptr) << round;
            EXPECT_NE(Find(list, QStringLiteral("Configuration Mode: Slave SCM")), nullptr) << round;
            auto modes = PopupTexts();
            Activate(list, Find(list, QStringLiteral("Configuration Mode: ")));
            // The order matters for the keys further down: SPI is second, so two Downs and Return
            // pick it.
            EXPECT_EQ(*modes, (std::vector<std::string>{"JTAG Burst", "SPI", "SPIm", "Slave PCM", "Slave SCM"}));
            // The key dialog opens at the default key; Cancel keeps it.
            std::string shown;
            // Reads the preset key and rejects the dialog, so nothing is saved and no chooser or
            // password prompt comes.
            shellqt::AnswerNext<promwright::CEncryptionKeyDlg> key([&](promwright::CEncryptionKeyDlg& d) {
                shown = d.findChild<QLineEdit*>(QStringLiteral("m_pKeyEdit"))->text().toStdString();
                d.reject();
            });
            PopupKeys({Qt::Key_Down, Qt::Key_Return}); // "Edit Encryption Key"
            Activate(list, Find(list, QStringLiteral("Encryption Key: ")));
            ASSERT_TRUE(shellqt::WaitFor([&] { return key.seen; }, 10));
            EXPECT_EQ(shown, ".....QUOLDRAXPYN") << round;
            if (round == 0) {
                // A mode chosen and OFF: the next ON starts again from the defaults.
                PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}); // "SPI"
                Activate(list, Find(list, QStringLiteral("Configuration Mode: ")));
                ASSERT_NE(Find(list, QStringLiteral("Configuration Mode: SPI")), nullptr);
                PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}); // "OFF"
                Activate(list, Find(list, QStringLiteral("Encryption: ")));
                ASSERT_NE(Find(list, QStringLiteral("Encryption: OFF")), nullptr);
                // With encryption off the mode's entry is hidden or gone; Find gives null for
                // both.
                EXPECT_EQ(Find(list, QStringLiteral("Configuration Mode: ")), nullptr);
            }
        }
        ASSERT_TRUE(GenerateInto(frame, out));
        EXPECT_NE(boxes.texts.find("generated successfully"), std::string::npos) << boxes.texts;
    });
    // The file holds the design encrypted under the default key: the same
    // file as the command line's with that key typed, but for its date.
    ASSERT_TRUE(std::filesystem::exists(out)) << boxes.texts;
    prwtest::InProcessRun run;
    prwtest::RunInProcess(run,
                          {"-oft", "-pcm", "-if", in, "-encryption", "-key", "-ascii", ".....QUOLDRAXPYN",
                           "-config_mode", "slave_scm", "-of", dir.File("cl.bit")},
                          dir);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(promwright::PromwrightUi::Kind::Error);
    // Cuts from the first "Date" up to the end of that line and keeps the line feed: "xDate: 1\ny"
    // becomes "x\ny". A text without the word is returned whole. The files hold binary data, so
    // just this stretch is removed and all else is compared.
    const auto undated = [](const std::string& file) {
        std::string text = prwtest::ReadText(file);
        const size_t at = text.find("Date");
        return at == std::string::npos ? text : text.substr(0, at) + text.substr(text.find('\n', at));
    };
    EXPECT_EQ(undated(out), undated(dir.File("cl.bit")));
    // A different key has to give a different file. Otherwise the equality above would also hold
    // for two runs that both ignored the key.
    prwtest::InProcessRun zeros;
    prwtest::RunInProcess(zeros,
                          {"-oft", "-pcm", "-if", in, "-encryption", "-key", "-hex", std::string(32, '0'),
                           "-config_mode", "slave_scm", "-of", dir.File("zero.bit")},
                          dir);
    ASSERT_EQ(zeros.code, 0);
    EXPECT_NE(undated(out), undated(dir.File("zero.bit"))) << "not the all-zero key";
}

// A JEDEC file of the Dunor device, whose family encrypts.
std::string DunorJed(const Scratch& dir)
{
    // Exchanges six characters for six, so all that follows keeps its place. The example must
    // contain the device name: replace throws when find has come back empty-handed. Written in
    // binary, so the line ends stay as they were read.
    std::string text = prwtest::ReadText(TARKON_SOURCE_DIR "/examples/u3.jed");
    text.replace(text.find("SF-256"), 6, "DN-256");
    const std::string path = dir.File("dn.jed");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The file but its date line and the transmission checksum after ETX,
// which counts the date's bytes.
std::string UndatedJed(const std::string& path)
{
    // If there is no ETX, find gives npos and the whole text is kept. Undated then takes out the
    // dated line from what is left.
    const std::string text = prwtest::ReadText(path);
    return Undated(text.substr(0, text.find('\x03')));
}

TEST_F(Frame, AJedecEncryptedByTheWindowUsesTheDefaultKeyAndAnEmptyKeyIsRefused)
{
    const std::string in = DunorJed(dir);
    const std::string out = dir.File("dn_enc.jed");
    Boxes boxes;
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        ASSERT_EQ(PickOutputType(frame, 5), "JEDEC (*.jed)");
        ASSERT_TRUE(OpenByKeys(frame, in));
        QTreeWidget* list = frame.FileList();
        ASSERT_NE(Find(list, QStringLiteral("Encryption: OFF")), nullptr) << boxes.texts;
        PopupKeys({Qt::Key_Down, Qt::Key_Return}); // "ON"
        Activate(list, Find(list, QStringLiteral("Encryption: ")));
        ASSERT_NE(Find(list, QStringLiteral("Encryption Key: ****************")), nullptr);
        std::string shown;
        shellqt::AnswerNext<promwright::CEncryptionKeyDlg> key([&](promwright::CEncryptionKeyDlg& d) {
            shown = d.findChild<QLineEdit*>(QStringLiteral("m_pKeyEdit"))->text().toStdString();
            // Rejecting leaves the preset key in force, and Generate below has to work with it.
            d.reject();
        });
        PopupKeys({Qt::Key_Down, Qt::Key_Return}); // "Edit Encryption Key"
        Activate(list, Find(list, QStringLiteral("Encryption Key: ")));
        ASSERT_TRUE(shellqt::WaitFor([&] { return key.seen; }, 10));
        EXPECT_EQ(shown, ".....QUOLDRAXPYN");
        ASSERT_TRUE(GenerateInto(frame, out));
        ASSERT_TRUE(std::filesystem::exists(out)) << boxes.texts;
        EXPECT_NE(prwtest::ReadText(out).find("NOTE This is an encrypted JEDEC file."), std::string::npos);

        // A settings file whose default key is empty: the key is asked
        // for, nothing is written.
        std::filesystem::rename(out, dir.File("first.jed"));
        boxes.texts.clear();
        core.GetIniFile().SetValue("Encryption", "Default Key", "");
        // Encryption goes off and on again so that the entry starts from the settings file anew.
        // Changing the setting alone would not touch the key already taken from it.
        PopupKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}); // "OFF"
        Activate(list, Find(list, QStringLiteral("Encryption: ")));
        PopupKeys({Qt::Key_Down, Qt::Key_Return}); // "ON"
        Activate(list, Find(list, QStringLiteral("Encryption: ")));
        Key(&frame, &frame, Qt::Key_G, Qt::ControlModifier);
        ASSERT_TRUE(shellqt::WaitFor([&] { return !frame.IsGenerating() && list->isEnabled(); }, 60));
        EXPECT_EQ(boxes.texts, "Please enter the encryption key.\n");
        EXPECT_FALSE(std::filesystem::exists(out));
        // Puts the default back before the window closes.
        core.GetIniFile().SetValue("Encryption", "Default Key", ".....QUOLDRAXPYN");
    });
    // The window's file is the command line's with the default key typed.
    Scratch other;
    // The same file name in another folder, so that the two outputs can differ in the folder's
    // path alone, which is replaced below.
    const std::string again = DunorJed(other);
    prwtest::InProcessRun run;
    prwtest::RunInProcess(run,
                          {"-oft", "-jed", "-if", again, "-of", other.File("dn_enc.jed"), "-encryption", "-key",
                           "-ascii", ".....QUOLDRAXPYN"},
                          other);
    ASSERT_EQ(run.code, 0) << run.ui.Texts(promwright::PromwrightUi::Kind::Warning);
    std::string line = UndatedJed(other.File("dn_enc.jed"));
    for (size_t at; (at = line.find(other.Dir())) != std::string::npos;)
        line.replace(at, other.Dir().size(), dir.Dir());
    // The second file was never written, so the one kept as first.jed is what the window made with
    // the default key.
    EXPECT_EQ(UndatedJed(dir.File("first.jed")), line);
}

// The search of a document's lines: the first occurrence of a line alone
// counts, a rejected word moves on to the next line, tabs are four blanks.
TEST(FindRule, EachLineOffersItsFirstOccurrenceOnly)
{
    // One search each: the lines, what to look for, the three switches, and the place to start
    // from as line and column. A place of -1 means that nothing may be found.
    struct Case {
        std::vector<std::string> lines;
        const char* text;
        bool matchCase, whole, forward;
        promwright::FindPlace start;
        int line, column; // -1: not found
    };
    // In the second row "xAB AB" has a whole word at column 4, but its first hit, at 1, is
    // rejected and the search goes on to the next line. Going back, a hit must begin before the
    // start: from column 5 of "AB AB" it is 3, from 3 it is 0, from 0 none. Columns count
    // characters as stored: in "a\tX" the X is at 2, although the tab is compared as four blanks.
    // An empty text is never found.
    const Case cases[] = {
        {{"x AB"}, "AB", true, true, true, {0, 0}, 0, 2},
        {{"xAB AB", "AB"}, "AB", true, true, true, {0, 0}, 1, 0},
        {{"xAB AB"}, "AB", true, false, true, {0, 0}, 0, 1},
        {{"AB AB"}, "AB", true, false, true, {0, 1}, 0, 3},
        {{"x ab"}, "AB", false, false, true, {0, 0}, 0, 2},
        {{"x ab"}, "AB", true, false, true, {0, 0}, -1, -1},
        {{"AB", "x"}, "AB", true, false, true, {1, 0}, -1, -1},
        {{"\tX"}, "    X", true, false, true, {0, 0}, 0, 0},
        {{"a\tX"}, "X", true, true, true, {0, 0}, 0, 2},
        {{"AB x AB", "y"}, "AB", true, false, false, {1, 0}, 0, 5},
        {{"AB AB"}, "AB", true, false, false, {0, 5}, 0, 3},
        {{"AB AB"}, "AB", true, false, false, {0, 3}, 0, 0},
        {{"AB AB"}, "AB", true, false, false, {0, 0}, -1, -1},
        {{"x"}, "", true, false, true, {0, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        const auto lineOf = [&c](int i) { return c.lines[static_cast<size_t>(i)]; };
        promwright::FindPlace found{-1, -1};
        const bool hit = promwright::FindInLines(lineOf, static_cast<int>(c.lines.size()), c.text, c.matchCase,
                                                 c.whole, c.forward, c.start, found);
        const std::string what = std::string(c.text) + " in " + c.lines[0];
        EXPECT_EQ(hit, c.line >= 0) << what;
        // The place is compared only when a hit was both made and expected; a wrong yes or no has
        // been reported by then.
        if (hit && c.line >= 0) {
            EXPECT_EQ(found.line, c.line) << what;
            EXPECT_EQ(found.column, c.column) << what;
        }
    }
}

TEST_F(Frame, ADocumentShowsInTheFontChosenFindsOnAndPrintsItsPageNumbers)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        EXPECT_FALSE(frame.FontFamily()->isEnabled()) << "no document yet";
        EXPECT_FALSE(frame.FontSize()->isEnabled());
        ASSERT_GT(frame.FontFamily()->count(), 0);
        frame.OnSelectFileType(3);
        // Lines after the end of the fuse data, with line feeds alone, so
        // that it prints on several pages.
        const std::string jed = Jed();
        {
            std::ofstream more(jed, std::ios::app | std::ios::binary);
            for (int i = 0; i < 150; ++i)
                more << "note line " << i << "\n";
        }
        widgetstest::FileDialogAnswer open(jed);
        frame.OnCommand(CPromwrightFrame::kOpen);
        QTreeWidgetItem* entry = Find(frame.FileList(), QString::fromStdString(jed));
        ASSERT_NE(entry, nullptr);
        PopupKeys({Qt::Key_Down, Qt::Key_Return}); // "View"
        frame.OnContextMenu(entry);
        auto* window = qobject_cast<promwright::CDocumentWindow*>(frame.Workspace()->activeSubWindow());
        ASSERT_NE(window, nullptr);
        promwright::QEditor& view = window->View();
        EXPECT_TRUE(frame.FontSize()->isEnabled());
        EXPECT_EQ(view.BaseFont().pointSize(), frame.FontSize()->currentText().toInt());
        // Twenty lines of the example, 150 added ones, and the empty line after the last line
        // feed, 171 in all. The same number after the typing below shows that Return added none.
        EXPECT_EQ(view.Editor().GetLineCount(), 20 + 150 + 1) << "a line at each line feed";
        EXPECT_EQ(std::string(view.Editor().Line(20)), "note line 0");

        // Black on white, the selection white on black.
        QTest::qWait(20);
        const QImage before = view.viewport()->grab().toImage();
        // The lower right corner is away from the text, so its pixel shows the plain background.
        EXPECT_EQ(before.pixelColor(before.width() - 5, before.height() - 5), QColor(255, 255, 255));
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        // Select All goes to the part of the window that has the focus, so the document must have
        // it before the command is sent.
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
        frame.OnCommand(CPromwrightFrame::kSelectAll);
        QTest::qWait(20);
        const QImage after = view.viewport()->grab().toImage();
        // A point just right of the margin in the first line. It is black once everything is
        // selected, since a selection is drawn with the colours exchanged.
        EXPECT_EQ(after.pixelColor(promwright::QEditor::kMargin + 1, 1), QColor(0, 0, 0));

        // Typing into the document changes nothing.
        const std::string first(view.Editor().Line(0));
        QTest::keyClicks(&view, QStringLiteral("xyz"));
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClick(&view, Qt::Key_Backspace);
        EXPECT_EQ(std::string(view.Editor().Line(0)), first);
        EXPECT_EQ(view.Editor().GetLineCount(), 20 + 150 + 1);

        // A size picked by keys is the document's and the ini's.
        const int from = frame.FontSize()->currentIndex();
        frame.FontSize()->setFocus();
        QTest::keyClick(frame.FontSize(), Qt::Key_Down);
        // Had the box been at its last size already, Down would change nothing and the checks
        // below would pass without a change.
        ASSERT_NE(frame.FontSize()->currentIndex(), from);
        const QString size = frame.FontSize()->currentText();
        EXPECT_EQ(view.BaseFont().pointSize(), size.toInt());
        EXPECT_EQ(core.GetIniFile().GetValue("Font", "Font Size", ""), size.toStdString());
        // The value is looked for in the file as well as in memory: the size must be kept even if
        // the program does not get to close properly.
        EXPECT_NE(prwtest::ReadText(dir.File("config/promwright.ini")).find("Font Size = " + size.toStdString()),
                  std::string::npos)
            << "written at once";

        // The document's search: whole words pass over "note line 140" to
        // "note line 14"; on from that hit there is none, told in quotes.
        Boxes boxes;
        view.Editor().SetSelection({0, 170}, {0, 170});
        view.Editor().SetCursorPos({0, 170});
        ASSERT_TRUE(view.FindAndSelect("note line 14", true, true, false)) << boxes.texts;
        EXPECT_EQ(view.Editor().GetCursorPos().line, 20 + 14);
        EXPECT_EQ(view.Editor().SelectedText(), "note line 14");
        // Onwards from that hit the text comes up again just in 140 to 149, where it is part of a
        // longer number. With whole words asked for, nothing is found.
        EXPECT_FALSE(view.FindAndSelect("note line 14", true, true, true));
        EXPECT_NE(boxes.texts.find("Cannot find the string 'note line 14'"), std::string::npos) << boxes.texts;
        EXPECT_TRUE(view.FindAndSelect("NOTE LINE 14", false, false, true)) << "without whole words the next line";
        EXPECT_EQ(view.Editor().GetCursorPos().line, 20 + 140);

        if (!std::filesystem::exists("/usr/bin/pdftotext") || !std::filesystem::exists("/usr/bin/pdfinfo"))
            GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
        const std::string pdf = dir.File("u3.pdf");
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(widgets::PathToQt(pdf));
        view.Print(printer);
        // The view's own count of pages is taken as the reference, then checked against what a
        // separate tool reads from the PDF and against the page numbers printed.
        const int pages = view.PrintedPageCount();
        ASSERT_GT(pages, 1) << "u3.jed fills more than a page";
        std::string info;
        rules::RunProcess("/usr/bin/pdfinfo", {pdf}, "", info);
        const size_t pagesAt = info.find("Pages:");
        ASSERT_NE(pagesAt, std::string::npos) << info;
        // Six is the length of "Pages:"; atoi passes over the blanks that follow and stops at the
        // end of the number.
        EXPECT_EQ(std::atoi(info.c_str() + pagesAt + 6), pages) << info;
        EXPECT_NE(widgetstest::PdfText(pdf, false).find("note line 149"), std::string::npos) << "the document's text";
        // Each page's last word is its number, its right edge one inch from
        // the paper's (595 points wide, 72 to the inch).
        std::string words;
        rules::RunProcess("/usr/bin/pdftotext", {"-bbox", pdf, "-"}, "", words);
        size_t at = 0;
        for (int page = 1; page <= pages; ++page) {
            const size_t end = words.find("</page>", at);
            ASSERT_NE(end, std::string::npos) << page;
            // Searches backwards from the page's end tag, which gives the last word on the page.
            // The tool lists words with their boxes, so the number's place can be read from the
            // same tag.
            const size_t word = words.rfind("<word ", end);
            ASSERT_NE(word, std::string::npos);
            const std::string tag = words.substr(word, end - word);
            const size_t xMax = tag.find("xMax=\"");
            ASSERT_NE(xMax, std::string::npos) << tag;
            const double right = std::atof(tag.c_str() + xMax + 6);
            const size_t textAt = tag.find('>') + 1;
            EXPECT_EQ(tag.substr(textAt, tag.find('<', textAt) - textAt), std::to_string(page)) << tag;
            // The paper's 595 points less one inch of 72 make 523. The tolerance of 6 points
            // allows for rounding in the font's widths.
            EXPECT_NEAR(right, 595 - 72, 6) << tag;
            // One past the start of this end tag, so that the next round finds the next page's.
            at = end + 1;
        }
    });
}

// Frames are listed when the document is viewed, not when it is opened. Choosing a component in
// the tree then selects the matching text in the document's window, so tree and window have to
// agree on where each value stands.
TEST_F(Frame, ABitstreamsFramesListUnderItsEntryAndAComponentSelectsItsText)
{
    const std::string bit = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 5);
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        frame.OnSelectFileType(1);
        widgetstest::FileDialogAnswer open(bit);
        frame.OnCommand(CPromwrightFrame::kOpen);
        QTreeWidget* list = frame.FileList();
        QTreeWidgetItem* entry = Find(list, QString::fromStdString(bit));
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(Find(list, QStringLiteral("Package: ")), nullptr);
        EXPECT_EQ(Find(list, QStringLiteral("Fuse Data Frames")), nullptr) << "frames come with the window";
        PopupKeys({Qt::Key_Down, Qt::Key_Return}); // "View"
        frame.OnContextMenu(entry);
        auto* window = qobject_cast<promwright::CDocumentWindow*>(frame.Workspace()->activeSubWindow());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        QTreeWidgetItem* group = Find(list, QStringLiteral("Fuse Data Frames"));
        ASSERT_NE(group, nullptr);
        ASSERT_GT(group->childCount(), 0);
        QTreeWidgetItem* frame0 = group->child(0);
        EXPECT_EQ(frame0->text(0), QStringLiteral("Frame: 0"));
        ASSERT_GT(frame0->childCount(), 0);
        EXPECT_TRUE(frame0->icon(0).isNull()) << "a label's one value is no choice: no marker";
        // The last component of frame 0: Enter selects its text in the window.
        QTreeWidgetItem* component = frame0->child(frame0->childCount() - 1);
        const QString shown = component->text(0);
        // The value is what follows the first ": " of the entry, two characters on. It must not be
        // empty, or the comparison with the selected text would say nothing.
        const std::string value = shown.mid(shown.indexOf(QStringLiteral(": ")) + 2).toStdString();
        ASSERT_FALSE(value.empty());
        Activate(list, component);
        promwright::QEditor& view = window->View();
        ASSERT_TRUE(view.Editor().HasSelection()) << shown.toStdString() << "\n" << view.Editor().GetLineCount();
        EXPECT_EQ(view.Editor().SelectedText(), value);
    });
}

} // namespace

TEST_F(Frame, TheToolBarsAndTheirMenuAndThePositionOfTheCursorInTheStatusBar)
{
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        // Each bar's commands in order, a separator as 0.
        const auto ids = [&](const char* name) {
            // Separators become null pointers, so a whole bar, its order and its gaps can be
            // compared with one list of actions.
            std::vector<QAction*> out;
            for (QAction* a : frame.findChild<QToolBar*>(QString::fromLatin1(name))->actions())
                out.push_back(a->isSeparator() ? nullptr : a);
            return out;
        };
        auto& act = frame.Actions();
        using F = CPromwrightFrame;
        EXPECT_EQ(ids("standardToolBar"), (std::vector<QAction*>{act.Find(F::kOpen), act.Find(F::kSave), nullptr,
                                                                 act.Find(F::kCopy)}));
        EXPECT_EQ(ids("viewToolBar"),
                  (std::vector<QAction*>{act.Find(F::kMoveUp), act.Find(F::kMoveDown), nullptr, act.Find(F::kViewLog),
                                         nullptr, act.Find(F::kTreeView), act.Find(F::kStatusWindow)}));
        frame.OnSelectFileType(3);
        EXPECT_FALSE(act.Find(F::kSave)->isEnabled()) << "the documents are read-only";

        // A command under the pointer names itself in the status bar (a
        // menu or tool button tells its action so when hovered).
        const std::pair<std::uint32_t, const char*> tips[] = {
            {F::kOpen, "Open Input Data File"}, {F::kSaveAs, "Save As"},   {F::kPrint, "Print..."},
            {F::kFindNext, "Find Next"},        {F::kClearLog, "Clear Log"}, {F::kGenerate, "Generate"},
            {F::kCrc, "CRC Calculator"},
        };
        for (const auto& [id, tip] : tips) {
            // Does what hovering over a menu item or button does, without moving a pointer: the
            // frame is sent the action's status tip and shows it.
            act.Find(id)->showStatusText(&frame);
            EXPECT_EQ(frame.statusBar()->currentMessage().toStdString(), tip) << id;
        }

        // View > Toolbars hides and shows a bar, its item ticked as it stands.
        auto* standard = frame.findChild<QToolBar*>(QStringLiteral("standardToolBar"));
        ASSERT_TRUE(standard->isVisible());
        ASSERT_TRUE(act.Find(F::kStandardBar)->isChecked());
        // Triggers the command twice, so hiding and showing are both seen. Bar and tick are
        // checked separately, since either could change without the other.
        act.Find(F::kStandardBar)->trigger();
        EXPECT_FALSE(standard->isVisible());
        EXPECT_FALSE(act.Find(F::kStandardBar)->isChecked());
        act.Find(F::kStandardBar)->trigger();
        EXPECT_TRUE(standard->isVisible());
        auto* view = frame.findChild<QToolBar*>(QStringLiteral("viewToolBar"));
        act.Find(F::kViewBar)->trigger();
        EXPECT_FALSE(view->isVisible());

        // The cursor's line and column in the status window, hidden again
        // when the file list is chosen.
        EXPECT_FALSE(frame.PositionLabel()->isVisible());
        frame.StatusWindow()->setPlainText(QStringLiteral("first\nsecond line"));
        QTextCursor at = frame.StatusWindow()->textCursor();
        at.movePosition(QTextCursor::End);
        frame.StatusWindow()->setTextCursor(at);
        EXPECT_TRUE(frame.PositionLabel()->isVisible());
        EXPECT_EQ(frame.PositionLabel()->text(), QStringLiteral("  Ln 2, Col 12  "));
        frame.FileList()->setCurrentItem(frame.FileList()->topLevelItem(1));
        EXPECT_FALSE(frame.PositionLabel()->isVisible());
    });
}

// The first start opens in the middle of the screen, no larger than it; the
// next one where the window was closed. The window's picture is offered at
// every size a desktop asks, not only at 16 pixels.
TEST_F(Frame, TheWindowOpensCentredThenWhereItWasClosedWithAnIconForEverySize)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
        // As small as the screen, where the window's least size allows, and
        // in its middle as far as it fits.
        const QRect at = frame.frameGeometry();
        // The contents can require more room than a small screen has. The limit checked below is
        // therefore the larger of the screen and this least size.
        const QSize least = frame.layout()->totalMinimumSize().expandedTo(frame.minimumSizeHint());
        EXPECT_LE(at.width(), std::max(area.width(), least.width()));
        EXPECT_LE(at.height(), std::max(area.height(), least.height()));
        // The expected left edge is the screen's centre less half the window, but never left of
        // the screen. On a screen from 0 to 799 the centre is 399: a window 600 wide belongs at
        // 99, one 900 wide would come to -51 and is put at 0. One pixel is allowed for rounding.
        EXPECT_LE(std::abs(at.left() - std::max(area.left(), area.center().x() - at.width() / 2)), 1) << at.left();
        EXPECT_LE(std::abs(at.top() - std::max(area.top(), area.center().y() - at.height() / 2)), 1) << at.top();
        for (const int side : widgets::kProgramIconSizes)
            EXPECT_TRUE(frame.windowIcon().availableSizes().contains(QSize(side, side))) << side;
        EXPECT_EQ(frame.windowIcon().pixmap(QSize(64, 64), 1.0).size(), QSize(64, 64));
        frame.setGeometry(20, 30, 500, 400);
        // Lets the new place take effect before the close stores it.
        QApplication::processEvents();
        frame.close();
    });
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) { EXPECT_EQ(frame.geometry(), QRect(20, 30, 500, 400)); });
}
// After the last input is removed: Generate says why and writes nothing;
// the same file opened again generates the same file as before.
TEST_F(Frame, AfterTheLastInputIsRemovedGenerateSaysWhyAndTheFileOpenedAgainGeneratesAgain)
{
    const std::string jed = Jed();
    const std::string svf = dir.File("u3.svf");
    std::string first, afterRemove, again;
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        QTreeWidget* list = frame.FileList();
        frame.OnSelectFileType(3);
        ASSERT_TRUE(OpenByKeys(frame, jed));
        {
            // Confined to this block: the question about removing the file further down belongs to
            // AnswerNext, and two answerers must not meet at one box.
            Boxes boxes;
            ASSERT_TRUE(GenerateInto(frame, dir.File("u3")));
            first = boxes.texts;
        }
        ASSERT_TRUE(std::filesystem::exists(svf));
        const std::string before = prwtest::ReadText(svf);
        shellqt::AnswerNext<QMessageBox> yes([](QMessageBox& b) { b.findChild<QPushButton*>(QStringLiteral("yes"))->click(); });
        list->setFocus();
        list->setCurrentItem(Find(list, QString::fromStdString(jed)));
        Key(&frame, list, Qt::Key_Delete);
        ASSERT_TRUE(yes.seen);
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 0);
        // Generate stays available without an input, so that the user gets a reason instead of a
        // greyed command.
        EXPECT_TRUE(frame.Actions().Find(CPromwrightFrame::kGenerate)->isEnabled());
        {
            Boxes boxes;
            Key(&frame, &frame, Qt::Key_G, Qt::ControlModifier);
            ASSERT_TRUE(shellqt::WaitFor([&] { return !frame.IsGenerating() && list->isEnabled(); }, 60));
            afterRemove = boxes.texts;
        }
        // Compared with its date included: an untouched file is the same to the last byte, while a
        // rewritten one could differ just there.
        EXPECT_EQ(prwtest::ReadText(svf), before);
        ASSERT_TRUE(OpenByKeys(frame, jed));
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 1);
        {
            Boxes boxes;
            Key(&frame, &frame, Qt::Key_G, Qt::ControlModifier);
            ASSERT_TRUE(shellqt::WaitFor([&] { return !frame.IsGenerating() && list->isEnabled(); }, 60));
            again = boxes.texts;
        }
        // This time the file was written again, so the dated line is left out of the comparison.
        EXPECT_EQ(Undated(prwtest::ReadText(svf)), Undated(before));
    });
    const std::string done = "The following file was generated successfully: \n" + svf + "\n\n";
    EXPECT_EQ(first, done);
    EXPECT_EQ(afterRemove, "Please select an input file.\n");
    // The output name was kept through the removal. The file from the first run is still there, so
    // the question to overwrite comes before the success message.
    EXPECT_EQ(again, "The file " + svf + " already exists.  Overwrite existing file?\n" + done);
}

// Each SVF, STAPL, JEDEC and ISC setting chosen in the window writes what
// its command-line option writes: the same bytes, under one clock.
TEST_F(Frame, EachSettingOfTheWindowWritesWhatItsCommandLineOptionWrites)
{
    platform::VirtualClock clock(1767225600);
    platform::ScopedClock scoped(clock);
    struct Case {
        int type; // place in the output type box
        const char* item; // the entry's text before the choice
        std::vector<Qt::Key> keys;
        const char* shown; // an entry's text after it
        std::vector<std::string> options;
    };
    const Qt::Key d = Qt::Key_Down, r = Qt::Key_Return;
    // On and off settings list ON first, so one Down turns on and two turn off. The operations
    // have Verify Only second and Erase Only fourth. Each row's item carries the default value in
    // its text, so a changed default makes the row fail before any choice is made.
    const Case cases[] = {
        {3, "Write RESET in SVF file: OFF", {d, r}, "Write RESET in SVF file: ON", {"-svf", "-op", "JPV", "-reset"}},
        {3, "Skip Verify: OFF", {d, r}, "Skip Verify: ON", {"-svf", "-op", "JPV", "-skip"}},
        // In the window the RUNTEST form switches RESET with it; -c alone does not.
        {3, "RUNTEST from Rev C: OFF", {d, r}, "Write RESET in SVF file: ON", {"-svf", "-op", "JPV", "-c", "-reset"}},
        {3, "Write Headers and Comments: ON", {d, d, r}, "Write Headers and Comments: OFF",
         {"-svf", "-op", "JPV", "-comment", "off"}},
        {3, "Operation: Erase,Program,Verify", {d, d, r}, "Operation: Verify Only", {"-svf", "-op", "JV"}},
        {3, "Operation: Erase,Program,Verify", {d, d, d, d, r}, "Operation: Erase Only", {"-svf", "-op", "JE"}},
        {6, "Skip Verify: OFF", {d, r}, "Skip Verify: ON", {"-stp", "-op", "JPV", "-verify", "off"}},
        {6, "Print Statements: OFF", {d, r}, "Print Statements: ON", {"-stp", "-op", "JPV", "-debug", "on"}},
        {5, "USERCODE: ON", {d, d, r}, "USERCODE: OFF", {"-jed", "-overwriteues", "disable"}},
        {5, "Overwrite USERCODE with Checksum: OFF", {d, r}, "Overwrite USERCODE with Checksum: ON",
         {"-jed", "-overwriteues", "on"}},
        {4, "Overwrite USERCODE with Checksum: OFF", {d, r}, "Overwrite USERCODE with Checksum: ON",
         {"-isc", "-overwriteues"}},
    };
    const std::string jed = Jed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Indexed by the place in the type box. Places 0 to 2 are empty because no row above uses
        // them; a new row with one of those types needs a name here.
        const char* const extensions[] = {"", "", "", "w.svf", "w.isc", "w.jed", "w.stp"};
        const std::string out = dir.File(extensions[c.type]);
        std::filesystem::remove(out);
        Boxes boxes;
        // A window for each row, so that no setting chosen for one row is still on for the next.
        Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
            QTreeWidget* list = frame.FileList();
            frame.OnSelectFileType(c.type);
            ASSERT_TRUE(OpenByKeys(frame, jed));
            QTreeWidgetItem* item = Find(list, QString::fromLatin1(c.item));
            ASSERT_NE(item, nullptr) << TreeTexts(list);
            PopupKeys(c.keys);
            Activate(list, item);
            ASSERT_NE(Find(list, QString::fromLatin1(c.shown)), nullptr) << TreeTexts(list);
            ASSERT_TRUE(GenerateInto(frame, out));
        });
        ASSERT_TRUE(std::filesystem::exists(out)) << boxes.texts;
        const std::string windowed = prwtest::ReadText(out);
        // The command line writes to the same path, since the name may stand in the file. The
        // window's text has been read by now, and with the file removed the second run has nothing
        // to ask about and cannot pass on the first one's output.
        std::filesystem::remove(out);
        std::vector<std::string> args = {"-oft"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-if", jed, "-of", out});
        prwtest::InProcessRun run;
        prwtest::RunInProcess(run, args, dir);
        ASSERT_EQ(run.code, 0) << run.ui.Texts(promwright::PromwrightUi::Kind::Error);
        EXPECT_EQ(windowed, prwtest::ReadText(out));
        // And the option did change the file.
        prwtest::InProcessRun plain;
        // The first word of a row's options names the format; the rest is left out here, which
        // gives the file without the setting. The SVF and STAPL rows get the default operation
        // added again, so that just the tested option makes the difference.
        std::vector<std::string> plainArgs = {"-oft", c.options[0], "-if", jed, "-of", out};
        if (c.type == 3 || c.type == 6)
            plainArgs.insert(plainArgs.end(), {"-op", "JPV"});
        prwtest::RunInProcess(plain, plainArgs, dir);
        ASSERT_EQ(plain.code, 0);
        // Without this, the equality above could also come from a window and a command line that
        // both ignore the option.
        EXPECT_NE(windowed, prwtest::ReadText(out));
    }
}

// ISC: a JEDEC input limits the inputs to itself; once it is removed, a
// bitstream is taken again.
TEST_F(Frame, AnIscInputRemovedLetsABitstreamInAgain)
{
    const std::string jed = Jed();
    const std::string bit = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 40);
    Boxes boxes;
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        QTreeWidget* list = frame.FileList();
        frame.OnSelectFileType(4);
        ASSERT_TRUE(OpenByKeys(frame, jed));
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 1);
        // The warning comes before any chooser.
        EXPECT_FALSE(OpenByKeys(frame, bit));
        // The check of the box's text after this one tells the refusal apart from a chooser that
        // failed to come for some other reason.
        EXPECT_EQ(core.GetGenerator()->GetInputFileCount(), 1);
        EXPECT_NE(boxes.texts.find("Maximum number of input files has been reached."), std::string::npos)
            << boxes.texts;
        boxes.texts.clear();
        list->setFocus();
        list->setCurrentItem(Find(list, QString::fromStdString(jed)));
        Key(&frame, list, Qt::Key_Delete);
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 0) << boxes.texts;
        ASSERT_TRUE(OpenByKeys(frame, bit));
        EXPECT_EQ(core.GetGenerator()->GetInputFileCount(), 1) << boxes.texts;
    });
}

// A Rovip bitstream: each output format and option chosen in the window
// writes the bytes its command-line words write.
TEST_F(Frame, EachBitstreamFormatAndOptionOfTheWindowWritesWhatItsCommandLineWordsWrite)
{
    platform::VirtualClock clock(1767225600);
    platform::ScopedClock scoped(clock);
    const Qt::Key d = Qt::Key_Down, r = Qt::Key_Return, right = Qt::Key_Right;
    struct Case {
        std::vector<Qt::Key> format; // on "Output Format"; empty: the default
        const char* shownFormat;
        const char* item; // the option's entry before the choice
        std::vector<Qt::Key> keys;
        const char* shown;
        const char* output; // the window's output file
        std::vector<std::string> words;
        std::vector<std::string> other; // the opposite choice, which writes another file
    };
    // After Right the first value of the submenu is already highlighted, so two more Downs reach
    // the third, Intel Hex, and four the fifth. The settings shown as "Default" have three states,
    // with ON in second place. For these the opposite words are "off", so the last check compares
    // ON with OFF and not with the default.
    const Case cases[] = {
        {{}, "Output Format: Bitstream Binary", "Program Secure: Default", {d, d, r}, "Program Secure: ON", "w.bit",
         {"-pcm", "-secure", "on"}, {"-pcm", "-secure", "off"}},
        {{}, "Output Format: Bitstream Binary", "Ignore ID Code: Default", {d, d, r}, "Ignore ID Code: ON", "w.bit",
         {"-pcm", "-id_noop", "on"}, {"-pcm", "-id_noop", "off"}},
        {{d, right, d, d, r}, "Output Format: Intel Hex", "Byte Wide Bit Mirroring: OFF", {d, r},
         "Byte Wide Bit Mirroring: ON", "w.mcs", {"-int", "-mirror"}, {"-int"}},
        {{d, right, d, d, d, r}, "Output Format: Motorola Hex", "Program Secure: Default", {d, d, r},
         "Program Secure: ON", "w.exo", {"-mot", "-secure", "on"}, {"-mot", "-secure", "off"}},
        {{d, right, d, d, d, d, r}, "Output Format: Extended Tektronix Hex", "Ignore ID Code: Default", {d, d, r},
         "Ignore ID Code: ON", "w.xtek", {"-xtek", "-id_noop", "on"}, {"-xtek", "-id_noop", "off"}},
        {{d, d, d, right, r}, "Output Format: Intel Hex Split", "Byte Wide Bit Mirroring: OFF", {d, r},
         "Byte Wide Bit Mirroring: ON", "w.mcs", {"-split", "-size", "32", "-mirror"}, {"-split", "-size", "32"}},
    };
    const std::string bit = prwtest::MakeBitstream(dir, "a.bit", "PR1-S1", 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownFormat + std::string(" ") + c.shown);
        const std::string out = dir.File(c.output);
        std::filesystem::remove(out);
        Boxes boxes;
        Run([&](CPromwrightFrame& frame, PromwrightMainWindow&) {
            QTreeWidget* list = frame.FileList();
            frame.OnSelectFileType(1);
            ASSERT_TRUE(OpenByKeys(frame, bit));
            // An empty list of keys leaves the format at its default; the check that follows
            // covers both ways.
            if (!c.format.empty()) {
                PopupKeys(c.format);
                Activate(list, Find(list, QStringLiteral("Output Format: ")));
            }
            ASSERT_NE(Find(list, QString::fromLatin1(c.shownFormat)), nullptr) << TreeTexts(list);
            QTreeWidgetItem* item = Find(list, QString::fromLatin1(c.item));
            ASSERT_NE(item, nullptr) << TreeTexts(list);
            PopupKeys(c.keys);
            Activate(list, item);
            ASSERT_NE(Find(list, QString::fromLatin1(c.shown)), nullptr) << TreeTexts(list);
            ASSERT_TRUE(GenerateInto(frame, out));
        });
        ASSERT_TRUE(std::filesystem::exists(out)) << boxes.texts;
        const prwtest::Bytes windowed = prwtest::ReadBytes(out);
        // Removed after its bytes were read, so the command line can use the same name without
        // meeting the window's file.
        std::filesystem::remove(out);
        std::vector<std::string> args = {"-oft"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        args.insert(args.end(), {"-if", bit, "-of", out});
        prwtest::InProcessRun run;
        prwtest::RunInProcess(run, args, dir);
        ASSERT_EQ(run.code, 0) << run.ui.Texts(promwright::PromwrightUi::Kind::Error);
        EXPECT_EQ(windowed, prwtest::ReadBytes(out));
        // And the option does change the file.
        std::vector<std::string> otherArgs = {"-oft"};
        otherArgs.insert(otherArgs.end(), c.other.begin(), c.other.end());
        otherArgs.insert(otherArgs.end(), {"-if", bit, "-of", out});
        prwtest::InProcessRun other;
        prwtest::RunInProcess(other, otherArgs, dir);
        ASSERT_EQ(other.code, 0);
        // Shows that the option matters for this input. The opposite run may overwrite the output,
        // as the bytes compared before are in memory.
        EXPECT_NE(windowed, prwtest::ReadBytes(out));
    }
}

// The output type set back to its prompt after a file was opened: the file
// goes, Open and Generate grey and their keys do nothing; the type chosen
// again starts with an empty list.
TEST_F(Frame, TheTypeSetBackToThePromptGreysOpenAndGenerate)
{
    const std::string jed = Jed();
    Boxes boxes;
    Run([&](CPromwrightFrame& frame, PromwrightMainWindow& core) {
        QTreeWidget* list = frame.FileList();
        frame.OnSelectFileType(3);
        ASSERT_TRUE(OpenByKeys(frame, jed));
        ASSERT_EQ(core.GetGenerator()->GetInputFileCount(), 1);
        frame.OutputType()->setFocus();
        // Three Ups lead from place 3 back to the prompt at 0. Going by keys takes the way of a
        // user, while the type was first set by a direct call.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(frame.OutputType(), Qt::Key_Up);
        ASSERT_EQ(frame.OutputType()->currentText(), QStringLiteral("Please Select Output File Format..."));
        // The prompt has no generator at all, so any code that runs with this type must allow for
        // null here.
        EXPECT_EQ(core.GetGenerator(), nullptr);
        EXPECT_FALSE(frame.Actions().Find(CPromwrightFrame::kOpen)->isEnabled());
        EXPECT_FALSE(frame.Actions().Find(CPromwrightFrame::kGenerate)->isEnabled());
        EXPECT_EQ(Find(list, QString::fromStdString(jed)), nullptr);
        EXPECT_EQ(Find(list, QStringLiteral("Input Data File")), nullptr);
        // No chooser may come: the shortcut has to be as dead as the greyed command.
        EXPECT_FALSE(OpenByKeys(frame, jed));
        Key(&frame, &frame, Qt::Key_G, Qt::ControlModifier);
        EXPECT_FALSE(frame.IsGenerating());
        frame.OutputType()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(frame.OutputType(), Qt::Key_Down);
        ASSERT_NE(core.GetGenerator(), nullptr);
        // The file opened before must not come back with the type, although its name was in the
        // list a moment ago.
        EXPECT_EQ(core.GetGenerator()->GetInputFileCount(), 0);
        EXPECT_TRUE(frame.Actions().Find(CPromwrightFrame::kOpen)->isEnabled());
        EXPECT_TRUE(OpenByKeys(frame, jed));
    });
    // Covers the whole session: neither the keys pressed at the prompt nor the changes of type may
    // bring up a message.
    EXPECT_EQ(boxes.texts, "");
}
