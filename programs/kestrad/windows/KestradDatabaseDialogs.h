#pragma once

#include "programs/tarkon/dialogs/selectdevice/windows/DatabaseDeviceDialog.h"

namespace kestrad {

// Tarkon's "Add/Remove Device(s) in Database List" over Kestrad's model,
// its Add and Edit opening Kestrad's Custom Device Information dialog.
const dialogwindows::DatabaseDeviceVariant& DatabaseDeviceForm();

} // namespace kestrad
