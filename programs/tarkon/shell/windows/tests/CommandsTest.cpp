/*
 * Drives the main frame as a user does, with menu keys, triggered actions and a tray popup, and
 * checks its menus, tool bars, status bar, window state and icon. The Frame fixture joins a test
 * shell, a widget host and a shown CMainFrame; the tests open chain windows in it and read the
 * result from the Qt widgets or from the stored profile. Popups arrive through the event loop, so
 * they are waited for with WaitFor or caught by a timer. The menu look is shared by the whole
 * process, so the test that changes it also sets it back.
 */
#include <gtest/gtest.h>


#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/ShellPictures.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/Controls.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"

namespace {

using shellqt::WaitFor;

// The member order matters: frame takes host in its constructor, so host is declared first and
// destroyed last, while the context comes from the base and outlives both.
struct Frame : shelltest::TestShell {
    Frame() : host(context), frame(context, host)
    {
        context.ui = &frame.Ui();
        context.g_bCommandLineMode = false;
        frame.show();
        QApplication::setActiveWindow(&frame);
        (void)QTest::qWaitForWindowActive(&frame);
    }
    // The destructor body runs before the members go, so the context has dropped the interface by
    // the time the frame is destroyed.
    ~Frame() { context.ui = nullptr; }
    std::string Titles()
    {
        std::string t;
        for (QAction* a : frame.menuBar()->actions())
            t += widgets::FromQt(a->text()) + ";";
        return t;
    }
    // The items of the popup that Alt and the key open, as a user reads them.
    std::vector<QAction*> OpenMenu(Qt::Key key)
    {
        QTest::keyClick(&frame, key, Qt::AltModifier);
        std::vector<QAction*> items;
        // If no popup shows in time the list comes back empty, and a caller that checks for the
        // absence of an item has to rule that out first.
        if (!WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
            return items;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* a : menu->actions())
            items.push_back(a);
        // Left open, this popup would be taken for the next menu by a later wait. The actions in
        // the list are still read after it has closed.
        menu->close();
        return items;
    }
    QAction* Action(std::uint32_t id) { return frame.Actions().Find(id); }
    tarkon::TarkonWidgetHost host;
    tarkon::CMainFrame frame;
};

TEST(FrameCommands, MenuNineFramesTheChainWindowsCommandsAndTheyWaitDisabled)
{
    Frame f;
    EXPECT_EQ(f.Titles(), "&File;&Options;&Tools;&View;&Help;");
    f.frame.OpenChainWindow(std::string());
    EXPECT_EQ(f.Titles(), "&File;&Edit;&Project;&Generate;&Options;&Tools;&View;&Help;");

    const std::vector<QAction*> edit = f.OpenMenu(Qt::Key_E);
    ASSERT_FALSE(edit.empty());
    std::string texts;
    QMenu* operations = nullptr;
    for (QAction* a : edit) {
        // A separator has an empty text, so it shows in the joined string as two semicolons in a
        // row.
        texts += widgets::FromQt(a->text()) + ";";
        if (a->menu())
            operations = a->menu();
    }
    EXPECT_EQ(texts, "Cu&t\tCtrl+X;&Copy\tCtrl+C;&Paste\tCtrl+V;;Add C&hain Mark\tCtrl+Ins;"
                     "&Delete Chain Mark\tCtrl+Del;;&Add Device\tIns;De&lete Device\tDel;&Edit Device\tSpace;;"
                     "Move Device &Up;Mo&ve Device Down;Reverse Chain &Order;;Clear Status &Window;"
                     "Set Chai&n Operations;");
    ASSERT_NE(operations, nullptr);
    EXPECT_EQ(operations->actions().size(), 11);
    // This test attaches no command set to the chain window, so nothing answers for its commands;
    // Clear Status is the one plain item that works without one. Separators and the submenu are
    // left out of the check.
    for (QAction* a : edit) {
        if (!a->isSeparator() && !a->menu()) {
            EXPECT_EQ(a->isEnabled(), a == f.Action(tarkon::cmd::kClearStatus)) << widgets::FromQt(a->text());
        }
    }
    EXPECT_TRUE(f.Action(35)->shortcut().isEmpty());
}

// The File menu keeps the chain files opened last, for the next start too;
// a greyed "Recent File" stands in while there are none.
TEST(FrameCommands, TheRecentChainFilesAreKeptAndReopenByTheirNumber)
{
    Frame f;
    // The popup is returned still open, so that the caller can press a number in it; otherwise the
    // caller closes it.
    const auto fileMenu = [](tarkon::CMainFrame& frame) {
        QTest::keyClick(&frame, Qt::Key_F, Qt::AltModifier);
        QMenu* menu = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        return menu;
    };
    // An item counts as recent by its command id, from kRecentFile up to but not including
    // kRecentFile plus kRecentFileCount. Hidden items are skipped and disabled ones marked, so one
    // list comparison checks presence, order and state.
    const auto recentItems = [](QMenu* menu) {
        std::vector<std::string> items;
        for (QAction* a : menu->actions()) {
            const std::uint32_t id = a->data().toUInt();
            if (!a->isVisible() || id < tarkon::cmd::kRecentFile || id >= tarkon::cmd::kRecentFile + tarkon::cmd::kRecentFileCount)
                continue;
            items.push_back((a->isEnabled() ? "" : "(greyed) ") + widgets::FromQt(a->text()));
        }
        return items;
    };
    QMenu* menu = fileMenu(f.frame);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(recentItems(menu), std::vector<std::string>{"(greyed) Recent File"});
    menu->close();

    const std::string chain = f.folder.File("board.xcf");
    const std::string legacy = f.folder.File("old.dld");
    const std::string gone = f.folder.File("gone.xcf");
    shelltest::WriteText(chain, "<xcf/>");
    shelltest::WriteText(legacy, "JTAG JNOP 8\n");
    // The first frame is already built, so these entries are meant for the second one, which is
    // constructed on the same context and host.
    f.host.WriteProfileString("Recent File List", "File1", legacy);
    f.host.WriteProfileString("Recent File List", "File2", chain);
    f.host.WriteProfileString("Recent File List", "File3", gone);

    // The next start shows them, numbered; the number's key reopens one and
    // puts it first.
    tarkon::CMainFrame again(f.context, f.host);
    again.show();
    QApplication::setActiveWindow(&again);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    menu = fileMenu(again);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(recentItems(menu), (std::vector<std::string>{"&1 " + legacy, "&2 " + chain, "&3 " + gone}));
    QTest::keyClick(menu, Qt::Key_2);
    ASSERT_TRUE(WaitFor([&] { return again.ActiveChainWindow() != nullptr; }));
    EXPECT_EQ(again.ActiveChainWindow()->ChainFile(), chain);
    // The chosen entry moves from second to first and the one before it slides down: legacy,
    // chain, gone becomes chain, legacy, gone.
    EXPECT_EQ(f.host.GetProfileString("Recent File List", "File1", ""), chain);
    EXPECT_EQ(f.host.GetProfileString("Recent File List", "File2", ""), legacy);

    // A file that is gone leaves the list as it is chosen.
    again.Actions().Find(tarkon::cmd::kRecentFile + 2)->trigger();
    // The offset 2 picked the third entry. The active chain window takes the missing file's name
    // all the same; what changes is the list, whose File3 now reads back as the empty fallback.
    EXPECT_EQ(again.ActiveChainWindow()->ChainFile(), gone);
    EXPECT_EQ(f.host.GetProfileString("Recent File List", "File3", ""), "");
    menu = fileMenu(again);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(recentItems(menu), (std::vector<std::string>{"&1 " + chain, "&2 " + legacy}));
    menu->close();
}

// The background is a matter of the view, with or without a chain window.
TEST(FrameCommands, BackgroundIsOnTheViewMenu)
{
    Frame f;
    const auto texts = [&](Qt::Key key) {
        std::vector<std::string> t;
        for (QAction* a : f.OpenMenu(key))
            t.push_back(widgets::FromQt(a->text()));
        return t;
    };
    for (const bool chainWindow : {false, true}) {
        SCOPED_TRACE(chainWindow);
        if (chainWindow)
            f.frame.OpenChainWindow(std::string());
        const std::vector<std::string> view = texts(Qt::Key_V);
        EXPECT_NE(std::find(view.begin(), view.end(), "&Background..."), view.end());
        const std::vector<std::string> tools = texts(Qt::Key_T);
        // Without this an unopened Tools menu, which gives an empty list, would pass the absence
        // check below.
        ASSERT_FALSE(tools.empty());
        EXPECT_EQ(std::find(tools.begin(), tools.end(), "&Background..."), tools.end());
    }
}

TEST(FrameCommands, ToolBarsEightAndNine)
{
    Frame f;
    const auto ids = [&](QToolBar* bar) {
        std::vector<std::uint32_t> v;
        // Separators are written as 0, so the grouping of the buttons is compared along with their
        // order.
        for (QAction* a : bar->actions())
            v.push_back(a->isSeparator() ? 0u : a->data().toUInt());
        return v;
    };
    auto* main = f.frame.findChild<QToolBar*>("MainToolBar");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ids(main),
              (std::vector<std::uint32_t>{57600, 57601, 57603, 0,   57607, 0,    56,  64, 0,   359, 0,  35,  0,
                                          734,   36,    37,    640, 1340,  1252, 945, 0,  506, 0,   49, 884, 0, 57669}));
    EXPECT_TRUE(f.frame.EditBar()->isHidden()) << "no chain window, no edit bar";
    f.frame.OpenChainWindow(std::string());
    EXPECT_FALSE(f.frame.EditBar()->isHidden());
    EXPECT_EQ(ids(f.frame.EditBar()),
              (std::vector<std::uint32_t>{40, 41, 42, 0, 38, 39, 0, 57635, 57634, 57637, 0, 43, 44, 46}));
    f.frame.CloseAllChainWindows();
    EXPECT_TRUE(f.frame.EditBar()->isHidden());
}

TEST(FrameCommands, TheItemsOfAChainWindowsCommandsMirrorItsOwnAndRunThere)
{
    Frame f;
    tarkon::CChildFrame* chain = f.frame.OpenChainWindow(std::string());
    tarkon::CChildFrame* other = f.frame.OpenChainWindow(std::string());
    // The chain views' own commands, as a chain view registers them.
    widgets::CommandActions own(chain), others(other);
    own.AddTable(tarkon::MenuCommands(tarkon::CommandOwner::ChainView));
    others.AddTable(tarkon::MenuCommands(tarkon::CommandOwner::ChainView));
    chain->SetCommands(&own);
    other->SetCommands(&others);
    std::vector<std::uint32_t> ran;
    QObject::connect(&own, &widgets::CommandActions::triggered, [&](std::uint32_t id) { ran.push_back(id); });
    // Only the active window's command may run; a trigger that reaches the other set is recorded
    // as a failure on the spot.
    QObject::connect(&others, &widgets::CommandActions::triggered, [&](std::uint32_t) { ADD_FAILURE() << "not active"; });
    // The two sets start in opposite states, so the item's state shows which window it is
    // following.
    own.Find(tarkon::cmd::kCopy)->setEnabled(false);
    others.Find(tarkon::cmd::kCopy)->setEnabled(true);

    f.frame.Client()->setActiveSubWindow(chain);
    QAction* copy = f.Action(tarkon::cmd::kCopy);
    EXPECT_FALSE(copy->isEnabled());
    own.Find(tarkon::cmd::kCopy)->setEnabled(true);
    EXPECT_TRUE(copy->isEnabled()) << "the item follows the window's command at once";
    copy->trigger();
    EXPECT_EQ(ran, std::vector<std::uint32_t>{tarkon::cmd::kCopy});
    EXPECT_TRUE(copy->shortcut().isEmpty()) << "the chain window binds its keys";
    EXPECT_EQ(widgets::FromQt(copy->text()), "&Copy\tCtrl+C");

    f.frame.Client()->setActiveSubWindow(other);
    others.Find(tarkon::cmd::kCopy)->setEnabled(false);
    EXPECT_FALSE(copy->isEnabled());
    // The inactive window now says enabled and the active one disabled, the reverse of the start,
    // so a stale link to the first window would show.
    own.Find(tarkon::cmd::kCopy)->setEnabled(true);
    EXPECT_FALSE(copy->isEnabled()) << "a window that is not the active one has no say";
    // The command sets are locals and are destroyed before the frame is, so the windows let go of
    // them first.
    chain->SetCommands(nullptr);
    other->SetCommands(nullptr);
    f.frame.CloseAllChainWindows();
    EXPECT_FALSE(copy->isEnabled()) << "no chain window, nothing to copy";
}

TEST(FrameCommands, TheEditBarCommandShowsOrHidesTheEditBarAndKeepsTheChoice)
{
    Frame f;
    f.frame.OpenChainWindow(std::string());
    ASSERT_TRUE(f.frame.EditBar()->isVisible());
    QAction* editBar = f.Action(tarkon::cmd::kEditBar);
    ASSERT_TRUE(editBar->isChecked());
    editBar->trigger();
    EXPECT_FALSE(f.frame.EditBar()->isVisible());
    EXPECT_TRUE(f.frame.findChild<QToolBar*>("MainToolBar")->isVisible()) << "the main tool bar stays";
    EXPECT_EQ(tarkon::ReadSetting(f.context, "TARKONSYS GUI", "View Edit Bar"), "FALSE");
    // The next chain window shows the bar as it was left.
    f.frame.OpenChainWindow(std::string());
    EXPECT_FALSE(f.frame.EditBar()->isVisible());
    editBar->trigger();
    EXPECT_TRUE(f.frame.EditBar()->isVisible());
    EXPECT_EQ(tarkon::ReadSetting(f.context, "TARKONSYS GUI", "View Edit Bar"), "TRUE");
    // Without a chain window the View menu offers no edit bar to check.
    f.frame.CloseAllChainWindows();
    // The choice was last set to TRUE, yet the bar is hidden: it needs both that choice and a
    // chain window to be visible.
    EXPECT_FALSE(f.frame.EditBar()->isVisible());
    const std::vector<QAction*> view = f.OpenMenu(Qt::Key_V);
    ASSERT_FALSE(view.empty());
    for (QAction* a : view)
        EXPECT_NE(widgets::FromQt(a->text()), "&Edit Bar");
}

// A command's prompt shows while the pointer is on it; leaving it brings
// back the last text the run set, never an empty bar.
TEST(FrameCommands, TheStatusBarReturnsToTheRunsTextAfterAPrompt)
{
    Frame f;
    f.frame.show();
    EXPECT_EQ(f.frame.statusBar()->currentMessage(), QStringLiteral("Ready"));
    f.frame.Ui().SetStatusText("Device 2 verified");
    ASSERT_TRUE(WaitFor([&] { return f.frame.statusBar()->currentMessage() == QStringLiteral("Device 2 verified"); }));
    QAction* open = nullptr;
    for (QAction* a : f.frame.findChildren<QAction*>())
        if (!open && !a->statusTip().isEmpty())
            open = a;
    ASSERT_NE(open, nullptr) << "a command with a prompt";
    open->showStatusText(&f.frame);
    EXPECT_EQ(f.frame.statusBar()->currentMessage(), open->statusTip());
    // Qt reports that the pointer has left an item by a status tip event with an empty text.
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(&f.frame, &leave);
    EXPECT_EQ(f.frame.statusBar()->currentMessage(), QStringLiteral("Device 2 verified"));
}

// The tray's Show brings the frame back in the state it was left in.
TEST(FrameCommands, ShowFromTheTrayRestoresAMinimizedFrameAsItWas)
{
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        Frame f;
        if (maximized)
            f.frame.showMaximized();
        // Minimized is added to the state instead of replacing it, so the maximized flag stays for
        // Show to bring back.
        f.frame.setWindowState(f.frame.windowState() | Qt::WindowMinimized);
        f.frame.OnCommand(tarkon::cmd::kShowMain);
        EXPECT_FALSE(f.frame.isMinimized());
        EXPECT_EQ(f.frame.isMaximized(), maximized);
        EXPECT_TRUE(f.frame.isVisible());
    }
}

TEST(FrameCommands, ALauncherIsEnabledWhileItsProgramIsThereAndOneWithoutWindowsWaitsWithTheTip)
{
    Frame f;
    const std::string stepper = f.context.g_strStartDir + "/svfstepper";
    const auto menuOpens = [&] {
        // The Tools menu looks for the programs as it opens.
        const std::vector<QAction*> items = f.OpenMenu(Qt::Key_T);
        EXPECT_FALSE(items.empty());
    };
    // Each change to the folder is followed by opening the menu, as that is when the enabled state
    // is brought up to date.
    menuOpens();
    EXPECT_FALSE(f.Action(tarkon::cmd::kSvfStepper)->isEnabled());
    shelltest::WriteText(stepper, "#!/bin/sh\n");
    menuOpens();
    EXPECT_TRUE(f.Action(tarkon::cmd::kSvfStepper)->isEnabled());
    for (const char* program : {"kestrad", "promwright", "tarkon_fleet"})
        shelltest::WriteText(f.context.g_strStartDir + "/" + program, "#!/bin/sh\n");
    menuOpens();
    for (const std::uint32_t id : {tarkon::cmd::kKestrad, tarkon::cmd::kPromwright, tarkon::cmd::kFleet})
        EXPECT_TRUE(f.Action(id)->isEnabled()) << id;
}

TEST(FrameCommands, TheFrameOpensInTheMiddleOfTheScreenAndEveryWindowShowsTheProgramsIcon)
{
    Frame f;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect place = f.frame.frameGeometry();
    // Within the few pixels by which showing its bars grows it.
    EXPECT_LE(std::abs(place.center().x() - area.center().x()), 4) << place.center().x();
    EXPECT_LE(std::abs(place.center().y() - area.center().y()), 4) << place.center().y();
    EXPECT_LE(place.width(), area.width() + 4) << "no larger than the screen";

    // QIcon has no equality operator, so both icons are drawn at 32 by 32 and the pictures
    // compared.
    const QImage program = tarkon::ProgramIcon().pixmap(32, 32).toImage();
    EXPECT_EQ(f.frame.windowIcon().pixmap(32, 32).toImage(), program);
    // The dialog is given no icon of its own, so a match shows that it gets one from its parent or
    // the application.
    QDialog dialog(&f.frame);
    EXPECT_EQ(dialog.windowIcon().pixmap(32, 32).toImage(), program) << "a dialog shows it too";
}

TEST(FrameCommands, ClearStatusWindowEmptiesTheActivePane)
{
    Frame f;
    tarkon::CChildFrame* chain = f.frame.OpenChainWindow(std::string());
    // The call finds tarkon::DisplayMessage through the namespace of its context argument. The
    // text has to reach the pane first, or the emptiness check at the end would prove nothing.
    DisplayMessage(f.context, "U1: Operation: successful.\r\n");
    ASSERT_FALSE(chain->StatusPane()->Text().empty());
    f.Action(tarkon::cmd::kClearStatus)->trigger();
    EXPECT_EQ(chain->StatusPane()->Text(), "");
}

} // namespace

namespace {

// The tray menu popped up as a right click on the icon does, and act run on
// it once it shows.
void OnTrayMenu(Frame& f, const std::function<void(QMenu&)>& act)
{
    // The timer ends with this function, so act can run only from inside PopupTrayMenu, while that
    // call is serving events. Both callers close the menu within act, by a click on an item or by
    // Esc.
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped first, because act sends input that may run events, and another tick would start
        // it a second time.
        pick.stop();
        act(*menu);
    });
    pick.start(10);
    f.frame.PopupTrayMenu(QPoint(10, 10));
}

TEST(FrameCommands, TheTrayMenuHasItsOwnTextsAndRunsTheCommand)
{
    Frame f;
    f.frame.showMinimized();
    std::string texts;
    OnTrayMenu(f, [&](QMenu& menu) {
        for (QAction* a : menu.actions())
            texts += widgets::FromQt(a->text()) + ";";
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.actions().front()).center());
    });
    // The registered sign is the single byte AE, so FromQt is expected to give one byte for it
    // here, not the two that UTF-8 would use.
    EXPECT_EQ(texts, "Show &Tarkon\xAE System...;Launch &Promwright...;Launch &Kestrad Vexlo Programmer...;"
                     "Launch Tarkon-Fleet &Connect...;Launch Svf &Stepper...;;Tarkon\xAE System &Help...;"
                     "&About Tarkon\xAE System...;;E&xit;");
    EXPECT_FALSE(f.frame.isMinimized()) << "Show Tarkon System brings the frame back";
}

// The tray menu comes in the flat look, and so does every menu of the
// program from then on: the main menu's File popup shows its tinted picture
// column left of the texts on the window colour.
TEST(FrameCommands, TheTrayMenuBringsTheFlatLookToEveryMenu)
{
    Frame f;
    f.frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    // The look is process-wide state, so the test first makes sure that no earlier one has left
    // the flat look on.
    ASSERT_EQ(widgets::OvrelMenu::GetLookMode(), 0) << "menus start in the classic look";
    bool trayFlat = false;
    OnTrayMenu(f, [&](QMenu& menu) {
        // Looked up while the menu is on screen and kept in a flag, since the menu is handed to
        // the test only inside this callback.
        trayFlat = dynamic_cast<const widgets::FlatMenuStyle*>(menu.style()) != nullptr;
        QTest::keyClick(&menu, Qt::Key_Escape);
    });
    EXPECT_TRUE(trayFlat);
    EXPECT_EQ(widgets::OvrelMenu::GetLookMode(), 1);
    EXPECT_FALSE(widgets::OvrelMenu::GetSelectDisabledMode());

    QMenu* file = nullptr;
    for (QAction* a : f.frame.menuBar()->actions())
        if (a->menu() && a->text().remove(QLatin1Char('&')) == QStringLiteral("File"))
            file = a->menu();
    ASSERT_NE(file, nullptr);
    // popup returns at once, where exec would block until the menu closed and leave no chance to
    // take its picture.
    file->popup(f.frame.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    const QRect first = file->actionGeometry(file->actions().front());
    const QImage picture = file->grab().toImage();
    // Both points lie near the bottom edge of the first item, one just inside its left side and
    // one just inside its right, so they are meant to meet background and not a picture or text.
    EXPECT_EQ(QColor(picture.pixel(first.left() + 1, first.bottom() - 1)),
              widgets::FlatMenuStyle::ColumnColour(file->palette()));
    EXPECT_EQ(QColor(picture.pixel(first.right() - 3, first.bottom() - 1)), file->palette().color(QPalette::Base));
    file->hide();
    // Later tests in the same process start from the classic look again.
    widgets::OvrelMenu::SetLookMode(0);
}

} // namespace
