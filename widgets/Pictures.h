#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <functional>

#include "widgets/models/MenuModel.h"

class QPainter;

// The suite's own pictures, painted rather than loaded, at the screen's
// device pixel ratio so that they stay sharp on a scaled screen: the command
// glyphs of the menus and tool bars, the built-in background (bitmap 245)
// and the context-menu strip (bitmap 342, 13 pictures of 16 x 16).
namespace widgets {

// The application's device pixel ratio; 1 without a screen.
qreal PictureRatio();
// A picture of w x h device-independent pixels that `paint` draws in those
// coordinates, made of w x h times the ratio (0: the application's) pixels.
QPixmap PaintPicture(int w, int h, const std::function<void(QPainter&)>& paint, qreal ratio = 0);
// An icon that paints itself at whatever size and ratio a menu, tool bar or
// window frame asks of it; `paint` draws in w x h coordinates.
QIcon PaintedIcon(int w, int h, std::function<void(QPainter&)> paint);
// A program's own picture for its windows: the same painting, offered to the
// desktop at each of these sizes, so that the frame, the task bar and the
// window switcher each get sharp pixels rather than a small picture scaled up.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
QIcon ProgramWindowIcon(int w, int h, std::function<void(QPainter&)> paint);

// A command's glyph, size x size, as a picture and as an icon; null for none.
QPixmap GlyphPicture(const Glyph& glyph, int size = 18, qreal ratio = 0);
QIcon GlyphIcon(const Glyph& glyph, int size = 18);
// Bitmap 245 with its light grey drawn in workspace and its white in
// highlight, as the background's colour map asks.
QPixmap BackgroundPicture(const QColor& workspace, const QColor& highlight);
// Picture index (0-12) of bitmap 342.
QPixmap ContextMenuPicture(int index);

inline QColor FromColorRef(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
inline std::uint32_t ToColorRef(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

} // namespace widgets
