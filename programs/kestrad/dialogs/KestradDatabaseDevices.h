#pragma once

#include <string>
#include <vector>

#include "programs/tarkon/dialogs/selectdevice/DatabaseDeviceModel.h"
#include "programs/tarkon/shell/ShellContext.h"

namespace kestrad {

// Kestrad's "Add/Remove Device(s) in Database List" without its window:
// Tarkon's dialog over plain custom devices only (JTAG or ZEV). The custom
// device list holds what this run added: "Custom.xdf" in the working folder
// is not read into it. OK checks the chosen family, device and package and
// puts the list into the device database in place of its "Custom" family;
// the file, which Tarkon's custom devices share, keeps the devices it holds
// and takes this run's changes: the list's devices in place of those of
// their identity, and a device removed here only after a question that
// names it. An OK with nothing changed writes nothing.
class DatabaseDeviceModel : public dialogs::DatabaseDeviceModel {
public:
    using dialogs::DatabaseDeviceModel::DatabaseDeviceModel;

    static constexpr const char* kListVersion = "7.4";

    // "Custom.xdf" in the working folder, whatever file the start-up reads.
    std::string CustomFilePath() const;

    void OnInitDialog() override;
    void OnSelchangeFamily() override;
    void OnAdd() override;
    // The chosen device edited: the record it names is changed, also when
    // the editor changed its name, ID or interface.
    void OnEdit() override;
    void OnRemove() override;
    bool OnOK() override;

private:
    // This run's changes (the list, the devices removed) into the file;
    // false when the dialog stays (said).
    bool WriteChanges(const std::string& path, const DeviceList* list,
                      const std::vector<tarkon::ShellContext::RemovedCustomDevice>& removed);
    // The record into the device and its last package (made when it has
    // none).
    void Store(DeviceInfo& device);
    bool FillDevices(const FamilyList& family, const char* missing);
};

} // namespace kestrad
