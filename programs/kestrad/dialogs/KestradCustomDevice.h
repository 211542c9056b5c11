#pragma once

#include "programs/tarkon/dialogs/selectdevice/DeviceEditorModels.h"

namespace kestrad {

// Kestrad's Custom Device Information dialog: Tarkon's, opening without a
// window icon of its own, and reading BSDL items through Kestrad's reader
// (whose failures come back as message texts).
const dialogs::CustomDeviceVariant& CustomDevice();

} // namespace kestrad
