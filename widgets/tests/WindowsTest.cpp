/*
 * Drives the program's windows with simulated keys, clicks and moves and checks what they leave
 * behind. A recording host stands behind each window: its profile is a map that keeps their
 * places, it records the messages they give, and it answers their questions with a preset yes or
 * no. The tests of places move one window, let it go, and expect the next one made with the same
 * host to come up there. The dialog tests check when the fields are exchanged and who deletes the
 * dialog; the progress tests check counting, cancelling and deletion from inside the event pump.
 */
#include <gtest/gtest.h>

#include <QFileSystemModel>

#include <QTreeView>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "base/PrivateTempDir.h"
#include "widgets/BaseDialog.h"
#include "widgets/ChooseDir.h"
#include "widgets/Frames.h"
#include "widgets/ProgressWnd.h"
#include "widgets/QtText.h"
#include "widgets/models/RecordingHost.h"

namespace {

using widgets::RecordingHost;

// Lets windows that closed for good go.
void DrainDeletes()
{
    // A plain processEvents() leaves deleteLater() requests waiting, so they are sent here by
    // type, with nullptr for all receivers. The short wait comes first so that queued closing work
    // can run and post its requests.
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each of the three frames starts from what the one before left in the host. The last one checks
// that maximizing does not overwrite the normal rectangle: it opens maximized, yet has 120, 80,
// 640, 400 to go back to.
TEST(Frames, AFrameClosedMovedOrMaximizedReopensInPlace)
{
    RecordingHost host;
    {
        widgets::CFrameWndEx frame(host);
        frame.show();
        frame.setGeometry(120, 80, 640, 400);
        QApplication::processEvents();
        frame.close();
    }
    ASSERT_TRUE(host.profile.count("Position/MainWnd"));
    {
        widgets::CFrameWndEx again(host);
        // Unlike the kept size, so that a match below can come only from the profile.
        again.resize(300, 200);
        again.show();
        QApplication::processEvents();
        EXPECT_EQ(again.geometry(), QRect(120, 80, 640, 400));
        again.showMaximized();
        QApplication::processEvents();
        again.close();
    }
    widgets::CFrameWndEx third(host);
    third.show();
    QApplication::processEvents();
    EXPECT_TRUE(third.isMaximized());
    EXPECT_EQ(third.normalGeometry(), QRect(120, 80, 640, 400));
}

// A main window's first start, with no place kept yet, is in the middle of
// the screen's work area (and no larger than it), wherever it was made.
TEST(Frames, AMainFrameWithNoPlaceKeptOpensInTheMiddleOfTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Allows one pixel because QRect::center() works in whole numbers: columns 0 to 399 have their
    // centre at 199, not 199.5. The frame's borders and title are counted in.
    const auto centred = [&](const QWidget& w) {
        return std::abs(w.frameGeometry().center().x() - area.center().x()) <= 1 &&
               std::abs(w.frameGeometry().center().y() - area.center().y()) <= 1;
    };
    RecordingHost host;
    {
        widgets::CFrameWndEx frame(host);
        // Starts in the corner, so only the frame's own move can bring it to the middle. Its size
        // has to stay as set.
        frame.setGeometry(0, 0, 400, 300);
        frame.show();
        QApplication::processEvents();
        EXPECT_TRUE(centred(frame)) << frame.frameGeometry().x() << "," << frame.frameGeometry().y();
        EXPECT_EQ(frame.size(), QSize(400, 300));
    }

    widgets::CMDIFrameWndEx mdi(host, "Frame");
    // Asks for too much on purpose: on a work area 1920 wide this is 2220, which has to come back
    // as 1920 or less.
    mdi.setGeometry(0, 0, area.width() + 300, 200);
    mdi.show();
    // Unlike the frame above, the MDI frame does not place itself when shown, so it is told to.
    mdi.RestorePosition();
    QApplication::processEvents();
    EXPECT_LE(mdi.width(), area.width());
    EXPECT_GE(mdi.frameGeometry().left(), area.left());
    // A frame about as wide as the area may be centred or just begin at the left edge; either is
    // accepted.
    EXPECT_TRUE(centred(mdi) || mdi.frameGeometry().left() == area.left());

    // A dialog that keeps its place is not moved by a start without one.
    widgets::CPlacementDialog dialog(host, "Options");
    dialog.setGeometry(10, 20, 200, 100);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.geometry().topLeft(), QPoint(10, 20));
}

TEST(Frames, ChildFramesShareOnePlaceAndTheMdiFrameRestoresOnlyWhenAsked)
{
    RecordingHost host;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    {
        auto* child = new widgets::CMDIChildWndEx(host);
        area.addSubWindow(child);
        child->show();
        // Set after show(), as the area places a new child itself.
        child->setGeometry(30, 40, 300, 200);
        // Deleted without being closed, so keeping the place must not depend on close().
        delete child;
    }
    auto* next = new widgets::CMDIChildWndEx(host);
    area.addSubWindow(next);
    next->show();
    QApplication::processEvents();
    EXPECT_EQ(next->geometry(), QRect(30, 40, 300, 200));

    widgets::CMDIFrameWndEx main(host, "Frame");
    main.setGeometry(10, 10, 200, 100);
    // Stores 10, 10, 200, 100 by an outright call. The frame is then moved elsewhere, so that a
    // restore can be told from no restore.
    main.SavePosition();
    main.setGeometry(50, 50, 400, 300);
    main.show();
    QApplication::processEvents();
    EXPECT_EQ(main.geometry(), QRect(50, 50, 400, 300)); // showing alone restores nothing
    main.RestorePosition();
    EXPECT_EQ(main.geometry(), QRect(10, 10, 200, 100));
    EXPECT_FALSE(main.Placement().Pending());
}

TEST(Frames, DialogsAndTextWindowsReopenWhereTheyWere)
{
    RecordingHost host;
    {
        widgets::CPlacementDialog dialog(host, "SelectDevice");
        dialog.show();
        dialog.setGeometry(200, 150, 300, 220);
        // accept() hides a dialog without sending it a close event, so the place has to be kept on
        // this way out too.
        dialog.accept();
    }
    widgets::CPlacementDialog again(host, "SelectDevice");
    again.show();
    EXPECT_EQ(again.geometry(), QRect(200, 150, 300, 220));
    {
        widgets::CEditEx log(host);
        log.setGeometry(5, 6, 250, 120);
    } // never shown: nothing pending, but the place is still kept
    widgets::CEditEx shown(host);
    // Asked for its place outright, without being shown.
    shown.RestorePosition();
    EXPECT_EQ(shown.geometry(), QRect(5, 6, 250, 120));
}

// A dialog with one field for a whole number, used to watch the base class at work. It counts the
// exchanges it is asked for and reports its own destruction.
class NumberDialog : public widgets::CBaseDialog {
public:
    // The flag must outlive the dialog, because the destructor writes to it. Null is allowed, and
    // then nothing is reported.
    explicit NumberDialog(bool* deleted) : m_deleted(deleted)
    {
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("number"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->setObjectName(QStringLiteral("buttons"));
        connect(buttons, &QDialogButtonBox::accepted, this, &NumberDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &NumberDialog::reject);
    }
    ~NumberDialog() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    QLineEdit* edit;
    int exchanges = 0;

protected:
    // Returning false keeps the dialog open on Ok: "x1" or an empty field fails, "12" passes. The
    // count goes up first, so failed tries are counted too.
    bool DataExchange() override
    {
        ++exchanges;
        bool ok = false;
        edit->text().toInt(&ok);
        return ok;
    }

private:
    bool* m_deleted;
};

// Relies on the object name given to the button box; the dialog must have such a box, as the
// result of the search is used at once.
QPushButton* Button(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttons"))->button(which);
}

TEST(BaseDialog, AModelessDialogStaysOpenOnABadFieldAndDeletesItselfWhenDone)
{
    bool deleted = false;
    // Made with new because it deletes itself when it ends. The QPointer turns null at that
    // moment, so the test can ask about the dialog without touching freed memory.
    QPointer<NumberDialog> dialog = new NumberDialog(&deleted);
    dialog->SetBackColor(QColor(192, 192, 192));
    dialog->show();
    QTest::keyClicks(dialog->edit, QStringLiteral("x1"));
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    QApplication::processEvents();
    // The failed exchange must not have ended the dialog; the test stops here if it did, before
    // the pointer is used again.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(192, 192, 192));
    dialog->edit->setText(QStringLiteral("12"));
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    DrainDeletes();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(dialog);
}

TEST(BaseDialog, CancelAndEscNeverExchangeAndAModalDialogSurvivesItsEnd)
{
    bool deleted = false;
    QPointer<NumberDialog> modeless = new NumberDialog(&deleted);
    modeless->show();
    QTest::keyClick(modeless, Qt::Key_Escape);
    DrainDeletes();
    EXPECT_TRUE(deleted);

    bool modalDeleted = false;
    NumberDialog modal(&modalDeleted);
    // Turns the self-deletion off, which a dialog on the stack needs, as it is destroyed at the
    // end of the scope anyway.
    modal.SetModeless(false);
    // exec() does not return until the dialog ends, so the keys are queued beforehand; the timer
    // fires once exec() runs its own event loop. Return in the field then works as Ok.
    QTimer::singleShot(0, &modal, [&modal] {
        modal.edit->setText(QStringLiteral("5"));
        QTest::keyClick(modal.edit, Qt::Key_Return);
    });
    EXPECT_EQ(modal.exec(), QDialog::Accepted);
    EXPECT_EQ(modal.exchanges, 1);
    // The same dialog runs a second time. The count stays at 1 after Esc, so only the Ok of the
    // first run exchanged anything.
    QTimer::singleShot(0, &modal, [&modal] { QTest::keyClick(&modal, Qt::Key_Escape); });
    EXPECT_EQ(modal.exec(), QDialog::Rejected);
    EXPECT_EQ(modal.exchanges, 1);
    // Runs any deletion that might be queued, so that the check after it means something.
    DrainDeletes();
    EXPECT_FALSE(modalDeleted);
}

TEST(ChooseDir, TypedFoldersAreCheckedAndOneLevelIsCreatedAfterYes)
{
    bkit::PrivateTempDir dir("choose");
    RecordingHost host;
    widgets::CChooseDir chooser(host, dir.Path());
    auto* edit = chooser.findChild<QLineEdit*>(QStringLiteral("folderName"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(widgets::PathFromQt(edit->text()), dir.Path()); // no upper-casing
    chooser.show();
    chooser.activateWindow();
    // A widget has the keyboard focus only in an active window, and activation arrives later, so
    // the test waits before asking who has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &chooser; }));
    // The list stands on the start folder, its levels opened, and has the
    // keys: Up goes to the folder above, and the name follows.
    auto* tree = chooser.findChild<QTreeView*>(QStringLiteral("folders"));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->hasFocus());
    {
        // A second chooser does the walking, so the first still stands on its start folder for the
        // checks below.
        widgets::CChooseDir walk(host, dir.Path());
        walk.show();
        walk.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &walk; }));
        auto* list = walk.findChild<QTreeView*>(QStringLiteral("folders"));
        auto* name = walk.findChild<QLineEdit*>(QStringLiteral("folderName"));
        ASSERT_EQ(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Left); // a folder without open levels: up one
        EXPECT_EQ(widgets::PathFromQt(name->text()), std::filesystem::path(dir.Path()).parent_path().string());
    }
    // The cast holds only while the tree shows the file system model directly, with no proxy model
    // in between.
    auto* files = static_cast<QFileSystemModel*>(tree->model());
    EXPECT_EQ(widgets::PathFromQt(files->filePath(tree->currentIndex())), dir.Path());
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
    edit->setText(QStringLiteral("bad|name"));
    chooser.accept();
    EXPECT_TRUE(chooser.isVisible());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], "bad|name is not a valid pathname.\r\n");
    // The text has to be in both of the host's records, once in each.
    EXPECT_EQ(host.messages, host.boxes);

    const std::string fresh = dir.Path() + "/Müller";
    edit->setText(widgets::PathToQt(fresh));
    // The same name is tried twice. Answered no, the folder is not made and the window stays;
    // answered yes, it is made and the window closes.
    host.answer = false;
    chooser.accept();
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_FALSE(std::filesystem::exists(fresh));
    host.answer = true;
    chooser.accept();
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_TRUE(std::filesystem::is_directory(fresh)); // the UTF-8 path made as it stands
    EXPECT_EQ(chooser.FolderName(), fresh);

    // Two levels below what exists: one level only is made, so nothing is.
    widgets::CChooseDir deeper(host, dir.Path());
    deeper.show();
    const std::string twoDown = dir.Path() + "/new/er";
    deeper.findChild<QLineEdit*>(QStringLiteral("folderName"))->setText(widgets::PathToQt(twoDown));
    // The host is shared with the first chooser, whose message would otherwise be counted here.
    host.boxes.clear();
    // The answer is still yes from before, so the refusal comes from the missing folder "new" and
    // not from a no.
    deeper.accept();
    EXPECT_TRUE(deeper.isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/new"));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], "There was a problem creating " + twoDown + ".\r\nThe new directory was not created.\r\n");
}

TEST(ProgressWindow, CaptionPercentAndBarFollowTheSteps)
{
    RecordingHost host;
    widgets::CProgressWnd progress(host);
    EXPECT_TRUE(progress.isVisible());
    progress.SetPos(0);
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Progress")); // no percent yet
    progress.Reset();
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Progress [0%]"));
    progress.SetRange(0, 3, 1);
    progress.SetText("Trying M25P16");
    // Steps of 1 in a range of 3 show that the percent is rounded and not cut off: 1 of 3 is 33.3
    // and gives 33, 2 of 3 is 66.7 and gives 67.
    const char* captions[] = {"Progress [33%]", "Progress [67%]", "Progress [100%]"};
    for (const char* caption : captions) {
        progress.StepIt();
        EXPECT_TRUE(progress.PeekAndPump(true));
        EXPECT_EQ(progress.windowTitle(), QString::fromLatin1(caption));
    }
    EXPECT_EQ(progress.findChild<QLabel*>(QStringLiteral("progressText"))->text(), QStringLiteral("Trying M25P16"));
    EXPECT_EQ(progress.findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(), 3);
    // A fourth step goes past the end. The percent is not capped, as 4 of 3 gives 133, while the
    // bar stays at its maximum.
    progress.StepIt();
    EXPECT_EQ(progress.Percent(), 133);
    EXPECT_EQ(progress.findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(), 3); // shows full
}

TEST(ProgressWindow, CancelAndEscSetTheFlagModalOrNot)
{
    // Runs the same steps without and with the owner blocked. The value is added to the checks so
    // that a failure tells which round it was.
    for (const bool modal : {false, true}) {
        RecordingHost host;
        QWidget owner;
        owner.show();
        widgets::CProgressWnd progress(host, &owner);
        if (modal) {
            ASSERT_TRUE(progress.BeginModal());
            EXPECT_FALSE(owner.isEnabled());
        }
        progress.SetRange(0, 10, 1);
        // A key waiting in the queue; Esc counts only where the caller asks.
        const auto pressEsc = [&progress] {
            // The event is posted and not sent, so the window sees it only when the pump runs. The
            // queue takes ownership of the event, so nothing deletes it here.
            QCoreApplication::postEvent(&progress, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        };
        pressEsc();
        // Uses up the first key without cancelling, so the next round needs a press of its own.
        progress.PeekAndPump(false);
        EXPECT_FALSE(progress.IsCancelled()) << modal;
        pressEsc();
        progress.PeekAndPump(true);
        EXPECT_TRUE(progress.IsCancelled()) << modal;
        EXPECT_FALSE(progress.isVisible());
        // Cancelling has to give the owner back in the modal round; in the other it was never
        // disabled.
        EXPECT_TRUE(owner.isEnabled());
        // Makes the window ready for another run: the flag is cleared and the window is shown
        // again.
        progress.Reset();
        EXPECT_FALSE(progress.IsCancelled());
        EXPECT_TRUE(progress.isVisible());
        // The click goes straight to the button, so it cancels without the pump.
        QTest::mouseClick(progress.findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
        EXPECT_TRUE(progress.IsCancelled()) << modal;
        EXPECT_TRUE(host.profile.count("Settings/X"));
    }
}

TEST(ProgressWindow, AWindowClosedInsideThePumpIsNotTouchedAgain)
{
    RecordingHost host;
    auto* progress = new widgets::CProgressWnd(host);
    QPointer<widgets::CProgressWnd> watch(progress);
    // A handler that runs inside the pump closes the window for good.
    QMetaObject::invokeMethod(qApp, [progress] { delete progress; }, Qt::QueuedConnection);
    // The queued call runs while PeekAndPump() is still on the stack, so the object is gone before
    // the function returns. False tells the caller just that, and the pointer must not be used
    // afterwards.
    EXPECT_FALSE(progress->PeekAndPump(true));
    EXPECT_FALSE(watch);
}

TEST(ProgressWindow, APositionNeverSavedOrOffTheScreenCentres)
{
    RecordingHost host;
    // Only X is out of range while Y is a usable 40, so one such value is enough for the kept
    // place to be passed over.
    host.profile["Settings/X"] = "-1";
    host.profile["Settings/Y"] = "40";
    widgets::CProgressWnd centred(host);
    // The exact middle depends on the screen and the window's size, so the test asks only that X
    // is not at or left of the edge.
    EXPECT_GT(centred.x(), 0);
    // The place is read while the window is made, so the values are set before the second one.
    host.profile["Settings/X"] = "30";
    host.profile["Settings/Y"] = "40";
    widgets::CProgressWnd placed(host);
    EXPECT_EQ(placed.pos(), QPoint(30, 40));
}

} // namespace
