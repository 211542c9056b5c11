/*
 * Paints the station's pictures from one vector drawing of a circuit board, so no image files are
 * needed. The icon shows the drawing twice with an offset, and a button's picture shows it once,
 * shifted or in grey according to its look.
 */
#include "programs/fleet/windows/FleetPictures.h"

#include <QPainter>

#include "widgets/Pictures.h"

namespace fleet {

namespace {

// A board with two chips and its edge connector, in w x h coordinates.
void PaintBoard(QPainter& g, int w, int h, bool grey)
{
    g.setRenderHint(QPainter::Antialiasing);
    const QColor board = grey ? QColor(170, 170, 170) : QColor(0, 120, 60);
    const QColor chip = grey ? QColor(120, 120, 120) : QColor(30, 30, 30);
    const QColor copper = grey ? QColor(200, 200, 200) : QColor(220, 180, 60);
    g.setPen(QPen(board.darker(150), 1));
    g.setBrush(board);
    // The half-pixel offset puts the one-pixel outline on whole pixels. The height stops short of
    // h to leave room for the contacts below.
    g.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 6), 2, 2);
    g.setPen(Qt::NoPen);
    g.setBrush(copper);
    // One contact every 4 units: a width of 39 gives eight (x = 5 to 33), a width of 24 gives
    // four.
    for (int x = 5; x < w - 4; x += 4)
        g.drawRect(QRectF(x, h - 5, 2, 4));
    g.setPen(QPen(copper, 1));
    g.drawLine(QPointF(w * 0.45, h * 0.35), QPointF(w * 0.6, h * 0.35));
    g.drawLine(QPointF(w * 0.3, h * 0.7), QPointF(w * 0.3, h - 6));
    g.setPen(Qt::NoPen);
    g.setBrush(chip);
    g.drawRect(QRectF(w * 0.15, h * 0.2, w * 0.3, h * 0.4));
    g.drawRect(QRectF(w * 0.6, h * 0.2, w * 0.25, h * 0.3));
    g.setBrush(copper);
    g.drawEllipse(QPointF(w * 0.75, h * 0.7), 1.5, 1.5);
}

} // namespace

QIcon FleetIcon()
{
    return widgets::PaintedIcon(32, 32, [](QPainter& g) {
        // Two boards behind each other: a station of several.
        g.save();
        // Undone by restore, so that the second offset counts from the corner again. The front
        // board is painted last and covers part of this one.
        g.translate(6, 2);
        PaintBoard(g, 24, 18, false);
        g.restore();
        g.translate(2, 12);
        PaintBoard(g, 24, 18, false);
    });
}

QPixmap BoardPicture(BoardLook look, qreal ratio)
{
    return widgets::PaintPicture(
        40, 28,
        [look](QPainter& g) {
            if (look == BoardLook::Pressed)
                g.translate(1, 1);
            // One unit smaller than the 40 x 28 picture, so the pressed board, moved by (1, 1), is
            // not cut off.
            PaintBoard(g, 39, 27, look == BoardLook::Disabled);
        },
        ratio);
}

} // namespace fleet
