#pragma once

#include "programs/tarkon/chainview/ChainMixing.h"

namespace chainview {

// How a device editor closed.
enum EditorResult : int { kEditorOk = 1, kEditorCancel = 2, kEditorBack = 12323 };

// The device editors of the chain window. The Device Information dialog
// opens on the fields given (empty for a new device) and leaves the user's
// entries in them.
class DeviceEditors {
public:
    virtual ~DeviceEditors() = default;
    virtual int DeviceInformationDialog(DeviceInformation& fields) = 0;

};

} // namespace chainview
