#pragma once

#include <QPixmap>

namespace generatorwindows {

// The I/O vector editor's legend: each cell letter with its polarity and
// state; X explained as the BSDL default or as leave alone.
QPixmap VectorLegend(bool xIsDefault, qreal ratio = 0);

} // namespace generatorwindows
