#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <string>

#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/support/BiSplitLayout.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "programs/tarkon/shell/windows/BiSplitterWnd.h"
#include "programs/tarkon/shell/windows/ChildFrame.h"
#include "programs/tarkon/shell/windows/DescView.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/tests/QtTestHelpers.h"

namespace {

using tarkon::BiSplitPosition;

TEST(SplitPosition, ResizeModesAndClamps)
{
    struct Case {
        const char* name;
        std::uint32_t style;
        int set, at, resizedTo, expected;
    };
    const Case cases[] = {
        {"proportional", tarkon::BSS_PROPORTIONAL, 100, 400, 800, 200},
        {"keep second", tarkon::BSS_KEEP_SECOND, 300, 400, 800, 700},
        {"keep first", tarkon::BSS_KEEP_FIRST, 300, 400, 800, 300},
        {"clamped high", tarkon::BSS_KEEP_FIRST, 390, 400, 300, 300 - 2 * 2 - 3},
        {"clamped low", tarkon::BSS_KEEP_SECOND, 100, 400, 100, 2 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BiSplitPosition p;
        p.splitStyle = c.style | tarkon::BSS_SIDE_BY_SIDE;
        p.border[0] = p.border[1] = 2;
        p.Set(c.set, c.at);
        EXPECT_EQ(p.Resized(c.resizedTo), c.expected);
    }
    // Laid out small for a moment, pane 0 gets its extent back as it grows.
    BiSplitPosition first;
    first.splitStyle = tarkon::BSS_KEEP_FIRST | tarkon::BSS_SIDE_BY_SIDE;
    first.Set(160, 700);
    EXPECT_EQ(first.Resized(108), 108 - 3);
    EXPECT_EQ(first.Resized(708), 160);
}

// A side-by-side splitter of two labelled panes, pane 0 with a caption and
// a close button, pane 1 with a collapse button.
struct Split {
    tarkon::CBiSplitterWnd split{tarkon::BSS_SIDE_BY_SIDE | tarkon::BSS_KEEP_FIRST | tarkon::BSS_3D};
    QLabel* left = new QLabel(QStringLiteral("left"));
    QLabel* right = new QLabel(QStringLiteral("right"));
    Split()
    {
        split.SetPane(0, 0x315, "Device List", left);
        split.SetPane(1, 1 | tarkon::BPS_COLLAPSE_BUTTON | tarkon::BPS_BUTTON_HOT, std::string(), right);
        split.SetBarWidth(16);
        split.resize(400, 300);
        split.show();
        (void)QTest::qWaitForWindowExposed(&split);
        split.SetSplitterPos(150);
    }
    void Click(const QRect& r, QPoint release)
    {
        QWidget* target = split.childAt(r.center());
        QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(&split, r.center()));
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(&split, release));
    }
};

TEST(Splitter, TheCloseButtonHidesItsPaneOnlyWhenReleasedOnIt)
{
    Split s;
    const QRect close = s.split.CloseButtonRect(0);
    ASSERT_FALSE(close.isEmpty());
    s.Click(close, close.center() + QPoint(0, 60));
    EXPECT_TRUE(s.split.IsPaneVisible(0)) << "released outside";
    s.Click(close, close.center());
    EXPECT_FALSE(s.split.IsPaneVisible(0));
    QApplication::processEvents();
    EXPECT_GE(s.right->width(), 390) << "the other pane takes the space";
    s.split.ShowPane(0);
    EXPECT_TRUE(s.split.IsPaneVisible(0));
    EXPECT_EQ(s.split.GetSplitterPos(), 150);
}

TEST(Splitter, ACollapsedPaneComesBackWhereItWas)
{
    Split s;
    const QRect button = s.split.BarButtonRect(1);
    ASSERT_FALSE(button.isEmpty());
    EXPECT_TRUE(s.split.BarButtonRect(0).isEmpty()) << "pane 0 has no collapse button";
    s.Click(button, button.center());
    EXPECT_TRUE(s.split.IsCollapsed(1));
    EXPECT_EQ(s.split.sizes().at(1), 0);
    EXPECT_EQ(s.split.sizes().at(0), 400 - 16) << "the bar sits at the right edge";
    s.Click(s.split.BarButtonRect(1), s.split.BarButtonRect(1).center());
    EXPECT_FALSE(s.split.IsCollapsed(1));
    EXPECT_EQ(s.split.sizes().at(0), 150);
}

TEST(Splitter, ANarrowCaptionHasNoCloseButton)
{
    Split s;
    s.split.SetSplitterPos(20);
    EXPECT_TRUE(s.split.CloseButtonRect(0).isEmpty());
}

TEST(Splitter, HidingANestedSplittersLastPaneHidesItInItsParent)
{
    tarkon::CBiSplitterWnd outer(tarkon::BSS_STACKED | tarkon::BSS_KEEP_FIRST);
    tarkon::CBiSplitterWnd* nested = outer.CreateSplitter(tarkon::BSS_SIDE_BY_SIDE);
    auto* status = new QLabel(QStringLiteral("status"));
    outer.SetPane(0, 2, std::string(), nested);
    outer.SetPane(1, 2, std::string(), status);
    auto* a = new QLabel(QStringLiteral("a"));
    auto* b = new QLabel(QStringLiteral("b"));
    nested->SetPane(0, 1, std::string(), a);
    nested->SetPane(1, 1, std::string(), b);
    outer.resize(300, 300);
    outer.show();
    outer.SetSplitterPos(150);
    nested->SetSplitterPos(100);
    nested->HideView(a);
    EXPECT_TRUE(nested->IsPaneVisible(1));
    nested->HideView(b);
    EXPECT_FALSE(outer.IsPaneVisible(0)) << "the nested splitter went with its last pane";
    EXPECT_TRUE(nested->isHidden());
    QApplication::processEvents();
    EXPECT_GE(status->height(), 290);
    nested->ShowView(a);
    EXPECT_TRUE(outer.IsPaneVisible(0));
    EXPECT_TRUE(nested->IsPaneVisible(0));
}

struct Chain : shelltest::TestShell {
    Chain() : host(context) {}
    std::unique_ptr<tarkon::CChildFrame> Open()
    {
        auto frame = std::make_unique<tarkon::CChildFrame>(
            host, "/tmp/x/chain.xcf", std::vector<std::string>{"Device List", "Status"}, tarkon::ChainViewFactory{});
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
        frame->InnerSplitter()->SetSplitterPos(180);
        frame->OuterSplitter()->SetSplitterPos(250);
    }
    EXPECT_EQ(tarkon::ReadProfileInt(c.context, "Position", "TreeWnd", 0), 180);
    EXPECT_EQ(tarkon::ReadProfileInt(c.context, "Position", "ViewWnd", 0), 250);
    auto again = c.Open();
    EXPECT_EQ(again->InnerSplitter()->GetSplitterPos(), 180);
    again->resize(600, 540);
    EXPECT_EQ(again->OuterSplitter()->GetSplitterPos(), 250);
}

TEST(ChainWindowFrame, TheStatusCaptionFoldsOnADoubleClickInItsBand)
{
    Chain c;
    auto frame = c.Open();
    tarkon::CDescView* desc = frame->GetDescView();
    int activations = 0;
    desc->activateChainView = [&] { ++activations; };
    QTest::mouseDClick(desc, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_FALSE(desc->m_bShowCaption);
    EXPECT_EQ(desc->m_editStatus->y(), 5);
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
        ASSERT_TRUE(shellqt::WaitFor([&] { return !frame->GetStatusEdit()->toPlainText().isEmpty(); }));
        if (fromMenu) {
            QTimer pick;
            QObject::connect(&pick, &QTimer::timeout, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu || menu->actions().isEmpty())
                    return;
                pick.stop();
                EXPECT_EQ(menu->actions().front()->text(), "Clear Status Window");
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().front()).center());
            });
            pick.start(10);
            QWidget* viewport = frame->GetStatusEdit()->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), viewport->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(viewport, &event);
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
    tarkon::CBiSplitterWnd* nested = frame->InnerSplitter();
    const QRect close = nested->CloseButtonRect(0);
    QWidget* pane = nested->childAt(close.center());
    ASSERT_NE(pane, nullptr);
    QTest::mouseClick(pane, Qt::LeftButton, {}, pane->mapFrom(nested, close.center()));
    EXPECT_FALSE(frame->TreePaneShown());
    frame->ShowTreePane(true);
    EXPECT_TRUE(frame->TreePaneShown());
}

} // namespace
