#pragma once

#include <QIcon>
#include <QPixmap>

// The shell's own pictures, painted rather than loaded: the program's icon
// (8, 32 x 32), the chain tree's
// icons (9, 209, 733, 949, 951, 1142, 16 x 16), the list buttons' strip
// (bitmap 1075, four 22 x 20 pictures) and the browse button's dots
// (bitmap 972).
namespace tarkon {

// Null for an id the shell has no picture of. Painted at the screen's
// device pixel ratio.
QPixmap ShellIcon(int id);
// Icon 8 at every size a window frame, a task bar or the tray asks.
QIcon ProgramIcon();
// Picture index (0-3) of bitmap 1075: add, delete, up, down.
QPixmap ListButtonPicture(int index);
QPixmap BrowsePicture();

} // namespace tarkon
