#pragma once

#include <QColor>
#include <QPixmap>

#include <cstdint>

// The suite's own pictures, painted rather than loaded: the tool bar button
// pictures (tool bars 8, 9 and 1002), the built-in background (bitmap 245)
// and the context-menu strip (bitmap 342, 13 pictures of 16 x 16).
namespace widgets {

// Button picture number index of a tool bar, 18 x 18 (null when none).
QPixmap ToolbarPicture(int toolbarId, int index);
// The picture of a command wherever a tool bar has it (null when none).
QPixmap CommandPicture(std::uint32_t command);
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
