#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfFPGADevice.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderCpld.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderSheet.h"

class DeviceInfo;
class DeviceList;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The controls of the configuration data page, by their template ids.
enum ConfigPageControl : int {
    kCfBrowse = 871,
    kCfDataFile = 872,
    kCfSecondFile = 873,
    kCfMerge = 952,
    kCfIntelligent = 1062,
    kCfCombine = 1063,
};

// One item of the merge list: the file it shows and the chain entry the
// user set for it (none: the file alone). Entries move and go with their
// items.
struct BitstreamItem {
    std::string file;
    std::optional<CLocalFPGAChain> entry;
};

// The merge list's items and their entries.
class BitstreamList {
public:
    const std::vector<BitstreamItem>& Items() const { return m_items; }
    void Add(const std::string& file);
    void Delete(int i);
    void MoveUp(int i);
    void MoveDown(int i);
    void Clear() { m_items.clear(); }
    // The item's text as typed in its editor.
    void SetText(int i, const std::string& file);
    // The entry dialog's answer for item i: index text ("N/A" is -99),
    // device name and file.
    void SetEntry(int i, const std::string& indexText, const std::string& name, const std::string& file);
    // What the entry dialog shows for item i: index text, name, file.
    void EntryShown(int i, std::string& indexText, std::string& name, std::string& file) const;

private:
    std::vector<BitstreamItem> m_items;
};

// The device of a bitstream's device name: by code name, by part-order
// number, then by the name cut before its last '-'; null when none.
DeviceInfo* FindBitstreamDevice(const DeviceList& database, const std::string& name);

// "Configuration Data Setup": the FPGA's configuration data file, or the
// bitstreams merged into one PROM hex file; SaveSetting writes the file and
// the local FPGA chain into the page's FPGA device record.
class ConfigPageModel {
public:
    ConfigPageModel(tarkon::ShellContext& context, FpgaLoaderRequests& requests, FpgaLoaderState& state,
                    std::unique_ptr<XcfFPGADevice>& record);

    std::string m_strDataFile;
    bool m_bIntelligentMerge = true;
    bool m_bMerged = false;
    BitstreamList list;

    DialogControl& operator[](int id) { return m_controls[id]; }
    const std::map<int, DialogControl>& Controls() const { return m_controls; }

    void OnInitDialog();
    void OnEditText(int id, const std::string& text);
    void OnBrowse();
    // The second flash device's bitstream field shows with two flashes.
    void OnShowPage();
    void OnMerge();
    // 0 saved, -100 the page must be corrected (quiet: no message, no merge);
    // without a record the page makes one.
    int SaveSetting(bool interactive);

private:
    void Box(const std::string& text);
    bool Ask(const std::string& text);

    tarkon::ShellContext& m_context;
    FpgaLoaderRequests& m_requests;
    FpgaLoaderState& m_state;
    std::unique_ptr<XcfFPGADevice>& m_pFPGADevice;
    std::map<int, DialogControl> m_controls;
};

} // namespace dialogs
