#pragma once

#include <QIcon>
#include <QPixmap>

// The driver tools' own pictures, painted at the screen's device pixel
// ratio: the two programs' icons and the installer's banner picture.
namespace drivertools {

QIcon PortToolIcon();
QIcon DriverInstallerIcon();
// The picture at the installer's top left, 64 x 64.
QPixmap DriverInstallerPicture(qreal ratio = 0);

} // namespace drivertools
