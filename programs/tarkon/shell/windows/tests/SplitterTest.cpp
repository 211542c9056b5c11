/*
 * Drives a live chain window with Qt mouse events and checks its splitter positions, the folding
 * status caption, the clearing of the status text and the close button of the tree pane. The tests
 * build a Chain, which is a test shell plus a widget host, and open frames from it. Splitter
 * positions go through the profile in the shell context, so a second frame opened from the same
 * Chain sees what the first one left.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <string>

#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/ChildFrame.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"
#include "widgets/BiSplitterWnd.h"
#include "widgets/DescView.h"
#include "widgets/tests/ContextMenuChoice.h"

namespace {

struct Chain : shelltest::TestShell {
    Chain() : host(context) {}
    std::unique_ptr<tarkon::CChildFrame> Open()
    {
        auto frame = std::make_unique<tarkon::CChildFrame>(
            host, "/tmp/x/chain.xcf", std::vector<std::string>{"Device List", "Status"}, tarkon::ChainViewFactory{});
        // The returned unique_ptr owns the frame. If Qt also deleted it on closing, the pointer
        // would be left dangling.
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->resize(600, 500);
        frame->show();
        (void)QTest::qWaitForWindowExposed(frame.get());
        return frame;
    }
    tarkon::TarkonWidgetHost host;
};

TEST(ChainWindowFrame, SplitPositionsStartFromTheDefaultsAndAreKept)
{
    Chain c;
    tarkon::WriteProfileInt(c.context, "Position", "ViewWnd", 0); // 0 or below is no kept position
    {
        auto frame = c.Open();
        EXPECT_EQ(frame->InnerSplitter()->GetSplitterPos(), 152);
        frame->resize(600, 520);
        EXPECT_EQ(frame->OuterSplitter()->GetSplitterPos(), frame->OuterSplitter()->height() - 100);
        // Leaving this scope destroys the frame, and by then both positions must be in the
        // profile: the inner one under TreeWnd, the outer one under ViewWnd.
        frame->InnerSplitter()->SetSplitterPos(180);
        frame->OuterSplitter()->SetSplitterPos(250);
    }
    EXPECT_EQ(tarkon::ReadProfileInt(c.context, "Position", "TreeWnd", 0), 180);
    EXPECT_EQ(tarkon::ReadProfileInt(c.context, "Position", "ViewWnd", 0), 250);
    auto again = c.Open();
    EXPECT_EQ(again->InnerSplitter()->GetSplitterPos(), 180);
    // The default outer position follows the bottom edge (height less 100); a kept one must stay
    // at 250 when the height changes.
    again->resize(600, 540);
    EXPECT_EQ(again->OuterSplitter()->GetSplitterPos(), 250);
}

TEST(ChainWindowFrame, TheStatusCaptionFoldsOnADoubleClickInItsBand)
{
    Chain c;
    auto frame = c.Open();
    widgets::CDescView* desc = frame->GetDescView();
    int activations = 0;
    desc->activateChainView = [&] { ++activations; };
    QTest::mouseDClick(desc, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_FALSE(desc->m_bShowCaption);
    EXPECT_EQ(desc->m_editStatus->y(), 5);
    // These are viewport coordinates: the edit now starts at y 5, so the point lies at 25 or lower
    // in the pane, below the caption band.
    QTest::mouseDClick(desc->m_editStatus->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_FALSE(desc->m_bShowCaption) << "outside the band nothing folds";
    QTest::mouseDClick(desc, Qt::LeftButton, {}, QPoint(40, 2));
    EXPECT_TRUE(desc->m_bShowCaption);
    EXPECT_EQ(desc->m_editStatus->y(), 20);
    EXPECT_GE(activations, 3);
}

TEST(ChainWindowFrame, ClearStatusFromTheCommandOrTheMenuEmptiesThePane)
{
    for (const bool fromMenu : {false, true}) {
        Chain c;
        auto frame = c.Open();
        frame->StatusPane()->Replace(0, std::string::npos, "U1: Operation: successful.\r\n");
        // The edit shows the pane's text only after events have run, so the test waits for it
        // before clearing; otherwise it could pass on an edit that was never filled.
        ASSERT_TRUE(shellqt::WaitFor([&] { return !frame->GetStatusEdit()->toPlainText().isEmpty(); }));
        if (fromMenu) {
            const std::vector<QString> offered =
                widgetstest::ChooseFirstOfContextMenu(frame->GetStatusEdit()->viewport(), QPoint(10, 10));
            ASSERT_FALSE(offered.empty());
            EXPECT_EQ(offered.front(), "Clear Status Window");
        } else {
            frame->OnClearStatusWindow();
        }
        EXPECT_EQ(frame->StatusPane()->Text(), "");
        EXPECT_TRUE(shellqt::WaitFor([&] { return frame->GetStatusEdit()->toPlainText().isEmpty(); }));
    }
}

TEST(ChainWindowFrame, TheDeviceListsCloseButtonHidesTheTree)
{
    Chain c;
    auto frame = c.Open();
    ASSERT_TRUE(frame->TreePaneShown());
    widgets::CBiSplitterWnd* nested = frame->InnerSplitter();
    const QRect close = nested->CloseButtonRect(0);
    // QTest delivers the click to the widget it is given, so the child that covers the button's
    // centre is looked up first and the point is mapped into its coordinates.
    QWidget* pane = nested->childAt(close.center());
    ASSERT_NE(pane, nullptr);
    QTest::mouseClick(pane, Qt::LeftButton, {}, pane->mapFrom(nested, close.center()));
    EXPECT_FALSE(frame->TreePaneShown());
    frame->ShowTreePane(true);
    EXPECT_TRUE(frame->TreePaneShown());
}

} // namespace
