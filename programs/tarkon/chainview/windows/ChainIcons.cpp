/*
 * Paints the pictures of the grid and the tree from simple shapes. GridPicture and TreePicture
 * reject an index out of range with a null pixmap, then pass widgets::PaintPicture a lambda that
 * draws. The shape helpers take the side length s and place everything as fractions of it, so the
 * same code serves each size. The two functions number their images separately: the chain mark is
 * 1 in the grid but 0 in the tree.
 */
#include "programs/tarkon/chainview/windows/ChainIcons.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/Pictures.h"

namespace chainwindows {
namespace {

// A chip: a body with pins on both sides.
void Chip(QPainter& p, qreal s, const QColor& body)
{
    p.setPen(QPen(body.darker(180), 1));
    p.setBrush(body);
    p.drawRect(QRectF(s * 0.25, s * 0.2, s * 0.5, s * 0.6));
    for (int i = 0; i < 3; ++i) {
        // The pins sit at 0.3, 0.5 and 0.7 of the height: at s = 16 that is 4.8, 8 and 11.2,
        // inside a body from 3.2 to 12.8.
        const qreal y = s * (0.3 + 0.2 * i);
        p.drawLine(QPointF(s * 0.06, y), QPointF(s * 0.25, y));
        p.drawLine(QPointF(s * 0.75, y), QPointF(s * 0.94, y));
    }
}

// A round badge with a check, a cross or a text.
void Badge(QPainter& p, qreal s, const QColor& fill, char mark)
{
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    // The stroke grows with the picture: 2 wide at 16, 4 at 32.
    p.setPen(QPen(Qt::white, s / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (mark == 'v') {
        QPainterPath tick;
        tick.moveTo(s * 0.28, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.68);
        tick.lineTo(s * 0.72, s * 0.34);
        p.drawPath(tick);
    } else if (mark == 'x') {
        p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
    } else if (mark == 'd') {
        // This mark is drawn as a plus sign.
        p.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
        p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.7));
    } else {
        // Any other mark ends here. Qt counts arc angles in sixteenths of a degree, so this starts
        // at 30 degrees and sweeps 300, leaving a 60 degree gap on the right.
        p.drawArc(QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.4), 30 * 16, 300 * 16);
    }
}

// The chain mark: two chains' links broken by a bar.
void ChainMark(QPainter& p, qreal s)
{
    p.setPen(QPen(QColor(0x606060), s / 10));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(s * 0.08, s * 0.32, s * 0.36, s * 0.36), s * 0.12, s * 0.12);
    p.drawRoundedRect(QRectF(s * 0.56, s * 0.32, s * 0.36, s * 0.36), s * 0.12, s * 0.12);
    // The bar goes last because it covers the links' inner strokes, which reach to 0.49 and 0.51
    // of the width.
    p.setPen(QPen(QColor(0xc03030), s / 8));
    p.drawLine(QPointF(s * 0.5, s * 0.1), QPointF(s * 0.5, s * 0.9));
}

void PaintGrid(QPainter& p, int image, qreal s)
{
    // A new image needs a case here and a higher upper bound in GridPicture, or it comes out null.
    switch (image) {
    case 0:
        Chip(p, s, QColor(0x3a5a8c));
        break;
    case 1:
        ChainMark(p, s);
        break;
    case 2:
        Badge(p, s, QColor(0x20a040), 'v');
        break;
    case 3:
        Badge(p, s, QColor(0xc02020), 'x');
        break;
    case 4:
        Badge(p, s, QColor(0x2060c0), 'd');
        break;
    case 5:
        Chip(p, s, QColor(0x8a5a2c));
        // Chip leaves its outline pen set, so the two lines on the body need their own.
        p.setPen(QPen(QColor(0xffd040), s / 10));
        p.drawLine(QPointF(s * 0.38, s * 0.4), QPointF(s * 0.62, s * 0.4));
        p.drawLine(QPointF(s * 0.38, s * 0.6), QPointF(s * 0.62, s * 0.6));
        break;
    case 6:
        Badge(p, s, QColor(0x909090), 'r');
        break;
    default:
        break;
    }
}

} // namespace

QPixmap GridPicture(int image, int size)
{
    if (image < 0 || image > 6)
        return {};
    return widgets::PaintPicture(size, size, [image, size](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        PaintGrid(p, image, size);
    });
}

QPixmap TreePicture(int image)
{
    if (image < 0 || image > 5)
        return {};
    return widgets::PaintPicture(16, 16, [image](QPainter& p) {
        constexpr qreal s = 16;
        p.setRenderHint(QPainter::Antialiasing);
        switch (image) {
        case 0:
            ChainMark(p, s);
            break;
        case 1:
            Chip(p, s, QColor(0x3a5a8c));
            break;
        case 2:
            Chip(p, s, QColor(0x8a5a2c));
            break;
        case 3:
            p.setPen(QPen(QColor(0x606060), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(s * 0.2, s * 0.1, s * 0.6, s * 0.8));
            p.drawLine(QPointF(s * 0.3, s * 0.4), QPointF(s * 0.7, s * 0.4));
            p.drawLine(QPointF(s * 0.3, s * 0.6), QPointF(s * 0.7, s * 0.6));
            break;
        case 4:
            p.setPen(QPen(QColor(0xc03030).darker(150), 1));
            p.setBrush(QColor(0xc03030));
            // At 16 the corners are (4, 2.4), (13.6, 8) and (4, 13.6), a triangle pointing right.
            p.drawPolygon(
                QPolygonF({QPointF(s * 0.25, s * 0.15), QPointF(s * 0.85, s * 0.5), QPointF(s * 0.25, s * 0.85)}));
            break;
        default:
            // The range check leaves only 5 for this branch. If the bound is raised without a new
            // case, the added index gets this ring too.
            p.setPen(QPen(QColor(0x606060), 1));
            p.setBrush(QColor(0xa0a0a0));
            p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
            // The hole is painted white, not left transparent, so it stays white on a coloured
            // row.
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(s * 0.38, s * 0.38, s * 0.24, s * 0.24));
            break;
        }
    });
}

} // namespace chainwindows
