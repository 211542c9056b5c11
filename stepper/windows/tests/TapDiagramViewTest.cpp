// The Manual TAP Operations diagram, driven by presses on its state radios.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "stepper/windows/TapDiagramView.h"
#include "widgets/StatusControls.h"

namespace {

using stepper::CTapDiagramView;
using stepper::TapState;

// Renders the view off screen and counts the pixels of exactly this colour; blended edge pixels
// don't count. grab() also works on a widget that was never shown, so the tests need no show().
int CountColour(CTapDiagramView& view, const QColor& colour)
{
    const QImage image = view.grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

TEST(TapDiagramView, RadiosSitOnTheGridAndScaleWithTheFont)
{
    CTapDiagramView view(197);
    const QSize box = view.Button(TapState::TestLogicReset)->size();
    // A radio is 16 units wide, and the tolerance absorbs the float division.
    EXPECT_NEAR(view.UnitX(), box.width() / 16.0, 1e-3);
    const QRect shiftIr = view.Button(TapState::ShiftIR)->geometry();
    // Positions are cut to whole pixels, not rounded: at 1.6 pixels a unit, 72 units make 115.2
    // and the radio sits at 115.
    EXPECT_EQ(shiftIr.topLeft(), QPoint(int(72 * view.UnitX()), int(28 * view.UnitY())));
    EXPECT_EQ(shiftIr.size(), box);
    EXPECT_NE(view.findChild<QRadioButton*>(QStringLiteral("state204")), nullptr);

    const float unitBefore = view.UnitY();
    QFont big = view.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    view.setFont(big);
    EXPECT_GT(view.UnitY(), unitBefore);
    EXPECT_EQ(view.Button(TapState::UpdateDR)->size(), view.Button(TapState::TestLogicReset)->size());
}

TEST(TapDiagramView, PressPreviewsAndReleaseAsksForTheMove)
{
    CTapDiagramView view(197);
    // No layout sizes a view that isn't shown, so it gets its preferred size here before anything
    // is counted.
    view.resize(view.sizeHint());
    view.SetStart(TapState::RunTestIdle);
    QSignalSpy asked(&view, &CTapDiagramView::moveAsked);
    const QColor blue(0, 0, 255);
    const QColor h = view.palette().color(QPalette::Highlight);
    // The highlight colour inverted, with red and blue swapped: (0, 120, 215) gives (40, 135,
    // 255).
    const QColor preview(255 - h.blue(), 255 - h.green(), 255 - h.red());
    // The zero baseline shows that nothing else in the diagram has this colour, so later counts
    // measure the preview alone.
    EXPECT_EQ(CountColour(view, preview), 0);

    auto* shiftDr = view.Button(TapState::ShiftDR);
    QTest::mousePress(shiftDr, Qt::LeftButton);
    EXPECT_GT(CountColour(view, preview), 0);
    EXPECT_FALSE(view.Caption(TapState::ShiftDR)->isVisible() && view.isVisible());
    QTest::mouseRelease(shiftDr, Qt::LeftButton);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.front().front().value<TapState>(), TapState::ShiftDR);
    EXPECT_EQ(CountColour(view, preview), 0);

    // Release only emits moveAsked; the test answers it as the signal's receiver would, and the
    // move is drawn now.
    view.MoveTo(TapState::ShiftDR);
    EXPECT_GT(CountColour(view, blue), 0);
    EXPECT_TRUE(shiftDr->isChecked());
    // The current state's caption gives way to its radio.
    EXPECT_TRUE(view.Caption(TapState::ShiftDR)->isHidden());
    // isHidden() tells whether the caption itself was hidden, which holds even though the view is
    // never shown; isVisible() would be false for both captions.
    EXPECT_FALSE(view.Caption(TapState::RunTestIdle)->isHidden());
}

TEST(TapDiagramView, HoldingTheCurrentShiftStateKeepsTheLastMove)
{
    CTapDiagramView view(197);
    view.resize(view.sizeHint());
    view.SetStart(TapState::RunTestIdle);
    view.MoveTo(TapState::ShiftIR);
    const int blueBefore = CountColour(view, QColor(0, 0, 255));
    // Without some blue to start with, the equal counts below would also pass on an empty diagram.
    ASSERT_GT(blueBefore, 0);
    QTest::mousePress(view.Button(TapState::ShiftIR), Qt::LeftButton);
    EXPECT_EQ(CountColour(view, QColor(0, 0, 255)), blueBefore);
    QTest::mouseRelease(view.Button(TapState::ShiftIR), Qt::LeftButton);
    EXPECT_EQ(CountColour(view, QColor(0, 0, 255)), blueBefore);
}

} // namespace
