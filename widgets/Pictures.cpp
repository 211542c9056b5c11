#include "widgets/Pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/models/MenuModel.h"

namespace widgets {

namespace {

// A glyph per command: a shape and a colour that tell the commands apart.
struct Glyph {
    std::uint32_t command;
    char shape; // d document, f folder, s disk, p printer, c chip, a arrow, g gear, l log, q question, x cross
    QRgb colour;
};

constexpr Glyph kGlyphs[] = {
    {57600, 'd', 0xffffff}, {57601, 'f', 0xe0b040}, {57603, 's', 0x3060c0}, {57607, 'p', 0x606060},
    {56, 'c', 0x20a040},    {64, 'c', 0x2080a0},    {359, 'q', 0xc08020},   {35, 'a', 0xc03030},
    {734, 'g', 0x8040a0},   {36, 'l', 0x2060a0},    {37, 'l', 0x20a0a0},    {640, 'l', 0xa06020},
    {1340, 'l', 0x6080c0},  {1252, 'l', 0x40a060},  {945, 'l', 0xa04060},   {506, 'c', 0x404080},
    {49, 'l', 0x808080},    {884, 'q', 0x3070d0},   {57669, 'q', 0x000000}, {40, 'c', 0x30a030},
    {41, 'x', 0xc02020},    {42, 'g', 0x606060},    {38, 'a', 0x20a020},    {39, 'x', 0xa02020},
    {57635, 'x', 0x404040}, {57634, 'd', 0xd0d0ff}, {57637, 'f', 0xd0a060}, {43, 'a', 0x2040c0},
    {44, 'a', 0x2040c0},    {46, 'a', 0x8020c0},    {360, 'x', 0x808080},   {57665, 'x', 0x800000},
};

void PaintGlyph(QPainter& p, char shape, const QColor& c, int size, int variant)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dark = c.darker(180);
    p.setPen(QPen(dark, 1));
    p.setBrush(c);
    const qreal s = size;
    switch (shape) {
    case 'd':
        p.drawRect(QRectF(s * 0.2, s * 0.1, s * 0.6, s * 0.8));
        p.drawLine(QPointF(s * 0.3, s * 0.4), QPointF(s * 0.7, s * 0.4));
        p.drawLine(QPointF(s * 0.3, s * 0.6), QPointF(s * 0.7, s * 0.6));
        break;
    case 'f':
        p.drawRect(QRectF(s * 0.1, s * 0.3, s * 0.8, s * 0.55));
        p.drawRect(QRectF(s * 0.1, s * 0.2, s * 0.35, s * 0.12));
        break;
    case 's':
        p.drawRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.3, s * 0.12, s * 0.4, s * 0.3));
        break;
    case 'p':
        p.drawRect(QRectF(s * 0.1, s * 0.4, s * 0.8, s * 0.35));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.25, s * 0.1, s * 0.5, s * 0.3));
        break;
    case 'c':
        p.drawRect(QRectF(s * 0.25, s * 0.25, s * 0.5, s * 0.5));
        for (int i = 0; i < 3; ++i) {
            const qreal y = s * (0.32 + 0.15 * i);
            p.drawLine(QPointF(s * 0.08, y), QPointF(s * 0.25, y));
            p.drawLine(QPointF(s * 0.75, y), QPointF(s * 0.92, y));
        }
        break;
    case 'a': {
        QPainterPath path;
        const bool down = variant % 2;
        const qreal tip = down ? s * 0.9 : s * 0.1;
        const qreal base = down ? s * 0.45 : s * 0.55;
        path.moveTo(s * 0.5, tip);
        path.lineTo(s * 0.9, base);
        path.lineTo(s * 0.65, base);
        path.lineTo(s * 0.65, down ? s * 0.1 : s * 0.9);
        path.lineTo(s * 0.35, down ? s * 0.1 : s * 0.9);
        path.lineTo(s * 0.35, base);
        path.lineTo(s * 0.1, base);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case 'g':
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(s * 0.38, s * 0.38, s * 0.24, s * 0.24));
        break;
    case 'l':
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.15, s * 0.1, s * 0.7, s * 0.8));
        p.setPen(QPen(c, 2));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(s * 0.28, s * (0.3 + 0.2 * i)), QPointF(s * 0.72, s * (0.3 + 0.2 * i)));
        break;
    case 'x':
        p.setPen(QPen(c, 3));
        p.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
        break;
    default:
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
}

QPixmap Paint(char shape, const QColor& colour, int size, int variant)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    PaintGlyph(p, shape, colour, size, variant);
    return pixmap;
}

} // namespace

QPixmap CommandPicture(std::uint32_t command)
{
    for (const Glyph& g : kGlyphs) {
        if (g.command == command)
            return Paint(g.shape, QColor::fromRgb(g.colour), 18, command == 44 ? 1 : 0);
    }
    for (const ToolbarResource& bar : ProgramToolbars()) {
        if (bar.PictureOf(command) >= 0)
            return Paint('q', QColor::fromRgb(0x5070a0), 18, 0);
    }
    return {};
}

QPixmap ToolbarPicture(int toolbarId, int index)
{
    const ToolbarResource* bar = FindToolbar(toolbarId);
    if (!bar || index < 0)
        return {};
    int n = 0;
    for (const std::uint32_t c : bar->commands) {
        if (c == 0)
            continue;
        if (n++ == index)
            return CommandPicture(c);
    }
    return {};
}

QPixmap BackgroundPicture(const QColor& workspace, const QColor& highlight)
{
    QPixmap pixmap(794, 520);
    pixmap.fill(workspace);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A faint board: a chain of devices joined by their scan path.
    p.setPen(QPen(highlight, 6));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        const QRectF chip(90 + i * 170, 190, 110, 110);
        p.drawRoundedRect(chip, 10, 10);
        for (int k = 0; k < 4; ++k) {
            p.drawLine(QPointF(chip.left() + 18 + k * 25, chip.top()), QPointF(chip.left() + 18 + k * 25, chip.top() - 30));
            p.drawLine(QPointF(chip.left() + 18 + k * 25, chip.bottom()),
                       QPointF(chip.left() + 18 + k * 25, chip.bottom() + 30));
        }
        if (i < 3)
            p.drawLine(QPointF(chip.right(), chip.center().y()), QPointF(chip.right() + 60, chip.center().y()));
    }
    return pixmap;
}

QPixmap ContextMenuPicture(int index)
{
    static const char shapes[13] = {'a', 'a', 'x', 'g', 'c', 'd', 'f', 's', 'l', 'q', 'p', 'g', 'c'};
    static const QRgb colours[13] = {0x2040c0, 0x2040c0, 0xc02020, 0x606060, 0x20a040, 0xffffff, 0xe0b040,
                                     0x3060c0, 0x2060a0, 0x3070d0, 0x606060, 0x8040a0, 0xc03030};
    if (index < 0 || index >= 13)
        return {};
    return Paint(shapes[index], QColor::fromRgb(colours[index]), 16, index);
}

} // namespace widgets
