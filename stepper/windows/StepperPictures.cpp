/*
 * Paints the steppers' icons in code, so no image files are needed. PictureIcon prepares a
 * transparent canvas for each of two scales and lets Paint draw the same picture on it, composed
 * from the shared shapes Page, Arrow and Window or from the margin picture. All shapes are given
 * in a 16 by 16 space, whatever the scale. CommonCommandIcon maps command ids onto these pictures,
 * and ProgramPicture draws the window icon from the same page and arrow.
 */
#include "stepper/windows/StepperPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "stepper/FrameTables.h"
#include "widgets/PaintedPictures.h"
#include "widgets/Pictures.h"
#include "widgets/models/TextEditor.h"

namespace stepper {

namespace {

using P = StepperPicture;

QPixmap Canvas(qreal dpr)
{
    // At a ratio of 2 the pixmap has 32 by 32 real pixels, yet with the ratio set a painter still
    // sees 16 by 16 units, so the drawing code needs no scaling of its own.
    QPixmap pixmap(qRound(16 * dpr), qRound(16 * dpr));
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A page with lines, the base of the step and log pictures.
void Page(QPainter& p)
{
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    // The half coordinates centre a pen one unit wide on whole pixels, which keeps the edges sharp
    // under antialiasing. The same holds for the other .5 values here.
    p.drawRect(QRectF(2.5, 1.5, 10, 13));
    p.setPen(QPen(QColor(128, 128, 160), 1));
    // Five lines, at y 4.5, 6.5, 8.5, 10.5 and 12.5, all inside the page's frame.
    for (int y = 4; y <= 12; y += 2)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(10.5, y + 0.5));
}

// Draws a triangle pointing right, 6 wide and 8 high, with x and y as its upper left corner. At
// (7, 4) the tip lies at (13, 8), just past the page's right edge at 12.5.
void Arrow(QPainter& p, const QColor& colour, qreal x, qreal y)
{
    QPainterPath arrow;
    arrow.moveTo(x, y);
    arrow.lineTo(x + 6, y + 4);
    arrow.lineTo(x, y + 8);
    arrow.closeSubpath();
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    p.drawPath(arrow);
}

// A window with a title band.
void Window(QPainter& p, const QColor& face)
{
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(face);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    // The band starts below the frame's top line and covers y 3 to 5, so anything drawn inside the
    // window has to begin lower.
    p.fillRect(QRectF(2, 3, 12, 2), QColor(0, 0, 128));
}

void Paint(QPainter& p, P picture, qreal dpr)
{
    switch (picture) {
    case P::ToggleBreakpoint: p.drawPixmap(0, 0, widgets::MarginPicture(0, dpr)); break;
    case P::NextBreakpoint:
    case P::PrevBreakpoint: {
        p.drawPixmap(0, 0, widgets::MarginPicture(0, dpr));
        p.setPen(QPen(QColor(0, 64, 160), 2));
        // The bar lies below the breakpoint mark for the next one and above it for the previous
        // one.
        const qreal y = picture == P::NextBreakpoint ? 13 : 3;
        p.drawLine(QPointF(3, y), QPointF(13, y));
        break;
    }
    case P::ClearBreakpoints:
        p.drawPixmap(0, 0, widgets::MarginPicture(0, dpr));
        p.setPen(QPen(QColor(192, 0, 0), 2));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case P::Step:
        Page(p);
        Arrow(p, QColor(0, 160, 0), 7, 4);
        break;
    case P::MiniStep:
        Page(p);
        Arrow(p, QColor(0, 128, 192), 7, 4);
        p.fillRect(QRectF(3, 12, 4, 3), QColor(0, 128, 192));
        break;
    case P::Go:
        Arrow(p, QColor(0, 176, 0), 3, 3);
        // The second arrow starts at x 8, while the first one's tip reaches 9, so the two overlap
        // by one unit.
        Arrow(p, QColor(0, 176, 0), 8, 3);
        break;
    case P::Reset:
        p.setPen(QPen(QColor(128, 0, 0), 1));
        p.setBrush(QColor(200, 32, 32));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case P::Options: Window(p, QColor(224, 224, 160)); break;
    case P::Output: Window(p, QColor(160, 208, 240)); break;
    case P::ViewLog:
        Page(p);
        p.setPen(QPen(QColor(0, 96, 0), 1.5));
        p.drawEllipse(QRectF(7, 7, 6, 6));
        p.drawLine(QPointF(12, 12), QPointF(15, 15));
        break;
    case P::HexEditor: {
        // A grid of bytes with one picked out.
        Window(p, Qt::white);
        p.setPen(QPen(QColor(128, 128, 160), 1));
        // Gives lines at x 5.5, 8.5 and 11.5, and the loop below at y 8.5, 11 and 13.5. The filled
        // cell at (6, 9) therefore falls between the first two lines of each.
        for (qreal x = 5.5; x < 14; x += 3)
            p.drawLine(QPointF(x, 6), QPointF(x, 13));
        for (qreal y = 8.5; y < 14; y += 2.5)
            p.drawLine(QPointF(2, y), QPointF(14, y));
        p.fillRect(QRectF(6, 9, 2.5, 2), QColor(200, 96, 0));
        break;
    }
    case P::Undo:
    case P::Redo: {
        // A bent arrow, back to the left for Undo, on to the right for Redo.
        const bool undo = picture == P::Undo;
        if (!undo) {
            // Together the two calls map x to 16 - x, so the arrow head's tip moves from 1 to 15
            // and one set of points serves both pictures. The mirroring stays on the painter,
            // which is harmless because PictureIcon makes a new one for each canvas.
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        QPainterPath bend;
        bend.moveTo(4, 7);
        bend.cubicTo(7, 3, 13, 4, 13, 9);
        bend.lineTo(13, 13);
        p.setPen(QPen(QColor(0, 64, 160), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(bend);
        QPainterPath head;
        head.moveTo(1, 8);
        head.lineTo(7, 4);
        head.lineTo(6, 11);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 64, 160));
        p.drawPath(head);
        break;
    }
    }
}

} // namespace

QIcon PictureIcon(StepperPicture picture)
{
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap = Canvas(dpr);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        Paint(p, picture, dpr);
        // Painting has to be finished before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon CommonCommandIcon(std::uint32_t command)
{
    namespace t = widgets::textcmd;
    namespace c = framecmd;
    switch (command) {
    case t::kToggleBreakpoint: return PictureIcon(P::ToggleBreakpoint);
    case t::kNextBreakpoint: return PictureIcon(P::NextBreakpoint);
    case t::kPrevBreakpoint: return PictureIcon(P::PrevBreakpoint);
    case t::kClearBreakpoints: return PictureIcon(P::ClearBreakpoints);
    case c::kStep: return PictureIcon(P::Step);
    case c::kGo: return PictureIcon(P::Go);
    case c::kReset: return PictureIcon(P::Reset);
    case c::kOptions: return PictureIcon(P::Options);
    case c::kOutput: return PictureIcon(P::Output);
    case c::kViewLog: return PictureIcon(P::ViewLog);
    // A null icon tells the caller that the command has no common picture. MiniStep, HexEditor,
    // Undo and Redo are not mapped here and have to be asked for through PictureIcon.
    default: return QIcon();
    }
}

QIcon ProgramPicture(const QColor& colour)
{
    return widgets::ProgramWindowIcon(16, 16, [colour](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        Page(p);
        Arrow(p, colour, 7, 4);
    });
}

} // namespace stepper
