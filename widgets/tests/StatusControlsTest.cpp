// The painted controls of the steppers' windows: a digit display's
// pictures and size, a colour button's caption as its styles place it, the
// status pane's report edit cleared from its menu.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <cstdlib>
#include <vector>

#include "platform/system/Clock.h"
#include "widgets/DescView.h"
#include "widgets/ListBoxView.h"
#include "widgets/StatusControls.h"
#include "widgets/models/SevenSegment.h"
#include "widgets/tests/ContextMenuChoice.h"

namespace {

TEST(DigitDisplay, PicturesOfAValueInItsPlaces)
{
    struct Case {
        int value, digits;
        bool zeros;
        std::vector<int> pictures; // 10 blank, 11 minus
    } cases[] = {
        {123, 2, false, {2, 3}}, {-5, 2, false, {11, 5}}, {7, 2, false, {10, 7}},
        {7, 2, true, {0, 7}},    {-5, 3, true, {10, 11, 5}}, {0, 1, false, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widgets::DigitPictures(c.value, c.digits, c.zeros), c.pictures) << c.value << " in " << c.digits;
}

TEST(DigitDisplay, TakesOneToTenPlacesAndFitsItsWindowToThem)
{
    widgets::CDigitDisplay display;
    display.SetDigits(4);
    const QSize four = display.size();
    // A refused count keeps four places and fits the window to them again.
    display.setFixedSize(300, 40);
    display.SetDigits(11);
    EXPECT_EQ(display.size(), four);
    display.SetDigits(0);
    EXPECT_EQ(display.Digits(), 4);
    display.SetDigits(2);
    EXPECT_LT(display.width(), four.width());
    EXPECT_EQ(display.height(), four.height());
    platform::VirtualClock clock;
    platform::ScopedClock timed(clock);
    display.Increment();
    display.Decrement();
    display.Decrement();
    EXPECT_EQ(display.Value(), -1);
    EXPECT_EQ(clock.SleepCalls(), 3u) << "each new value waits";
    EXPECT_EQ(clock.Slept(), std::chrono::milliseconds(30));
    EXPECT_FALSE(display.SetBitmap(QPixmap(), 3)) << "nothing to cut pictures from";
    EXPECT_EQ(display.Digits(), 2) << "a strip refused changes nothing";
    EXPECT_EQ(display.size(), display.sizeHint());
    EXPECT_EQ(display.sizeHint(), QSize(2 * 13 + 6, 23 + 6)) << "the pictures loaded before stay";
}

TEST(DigitDisplay, ItsAnchorKeepsTheLeftAndTopOrTheRightAndBottomEdges)
{
    QWidget parent;
    parent.resize(600, 400);
    auto* display = new widgets::CDigitDisplay(&parent);
    const QSize fitted = display->size();
    struct Case {
        int anchor;
        QPoint topLeft; // of the window fitted from 100,50 to 399,89
    } cases[] = {
        {widgets::CDigitDisplay::kGrowRight | widgets::CDigitDisplay::kGrowDown, {100, 50}},
        {widgets::CDigitDisplay::kGrowRight, {100, 90 - fitted.height()}},
        {widgets::CDigitDisplay::kGrowDown, {400 - fitted.width(), 50}},
        {0, {400 - fitted.width(), 90 - fitted.height()}},
    };
    for (const Case& c : cases) {
        display->setMinimumSize(0, 0);
        display->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        display->setGeometry(100, 50, 300, 40);
        display->SetAlignment(c.anchor);
        EXPECT_EQ(display->Alignment(), c.anchor);
        EXPECT_EQ(display->geometry(), QRect(c.topLeft, fitted)) << "anchor " << c.anchor;
    }
}

// Each place is drawn from its picture of the strip, three pixels in from
// the window's left and top edges.
TEST(DigitDisplay, DrawsEachPlaceFromItsPictureOfTheStrip)
{
    constexpr int kWidth = 4, kHeight = 5;
    QPixmap strip(12 * kWidth, kHeight);
    const auto colour = [](int picture) { return QColor(20 * picture, 255 - 20 * picture, 128); };
    {
        QPainter p(&strip);
        for (int i = 0; i < 12; ++i)
            p.fillRect(i * kWidth, 0, kWidth, kHeight, colour(i));
    }
    widgets::CDigitDisplay display;
    ASSERT_TRUE(display.SetBitmap(strip, 4));
    EXPECT_EQ(display.size(), QSize(4 * kWidth + 6, kHeight + 6));
    struct Case {
        int value;
        bool zeros;
        std::vector<int> pictures;
    } cases[] = {{-5, true, {10, 10, 11, 5}}, {42, true, {0, 0, 4, 2}}, {42, false, {10, 10, 4, 2}},
                 {123456, false, {3, 4, 5, 6}}};
    for (const Case& c : cases) {
        display.SetLeadingZeros(c.zeros);
        display.SetValue(c.value);
        const QImage image = display.grab().toImage();
        for (int i = 0; i < 4; ++i)
            for (const QPoint corner : {QPoint(3 + i * kWidth, 3), QPoint(2 + (i + 1) * kWidth, 2 + kHeight)})
                EXPECT_EQ(image.pixelColor(corner), colour(c.pictures[static_cast<std::size_t>(i)]))
                    << c.value << " place " << i;
    }
}

// The box around the pixels of one colour, drawn without smoothing.
QRect PixelsOf(const QImage& image, const QColor& colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Where the caption's ink falls by the button's placing rules, drawn on its
// own: each line in a box one line high, three pixels in from each side of
// the area (the button's rectangle when pressed, one pixel left and up of
// it otherwise); the first line centred from the button's top, or two pixels
// in from the area's top or bottom edge; left, right or centred in its box.
QRect ExpectedInk(const QFont& font, const QSize& size, const QString& text, int style, const QPoint& areaOrigin)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::white);
    const QStringList lines = (style & 0x2000) ? text.split(QLatin1Char('\n')) : QStringList{text};
    const int n = static_cast<int>(lines.size());
    const int lineHeight = QFontMetrics(font, &image).height();
    const QRect area(areaOrigin, size);
    const int vertical = style & 0xC00;
    const int top = vertical == 0x400   ? area.top() + 2
                    : vertical == 0x800 ? area.top() + size.height() - n * lineHeight - 2
                                        : (size.height() - n * lineHeight) / 2 - 1;
    const int horizontal = style & 0x300;
    const int align = horizontal == 0x100   ? Qt::AlignLeft | Qt::AlignTop
                      : horizontal == 0x200 ? Qt::AlignRight | Qt::AlignTop
                      : horizontal == 0x300 ? Qt::AlignHCenter | Qt::AlignTop
                                            : Qt::AlignCenter;
    for (int i = 0; i < n; ++i)
        p.drawText(QRect(area.left() + 3, top + i * lineHeight, area.width() - 6, lineHeight),
                   align | Qt::TextSingleLine, lines[i]);
    p.end();
    return PixelsOf(image, Qt::white);
}

// Every placing style and pair of them, with the multi-line style on and
// off, in each look: released, the caption in the area one pixel left and
// up; pressed, in the button's own; disabled, engraved (white in the
// button's own, grey in the other). So pressing moves a centred caption one
// pixel right, and a top or bottom one right and lower.
TEST(ColorButton, TheCaptionStandsWhereItsButtonStylesPlaceIt)
{
    const QColor face(255, 224, 96), text(255, 0, 0), disabledFace(0, 0, 200);
    const QSize size(120, 70);
    const QString caption = QStringLiteral("Shift\nDR");
    const int horizontals[] = {0, 0x100, 0x200, 0x300};
    const int verticals[] = {0, 0x400, 0x800, 0xC00};
    for (const int multiLine : {0, 0x2000})
        for (const int h : horizontals)
            for (const int v : verticals) {
                const int style = h | v | multiLine;
                SCOPED_TRACE(QString::number(style, 16).toStdString());
                widgets::CColorButton button(caption);
                QFont font = button.font();
                font.setStyleStrategy(QFont::NoAntialias);
                button.setFont(font);
                button.SetColors(text, face, disabledFace, QColor(220, 220, 220), QColor(250, 250, 250),
                                 QColor(120, 120, 120), QColor(40, 40, 40));
                button.SetButtonStyle(style);
                EXPECT_EQ(button.ButtonStyle(), style);
                button.resize(size);
                const QRect released = ExpectedInk(button.font(), size, caption, style, QPoint(-1, -1));
                const QRect own = ExpectedInk(button.font(), size, caption, style, QPoint(0, 0));
                ASSERT_FALSE(released.isEmpty());
                EXPECT_EQ(PixelsOf(button.grab().toImage(), text), released) << "released";
                button.setDown(true);
                EXPECT_EQ(PixelsOf(button.grab().toImage(), text), own) << "pressed";
                EXPECT_EQ(own.topLeft() - released.topLeft(), QPoint(1, (v == 0x400 || v == 0x800) ? 1 : 0));
                button.setDown(false);
                button.setEnabled(false);
                const QImage disabled = button.grab().toImage();
                // The grey copy is drawn over the white one: the white shows
                // whole only at its right and bottom.
                const QRect white = PixelsOf(disabled, Qt::white);
                EXPECT_EQ(white.bottomRight(), own.bottomRight()) << "disabled, white";
                EXPECT_EQ(PixelsOf(disabled, QColor(128, 128, 128)), released) << "disabled, grey";
                EXPECT_TRUE(PixelsOf(disabled, text).isEmpty());
            }
}

// Two lines with the multi-line style stand as a centred pair; without it
// the caption is one line. Colours set before the window is shown are
// those it paints with.
TEST(ColorButton, AMultiLineCaptionIsACentredPairAndColoursSetEarlyPaint)
{
    const QColor text(255, 0, 0);
    const auto ink = [&](int style) {
        widgets::CColorButton button(QStringLiteral("Run-Test\nIdle"));
        QFont font = button.font();
        font.setStyleStrategy(QFont::NoAntialias);
        button.setFont(font);
        button.SetColors(text, QColor(255, 224, 96));
        button.SetButtonStyle(style);
        button.resize(100, 60);
        return PixelsOf(button.grab().toImage(), text);
    };
    const QRect one = ink(0), pair = ink(widgets::CColorButton::kStyleMultiLine);
    EXPECT_GT(pair.height(), one.height() * 3 / 2) << "two lines";
    EXPECT_LE(std::abs((pair.top() + pair.bottom()) - 60), 8) << "the pair centred in the button's height";

    widgets::CColorButton unshown(QStringLiteral("x"));
    unshown.SetColors(Qt::white, Qt::darkGreen);
    EXPECT_EQ(unshown.FaceColor(), QColor(Qt::darkGreen));
    unshown.resize(40, 30);
    EXPECT_EQ(unshown.grab().toImage().pixelColor(10, 15), QColor(Qt::darkGreen));
}

// The edges as painted: raised, sunken while pressed, outlined in black as
// the default button, and the disabled face when disabled.
TEST(ColorButton, PaintsTheEdgesAndTheFaceOfEachState)
{
    const QColor face(255, 224, 96), disabledFace(200, 200, 200), light(220, 220, 220), highlight(250, 250, 250),
        shadow(120, 120, 120), dark(40, 40, 40);
    struct Case {
        const char* name;
        bool pressed, isDefault, enabled;
        QColor corner, inner, bottom, fill;
    } cases[] = {
        {"raised", false, false, true, highlight, light, dark, face},
        {"pressed", true, false, true, dark, shadow, dark, face},
        {"default", false, true, true, Qt::black, highlight, Qt::black, face},
        {"disabled", false, false, false, highlight, light, dark, disabledFace},
    };
    for (const Case& c : cases) {
        widgets::CColorButton button(QStringLiteral("Pause-DR"));
        button.SetColors(Qt::red, face, disabledFace, light, highlight, shadow, dark);
        button.resize(100, 40);
        button.setDown(c.pressed);
        button.setDefault(c.isDefault);
        button.setEnabled(c.enabled);
        const QImage image = button.grab().toImage();
        EXPECT_EQ(image.pixelColor(0, 0), c.corner) << c.name;
        EXPECT_EQ(image.pixelColor(1, 1), c.inner) << c.name;
        EXPECT_EQ(image.pixelColor(5, 35), c.fill) << c.name;
        EXPECT_EQ(image.pixelColor(50, 39), c.bottom) << c.name << ": the bottom edge";
        EXPECT_EQ(image.pixelColor(99, 20), c.bottom) << c.name << ": the right edge";
    }
}

TEST(StatusPane, ItsMenuClearsTheReportAndLeavesItReadOnly)
{
    widgets::CDescView pane;
    pane.resize(300, 200);
    pane.show();
    (void)QTest::qWaitForWindowExposed(&pane);
    pane.m_editStatus->setPlainText(QStringLiteral("CRC matched"));
    const std::vector<QString> offered = widgetstest::ChooseFirstOfContextMenu(pane.m_editStatus->viewport());
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), QStringLiteral("Clear Status Window"));
    EXPECT_TRUE(pane.m_editStatus->toPlainText().isEmpty());
    EXPECT_TRUE(pane.m_editStatus->isReadOnly());
}

TEST(StatusPane, ADoubleClickOnTheCaptionFoldsItAndAnotherRestoresIt)
{
    widgets::CDescView pane;
    pane.resize(300, 200);
    pane.show();
    (void)QTest::qWaitForWindowExposed(&pane);
    EXPECT_EQ(pane.m_editStatus->geometry(), QRect(0, 20, 300, 180));
    QTest::mouseDClick(&pane, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_FALSE(pane.m_bShowCaption);
    EXPECT_EQ(pane.m_editStatus->geometry(), QRect(0, 5, 300, 195));
    // Below the thin band a double click is the report's own.
    QTest::mouseDClick(&pane, Qt::LeftButton, {}, QPoint(50, 3));
    EXPECT_TRUE(pane.m_bShowCaption);
    EXPECT_EQ(pane.m_editStatus->geometry(), QRect(0, 20, 300, 180));
}

TEST(VariablesPane, ClearVariablesFromItsMenuEmptiesIt)
{
    widgets::CListBoxView view;
    view.resize(300, 200);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    view.AddOrUpdateVariable("I", "5");
    view.AddOrUpdateVariable("HDR", "2");
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.headerItem()->text(0), QStringLiteral("Variables"));
    EXPECT_EQ(view.headerItem()->text(1), QStringLiteral("Value"));
    const std::vector<QString> offered = widgetstest::ChooseFirstOfContextMenu(view.viewport());
    EXPECT_EQ(offered, std::vector<QString>{QStringLiteral("Clear Variables")});
    EXPECT_EQ(view.topLevelItemCount(), 0);
}

} // namespace
