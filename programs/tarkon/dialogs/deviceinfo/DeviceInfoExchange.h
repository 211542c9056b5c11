#pragma once

namespace chainview {
struct DeviceInformation;
}

namespace dialogs {

class DeviceInfoModel;

// The Device Information dialog's members from the fields the chain view
// filled (empty for a new device), and back after the dialog ended: OK
// hands every member over, the option copies and the flash copy too;
// Cancel hands over what the chain view reads of a hand-off to another
// editor.
void PresetDeviceInfo(chainview::DeviceInformation& fields, DeviceInfoModel& model);
void TakeDeviceInfo(DeviceInfoModel& model, chainview::DeviceInformation& fields);

} // namespace dialogs
