/*
 * Paints the legend of the vector editor as a small table with a heading line and seven rows.
 * Column positions and the overall size are worked out first from font metrics, and a painting
 * lambda then draws with those numbers through PaintPicture. Layout and drawing share the same
 * locals, so a change to the row height, row count or heading font has to suit both.
 */
#include "programs/tarkon/generators/windows/GeneratorPictures.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "widgets/Pictures.h"

namespace generatorwindows {

// The flag changes nothing but the state text of the X row. A QGuiApplication must exist before
// the call, since the heading font and its metrics come from it.
QPixmap VectorLegend(bool xIsDefault, qreal ratio)
{
    struct Row {
        const char* shown;
        const char* polarity;
        const char* state;
        int kind; // 0 letter, 1 D+, 2 D-
        QColor colour;
    };
    // Rows of kind 1 and 2 leave the colour empty, because the pin cells are painted with fixed
    // colours and never read it.
    const Row rows[] = {
        {"1", "Input", "High", 0, QColor(0, 128, 0)},
        {"0", "Input", "Low", 0, QColor(0, 192, 0)},
        {"H", "Output", "High", 0, QColor(0, 128, 0)},
        {"L", "Output", "Low", 0, QColor(0, 192, 0)},
        {"X", "", xIsDefault ? "BSDL Default" : "Leave Alone", 0, QColor(0, 128, 128)},
        {"D+", "LVDS", "Positive Pin", 1, {}},
        {"D-", "LVDS", "Negative Pin", 2, {}},
    };
    // The columns as wide as their headings in the font they are drawn in.
    QFont heading = QGuiApplication::font();
    heading.setPixelSize(11);
    heading.setBold(true);
    const QFontMetrics hm(heading);
    // Each column starts after the previous heading plus a gap, and the third no earlier than 150.
    // If Pin Display measured 60 and Polarity 45, the columns would start at 4, 76 and max(150, 76
    // + 45 + 24) = 150.
    const int xs[] = {4, 4 + hm.horizontalAdvance(QStringLiteral("Pin Display")) + 12,
                      std::max(150, 4 + hm.horizontalAdvance(QStringLiteral("Pin Display")) + 12 +
                                        hm.horizontalAdvance(QStringLiteral("Polarity")) + 24)};
    // At least 250 wide, and wider if the state column needs it: a start of 150 and a text of 75
    // need 150 + 75 + 8 = 233, so 250 stays.
    const int w = std::max(250, xs[2] + hm.horizontalAdvance(QStringLiteral("BSDL Default")) + 8);
    // The 7 is the number of rows and appears again in the drawing loop. The height is 20 + 17 * 7
    // + 2 = 141, and the last row begins at 21 + 6 * 17 = 123 and is 14 high, so it ends at 137,
    // inside the frame.
    const int rowH = 17, h = 20 + rowH * 7 + 2;
    // The lambda refers to the locals by reference, so it is good only while this call runs.
    return widgets::PaintPicture(
        w, h,
        [&](QPainter& p) {
            p.fillRect(QRectF(0, 0, w, h), QColor(255, 255, 250));
            QFont f = heading;
            p.setFont(f);
            p.setPen(QColor(30, 30, 30));
            const char* heads[] = {"Pin Display", "Polarity", "State"};
            for (int c = 0; c < 3; ++c)
                p.drawText(QRectF(xs[c], 2, 90, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(heads[c]));
            p.drawLine(0, 19, w, 19);
            f.setBold(false);
            p.setFont(f);
            for (int r = 0; r < 7; ++r) {
                const Row& row = rows[r];
                const QRectF cell(10, 21 + r * rowH, 30, rowH - 3);
                if (row.kind == 0) {
                    // The bold copy is for the letter alone; the plain font is put back afterwards
                    // so that the polarity and state texts stay regular.
                    QFont b = f;
                    b.setBold(true);
                    p.setFont(b);
                    p.setPen(row.colour);
                    p.drawText(cell, Qt::AlignCenter, QString::fromLatin1(row.shown));
                    p.setFont(f);
                } else {
                    const bool negative = row.kind == 2;
                    // The cell is split along the line from its top right to its bottom left
                    // corner. D+ is red above and black below, and D- swaps the two colours.
                    QPainterPath upper, lower;
                    upper.moveTo(cell.topLeft());
                    upper.lineTo(cell.topRight());
                    upper.lineTo(cell.bottomLeft());
                    upper.closeSubpath();
                    lower.moveTo(cell.topRight());
                    lower.lineTo(cell.bottomRight());
                    lower.lineTo(cell.bottomLeft());
                    lower.closeSubpath();
                    p.fillPath(upper, negative ? QColor(Qt::black) : QColor(255, 0, 0));
                    p.fillPath(lower, negative ? QColor(255, 0, 0) : QColor(Qt::black));
                    p.setPen(Qt::white);
                    p.drawText(cell, Qt::AlignCenter, QString::fromLatin1(row.shown));
                }
                // Both branches above leave their own pen colour behind, so the text colour is set
                // again for each row.
                p.setPen(QColor(30, 30, 30));
                p.drawText(QRectF(xs[1], 21 + r * rowH, 80, rowH - 3), Qt::AlignLeft | Qt::AlignVCenter,
                           QString::fromLatin1(row.polarity));
                p.drawText(QRectF(xs[2], 21 + r * rowH, 100, rowH - 3), Qt::AlignLeft | Qt::AlignVCenter,
                           QString::fromLatin1(row.state));
            }
            p.setPen(QColor(160, 160, 160));
            p.setBrush(Qt::NoBrush);
            // Drawn last so that nothing covers the frame. The half-pixel offset centres the
            // one-pixel line on the pixels: with a width of 250 it runs from 0.5 to 249.5. The
            // empty brush keeps the rectangle from filling over the table.
            p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
        },
        ratio);
}

} // namespace generatorwindows
