#include <gtest/gtest.h>

#include <QCursor>
#include <QPointer>
#include <QTest>

#include "widgets/Balloon.h"

namespace {

using widgets::CBalloonHelp;

TEST(BalloonView, AKeyPressClosesEveryBalloonThatAskedForIt)
{
    QWidget dialog;
    dialog.resize(300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CBalloonHelp::SetTailLength(20);
    const unsigned options = CBalloonHelp::BH_SHOW_CLOSE_BUTTON | CBalloonHelp::BH_CLOSE_ON_KEY_PRESS;
    QPointer<CBalloonHelp> one = CBalloonHelp::LaunchBalloon("Cable", "Connect the cable to the board.",
                                                              dialog.mapToGlobal(QPoint(100, 50)), options, &dialog,
                                                              "", 10000);
    QPointer<CBalloonHelp> two = CBalloonHelp::LaunchBalloon("Power", "Switch the board on.",
                                                              dialog.mapToGlobal(QPoint(200, 150)), options, &dialog,
                                                              "", 10000);
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(QTest::qWaitFor([&] { return one->Alpha() == 255; }, 2000));
    const auto tip = one->Geometry().tail[1];
    EXPECT_EQ(one->geometry().topLeft() + QPoint(tip.x, tip.y), dialog.mapToGlobal(QPoint(100, 50)));
    QPointer<CBalloonHelp> stays = CBalloonHelp::LaunchBalloon("Later", "No key closes me.",
                                                                dialog.mapToGlobal(QPoint(50, 50)),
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
    QWidget dialog;
    dialog.resize(300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCursor::setPos(dialog.mapToGlobal(QPoint(10, 10)));
    QPointer<CBalloonHelp> balloon = CBalloonHelp::LaunchBalloon(
        "Moves", "Move the mouse to close me.", dialog.mapToGlobal(QPoint(150, 100)),
        CBalloonHelp::BH_CLOSE_ON_MOUSE_MOVE, &dialog, "", 0);
    ASSERT_TRUE(balloon);
    QCursor::setPos(dialog.mapToGlobal(QPoint(60, 60))); // during the fade-in
    QTest::qWait(120);
    EXPECT_TRUE(balloon);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !balloon; }, 3000));
}

} // namespace
