#pragma once

#include <QIcon>
#include <QPixmap>

// The station's own pictures, painted at the screen's device pixel ratio:
// the program's icon and the board picture of the "Details" buttons.
namespace fleet {

QIcon FleetIcon();
// The circuit board of a "Details" button, 40 x 28: as it stands, pressed
// (moved down and right) or disabled (grey).
enum class BoardLook { Normal, Pressed, Disabled };
QPixmap BoardPicture(BoardLook look, qreal ratio = 0);

} // namespace fleet
