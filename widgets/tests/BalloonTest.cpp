/*
 * Launches real balloons over real windows and drives them with keys, cursor moves and mouse
 * buttons. A launched balloon deletes itself once it has closed, so the tests hold it in a
 * QPointer and read null as gone, waiting with qWaitFor because the closing runs on timers. Tail
 * length and the desktop effects are global settings that outlive a test, so a test that depends
 * on one sets it before launching. Painting is checked by grabbing pixels from the widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QStyle>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QPointer>
#include <QTest>

#include "widgets/Balloon.h"

namespace {

using widgets::CBalloonHelp;

// The window the balloons point into, shown.
struct ShownWindow : QWidget {
    // The constructor runs the event loop until the window is exposed. It cannot use ASSERT
    // itself, because that returns a value-less statement gtest does not allow in constructors, so
    // the result is kept in a flag for the test to check.
    ShownWindow()
    {
        resize(300, 200);
        show();
        exposed = QTest::qWaitForWindowExposed(this);
    }
    bool exposed = false;
};

// Balloons fade as the desktop's tool tips do.
void DesktopFades(bool on)
{
    // Qt reports a single effect as enabled only while UI_General is on as well, so the three are
    // switched together.
    QApplication::setEffectEnabled(Qt::UI_General, on);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, on);
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, on);
}

// Two balloons ask for the key and a third does not. The key goes to the dialog, not to a balloon,
// so the balloons have to notice input meant for another window.
TEST(BalloonView, AKeyPressClosesEveryBalloonThatAskedForIt)
{
    DesktopFades(true);
    ShownWindow dialog;
    ASSERT_TRUE(dialog.exposed);
    CBalloonHelp::SetTailLength(20);
    const unsigned options = CBalloonHelp::BH_SHOW_CLOSE_BUTTON | CBalloonHelp::BH_CLOSE_ON_KEY_PRESS;
    QPointer<CBalloonHelp> one = CBalloonHelp::LaunchBalloon("Cable", "Connect the cable to the board.",
                                                              dialog.mapToGlobal(QPoint(100, 50)), CBalloonHelp::kNoIcon, options, &dialog,
                                                              "", 10000);
    QPointer<CBalloonHelp> two = CBalloonHelp::LaunchBalloon("Power", "Switch the board on.",
                                                              dialog.mapToGlobal(QPoint(200, 150)), CBalloonHelp::kNoIcon, options, &dialog,
                                                              "", 10000);
    ASSERT_TRUE(one && two);
    // Full opacity marks the end of the fade-in, so the position is read from a balloon that has
    // settled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return one->Alpha() == 255; }, 2000));
    const auto tip = one->Geometry().tail[1];
    // The widget's top left is in screen coordinates and the tip is relative to it, so their sum
    // must be the anchor given at launch.
    EXPECT_EQ(one->geometry().topLeft() + QPoint(tip.x, tip.y), dialog.mapToGlobal(QPoint(100, 50)));
    QPointer<CBalloonHelp> stays = CBalloonHelp::LaunchBalloon("Later", "No key closes me.",
                                                                dialog.mapToGlobal(QPoint(50, 50)), CBalloonHelp::kNoIcon,
                                                                CBalloonHelp::BH_CLOSE_ON_LEFT_UP, &dialog, "", 0);
    QTest::keyClick(&dialog, Qt::Key_A);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !one && !two; }, 3000));
    EXPECT_TRUE(stays);
    // Closing asks for the fade rather than vanishing at once.
    stays->close();
    EXPECT_TRUE(stays);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stays; }, 3000));
}

TEST(BalloonView, MouseMovesCloseOnlyAfterTheFadeIn)
{
    DesktopFades(true);
    ShownWindow dialog;
    ASSERT_TRUE(dialog.exposed);
    // The cursor is placed before the launch so that the later jump to 60, 60 is a real move of 50
    // pixels on each axis, wherever the pointer was before.
    QCursor::setPos(dialog.mapToGlobal(QPoint(10, 10)));
    QPointer<CBalloonHelp> balloon = CBalloonHelp::LaunchBalloon(
        "Moves", "Move the mouse to close me.", dialog.mapToGlobal(QPoint(150, 100)), CBalloonHelp::kNoIcon,
        CBalloonHelp::BH_CLOSE_ON_MOUSE_MOVE, &dialog, "", 0);
    ASSERT_TRUE(balloon);
    QCursor::setPos(dialog.mapToGlobal(QPoint(60, 60))); // during the fade-in
    QTest::qWait(120);
    EXPECT_TRUE(balloon);
    // The cursor is not moved again. The move made during the fade-in is therefore still noticed
    // once the fade is over, and it closes the balloon then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !balloon; }, 3000));
}

} // namespace

namespace {

using widgets::CBalloonHelp;

// Grabbing renders the widget itself, so windows lying above it on the screen do not affect the
// colour.
QColor PixelAt(QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); }

// Walks the button through flat, hot, pushed, and dragged off while held, comparing both the state
// flags and the picture at each stage. The first release happens off the button and must change
// nothing; the second happens on it and must close the balloon.
TEST(BalloonView, CloseButtonLightsPushesAndClosesOnlyWhenLetGoOnIt)
{
    ShownWindow dialog;
    ASSERT_TRUE(dialog.exposed);
    CBalloonHelp::SetTailLength(20);
    QPointer<CBalloonHelp> balloon = CBalloonHelp::LaunchBalloon(
        "Cable", "Connect the cable to the board.", dialog.mapToGlobal(QPoint(100, 50)), CBalloonHelp::kNoIcon,
        CBalloonHelp::BH_SHOW_CLOSE_BUTTON | CBalloonHelp::BH_DISABLE_FADE_IN, &dialog, "", 0);
    ASSERT_TRUE(balloon);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(balloon));
    const auto& c = balloon->Geometry().client;
    // The button fills the 16 x 16 pixels at the client's top right, so 8 in from both edges is
    // its centre. The other point is near the opposite corner, well clear of it.
    const QPoint onButton(c.right - 8, c.top + 8), off(c.left + 4, c.bottom - 4);
    const QRect button(c.right - 16, c.top, 16, 16);
    const QImage flat = balloon->grab(button).toImage();
    EXPECT_EQ(balloon->CloseButtonState(), CBalloonHelp::CloseFlat);

    // Events go to the window handle rather than to the widget, so Qt chooses the receiver as it
    // does for real input, mouse grabber included.
    QTest::mouseMove(balloon->windowHandle(), onButton);
    EXPECT_EQ(balloon->CloseButtonState(), CBalloonHelp::CloseHot);
    const QImage hot = balloon->grab(button).toImage();
    EXPECT_NE(hot, flat);
    QTest::mousePress(balloon->windowHandle(), Qt::LeftButton, {}, onButton);
    // The state is a set of flags: hot says the pointer is on the button, pushed says the press
    // began there and is still held.
    EXPECT_EQ(balloon->CloseButtonState(), CBalloonHelp::CloseHot | CBalloonHelp::ClosePushed);
    // The grab keeps moves and the release coming to the balloon even when the pointer leaves it
    // during the press.
    EXPECT_EQ(QWidget::mouseGrabber(), balloon.data());
    const QImage pushed = balloon->grab(button).toImage();
    EXPECT_NE(pushed, hot);
    EXPECT_NE(pushed, flat);
    // Dragged off while held: flat to look at, still held.
    QTest::mouseMove(balloon->windowHandle(), off);
    EXPECT_EQ(balloon->CloseButtonState(), CBalloonHelp::CloseFlat | CBalloonHelp::ClosePushed);
    EXPECT_EQ(balloon->grab(button).toImage(), flat);
    QTest::mouseRelease(balloon->windowHandle(), Qt::LeftButton, {}, off);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Closing runs on a timer, so a wrongly started one would not show at once. After this wait,
    // an alpha still at 255 proves that no fade-out has begun.
    QTest::qWait(300);
    ASSERT_TRUE(balloon) << "let go off the button, the balloon stays";
    EXPECT_EQ(balloon->Alpha(), 255);

    QTest::mousePress(balloon->windowHandle(), Qt::LeftButton, {}, onButton);
    QTest::mouseRelease(balloon->windowHandle(), Qt::LeftButton, {}, onButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !balloon; }, 3000));
}

// Each option names one button. A click with the other button must leave the balloon open, and a
// click with the named one must close it.
TEST(BalloonView, ButtonUpAnywhereClosesWhileTheMouseIsCaptured)
{
    ShownWindow dialog;
    ASSERT_TRUE(dialog.exposed);
    struct Case {
        unsigned option;
        Qt::MouseButton closes, leaves;
    };
    for (const Case& k : {Case{CBalloonHelp::BH_CLOSE_ON_LEFT_UP, Qt::LeftButton, Qt::RightButton},
                          Case{CBalloonHelp::BH_CLOSE_ON_RIGHT_UP, Qt::RightButton, Qt::LeftButton}}) {
        SCOPED_TRACE(k.option);
        QPointer<CBalloonHelp> balloon = CBalloonHelp::LaunchBalloon(
            "Wiring", "Pin 1 is marked.", dialog.mapToGlobal(QPoint(150, 100)), CBalloonHelp::kNoIcon, k.option, &dialog, "", 0);
        ASSERT_TRUE(balloon);
        // The capture is in place as soon as the launch returns, with no event needed in between.
        EXPECT_EQ(QWidget::mouseGrabber(), balloon.data());
        // Clicks on the dialog's window reach the balloon through the capture.
        QWindow* window = dialog.windowHandle();
        QTest::mousePress(window, k.leaves, {}, QPoint(20, 180));
        QTest::mouseRelease(window, k.leaves, {}, QPoint(20, 180));
        QTest::qWait(100);
        ASSERT_TRUE(balloon);
        QTest::mousePress(window, k.closes, {}, QPoint(20, 180));
        QTest::mouseRelease(window, k.closes, {}, QPoint(20, 180));
        // The capture ends with the release itself, before the balloon is gone, so the dialog gets
        // its mouse input back during any fade-out.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !balloon; }, 3000));
    }
}

TEST(BalloonView, InnerBorderIsLightAboveAndDarkBelow)
{
    // Without a tail the body fills the window's height, and nothing but the border crosses the
    // sampled column.
    CBalloonHelp::SetTailLength(0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QColor back(90, 120, 150), fore(0, 0, 30);
    QWidget dialog;
    for (const bool inner : {false, true}) {
        SCOPED_TRACE(inner);
        CBalloonHelp balloon;
        balloon.SetBackgroundColor(back);
        balloon.SetForegroundColor(fore);
        const unsigned options = CBalloonHelp::BH_DISABLE_FADE_IN | (inner ? unsigned{CBalloonHelp::BH_SHOW_INNER_BORDER} : 0u);
        // This balloon lives on the stack and is shown through Create, so it is destroyed at the
        // end of each pass, before the dialog.
        ASSERT_TRUE(balloon.Create("Title", "A body wide enough to leave room for the corners.",
                                   screen.center() + QPoint(0, 100), options, &dialog, "", 0));
        const auto& g = balloon.Geometry();
        // The middle column stays clear of the rounded corners, where the outline is not a
        // straight row.
        const int x = g.width / 2;
        EXPECT_EQ(PixelAt(&balloon, {x, g.body.top}), fore) << "the outline";
        EXPECT_EQ(PixelAt(&balloon, {x, g.body.bottom - 1}), fore);
        // The light colour is one third background and two thirds white: (90 + 2 * 255) / 3 = 200
        // for red.
        EXPECT_EQ(PixelAt(&balloon, {x, g.body.top + 1}), inner ? QColor(200, 210, 220) : back);
        EXPECT_EQ(PixelAt(&balloon, {x, g.body.top + 2}), inner ? QColor(200, 210, 220) : back);
        // The dark colour is two thirds background and one third foreground: (2 * 150 + 30) / 3 =
        // 110 for blue. The bottom is exclusive, so the outline is at -1 and the border at -2 and
        // -3.
        EXPECT_EQ(PixelAt(&balloon, {x, g.body.bottom - 2}), inner ? QColor(60, 80, 110) : back);
        EXPECT_EQ(PixelAt(&balloon, {x, g.body.bottom - 3}), inner ? QColor(60, 80, 110) : back);
        EXPECT_EQ(PixelAt(&balloon, {x, g.body.top + 4}), back);
    }
}

} // namespace

namespace {

using widgets::CBalloonHelp;

// The hint pointing into a modal dialog belongs to it: the dialog's
// modality leaves the balloon's close button to the user.
TEST(BalloonView, TheCloseButtonClosesABalloonOverAModalDialog)
{
    QDialog dialog;
    dialog.resize(300, 200);
    QPointer<CBalloonHelp> balloon;
    bool shown = false;
    // exec() blocks until the dialog ends, so the steps are queued beforehand and run inside its
    // event loop, when the modality is in force.
    QTimer::singleShot(0, &dialog, [&] {
        CBalloonHelp::SetTailLength(20);
        balloon = CBalloonHelp::LaunchBalloon("Wiring", "Connect TCK to CCLK.", dialog.mapToGlobal(QPoint(150, 100)),
                                              CBalloonHelp::kNoIcon,
                                              CBalloonHelp::BH_SHOW_CLOSE_BUTTON | CBalloonHelp::BH_CLOSE_ON_KEY_PRESS,
                                              &dialog, "", 500000);
        shown = balloon && QTest::qWaitForWindowExposed(balloon);
        if (shown) {
            const auto& c = balloon->Geometry().client;
            const QPoint onButton(c.right - 8, c.top + 8);
            QTest::mouseMove(balloon->windowHandle(), onButton);
            QTest::mousePress(balloon->windowHandle(), Qt::LeftButton, {}, onButton);
            QTest::mouseRelease(balloon->windowHandle(), Qt::LeftButton, {}, onButton);
            QTest::qWaitFor([&] { return !balloon; }, 3000);
        }
        // This has to be reached on each path, or exec() would not return. That is why the lambda
        // records its findings in variables and leaves the assertions until after exec().
        dialog.reject();
    });
    dialog.exec();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(balloon) << "a click on its X takes the balloon away while the dialog is modal";
}

// The desktop's question icon stands left of the close button and the
// title, 8 pixels from them.
TEST(BalloonView, ASystemIconStandsAtTheTitlesLeft)
{
    ShownWindow dialog;
    ASSERT_TRUE(dialog.exposed);
    CBalloonHelp::SetTailLength(20);
    const unsigned options = CBalloonHelp::BH_SHOW_CLOSE_BUTTON | CBalloonHelp::BH_DISABLE_FADE_IN;
    // Both balloons have the same title and no text, so the icon alone can account for a
    // difference in width.
    QPointer<CBalloonHelp> plain = CBalloonHelp::LaunchBalloon("Using the cable on the SERIAL connector", "",
                                                                dialog.mapToGlobal(QPoint(100, 50)),
                                                                CBalloonHelp::kNoIcon, options, &dialog, "", 0);
    QPointer<CBalloonHelp> withIcon = CBalloonHelp::LaunchBalloon(
        "Using the cable on the SERIAL connector", "", dialog.mapToGlobal(QPoint(100, 50)),
        QStyle::SP_MessageBoxQuestion, options, &dialog, "", 0);
    ASSERT_TRUE(plain && withIcon);
    EXPECT_FALSE(plain->HasIcon());
    ASSERT_TRUE(withIcon->HasIcon());
    // The icon takes 16 pixels and the gap beside it 8, 24 in all.
    EXPECT_EQ(withIcon->Geometry().width - plain->Geometry().width, 16 + 8);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(withIcon));
    const auto& c = withIcon->Geometry().client;
    const QImage picture = withIcon->grab(QRect(c.left, c.top, 16, 16)).toImage();
    const QImage blank = plain->grab(QRect(c.left, c.top, 16, 16)).toImage();
    EXPECT_NE(picture, blank) << "the icon is painted in its 16 pixels";
    // An index outside the list takes the icon away again.
    withIcon->SetIcon(std::vector<QPixmap>{}, 0);
    EXPECT_FALSE(withIcon->HasIcon());
    // SetIcon lays the balloon out again, so the width falls back by those 24 pixels without a
    // further call.
    EXPECT_EQ(withIcon->Geometry().width, plain->Geometry().width);
}

// Where the desktop's tool tips do not fade, a balloon shows at once and
// goes at the first tick after it is dismissed.
TEST(BalloonView, TheDesktopsFadeSettingRulesTheBalloonsFade)
{
    ShownWindow dialog;
    ASSERT_TRUE(dialog.exposed);
    for (const bool fades : {false, true}) {
        SCOPED_TRACE(fades);
        // The setting comes before the launch because the options read just after it already
        // reflect it. The launch itself passes 0, so the flag can only come from the desktop.
        DesktopFades(fades);
        QPointer<CBalloonHelp> balloon = CBalloonHelp::LaunchBalloon(
            "Cable", "Connect it.", dialog.mapToGlobal(QPoint(100, 50)), CBalloonHelp::kNoIcon, 0, &dialog, "", 0);
        ASSERT_TRUE(balloon);
        EXPECT_EQ(bool(balloon->GetOptions() & CBalloonHelp::BH_DISABLE_FADE_OUT), !fades);
        ASSERT_TRUE(QTest::qWaitFor([&] { return balloon->Alpha() == 255; }, 3000));
        balloon->Hide();
        // The wait is long enough for the first tick but too short for a full fade-out, which is
        // what tells the two cases apart.
        QTest::qWait(80);
        EXPECT_EQ(balloon.isNull(), !fades) << "without the fade it is gone after the first tick";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !balloon; }, 3000));
    }
}

} // namespace
