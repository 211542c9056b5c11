/*
 * Paints pictures and icons with QPainter instead of loading them. PaintGlyph draws a shape chosen
 * by a letter inside a square of a given side. The glyph functions hand it either to PaintPicture,
 * which paints once into a pixmap, or to PaintedIcon, whose engine keeps the painting function and
 * runs it when Qt asks for a size. The pixmap path may therefore borrow its caller's variables,
 * while the icon path must own what it uses.
 */
#include "widgets/Pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <map>
#include <tuple>

namespace widgets {

namespace {

// Positions are fractions of the side s, so one set of numbers serves large and small pictures.
// The pen and brush set here are the default, a darker outline around a fill of c, and several
// cases replace them. A letter with no case draws nothing.
void PaintGlyph(QPainter& p, char shape, const QColor& c, qreal s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dark = c.darker(180);
    p.setPen(QPen(dark, 1));
    p.setBrush(c);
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
    case 'u':
    case 'v': {
        QPainterPath path;
        // Both arrows are one outline mirrored top to bottom: 'v' has its tip at 0.9 and its base
        // at 0.45, 'u' at 0.1 and 0.55.
        const bool down = shape == 'v';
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
        p.setPen(QPen(c, s / 9));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(s * 0.28, s * (0.3 + 0.2 * i)), QPointF(s * 0.72, s * (0.3 + 0.2 * i)));
        break;
    case 'x':
        p.setPen(QPen(c, s / 6));
        p.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
        break;
    case 'q':
    case 'i': {
        // Help on the pointed-at item, or what the program is.
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(shape == 'i');
        // QFont takes only pixel sizes above zero, hence the floor of 1; a side of 18 gives 10.
        f.setPixelSize(std::max(1, static_cast<int>(s * 0.6)));
        p.setFont(f);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, shape == 'q' ? QStringLiteral("?") : QStringLiteral("i"));
        break;
    }
    case 'b': {
        // A book: help pages, a tutorial, a manual.
        p.drawRect(QRectF(s * 0.18, s * 0.12, s * 0.64, s * 0.76));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.3, s * 0.12, s * 0.52, s * 0.68));
        p.setPen(QPen(dark, std::max<qreal>(1, s / 18)));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(s * 0.4, s * (0.3 + 0.14 * i)), QPointF(s * 0.72, s * (0.3 + 0.14 * i)));
        break;
    }
    case 'k': {
        // A tick: a check that passes.
        p.setPen(QPen(c, s / 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A path is filled even when it is left open, so without NoBrush the tick could become a
        // solid triangle.
        p.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(s * 0.15, s * 0.55);
        tick.lineTo(s * 0.4, s * 0.8);
        tick.lineTo(s * 0.85, s * 0.22);
        p.drawPath(tick);
        break;
    }
    case 'm':
        // An envelope: a message to the support desk.
        p.drawRect(QRectF(s * 0.1, s * 0.25, s * 0.8, s * 0.5));
        p.drawLine(QPointF(s * 0.1, s * 0.25), QPointF(s * 0.5, s * 0.55));
        p.drawLine(QPointF(s * 0.9, s * 0.25), QPointF(s * 0.5, s * 0.55));
        break;
    case 'w': {
        // A framed picture: the background, a window brought back.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.1, s * 0.15, s * 0.8, s * 0.7));
        p.setBrush(c);
        QPainterPath hill;
        hill.moveTo(s * 0.1, s * 0.85);
        hill.lineTo(s * 0.4, s * 0.45);
        hill.lineTo(s * 0.6, s * 0.65);
        hill.lineTo(s * 0.72, s * 0.55);
        hill.lineTo(s * 0.9, s * 0.85);
        hill.closeSubpath();
        p.drawPath(hill);
        p.drawEllipse(QRectF(s * 0.62, s * 0.24, s * 0.14, s * 0.14));
        break;
    }
    case 'e': {
        // A pencil over a line: an editor.
        QPainterPath pencil;
        pencil.moveTo(s * 0.2, s * 0.8);
        pencil.lineTo(s * 0.25, s * 0.6);
        pencil.lineTo(s * 0.7, s * 0.15);
        pencil.lineTo(s * 0.85, s * 0.3);
        pencil.lineTo(s * 0.4, s * 0.75);
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.drawLine(QPointF(s * 0.1, s * 0.9), QPointF(s * 0.9, s * 0.9));
        break;
    }
    case 'h': {
        // Memory cells: a hex editor, a memory's contents.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.1, s * 0.15, s * 0.8, s * 0.7));
        p.setBrush(c);
        // Fills the squares where row plus column is even, five of the nine, as a checkerboard.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                if ((row + col) % 2 == 0)
                    p.drawRect(QRectF(s * (0.18 + 0.22 * col), s * (0.22 + 0.2 * row), s * 0.18, s * 0.14));
        break;
    }
    case 'y': {
        // A play triangle: a player runs a file.
        QPainterPath play;
        play.moveTo(s * 0.25, s * 0.15);
        play.lineTo(s * 0.85, s * 0.5);
        play.lineTo(s * 0.25, s * 0.85);
        play.closeSubpath();
        p.drawPath(play);
        break;
    }
    case 't': {
        // Stairs: a stepper goes a statement at a time.
        QPainterPath steps;
        steps.moveTo(s * 0.1, s * 0.9);
        steps.lineTo(s * 0.1, s * 0.7);
        steps.lineTo(s * 0.35, s * 0.7);
        steps.lineTo(s * 0.35, s * 0.45);
        steps.lineTo(s * 0.6, s * 0.45);
        steps.lineTo(s * 0.6, s * 0.2);
        steps.lineTo(s * 0.9, s * 0.2);
        steps.lineTo(s * 0.9, s * 0.9);
        steps.closeSubpath();
        p.drawPath(steps);
        break;
    }
    case 'o':
        // Boards side by side: several boards at once.
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 2; ++k)
                p.drawRect(QRectF(s * (0.1 + 0.42 * i), s * (0.12 + 0.42 * k), s * 0.36, s * 0.34));
        break;
    case 'z':
        // A cylinder: the device database.
        p.drawRect(QRectF(s * 0.2, s * 0.25, s * 0.6, s * 0.55));
        p.drawEllipse(QRectF(s * 0.2, s * 0.68, s * 0.6, s * 0.22));
        // This borderless rectangle hides the upper half of the lower ellipse. It is inset by 1 on
        // both sides to leave the side lines, and the lid has to follow it, to lie over the top of
        // the body.
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(s * 0.2 + 1, s * 0.3, s * 0.6 - 2, s * 0.5));
        p.setPen(QPen(dark, 1));
        p.setBrush(c.lighter(130));
        p.drawEllipse(QRectF(s * 0.2, s * 0.14, s * 0.6, s * 0.22));
        break;
    case 'r': {
        // A bent arrow to the right: do again what was undone.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, s / 8, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this is the upper half, with its right end where the head is then drawn.
        p.drawArc(QRectF(s * 0.15, s * 0.3, s * 0.6, s * 0.6), 0 * 16, 180 * 16);
        p.setPen(QPen(dark, 1));
        p.setBrush(c);
        QPainterPath head;
        head.moveTo(s * 0.6, s * 0.55);
        head.lineTo(s * 0.9, s * 0.55);
        head.lineTo(s * 0.75, s * 0.8);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    case 'n':
    case 'N': {
        // An arrow to a marked line below (next) or above (previous).
        const bool next = shape == 'n';
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.12, next ? s * 0.72 : s * 0.1, s * 0.76, s * 0.18));
        p.setBrush(c);
        QPainterPath arrow;
        // The arrow stops 0.04 of the side short of the bar, whose near edge is at 0.72 for 'n'
        // and at 0.28 for 'N'.
        const qreal tip = next ? s * 0.68 : s * 0.32;
        const qreal base = next ? s * 0.45 : s * 0.55;
        const qreal tail = next ? s * 0.08 : s * 0.92;
        arrow.moveTo(s * 0.5, tip);
        arrow.lineTo(s * 0.75, base);
        arrow.lineTo(s * 0.6, base);
        arrow.lineTo(s * 0.6, tail);
        arrow.lineTo(s * 0.4, tail);
        arrow.lineTo(s * 0.4, base);
        arrow.lineTo(s * 0.25, base);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case '=':
        // Two sheets side by side: a comparison.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.08, s * 0.12, s * 0.38, s * 0.76));
        p.drawRect(QRectF(s * 0.54, s * 0.12, s * 0.38, s * 0.76));
        p.setPen(QPen(c, std::max<qreal>(1, s / 12)));
        for (int i = 0; i < 3; ++i) {
            const qreal y = s * (0.3 + 0.18 * i);
            p.drawLine(QPointF(s * 0.14, y), QPointF(s * 0.4, y));
            p.drawLine(QPointF(s * 0.6, y), QPointF(s * 0.86, y));
        }
        break;
    default:
        break;
    }
}

// Paints at the size and ratio each request asks, so a menu, a tool bar and
// a window frame each get sharp pixels; disabled pictures are the style's.
class PaintedIconEngine : public QIconEngine {
public:
    // Without a list of sizes the icon offers just its base size. The base is also the coordinate
    // space in which paint draws, whatever size is asked later.
    PaintedIconEngine(QSize base, std::function<void(QPainter&)> paint, QList<QSize> sizes = {})
        : m_base(base), m_paint(std::move(paint)), m_sizes(sizes.isEmpty() ? QList<QSize>{base} : std::move(sizes))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rect is in device-independent units while scaledPixmap takes device pixels: 18 by 18
        // at ratio 1.5 is painted as 27 by 27. A painter without a device counts as ratio 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state, ratio));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // The size asked is in device pixels, as the icon asks it.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // An empty base or a scale of zero would mean a division by zero in the scaling below;
        // such requests get a null pixmap.
        if (size.isEmpty() || m_base.isEmpty() || scale <= 0)
            return {};
        const auto key = std::make_tuple(size.width(), size.height(), static_cast<int>(mode));
        if (const auto it = m_cache.find(key); it != m_cache.end())
            return it->second;
        QPixmap picture(size);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        {
            // The painter must end before the picture is handed to the style or copied, hence the
            // inner block.
            QPainter p(&picture);
            // Maps base units to the picture's own units; the painter applies the ratio itself. A
            // base of 16 drawn to 96 pixels at scale 2 is enlarged 3 times here. Width and height
            // are scaled separately, so another aspect ratio stretches the painting.
            p.scale(size.width() / scale / m_base.width(), size.height() / scale / m_base.height());
            m_paint(p);
        }
        // With no application object to take a style from, the picture stays as painted.
        if (mode == QIcon::Disabled && QApplication::instance()) {
            QStyleOption option;
            picture = QApplication::style()->generatedIconPixmap(QIcon::Disabled, picture, &option);
        }
        m_cache[key] = picture;
        return picture;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }
    // The clone gets its own copy of the painting function and starts with an empty cache, so its
    // pictures are painted again.
    QIconEngine* clone() const override { return new PaintedIconEngine(m_base, m_paint, m_sizes); }

private:
    QSize m_base;
    // Called when a picture is not in the cache, possibly long after the icon was made, so it must
    // not refer to locals of the code that made it.
    std::function<void(QPainter&)> m_paint;
    // What a window frame or a desktop is offered; any other size is painted too.
    QList<QSize> m_sizes;
    // Holds finished pictures, the disabled ones as the style left them. Entries stay until the
    // engine is destroyed.
    std::map<std::tuple<int, int, int>, QPixmap> m_cache;
};

} // namespace

qreal PictureRatio()
{
    // The cast gives null both with no application and with a plain QCoreApplication, and qApp is
    // used only after it succeeds.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qApp->devicePixelRatio() : 1.0;
}

QPixmap PaintPicture(int w, int h, const std::function<void(QPainter&)>& paint, qreal ratio)
{
    if (ratio <= 0)
        ratio = PictureRatio();
    QPixmap pixmap((QSizeF(w, h) * ratio).toSize());
    // Set before the painter begins, so that paint draws in w by h units and not in pixels.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paint(p);
    return pixmap;
}

// QIcon takes ownership of the engine, so it is not deleted here.
QIcon PaintedIcon(int w, int h, std::function<void(QPainter&)> paint)
{
    return QIcon(new PaintedIconEngine(QSize(w, h), std::move(paint)));
}

QIcon ProgramWindowIcon(int w, int h, std::function<void(QPainter&)> paint)
{
    QList<QSize> sizes;
    for (const int side : kProgramIconSizes)
        sizes.push_back(QSize(side, side));
    // Here w and h only set the coordinates of the painting. A function that draws in 32 by 32
    // still gives a 256 by 256 picture painted at full size.
    return QIcon(new PaintedIconEngine(QSize(w, h), std::move(paint), sizes));
}

QPixmap GlyphPicture(const Glyph& glyph, int size, qreal ratio)
{
    if (!glyph.shape)
        return {};
    // fromRgb ignores the alpha bits, so a colour written as 0x2040c0 comes out opaque.
    const QColor colour = QColor::fromRgb(glyph.rgb);
    // Capturing by reference works here because PaintPicture calls the function before it returns.
    return PaintPicture(size, size, [&](QPainter& p) { PaintGlyph(p, glyph.shape, colour, size); }, ratio);
}

QIcon GlyphIcon(const Glyph& glyph, int size)
{
    if (!glyph.shape)
        return {};
    const QColor colour = QColor::fromRgb(glyph.rgb);
    // The icon can outlive both this call and the glyph, so its function takes copies.
    const char shape = glyph.shape;
    return PaintedIcon(size, size, [shape, colour, size](QPainter& p) { PaintGlyph(p, shape, colour, size); });
}

QPixmap BackgroundPicture(const QColor& workspace, const QColor& highlight)
{
    return PaintPicture(794, 520, [&](QPainter& p) {
        p.fillRect(QRect(0, 0, 794, 520), workspace);
        p.setRenderHint(QPainter::Antialiasing);
        // A faint board: a chain of devices joined by their scan path.
        p.setPen(QPen(highlight, 6));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 4; ++i) {
            // Squares of 110 at steps of 170 leave gaps of 60, which the joining lines fill: the
            // first square ends at 200 and the next starts at 260. The last ends at 710 of 794 and
            // has no line after it.
            const QRectF chip(90 + i * 170, 190, 110, 110);
            p.drawRoundedRect(chip, 10, 10);
            for (int k = 0; k < 4; ++k) {
                const qreal x = chip.left() + 18 + k * 25;
                p.drawLine(QPointF(x, chip.top()), QPointF(x, chip.top() - 30));
                p.drawLine(QPointF(x, chip.bottom()), QPointF(x, chip.bottom() + 30));
            }
            if (i < 3)
                p.drawLine(QPointF(chip.right(), chip.center().y()), QPointF(chip.right() + 60, chip.center().y()));
        }
    });
}

QPixmap ContextMenuPicture(int index)
{
    // The two tables run in parallel, one entry for each picture, and their length must match the
    // bound tested below. A letter may come twice with another colour, as 'g' does at 3 and 11.
    static const char shapes[13] = {'u', 'v', 'x', 'g', 'c', 'd', 'f', 's', 'l', 'q', 'p', 'g', 'c'};
    static const QRgb colours[13] = {0x2040c0, 0x2040c0, 0xc02020, 0x606060, 0x20a040, 0xffffff, 0xe0b040,
                                     0x3060c0, 0x2060a0, 0x3070d0, 0x606060, 0x8040a0, 0xc03030};
    if (index < 0 || index >= 13)
        return {};
    return GlyphPicture({shapes[index], colours[index]}, 16);
}

} // namespace widgets
