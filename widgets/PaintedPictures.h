#pragma once

#include <QColor>
#include <QPixmap>

namespace widgets {

// The pictures of the text view's margin, 16 by 16 at the screen's pixel
// ratio, by their place in the strip: 0 the breakpoint's yellow arrow, 1 a
// red disc with a yellow bar, 2 to 11 cyan discs with the digits 1, 1 and
// 2 to 9, 12 the disc with 0, 13 a plain disc.
QPixmap MarginPicture(int index, qreal devicePixelRatio);

// The mouse cursor over the text view's margin, where a click selects whole
// lines: an arrow pointing up and to the right, 32 by 32 with its tip at
// kMarginCursorHotX, kMarginCursorHotY.
inline constexpr int kMarginCursorHotX = 20, kMarginCursorHotY = 1;
QPixmap MarginCursorPicture(qreal devicePixelRatio);

// The strip of a digit display: twelve equal pictures side by side, the
// digits 0 to 9, a blank and a minus sign, lit segments on a dark face;
// each digitWidth x digitHeight device-independent pixels.
QPixmap DigitStrip(int digitWidth, int digitHeight, qreal devicePixelRatio);
// The same in other colours: the lit and unlit segments and the face.
QPixmap DigitStrip(int digitWidth, int digitHeight, qreal devicePixelRatio, const QColor& lit, const QColor& unlit,
                   const QColor& face);

} // namespace widgets
