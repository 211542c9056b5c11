#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "widgets/CheckMark.h"
#include "widgets/DialogButtons.h"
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
    // The window system ends a double click with a release; the second
    // click waits for it.
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
}

// A real double click as the window system delivers it: press, release,
// double click, release. The double click holds the button down and the
// last release gives the second click; a right double click gives none.
TEST(DialogParts, DoubleClickButtonsSecondClickComesAtTheRelease)
{
    CDblClkButton button;
    button.resize(40, 24);
    button.show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    const QPoint at(10, 10);
    const auto send = [&](QEvent::Type type, Qt::MouseButton which) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(which);
        QMouseEvent e(type, at, button.mapToGlobal(at), which, held, Qt::NoModifier);
        QApplication::sendEvent(&button, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_TRUE(button.isDown());
    EXPECT_EQ(clicks.count(), 1);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(clicks.count(), 2);
    send(QEvent::MouseButtonDblClick, Qt::RightButton);
    send(QEvent::MouseButtonRelease, Qt::RightButton);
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

// The save button of the editors: Down drops its menu from the keyboard,
// and a choice there is no click of the main part.
TEST(DialogParts, MenuButtonDropsItsMenuOnTheDownKey)
{
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* button = new CMenuButton(&dialog);
    button->setText(QStringLiteral("Write"));
    layout->addWidget(button);
    auto* menu = new QMenu(button);
    QAction* saveAs = menu->addAction(QStringLiteral("&Save As..."));
    button->SetMenu(menu);
    QSignalSpy clicks(button, &QToolButton::clicked);
    QSignalSpy chosen(saveAs, &QAction::triggered);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }));
    button->setFocus();
    bool dropped = false;
    QTimer::singleShot(0, [&] {
        dropped = QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000);
        if (dropped)
            QTest::keyClick(menu, Qt::Key_S);
        else
            QTest::keyClick(button, Qt::Key_Escape);
    });
    QTest::keyClick(button, Qt::Key_Down);
    QTest::qWaitFor([&] { return chosen.count() > 0; }, 500);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(clicks.count(), 0);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
}

// The body sends the button's own command; the arrow part only drops the
// menu; a press let go off the button sends nothing.
TEST(DialogParts, DropMenuButtonBodyAndArrowDoDifferentThings)
{
    // In a dialog whose focus is elsewhere: a press on the button, body or
    // arrow, gives it the keys, as a push button takes them.
    QWidget dialog;
    auto* other = new QLineEdit(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(other);
    CDropMenuButton& button = *new CDropMenuButton(&dialog);
    layout->addWidget(&button);
    button.setText(QStringLiteral("Read"));
    button.setFixedSize(120, 26);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }));
    other->setFocus();
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(8, 13)); // no menu: the whole button is body
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(button.hasFocus());
    other->setFocus();

    button.AddMenuItem(101, "Read to File...");
    QSignalSpy commands(&button, &CDropMenuButton::menuCommand);
    bool dropped = false;
    QTimer::singleShot(0, [&] {
        dropped = QTest::qWaitFor([&] { return button.menu()->isVisible(); }, 2000);
        button.menu()->close();
    });
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(button.width() - 4, 13));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(button.width() - 4, 13));
    EXPECT_TRUE(dropped);
    // The dialog's focus widget: the popup may leave the window inactive here.
    EXPECT_EQ(dialog.focusWidget(), &button);
    EXPECT_EQ(clicks.count(), 1) << "the arrow sends no command";
    EXPECT_EQ(commands.count(), 0);

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(8, 13));
    QTest::mouseMove(&button, QPoint(300, 13));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(300, 13));
    EXPECT_EQ(clicks.count(), 1);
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
    // Lit round green: green at the middle, nothing in the corner; greyed
    // square: grey, its corner filled.
    const QImage green = CLed::Picture(16, 0, 0).toImage(), grey = CLed::Picture(0, 2, 64).toImage();
    const QColor middle = green.pixelColor(9, 9);
    EXPECT_GT(middle.green(), 2 * std::max(middle.red(), middle.blue())) << middle.name().toStdString();
    EXPECT_EQ(green.pixelColor(2, 2).alpha(), 0) << "round";
    const QColor flat = grey.pixelColor(9, 9);
    EXPECT_LT(std::abs(flat.red() - flat.green()) + std::abs(flat.green() - flat.blue()), 12) << flat.name().toStdString();
    EXPECT_GT(grey.pixelColor(2, 2).alpha(), 128) << "square";
    // Flash ends dark whatever the light showed, once, after the last period.
    led.SetState(16, 2, 64);
    led.Flash(400);
    led.Flash(30);
    EXPECT_EQ(led.m_nState, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !led.m_bFlashing; }, 1000));
    EXPECT_EQ(led.m_nState, 1);
    EXPECT_EQ(led.m_nShape, 64);

    CKeyEdit key;
    const QPalette plain = key.palette();
    key.SetTextColor(Qt::red);
    EXPECT_EQ(key.palette().color(QPalette::Text), plain.color(QPalette::Text));
    key.SetBkColor(Qt::white);
    EXPECT_EQ(key.palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(key.palette().color(QPalette::Base), QColor(Qt::white));
}

// The etched line: dark then light, two pixels in from each end, along the
// middle; on grey of its own when painted, on the caller's ground when
// drawn into another picture.
TEST(DialogParts, EtchedLineLiesAlongTheMiddleOnItsOwnGrey)
{
    const struct {
        int w, h;
        bool across;
        int at; // y of the dark line across, x of it down
    } cases[] = {{100, 2, true, 0}, {2, 100, false, 0}, {10, 10, true, 4}, {100, 3, true, 1}, {5, 40, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        CChildWndBase line;
        QPalette pal = line.palette();
        pal.setColor(QPalette::Dark, QColor(10, 20, 30));
        pal.setColor(QPalette::Light, QColor(250, 240, 230));
        pal.setColor(QPalette::Window, QColor(0, 120, 0));
        line.setPalette(pal);
        line.resize(c.w, c.h);
        const QImage shown = line.grab().toImage();
        const auto px = [&](int along, int off) {
            return QColor(c.across ? shown.pixel(along, c.at + off) : shown.pixel(c.at + off, along));
        };
        const int length = c.across ? c.w : c.h;
        EXPECT_EQ(px(2, 0), QColor(10, 20, 30));
        EXPECT_EQ(px(length - 3, 0), QColor(10, 20, 30));
        EXPECT_EQ(px(2, 1), QColor(250, 240, 230));
        EXPECT_EQ(px(1, 0), QColor(192, 192, 192)); // not the dialog's colour
        EXPECT_EQ(px(length - 2, 1), QColor(192, 192, 192));
        QImage printed(c.w, c.h, QImage::Format_RGB32);
        printed.fill(Qt::blue);
        {
            QPainter p(&printed);
            line.Draw(p);
        }
        EXPECT_EQ(QColor(printed.pixel(c.across ? 1 : c.at, c.across ? c.at : 1)), QColor(Qt::blue));
        EXPECT_EQ(QColor(printed.pixel(c.across ? 2 : c.at, c.across ? c.at : 2)), QColor(10, 20, 30));
    }
}

// A pin lamp shows grey while clear and green while set, its text 20 pixels
// in (a wider cell pushes it right); only the program changes it, and a
// screen reader hears it as a check box.
// The banner's bands: a 128th of the width at least one pixel wide, black
// at the left, the button face at the right, darkening with the square of
// the distance from the right (three quarters of the face half way).
TEST(DialogParts, BannerIsShadedInBandsAndDrawsItsTextAndCaption)
{
    struct Case {
        int width;
        int band;
    };
    for (const Case c : {Case{256, 2}, Case{100, 1}}) {
        CFontStatic banner;
        banner.resize(c.width, 28);
        const QColor face = banner.palette().color(QPalette::Button);
        const QImage image = banner.grab().toImage();
        const auto at = [&](int x) { return QColor(image.pixel(x, 2)); };
        EXPECT_EQ(at(0).rgb(), QColor(Qt::black).rgb()) << c.width;
        const auto quarterOff = [](int v) { return v - v / 4; };
        EXPECT_EQ(at(c.width / 2).rgb(), QColor(quarterOff(face.red()), quarterOff(face.green()), quarterOff(face.blue())).rgb())
            << c.width;
        EXPECT_EQ(at(c.width / 2 + c.band - 1).rgb(), at(c.width / 2).rgb()) << "one band";
        EXPECT_NE(at(c.width / 2 - 1).rgb(), at(c.width / 2).rgb()) << "the next band";
        const QColor right = at(c.width - 1);
        EXPECT_LE(std::abs(right.red() - face.red()) + std::abs(right.green() - face.green()), 4) << c.width;
    }

    // The text in the owner's colour at the left, the caption at the right.
    CFontStatic banner;
    banner.resize(400, 28);
    const QImage plain = banner.grab().toImage();
    banner.SetFont("Verdana", 14, 700);
    banner.SetTextColor(Qt::white);
    banner.setText(QStringLiteral("Select GPIO Options"));
    const QImage titled = banner.grab().toImage();
    banner.SetCaption("Tarkon Version 18.0.2");
    const QImage both = banner.grab().toImage();
    const auto differs = [](const QImage& a, const QImage& b, int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < a.height(); ++y)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(differs(plain, titled, 5, 100)) << "the text is drawn at the left";
    EXPECT_FALSE(differs(plain, titled, 300, 400));
    EXPECT_TRUE(differs(titled, both, 250, 395)) << "the caption is drawn at the right";
    EXPECT_FALSE(differs(titled, both, 397, 400)) << "5 pixels are left free at the right";
}

TEST(DialogParts, ALampButtonShowsItsStateAndAClickChangesNothing)
{
    CLampButton lamp(QStringLiteral("TRST/RESET"));
    lamp.SetImage(364, 15);
    lamp.resize(160, 20);
    lamp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lamp));
    EXPECT_EQ(lamp.TextOffset(), 20);
    const QPoint bulb(1 + 15 / 2, (20 - 15 + 1) / 2 + 15 / 2);
    const auto colour = [&] { return lamp.grab().toImage().pixelColor(bulb); };
    const QColor off = colour();
    EXPECT_LT(std::abs(off.red() - off.green()), 30) << "grey while clear";
    QTest::mouseClick(&lamp, Qt::LeftButton);
    QTest::keyClick(&lamp, Qt::Key_Space);
    EXPECT_EQ(lamp.GetCheck(), 0) << "a click changes nothing";
    lamp.SetCheck(1);
    const QColor on = colour();
    EXPECT_GT(on.green(), on.red() + 60) << "green while set";
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&lamp);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_TRUE(face->state().checked);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("TRST/RESET"));
    CLampButton wide(QStringLiteral("TDI"));
    wide.SetImage(364, 30);
    EXPECT_EQ(wide.TextOffset(), 35);
}

// A screen reader hears a lamp as an indicator: the owner's name, and its
// colour and whether it is lit as its value, following each change.
TEST(DialogParts, ALampTellsAScreenReaderItsNameAndWhatItShows)
{
    CLed led;
    led.setAccessibleName(QStringLiteral("Vcc (ON)"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&led);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Indicator);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Vcc (ON)"));
    const struct {
        int colour, state;
        const char* heard;
    } cases[] = {{0, 0, "Red, lit"}, {16, 1, "Green, dark"}, {32, 0, "Yellow, lit"}, {48, 1, "Blue, dark"},
                 {16, 2, "Greyed"}};
    for (const auto& c : cases) {
        led.SetLed(c.colour, c.state, 0);
        EXPECT_EQ(face->text(QAccessible::Value).toStdString(), c.heard);
    }
    // A flash is heard while it lasts.
    led.SetLed(16, 1, 0);
    led.Ping(30);
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Green, lit"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !led.m_bFlashing; }, 1000));
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("Green, dark"));
}

struct SectionDialog {
    // A caption at 10..28, a control above it, one inside the section, one
    // straddling its end, the end button at 100 and the dialog 200 high.
    QWidget dialog;
    CCollapsiblePanel* panel = new CCollapsiblePanel(QStringLiteral("Advanced"), &dialog);
    QWidget* above = new QLabel(QStringLiteral("Device"), &dialog);
    QLineEdit* inside = new QLineEdit(&dialog);
    QWidget* kept = new QLabel(QStringLiteral("kept hidden"), &dialog);
    QWidget* straddle = new QFrame(&dialog);
    QPushButton* end = new QPushButton(QStringLiteral("OK"), &dialog);
    QWidget* bottom = new QLabel(QStringLiteral("status"), &dialog);
    SectionDialog()
    {
        dialog.setGeometry(100, 100, 300, 200);
        above->setGeometry(10, 0, 80, 8);
        panel->setGeometry(10, 10, 280, 18);
        inside->setGeometry(10, 40, 200, 20);
        kept->setGeometry(220, 40, 60, 20);
        kept->hide();
        straddle->setGeometry(220, 80, 60, 40);
        end->setGeometry(10, 100, 75, 24);
        bottom->setGeometry(10, 180, 100, 20);
        dialog.show();
    }
};

TEST(DialogParts, SectionFoldsItsOwnControlsAndMovesThoseBelow)
{
    SectionDialog d;
    d.panel->SetEndControl(d.end);
    EXPECT_EQ(d.panel->SectionHeight(), 72);
    QTest::mouseClick(d.panel, Qt::LeftButton, {}, QPoint(20, 9)); // off the triangle
    EXPECT_FALSE(d.panel->IsCollapsed());
    QSignalSpy toggles(d.panel, &CCollapsiblePanel::toggled);
    QTest::mouseClick(d.panel, Qt::LeftButton, {}, QPoint(5, 9));
    ASSERT_TRUE(d.panel->IsCollapsed());
    EXPECT_FALSE(d.inside->isVisible());
    EXPECT_EQ(d.inside->pos(), QPoint(10, 10));
    EXPECT_EQ(d.above->pos(), QPoint(10, 0));
    EXPECT_EQ(d.straddle->pos(), QPoint(220, 8)) << "reaching past the end, it moves with the controls below";
    EXPECT_TRUE(d.straddle->isVisible());
    EXPECT_EQ(d.end->pos(), QPoint(10, 28));
    EXPECT_EQ(d.bottom->pos(), QPoint(10, 108));
    EXPECT_EQ(d.dialog.height(), 128);
    d.panel->Collapse();
    EXPECT_EQ(d.end->pos(), QPoint(10, 28));
    EXPECT_EQ(d.dialog.height(), 128);

    QTest::mouseClick(d.panel, Qt::LeftButton, {}, QPoint(5, 9));
    EXPECT_FALSE(d.panel->IsCollapsed());
    EXPECT_TRUE(d.inside->isVisible());
    EXPECT_EQ(d.inside->pos(), QPoint(10, 40));
    EXPECT_FALSE(d.kept->isVisible()) << "a control the dialog hid stays hidden";
    EXPECT_EQ(d.kept->pos(), QPoint(220, 40));
    EXPECT_EQ(d.straddle->pos(), QPoint(220, 80));
    EXPECT_EQ(d.end->pos(), QPoint(10, 100));
    EXPECT_EQ(d.dialog.height(), 200);
    d.panel->Expand();
    EXPECT_EQ(d.end->pos(), QPoint(10, 100));
    ASSERT_EQ(toggles.count(), 2);
    EXPECT_EQ(toggles.at(0).at(0).toBool(), true);
}

TEST(DialogParts, SectionWithoutEndControlReachesTheDialogBottom)
{
    SectionDialog d;
    d.panel->SetEndControl(nullptr);
    EXPECT_EQ(d.panel->SectionHeight(), 172);
    d.panel->Collapse();
    EXPECT_FALSE(d.end->isVisible());
    EXPECT_FALSE(d.straddle->isVisible());
    EXPECT_TRUE(d.bottom->isVisible()) << "reaching the client bottom, it moves up";
    EXPECT_EQ(d.bottom->pos(), QPoint(10, 8));
    EXPECT_EQ(d.dialog.height(), 28);
    d.panel->Expand();
    EXPECT_EQ(d.end->pos(), QPoint(10, 100));
    EXPECT_EQ(d.bottom->pos(), QPoint(10, 180));

    d.panel->SetEndControl(d.above);
    EXPECT_EQ(d.panel->SectionHeight(), 0);
    d.panel->Collapse();
    EXPECT_FALSE(d.panel->IsCollapsed());
    EXPECT_EQ(d.dialog.height(), 200);
}

TEST(DialogParts, SectionAnimatesWithTheProgramRunningMeanwhile)
{
    EXPECT_EQ(CCollapsiblePanel::FrameCount(0.5f), 18);
    EXPECT_EQ(CCollapsiblePanel::FrameCount(0), 35);
    // Products round by adding a half and cutting toward zero.
    EXPECT_EQ(CCollapsiblePanel::Step(QRect(0, 100, 10, 10), {0, -33, 0, 0}, 0.5), QRect(0, 84, 10, 10));
    EXPECT_EQ(CCollapsiblePanel::Step(QRect(0, 0, 10, 50), {0, 0, 0, -20}, 0.25), QRect(0, 0, 10, 46));

    SectionDialog d;
    d.panel->SetEndControl(d.end);
    // Every frame of an animation without a duration moves the control.
    int moves = 0;
    struct Counter : QObject {
        int& n;
        explicit Counter(int& c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::Move;
            return false;
        }
    } counter(moves);
    d.bottom->installEventFilter(&counter);
    d.panel->AnimateMoves({{d.bottom, {0, -70, 0, 0}}}, 0);
    EXPECT_EQ(moves, 35);
    EXPECT_EQ(d.bottom->pos(), QPoint(10, 110));

    // Events run during the half second, and a click then does not fold twice.
    bool ranDuring = false;
    QTimer::singleShot(50, [&] {
        ranDuring = true;
        QTest::mouseClick(d.panel, Qt::LeftButton, {}, QPoint(5, 9));
    });
    QElapsedTimer clock;
    clock.start();
    d.panel->Collapse();
    EXPECT_TRUE(ranDuring);
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_TRUE(d.panel->IsCollapsed());
    EXPECT_EQ(d.end->pos(), QPoint(10, 28));

    // Hidden, the dialog takes its final places at once.
    d.dialog.hide();
    clock.restart();
    d.panel->Expand();
    EXPECT_EQ(d.end->pos(), QPoint(10, 100));
    EXPECT_LT(clock.elapsed(), 400);
}

TEST(DialogParts, SectionCaptionChangesButItsSeparatorStays)
{
    SectionDialog d;
    const QRect line = d.panel->Separator()->geometry();
    EXPECT_GT(line.left(), 16 + d.panel->fontMetrics().horizontalAdvance(QStringLiteral("Advanced")));
    EXPECT_EQ(line.right(), d.panel->width() - 1);
    d.panel->SetCaption(QStringLiteral("Advanced options"));
    EXPECT_EQ(d.panel->Caption(), QStringLiteral("Advanced options"));
    EXPECT_EQ(d.panel->accessibleName(), QStringLiteral("Advanced options"));
    EXPECT_EQ(d.panel->Separator()->geometry(), line);
    // The triangle points right when folded, down when open.
    d.panel->SetEndControl(d.end);
    const QImage open = d.panel->grab(QRect(0, 0, 16, 18)).toImage();
    d.panel->Collapse();
    EXPECT_NE(d.panel->grab(QRect(0, 0, 16, 18)).toImage(), open);
}

// A dialog that may not fold again keeps its full size: its toggle is shut
// once it has unfolded.
TEST(DialogParts, DialogsExpand)
{
    for (const bool mayFoldAgain : {true, false}) {
        QWidget expanding;
        expanding.resize(400, 300);
        auto* divider = new QFrame(&expanding);
        divider->setGeometry(0, 0, 250, 120);
        auto* toggle = new QPushButton(&expanding);
        CExpandingDialog helper(&expanding, divider, toggle, QStringLiteral("Options >>"), QStringLiteral("Options <<"),
                                mayFoldAgain);
        EXPECT_EQ(expanding.size(), QSize(250, 120));
        EXPECT_EQ(toggle->text(), QStringLiteral("Options >>"));
        EXPECT_TRUE(toggle->isEnabled());
        toggle->click();
        EXPECT_EQ(expanding.size(), QSize(400, 300));
        EXPECT_EQ(toggle->text(), QStringLiteral("Options <<"));
        EXPECT_EQ(toggle->isEnabled(), mayFoldAgain);
    }
}

// By keys: the part beyond the divider is out of reach while folded; the
// toggle hands the focus on to the tab stop after it; a dialog grown out
// of its screen's corner is moved back onto the screen.
TEST(DialogParts, AFoldedPartTakesNoFocusAndTheGrownDialogStaysOnScreen)
{
    QWidget dialog;
    dialog.resize(400, 300);
    auto* divider = new QFrame(&dialog);
    divider->setGeometry(0, 0, 250, 120);
    auto* toggle = new QPushButton(QStringLiteral("Advanced >>"), &dialog);
    toggle->setGeometry(10, 10, 100, 30);
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    close->setGeometry(120, 10, 100, 30);
    auto* part = new QLineEdit(&dialog);
    part->setGeometry(10, 200, 200, 30);
    CExpandingDialog fold(&dialog, divider, toggle, QStringLiteral("Advanced >>"), QStringLiteral("Advanced <<"), true);
    fold.FoldAlso(part);
    const QRect room = dialog.screen()->availableGeometry();
    dialog.move(room.right() - 300, room.bottom() - 150);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), toggle) << "the folded edit is passed over";
    EXPECT_FALSE(part->isVisible());

    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    EXPECT_TRUE(part->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), close);
    EXPECT_TRUE(room.contains(dialog.frameGeometry())) << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();

    part->setFocus();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(dialog.size(), QSize(250, 120));
    EXPECT_FALSE(part->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), close);
}

} // namespace

namespace {

TEST(DialogButtons, OkIsDefaultEnterAcceptsEscRejects)
{
    struct Case {
        const char* name;
        Qt::Key key;
        int result;
    };
    const Case cases[] = {{"enter accepts", Qt::Key_Return, QDialog::Accepted},
                          {"escape rejects", Qt::Key_Escape, QDialog::Rejected}};
    for (const Case& c : cases) {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* edit = new QLineEdit(&dialog);
        layout->addWidget(edit);
        const widgets::OkCancel row = widgets::MakeOkCancel(&dialog, QStringLiteral("&OK"));
        layout->addWidget(row.box);
        ASSERT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("ok")), row.ok) << c.name;
        ASSERT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("cancel")), row.cancel) << c.name;
        EXPECT_TRUE(row.ok->isDefault()) << c.name;
        EXPECT_EQ(row.ok->accessibleName(), QStringLiteral("OK")) << c.name;
        QTimer::singleShot(0, [&] { QTest::keyClick(edit, c.key); });
        EXPECT_EQ(dialog.exec(), c.result) << c.name;
    }
}

TEST(DialogButtons, UnwiredOkLeavesTheCheckToTheCaller)
{
    QDialog dialog;
    const widgets::OkCancel row = widgets::MakeOkCancel(&dialog, QStringLiteral("OK"), QString(), false);
    EXPECT_EQ(row.cancel, nullptr);
    int accepted = 0;
    QObject::connect(row.box, &QDialogButtonBox::accepted, [&] { ++accepted; });
    dialog.show();
    QTest::mouseClick(row.ok, Qt::LeftButton);
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
