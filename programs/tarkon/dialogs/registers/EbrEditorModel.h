#pragma once

#include <functional>
#include <string>

#include "programs/tarkon/dialogs/registers/RegisterEditors.h"

class DeviceInfo;

namespace dialogs {

// "EBR (Embedded Block RAM) Editor" without its window: the blocks of a
// device's embedded block RAM, one at a time in a grid of 145 columns
// (column 0 and a layout's special columns hold no data), read from and
// written into a data file, exported to and imported from memory images.
// The contents live in the device record of the program's database.
class CEBREditorModel {
public:
    CEBREditorModel(tarkon::ShellContext& context, widgets::BitGridModel& grid);

    std::string m_strDataFile, m_strSaveFile;
    int m_nMode = 0; // 0 edit, 1 view only
    std::string m_strDeviceName;
    std::string m_strEbrName = "EBR0";

    RegisterForm form;
    ChoiceBox ebrNames; // the block list (control 992)

    void OnInitDialog();
    void OnBrowse(const std::string& path);
    void OnRead();
    // The block list's new selection (-1: none).
    void OnSelchangeEbrName(int index);
    // Write and "&Overwrite"; the dialog stays open.
    void OnOK();
    void OnSaveAs(const std::string& path);
    // "Save &EBR Only...": the image of every block; choose gives the
    // target (empty: cancelled) once the blocks are walked.
    void SaveEbrOnly(const std::function<std::string()>& choose);
    // "&Import": a memory image into the last block; choose gives the file.
    void OnImport(const std::function<std::string()>& choose);
    void OnGridClick(int column, int row);

    void LayoutGrid();
    int ShowBlock(DeviceInfo* device);
    int CollectBlock(DeviceInfo* device);
    std::string SaveAsFilter() const;

private:
    DeviceInfo* ComboDevice() const;
    // The combo's device when it has EBR blocks (its lengths the database's
    // again); null after the message, with the combo emptied.
    DeviceInfo* EbrDevice();
    void IdentifyDevice();
    int BlockIndex(const DeviceInfo& device) const;
    bool Special(int column) const;
    void FillBlockNames(const DeviceInfo& device);

    tarkon::ShellContext& m_context;
    widgets::BitGridModel& m_grid;
    bool m_tavrin = false; // the layout the grid was laid out for
};

} // namespace dialogs
