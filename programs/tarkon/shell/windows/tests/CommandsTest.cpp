#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <string>
#include <vector>

#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/MainFrame.h"
#include "programs/tarkon/shell/windows/QtShellUi.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/Menus.h"
#include "widgets/QtText.h"

namespace {

using shellqt::WaitFor;

struct Frame : shelltest::TestShell {
    Frame() : host(context), frame(context, host)
    {
        context.ui = &frame.Ui();
        context.g_bCommandLineMode = false;
        frame.show();
        QApplication::setActiveWindow(&frame);
        (void)QTest::qWaitForWindowActive(&frame);
    }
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
        if (!WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
            return items;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* a : menu->actions())
            items.push_back(a);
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
    EXPECT_EQ(f.Titles(), "&File;&Edit;&Process;&Generate;&Options;&Tools;&View;&Help;");

    const std::vector<QAction*> edit = f.OpenMenu(Qt::Key_E);
    ASSERT_FALSE(edit.empty());
    std::string texts;
    QMenu* operations = nullptr;
    for (QAction* a : edit) {
        texts += widgets::FromQt(a->text()) + ";";
        if (a->menu())
            operations = a->menu();
    }
    EXPECT_EQ(texts, "Cu&t\tCtrl+X;&Copy\tCtrl+C;&Paste\tCtrl+V;;Add C&hain Mark\tCtrl+Ins;"
                     "&Delete Chain Mark\tCtrl+Del;;&Add Device\tIns;De&lete Device\tDel;&Edit Device\tSpace;;"
                     "Move Device &Up;Move Device &Down;Reverse Chain &Order;;Clear Stat&us Window;"
                     "Set Chain &Operations;");
    ASSERT_NE(operations, nullptr);
    EXPECT_EQ(operations->actions().size(), 11);
    for (QAction* a : edit) {
        if (!a->isSeparator() && !a->menu()) {
            EXPECT_EQ(a->isEnabled(), a == f.Action(tarkon::cmd::kClearStatus)) << widgets::FromQt(a->text());
        }
    }
    EXPECT_TRUE(f.Action(35)->shortcut().isEmpty());
}

TEST(FrameCommands, ToolBarsEightAndNine)
{
    Frame f;
    const auto ids = [&](QToolBar* bar) {
        std::vector<std::uint32_t> v;
        for (QAction* a : bar->actions())
            v.push_back(a->isSeparator() ? 0u : a->data().toUInt());
        return v;
    };
    auto* main = f.frame.findChild<QToolBar*>("MainToolBar");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ids(main),
              (std::vector<std::uint32_t>{57600, 57601, 57603, 0,   57607, 0,    56,  64, 0,   359, 0,  35,  0,
                                          734,   36,    37,    640, 1340,  1252, 945, 0,  506, 0,   49, 884, 0}));
    EXPECT_TRUE(f.frame.EditBar()->isHidden()) << "no chain window, no edit bar";
    f.frame.OpenChainWindow(std::string());
    EXPECT_FALSE(f.frame.EditBar()->isHidden());
    EXPECT_EQ(ids(f.frame.EditBar()),
              (std::vector<std::uint32_t>{40, 41, 42, 0, 38, 39, 0, 57635, 57634, 57637, 0, 43, 44, 46}));
    f.frame.CloseAllChainWindows();
    EXPECT_TRUE(f.frame.EditBar()->isHidden());
}

TEST(FrameCommands, AChainViewTakesItsCommandsOnceItIsHandedIn)
{
    Frame f;
    tarkon::CChildFrame* chain = f.frame.OpenChainWindow(std::string());
    std::vector<std::pair<tarkon::CChildFrame*, std::uint32_t>> handled;
    f.frame.SetChainCommandHandler([&](tarkon::CChildFrame& w, std::uint32_t id) { handled.push_back({&w, id}); });
    ASSERT_TRUE(f.Action(35)->isEnabled());
    f.Action(35)->trigger();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].first, chain);
    EXPECT_EQ(handled[0].second, 35u);
    f.frame.CloseAllChainWindows();
    EXPECT_FALSE(f.Action(35)->isEnabled()) << "no chain window, nothing to run";
}

TEST(FrameCommands, ClearStatusWindowEmptiesTheActivePane)
{
    Frame f;
    tarkon::CChildFrame* chain = f.frame.OpenChainWindow(std::string());
    DisplayMessage(f.context, "U1: Operation: successful.\r\n");
    ASSERT_FALSE(chain->StatusPane()->Text().empty());
    f.Action(tarkon::cmd::kClearStatus)->trigger();
    EXPECT_EQ(chain->StatusPane()->Text(), "");
}

} // namespace

namespace {

TEST(FrameCommands, TheTrayMenuHasItsOwnTextsAndRunsTheCommand)
{
    Frame f;
    f.frame.showMinimized();
    std::string texts;
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        pick.stop();
        for (QAction* a : menu->actions())
            texts += widgets::FromQt(a->text()) + ";";
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().front()).center());
    });
    pick.start(10);
    f.frame.PopupTrayMenu(QPoint(10, 10));
    EXPECT_EQ(texts, "Show &Tarkon\xAE System...;Launch &Promwright...;Launch &Kestrad Vexlo Programmer...;"
                     "Launch Tarkon-Fleet &Connect...;Launch Svf &Stepper...;;Tarkon\xAE System &Help...;"
                     "&About Tarkon\xAE System...;;E&xit;");
    EXPECT_FALSE(f.frame.isMinimized()) << "Show Tarkon System brings the frame back";
}

} // namespace
