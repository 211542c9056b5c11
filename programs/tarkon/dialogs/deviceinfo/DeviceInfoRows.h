#pragma once

#include <string>
#include <utility>
#include <vector>

class DeviceList;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// Editor kinds of a device information row.
enum DeviceInfoEditor : int { kRowChoice = 0, kRowText = 1, kRowDisplay = 5 };

// One row of the Select Device dialogs' device information list.
struct DeviceInfoRow {
    std::string label;
    std::string value;
    int kind = kRowDisplay;
    std::string options; // kRowChoice: "A|B|"
};

// What a dialog fills the list for.
struct DeviceInfoRequest {
    // The dialog's copy of the database, or null for the program's.
    const DeviceList* database = nullptr;
    std::string family;
    std::string device; // code name
    // The package's programmer setting, where the dialog shows the supply
    // from it (else no supply row for a device without supply entries).
    const std::string* programmerSetting = nullptr;
    // The maximum pulse width rows of FPGA families.
    bool pulseWidthRows = true;
    // Programming-mode keywords a program offers beyond the shared ones,
    // with the entry each appends.
    std::vector<std::pair<std::string, std::string>> extraModes;
};

// The rows in their order; choiceRow is the "Program Access Modes" row that
// carries the list's choice box, -1 when the box is hidden or untouched.
struct DeviceInfoList {
    std::vector<DeviceInfoRow> rows;
    bool choiceHidden = false;
    int choiceRow = -1;
};

// The device information of the chosen family and device: "Device
// Information" = "Not Available" alone for an unknown or pseudo device.
DeviceInfoList DeviceInfoRows(tarkon::ShellContext& context, const DeviceInfoRequest& request);

} // namespace dialogs
