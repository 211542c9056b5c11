#pragma once

#include <QPixmap>

#include "cable/CableSetupModel.h"

namespace widgets {
class CMultiColumnCombo;
}

namespace cablewindows {

// A model's choice box into its combo: the entries (refilled when they
// differ), the selection and the field's text.
void ShowChoiceBox(widgets::CMultiColumnCombo& combo, const cablelink::ChoiceBox& box);

// The download cable drawn in the signal grid's corner (32 x 32).
QPixmap CablePicture(qreal ratio = 0);

} // namespace cablewindows
