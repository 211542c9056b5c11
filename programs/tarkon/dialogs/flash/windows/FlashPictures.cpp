/*
 * Paints the pictures of the flash forms at run time instead of loading image files.
 * FlashLogicSymbol and LoaderNotePicture hand a drawing lambda to widgets::PaintPicture,
 * PaintGridCorner draws into a painter it is given, and FlashPictureButton puts a painted icon on
 * a button. The symbol is made from a table of Pin entries through DrawChip and DrawPin, the note
 * from DrawBox and DrawArrow. These helpers leave their pen, brush and font set in the painter, so
 * code that goes on drawing sets its own again.
 */
#include "programs/tarkon/dialogs/flash/windows/FlashPictures.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/DialogParts.h"
#include "widgets/Pictures.h"

namespace dialogwindows {

namespace {

const QColor kInk(20, 20, 20);
const QColor kBody(255, 255, 236);
const QColor kPin(0, 0, 160);

// Starts from the painter's current font and sets the size in pixels, so the text keeps its
// proportion to the drawing whatever the screen's dots per inch. The weight is set on each call,
// so bold left over from an earlier text does not carry on.
QFont PixelFont(const QPainter& p, int pixels, bool bold = false)
{
    QFont f = p.font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A pin of a symbol: a line from the body's edge outwards, its name inside
// the body, an overbar for an active-low signal, a wedge for a clock and a
// double line for a bus.
struct Pin {
    const char* name;
    const char* outside; // the signal's name at the line's end
    // The height in the picture's coordinates, not counted from the top of the body.
    int y;
    bool left;
    bool low;
    bool clock;
    bool bus;
};

// The line runs outwards from the body's edge and the name inwards, so left and right pins mirror
// each other. The clock's wedge is filled with the brush the caller left set, which is the body's
// colour when DrawChip calls.
void DrawPin(QPainter& p, const QRectF& body, const Pin& pin, qreal length)
{
    const qreal edge = pin.left ? body.left() : body.right();
    const qreal end = pin.left ? edge - length : edge + length;
    p.setPen(QPen(kPin, pin.bus ? 3.0 : 1.2));
    p.drawLine(QPointF(end, pin.y), QPointF(edge, pin.y));
    if (pin.bus) {
        // The bus's slash, near the body, clear of the bus's name.
        p.setPen(QPen(kPin, 1.0));
        const qreal mid = pin.left ? edge - 12 : edge + 12;
        p.drawLine(QPointF(mid - 3, pin.y + 5), QPointF(mid + 3, pin.y - 5));
    }
    p.setPen(kInk);
    p.setFont(PixelFont(p, 10, true));
    const QFontMetricsF fm(p.font());
    const QString name = QString::fromLatin1(pin.name);
    const qreal w = fm.horizontalAdvance(name);
    // A name on the right has to finish 5 units inside the edge, so its width is taken off as
    // well: with the edge at 165 and a width of 20 it starts at 140.
    qreal x = pin.left ? edge + 5 : edge - 5 - w;
    if (pin.clock) {
        QPainterPath wedge;
        wedge.moveTo(edge, pin.y - 4);
        wedge.lineTo(pin.left ? edge + 6 : edge - 6, pin.y);
        wedge.lineTo(edge, pin.y + 4);
        p.drawPath(wedge);
        // The wedge reaches 6 units into the body, so the name moves inwards by as much to stay
        // clear of it.
        x += pin.left ? 6 : -6;
    }
    // drawText takes the baseline of the text, so about half the ascent is added to centre the
    // name on the pin's line.
    const qreal base = pin.y + fm.ascent() / 2 - 1;
    p.drawText(QPointF(x, base), name);
    if (pin.low) {
        // The bar over the name (over "BY" alone of "RY/BY").
        const int slash = name.indexOf(QLatin1Char('/'));
        // For "RY/BY" the slash is at 2, so left(3) is "RY/" and the bar starts after its width.
        // Without a slash the -1 is caught first and the bar starts at x.
        const qreal from = slash < 0 ? x : x + fm.horizontalAdvance(name.left(slash + 1));
        p.drawLine(QPointF(from, base - fm.ascent() - 1), QPointF(x + w, base - fm.ascent() - 1));
    }
    if (pin.outside && *pin.outside) {
        p.setFont(PixelFont(p, 9));
        const QFontMetricsF small(p.font());
        const QString label = QString::fromLatin1(pin.outside);
        const qreal lw = small.horizontalAdvance(label);
        // A left label starts at the outer end of the line and a right one finishes there, so both
        // run from that end towards the body.
        const qreal lx = pin.left ? end : end - lw;
        p.drawText(QPointF(lx, pin.y - 3), label);
    }
}

// The array comes without its length, so count must not exceed the number of pins in it. The body
// is filled before the pins are drawn, because their names and wedges lie on top of it.
void DrawChip(QPainter& p, const QRectF& body, const char* title, const Pin* pins, int count, qreal pinLength)
{
    p.setPen(QPen(kPin, 1.2));
    const qreal mid = body.center().x();
    p.drawLine(QPointF(mid, body.top() - 10), QPointF(mid, body.top()));
    p.drawLine(QPointF(mid, body.bottom()), QPointF(mid, body.bottom() + 10));
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kBody);
    p.drawRect(body);
    p.setFont(PixelFont(p, 9));
    p.drawText(QRectF(mid + 3, body.top() - 12, 40, 11), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VCC"));
    p.drawText(QRectF(mid + 3, body.bottom() + 1, 40, 11), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VSS"));
    p.setFont(PixelFont(p, 10, true));
    p.drawText(QRectF(body.left(), body.bottom() - 18, body.width(), 14), Qt::AlignCenter, QString::fromLatin1(title));
    for (int i = 0; i < count; ++i)
        DrawPin(p, body, pins[i], pinLength);
}

// A box of the loader notes' wiring with its name.
void DrawBox(QPainter& p, const QRectF& box, const QString& name, const QColor& fill)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(box, 3, 3);
    p.setFont(PixelFont(p, 10, true));
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, name);
}

// Suits only a level arrow from left to right: the back corners of the head lie 6 units to the
// left of its tip, and the label's width is to.x() - from.x(). From 70 to 115 the label gets 45
// units.
void DrawArrow(QPainter& p, QPointF from, QPointF to, const QString& label)
{
    p.setPen(QPen(kPin, 1.5));
    p.drawLine(from, to);
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to.x() - 6, to.y() - 4);
    head.lineTo(to.x() - 6, to.y() + 4);
    head.closeSubpath();
    p.fillPath(head, kPin);
    p.setPen(kInk);
    p.setFont(PixelFont(p, 9));
    p.drawText(QRectF(from.x(), from.y() - 14, to.x() - from.x(), 12), Qt::AlignCenter, label);
}

} // namespace

QPixmap FlashLogicSymbol(bool parallel, qreal ratio)
{
    static const Pin spiPins[] = {
        {"D", "Data Input", 34, true, false, false, false},   {"C", "Clock", 54, true, false, true, false},
        {"S", "Chip Select", 74, true, true, false, false},   {"W", "Write Protect", 94, true, true, false, false},
        {"Q", "Data Output", 34, false, false, false, false}, {"HOLD", "Hold", 74, false, true, false, false},
    };
    static const Pin parallelPins[] = {
        {"A", "Address", 34, true, false, false, true},        {"CE", "Chip Enable", 60, true, true, false, false},
        {"OE", "Output Enable", 80, true, true, false, false}, {"WE", "Write Enable", 100, true, true, false, false},
        {"DQ", "Data", 34, false, false, false, true},         {"RY/BY", "Ready/Busy", 100, false, true, false, false},
    };
    const Pin* pins = parallel ? parallelPins : spiPins;
    const QRectF body = parallel ? QRectF(75, 16, 90, 118) : QRectF(75, 16, 80, 112);
    // A pin line is 70 long, so the 75 beside the body leaves a margin of 5. The parallel symbol
    // becomes 165 + 75 = 240 wide and 134 + 16 = 150 high; the 16 below the body hold the VSS line
    // and its label.
    const int w = static_cast<int>(body.right()) + 75, h = static_cast<int>(body.bottom()) + 16;
    return widgets::PaintPicture(
        w, h,
        [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            // The 6 is the length of both pin tables, so a pin added to one of them needs its own
            // count here.
            DrawChip(p, body, parallel ? "Parallel Flash" : "SPI Flash", pins, 6, 70);
        },
        ratio);
}

void PaintGridCorner(QPainter& p, const QRect& corner)
{
    // The painter is the caller's. Clip, origin, pen and brush are changed below, and the restore
    // at the end keeps them from affecting what is painted next.
    p.save();
    // The clip comes before the translation because corner is given in the caller's coordinates.
    p.setClipRect(corner);
    p.translate(corner.topLeft() + QPoint(12, 12));
    p.setRenderHint(QPainter::Antialiasing);
    // The cable's plug, bottom left, and its lead up to the corner's arrow.
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(90, 100, 120));
    p.drawRoundedRect(QRectF(1, 19, 13, 12), 2, 2);
    p.setBrush(QColor(230, 200, 60));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(3 + i * 4, 27, 2, 2));
    p.setPen(QPen(QColor(90, 100, 120), 2));
    p.drawLine(QPointF(7.5, 19), QPointF(7.5, 10));
    // The arrow over to the flash, top right.
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(QPointF(7.5, 10), QPointF(17, 10));
    QPainterPath head;
    head.moveTo(21, 10);
    head.lineTo(16, 6);
    head.lineTo(16, 14);
    head.closeSubpath();
    p.fillPath(head, QColor(200, 0, 0));
    p.setPen(QPen(kInk, 1));
    p.setBrush(kInk);
    p.drawRect(QRectF(22, 3, 8, 14));
    // Three pins on each side at heights 6, 10 and 14, the middle ones level with the arrow.
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(20, 6 + i * 4), QPointF(22, 6 + i * 4));
        p.drawLine(QPointF(30, 6 + i * 4), QPointF(32, 6 + i * 4));
    }
    p.restore();
}

// Only the Halvek and the parallel note are tested for, so a further LoaderNote value would get
// the texts of the SPI flash programmer until it has its own branch. The Halvek note shares the
// SPI flash box and the "SPI" arrow with that programmer.
QPixmap LoaderNotePicture(LoaderNote note, qreal ratio)
{
    const bool halvek = note == LoaderNote::Halvek22V10A;
    const bool parallel = note == LoaderNote::ParallelFlashProgrammer;
    const QString title = halvek     ? QStringLiteral("Halvek 22V10A SPI Loader")
                          : parallel ? QStringLiteral("Parallel Flash Programmer IP")
                                     : QStringLiteral("SPI Flash Programmer IP");
    const int w = 300, h = 132;
    return widgets::PaintPicture(
        w, h,
        [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillRect(QRectF(0, 0, w, h), Qt::white);
            p.setPen(QColor(150, 150, 150));
            // The half unit puts the one unit wide frame on whole pixels at a ratio of 1; on whole
            // coordinates antialiasing would spread it over two.
            p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
            // The note's page, top left, with its folded corner.
            QPainterPath page;
            page.moveTo(10, 8);
            page.lineTo(24, 8);
            page.lineTo(30, 14);
            page.lineTo(30, 34);
            page.lineTo(10, 34);
            page.closeSubpath();
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(250, 250, 250));
            p.drawPath(page);
            p.setBrush(QColor(200, 30, 30));
            p.drawRect(QRectF(12, 24, 16, 7));
            p.setPen(kInk);
            p.setFont(PixelFont(p, 12, true));
            p.drawText(QRectF(38, 6, w - 44, 16), Qt::AlignLeft | Qt::AlignVCenter, title);
            p.setFont(PixelFont(p, 10));
            p.drawText(QRectF(38, 22, w - 44, 14), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Application note: how the board is wired"));
            // The boxes share the middle height 76, which is 56 + 40 / 2 and 50 + 52 / 2, so both
            // arrows are level. The gaps between them, 70 to 115 and 185 to 230, are equally wide.
            const QRectF cable(10, 56, 60, 40), loader(115, 50, 70, 52), flash(230, 56, 60, 40);
            DrawBox(p, cable, QStringLiteral("JTAG Cable"), QColor(220, 228, 240));
            DrawBox(p, loader, halvek ? QStringLiteral("22V10A") : QStringLiteral("FPGA"), QColor(230, 240, 220));
            DrawBox(p, flash, parallel ? QStringLiteral("Parallel Flash") : QStringLiteral("SPI Flash"), kBody);
            DrawArrow(p, QPointF(cable.right(), 76), QPointF(loader.left(), 76), QStringLiteral("JTAG"));
            DrawArrow(p, QPointF(loader.right(), 76), QPointF(flash.left(), 76),
                      parallel ? QStringLiteral("Bus") : QStringLiteral("SPI"));
            // This is only painted to look like a link; a click has to be handled by the widget
            // that shows the picture.
            p.setPen(QColor(0, 0, 255));
            QFont link = PixelFont(p, 10);
            link.setUnderline(true);
            p.setFont(link);
            p.drawText(QRectF(10, h - 22, w - 20, 16), Qt::AlignCenter, QStringLiteral("Open the application note"));
        },
        ratio);
}

// The parent owns the button, so a caller may pass the result straight to a layout and keep no
// pointer.
widgets::CDblClkButton* FlashPictureButton(QWidget* parent)
{
    auto* button = new widgets::CDblClkButton(parent);
    button->setObjectName(QStringLiteral("flashPicture"));
    button->setAccessibleName(QStringLiteral("Flash Device Picture"));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // One picture for every state, the button the picture's size.
    const QSize picture(16, 16);
    button->setIcon(widgets::PaintedIcon(picture.width(), picture.height(), [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kInk);
        p.drawRect(QRectF(4, 2, 8, 12));
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(2, 3.5 + i * 3), QPointF(4, 3.5 + i * 3));
            p.drawLine(QPointF(12, 3.5 + i * 3), QPointF(14, 3.5 + i * 3));
        }
    }));
    button->setIconSize(picture);
    button->setFixedSize(picture);
    // An explicit hide() keeps the button hidden when its parent is shown, and a hidden widget
    // takes no room in its layout.
    button->hide();
    return button;
}

} // namespace dialogwindows
