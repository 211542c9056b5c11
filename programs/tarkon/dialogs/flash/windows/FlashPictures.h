#pragma once

#include <QIcon>
#include <QPixmap>

#include "widgets/DialogParts.h"

class QPainter;
class QRect;
class QWidget;

// The pictures of the flash set-up forms, painted: the flash's logic symbol,
// the connection grid's corner, the application notes of the FPGA loaders
// and the flash device's picture button.
namespace dialogwindows {

// The logic symbol of the flash the hardware page wires: its SPI pins (D, C,
// S#, Q) or its parallel ones (CE#, OE#, WE#, RY/BY# beside the buses).
QPixmap FlashLogicSymbol(bool parallel, qreal ratio = 0);
// The picture in the connection grid's corner (32 x 32): the cable's pins,
// down the rows, wired to the flash's signals, along the columns. Drawn 12
// units in from the corner's top left, clipped to it.
void PaintGridCorner(QPainter& p, const QRect& corner);
// The application note a loader's picture opens: the loader between the
// cable and its flash. Halvek: the 22V10A's SPI loader; otherwise an FPGA's
// SPI or parallel flash programmer.
enum class LoaderNote { Halvek22V10A, SpiFlashProgrammer, ParallelFlashProgrammer };
QPixmap LoaderNotePicture(LoaderNote note, qreal ratio = 0);
// The flash device's picture button beside its name: made hidden, it does
// nothing.
widgets::CDblClkButton* FlashPictureButton(QWidget* parent);

} // namespace dialogwindows
