#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/flash/FpgaLoaderCpld.h"
#include "programs/tarkon/dialogs/flash/SelectAddress.h"
#include "widgets/models/EditTreeModel.h"

class DeviceInfo;
class FamilyList;
class XcfChainDev;
class XcfFlashChain;
class XcfFlashDevice;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The popup menus the multiple flash programmer opens at the mouse: a bold
// caption that cannot be chosen (none when empty) and the items; the index
// chosen, none when the menu was dismissed.
class MultiFlashMenus {
public:
    virtual ~MultiFlashMenus() = default;
    virtual std::optional<int> PopupMenu(const std::string& caption, const std::vector<std::string>& items) = 0;
};

// The texts of the tree the dialog builds.
inline constexpr const char* kMfRoot = "The Flash Programmer";
inline constexpr const char* kMfDeviceGroup = "FPGA or CPLD Device";
inline constexpr const char* kMfNewDevice = "New Device...";
inline constexpr const char* kMfFlashGroup = "Flash Devices (Maximum 8)";
inline constexpr const char* kMfNewFlash = "New Flash Device...";
inline constexpr const char* kMfDataFile = "Data File:";
inline constexpr const char* kMfOperation = "Operation:";
inline constexpr const char* kMfRefresh = "Refresh via PROGRAMN at the end of the Programming Sequence";
inline constexpr const char* kMfErase = "Erase Parts on Programming Error";

// "The multiple Flash Programmer" without its window: one FPGA or CPLD
// device that loads a chain of up to eight flash memories, each with its
// data file, operation and address range, all in one tree. The dialog
// works on a copy of the chain device; OK writes the loader (its CPLD
// device, its flash chain, its options) and the pseudo-device's own fields
// into it.
class MultiFlashProgrammer {
public:
    MultiFlashProgrammer(tarkon::ShellContext& context, widgets::EditTreeModel& tree, FpgaLoaderRequests& requests,
                         AddressRequests& addresses, MultiFlashMenus& menus);
    ~MultiFlashProgrammer();

    // The chain device being set up (the opener's copy).
    XcfChainDev* m_pChainDev = nullptr;

    // The FPGA or CPLD device's entry.
    std::string m_strDevice, m_strFamily, m_strPackage, m_strPON, m_strFPGADataFile, m_strBSDLFile;
    std::string m_strOperation = "Bypass";
    std::string m_strChecksum;
    // The flash entry handled last.
    std::string m_strFlashDevice, m_strFlashFamily, m_strFlashVendor, m_strFlashOperation, m_strFlashDataFile;
    std::uint32_t m_nStartAddress = 0, m_nEndAddress = 0;
    int m_nDeviceSize = 0;
    std::uint64_t m_nDataSize = 0;
    std::uint64_t m_nSectorSize = 0;

    // The tree built and filled from the chain device.
    void OnInitDialog();
    void BuildTree();
    // A notice of the tree, on its selected item.
    void OnNotify(int code);
    // True: the set-up passed its checks and is in the chain device.
    bool OnOK();
    // The FPGA or CPLD entry stored quietly; the dialog then ends with kSheetBack.
    void OnBack();

    // The FPGA or CPLD device's entry.
    void OnSelectFPGADevice();
    void OnBrowseFPGADataFile();
    void OnDefaultFPGADataFile();
    void OnSelectFPGAOperation();
    void ShowFPGADevice();
    // 0 stored, -1 refused.
    int ApplyFPGADevice(bool report);

    // The flash entries.
    void OnAddFlashDevice();
    void OnSelectFlashDevice();
    void OnBrowseFlashDataFile();
    void OnSelectFlashOperation();
    void OnSelectStartAddress();
    void OnSelectEndAddress();
    void ShowFlashDevice(XcfFlashDevice& device);
    // 0 stored in the current flash device, -1 or -100 refused.
    int ApplyFlashDevice(widgets::TreeItem entry, bool report);
    // The entry's 1-based place among the flash entries; 0 for none.
    int GetFlashDeviceIndex(widgets::TreeItem entry) const;

    // The text after the first ':' (or the whole text), trimmed; empty for
    // a placeholder.
    static std::string GetItemValue(const std::string& text);

private:
    struct Entry {
        widgets::TreeItem entry = 0, descriptions = 0, dataFile = 0, operation = 0, options = 0;
        widgets::TreeItem vendor = 0, package = 0, pon = 0, size = 0, fileSize = 0, start = 0, end = 0;
    };
    // The entry's items, its lines made where missing.
    Entry EntryOf(widgets::TreeItem entry);
    widgets::TreeItem AddFlashEntry(widgets::TreeItem group);
    widgets::TreeItem Insert(const std::string& text, widgets::TreeItem parent, int image);
    std::string Value(widgets::TreeItem item) const;
    std::string Text(widgets::TreeItem item) const;
    void SetText(widgets::TreeItem item, const std::string& text);
    // The FPGA or CPLD group's device, data file and operation items and
    // the device's two description lines (made where missing).
    struct DeviceItems {
        widgets::TreeItem device = 0, dataFile = 0, operation = 0, package = 0, description = 0;
    };
    DeviceItems FpgaItems();
    DeviceItems FpgaItemsOf(widgets::TreeItem device);
    // The entry's start and end lines and the address step of device.
    void SetAddressLines(const Entry& e, const DeviceInfo& device);
    std::uint64_t AddressStep(const DeviceInfo& device) const;
    void ShowFirstOperation(const Entry& e, const std::string& family);
    std::optional<std::uint64_t> Measure(const std::string& path, std::uint32_t* start = nullptr) const;
    // The size line's data size, or the entry's file measured when the line
    // has none; none when that file cannot be read.
    std::optional<std::uint64_t> EntryDataSize(const Entry& e);
    std::string SizeLine(int code) const;
    // A database file of the device (INI, soft-IP or JDF) by the CPLD
    // page's own search; empty when none is named or found.
    std::string DatabaseFile(const std::string& device, const std::string& package);
    void Refuse(bool report, const std::string& text, widgets::TreeItem item);
    DeviceInfo* Device(const std::string& codeName) const;
    FamilyList* Family(const std::string& name) const;
    std::unique_ptr<CpldPageModel> CpldHelper();
    void RewriteChainDevice();

    tarkon::ShellContext& m_context;
    widgets::EditTreeModel& m_tree;
    FpgaLoaderRequests& m_requests;
    AddressRequests& m_addresses;
    MultiFlashMenus& m_menus;
    std::unique_ptr<XcfChainDev> m_pCPLDDevice;
    std::unique_ptr<XcfFlashDevice> m_pFlashDevice;
    std::unique_ptr<XcfFlashChain> m_pFlashChain;
    FpgaLoaderState m_helperState;
};

} // namespace dialogs
