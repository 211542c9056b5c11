/*
 * Drives the custom widgets the way a user or calling window does and checks what they then show,
 * hold or report. Most tests set a widget up, send it synthetic clicks, keys, enter or focus
 * events, and read back its state or the pixels of a grab. Calls that leave the widget end in
 * recorders: UrlRecorder takes URLs through Qt's handler table, and RecordingHost keeps message
 * boxes and profile entries in memory. UrlRecorder has a slot, so the moc output is included at
 * the end of this source, after the class is complete.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QUrl>
#include <QVBoxLayout>

#include <set>

#include "base/PrivateTempDir.h"
#include "platform/system/tests/ScopedEnv.h"
#include "widgets/DesktopFiles.h"
#include "widgets/ListBoxView.h"
#include "widgets/Controls.h"
#include "widgets/Lists.h"
#include "widgets/PaintedControls.h"
#include "widgets/Pictures.h"
#include "widgets/QtText.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/tests/DesktopStandIn.h"

namespace {

using widgets::RecordingHost;

// Colours as a screen shows them: each channel within one step.
bool Near(const QColor& a, const QColor& b)
{
    // Alpha is not compared. A channel of 128 matches 127 and 129 but not 126.
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
}

} // namespace

// Takes the URLs the desktop is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, so a test can match the first click to the first entry.
    QList<QUrl> urls;
public slots:
    // Qt finds this slot by the string "open" given to setUrlHandler, so a rename here still
    // compiles but no URL arrives any more.
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace {

TEST(TextConversion, LatinOneTextsAndUtf8Paths)
{
    // One byte, 0xAE, stands for one character, U+00AE. The escape ends at the space; a hex digit
    // straight after it would be read as part of the number.
    const std::string registered = "Tarkon\xae System";
    const QString shown = widgets::ToQt(registered);
    EXPECT_EQ(shown, QStringLiteral("Tarkon\u00ae System"));
    EXPECT_EQ(widgets::FromQt(shown), registered);
    const std::string path = "/tmp/M\xc3\xbcller/chain.xcf"; // UTF-8 bytes of a file name
    // Paths go through a conversion of their own: the two bytes C3 BC must become the single
    // character U+00FC, and turn back into the same two bytes, or the file would not be found
    // under its name.
    EXPECT_EQ(widgets::PathToQt(path), QStringLiteral("/tmp/M\u00fcller/chain.xcf"));
    EXPECT_EQ(widgets::PathFromQt(widgets::PathToQt(path)), path);
    // The messages' apostrophe 0x92 shows as the quotation mark, not a
    // control code, and comes back as the same byte.
    const std::string pattern = "JEDEC File contains invalid all 1\x92s pattern.";
    EXPECT_EQ(widgets::ToQt(pattern), QStringLiteral("JEDEC File contains invalid all 1\u2019s pattern."));
    EXPECT_EQ(widgets::FromQt(widgets::ToQt(pattern)), pattern);
    // Bytes 1 to 255, zero left out. The round trip must also hold for the bytes to which
    // Windows-1252 gives no character, such as 0x81 and 0x9D, so no two bytes may share a
    // character.
    std::string every;
    for (int b = 1; b < 256; ++b)
        every += static_cast<char>(b);
    EXPECT_EQ(widgets::FromQt(widgets::ToQt(every)), every);
    // A character outside the one-byte set is replaced, not dropped, so this direction loses
    // information.
    EXPECT_EQ(widgets::FromQt(QStringLiteral("\u4e2d")), "?");
}

TEST(PercentBar, IntegerPercentAndARepaintOnANewText)
{
    widgets::CPercentProgressCtrl bar;
    bar.resize(101, 20);
    bar.show();
    // 29 catches floating-point rounding: 0.29 * 100 is slightly under 29 in double and would be
    // cut to 28.
    bar.SetPos(29);
    EXPECT_EQ(bar.ShownText(), "29%");
    bar.SetPos(50);
    const QImage half = bar.grab().toImage();
    // At 50 of 100 the filled part of the 101-pixel bar ends near column 50, so columns 2 and 98
    // lie well on either side of it.
    EXPECT_EQ(QColor(half.pixel(2, 2)), bar.palette().color(QPalette::Highlight));
    EXPECT_EQ(QColor(half.pixel(98, 2)), bar.palette().color(QPalette::Base));
    // Requests are compared with a count taken just before, because the steps above have already
    // asked for repaints.
    const int before = bar.RepaintRequests();
    bar.SetText("Address 0x000100h");
    EXPECT_EQ(bar.RepaintRequests(), before + 1);
    EXPECT_EQ(bar.ShownText(), "Address 0x000100h");
    // An empty text takes the caller's text away and brings the percentage back.
    bar.SetText("");
    EXPECT_EQ(bar.ShownText(), "50%");
    // With a range of 1000 on 101 pixels, position 3 gives 303 / 1000 and position 7 gives 707 /
    // 1000, both 0 in whole pixels. The percentage is 0 for both as well, so nothing visible
    // changes and no repaint is due.
    bar.SetRange(0, 1000);
    bar.SetPos(3);
    const int still = bar.RepaintRequests();
    bar.SetPos(7); // the filled width stays 0
    EXPECT_EQ(bar.RepaintRequests(), still);
    // A range of no width would make the percentage divide by zero. The bar must come out empty
    // instead.
    bar.SetRange(5, 5);
    bar.update();
    const QImage empty = bar.grab().toImage();
    EXPECT_EQ(QColor(empty.pixel(2, 2)), bar.palette().color(QPalette::Base));
}

TEST(PercentBar, CallerColoursPaintTheBarAndTheInverseText)
{
    widgets::CPercentProgressCtrl bar;
    // Without caller colours the bar follows the palette, and the text over the filled part takes
    // the colour of the unfilled background.
    EXPECT_EQ(bar.GetBarColour(), bar.palette().color(QPalette::Highlight));
    EXPECT_EQ(bar.GetTextBarColour(), bar.palette().color(QPalette::Base));
    // Four different colours, so a pixel's colour alone tells which of the four parts painted it.
    const QColor barC(200, 0, 0), backC(0, 0, 200), overBar(0, 255, 0), overBack(255, 255, 0);
    bar.SetBarColour(barC).SetBgColour(backC).SetTextBarColour(overBar).SetTextBgColour(overBack);
    EXPECT_EQ(bar.GetTextBgColour(), overBack);
    bar.resize(101, 24);
    bar.show();
    bar.SetPos(50);
    // A row of wide letters reaches across the edge at column 50, so both text colours have to
    // appear.
    bar.SetText("WWWWWWWWWWWW");
    const QImage picture = bar.grab().toImage();
    int textOnBar = 0, textOnBack = 0, wrongSide = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Matching is exact, so smoothed glyph edges, which blend two colours, count for
            // neither side. Letters cut by the edge must change colour at column 50; one pixel of
            // the wrong text colour beyond it makes wrongSide nonzero.
            const QColor c(picture.pixel(x, y));
            textOnBar += x < 50 && c == overBar;
            textOnBack += x >= 50 && c == overBack;
            wrongSide += (x < 50 && c == overBack) || (x >= 50 && c == overBar);
        }
    EXPECT_EQ(QColor(picture.pixel(1, 1)), barC);
    EXPECT_EQ(QColor(picture.pixel(99, 1)), backC);
    EXPECT_GT(textOnBar, 0);
    EXPECT_GT(textOnBack, 0);
    EXPECT_EQ(wrongSide, 0);
}

TEST(SevenSegment, ShowsDigitsAndTheMouseStepsTheValue)
{
    widgets::CTextProgressCtrl display;
    display.resize(200, 40);
    display.show();
    display.SetDisplayText("12:34");
    const QImage picture = display.grab().toImage();
    // The top segment of "1" is dim, of "2" lit (T = 2, S = 14, second digit at 22).
    EXPECT_EQ(QColor(picture.pixel(26, 2)), QColor(100, 255, 100));
    EXPECT_EQ(QColor(picture.pixel(5, 2)), QColor(33, 85, 33));
    // From 100 the right click leaves the value where it is, and the left click takes it to 99.
    // The text keeps three places, hence "099". The clicks build on each other, so their order
    // matters.
    display.SetValue(100, true, 0, 100);
    QTest::mouseClick(&display, Qt::RightButton);
    EXPECT_EQ(display.Value(), 100.0f);
    EXPECT_EQ(display.Text(), "100");
    QTest::mouseClick(&display, Qt::LeftButton);
    EXPECT_EQ(display.Text(), "099");
    QTest::mouseClick(&display, Qt::MiddleButton); // edits nothing
    EXPECT_EQ(display.Text(), "099");
    // A decimal point has its unlit digit behind it: the dim top segment
    // of the second position (x 22 + 2T .. 22 + S).
    display.SetDisplayText("1.");
    const QImage point = display.grab().toImage();
    EXPECT_EQ(QColor(point.pixel(27, 2)), QColor(33, 85, 33));
    display.SetFormat("%.2f");
    // 1.5 has an exact binary form, so the two decimals involve no rounding.
    display.SetFloatText(1.5f);
    EXPECT_EQ(display.Text(), "1.50");
    // Used as a printf format, this text would make the call read three arguments that do not
    // exist. It also shows that the format set above applies to numbers and not to texts.
    display.SetText(5, true, "%s%s%s");
    EXPECT_EQ(display.Text(), "%s%s%s"); // never a format
}

TEST(BusyIndicator, ATimerStepsTheLitSegment)
{
    widgets::CBusyProgressCtrl busy;
    busy.resize(110, 10);
    // Three steps at 5 ms need about 15 ms; the 2000 ms is just a limit for a slow machine. The
    // wait runs the event loop, without which no timer fires, and its result is dropped because
    // the check after Stop reports a failure with the position reached.
    busy.SetInterval(5);
    busy.Start();
    EXPECT_TRUE(busy.IsRunning());
    (void)QTest::qWaitFor([&busy] { return busy.Segments().GetPos() >= 3; }, 2000);
    busy.Stop();
    EXPECT_GE(busy.Segments().GetPos(), 3);
    busy.Segments().SetMode(widgets::BusySegments::Progress);
    busy.Start();
    EXPECT_FALSE(busy.IsRunning()); // only bouncing runs on its own
}

TEST(Pictures, EveryKnownShapePaintsAndAnUnknownOnePaintsNothing)
{
    // Counts the pixels that are not fully transparent, so a picture with nothing painted gives 0.
    const auto inked = [](char shape) {
        const QImage image = widgets::GlyphPicture({shape, 0x3070d0}, 18, 1.0).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    };
    // The raw bytes of the pictures already seen. All are made with the same colour, size and
    // scale, so equal bytes mean equal shapes, and insert reports a duplicate through its second
    // member.
    std::set<QByteArray> looks;
    // Covers the printable ASCII characters 33 to 126; the space is left out.
    for (char shape = 33; shape < 127; ++shape) {
        if (!widgets::IsKnownGlyph(shape)) {
            EXPECT_EQ(inked(shape), 0) << shape;
            continue;
        }
        // More than 20 pixels are asked for, so that a stray dot does not pass for a shape.
        EXPECT_GT(inked(shape), 20) << shape;
        // No two shapes look alike.
        const QImage image = widgets::GlyphPicture({shape, 0x3070d0}, 18, 1.0).toImage();
        EXPECT_TRUE(looks.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())).second)
            << shape;
    }
}

TEST(DesktopFiles, APageGoesToTheDesktopsViewerAndABoxSaysWhenNoneTakesIt)
{
    widgets::RecordingHost host;
    const std::string page = std::string(TARKON_SOURCE_DIR) + "/data/webhelp/html/index.htm";
    {
        widgetstest::DesktopStandIn viewer;
        EXPECT_TRUE(widgets::OpenWithDesktop(host, page));
        EXPECT_EQ(viewer.Paths(), std::vector<std::string>{page});
        EXPECT_TRUE(host.boxes.empty());
    }
    // No viewer: the desktop has no launcher on an empty search path.
    const platform::test::ScopedEnv path("PATH", "/nonexistent");
    const platform::test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", nullptr);
    EXPECT_FALSE(widgets::OpenWithDesktop(host, page));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], widgets::NoViewerText(page));
    // Looks for the path itself, since the comparison above would also hold if NoViewerText left
    // it out.
    EXPECT_NE(host.boxes[0].find(page), std::string::npos);
}

TEST(Hyperlink, HoverUnderlinesAndAClickOpensTheMailOrTheTarget)
{
    QWidget window;
    auto* link = new widgets::CHyperLink(&window);
    link->setGeometry(0, 0, 200, 30);
    window.show();
    link->SetText("support@brenvok.example");
    UrlRecorder recorder;
    // Both schemes are routed to the recorder, so the clicks start no mail program or browser.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // Paints at once, so the text rectangle is read after a paint with the new text.
    link->repaint();
    const QPoint centre = link->TextRect().center();
    QTest::mouseMove(link, centre);
    EXPECT_TRUE(link->IsHovered());
    QTest::mouseMove(link, QPoint(199, 29)); // inside the window, off the text
    EXPECT_FALSE(link->IsHovered());
    QTest::mouseMove(link, centre);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, centre);
    // Until now the text itself was the target and got the mailto scheme. A URL set here takes its
    // place while the text stays.
    link->SetURL("https://www.brenvok.example/notes/an101.pdf");
    QTest::mouseMove(link, QPoint(1, 1));
    QTest::mouseMove(link, centre);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, centre);
    // The handlers are removed before the ASSERT, which returns from the test on failure and would
    // leave them registered for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0].toString(), QStringLiteral("mailto:support@brenvok.example"));
    EXPECT_EQ(recorder.urls[1].toString(), QStringLiteral("https://www.brenvok.example/notes/an101.pdf"));
    widgets::CHyperLink empty;
    EXPECT_EQ(empty.Text(), "Click here");
}

// A link is a stop of the dialog's Tab chain, and Space or Enter on it opens
// its target as a click does; Enter does not reach the dialog's default
// button.
TEST(Hyperlink, TabReachesTheLinkAndSpaceOrEnterOpensIt)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // Qt's Tab chain follows the order in which the children are created: the edit, the link, then
    // the button. Creating them in another order would break both Tab checks.
    auto* name = new QLineEdit(&dialog);
    auto* link = new widgets::CHyperLink(&dialog);
    link->SetText("Application note");
    link->SetURL("https://www.brenvok.example/notes/an101.pdf");
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(name);
    layout->addWidget(link);
    layout->addWidget(ok);
    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    // Three keys, three URLs. The letter A sent afterwards must add none, so the count stays 3.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(link, key);
    QTest::keyClick(link, Qt::Key_A);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(recorder.urls.size(), 3);
    EXPECT_EQ(accepted, 0) << "Enter on the link opens it, not the dialog's default button";
    QTest::keyClick(link, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ok);
}

TEST(FontsAndBuffers, AFontRecordRealizesAndTheMemoryContextBuffersOnScreenButNotOnAPrinter)
{
    CLogFont font;
    QFont realized = widgets::RealizeFont(font.Description());
    EXPECT_EQ(realized.pixelSize(), 10);
    // QFont::family gives the family that was asked for, not the font matched to it, so these
    // checks do not depend on the installed fonts.
    EXPECT_EQ(realized.family(), QStringLiteral("Ms Sans Serif"));
    font.SetBold(true);
    font.SetFaceName("DejaVu Sans");
    realized = widgets::RealizeFont(font.Description());
    EXPECT_EQ(realized.weight(), QFont::Bold);
    EXPECT_EQ(realized.family(), QStringLiteral("DejaVu Sans"));

    QImage target(40, 20, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        QPainter p(&target);
        // The closing brace matters: the buffer reaches the target when dc is destroyed. The
        // rectangle spans x 10 to 29 and y 5 to 14, so pixel (15, 8) changes and (5, 8), to its
        // left, stays white.
        widgets::CMemoryDC dc(p, QRect(10, 5, 20, 10));
        EXPECT_TRUE(dc.Buffered());
        dc.Painter().fillRect(QRect(10, 5, 20, 10), Qt::blue); // the target's own coordinates
        EXPECT_EQ(QColor(target.pixel(15, 8)), QColor(Qt::white)); // nothing shows before the end
    }
    EXPECT_EQ(QColor(target.pixel(15, 8)), QColor(Qt::blue));
    EXPECT_EQ(QColor(target.pixel(5, 8)), QColor(Qt::white));

    // On a screen of twice the density the buffer keeps every device pixel:
    // two half-pixel strips stay apart.
    QImage dense(80, 40, QImage::Format_ARGB32);
    dense.setDevicePixelRatio(2);
    dense.fill(Qt::white);
    {
        QPainter p(&dense);
        widgets::CMemoryDC dc(p, QRect(0, 0, 40, 20));
        // At ratio 2, x 10 to 10.5 is device column 20, x 10.5 to 11 is column 21, and y 5 is row
        // 10. A buffer at ratio 1 would have a single pixel for both strips.
        dc.Painter().fillRect(QRectF(10, 5, 0.5, 1), Qt::blue);
        dc.Painter().fillRect(QRectF(10.5, 5, 0.5, 1), Qt::red);
    }
    EXPECT_EQ(QColor(dense.pixel(20, 10)), QColor(Qt::blue));
    EXPECT_EQ(QColor(dense.pixel(21, 10)), QColor(Qt::red));

    // On a printer the drawing goes straight to the page, no buffer between.
    bkit::PrivateTempDir dir("memorydc");
    // Declared between the directory and the painter on purpose. Locals are destroyed in reverse,
    // so the painter goes first, then the printer, and the directory last, when the page file is
    // no longer in use.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.Path() + "/page.pdf"));
    QPainter page(&printer);
    ASSERT_TRUE(page.isActive());
    {
        widgets::CMemoryDC dc(page, QRect(0, 0, 200, 100));
        EXPECT_FALSE(dc.Buffered());
        EXPECT_EQ(&dc.Painter(), &page);
    }
    page.end();
}

TEST(TrayIcon, NothingIsAddedBeforeAnIconAndOneIconWithOrWithoutATray)
{
    widgets::CTrayIcon tray;
    EXPECT_FALSE(tray.Add()); // no icon yet
    QPixmap picture(16, 16);
    picture.fill(Qt::green);
    tray.SetIcon(QIcon(picture));
    EXPECT_FALSE(tray.IsShown()); // setting the icon shows nothing by itself
    // Longer than the icon keeps: of the 80 characters the first 63 are left.
    tray.SetToolTip(std::string(80, 't'));
    EXPECT_TRUE(tray.Add()); // also where no notification area runs yet
    EXPECT_TRUE(tray.IsShown());
    EXPECT_FALSE(tray.Add()); // never a second icon
    EXPECT_EQ(tray.ToolTip(), std::string(63, 't'));
    tray.SetToolTip("Tarkon");
    EXPECT_EQ(tray.ToolTip(), "Tarkon");
    tray.Remove();
    EXPECT_FALSE(tray.IsShown());
    // While no icon is shown, a new text is only stored. ToolTip goes on reporting the one last
    // shown, and the next Add puts the stored text into effect.
    tray.SetToolTip("kept for the next Add");
    EXPECT_EQ(tray.ToolTip(), "Tarkon");
    EXPECT_TRUE(tray.Add());
    EXPECT_EQ(tray.ToolTip(), "kept for the next Add");
}

TEST(InPlaceEditors, EscReachesTheOwnerFirstAndAFocusMoveToTheButtonKeepsTheEdit)
{
    QWidget list;
    list.resize(300, 100);
    std::vector<widgets::InPlaceNotification> heard;
    // The owner callback must exist before the button it asks about, so it captures this pointer
    // by reference and sees the value assigned further down.
    QWidget* browse = nullptr;
    // The answer steers the editor. True lets it act on the event, so Esc closes the edit; false
    // on FocusLost keeps the edit open when the focus goes to the browse button.
    const auto owner = [&heard, &browse](const widgets::InPlaceNotification& n) {
        heard.push_back(n);
        if (n.code == widgets::InPlaceNotification::FocusLost)
            return n.focusTarget != browse; // to the button: stay
        return n.code == widgets::InPlaceNotification::Key;
    };
    auto* edit = new widgets::CInPlaceEdit(&list, owner);
    auto* button = new widgets::CInPlaceButton(&list, owner);
    browse = button;
    list.show();
    edit->setText(QStringLiteral("cell"));
    edit->Show(QRect(0, 0, 200, 20));
    button->Show(QRect(200, 0, 20, 20));
    QApplication::setActiveWindow(&list);
    edit->setFocus();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("cell"));
    edit->Show(QRect(10, 10, 50, 20)); // shown already: nothing moves
    EXPECT_EQ(edit->geometry(), QRect(0, 0, 200, 20));
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().window, edit); // the owner hears the key first
    EXPECT_EQ(heard.front().code, widgets::InPlaceNotification::Key);
    EXPECT_EQ(heard.front().parameter, Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());
    // The browse button takes the focus from the field: the field stays.
    edit->Show(QRect(0, 0, 200, 20));
    button->Show(QRect(200, 0, 20, 20));
    edit->setFocus();
    // Drops what the first half recorded, so that entry 0 is the loss of focus caused by the next
    // line.
    heard.clear();
    button->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(button, Qt::LeftButton);
    // At least two, not exactly two: the checks look at the first and the last entry and allow
    // others between them.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0].code, widgets::InPlaceNotification::FocusLost);
    EXPECT_EQ(heard[0].focusTarget, button);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(heard.back().code, widgets::InPlaceNotification::Clicked);
    EXPECT_EQ(heard.back().parameter, 2);

    std::string ended;
    widgets::CInPlaceList drop(&list, [&ended](int, int, const QString& text) { ended = widgets::FromQt(text); });
    // The last argument, 0, picks "Erase" as the initial entry. Choosing index 1 below moves to
    // "Verify", and Esc must still report "Erase".
    drop.Show(QRect(0, 30, 100, 20), 1, 2, {QStringLiteral("Erase"), QStringLiteral("Verify")}, QString(), 0);
    drop.setCurrentIndex(1);
    QTest::keyClick(&drop, Qt::Key_Escape);
    EXPECT_EQ(ended, "Erase"); // the initial text, not the one chosen
}

TEST(FlatEdit, SunkenWhileFocusedOrHoveredFlatOtherwise)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* edit = new widgets::CFlatEdit(&window);
    edit->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_FALSE(edit->IsHot());
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(edit->IsHot());
    // Sent by hand, so the result does not depend on where the real pointer is. The edit is hot
    // while either focus or hover holds; this takes away the hover, and the move to the other edit
    // then takes away the focus.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(edit, &leave);
    EXPECT_TRUE(edit->IsHot()); // focused: stays sunken
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(edit->IsHot());
    EXPECT_FALSE(edit->SetSounds("hover", nullptr, nullptr));

    // Hovered without the focus: sunken (shadow over dark shadow at the top
    // left) while the pointer is there, flat in the highlight colour after.
    QPalette pal = edit->palette();
    // Each palette role gets a colour of its own, so a frame pixel shows which role drew it.
    pal.setColor(QPalette::Dark, QColor(100, 0, 0));
    pal.setColor(QPalette::Shadow, QColor(0, 100, 0));
    pal.setColor(QPalette::Light, QColor(250, 250, 0));
    edit->setPalette(pal);
    // Point (0, 0) lies on the outer line of the frame and (1, 1) on the inner one. Each call
    // grabs the edit afresh, so it sees the state at that moment.
    const auto corner = [edit](int at) { return QColor(edit->grab().toImage().pixel(at, at)); };
    EXPECT_EQ(corner(0), QColor(250, 250, 0));
    EXPECT_EQ(corner(1), QColor(250, 250, 0));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(edit->IsHot());
    EXPECT_EQ(corner(0), QColor(100, 0, 0));
    EXPECT_EQ(corner(1), QColor(0, 100, 0));
    QApplication::sendEvent(edit, &leave);
    EXPECT_FALSE(edit->IsHot());
    EXPECT_EQ(corner(0), QColor(250, 250, 0));
}

TEST(MdiBackground, SettingsSurviveAndAMissingFileLeavesTheColour)
{
    RecordingHost host;
    {
        widgets::CMDIClientWnd client(host);
        EXPECT_TRUE(client.Settings().fileName.empty());
        client.resize(400, 300);
        client.SetBackColor(QColor(10, 20, 30));
        client.LoadDefaultImage();
        client.SetDisplayMode(1);
        client.show();
        const QImage picture = client.viewport()->grab().toImage();
        EXPECT_TRUE(Near(QColor(picture.pixel(1, 1)), client.palette().color(QPalette::Dark))); // the centred picture
    }
    EXPECT_EQ(host.profile["MDIClient/FileName"], "Default");
    EXPECT_EQ(host.profile["MDIClient/DisplayMode"], "1");
    // The stored settings are changed between the two windows, as if the picture file had gone
    // since the last run. The second window takes its settings from the same host.
    host.profile["MDIClient/FileName"] = "/nowhere/gone.bmp";
    host.profile["MDIClient/DisplayMode"] = "3";
    {
        widgets::CMDIClientWnd client(host);
        client.resize(100, 100);
        client.show();
        const QImage picture = client.viewport()->grab().toImage();
        // Nobody sets a colour on this second window, so the one painted must have come through
        // the profile from the first.
        EXPECT_EQ(QColor(picture.pixel(50, 50)), QColor(10, 20, 30));
        // Created after show, so it counts the changes caused by the child window and not those of
        // the client's own start.
        QSignalSpy toolBars(&client, &widgets::CMDIClientWnd::toolBarsChanged);
        auto* child = client.addSubWindow(new QLabel(QStringLiteral("chain")));
        child->show();
        QApplication::processEvents();
        delete child;
        QApplication::processEvents();
        EXPECT_GE(toolBars.count(), 2); // shown, and the last one gone
    }
    EXPECT_EQ(host.profile["MDIClient/FileName"], "/nowhere/gone.bmp"); // written back as it was
}

TEST(FadeWindow, FadesOverItsTargetAndALeftClickCloses)
{
    QWidget target;
    target.resize(60, 40);
    QPalette p;
    p.setColor(QPalette::Window, QColor(255, 0, 0));
    target.setPalette(p);
    target.setAutoFillBackground(true);
    target.show();
    // The window deletes itself after the click. A QPointer turns null then, where a plain pointer
    // would dangle.
    QPointer<widgets::CFadeWnd> fade = new widgets::CFadeWnd(&target);
    ASSERT_TRUE(fade->Fade(true));
    EXPECT_GE(fade->LastPercent(), 51);
    const QColor faded(fade->Picture().pixel(10, 10));
    // A grey has equal channels, so pure red on its way there loses red and gains green.
    EXPECT_LT(faded.red(), 255);
    EXPECT_GT(faded.green(), 0); // on its way to the grey scale
    QTest::mouseClick(fade, Qt::LeftButton);
    QTest::qWait(1);
    // A deferred delete waits for the event loop, and the test body never returns to one. Sending
    // these events explicitly makes the deletion happen before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fade);
    // Without a target there is nothing to copy or cover, and Fade reports false.
    widgets::CFadeWnd none(nullptr);
    EXPECT_FALSE(none.Fade(false));
}

// While the picture shows, no control under it takes the focus; once it
// goes, the dimmed window has the keys again.
TEST(FadeWindow, KeepsTheFocusAndTheKeysUntilItGoesAndThenGivesThemToItsTarget)
{
    QWidget target;
    auto* edit = new QLineEdit(&target);
    target.resize(120, 60);
    target.show();
    target.activateWindow();
    // The focus and shortcut checks below need an active window; without one they would say
    // nothing about the fade.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&target));
    // A command of the window by its key, as a frame's Open is.
    auto* open = new QAction(&target);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    target.addAction(open);
    QSignalSpy opened(open, &QAction::triggered);
    auto* fade = new widgets::CFadeWnd(&target);
    ASSERT_TRUE(fade->Fade(false));
    EXPECT_TRUE(fade->hasFocus());
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(fade->hasFocus());
    EXPECT_FALSE(edit->hasFocus());
    QTest::keyClick(fade, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClicks(fade, QStringLiteral("x"));
    EXPECT_EQ(opened.count(), 0) << "the dimmed window takes no key";
    EXPECT_EQ(edit->text(), QString());
    delete fade;
    EXPECT_EQ(QApplication::focusWidget(), &target);
    // The same key now triggers the action once. This shows the shortcut works, so the count of 0
    // above was the fade's doing.
    QTest::keyClick(&target, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened.count(), 1);
}

TEST(MarkupText, ThePageShowsFormattedAndReadOnly)
{
    widgets::CMarkupTextCtrl text;
    EXPECT_TRUE(text.LoadFromResource(865));
    EXPECT_TRUE(text.isReadOnly());
    const QTextBlock title = text.document()->firstBlock();
    EXPECT_EQ(title.text(), QStringLiteral("FPGA Loader"));
    // The mask removes the vertical flags, which may be set alongside the horizontal one.
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat f = title.begin().fragment().charFormat();
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_EQ(f.fontPointSize(), 14);
    EXPECT_EQ(f.foreground().color(), QColor(0x80, 0, 0));
    // A failed load empties the control and does not leave the previous page standing.
    EXPECT_FALSE(text.LoadFromResource(866));
    EXPECT_TRUE(text.document()->toPlainText().isEmpty());
    text.SetPlainText("plain <b>text</b>");
    EXPECT_EQ(text.document()->toPlainText(), QStringLiteral("plain <b>text</b>"));
    EXPECT_EQ(text.Doc(), nullptr);
}

TEST(OptionPages, ChildrenStandUnderTheirParentAndAClickAsksTheSheet)
{
    widgets::COptionListBox list;
    // The pages are locals of the test, so the list may point to them but must not delete them.
    widgets::COptionPage a("Loader"), b("Flash"), a1("Device"), a2("Data");
    widgets::COptionPageStaticText intro("Introduction", 865);
    ASSERT_TRUE(list.AddPage(&intro));
    ASSERT_TRUE(list.AddPage(&a));
    ASSERT_TRUE(list.AddPage(&b));
    // The children are added after "Flash" and must still be placed directly under "Loader". The
    // rows become Introduction 0, Loader 1, Device 2, Data 3, Flash 4, and four spaces mark the
    // level.
    ASSERT_TRUE(list.AddChildPage(&a1, &a));
    ASSERT_TRUE(list.AddChildPage(&a2, &a));
    ASSERT_EQ(list.count(), 5);
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("    Device"));
    EXPECT_EQ(list.item(3)->text(), QStringLiteral("    Data"));
    EXPECT_EQ(list.item(4)->text(), QStringLiteral("Flash"));
    list.resize(200, 300);
    list.show();
    int asked = 0;
    list.selectionChanging = [&asked](widgets::COptionPage*) {
        ++asked;
        return true;
    };
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(list.item(4)).center());
    EXPECT_EQ(list.GetSelectedPage(), &b);
    // Five entries do not fill 300 pixels, so this click hits none. It must neither ask the
    // callback again nor clear the selection.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 290)); // below the last entry
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(list.GetSelectedPage(), &b);
    list.selectionChanging = [](widgets::COptionPage*) { return false; };
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualItemRect(list.item(0)).center());
    EXPECT_EQ(list.GetSelectedPage(), &b); // refused: the selection stays
    // The callback still refuses here, yet the call succeeds: selecting by code does not ask, only
    // a click does.
    EXPECT_TRUE(list.SelectPage(&a1));
    EXPECT_EQ(list.GetSelectedPage(), &a1);
}

TEST(DualList, ButtonsEnableThemselvesAndMoveTheSelectedItems)
{
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* available = new widgets::CActionListBox(&dialog);
    auto* displayed = new widgets::CActionListBox(&dialog);
    auto* toRight = new QPushButton(QStringLiteral(">>>"), &dialog);
    // Attach finds the buttons by object name, so these names must match the ones passed to it
    // below.
    toRight->setObjectName(QStringLiteral("add"));
    auto* toLeft = new QPushButton(QStringLiteral("<<<"), &dialog);
    toLeft->setObjectName(QStringLiteral("remove"));
    for (QWidget* w : {static_cast<QWidget*>(available), static_cast<QWidget*>(toRight),
                       static_cast<QWidget*>(toLeft), static_cast<QWidget*>(displayed)})
        layout->addWidget(w);
    widgets::CDualList dual(&dialog);
    dual.Attach(&dialog, available, displayed, QStringLiteral("add"), QStringLiteral("remove"));
    // The first letter goes along as the item's data, which lets the test check later that it
    // moves with the text.
    for (const char* op : {"Erase", "Program", "Verify", "Read"})
        available->AddItem(op, op[0]);
    dialog.show();
    EXPECT_FALSE(toRight->isEnabled());
    EXPECT_FALSE(toLeft->isEnabled());
    available->item(1)->setSelected(true);
    EXPECT_TRUE(toRight->isEnabled());
    EXPECT_FALSE(toLeft->isEnabled());
    available->item(2)->setSelected(true);
    available->item(3)->setSelected(true);
    QTest::mouseClick(toRight, Qt::LeftButton);
    ASSERT_EQ(displayed->count(), 3);
    EXPECT_EQ(displayed->item(0)->text(), QStringLiteral("Program"));
    // Program, Verify and Read have moved in their old order, so index 2 is "Read" and carries
    // 'R'. They arrive unselected, and the source is left with no selection, which disables its
    // button again.
    EXPECT_EQ(displayed->Model().Item(2).data, 'R');
    EXPECT_EQ(displayed->selectedItems().size(), 0);
    EXPECT_EQ(available->count(), 1);
    EXPECT_FALSE(toRight->isEnabled());
    const QPoint second = displayed->visualItemRect(displayed->item(1)).center();
    // The double click moves "Verify" back. It is appended behind "Erase" and does not return to
    // its old row 2.
    QTest::mouseClick(displayed->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    QTest::mouseDClick(displayed->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(available->count(), 2);
    EXPECT_EQ(available->item(1)->text(), QStringLiteral("Verify"));
    widgets::CActionListBox lonely(&dialog);
    EXPECT_FALSE(lonely.LinkButtonById(QStringLiteral("nothing"), nullptr, 1, 1));
}

} // namespace

#include "ControlsTest.moc"

namespace {

TEST(ListBoxView, OneRowPerVariableNamedAndNoSelection)
{
    widgets::CListBoxView view;
    view.AddOrUpdateVariable("I", "5");
    view.AddOrUpdateVariable("B", "1");
    // A known name with the same value adds no row. A new value, as below, changes the row in
    // place, so "I" stays at row 0 where it first appeared.
    view.AddOrUpdateVariable("I", "5");
    EXPECT_EQ(view.topLevelItemCount(), 2);
    view.AddOrUpdateVariable("I", "-2");
    EXPECT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.topLevelItem(0)->text(1), QStringLiteral("-2"));
    EXPECT_EQ(view.Value("B"), "1");
    view.show();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(view.topLevelItem(1)).center());
    EXPECT_TRUE(view.selectedItems().isEmpty());
    view.DeleteAllVariables();
    EXPECT_EQ(view.topLevelItemCount(), 0);
    // An unknown name gives an empty text, so a caller cannot tell it from a variable whose value
    // is empty.
    EXPECT_EQ(view.Value("B"), "");
}

} // namespace
