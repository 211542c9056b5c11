#include "programs/staplstepper/windows/StaplPictures.h"

#include <QPainter>
#include <QPainterPath>

#include "programs/staplstepper/shell/StaplCommands.h"
#include "widgets/PaintedPictures.h"
#include "widgets/models/TextEditor.h"

namespace staplstepper {

namespace {

namespace t = widgets::textcmd;

QPixmap Canvas(qreal dpr)
{
    QPixmap pixmap(qRound(16 * dpr), qRound(16 * dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A page with lines, the base of the step and log pictures.
void Page(QPainter& p)
{
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 10, 13));
    p.setPen(QPen(QColor(128, 128, 160), 1));
    for (int y = 4; y <= 12; y += 2)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(10.5, y + 0.5));
}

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

QPixmap Painted(std::uint32_t command, qreal dpr)
{
    QPixmap pixmap = Canvas(dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (command) {
    case t::kToggleBreakpoint:
        p.drawPixmap(0, 0, widgets::MarginPicture(0, dpr));
        break;
    case t::kNextBreakpoint:
    case t::kPrevBreakpoint: {
        p.drawPixmap(0, 0, widgets::MarginPicture(0, dpr));
        p.setPen(QPen(QColor(0, 64, 160), 2));
        const qreal y = command == t::kNextBreakpoint ? 13 : 3;
        p.drawLine(QPointF(3, y), QPointF(13, y));
        break;
    }
    case t::kClearBreakpoints:
        p.drawPixmap(0, 0, widgets::MarginPicture(0, dpr));
        p.setPen(QPen(QColor(192, 0, 0), 2));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case cmd::kStep:
        Page(p);
        Arrow(p, QColor(0, 160, 0), 7, 4);
        break;
    case cmd::kMiniStep:
        Page(p);
        Arrow(p, QColor(0, 128, 192), 7, 4);
        p.fillRect(QRectF(3, 12, 4, 3), QColor(0, 128, 192));
        break;
    case cmd::kGo:
        Arrow(p, QColor(0, 176, 0), 3, 3);
        Arrow(p, QColor(0, 176, 0), 8, 3);
        break;
    case cmd::kReset:
        p.setPen(QPen(QColor(128, 0, 0), 1));
        p.setBrush(QColor(200, 32, 32));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case cmd::kOptions:
    case cmd::kOutput:
        p.setPen(QPen(QColor(64, 64, 64), 1));
        p.setBrush(command == cmd::kOptions ? QColor(224, 224, 160) : QColor(160, 208, 240));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 2), QColor(0, 0, 128));
        break;
    case cmd::kViewLog:
        Page(p);
        p.setPen(QPen(QColor(0, 96, 0), 1.5));
        p.drawEllipse(QRectF(7, 7, 6, 6));
        p.drawLine(QPointF(12, 12), QPointF(15, 15));
        break;
    default:
        break;
    }
    return pixmap;
}

} // namespace

QIcon CommandIcon(std::uint32_t command)
{
    switch (command) {
    case t::kToggleBreakpoint: case t::kNextBreakpoint: case t::kPrevBreakpoint: case t::kClearBreakpoints:
    case cmd::kStep: case cmd::kMiniStep: case cmd::kGo: case cmd::kReset: case cmd::kOptions: case cmd::kOutput:
    case cmd::kViewLog: break;
    default: return QIcon();
    }
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0})
        icon.addPixmap(Painted(command, dpr));
    return icon;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0, 4.0}) {
        QPixmap pixmap = Canvas(dpr);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        Page(p);
        Arrow(p, QColor(0, 160, 0), 7, 4);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace staplstepper
