/*
 * Checks menus as Qt shows them: command actions shared between menus, the flat look, popups that
 * return the chosen id, and the pictures beside the items. Menu models are filled first and then
 * turned into QAction objects, which CommandActions keeps by command id and whose triggering it
 * reports with that id. Popup tests queue their key presses on a zero timer before calling Track,
 * because Track returns only after the menu has closed. Colours are checked by grabbing a menu
 * into an image and reading pixels. The tests need a running QApplication.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "widgets/FlatPopupMenu.h"
#include "widgets/Menus.h"
#include "widgets/Pictures.h"

namespace {

using widgets::CommandActions;
using widgets::OvrelMenu;

// Each entry gives command id, text, accelerator and children. Popups have id 0, and so does the
// separator, which has neither text nor children. The table is built once and shared, so tests
// copy it into their own model.
const std::vector<OvrelMenuModel::Entry>& ChainMenu()
{
    static const std::vector<OvrelMenuModel::Entry> menu = {
        {0, "&File", "", {{57600, "&New", "Ctrl+N", {}}, {57601, "&Open...", "Ctrl+O", {}}, {0, "", "", {}},
                          {57665, "E&xit", "", {}}}},
        {0, "&Tools", "", {{49, "View &Log File...", "Ctrl+L", {}}, {360, "Clear &Log File", "Ctrl+D", {}},
                           {506, "&Kestrad Programmer...", "Ctrl+M", {}}}},
    };
    return menu;
}

TEST(Menus, ATableGivesOneActionPerIdWithTextsMnemonicsAcceleratorsAndPictures)
{
    QMainWindow frame;
    CommandActions actions;
    // Only 57601 is in the table. The other commands, such as 506, get their actions from the
    // model when the menu bar is filled.
    actions.AddTable({{57601, "&Open...\tCtrl+O", "Ctrl+O", {'f', 0xe0b040}}});
    OvrelMenuModel model;
    model.Build(ChainMenu());
    model.LoadToolbars({8, 9, 1002});
    OvrelMenu::FillMenuBar(frame.menuBar(), model, actions);
    frame.show();

    QAction* open = actions.Find(57601);
    ASSERT_NE(open, nullptr);
    // The part of the table text after the tab is not in the action's text; it shows up as the
    // shortcut instead.
    EXPECT_EQ(open->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_FALSE(open->icon().isNull());
    EXPECT_EQ(actions.Find(506)->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    QMenu* file = frame.menuBar()->findChild<QMenu*>(QStringLiteral("File"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->actions().size(), 4);
    EXPECT_TRUE(file->actions()[2]->isSeparator());
    // The same command in a second menu is the same action.
    OvrelMenu context(actions);
    context.Model().AppendItem("&Open...", 0, 57601);
    // Changes to the model are followed by Rebuild before the menu's actions are read.
    context.Rebuild();
    EXPECT_EQ(context.actions().at(0), open);
}

TEST(Menus, AnAcceleratorFiresItsCommandAndAMnemonicOpensItsMenu)
{
    QMainWindow frame;
    CommandActions actions;
    actions.AddTable({{57601, "&Open...\tCtrl+O", "Ctrl+O", {'f', 0xe0b040}}});
    OvrelMenuModel model;
    model.Build(ChainMenu());
    OvrelMenu::FillMenuBar(frame.menuBar(), model, actions);
    frame.addActions(frame.menuBar()->actions());
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // The signal's first argument is the command id, which the test reads as at(n).at(0).
    QSignalSpy fired(&actions, &CommandActions::triggered);
    QTest::keyClick(&frame, Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(fired.count(), 1);
    EXPECT_EQ(fired.at(0).at(0).value<std::uint32_t>(), 49u);

    // Alt+T opens Tools; "k" then runs Kestrad.
    QMenu* tools = frame.menuBar()->findChild<QMenu*>(QStringLiteral("Tools"));
    // The K is queued before Alt+T is sent and is delivered when events are next processed, at the
    // latest in the wait below. The count reaches 2 because Ctrl+L has already fired once.
    QTimer::singleShot(0, tools, [tools] { QTest::keyClick(tools, Qt::Key_K); });
    QTest::keyClick(frame.menuBar(), Qt::Key_T, Qt::AltModifier);
    (void)QTest::qWaitFor([&fired] { return fired.count() == 2; }, 2000);
    ASSERT_EQ(fired.count(), 2);
    EXPECT_EQ(fired.at(1).at(0).value<std::uint32_t>(), 506u);
}

TEST(Menus, TheFlatLookPaintsTheTintedColumnAndTheSelection)
{
    CommandActions actions;
    OvrelMenu menu(actions);
    widgets::FlatMenuStyle style;
    menu.setStyle(&style);
    menu.Model().AppendItem("&Open...", 0, 57601);
    menu.Model().AppendItem("&Close", 0, 57602);
    menu.Rebuild();
    // Selecting the second item lets one grab show both states: Open stays plain and Close is
    // drawn selected.
    menu.setActiveAction(menu.actions().at(1));
    const QImage picture = menu.grab().toImage();
    const QRect open = menu.actionGeometry(menu.actions().at(0));
    const QRect close = menu.actionGeometry(menu.actions().at(1));
    // Left of the text the column, right of it the window colour.
    EXPECT_EQ(QColor(picture.pixel(open.left() + 2, open.bottom() - 1)),
              widgets::FlatMenuStyle::ColumnColour(menu.palette()));
    // Three pixels in from the right edge, at half height, the sample misses both the text and the
    // item's border.
    EXPECT_EQ(QColor(picture.pixel(open.right() - 3, open.center().y())), menu.palette().color(QPalette::Base));
    EXPECT_EQ(QColor(picture.pixel(close.right() - 3, close.center().y())),
              widgets::FlatMenuStyle::SelectionFill(menu.palette()));
    // The leftmost pixel belongs to the selection's frame, which has the full highlight colour and
    // not the fill checked above.
    EXPECT_EQ(QColor(picture.pixel(close.left(), close.center().y())), menu.palette().color(QPalette::Highlight));
    // Geometry: 18-pixel pictures in a 25-pixel column.
    EXPECT_GE(open.height(), 22);
}

TEST(Menus, TheFlatLookOnceSetServesEveryMenuUntilTheClassicLookReturns)
{
    // The look is set for the whole application, so the test has to put it back for those that run
    // later. Names are compared because the returning style may be a different object.
    const QString before = QApplication::style()->name();
    OvrelMenu::SetLookMode(1);
    EXPECT_EQ(OvrelMenu::GetLookMode(), 1);
    EXPECT_NE(dynamic_cast<widgets::FlatMenuStyle*>(QApplication::style()), nullptr);
    CommandActions actions;
    OvrelMenu menu(actions);
    // This menu was given no style of its own, so it shows the one set on the application.
    EXPECT_NE(dynamic_cast<widgets::FlatMenuStyle*>(menu.style()), nullptr);
    OvrelMenu::SetLookMode(0);
    EXPECT_EQ(dynamic_cast<widgets::FlatMenuStyle*>(QApplication::style()), nullptr);
    EXPECT_EQ(QApplication::style()->name(), before);
}

TEST(FlatPopup, ChosenByKeysGivesTheIdAndEscGivesZero)
{
    QWidget owner;
    owner.show();
    widgets::CFlatPopupMenu popup;
    // The first argument of AppendItem picks the kind of entry: 0 can be chosen and 6 is a
    // caption. The third is the id that Track returns. The entry added with 1 takes a place of its
    // own, so the submenu is the action at index 4.
    popup.Create();
    popup.AppendItem(6, "Device 1", 0, -1);
    popup.AppendItem(0, "&Program", 35, 4);
    popup.AppendItem(1, "", 0, -1);
    popup.AppendItem(0, "&Verify", 36, 5);
    widgets::CFlatPopupMenu sub;
    sub.Create();
    sub.AppendItem(0, "&Erase", 77, -1);
    popup.AppendPopup(0, "&Set Device Operations", &sub, 11);

    // Runs one round of the popup. The keys are queued first, then Track blocks until they close
    // the menu, and its result is the answer. The timer's function waits until the menu is
    // visible, as OpenMenu is null before that.
    const auto answer = [&popup](std::function<void(QMenu*)> keys) {
        QTimer::singleShot(0, [&popup, keys] {
            (void)QTest::qWaitFor([&popup] { return popup.OpenMenu() && popup.OpenMenu()->isVisible(); }, 1000);
            keys(popup.OpenMenu());
        });
        return popup.Track(QPoint(50, 50), nullptr);
    };
    EXPECT_EQ(answer([](QMenu* m) { QTest::keyClick(m, Qt::Key_V); }), 36);
    EXPECT_EQ(answer([](QMenu* m) { QTest::keyClick(m, Qt::Key_Escape); }), 0);
    EXPECT_EQ(answer([](QMenu* m) {
                  QTest::keyClick(m, Qt::Key_Down); // the caption is skipped
                  QTest::keyClick(m, Qt::Key_Return);
              }),
              35);
    // A caption is shown bold and cannot be chosen.
    QTimer::singleShot(0, [&popup] {
        (void)QTest::qWaitFor([&popup] { return popup.OpenMenu() != nullptr; }, 1000);
        // The actions are examined here, inside the timer, since Track is still running and the
        // menu is open. The Escape at the end is what lets Track return, with 0.
        QMenu* m = popup.OpenMenu();
        EXPECT_FALSE(m->actions().at(0)->isEnabled());
        EXPECT_TRUE(m->actions().at(0)->font().bold());
        EXPECT_EQ(m->actions().at(4)->menu()->actions().size(), 1);
        QTest::keyClick(m, Qt::Key_Escape);
    });
    EXPECT_EQ(popup.Track(QPoint(50, 50), &owner), 0);
}

// The darkest lightness within a rectangle of a picture: the text's.
int DarkestIn(const QImage& picture, const QRect& r)
{
    // Starts at the lightest value, so a rectangle without pixels gives 255.
    int darkest = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, QColor(picture.pixel(x, y)).lightness());
    return darkest;
}

TEST(FlatPopup, AGreyItemIsDrawnGreyAndCanStillBeChosenACaptionInTheTextColour)
{
    widgets::CFlatPopupMenu popup;
    popup.Create();
    popup.AppendItem(0, "&Program", 35, -1);
    popup.AppendItem(8, "&Verify", 36, -1);
    popup.AppendItem(6, "Devices  List", 0, -1);
    // The timer's function fills these in while Track runs. They are read only after Track has
    // returned.
    int normal = -1, grey = -1, caption = -1;
    QString greyText;
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([&popup] { return popup.OpenMenu() && popup.OpenMenu()->isVisible(); }, 1000);
        QMenu* m = popup.OpenMenu();
        // Without a selected item the three rows share one background, so their darkest pixels
        // differ only by text colour. It also makes the first Down below start from the top.
        m->setActiveAction(nullptr);
        const QImage picture = m->grab().toImage();
        normal = DarkestIn(picture, m->actionGeometry(m->actions().at(0)));
        grey = DarkestIn(picture, m->actionGeometry(m->actions().at(1)));
        caption = DarkestIn(picture, m->actionGeometry(m->actions().at(2)));
        greyText = m->actions().at(1)->text();
        // The first Down selects Program and the second the grey Verify, so Return must give 36.
        // That shows that the grey item takes part in keyboard selection.
        QTest::keyClick(m, Qt::Key_Down);
        QTest::keyClick(m, Qt::Key_Down);
        QTest::keyClick(m, Qt::Key_Return);
    });
    EXPECT_EQ(popup.Track(QPoint(50, 50), nullptr), 36);
    const QPalette palette = QApplication::palette();
    // The margin of 40 allows for smoothed letter edges, which may leave no pixel in the pure text
    // colour. Grey must lie beyond the same margin to count as different.
    EXPECT_LE(normal, QColor(palette.color(QPalette::Active, QPalette::Text)).lightness() + 40);
    EXPECT_GT(grey, normal + 40) << normal << " " << grey;
    EXPECT_LE(caption, normal + 40) << normal << " " << caption;
    // A grey item's text comes without the ampersand, so it has no mnemonic.
    EXPECT_EQ(greyText, QStringLiteral("Verify"));
}

TEST(FlatPopup, AnOwnerThatGoesWhileTheMenuIsOpenGetsNothing)
{
    // The menu is its owner's member, as a view holds its context menu.
    struct View : QWidget {
        widgets::CFlatPopupMenu popup;
    };
    auto* view = new View;
    view->show();
    view->popup.Create();
    view->popup.AppendItem(0, "&Program", 35, -1);
    QMenu* open = nullptr;
    QTimer::singleShot(0, [view, &open] {
        (void)QTest::qWaitFor([view] { return view->popup.OpenMenu() && view->popup.OpenMenu()->isVisible(); }, 1000);
        open = view->popup.OpenMenu();
        open->setActiveAction(open->actions().at(0));
        // This destroys the popup while its own Track call is still on the stack. Track must
        // therefore notice that the object has gone and return 0 without touching its members.
        delete view; // its window closes from a timer of its own, say
    });
    // Taken while the view still exists. After Track returns the reference refers to a destroyed
    // object, so only the returned value is used.
    widgets::CFlatPopupMenu& popup = view->popup;
    EXPECT_EQ(popup.Track(QPoint(10, 10), view), 0);
    // Only shows that the menu did open. The pointer is not followed, as the menu may have gone
    // with the view.
    EXPECT_NE(open, nullptr);
}

} // namespace

namespace {

// Pixels that differ between two images of one size.
int Differing(const QImage& a, const QImage& b)
{
    // Each comparison adds 0 or 1. Both loops run over the first image's size, so the second must
    // be no smaller.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(Pictures, AreMadeOfTheirSizeTimesTheRatioAndPaintedForIt)
{
    const widgets::Glyph folder{'f', 0xe0b040};
    const QPixmap once = widgets::GlyphPicture(folder, 18, 1.0);
    const QPixmap twice = widgets::GlyphPicture(folder, 18, 2.0);
    EXPECT_EQ(once.size(), QSize(18, 18));
    EXPECT_EQ(twice.size(), QSize(36, 36));
    // With a ratio of 2.0 the 36 real pixels count as 18 in layout, so the picture takes the same
    // room as the plain one.
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(18, 18));
    // Painted at 36 pixels, not 18 pixels blown up: its edges are finer.
    const QImage blownUp = once.toImage().scaled(36, 36, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The fast scaling turns each pixel into a 2 by 2 block. A picture that was merely enlarged
    // would match it, so more than 20 differing pixels show real painting at 36. Converting to one
    // format keeps the comparison to pixel values.
    EXPECT_GT(Differing(twice.toImage().convertToFormat(blownUp.format()), blownUp), 20);

    // Icons paint at whatever a menu, a tool bar or a window frame asks.
    const QIcon icon = widgets::GlyphIcon(folder);
    EXPECT_EQ(icon.pixmap(QSize(18, 18), 2.0).size(), QSize(36, 36));
    EXPECT_EQ(icon.pixmap(QSize(48, 48), 1.0).size(), QSize(48, 48));
    EXPECT_NE(icon.pixmap(QSize(18, 18), 1.0, QIcon::Disabled).toImage(),
              icon.pixmap(QSize(18, 18), 1.0, QIcon::Normal).toImage());
    // Without a ratio given, the screen's.
    EXPECT_EQ(widgets::ContextMenuPicture(3).devicePixelRatio(), qApp->devicePixelRatio());
    // A default glyph gives a null pixmap, not an empty square.
    EXPECT_TRUE(widgets::GlyphPicture({}).isNull());
}

} // namespace
