#pragma once

#include "programs/tarkon/dialogs/selectdevice/SelectDeviceModel.h"

namespace kestrad {

// Kestrad's Select Device dialog: Tarkon's, with every family whatever the
// cable, no fallback from an unknown family, "Generic JTAG Device" for an
// empty one, "is not Valid!" throughout, no package for an ISC device and
// the chosen package's adapters shown; the ATDI and advanced security
// access modes are not offered in its device information.
const dialogs::SelectDeviceVariant& SelectDeviceRules();

// Kestrad's flash Select Device dialog: Tarkon's, but a stored device is
// found by its name whatever the vendor given, and that vendor is kept when
// no device has the name.
const dialogs::SelectDeviceVariant& SelectFlashRules();

} // namespace kestrad
