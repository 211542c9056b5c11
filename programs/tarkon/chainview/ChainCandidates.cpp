// The candidate lists of the grid's "Device List" column: the devices a
// flash programmer stands for, and the types a scanned device may be.
#include <optional>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "rules/FamilyRules.h"

namespace chainview {

// Returns nothing when there is no choice to offer: a row without a device, fewer than two names,
// or a double click that the rules below turn away. Each entry keeps its index in the device's own
// name list, so skipped names leave gaps, while listCount stays the full count.
std::optional<CMyListView::CandidateList> CMyListView::DeviceCandidates(int row, bool doubleClick) const
{
    XcfChainDev* device = GetRowDevice(row);
    if (!device || device->GetNameListCount() < 2)
        return std::nullopt;
    const DeviceList* db = m_context.g_pDeviceList.get();
    CandidateList list;
    list.listCount = device->GetNameListCount();
    if (IsFlashProgrammerDevice(device)) {
        if (doubleClick)
            return std::nullopt;
        const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
        const bool spi = access == "SPI Flash Programming" || access == "SSPI Flash Programming" ||
                         access == "SPI2 Flash Programming" || access == "SSPI2 Flash Programming" ||
                         access == "Dual Boot SPI Flash Programming";
        const bool parallel = access == "Parallel Flash Programming";
        list.flashProgrammer = true;
        list.title = spi        ? "SPI Flash Programmer Devices  List     "
                     : parallel ? "Parallel Flash Programmer Devices  List     "
                     : Text(device->GetName()) == "Flash Programmer" ? "Flash Programmer Devices  List     "
                                                                      : "FPGA Loader Devices  List     ";
        // An SPI or parallel programmer leaves out name 0: a list of four names gives entries 1 to
        // 3 with listCount still 4. The other two kinds start at 0.
        for (int i = spi || parallel ? 1 : 0; i < device->GetNameListCount(); ++i)
            list.names.emplace_back(i, Text(device->GetListName(i)));
        return list;
    }
    // A double click opens the list only while the device's present type belongs to a hidden
    // family; a type the database does not know, or one with a visible family, ends here.
    if (doubleClick) {
        const DeviceInfo* current = db ? db->GetDeviceWithCodeName(device->GetName()) : nullptr;
        const FamilyList* family = current ? db->GetFamily(current->GetFamily()) : nullptr;
        if (!family || !IsHidenFamily(family))
            return std::nullopt;
    }
    list.title = "Multi Match Device's ID List";
    for (int i = 0; i < device->GetNameListCount(); ++i) {
        const DeviceInfo* info = db ? db->GetDeviceWithCodeName(device->GetListName(i)) : nullptr;
        const FamilyList* family = info ? db->GetFamily(info->GetFamily()) : nullptr;
        if (family && !IsHidenFamily(family))
            list.names.emplace_back(i, Text(device->GetListName(i)));
    }
    return list;
}

// Turns the device of the row into the chosen type. With full unset, the operation and the
// selection are left alone; a name the database lacks leaves family, vendor, package and options
// as they were.
void CMyListView::ApplyCandidate(int row, const std::string& name, bool full)
{
    XcfChainDev* device = GetRowDevice(row);
    if (!device || name.empty())
        return;
    DropDeviceCaches(device);
    device->SetName(name.c_str());
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (const DeviceInfo* info = db ? db->GetDeviceWithCodeName(name.c_str()) : nullptr) {
        device->SetFamily(info->GetFamily());
        device->SetVendor(info->GetVendor());
        if (const Package* package = info->GetDevicePackage()->GetPackage(0)) {
            device->SetPackage(package->GetType());
            device->SetPON(package->GetPON());
        }
        const FamilyList* family = db->GetFamily(info->GetFamily());
        if (full && family && family->GetOperationCount() > 0)
            device->SetOperation(family->GetOperation(0));
        device->GetDeviceOption()->SetIOState(0, "HighZ");
        const std::uint32_t cells = info->GetBSCANLength();
        // One hex digit covers four boundary scan cells, rounded up: 10 cells give (10 + 3) / 4 =
        // 3 digits, so the vector is 0xFFF when the first control entry's default is 1 and 0x000
        // otherwise. front() needs an entry, hence the test for an empty list.
        if (family && cells > 0 && !family->GetListBScanControl().empty()) {
            const char digit = family->GetListBScanControl().front().DefaultValue == 1 ? 'F' : '0';
            device->GetDeviceOption()->SetIOVector(("0x" + std::string((cells + 3) / 4, digit)).c_str());
        }
    }
    // The choice changes the grid, not the file.
    const bool modified = m_document.IsModified();
    RefreshView(m_strXcfFile, m_pProject);
    if (full)
        m_rows.SelectRow(row);
    // The value read before the refresh goes back, so a project with unsaved edits still counts as
    // modified.
    m_document.SetModifiedFlag(modified);
}

} // namespace chainview
