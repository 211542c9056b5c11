// The two-pane splitter: where its bar goes on a resize, the close and
// collapse buttons, and a nested splitter that goes with its last pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <string>

#include "widgets/BiSplitterWnd.h"
#include "widgets/models/BiSplitLayout.h"

namespace {

using widgets::BiSplitPosition;

TEST(SplitPosition, ResizeModesAndClamps)
{
    struct Case {
        const char* name;
        std::uint32_t style;
        int set, at, resizedTo, expected;
    };
    // Proportional scales 100 of 400 to 200 of 800. Keep second holds the 100 behind the bar, so
    // 800 - 100 = 700. The clamps leave room for both borders of 2 and a bar of 3: 300 becomes 293
    // at a size of 300, and 100 - 300 = -200 becomes 4.
    const Case cases[] = {
        {"proportional", widgets::BSS_PROPORTIONAL, 100, 400, 800, 200},
        {"keep second", widgets::BSS_KEEP_SECOND, 300, 400, 800, 700},
        {"keep first", widgets::BSS_KEEP_FIRST, 300, 400, 800, 300},
        {"clamped high", widgets::BSS_KEEP_FIRST, 390, 400, 300, 300 - 2 * 2 - 3},
        {"clamped low", widgets::BSS_KEEP_SECOND, 100, 400, 100, 2 * 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BiSplitPosition p;
        p.splitStyle = c.style | widgets::BSS_SIDE_BY_SIDE;
        p.border[0] = p.border[1] = 2;
        p.Set(c.set, c.at);
        EXPECT_EQ(p.Resized(c.resizedTo), c.expected);
    }
    // Laid out small for a moment, pane 0 gets its extent back as it grows.
    BiSplitPosition first;
    first.splitStyle = widgets::BSS_KEEP_FIRST | widgets::BSS_SIDE_BY_SIDE;
    first.Set(160, 700);
    // The clamp to 105 affects only this result. The wished position of 160 must survive it, or
    // the pane would stay small once there is room again.
    EXPECT_EQ(first.Resized(108), 108 - 3);
    EXPECT_EQ(first.Resized(708), 160);
}

// A side-by-side splitter of two labelled panes, pane 0 with a caption and
// a close button, pane 1 with a collapse button.
struct Split {
    widgets::CBiSplitterWnd split{widgets::BSS_SIDE_BY_SIDE | widgets::BSS_KEEP_FIRST | widgets::BSS_3D};
    QLabel* left = new QLabel(QStringLiteral("left"));
    QLabel* right = new QLabel(QStringLiteral("right"));
    Split()
    {
        split.SetPane(0, 0x315, "Device List", left);
        split.SetPane(1, 1 | widgets::BPS_COLLAPSE_BUTTON | widgets::BPS_BUTTON_HOT, std::string(), right);
        // The tests count on this width: a collapsed pane 1 leaves 400 - 16 = 384 for pane 0.
        split.SetBarWidth(16);
        split.resize(400, 300);
        split.show();
        (void)QTest::qWaitForWindowExposed(&split);
        // Set after the window is shown at its final size, this is the position that hiding and
        // collapsing must bring back.
        split.SetSplitterPos(150);
    }
    // Presses in the middle of r and releases at the given point, both in the splitter's
    // coordinates. The release goes to the widget that got the press, as Qt does while a button is
    // held, even if the point lies outside it. r must not be empty and must lie over a child
    // widget.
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
    // Sixty pixels below the centre is off the button, so the press alone must not hide the pane.
    s.Click(close, close.center() + QPoint(0, 60));
    EXPECT_TRUE(s.split.IsPaneVisible(0)) << "released outside";
    s.Click(close, close.center());
    EXPECT_FALSE(s.split.IsPaneVisible(0));
    // Lets pending layout events run before the width is read.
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
    // The bar has moved to the right edge, so its button's rectangle is asked for again; the one
    // taken earlier is out of date.
    s.Click(s.split.BarButtonRect(1), s.split.BarButtonRect(1).center());
    EXPECT_FALSE(s.split.IsCollapsed(1));
    EXPECT_EQ(s.split.sizes().at(0), 150);
}

TEST(Splitter, ANarrowCaptionHasNoCloseButton)
{
    Split s;
    // At 20 pixels the caption has no room for the button, and an empty rectangle reports that.
    s.split.SetSplitterPos(20);
    EXPECT_TRUE(s.split.CloseButtonRect(0).isEmpty());
}

TEST(Splitter, HidingANestedSplittersLastPaneHidesItInItsParent)
{
    widgets::CBiSplitterWnd outer(widgets::BSS_STACKED | widgets::BSS_KEEP_FIRST);
    widgets::CBiSplitterWnd* nested = outer.CreateSplitter(widgets::BSS_SIDE_BY_SIDE);
    auto* status = new QLabel(QStringLiteral("status"));
    // The nested splitter becomes a pane like any other view, which lets the outer one hide it as
    // pane 0.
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
    // With b still shown the nested splitter has to stay; only hiding the second view empties it.
    nested->HideView(a);
    EXPECT_TRUE(nested->IsPaneVisible(1));
    nested->HideView(b);
    EXPECT_FALSE(outer.IsPaneVisible(0)) << "the nested splitter went with its last pane";
    // isHidden tells that the nested splitter itself was hidden, not merely covered by a hidden
    // parent.
    EXPECT_TRUE(nested->isHidden());
    QApplication::processEvents();
    EXPECT_GE(status->height(), 290);
    // Showing one view again also brings back the outer pane that went with the last one.
    nested->ShowView(a);
    EXPECT_TRUE(outer.IsPaneVisible(0));
    EXPECT_TRUE(nested->IsPaneVisible(0));
}

} // namespace
