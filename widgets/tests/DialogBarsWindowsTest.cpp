// The dialog with a tool bar and status bar, the animated strip and the
// text progress control's bar, in Qt on the offscreen platform.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/PaintedControls.h"
#include "widgets/Pictures.h"
#include "widgets/ToolBarDialog.h"

namespace {

using namespace widgets;

// Each button is a command id, a picture and one string: the part before the line feed goes to the
// message pane, the part after it to the tool tip. A QPixmap needs a QGuiApplication, so this list
// must not become a constant built at start-up.
std::vector<BarButton> ClipboardButtons()
{
    return {{1406, QPixmap(16, 16), "Cut the selection and put it on the Clipboard(Ctrl+X)\nCut(Ctrl+X)"},
            {1407, QPixmap(16, 16), "Copy the selection and put it on the Clipboard(Ctrl+C)\nCopy(Ctrl+C)"}};
}

TEST(ToolBarDialog, TheMessagePaneShowsThePromptOfTheButtonUnderTheMouse)
{
    CToolBarDialog dialog;
    dialog.Body()->addWidget(new QPushButton(QStringLiteral("Body"), &dialog));
    const std::vector<std::uint32_t> panes = {0, prompts::kIndicatorKana};
    ASSERT_TRUE(dialog.CreateBars(true, true, &panes, ClipboardButtons()));
    dialog.show();
    EXPECT_EQ(dialog.MessageText(), QStringLiteral("For Help, press F1"));
    QAction* cut = dialog.Command(1406);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->toolTip(), QStringLiteral("Cut(Ctrl+X)"));
    QWidget* button = dialog.ToolBar()->widgetForAction(cut);
    ASSERT_NE(button, nullptr);
    // Qt sends this event when the pointer enters a button; sent by hand, it climbs from the
    // button through its parents until one accepts it. sendEvent returns after delivery, so the
    // pane can be read at once.
    QStatusTipEvent enter(cut->statusTip());
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(dialog.MessageText(), QStringLiteral("Cut the selection and put it on the Clipboard(Ctrl+X)"));
    // An empty tip is what Qt sends when the pointer leaves, and it brings the idle message back.
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(dialog.MessageText(), QStringLiteral("For Help, press F1"));

    std::uint32_t pressed = 0;
    QObject::connect(&dialog, &CToolBarDialog::command, [&](std::uint32_t id) { pressed = id; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1406u);
}

TEST(ToolBarDialog, ATipLongerThanSeventyNineCharactersIsCut)
{
    CToolBarDialog dialog;
    const std::string tip(100, 'x');
    // Only the part after the line feed is the tip: of its 100 characters 79 remain.
    ASSERT_TRUE(dialog.CreateBars(true, true, nullptr, {{1406, QPixmap(16, 16), "Cut\n" + tip}}));
    EXPECT_EQ(dialog.Command(1406)->toolTip(), QString(79, QLatin1Char('x')));
}

TEST(ToolBarDialog, HidingABarShrinksTheDialogByItsHeight)
{
    CToolBarDialog dialog;
    dialog.Body()->addWidget(new QPushButton(QStringLiteral("Body"), &dialog));
    ASSERT_TRUE(dialog.CreateBars(true, true, nullptr, ClipboardButtons()));
    // An explicit size set before show keeps Qt from fitting the dialog to its layout, so the
    // heights below can be measured from 300.
    dialog.resize(400, 300);
    dialog.show();
    const int bar = dialog.ToolBar()->sizeHint().height();
    dialog.ShowToolBar(false);
    EXPECT_FALSE(dialog.ToolBar()->isVisible());
    EXPECT_EQ(dialog.height(), 300 - bar);
    dialog.ShowToolBar(true);
    EXPECT_EQ(dialog.height(), 300);
    // The default panes: the message and the three key-lock indicators.
    EXPECT_EQ(dialog.StatusBar()->findChildren<QLabel*>().size(), 4);
}

TEST(ToolBarDialog, NoBarsLeaveTheLayoutAndModelessCancelDestroysIt)
{
    // The dialog deletes itself, so it must live on the heap; the QPointer turns null once it is
    // gone.
    QPointer<CToolBarDialog> dialog = new CToolBarDialog;
    EXPECT_TRUE(dialog->CreateBars(false, false, nullptr, {}));
    EXPECT_EQ(dialog->ToolBar(), nullptr);
    EXPECT_EQ(dialog->StatusBar(), nullptr);
    dialog->SetModeless(true);
    dialog->show();
    dialog->reject();
    QApplication::processEvents();
    // With no event loop running, processEvents leaves deferred deletions queued, so they are
    // delivered here explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST(AnimatedBitmap, TicksStepThroughTheStripsFrames)
{
    CAnimatedBitmap strip;
    strip.Tick();
    EXPECT_EQ(strip.Frame(), -1) << "no strip yet";
    // 64 pixels of width in frames of 16 give 4 frames.
    QPixmap frames(64, 16);
    frames.fill(Qt::black);
    strip.SetBitmap(frames, 16, 16);
    EXPECT_EQ(strip.GetFrameCount(), 4);
    std::vector<int> seen;
    // The first tick goes from -1 to frame 0, and the fifth wraps from 3 back to 0.
    for (int i = 0; i < 5; ++i) {
        strip.Tick();
        seen.push_back(strip.Frame());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0}));
    strip.Start(10);
    // Stop tells whether the strip was running, so a second call returns false.
    EXPECT_TRUE(strip.Stop());
    EXPECT_FALSE(strip.Stop());
}

TEST(TextProgressBar, TheBarFillsInProportionWithTheLightestShade)
{
    CTextProgressCtrl control;
    control.resize(200, 50);
    // 50 in a range of 0 to 100 fills 100 of the 200 pixels, so x = 50 below lies in the bar and x
    // = 150 beyond it.
    control.SetValue(50, true, 0, 100);
    control.SetShowBar(true);
    EXPECT_EQ(control.FilledWidth(200), 100);
    const QImage image = control.grab().toImage();
    const QColor light = FromColorRef(CButtonShades().Shades().light3);
    EXPECT_EQ(image.pixelColor(50, 44), light); // between the strokes
    EXPECT_EQ(image.pixelColor(150, 44), QColor(Qt::black));
}

} // namespace
