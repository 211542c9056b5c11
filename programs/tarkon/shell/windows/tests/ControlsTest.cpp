#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/windows/ColumnTreeView.h"
#include "programs/tarkon/shell/windows/ListBoxEx.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/WaitDialog.h"
#include "programs/tarkon/shell/windows/WorkerRun.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/PaintedControls.h"
#include "widgets/QtText.h"

namespace {

using shellqt::BoxAnswer;
using shellqt::WaitFor;

TEST(ProgressWindows, TimeAndAddressTexts)
{
    EXPECT_EQ(tarkon::ElapsedTimeText(0), "00:00:00");
    EXPECT_EQ(tarkon::ElapsedTimeText(3661), "01:01:01");
    EXPECT_EQ(tarkon::ElapsedTimeText(100 * 3600), "100:00:00");
    EXPECT_EQ(tarkon::FlashAddressText(0x12AB), "Address 0x0012ABh");
    EXPECT_EQ(tarkon::FlashAddressText(0x1234567), "Address 0x1234567h");
}

// The open "Abort Operation?" box, if any.
QMessageBox* OpenQuestion()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Abort clicked on a progress window, and its question answered by answer.
void ClickAbortAndAnswer(QDialog& dialog, BoxAnswer& answer)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>("Abort"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !answer.texts.empty() && !OpenQuestion(); }));
}

struct Owner {
    QWidget frame;
    std::atomic<bool> abort{false};
    tarkon::cWaitDialog owner{&frame};
    Owner() { owner.SetWork("Processing...Please wait", abort); }
    int Windows() const { return static_cast<int>(frame.findChildren<tarkon::cWaitDlg*>().size()); }
};

TEST(ProgressWindows, StartAndStopKeepOneWindowAndStopWhenIdleDoesNothing)
{
    Owner o;
    o.owner.Stop();
    EXPECT_EQ(o.owner.Window(), nullptr);
    o.owner.Start();
    o.owner.Start();
    EXPECT_EQ(o.Windows(), 1);
    ASSERT_NE(o.owner.Window(), nullptr);
    EXPECT_TRUE(o.owner.Window()->isVisible());
    o.owner.Stop();
    EXPECT_EQ(o.owner.Window(), nullptr);
    EXPECT_EQ(o.Windows(), 0);
    o.owner.Stop();
}

TEST(ProgressWindows, AStopFromAWorkerRightAfterItsStartClosesTheWindow)
{
    Owner o;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        o.owner.Start();
        o.owner.Stop();
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    QApplication::processEvents();
    EXPECT_EQ(o.owner.Window(), nullptr);
    EXPECT_EQ(o.Windows(), 0);
}

// Abort clicked and its question left open while the run restarts its
// window: the run waits at the restart for the answer, which reaches it.
// Yes and the frame's own stop set the flag, No clears it; the window asked
// in stays until then.
TEST(ProgressWindows, AnOpenQuestionHoldsTheRunsNextWindowUntilItIsAnswered)
{
    QWidget frame;
    tarkon::ShellContext context;
    tarkon::QtShellUi ui(&frame);
    ui.SetContext(&context);
    enum Answer { kYes, kNo, kFrameStop };
    struct Case {
        const char* name;
        std::atomic<bool>& flag;
        Answer answer;
    };
    const Case cases[] = {
        {"please-wait, Yes", context.g_bUserAbort, kYes},
        {"please-wait, No", context.g_bUserAbort, kNo},
        {"please-wait, the frame's stop", context.g_bUserAbort, kFrameStop},
        {"flash progress, Yes", context.g_bStopRequested, kYes},
        {"flash progress, No", context.g_bStopRequested, kNo},
        {"flash progress, the frame's stop", context.g_bStopRequested, kFrameStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.flag = false;
        std::atomic<int> stage{0};
        std::atomic<bool> flagAfterRestart{false};
        std::thread run([&] {
            ui.StartWaitWindow("Processing number 1 of 2 times...Please wait (Abort to Stop)", c.flag);
            stage = 1;
            while (stage != 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ui.StartWaitWindow("Processing number 2 of 2 times...Please wait (Abort to Stop)", c.flag);
            flagAfterRestart = c.flag.load();
            stage = 3;
            ui.StopWaitWindow();
            stage = 4;
        });
        ASSERT_TRUE(WaitFor([&] { return stage.load() == 1; }));
        const QPointer<QDialog> asked =
            ui.WaitDialog() ? static_cast<QDialog*>(ui.WaitDialog()) : ui.FlashProgressDialog();
        ASSERT_TRUE(asked);
        QTest::mouseClick(asked->findChild<QPushButton*>("Abort"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return OpenQuestion() != nullptr; }));
        stage = 2;
        QTest::qWait(300);
        EXPECT_EQ(stage.load(), 2) << "the restart went on past the open question";
        EXPECT_TRUE(asked) << "the window went with its question open";
        QMessageBox* box = OpenQuestion();
        ASSERT_NE(box, nullptr) << "the restart took the question away";
        EXPECT_EQ(box->text(), QStringLiteral("Abort Operation?"));
        if (c.answer == kFrameStop)
            ui.StopRun();
        else
            QTest::mouseClick(box->button(c.answer == kYes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return stage.load() == 4; }));
        run.join();
        QApplication::processEvents();
        EXPECT_EQ(flagAfterRestart.load(), c.answer != kNo) << "the answer did not reach the run";
        EXPECT_EQ(OpenQuestion(), nullptr);
        EXPECT_FALSE(asked);
        EXPECT_EQ(ui.WaitDialog(), nullptr);
        EXPECT_EQ(ui.FlashProgressDialog(), nullptr);
    }
}

// A caller on the GUI thread waits for the answer too, events running.
TEST(ProgressWindows, AStopOnTheGuiThreadWaitsForTheOpenQuestion)
{
    Owner o;
    o.owner.Start();
    ASSERT_NE(o.owner.Window(), nullptr);
    QTest::mouseClick(o.owner.Window()->findChild<QPushButton*>("Abort"), Qt::LeftButton);
    ASSERT_NE(OpenQuestion(), nullptr);
    bool answered = false;
    QTimer::singleShot(200, [&] {
        if (QMessageBox* box = OpenQuestion()) {
            answered = true;
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        }
    });
    o.owner.Stop();
    EXPECT_TRUE(answered) << "the window went before the answer";
    EXPECT_TRUE(o.abort.load());
    EXPECT_EQ(o.owner.Window(), nullptr);
    EXPECT_EQ(o.Windows(), 0);
}

// Esc in a progress window stops nothing: only Abort, answered Yes, stops
// a run that may be half-way through an erase.
TEST(ProgressWindows, EscNeitherStopsTheRunNorClosesTheWindow)
{
    std::atomic<bool> abort{false};
    std::atomic<bool> stop{false};
    std::atomic<int> address{0};
    tarkon::cWaitDlg wait(QString(), abort);
    tarkon::CTestWaitDlg flash(stop, address, 0x1000);
    for (QDialog* dialog : {static_cast<QDialog*>(&wait), static_cast<QDialog*>(&flash)}) {
        dialog->show();
        const QString caption = dialog->windowTitle();
        QTest::keyClick(dialog, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible()) << "the run closes it, not Esc";
        EXPECT_EQ(OpenQuestion(), nullptr) << "Esc asks nothing";
        EXPECT_EQ(dialog->windowTitle(), caption);
        EXPECT_TRUE(dialog->findChild<QPushButton*>("Abort")->isEnabled());
    }
    EXPECT_FALSE(abort.load());
    EXPECT_FALSE(stop.load());
}

TEST(ProgressWindows, PleaseWaitShowsTheElapsedTimeAndAbortMayBeDisabled)
{
    std::atomic<bool> abort{false};
    tarkon::cWaitDlg dialog(QString(), abort, false);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Processing... Please Wait...");
    EXPECT_EQ(dialog.ElapsedText(), "00:00:00");
    EXPECT_FALSE(dialog.findChild<QPushButton*>("Abort")->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Esc does not close it";
}

TEST(ProgressWindows, FlashProgressFollowsTheAddressAndAbortAsks)
{
    std::atomic<bool> stop{false};
    std::atomic<int> address{0x100};
    {
        tarkon::CTestWaitDlg dialog(stop, address, 0x1000);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Processing... (Abort to stop)");
        EXPECT_EQ(dialog.Bar()->ShownText(), "Address 0x000100h");
        address = 0x800;
        dialog.Tick();
        EXPECT_EQ(dialog.Bar()->ShownText(), "Address 0x000800h");

        {
            BoxAnswer no(QMessageBox::No);
            ClickAbortAndAnswer(dialog, no);
            ASSERT_EQ(no.texts.size(), 1u);
            EXPECT_NE(no.texts[0].find("Abort Operation?"), std::string::npos);
        }
        EXPECT_FALSE(stop.load());
        BoxAnswer yes(QMessageBox::Yes);
        ClickAbortAndAnswer(dialog, yes);
        EXPECT_TRUE(stop.load());
        EXPECT_EQ(dialog.windowTitle(), "Stopping Process. Please Wait...");
        EXPECT_FALSE(dialog.findChild<QPushButton*>("Abort")->isEnabled());
    }
    EXPECT_EQ(address.load(), 0) << "the address goes back to 0 as the window closes";
}

TEST(ProgressWindows, TheShellPicksTheWindowByTheRunsFlag)
{
    QWidget frame;
    tarkon::ShellContext context;
    tarkon::QtShellUi ui(&frame);
    ui.SetContext(&context);
    context.g_nProgressRange = 0x2000;
    context.g_nProgressAddress = 0x40;

    std::thread worker(
        [&] { ui.StartWaitWindow("Processing number 1 of 1 times...Please wait", context.g_bStopRequested); });
    ASSERT_TRUE(WaitFor([&] { return ui.FlashProgressDialog() != nullptr; }));
    worker.join();
    EXPECT_EQ(ui.WaitDialog(), nullptr);
    EXPECT_EQ(ui.FlashProgressDialog()->Bar()->ShownText(), "Address 0x000040h");

    // The user's stop (Esc in the chain window) reaches the open window's flag.
    ui.StopRun();
    EXPECT_TRUE(context.g_bStopRequested.load());
    EXPECT_FALSE(context.g_bUserAbort.load());
    EXPECT_EQ(ui.FlashProgressDialog()->windowTitle(), "Stopping Process. Please Wait...");

    ui.StartWaitWindow("Processing...Please wait", context.g_bUserAbort);
    EXPECT_EQ(ui.FlashProgressDialog(), nullptr) << "one window at a time";
    ASSERT_NE(ui.WaitDialog(), nullptr);
    EXPECT_EQ(ui.WaitDialog()->findChild<QLabel*>("WaitText")->text(), "Processing...Please wait");
    ui.StopWaitWindow();
    EXPECT_EQ(ui.WaitDialog(), nullptr);
    ui.StopRun();
    EXPECT_TRUE(context.g_bUserAbort.load()) << "without a window the run's abort flag";

    ui.StartLoadWindow(context.g_bUserAbort);
    ASSERT_NE(ui.LoadWindow(), nullptr);
    EXPECT_TRUE(ui.LoadWindow()->findChild<QLabel*>("LoadText")->text().startsWith("Loading Device Database"));
    QTest::keyClick(ui.LoadWindow(), Qt::Key_Escape);
    EXPECT_FALSE(ui.LoadWindow()->isVisible()) << "Esc ends the strip early";
    ui.StopLoadWindow();
    EXPECT_EQ(ui.LoadWindow(), nullptr);
}

// A job under the please-wait window that asks, then works on: the window is
// out of sight while the question waits, the question stands over the
// job's window, and the window comes back while the job goes on; between
// the two the user's keys reach no window.
TEST(ProgressWindows, AJobsQuestionPutsThePleaseWaitWindowAsideUntilTheJobGoesOn)
{
    QDialog owner;
    owner.show();
    tarkon::QtShellUi ui(&owner);
    const auto waitShown = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<tarkon::cWaitDlg*>(top) && top->isVisible())
                return true;
        return false;
    };
    bool waitWithQuestion = true;
    QWidget* questionOver = nullptr;
    std::atomic<bool> back{false};
    bool answered = false, escapePressed = false, escapeTaken = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            waitWithQuestion = waitShown();
            questionOver = box->parentWidget();
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            answered = true;
            return;
        }
        if (waitShown()) {
            back = true;
        } else if (answered && !escapePressed) {
            // After the answer, before the window is back: Esc on the job's
            // window would close it under the job.
            escapePressed = true;
            QTest::keyClick(&owner, Qt::Key_Escape);
            escapeTaken = !owner.isVisible();
        }
    });
    user.start();
    bool yes = false;
    const int result = tarkon::RunUnderWaitWindow(&owner, "Working...", [&] {
        yes = ui.AskYesNo("Go on?");
        for (int i = 0; i < 1000 && !back; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 7;
    });
    user.stop();
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(waitWithQuestion);
    EXPECT_EQ(questionOver, &owner);
    EXPECT_TRUE(escapePressed);
    EXPECT_FALSE(escapeTaken);
    EXPECT_TRUE(owner.isVisible());
    EXPECT_TRUE(back.load()) << "the job went on: its window came back";
    EXPECT_FALSE(waitShown()) << "the job's end takes it away";
}

// A run's progress text from its worker reaches the main frame's status bar,
// and so does its "Ready".
TEST(ProgressWindows, TheRunsTextsGoToTheStatusBar)
{
    QMainWindow frame;
    tarkon::QtShellUi ui(&frame);
    std::thread worker([&] { ui.SetStatusText("Processing number 2 of 3 times...Please wait (Abort to Stop)"); });
    worker.join();
    EXPECT_TRUE(WaitFor([&] {
        return frame.statusBar()->currentMessage() ==
               QStringLiteral("Processing number 2 of 3 times...Please wait (Abort to Stop)");
    }));
    ui.SetStatusText("Ready");
    EXPECT_TRUE(WaitFor([&] { return frame.statusBar()->currentMessage() == QStringLiteral("Ready"); }));
}

// A list whose browse hook fills the editor, as the bitstream lists do.
class BrowsingList : public tarkon::CListBoxEx {
public:
    using tarkon::CListBoxEx::CListBoxEx;
    int browsed = -1;

protected:
    void OnBrowse(int index) override
    {
        browsed = index;
        SetEditText("/data/chosen.bit");
    }
};

struct ListFixture {
    QWidget window;
    BrowsingList* list = new BrowsingList(&window);
    tarkon::CListBoxExBuddy* bar = new tarkon::CListBoxExBuddy(&window);
    ListFixture()
    {
        list->setGeometry(0, 30, 300, 200);
        bar->setGeometry(0, 0, 300, 28);
        bar->SetListBox(list);
        list->AddString("a.bit", 11);
        list->AddString("b.bit", 22);
        list->AddString("c.bit", 33);
        window.resize(300, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }
    QLineEdit* Edit() const { return list->GetEditHandle(); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (int i = 0; i < list->count(); ++i)
            t.push_back(list->ItemText(i));
        return t;
    }
    QPoint RowCentre(int row) const { return list->visualItemRect(list->item(row)).center(); }
};

TEST(ListBoxEx, AddFileOpensAnEmptyEntryThatEscOrAnEmptyEnterRemoves)
{
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        ListFixture f;
        QTest::mouseClick(f.bar->Button(0), Qt::LeftButton);
        ASSERT_EQ(f.list->count(), 4);
        EXPECT_EQ(f.list->EditItem(), 3);
        EXPECT_TRUE(f.Edit()->isVisible());
        QTest::keyClick(f.Edit(), key);
        EXPECT_EQ(f.Texts(), (std::vector<std::string>{"a.bit", "b.bit", "c.bit"}));
        EXPECT_FALSE(f.Edit()->isVisible());
    }
}

TEST(ListBoxEx, EditingStoresOnEnterKeepsOnEscAndRemovesWhenEmptied)
{
    struct Case {
        const char* name;
        const char* typed; // null: the text is cleared
        Qt::Key key;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"enter", "z.bit", Qt::Key_Return, {"a.bit", "z.bit", "c.bit"}},
        {"escape", "z.bit", Qt::Key_Escape, {"a.bit", "b.bit", "c.bit"}},
        {"emptied", nullptr, Qt::Key_Escape, {"a.bit", "c.bit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f;
        QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, f.RowCentre(1));
        ASSERT_TRUE(f.Edit()->isVisible());
        EXPECT_EQ(f.Edit()->text(), "b.bit");
        f.Edit()->clear();
        if (c.typed)
            QTest::keyClicks(f.Edit(), c.typed);
        QTest::keyClick(f.Edit(), c.key);
        EXPECT_EQ(f.Texts(), c.after);
        if (c.typed) {
            EXPECT_EQ(f.list->ItemData(1), 22u) << "the entry keeps its data value";
        }
    }
}

TEST(ListBoxEx, TheInPlaceEditorCoversTheEntryFromItsLeftEdge)
{
    ListFixture f;
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, f.RowCentre(1));
    ASSERT_TRUE(f.Edit()->isVisible());
    const QRect entry = f.list->visualItemRect(f.list->item(1));
    const QRect edit(f.Edit()->mapTo(f.list->viewport(), QPoint(0, 0)), f.Edit()->size());
    // No first character of the entry peeks out beside the editor.
    EXPECT_LE(edit.left(), entry.left());
    EXPECT_LE(edit.top(), entry.top());
    EXPECT_GE(edit.bottom(), entry.bottom());
}

TEST(ListBoxEx, DeleteActsOnTheSelectionTheKeyboardMoved)
{
    ListFixture f;
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.RowCentre(0));
    QTest::keyClick(f.list, Qt::Key_Down);
    QTest::keyClick(f.list, Qt::Key_Delete);
    EXPECT_EQ(f.Texts(), (std::vector<std::string>{"a.bit", "c.bit"}));
    QTest::keyClick(f.list, Qt::Key_F2);
    ASSERT_TRUE(f.Edit()->isVisible());
    EXPECT_EQ(f.Edit()->text(), f.list->item(f.list->Selected())->text()) << "F2 edits the selection too";
}

TEST(ListBoxEx, MovesKeepDataAndStopAtTheEnds)
{
    struct Case {
        const char* name;
        int select;
        int button; // 2 up, 3 down
        std::vector<std::string> after;
        int selected;
    };
    const Case cases[] = {
        {"up", 1, 2, {"b.bit", "a.bit", "c.bit"}, 0},
        {"down", 1, 3, {"a.bit", "c.bit", "b.bit"}, 2},
        {"first up", 0, 2, {"a.bit", "b.bit", "c.bit"}, 0},
        {"last down", 2, 3, {"a.bit", "b.bit", "c.bit"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f;
        f.list->setCurrentRow(c.select);
        QTest::mouseClick(f.bar->Button(c.button), Qt::LeftButton);
        EXPECT_EQ(f.Texts(), c.after);
        EXPECT_EQ(f.list->Selected(), c.selected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f.list->ItemData(i), 11u * static_cast<unsigned>(f.list->ItemText(i)[0] - 'a' + 1));
    }
    ListFixture none;
    none.list->setCurrentRow(-1);
    QTest::mouseClick(none.bar->Button(1), Qt::LeftButton);
    EXPECT_EQ(none.list->count(), 3) << "Delete File without a selection does nothing";
}

TEST(ListBoxEx, AltArrowsMoveOnlyWhenMovingIsAllowed)
{
    for (const bool allowed : {false, true}) {
        ListFixture f;
        f.list->SetAllowDrag(allowed);
        f.list->setCurrentRow(0);
        QTest::keyClick(f.list, Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(f.list->ItemText(0), allowed ? "b.bit" : "a.bit");
    }
}

TEST(ListBoxEx, BrowseKeepsTheEditOpenAndItsHookFillsIt)
{
    ListFixture f;
    f.list->setCurrentRow(2);
    QTest::keyClick(f.list, Qt::Key_F2);
    QToolButton* browse = f.list->BrowseButton();
    ASSERT_TRUE(browse->isVisible());
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(f.list->browsed, 2);
    EXPECT_TRUE(f.Edit()->isVisible());
    EXPECT_EQ(f.Edit()->text(), "/data/chosen.bit");
    browse->setFocus();
    EXPECT_TRUE(f.Edit()->isVisible()) << "focus on the browse button keeps the edit";
    f.bar->Button(0)->setFocus();
    EXPECT_FALSE(f.Edit()->isVisible()) << "focus elsewhere stores the text";
    EXPECT_EQ(f.list->ItemText(2), "/data/chosen.bit");
}

struct TreeFixture {
    tarkon::CColumnTreeView view;
    QTreeWidgetItem* chain = nullptr;
    QTreeWidgetItem* shortRow = nullptr;
    QTreeWidgetItem* longRow = nullptr;
    std::vector<QTreeWidgetItem*> edited;
    int activations = 0;
    TreeFixture()
    {
        view.resize(220, 200);
        view.activateChainView = [this] { ++activations; };
        view.editDevice = [this](QTreeWidgetItem* item) { edited.push_back(item); };
        auto& tree = view.GetTreeCtrl();
        chain = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Chain 1")});
        chain->setIcon(0, tarkon::CColumnTreeView::Image(3));
        shortRow = new QTreeWidgetItem(chain, QStringList{QStringLiteral("U1 := SF-256")});
        longRow = new QTreeWidgetItem(
            chain, QStringList{QStringLiteral("U2 := a device name far too long for the pane it sits in")});
        tree.expandAll();
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
    }
    QWidget* Viewport() { return view.GetTreeCtrl().viewport(); }
    QRect Row(QTreeWidgetItem* item) { return view.GetTreeCtrl().visualItemRect(item); }
};

TEST(ColumnTree, TheFirstColumnAlwaysSpansTheView)
{
    TreeFixture f;
    EXPECT_EQ(f.view.ColumnWidths().front(), 220);
    f.view.resize(400, 200);
    EXPECT_EQ(f.view.ColumnWidths().front(), 400);
    EXPECT_EQ(f.view.GetTreeCtrl().m_cxFirstCol, 400);
    EXPECT_EQ(f.view.GetTreeCtrl().width(), 400) << "no horizontal scrolling";
}

TEST(ColumnTree, OnlyTheFirstColumnSelectsAndTheRightButtonOnlySelects)
{
    TreeFixture f;
    f.view.SetColumnWidths({120, 100});
    auto& tree = f.view.GetTreeCtrl();
    QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, QPoint(180, f.Row(f.shortRow).center().y()));
    EXPECT_NE(tree.currentItem(), f.shortRow) << "right of the first column";
    QTest::mouseClick(f.Viewport(), Qt::LeftButton, {},
                      QPoint(f.Row(f.shortRow).left() + 10, f.Row(f.shortRow).center().y()));
    EXPECT_EQ(tree.currentItem(), f.shortRow);
    QTest::mouseClick(f.Viewport(), Qt::RightButton, {},
                      QPoint(f.Row(f.longRow).left() + 10, f.Row(f.longRow).center().y()));
    EXPECT_EQ(tree.currentItem(), f.longRow);
    EXPECT_GE(f.activations, 3) << "each click makes the chain list active first";
}

TEST(ColumnTree, ADoubleClickOnARowAsksToEditItsDevice)
{
    TreeFixture f;
    QTest::mouseDClick(f.Viewport(), Qt::LeftButton, {},
                       QPoint(f.Row(f.shortRow).left() + 8, f.Row(f.shortRow).center().y()));
    ASSERT_EQ(f.edited.size(), 1u);
    EXPECT_EQ(f.edited[0], f.shortRow);
}

TEST(ColumnTree, ACutOffDeviceRowShowsItsWholeTextInATip)
{
    TreeFixture f;
    QTest::mouseMove(f.Viewport(), QPoint(f.Row(f.longRow).left() + 8, f.Row(f.longRow).center().y()));
    ASSERT_NE(f.view.ToolTip(), nullptr);
    EXPECT_EQ(f.view.ToolTip()->text(), f.longRow->text(0));
    QTest::mouseMove(f.Viewport(), QPoint(f.Row(f.shortRow).left() + 8, f.Row(f.shortRow).center().y()));
    EXPECT_EQ(f.view.ToolTip(), nullptr) << "a label that fits gets no tip";
    QTest::mouseMove(f.Viewport(), QPoint(f.Row(f.longRow).left() + 8, f.Row(f.longRow).center().y()));
    ASSERT_NE(f.view.ToolTip(), nullptr);
    QTest::keyClick(&f.view.GetTreeCtrl(), Qt::Key_Down);
    EXPECT_EQ(f.view.ToolTip(), nullptr) << "a key hides it";
    EXPECT_EQ(tarkon::DeviceRowName("  Chain 1 "), "");
    EXPECT_EQ(tarkon::DeviceRowName(" U2 := x"), "U2");
}

// The width the tree pane is fitted to follows its open rows as they change
// (measured once, then kept up as rows come): rows added at once or in
// slices, under a closed row, opened, closed, renamed, removed.
TEST(ColumnTree, ItsRowsWidthFollowsItsOpenRows)
{
    TreeFixture f;
    auto& tree = f.view.GetTreeCtrl();
    // Every open row's label measured afresh, as the tree paints it.
    const auto labels = [&] {
        int widest = 0;
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            widest = std::max(widest, tree.LabelRect(item).right() + 1);
            for (int i = 0; item->isExpanded() && i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            walk(tree.topLevelItem(i));
        const int bar = tree.verticalScrollBar()->isVisible() ? tree.verticalScrollBar()->width() : 0;
        return widest + 2 * tree.frameWidth() + bar;
    };
    const auto row = [](const QString& text) { return new QTreeWidgetItem(QStringList{text}); };
    const int first = f.view.RowsWidth();
    EXPECT_EQ(first, labels());

    // Slices of rows, each wider than the last, under the open chain row.
    int twoSlices = 0;
    QList<QTreeWidgetItem*> items;
    for (int slice = 1; slice <= 3; ++slice) {
        twoSlices = f.view.RowsWidth();
        items.clear();
        for (int i = 0; i < 50; ++i)
            items.push_back(row(QStringLiteral("U%1 := ").arg(i) + QString(20 * slice, QLatin1Char('w'))));
        f.chain->addChildren(items);
        EXPECT_EQ(f.view.RowsWidth(), labels()) << "slice " << slice;
    }
    const int sliced = f.view.RowsWidth();
    EXPECT_GT(sliced, twoSlices);
    EXPECT_GT(twoSlices, first);

    // A wide row under a closed row counts once that row opens, and no longer
    // once it closes again.
    QTreeWidgetItem* closed = row(QStringLiteral("Flash Programmer"));
    f.chain->addChild(closed);
    closed->addChild(row(QString(120, QLatin1Char('W'))));
    EXPECT_EQ(f.view.RowsWidth(), sliced);
    closed->setExpanded(true);
    EXPECT_GT(f.view.RowsWidth(), sliced);
    EXPECT_EQ(f.view.RowsWidth(), labels());
    closed->setExpanded(false);
    EXPECT_EQ(f.view.RowsWidth(), sliced);

    // Rows gone or a label changed are measured again.
    for (QTreeWidgetItem* item : items)
        delete f.chain->takeChild(f.chain->indexOfChild(item));
    EXPECT_EQ(f.view.RowsWidth(), twoSlices);
    f.shortRow->setText(0, QStringLiteral("U1 := ") + QString(100, QLatin1Char('w')));
    EXPECT_GT(f.view.RowsWidth(), sliced);
    EXPECT_EQ(f.view.RowsWidth(), labels());
    tree.clear();
    EXPECT_EQ(f.view.RowsWidth(), 0);
}

} // namespace
