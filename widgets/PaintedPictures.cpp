/*
 * Paints small pixmaps in code: the numbered margin marks, a mouse cursor and a strip of
 * seven-segment glyphs. Each picture starts from Canvas, which makes a transparent pixmap with the
 * device pixel ratio already set, so the drawing code works in device-independent units at any
 * ratio. Nothing is cached: each call paints afresh.
 */
#include "widgets/PaintedPictures.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/models/SevenSegment.h"

namespace widgets {

namespace {

// A new pixmap has undefined content, hence the transparent fill. At ratio 1.5 a 16 by 16 picture
// gets 24 by 24 pixels.
QPixmap Canvas(int w, int h, qreal dpr)
{
    QPixmap pixmap(qRound(w * dpr), qRound(h * dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void Disc(QPainter& p, const QColor& fill)
{
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(fill);
    // With its pen of width 1 the ring covers 1 to 15 of the 16 units.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

} // namespace

QPixmap MarginPicture(int index, qreal dpr)
{
    QPixmap pixmap = Canvas(16, 16, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 0) {
        QPainterPath arrow;
        arrow.moveTo(2, 5.5);
        arrow.lineTo(8, 5.5);
        arrow.lineTo(8, 2);
        arrow.lineTo(14.5, 8);
        arrow.lineTo(8, 14);
        arrow.lineTo(8, 10.5);
        arrow.lineTo(2, 10.5);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(128, 96, 0), 1));
        p.setBrush(QColor(255, 224, 0));
        p.drawPath(arrow);
        return pixmap;
    }
    if (index == 1) {
        Disc(p, QColor(220, 0, 0));
        p.fillRect(QRectF(4, 7, 8, 2), QColor(255, 224, 0));
        return pixmap;
    }
    // An index out of range gives a transparent picture, not a null one.
    if (index < 2 || index > 13)
        return pixmap;
    Disc(p, QColor(0, 200, 220));
    // Index 2 and index 3 both give '1'; from there 4 gives '2' and 11 gives '1' + 8, which is
    // '9'. Index 13 gets 0, which skips the text.
    const char digit = index == 2 ? '1' : index <= 11 ? static_cast<char>('1' + index - 3) : index == 12 ? '0' : 0;
    if (digit) {
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString(QLatin1Char(digit)));
    }
    return pixmap;
}

QPixmap MarginCursorPicture(qreal dpr)
{
    QPixmap pixmap = Canvas(32, 32, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The usual arrow mirrored, so that it leans towards the text it selects.
    const double x = kMarginCursorHotX + 0.5, y = kMarginCursorHotY + 0.5;
    QPainterPath arrow;
    arrow.moveTo(x, y);
    arrow.lineTo(x, y + 16);
    arrow.lineTo(x - 4, y + 12);
    arrow.lineTo(x - 7, y + 19);
    arrow.lineTo(x - 10, y + 18);
    arrow.lineTo(x - 7, y + 11);
    arrow.lineTo(x - 12, y + 11);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
    return pixmap;
}

QPixmap DigitStrip(int w, int h, qreal dpr)
{
    return DigitStrip(w, h, dpr, QColor(0, 230, 80), QColor(40, 56, 40), QColor(16, 16, 16));
}

QPixmap DigitStrip(int w, int h, qreal dpr, const QColor& litColour, const QColor& unlitColour, const QColor& face)
{
    QPixmap pixmap = Canvas(w * 12, h, dpr);
    QPainter p(&pixmap);
    p.fillRect(QRect(0, 0, w * 12, h), face);
    p.setRenderHint(QPainter::Antialiasing);
    const SegmentSizes sizes = SegmentSizesFor(h);
    const char glyphs[12] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ' ', '-'};
    for (int i = 0; i < 12; ++i) {
        // Centres the glyph, one segment length and two thicknesses wide, in its cell: with w 20,
        // length 10 and thickness 2 the margin is 3.
        const int x = i * w + (w - sizes.length - 2 * sizes.thickness) / 2;
        const int y = (h - 2 * sizes.length - 5 * sizes.thickness) / 2;
        for (int lit = 0; lit < 2; ++lit) {
            // The unlit segments faintly, then the lit ones.
            p.setPen(QPen(lit ? litColour : unlitColour, sizes.thickness + 1, Qt::SolidLine,
                          Qt::RoundCap));
            const std::uint8_t mask = lit ? SegmentsOf(glyphs[i]) : 0xFE;
            // The offset across is passed in as x, while the offset down is added to each line
            // here.
            for (const SegmentLine& s : SegmentLines(glyphs[i], mask, x, sizes))
                p.drawLine(s.x0, s.y0 + y, s.x1, s.y1 + y);
        }
    }
    return pixmap;
}

} // namespace widgets
