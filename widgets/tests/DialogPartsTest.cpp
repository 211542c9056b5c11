#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "widgets/DialogParts.h"

namespace {

using namespace widgets;

TEST(DialogParts, DoubleClickButtonCountsBothClicks)
{
    CDblClkButton button;
    button.show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseDClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
}

TEST(DialogParts, ManyFilesOfLongPathsComeBackWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder path beyond the old 260-character limit.
    QString deep = dir.path();
    for (int i = 0; i < 6; ++i)
        deep += QLatin1Char('/') + QString(50, QLatin1Char('a' + i));
    ASSERT_TRUE(QDir().mkpath(deep));
    for (const char* name : {"first.bit", "second.bit"}) {
        QFile f(deep + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFileDialog* open = nullptr;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([&] { return open && open->isVisible(); }, 3000));
        EXPECT_TRUE(open->testOption(QFileDialog::DontUseNativeDialog));
        auto* name = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("\"first.bit\" \"second.bit\""));
        QTest::keyClick(name, Qt::Key_Return); // as a user confirms
    });
    const auto chosen = ChooseManyFiles(nullptr, "Open Multiple Bitstream Files", "Bitstream (*.bit)|*.bit||",
                                        deep.toStdString(), &open);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_GT(chosen[0].size(), 300u);
    EXPECT_EQ(chosen[1], (deep + QStringLiteral("/second.bit")).toStdString());
}

TEST(DialogParts, ProportionBarDragReportsEachMove)
{
    CProportionBar bar;
    bar.resize(200, 24);
    bar.Parts().AddItem(25, "%0.1f%%", 0xFFC8FF);
    bar.Parts().AddItem(75, "%0.1f%%", 0xFFC8FF);
    bar.show();
    QSignalSpy changes(&bar, &CProportionBar::percentageChanged);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(51, 10));
    QTest::mouseMove(&bar, QPoint(100, 10));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(100, 10));
    ASSERT_GE(changes.count(), 1);
    EXPECT_EQ(changes.last().at(0).toInt(), 0);
    EXPECT_EQ(bar.Parts().GetItemValue(0), 50u);
    EXPECT_EQ(bar.Parts().GetItemValue(1), 50u);
    bar.SetBarStyle(CProportionBar::ReadOnly);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(&bar, QPoint(150, 10));
    EXPECT_EQ(bar.Parts().GetItemValue(0), 50u);
}

TEST(DialogParts, DropMenuButtonSendsTheChosenCommand)
{
    CDropMenuButton button;
    button.setText(QStringLiteral("Read"));
    EXPECT_FALSE(button.HasMenu());
    button.AddMenuItem(101, "Read to File...");
    button.AddSeparator();
    button.AddMenuItem(102, "Read to Screen");
    EXPECT_TRUE(button.HasMenu());
    QSignalSpy commands(&button, &CDropMenuButton::menuCommand);
    button.show();
    QTimer::singleShot(0, [&button] {
        ASSERT_TRUE(QTest::qWaitFor([&button] { return button.menu()->isVisible(); }, 2000));
        EXPECT_GE(button.menu()->geometry().top(), button.mapToGlobal(QPoint(0, button.height())).y() - 1);
        QTest::keyClick(button.menu(), Qt::Key_Up); // the last entry
        QTest::keyClick(button.menu(), Qt::Key_Return);
    });
    EXPECT_TRUE(button.TrackMenu());
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 102);
    CMenuButton plain;
    EXPECT_FALSE(plain.TrackMenu());
}

TEST(DialogParts, ResizerAppliesTheRulesAtEachResize)
{
    QWidget dialog;
    dialog.resize(300, 200);
    auto* button = new QPushButton(&dialog);
    button->setGeometry(100, 170, 75, 20);
    const EdgeRule scaleLeft{2, 0, 1}, bottom{1, 0, 4};
    CControlResizer resizer;
    resizer.Init(&dialog, {{{1, scaleLeft, bottom, scaleLeft, bottom}, button}});
    dialog.show();
    dialog.resize(600, 240);
    QTest::qWait(20);
    EXPECT_EQ(button->geometry(), QRect(200, 210, 150, 20));
}

TEST(DialogParts, LedFlashesBackAndKeyEditKeepsItsLookUntilColoured)
{
    CLed led;
    led.SetLed(16, 1, 0);
    led.Ping(30);
    EXPECT_EQ(led.m_nState, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !led.m_bFlashing; }, 1000));
    EXPECT_EQ(led.m_nState, 1);
    EXPECT_NE(CLed::Picture(0, 0, 0).toImage(), CLed::Picture(0, 1, 0).toImage());

    CKeyEdit key;
    const QPalette plain = key.palette();
    key.SetTextColor(Qt::red);
    EXPECT_EQ(key.palette().color(QPalette::Text), plain.color(QPalette::Text));
    key.SetBkColor(Qt::white);
    EXPECT_EQ(key.palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(key.palette().color(QPalette::Base), QColor(Qt::white));
}

TEST(DialogParts, SectionsFoldAndDialogsExpand)
{
    QWidget dialog;
    dialog.resize(300, 200);
    auto* panel = new CCollapsiblePanel(QStringLiteral("Advanced"), &dialog);
    panel->setGeometry(10, 10, 280, 18);
    auto* inside = new QLineEdit(&dialog);
    inside->setGeometry(10, 40, 200, 20);
    auto* below = new QPushButton(QStringLiteral("OK"), &dialog);
    below->setGeometry(10, 100, 75, 24);
    panel->SetSection({inside}, {below});
    dialog.show();
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_TRUE(panel->IsCollapsed());
    EXPECT_FALSE(inside->isVisible());
    EXPECT_EQ(below->y(), 100 - 32);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_EQ(below->y(), 100);

    QWidget expanding;
    expanding.resize(400, 300);
    auto* divider = new QFrame(&expanding);
    divider->setGeometry(0, 0, 250, 120);
    auto* toggle = new QPushButton(&expanding);
    CExpandingDialog helper(&expanding, divider, toggle, QStringLiteral("Options >>"), QStringLiteral("Options <<"), true);
    EXPECT_EQ(expanding.size(), QSize(250, 120));
    EXPECT_EQ(toggle->text(), QStringLiteral("Options >>"));
    toggle->click();
    EXPECT_EQ(expanding.size(), QSize(400, 300));
    EXPECT_EQ(toggle->text(), QStringLiteral("Options <<"));
}

} // namespace
