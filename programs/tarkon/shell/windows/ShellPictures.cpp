/*
 * Draws the chain tree's icons, the list buttons and the browse dots with QPainter calls, so no
 * image resource is needed. The public functions turn an id or index into a call to a shared
 * painter with its own colours, or into a few shapes drawn on the spot. No state is kept, and each
 * call paints anew.
 */
#include "programs/tarkon/shell/windows/ShellPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "widgets/Pictures.h"

namespace tarkon {
namespace {

// A chip: a body with pins on two sides, in the colour that tells the
// item's kind in the chain tree.
QPixmap Chip(const QColor& body, const QColor& mark)
{
    // The pins go first, at y 3, 6, 9 and 12, so that the body drawn over them covers their inner
    // ends at x 3 and 12.
    return widgets::PaintPicture(16, 16, [&](QPainter& g) {
        g.setPen(QColor(64, 64, 64));
        for (int y = 3; y <= 12; y += 3) {
            g.drawLine(1, y, 3, y);
            g.drawLine(12, y, 14, y);
        }
        g.setBrush(body);
        g.drawRect(3, 1, 9, 13);
        g.setBrush(mark);
        g.setPen(Qt::NoPen);
        g.drawEllipse(5, 3, 3, 3);
    });
}

QPixmap Arrow(bool up)
{
    return widgets::PaintPicture(22, 20, [up](QPainter& g) {
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0, 0, 128));
        // The down arrow mirrors the up arrow about y 10: the tip moves from 4 to 16 and the base
        // from 11 to 9. The shaft starts or ends on that base, so both parts must move together.
        const QPolygon tri = up ? QPolygon({QPoint(11, 4), QPoint(17, 11), QPoint(5, 11)})
                                : QPolygon({QPoint(11, 16), QPoint(17, 9), QPoint(5, 9)});
        g.drawPolygon(tri);
        g.drawRect(up ? QRect(9, 11, 4, 5) : QRect(9, 4, 4, 5));
    });
}

QPixmap Sign(bool plus)
{
    return widgets::PaintPicture(22, 20, [plus](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(plus ? QColor(0, 128, 0) : QColor(176, 0, 0));
        // The minus is this bar alone; the plus adds an upright one across it.
        g.drawRect(5, 9, 12, 3);
        if (plus)
            g.drawRect(9, 4, 3, 12);
    });
}

// The program: a chip on the scan path, in 32 x 32 coordinates.
void PaintProgram(QPainter& g)
{
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(10, 36, 106));
    g.setPen(Qt::NoPen);
    g.drawRoundedRect(4, 4, 24, 24, 4, 4);
    g.setPen(QPen(QColor(255, 200, 0), 3));
    // Drawn after the body, which spans x 4 to 28, so that each line visibly runs 4 units into it.
    g.drawLine(0, 16, 8, 16);
    g.drawLine(24, 16, 32, 16);
    g.setPen(Qt::white);
    QFont f;
    // A pixel size keeps the letter in proportion to the 32-unit drawing, where a point size would
    // vary with the screen's resolution.
    f.setPixelSize(14);
    f.setBold(true);
    g.setFont(f);
    g.drawText(QRect(4, 4, 24, 24), Qt::AlignCenter, QStringLiteral("T"));
}

} // namespace

QPixmap ShellIcon(int id)
{
    switch (id) {
    case 8: return widgets::PaintPicture(32, 32, PaintProgram);
    case 9: // a JTAG device
        return Chip(QColor(208, 208, 208), QColor(0, 0, 160));
    case 209: // a device in bypass
        return Chip(QColor(240, 240, 240), QColor(128, 128, 128));
    case 733: // a flash behind its loader
        return Chip(QColor(255, 230, 160), QColor(200, 120, 0));
    case 949: // a chain
        return widgets::PaintPicture(16, 16, [](QPainter& g) {
            g.setPen(QPen(QColor(0, 96, 0), 2));
            g.drawEllipse(1, 5, 7, 6);
            g.drawEllipse(8, 5, 7, 6);
        });
    case 951: // a device in a chain of another protocol
        return Chip(QColor(200, 230, 255), QColor(0, 96, 160));
    case 1142: // a device that failed
        return Chip(QColor(255, 200, 200), QColor(200, 0, 0));
    default: return {};
    }
}

QIcon ProgramIcon()
{
    return widgets::PaintedIcon(32, 32, PaintProgram);
}

QPixmap ListButtonPicture(int index)
{
    switch (index) {
    case 0: return Sign(true);
    case 1: return Sign(false);
    case 2: return Arrow(true);
    case 3: return Arrow(false);
    default: return {};
    }
}

QPixmap BrowsePicture()
{
    return widgets::PaintPicture(12, 8, [](QPainter& g) {
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::black);
        // Three dots, at x 1, 5 and 9.
        for (int x = 1; x < 12; x += 4)
            g.drawRect(x, 5, 2, 2);
    });
}

} // namespace tarkon
