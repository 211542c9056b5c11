/*
 * Draws the driver tools' pictures from two shared shapes, a port connector and a USB plug. Both
 * shapes take their measures from the rectangle they are given, so the same code serves the 32 x
 * 32 icons and the 64 x 64 banner. The public functions only choose the rectangles and pass a
 * painting function to the widgets helpers.
 */
#include "programs/drivertools/windows/DriverToolPictures.h"

#include <QPainter>

#include "widgets/Pictures.h"

namespace drivertools {

namespace {

// A parallel port's connector: a trapezoid shell with two rows of pins.
void PaintConnector(QPainter& g, const QRectF& r)
{
    g.setRenderHint(QPainter::Antialiasing);
    // The lower edge is drawn in by 8% of the width at each end: a 28 wide shell loses 2.24 per
    // side and is 23.52 wide at the bottom.
    const qreal slant = r.width() * 0.08;
    const QPolygonF shell({r.topLeft(), r.topRight(), QPointF(r.right() - slant, r.bottom()),
                           QPointF(r.left() + slant, r.bottom())});
    g.setPen(QPen(QColor(60, 60, 60), 1));
    g.setBrush(QColor(190, 190, 200));
    g.drawPolygon(shell);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(200, 160, 40));
    // Nine steps leave a one-step margin around the eight upper pins. The seven lower pins start
    // at 1.5 steps, which puts each midway between two upper ones.
    const qreal step = r.width() / 9;
    for (int i = 0; i < 8; ++i)
        g.drawEllipse(QPointF(r.left() + step * (i + 1), r.top() + r.height() * 0.35), step * 0.22, step * 0.22);
    for (int i = 0; i < 7; ++i)
        g.drawEllipse(QPointF(r.left() + step * (i + 1.5), r.top() + r.height() * 0.7), step * 0.22, step * 0.22);
}

// A USB plug with its cable going down.
void PaintPlug(QPainter& g, const QRectF& r)
{
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 40, 40), 1));
    g.setBrush(QColor(210, 210, 215));
    g.drawRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.5, r.height() * 0.35));
    g.setBrush(QColor(30, 60, 140));
    g.drawRoundedRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.35, r.width() * 0.7,
                             r.height() * 0.4),
                      2, 2);
    // The cable is a line, so its thickness comes from the pen; scaling it by the width keeps it
    // in proportion in both sizes.
    g.setPen(QPen(QColor(30, 30, 30), r.width() * 0.12));
    g.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.75), QPointF(r.center().x(), r.bottom()));
}

} // namespace

QIcon PortToolIcon()
{
    return widgets::PaintedIcon(32, 32, [](QPainter& g) { PaintConnector(g, QRectF(2, 9, 28, 14)); });
}

QIcon DriverInstallerIcon()
{
    return widgets::PaintedIcon(32, 32, [](QPainter& g) {
        // The two rectangles overlap at a corner but the shapes do not: the plug's tip starts at x
        // = 18 + 12 * 0.25 = 21, right of the slanted shell.
        PaintConnector(g, QRectF(1, 3, 20, 11));
        PaintPlug(g, QRectF(18, 12, 12, 19));
    });
}

QPixmap DriverInstallerPicture(qreal ratio)
{
    return widgets::PaintPicture(
        64, 64,
        [](QPainter& g) {
            // The background goes first, as it would cover the shapes if painted later.
            g.setPen(Qt::NoPen);
            g.setBrush(QColor(10, 36, 106));
            g.drawRoundedRect(QRectF(0, 0, 64, 64), 6, 6);
            PaintConnector(g, QRectF(6, 10, 40, 18));
            PaintPlug(g, QRectF(40, 26, 18, 34));
        },
        ratio);
}

} // namespace drivertools
