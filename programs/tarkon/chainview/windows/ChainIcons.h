#pragma once

#include <QPixmap>

namespace chainwindows {

// The chain grid's row and cell pictures, by image index: 0 device (icon
// 209), 1 chain mark (210), 2 PASS (457), 3 FAIL (459), 4 DONE (512), 5 flash
// programmer (733), 6 status reset by the connection monitor (1045). Painted,
// 16 x 16 or 32 x 32 at the screen's device pixel ratio; null for any other
// index.
QPixmap GridPicture(int image, int size = 16);

// The device tree's pictures: 0 chain, 1 device, 2 flash programmer, 3 file,
// 4 operation, 5 options.
QPixmap TreePicture(int image);

} // namespace chainwindows
