// The multiple flash programmer without its window.
#include "programs/tarkon/dialogs/flash/MultiFlashProgrammer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "dataconv/hex/HexReaders.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using deviceinfo::Str;
using widgets::TreeItem;
namespace img = widgets;

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Builds a message from a format holding one or two %s. With a single %s the empty default for b
// is passed and ignored. The format must not ask for a third value or for another type, since only
// two C strings are handed over.
std::string Printf(const char* format, const std::string& a, const std::string& b = {})
{
    // snprintf bounds the text to this buffer, so a long message is cut to 1023 characters plus
    // the terminator rather than running over.
    char text[1024];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

// The label must keep the name behind the first colon: GetItemValue cuts there to get the name
// back. Position 2 and name X give "Device 2: X", which reads back as "X" and can be looked up in
// the database.
std::string DeviceLabel(int position, const std::string& name)
{
    return "Device " + std::to_string(position) + ": " + name;
}

// The leading decimal number of a size line's value.
std::uint64_t LeadingNumber(const std::string& text)
{
    // Digits are added up from the left until the first other character. The value "4096 Bytes"
    // goes 4, 40, 409, 4096 and stops at the blank. An empty text, or one that starts with
    // something else, gives 0, which callers treat as "no size on the line".
    std::uint64_t n = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

// Text that ReadAddress cannot read gives 0, so a caller cannot tell an unreadable line from
// address zero. ApplyFlashDevice therefore checks the pair of addresses after reading both.
std::uint32_t HexValue(const std::string& text)
{
    return flashmath::ReadAddress(text).value_or(0);
}

// Operations a menu offers of a family, or of the "FPGA Loader" family when
// it has none; empty when the family is not in the database.
std::vector<std::string> FamilyOperations(const DeviceList* db, const std::string& family)
{
    std::vector<std::string> ops;
    const FamilyList* f = db ? db->GetFamily(family.c_str()) : nullptr;
    if (!f)
        return ops;
    // Only a family that is in the database but lists no operations falls back to the loader
    // family. An unknown family has already returned an empty list, which lets
    // OnSelectFlashOperation make its own fallback.
    if (f->GetOperationCount() == 0)
        f = db->GetFamily("FPGA Loader");
    // f is tested on each round because the fallback lookup may have found no "FPGA Loader"
    // family; the list then stays empty.
    for (int i = 0; f && i < f->GetOperationCount(); ++i)
        ops.push_back(Str(f->GetOperation(i)));
    return ops;
}

// Index 0 is the start line and index 1 the end line. EntryOf creates the lines with these texts,
// and OnBrowseFlashDataFile puts them back when a file does not fit.
const std::string kAddressPlaceholders[] = {"Starting Address:", "Ending Address:"};

} // namespace

// The context, tree, request, address and menu objects are held by reference and not owned, so
// they must outlive the programmer.
MultiFlashProgrammer::MultiFlashProgrammer(tarkon::ShellContext& context, widgets::EditTreeModel& tree,
                                           FpgaLoaderRequests& requests, AddressRequests& addresses,
                                           MultiFlashMenus& menus)
    : m_context(context), m_tree(tree), m_requests(requests), m_addresses(addresses), m_menus(menus)
{
}

// Defined here, where the chain record classes are complete types, as the unique_ptr members need
// them to be when they delete their records.
MultiFlashProgrammer::~MultiFlashProgrammer() = default;

// --- Items ------------------------------------------------------------------

std::string MultiFlashProgrammer::GetItemValue(const std::string& text)
{
    // The value is what follows the first colon, or the whole text when there is none: "Package:
    // ABC" gives "ABC" and "Device 1: X" gives "X". A path with a drive letter loses that letter
    // here, so callers that need a path read the item's full text and use this only to see whether
    // a value is set.
    const std::size_t colon = text.find(':');
    std::string value = Trimmed(colon == std::string::npos ? text : text.substr(colon + 1));
    const std::string whole = Trimmed(text);
    // An item still showing its placeholder counts as empty. The comparison uses the whole trimmed
    // text, because a placeholder without a colon would otherwise come back as if it were a real
    // device, file or operation.
    for (const char* placeholder : {kMfNewDevice, kMfDataFile, kMfOperation, kMfNewFlash, "Package:"})
        if (whole == placeholder)
            return "";
    return value;
}

// New items go last under their parent. Several lookups find items by position, so the order of
// the Insert calls decides which item is which.
TreeItem MultiFlashProgrammer::Insert(const std::string& text, TreeItem parent, int image)
{
    return m_tree.InsertItemWithImage(text, parent, widgets::kTreeLast, image);
}

std::string MultiFlashProgrammer::Text(TreeItem item) const { return m_tree.GetItemText(item); }

std::string MultiFlashProgrammer::Value(TreeItem item) const { return GetItemValue(Text(item)); }

// Item 0 means "not found" and is passed over, so callers can write to the lines of an Entry or
// DeviceItems without testing each one first.
void MultiFlashProgrammer::SetText(TreeItem item, const std::string& text)
{
    if (item)
        m_tree.SetItemText(item, text);
}

DeviceInfo* MultiFlashProgrammer::Device(const std::string& codeName) const
{
    return deviceinfo::DeviceByCodeOrName(m_context.g_pDeviceList.get(), codeName);
}

// An empty name gives null without asking the database; so does a missing database. Callers have
// to test the result.
FamilyList* MultiFlashProgrammer::Family(const std::string& name) const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    return db && !name.empty() ? db->GetFamily(name.c_str()) : nullptr;
}

// The common way out for a refused value. With report false nothing is selected or shown and only
// the caller's return code tells of the failure, which is how OnBack runs the checks quietly.
// Otherwise the item is selected before the message box opens, so the user sees which one is
// meant.
void MultiFlashProgrammer::Refuse(bool report, const std::string& text, TreeItem item)
{
    if (!report)
        return;
    if (item)
        m_tree.SelectAndFocus(item);
    DisplayMessageBox(m_context, text);
}

// Creates the fixed frame of one flash entry with placeholder texts. The images matter more than
// the texts: EntryOf recognises the four children by image, since the data file and operation
// texts are replaced later.
TreeItem MultiFlashProgrammer::AddFlashEntry(TreeItem group)
{
    const TreeItem entry = Insert(kMfNewFlash, group, img::kTiFlash);
    Insert("Descriptions", entry, img::kTiDescriptions);
    Insert(kMfDataFile, entry, img::kTiFlashFile);
    Insert(kMfOperation, entry, img::kTiFlashOperation);
    Insert("Device Options:", entry, img::kTiDeviceOptions);
    m_tree.ExpandItem(entry, widgets::EditTreeModel::Expand);
    return entry;
}

// Collects the items of one flash entry and creates the detail lines that do not exist yet, so
// calling it can change the tree. A child with another image is ignored, and a part that is not
// there stays 0 if that is the default of Entry, which SetText then skips.
MultiFlashProgrammer::Entry MultiFlashProgrammer::EntryOf(TreeItem entry)
{
    Entry e;
    e.entry = entry;
    for (TreeItem child : m_tree.Children(entry)) {
        switch (m_tree.GetItemImage(child)) {
        case img::kTiDescriptions: e.descriptions = child; break;
        case img::kTiFlashFile: e.dataFile = child; break;
        case img::kTiFlashOperation: e.operation = child; break;
        case img::kTiDeviceOptions: e.options = child; break;
        default: break;
        }
    }
    if (e.descriptions) {
        // The detail lines are added on the first visit only; on later visits the existing ones
        // are used, with whatever text they have by then.
        if (m_tree.GetChildCount(e.descriptions) == 0)
            for (const char* line : {"Vendor:", "Package:", "Description:", "Flash Size:"})
                Insert(line, e.descriptions, -1);
        // The four lines are known by position: vendor, package, PON, size. Their labels change
        // once filled, for instance "Description:" becomes "PON: ..." and "Flash Size:" becomes
        // "Device Size: ...", so a search by text would miss them.
        const std::vector<TreeItem>& lines = m_tree.Children(e.descriptions);
        e.vendor = lines.size() > 0 ? lines[0] : 0;
        e.package = lines.size() > 1 ? lines[1] : 0;
        e.pon = lines.size() > 2 ? lines[2] : 0;
        e.size = lines.size() > 3 ? lines[3] : 0;
    }
    if (e.dataFile) {
        if (m_tree.GetChildCount(e.dataFile) == 0)
            Insert("File Size:", e.dataFile, -1);
        e.fileSize = m_tree.GetChildItem(e.dataFile);
    }
    if (e.options) {
        if (m_tree.GetChildCount(e.options) == 0) {
            Insert(kAddressPlaceholders[0], e.options, img::kTiStart);
            Insert(kAddressPlaceholders[1], e.options, img::kTiEnd);
        }
        // The start line is the first child and the end line its next sibling, in the order in
        // which they were inserted above.
        e.start = m_tree.GetChildItem(e.options);
        e.end = m_tree.GetNextSiblingItem(e.start);
    }
    return e;
}

// Finds the file and operation items as the siblings that follow the device item, so the device
// group must keep the order device, data file, operation set up by BuildTree. Passing any other
// item of the group would shift all three.
MultiFlashProgrammer::DeviceItems MultiFlashProgrammer::FpgaItemsOf(TreeItem device)
{
    DeviceItems d;
    d.device = device;
    if (!device)
        return d;
    d.dataFile = m_tree.GetNextSiblingItem(device);
    d.operation = m_tree.GetNextSiblingItem(d.dataFile);
    // Package and description lines are created on the first call. They carry no image and are
    // told apart by order alone.
    if (m_tree.GetChildCount(device) == 0) {
        Insert("Package:", device, -1);
        Insert("Description:", device, -1);
    }
    d.package = m_tree.GetChildItem(device);
    d.description = m_tree.GetNextSiblingItem(d.package);
    return d;
}

MultiFlashProgrammer::DeviceItems MultiFlashProgrammer::FpgaItems()
{
    return FpgaItemsOf(m_tree.GetChildItem(m_tree.FindItemByText(kMfDeviceGroup)));
}

// Positions count from 1 in the order of the group's children, so the second entry gives 2. An
// item that is not a direct child of the flash group gives 0.
int MultiFlashProgrammer::GetFlashDeviceIndex(TreeItem entry) const
{
    const std::vector<TreeItem>& entries = m_tree.Children(m_tree.FindItemByText(kMfFlashGroup));
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == entry)
            return static_cast<int>(i) + 1;
    return 0;
}

// The size code is a number of megabits except for two codes: 512 stands for 512 KBits and 513 for
// 512 MBits. Code 64 gives "Device Size: 64 MBits".
std::string MultiFlashProgrammer::SizeLine(int code) const
{
    if (code == 512)
        return "Device Size: 512 KBits";
    if (code == 513)
        return "Device Size: 512 MBits";
    return "Device Size: " + std::to_string(code) + " MBits";
}

// The sector size is worked out from the device's size code and the number of addresses the
// database lists for it. Callers test for 0 before they use it as a step.
std::uint64_t MultiFlashProgrammer::AddressStep(const DeviceInfo& device) const
{
    return flashmath::SectorSize(static_cast<int>(device.GetFuseNumber()), device.GetlistAddressRange().size());
}

// Writes the address range a device starts out with and takes over its sector size. With an
// address list, the first and last listed addresses are shown as they are written there;
// m_nStartAddress and m_nEndAddress are then left alone, so a caller that needs the numbers must
// read the lines back or set them itself.
void MultiFlashProgrammer::SetAddressLines(const Entry& e, const DeviceInfo& device)
{
    const std::vector<std::string>& list = device.GetlistAddressRange();
    const int code = static_cast<int>(device.GetFuseNumber());
    m_nSectorSize = AddressStep(device);
    if (list.empty()) {
        // Without a list the range is the whole device: from zero to the address LastSector gives
        // for this size code and sector size.
        SetText(e.start, "Starting Address: 0x000000");
        m_nEndAddress = flashmath::ToAddress(flashmath::LastSector(code, m_nSectorSize));
        SetText(e.end, "Ending Address: " + flashmath::AddressText(m_nEndAddress));
        return;
    }
    SetText(e.start, "Starting Address: " + list.front());
    SetText(e.end, "Ending Address: " + list.back());
}

// When the family offers no operation the line keeps its text, so a placeholder or an operation
// already shown is not wiped.
void MultiFlashProgrammer::ShowFirstOperation(const Entry& e, const std::string& family)
{
    const std::vector<std::string> ops = FamilyOperations(m_context.g_pDeviceList.get(), family);
    if (!ops.empty())
        SetText(e.operation, ops.front());
}

std::optional<std::uint64_t> MultiFlashProgrammer::Measure(const std::string& path, std::uint32_t* start) const
{
    return FlashSettings::MeasureDataFile(path, start);
}

// Makes a CPLD page without a window, so that its file search and its saving can be reused here.
// The shared state is reset first, so nothing from an earlier helper carries over. The page works
// on m_pCPLDDevice itself, passed by reference, and that is how ApplyFPGADevice gets its record
// written.
std::unique_ptr<CpldPageModel> MultiFlashProgrammer::CpldHelper()
{
    m_helperState = FpgaLoaderState{};
    return std::make_unique<CpldPageModel>(m_context, m_requests, m_helperState, m_pCPLDDevice);
}

std::string MultiFlashProgrammer::DatabaseFile(const std::string& device, const std::string& package)
{
    // The CPLD page's own search (INI, soft-IP or JDF file by the family).
    std::unique_ptr<CpldPageModel> page = CpldHelper();
    // Device and package have to be set before OnDefault, which searches with them. An empty
    // result means that no file was found, and callers test for it.
    page->m_strDeviceName = device;
    page->m_strPackage = package;
    page->OnDefault();
    return page->m_strDataFile;
}

// --- Loading, OK, Back ------------------------------------------------------

void MultiFlashProgrammer::BuildTree()
{
    // Old items go first, since later lookups by text must find one group of each name. The tree
    // starts with exactly one empty flash entry; OnInitDialog adds more when a stored chain needs
    // them.
    m_tree.DeleteAllItems();
    const TreeItem root = Insert(kMfRoot, widgets::kTreeRoot, img::kTiRoot);
    const TreeItem group = Insert(kMfDeviceGroup, root, img::kTiDeviceGroup);
    Insert(kMfNewDevice, group, img::kTiDevice);
    Insert(kMfDataFile, group, img::kTiDeviceFile);
    Insert(kMfOperation, group, img::kTiDeviceOperation);
    AddFlashEntry(Insert(kMfFlashGroup, root, img::kTiFlashGroup));
    const TreeItem options = Insert("Options", root, img::kTiOptions);
    Insert(kMfRefresh, options, img::kTiUnchecked);
    Insert(kMfErase, options, img::kTiUnchecked);
    // Expanding comes last so that it reaches every item inserted above.
    m_tree.OnCommand(widgets::kTcExpandAll);
}

void MultiFlashProgrammer::OnInitDialog()
{
    m_tree.SetLabelEditLimit(3000);
    BuildTree();
    // Sets both the picture and the check state. OnOK reads the check state, so changing the
    // picture alone would show a tick that is not saved.
    const auto tick = [this](const char* text) {
        const TreeItem item = m_tree.FindItemByText(text);
        m_tree.SetItemImage(item, img::kTiChecked);
        m_tree.SetCheck(item, true);
    };
    if (m_pChainDev) {
        // The pages work on records built from the loader's, not on the loader's own, so edits
        // reach the loader only through OnOK or OnBack. A stored chain wins over a single flash
        // device, which is read only when there is no chain.
        if (const XcfFPGALoader* loader = m_pChainDev->GetFPGALoader()) {
            if (const XcfChainDev* cpld = loader->GetCPLDDeviceInfo())
                m_pCPLDDevice = std::make_unique<XcfChainDev>(cpld);
            if (const XcfFlashChain* chain = loader->GetFlashChainInfo())
                m_pFlashChain = std::make_unique<XcfFlashChain>(chain);
            else if (const XcfFlashDevice* flash = loader->GetFlashDeviceInfo())
                m_pFlashDevice = std::make_unique<XcfFlashDevice>(flash);
            if (loader->IsReInitial())
                tick(kMfErase);
            if (loader->IsToggleProgN())
                tick(kMfRefresh);
        } else {
            // A chain device without a loader gets a new one, whose CPLD device takes over the
            // device's own settings. From then on GetFPGALoader is expected to find it, which OnOK
            // relies on to save the tree.
            XcfFPGALoader* made = FpgaLoaderSheet::NewLoader(*m_pChainDev);
            m_pCPLDDevice = std::make_unique<XcfChainDev>(made->GetCPLDDeviceInfo());
            m_pFlashChain = std::make_unique<XcfFlashChain>(made->NewFlashChain());
        }
        const TreeItem group = m_tree.FindItemByText(kMfFlashGroup);
        if (m_pFlashChain) {
            const int count = m_pFlashChain->GetDeviceCount();
            // ShowFlashDevice fills the entry that still shows the placeholder, so the next empty
            // entry is added only after the current one is filled. With three devices the entry
            // from BuildTree takes the first and the loop adds two; no empty entry is left over.
            for (int i = 0; i < count; ++i) {
                ShowFlashDevice(*m_pFlashChain->GetDevice(i));
                if (i + 1 < count)
                    AddFlashEntry(group);
            }
        } else if (m_pFlashDevice) {
            ShowFlashDevice(*m_pFlashDevice);
        }
        if (m_pCPLDDevice)
            ShowFPGADevice();
    }
    m_tree.SelectAndFocus(m_tree.GetRootItem());
}

bool MultiFlashProgrammer::OnOK()
{
    // With no chain device there is nothing to save, and the dialog may close.
    if (!m_pChainDev)
        return true;
    if (XcfFPGALoader* loader = m_pChainDev->GetFPGALoader()) {
        // The loading device is checked and stored before the flash entries. A refusal has already
        // shown its message and selected its item, so false simply keeps the dialog open.
        if (ApplyFPGADevice(true) < 0)
            return false;
        loader->SetCPLDDeviceInfo(m_pCPLDDevice.get());
        m_pFlashChain = std::make_unique<XcfFlashChain>();
        // The list is copied on purpose. ApplyFlashDevice calls EntryOf, which may insert lines
        // into the tree, and a reference to the tree's own list might not survive that.
        const std::vector<TreeItem> entries = m_tree.Children(m_tree.FindItemByText(kMfFlashGroup));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Each entry starts with a fresh record, which ApplyFlashDevice creates. Without the
            // reset, fields set for one entry, such as a read-back file, would be carried into the
            // next.
            m_pFlashDevice.reset();
            if (ApplyFlashDevice(entries[i], true) < 0)
                return false;
            // Positions count from 1, as in the entry labels: the first entry gets 1.
            m_pFlashDevice->SetDevicePos(static_cast<std::uint32_t>(i + 1));
            m_pFlashChain->SetLastDevice(m_pFlashDevice.get());
            // The loader's single flash device is set along with the chain, once per entry, so the
            // last call is for the last entry.
            loader->SetFlashDeviceInfo(m_pFlashDevice.get());
        }
        // The chain is handed over only after every entry has passed; a refused entry returns
        // before this point.
        loader->SetFlashChainInfo(m_pFlashChain.get());
        loader->SetReInitial(m_tree.GetCheck(m_tree.FindItemByText(kMfErase)));
        loader->SetToggleProgN(m_tree.GetCheck(m_tree.FindItemByText(kMfRefresh)));
    }
    RewriteChainDevice();
    return true;
}

void MultiFlashProgrammer::RewriteChainDevice()
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* loaderDevice = db ? db->GetDeviceWithCodeName("FPGA Loader") : nullptr;
    const XcfFPGALoader* loader = m_pChainDev->GetFPGALoader();
    // Without a database, its "FPGA Loader" device or a loader in the chain device, the chain
    // device stays as it is, access mode included.
    if (!loaderDevice || !loader)
        return;
    // The sheet's rewrite, with the loading device's own file and operation
    // and the access mode of this set-up.
    FpgaLoaderSheet::RewriteAsLoader(*m_pChainDev, *loaderDevice);
    // These settings must follow RewriteAsLoader, which writes the loader device's values over the
    // chain device. The loader pointer was fetched before that call, so the rewrite has to leave
    // the device's loader in place.
    if (const XcfChainDev* cpld = loader->GetCPLDDeviceInfo()) {
        const std::string file = Str(cpld->GetFile());
        if (!file.empty()) {
            m_pChainDev->SetFile(file.c_str());
            // The file time is replaced only when one could be read; an empty stamp leaves the
            // earlier value.
            if (const std::string stamp = tarkon::DataFileTimeText(file); !stamp.empty())
                m_pChainDev->SetFileTime(stamp.c_str());
        }
        if (cpld->GetOperation() && *cpld->GetOperation())
            m_pChainDev->SetOperation(cpld->GetOperation());
    }
    m_pChainDev->GetDeviceOption()->SetAccessMode("FPGA Loader Programming");
}

void MultiFlashProgrammer::OnBack()
{
    XcfFPGALoader* loader = m_pChainDev ? m_pChainDev->GetFPGALoader() : nullptr;
    if (!loader)
        return;
    // The result is ignored, so an incomplete device does not hold up Back. Only the loading
    // device is stored here; flash entries and the two option ticks are written by OnOK alone.
    ApplyFPGADevice(false);
    if (m_pCPLDDevice)
        loader->SetCPLDDeviceInfo(m_pCPLDDevice.get());
}

void MultiFlashProgrammer::OnNotify(int code)
{
    // The handlers take the item they work on from the selection, so without one there is nothing
    // to do.
    if (!m_tree.GetSelectedItem())
        return;
    switch (code) {
    case widgets::kTnSelectDevice: OnSelectFPGADevice(); break;
    case widgets::kTnBrowseDeviceFile: OnBrowseFPGADataFile(); break;
    case widgets::kTnDefaultDeviceFile: OnDefaultFPGADataFile(); break;
    case widgets::kTnDeviceOperation: OnSelectFPGAOperation(); break;
    case widgets::kTnAddFlash: OnAddFlashDevice(); break;
    case widgets::kTnSelectFlash: OnSelectFlashDevice(); break;
    case widgets::kTnBrowseFlashFile: OnBrowseFlashDataFile(); break;
    case widgets::kTnFlashOperation: OnSelectFlashOperation(); break;
    case widgets::kTnStartAddress: OnSelectStartAddress(); break;
    case widgets::kTnEndAddress: OnSelectEndAddress(); break;
    default: break; // a right click on an entry does nothing
    }
}

// --- The FPGA or CPLD device ------------------------------------------------

void MultiFlashProgrammer::OnSelectFPGADevice()
{
    // The selected item is the device item itself here, and the siblings after it are its file and
    // operation.
    const DeviceItems d = FpgaItemsOf(m_tree.GetSelectedItem());
    auto copy = std::make_unique<DeviceList>(m_context.g_pDeviceList.get());
    // Families are deleted from a copy, so the shared database keeps them all. The loop runs from
    // the end because a deletion moves the later indexes down: going upwards, the family after a
    // deleted one would be skipped.
    for (int f = copy->GetFamilyCount() - 1; f >= 0; --f)
        if (!copy->GetFamily(f)->IsFPGALoaderSupport() || !Has(Str(copy->GetFamily(f)->GetName()), "Tavrin"))
            copy->DeleteFamily(f);
    if (Text(d.device) != kMfNewDevice)
        m_strDevice = Text(d.device);
    // A device of a family the list does not offer (a loader stored by
    // another set-up) presets nothing: the dialog would refuse to open on it.
    DevicePick preset{m_strFamily, m_strDevice, m_strPackage, m_strPON};
    if (!copy->GetFamily(m_strFamily.c_str()))
        preset = DevicePick{};
    const std::optional<DevicePick> pick = m_requests.SelectDevice(*copy, preset);
    if (!pick)
        return;
    // From here the pick is accepted. The old file belongs to the earlier device, so its item goes
    // back to the placeholder before any check below can return.
    SetText(d.dataFile, kMfDataFile);
    m_strFamily = pick->family;
    m_strPackage = pick->package;
    m_strPON = pick->pon;
    m_strDevice = pick->device;
    SetText(d.device, m_strDevice);
    const FamilyList* family = Family(m_strFamily);
    if (!family) {
        DisplayMessageBox(m_context, "Device Family is not valid.\r\n");
        return;
    }
    const DeviceInfo* device = family->GetDeviceWithCodeName(m_strDevice.c_str());
    if (!device) {
        DisplayMessageBox(m_context, "Device is not valid.\r\n");
        return;
    }
    m_strOperation = CpldPageModel::DefaultOperation(m_context.g_pDeviceList.get(), m_strFamily);
    SetText(d.operation, m_strOperation);
    const PackageList* packages = device->GetDevicePackage();
    const Package* package = packages->GetPackageCount() > 0 ? packages->GetPackage(m_strPackage.c_str()) : nullptr;
    if (!package) {
        DisplayMessageBox(m_context, "Device Package is not valid.\r\n");
        return;
    }
    m_strPON = Str(package->GetPON());
    SetText(d.package, "Package: " + m_strPackage);
    SetText(d.description, "PON: " + m_strPON);
    // An FPGA needs a definite package for its file search, so an empty one or "All" leads to a
    // second dialog. Its list is wider than the first: every family with loader support, without
    // the name test.
    const bool fpga = IsFPGADevice(m_context, m_strFamily.c_str()) != 0;
    if (fpga && (m_strPackage.empty() || m_strPackage == "All")) {
        // The package is asked for once and its own INI file used.
        auto loaders = std::make_unique<DeviceList>(m_context.g_pDeviceList.get());
        for (int f = loaders->GetFamilyCount() - 1; f >= 0; --f)
            if (!loaders->GetFamily(f)->IsFPGALoaderSupport())
                loaders->DeleteFamily(f);
        DisplayMessageBox(m_context, "Please Select Device Package.");
        const std::optional<DevicePick> again =
            m_requests.SelectDevice(*loaders, DevicePick{m_strFamily, m_strDevice, m_strPackage, m_strPON});
        if (!again || again->package.empty() || again->package == "All") {
            DisplayMessageBox(m_context, "Device Package is not valid.\r\n");
            return;
        }
        m_strPackage = again->package;
        SetText(d.package, "Package: " + m_strPackage);
    }
    // Only a file found goes on the item: a search that finds nothing never
    // brings back an earlier device's file.
    const std::string found = DatabaseFile(m_strDevice, m_strPackage);
    if (!fpga)
        m_strFPGADataFile.clear();
    if (!found.empty()) {
        m_strFPGADataFile = found;
        SetText(d.dataFile, m_strFPGADataFile);
        m_strBSDLFile.clear();
    }
}

void MultiFlashProgrammer::OnBrowseFPGADataFile()
{
    const TreeItem item = m_tree.GetSelectedItem();
    std::unique_ptr<CpldPageModel> page = CpldHelper();
    page->m_strFamily = m_strFamily;
    page->OnBrowseDataFile();
    if (page->m_strDataFile.empty())
        return;
    m_strFPGADataFile = page->m_strDataFile;
    SetText(item, m_strFPGADataFile);
}

void MultiFlashProgrammer::OnDefaultFPGADataFile()
{
    const TreeItem item = m_tree.GetSelectedItem();
    // The selected item is the data file, so the device is reached through the parent group's
    // first child.
    const DeviceInfo* device = Device(Text(m_tree.GetChildItem(m_tree.GetParentItem(item))));
    if (!device)
        return;
    const std::string found = DatabaseFile(Str(device->GetCodeName()), m_strPackage);
    if (found.empty())
        return;
    m_strFPGADataFile = found;
    // The file found goes on the item only when the user picks "Default" from the menu.
    if (m_menus.PopupMenu("", {"Default"}))
        SetText(item, m_strFPGADataFile);
}

void MultiFlashProgrammer::OnSelectFPGAOperation()
{
    const TreeItem item = m_tree.GetSelectedItem();
    const DeviceInfo* device = Device(Text(m_tree.GetChildItem(m_tree.GetParentItem(item))));
    if (!device)
        return;
    const DeviceList* db = m_context.g_pDeviceList.get();
    const FamilyList* family = Family(Str(device->GetFamily()));
    if (!family)
        return;
    // Tells the family's own operations from the borrowed loader list, which FamilyOperations
    // returns when the family has none.
    const bool own = family->GetOperationCount() > 0;
    std::vector<std::string> offered;
    for (const std::string& op : FamilyOperations(db, Str(device->GetFamily()))) {
        const bool kind = IsBypassInst(op.c_str()) || IsProgramInst(op.c_str());
        const bool plain = !op.empty() && !Has(op, "Serial") && !Has(op, "XSRAM") && !Has(op, "SPI") &&
                           !Has(op, "Parallel") && !Has(op, "XFLASH");
        // Only bypass and program operations are offered. For a family with its own list, names
        // containing words such as "SPI" or "Serial" are dropped too; for the borrowed list they
        // stay. So a program operation with "SPI" in its name appears only when the family has no
        // operations of its own.
        if (kind && (plain || !own))
            offered.push_back(op);
    }
    const std::optional<int> chosen = m_menus.PopupMenu("Operations Selection", offered);
    // The index refers to the filtered list, not to the family's. A cancelled menu or an index
    // outside the list changes nothing.
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(offered.size()))
        return;
    const std::string& op = offered[static_cast<std::size_t>(*chosen)];
    // Names of 50 characters or more are not taken over: 49 is the longest that passes.
    if (op.size() >= 50)
        return;
    m_strOperation = op;
    SetText(item, op);
}

void MultiFlashProgrammer::ShowFPGADevice()
{
    const XcfChainDev* r = m_pCPLDDevice.get();
    const FamilyList* family = r ? Family(Str(r->GetFamily())) : nullptr;
    // A record of an unknown family, or of one without loader support, is not read. The members
    // then keep what they had, and only those that are not empty reach the tree below.
    if (family && family->IsFPGALoaderSupport()) {
        if (r->GetName() && *r->GetName())
            m_strDevice = r->GetName();
        if (r->GetRef() && *r->GetRef())
            m_strPON = r->GetRef();
        m_strFPGADataFile = Str(r->GetFile());
        m_strBSDLFile = Str(r->GetBSDLFile());
        m_strOperation = Str(r->GetOperation());
        m_strPackage = Str(r->GetPackage());
        const DeviceInfo* device = Device(m_strDevice);
        // The package must have been read by now, since the missing PON is looked up by it.
        if (m_strPON.empty() && device)
            if (const Package* p = device->GetDevicePackage()->GetPackage(m_strPackage.c_str()))
                m_strPON = Str(p->GetPON());
        m_strFamily = Str(r->GetFamily());
        if (IsFPGADevice(m_context, m_strFamily.c_str())) {
            m_strBSDLFile.clear();
            // Only an FPGA without a stored file gets one from the database search; a stored file
            // is kept.
            if (m_strFPGADataFile.empty() && device)
                m_strFPGADataFile = DatabaseFile(m_strDevice, m_strPackage);
        }
        // A missing operation becomes "SRAM Program Only", but only if the family offers it.
        // Otherwise it stays empty and the item keeps its placeholder.
        if (m_strOperation.empty())
            for (int i = 0; i < family->GetOperationCount(); ++i)
                if (Str(family->GetOperation(i)) == "SRAM Program Only")
                    m_strOperation = "SRAM Program Only";
    }
    const DeviceItems d = FpgaItems();
    if (!m_strDevice.empty() && m_strDevice != "N/A")
        SetText(d.device, m_strDevice);
    if (!m_strFPGADataFile.empty())
        SetText(d.dataFile, m_strFPGADataFile);
    if (!m_strOperation.empty())
        SetText(d.operation, m_strOperation);
    if (!m_strPackage.empty())
        SetText(d.package, "Package: " + m_strPackage);
    if (!m_strPON.empty())
        SetText(d.description, "PON: " + m_strPON);
}

int MultiFlashProgrammer::ApplyFPGADevice(bool report)
{
    // Everything is read back from the tree, which holds the values in force, and the members
    // follow it. The steps run device, package, then the page's own checks, since the package can
    // only be checked against a known device. Returns 0 when m_pCPLDDevice has been written and -1
    // when something was refused.
    const DeviceItems d = FpgaItems();
    m_strDevice = Trimmed(Value(d.device));
    // A path keeps what follows its drive letter's colon: the whole text.
    m_strFPGADataFile = Value(d.dataFile).empty() ? "" : Trimmed(Text(d.dataFile));
    m_strPackage = Value(d.package);
    m_strPON = Value(d.description);
    DeviceInfo* device = Device(m_strDevice);
    if (!device) {
        Refuse(report, "Please Select FPGA or CPLD Device.\r\n", d.device);
        return -1;
    }
    device->RestoreDeviceBackupValue();
    // The record keeps the code name, whichever name the item showed.
    m_strDevice = Str(device->GetCodeName());
    m_strFamily = Str(device->GetFamily());
    const PackageList* packages = device->GetDevicePackage();
    // The count is tested first, so a device without any packages is refused before a lookup by
    // name.
    if (packages->GetPackageCount() == 0 || !packages->GetPackage(m_strPackage.c_str())) {
        Refuse(report, "Device Package is not valid.\r\n", d.package);
        return -1;
    }
    // The CPLD page writes the record; there are no application-specific
    // BSDL files here and the operation is taken as it reads.
    const std::string op = Trimmed(Text(d.operation));
    std::unique_ptr<CpldPageModel> page = CpldHelper();
    (*page)[kCpName].text = m_strDevice;
    (*page)[kCpDataFile].text = m_strFPGADataFile;
    (*page)[kCpBsdl].text.clear();
    (*page)[kCpPackage].text = m_strPackage;
    (*page)[kCpFullName].text = m_strPON;
    ChoiceBox& box = (*page)[kCpOperation].box;
    box.Reset();
    // The box is emptied and given this one operation, so the page saves exactly the text shown in
    // the tree and not a choice from its own list.
    box.Select(box.Add(op));
    // The page's refusals from here on are the data file's.
    if (page->SaveSetting(report) < 0) {
        if (report)
            m_tree.SelectAndFocus(d.dataFile);
        return -1;
    }
    m_strOperation = op;
    m_strChecksum = page->m_strChecksum;
    m_strBSDLFile.clear();
    return 0;
}

// --- The flash entries ------------------------------------------------------

void MultiFlashProgrammer::OnAddFlashDevice()
{
    const TreeItem group = m_tree.GetSelectedItem();
    // Only a selected flash group can take an entry, and only while it has fewer than
    // kMaxFlashDevices children.
    if (m_tree.GetItemImage(group) != img::kTiFlashGroup || m_tree.GetChildCount(group) >= widgets::kMaxFlashDevices)
        return;
    const TreeItem entry = m_tree.InsertChildOfSelected(kMfNewFlash, img::kTiFlash);
    Insert("Descriptions", entry, img::kTiDescriptions);
    Insert(kMfDataFile, entry, img::kTiFlashFile);
    Insert(kMfOperation, entry, img::kTiFlashOperation);
    Insert("Device Options:", entry, img::kTiDeviceOptions);
    m_tree.ExpandItem(entry, widgets::EditTreeModel::Expand);
}

void MultiFlashProgrammer::OnSelectFlashDevice()
{
    const TreeItem selected = m_tree.GetSelectedItem();
    // The name already on the entry presets the dialog. An entry still showing the placeholder
    // keeps the device picked last, which helps when several equal devices are set up.
    if (Text(selected) != kMfNewFlash)
        m_strFlashDevice = Value(selected);
    const Entry e = EntryOf(selected);
    m_tree.ExpandItem(e.dataFile, widgets::EditTreeModel::Expand);
    m_tree.ExpandItem(e.options, widgets::EditTreeModel::Expand);
    auto copy = std::make_unique<DeviceList>(m_context.g_pDeviceList.get());
    for (int f = copy->GetFamilyCount() - 1; f >= 0; --f) {
        const std::string name = Str(copy->GetFamily(f)->GetName());
        // Keeps the families with "Flash" in their name, except those for which
        // IsParallelFlashDevice gives 2. As before, the copy is thinned from the end so that the
        // indexes stay right.
        if (!Has(name, "Flash") || IsParallelFlashDevice(name.c_str()) == 2)
            copy->DeleteFamily(f);
    }
    const std::optional<FlashPick> pick =
        m_requests.SelectFlashDevice(*copy, FlashPick{m_strFlashFamily, m_strFlashDevice, m_strFlashVendor, ""});
    if (!pick)
        return;
    m_strFlashDevice = pick->device;
    // The label has to be set before other handlers use this entry, because they find the device
    // by the name behind its colon.
    SetText(e.entry, DeviceLabel(GetFlashDeviceIndex(e.entry), m_strFlashDevice));
    // A new device drops the old file and its size: both were checked against the former device's
    // capacity and sectors.
    m_strFlashDataFile.clear();
    SetText(e.dataFile, kMfDataFile);
    m_nDataSize = 0;
    SetText(e.fileSize, "File Size:");
    const FamilyList* family = Family(pick->family);
    const DeviceInfo* device = family ? family->GetDeviceWithCodeName(pick->device.c_str()) : nullptr;
    if (!device) {
        DisplayMessageBox(m_context, "Device is not valid.\r\n");
        return;
    }
    m_strFlashFamily = pick->family;
    const PackageList* packages = device->GetDevicePackage();
    if (packages->GetPackageCount() == 0) {
        DisplayMessageBox(m_context, "Device Package is not valid.\r\n");
        return;
    }
    SetText(e.package, "Package: " + pick->package);
    const Package* package = packages->GetPackage(pick->package.c_str());
    if (!package) {
        DisplayMessageBox(m_context, "Device Package is not valid.\r\n");
        return;
    }
    SetText(e.pon, "PON: " + Str(package->GetPON()));
    // Sets m_nSectorSize and the address lines from the new device, so addresses chosen for the
    // former device do not remain.
    SetAddressLines(e, *device);
    m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
    SetText(e.size, SizeLine(m_nDeviceSize));
    m_strFlashVendor = Str(device->GetVendor());
    SetText(e.vendor, "Vendor: " + m_strFlashVendor);
    ShowFirstOperation(e, m_strFlashFamily);
}

void MultiFlashProgrammer::OnBrowseFlashDataFile()
{
    const TreeItem item = m_tree.GetSelectedItem();
    const Entry e = EntryOf(m_tree.GetParentItem(item));
    m_tree.ExpandItem(e.dataFile, widgets::EditTreeModel::Expand);
    m_tree.ExpandItem(e.options, widgets::EditTreeModel::Expand);
    m_strFlashOperation = Value(e.operation);
    // A read operation writes its file, so a save dialog asks for the target. The size becomes 0
    // because there is no input to measure, and the addresses stay as they are.
    if (!m_strFlashOperation.empty() && IsReadandSaveInst(m_strFlashOperation.c_str())) {
        FileRequest save{"Open  Output  File", "ReadBack (*.bit;*.hex;*.mcs)|*.bit;*.hex;*.mcs||", ""};
        save.save = true;
        if (const std::optional<std::string> path = m_requests.ChooseFile(save)) {
            m_strFlashDataFile = Trimmed(*path);
            SetText(e.dataFile, m_strFlashDataFile);
            m_nDataSize = 0;
            SetText(e.fileSize, "File Size: 0 Bytes");
            return;
        }
    }
    FileRequest open{"Open Data File", "Bitstream (*.bit;*.hex;*.mcs;*.exo;*.xtek)|*.bit;*.hex;*.mcs;*.exo;*.xtek||",
                     "Data File"};
    open.mustExist = true;
    const std::optional<std::string> path = m_requests.ChooseFile(open);
    if (!path)
        return;
    m_strFlashDataFile = Trimmed(*path);
    SetText(e.dataFile, m_strFlashDataFile);
    // Measure also reports the lowest address used in the file, which may serve as the start
    // address below.
    std::uint32_t lowest = 0;
    if (const std::optional<std::uint64_t> size = Measure(m_strFlashDataFile, &lowest))
        m_nDataSize = *size;
    SetText(e.fileSize, "File Size: " + std::to_string(m_nDataSize) + " Bytes");
    const DeviceInfo* device = Device(Value(e.entry));
    if (!device)
        return;
    // The device's default range goes in first; the file's own start and the computed end then
    // replace it where they apply.
    SetAddressLines(e, *device);
    const std::vector<std::string>& list = device->GetlistAddressRange();
    if (!list.empty() && lowest != 0) {
        const std::string text = flashmath::AddressText(lowest);
        // The file's lowest address is used only if it is one of the device's listed addresses.
        // The comparison is between texts, so the list has to be written the way AddressText
        // writes it.
        if (std::find(list.begin(), list.end(), text) != list.end())
            SetText(e.start, "Starting Address: " + text);
    }
    if (m_nSectorSize != 0) {
        // The start is read back from its line because SetAddressLines and the step above change
        // only the text.
        m_nStartAddress = HexValue(Value(e.start));
        if (m_nDataSize != 0) {
            m_nEndAddress = flashmath::ToAddress(flashmath::EndForData(m_nStartAddress, m_nDataSize, m_nSectorSize));
            SetText(e.end, "Ending Address: " + flashmath::AddressText(m_nEndAddress));
        }
    }
    m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
    std::string fault = flashmath::CapacityFault(m_nStartAddress, m_nDataSize, m_nDeviceSize);
    // Capacity is checked first and the range only if that passes, so the user gets one message,
    // for the first fault.
    if (fault.empty())
        fault = flashmath::RangeFault(m_nStartAddress, m_nEndAddress, m_nSectorSize, m_nDeviceSize, m_nDataSize, false);
    if (fault.empty())
        return;
    DisplayMessageBox(m_context, fault);
    // A file that does not fit is taken off the entry together with its size and addresses, so OK
    // later asks for a file instead of using this one.
    m_strFlashDataFile.clear();
    SetText(e.dataFile, kMfDataFile);
    SetText(e.fileSize, "File Size:");
    SetText(e.start, kAddressPlaceholders[0]);
    SetText(e.end, kAddressPlaceholders[1]);
}

void MultiFlashProgrammer::OnSelectFlashOperation()
{
    const TreeItem item = m_tree.GetSelectedItem();
    const DeviceInfo* device = Device(Value(m_tree.GetParentItem(item)));
    if (!device)
        return;
    const DeviceList* db = m_context.g_pDeviceList.get();
    std::vector<std::string> ops = FamilyOperations(db, Str(device->GetFamily()));
    // Also covers a family that has no entry in the database, for which the first call returns
    // nothing.
    if (ops.empty())
        ops = FamilyOperations(db, "FPGA Loader");
    const std::optional<int> chosen = m_menus.PopupMenu("Operations Selection", ops);
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(ops.size()))
        return;
    const std::string& op = ops[static_cast<std::size_t>(*chosen)];
    if (op.size() >= 50)
        return;
    m_strFlashOperation = op;
    SetText(item, op);
}

std::optional<std::uint64_t> MultiFlashProgrammer::EntryDataSize(const Entry& e)
{
    // The size on the line is preferred. With none there, an entry without a file gives 0, a file
    // that cannot be read gives no value, and a readable file is measured. Callers stop on both no
    // value and 0 and leave the addresses as chosen.
    std::uint64_t size = LeadingNumber(Value(e.fileSize));
    m_strFlashDataFile = Text(e.dataFile);
    if (size != 0 || m_strFlashDataFile == kMfDataFile)
        return size;
    if (!IsFileReadable(m_strFlashDataFile.c_str()))
        return std::nullopt;
    if (const std::optional<std::uint64_t> measured = Measure(m_strFlashDataFile))
        m_nDataSize = *measured;
    return m_nDataSize;
}

void MultiFlashProgrammer::OnSelectStartAddress()
{
    const TreeItem line = m_tree.GetSelectedItem();
    // The line's parent is the options item and that item's parent is the flash entry.
    const Entry e = EntryOf(m_tree.GetParentItem(m_tree.GetParentItem(line)));
    const DeviceInfo* device = Device(Value(e.entry));
    // A device without listed addresses has nothing to choose from.
    if (!device || device->GetlistAddressRange().empty())
        return;
    const std::optional<std::string> chosen = ChooseDeviceAddress(m_addresses, device, Value(e.start));
    const std::uint64_t step = AddressStep(*device);
    const std::uint32_t last = HexValue(device->GetlistAddressRange().back());
    if (!chosen)
        return;
    m_nStartAddress = HexValue(*chosen);
    SetText(e.start, "Starting Address: " + *chosen);
    const std::optional<std::uint64_t> data = EntryDataSize(e);
    // Without a data size or a sector size no end can be worked out, so only the start line
    // changes.
    if (!data || *data == 0 || step == 0)
        return;
    const std::uint64_t size = *data;
    m_nDataSize = size;
    const std::uint64_t end = flashmath::EndForData(m_nStartAddress, size, step);
    // The end is compared in 64 bits, before ToAddress turns it into the member's value, so a sum
    // beyond 32 bits still counts as too large.
    if (end > last) {
        // The test keeps the unsigned subtraction from wrapping below zero. With the last address
        // 0x7F0000 and the start 0x700000 the message names 0xF0000, that is 983040 bytes; with
        // both equal it names 0.
        const std::uint64_t room = last > m_nStartAddress ? last - m_nStartAddress : 0;
        DisplayMessageBox(m_context,
                          Printf("Data processing size %s Bytes is bigger than selected device's memory size %s Bytes.",
                                 std::to_string(size), std::to_string(room)));
        SetText(e.start, "Starting Address: 0x000000");
        return;
    }
    m_nEndAddress = flashmath::ToAddress(end);
    SetText(e.end, "Ending Address: " + flashmath::AddressText(m_nEndAddress));
}

void MultiFlashProgrammer::OnSelectEndAddress()
{
    const TreeItem line = m_tree.GetSelectedItem();
    const Entry e = EntryOf(m_tree.GetParentItem(m_tree.GetParentItem(line)));
    const DeviceInfo* device = Device(Value(e.entry));
    if (!device || device->GetlistAddressRange().empty())
        return;
    const std::optional<std::string> chosen = ChooseDeviceAddress(m_addresses, device, Value(e.end));
    const std::uint64_t step = AddressStep(*device);
    const std::string last = device->GetlistAddressRange().back();
    if (!chosen)
        return;
    m_nEndAddress = HexValue(*chosen);
    SetText(e.end, "Ending Address: " + *chosen);
    // The start is read from its line, as the member may belong to an entry handled before this
    // one.
    m_nStartAddress = HexValue(Value(e.start));
    const std::optional<std::uint64_t> data = EntryDataSize(e);
    if (!data || *data == 0)
        return;
    const std::uint64_t size = *data;
    m_nDataSize = size;
    const std::int64_t range = flashmath::RangeSize(m_nStartAddress, m_nEndAddress, step, m_nDeviceSize);
    // The sign is tested before the cast: -1 as an unsigned 64-bit number is 18446744073709551615
    // and would pass as room enough. The message shows a negative range as 0.
    if (range < 0 || static_cast<std::uint64_t>(range) < size) {
        DisplayMessageBox(m_context,
                          Printf("Data processing size %s Bytes is bigger than selected device's memory size %s Bytes.",
                                 std::to_string(size), std::to_string(std::max<std::int64_t>(range, 0))));
        SetText(e.end, "Ending Address: " + last);
    }
}

void MultiFlashProgrammer::ShowFlashDevice(XcfFlashDevice& flash)
{
    // Fills the first entry that still shows the new-flash placeholder, and does nothing when
    // there is none.
    const TreeItem entry = m_tree.FindItemByText(kMfNewFlash);
    if (!entry)
        return;
    const Entry e = EntryOf(entry);
    const std::string name = Str(flash.GetName());
    if (!name.empty())
        m_strFlashDevice = name;
    // A starting value for a device that is not in the database; SetAddressLines replaces it when
    // the device is found.
    m_nSectorSize = 65536;
    if (const DeviceInfo* device = Device(name)) {
        m_strFlashFamily = Str(device->GetFamily());
        SetAddressLines(e, *device);
        ShowFirstOperation(e, m_strFlashFamily);
    }
    // The size comes from the stored record here, whereas ApplyFlashDevice takes it from the
    // database.
    m_nDeviceSize = static_cast<int>(flash.GetDeviceSize());
    SetText(e.size, SizeLine(m_nDeviceSize));
    const std::uint64_t bytes = flashmath::DeviceBytes(m_nDeviceSize);
    // The stored addresses replace the defaults written by SetAddressLines, so this must come
    // after it. A stored end of 0 counts as not set and becomes the last sector.
    m_nStartAddress = flash.GetAddressBase();
    SetText(e.start, "Starting Address: " + flashmath::AddressText(m_nStartAddress));
    m_nEndAddress = flash.GetEndAddress() != 0
                        ? flash.GetEndAddress()
                        : flashmath::ToAddress(flashmath::LastSector(m_nDeviceSize, m_nSectorSize));
    SetText(e.end, "Ending Address: " + flashmath::AddressText(m_nEndAddress));
    SetText(e.package, "Package: " + Str(flash.GetPackage()));
    SetText(e.pon, "PON: " + Str(flash.GetPON()));
    SetText(e.vendor, "Vendor: " + Str(flash.GetVendor()));
    m_strFlashDataFile = Str(flash.GetFile());
    if (!name.empty())
        SetText(e.entry, DeviceLabel(GetFlashDeviceIndex(e.entry), m_strFlashDevice));
    if (flash.GetOperation() && *flash.GetOperation()) {
        m_strFlashOperation = flash.GetOperation();
        SetText(e.operation, m_strFlashOperation);
    }
    // The entry's own data size: never the one an earlier entry measured.
    m_nDataSize = flash.GetDataSize();
    // What the size line shows depends on the operation: the size of the address range for a blank
    // check, the whole device for the checksum. Lines without the word "Bytes" read back the same,
    // since LeadingNumber stops after the digits.
    if (m_strFlashOperation == "Blank Check") {
        const std::uint64_t size = m_nSectorSize != 0 ? flashmath::RangeDataSize(m_nStartAddress, m_nEndAddress,
                                                                                  m_nSectorSize, m_nDeviceSize)
                                                      : bytes;
        SetText(e.fileSize, "File Size: " + std::to_string(size));
    } else if (m_strFlashOperation == "Calculate Device Size Checksum") {
        // This checksum covers the whole device, so a stored range is replaced by the full one.
        // The new start also goes into the record itself, which is why flash is not const.
        m_nStartAddress = 0;
        flash.SetAddressBase(0);
        SetText(e.start, "Starting Address: " + flashmath::AddressText(0));
        m_nEndAddress = flashmath::ToAddress(flashmath::LastSector(m_nDeviceSize, m_nSectorSize));
        SetText(e.end, "Ending Address: " + flashmath::AddressText(m_nEndAddress));
        SetText(e.fileSize, "File Size: " + std::to_string(bytes));
    } else if (IsReadandSaveInst(m_strFlashOperation.c_str())) {
        // Reading back shows its output file, which the record keeps apart from the input file.
        if (flash.GetReadBackFile() && *flash.GetReadBackFile())
            SetText(e.dataFile, flash.GetReadBackFile());
    } else if (!m_strFlashDataFile.empty()) {
        SetText(e.dataFile, m_strFlashDataFile);
        if (IsFileReadable(m_strFlashDataFile.c_str())) {
            // A readable file is measured again, as it may have changed since the record was
            // stored. If it cannot be read, the stored size is shown and the path stays on the
            // item, so the user sees which file is missing.
            if (const std::optional<std::uint64_t> size = Measure(m_strFlashDataFile))
                m_nDataSize = *size;
            SetText(e.fileSize, "File Size: " + std::to_string(m_nDataSize) + " Bytes");
        } else {
            m_strFlashDataFile.clear();
            SetText(e.fileSize, "File Size: " + std::to_string(m_nDataSize));
        }
    } else {
        SetText(e.fileSize, "File Size: " + std::to_string(m_nDataSize));
    }
}

int MultiFlashProgrammer::ApplyFlashDevice(TreeItem entry, bool report)
{
    // Checks one entry and writes it into m_pFlashDevice. Returns 0 when saved, -100 when the
    // input file is missing, unreadable or invalid, and -1 for other refusals. Fields are set
    // while the checks run, so after a refusal the record is only partly filled; OnOK resets it
    // before the next attempt.
    if (!entry)
        return -1;
    const Entry e = EntryOf(entry);
    m_strFlashDevice = Trimmed(Value(entry));
    const DeviceInfo* device = Device(m_strFlashDevice);
    if (!device) {
        Refuse(report, "Please Select Flash Device.\r\n", entry);
        return -1;
    }
    m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
    std::uint64_t dataSize = LeadingNumber(Value(e.fileSize));
    if (!m_pFlashDevice)
        m_pFlashDevice = std::make_unique<XcfFlashDevice>();
    XcfFlashDevice& r = *m_pFlashDevice;
    // The path is taken from the whole text, not through Value, which would cut it behind the
    // drive letter's colon.
    m_strFlashDataFile = Text(e.dataFile) == kMfDataFile ? "" : Trimmed(Text(e.dataFile));
    m_strFlashFamily = Str(device->GetFamily());
    m_strFlashVendor = Value(e.vendor);
    m_strFlashOperation = Value(e.operation);
    r.SetFamilyName(m_strFlashFamily.c_str());
    r.SetVendor(m_strFlashVendor.c_str());
    r.SetName(m_strFlashDevice.c_str());
    r.SetOperation(m_strFlashOperation.c_str());
    m_nStartAddress = HexValue(Value(e.start));
    r.SetAddressBase(m_nStartAddress);
    m_nEndAddress = HexValue(Value(e.end));
    if (m_nEndAddress < m_nStartAddress) {
        Refuse(report, "Ending Address cannot be smaller Staring Address.\r\n", e.end);
        return -1;
    }
    // A range from 0 to 0 is refused except for size code 512. That device has 512 KBits, or 65536
    // bytes, so with a sector of 65536 bytes its only sector starts at 0 and the end address
    // really is 0.
    if (m_nStartAddress == 0 && m_nEndAddress == 0 && m_nDeviceSize != 512) {
        Refuse(report, "Ending Address cannot be zero.\r\n", e.end);
        return -1;
    }
    r.SetEndAddress(m_nEndAddress);
    const char* op = m_strFlashOperation.c_str();
    // A bypass does nothing with data, so it needs no file and skips the size checks.
    if (!IsBypassInst(op)) {
        if (m_strFlashOperation == "Blank Check" || m_strFlashOperation == "Calculate Device Size Checksum" ||
            IsEraseOnlyInst(op)) {
            // These operations take no input file, so no data size is stored, whatever the line
            // shows.
            dataSize = 0;
        } else if (IsReadandSaveInst(op)) {
            const std::string readBack = m_strFlashDataFile;
            if (readBack.empty()) {
                Refuse(report, "Please Enter ReadBack File.", e.dataFile);
                return -1;
            }
            // The question about overwriting is asked only when the user is there to answer; a
            // quiet save goes on without it.
            if (report && IsFileReadable(readBack.c_str())) {
                m_tree.SelectAndFocus(e.dataFile);
                if (!DisplayYesNoBox(m_context, readBack + "\r\nThis file already exists.\r\nOverwrite existing file?"))
                    return -1;
            }
            // The probe appends to an existing file: it never truncates it.
            if (!IsFileWriteable(readBack.c_str())) {
                Refuse(report, "Error opening file\r\n" + readBack + ".", e.dataFile);
                return -1;
            }
            r.SetReadBackFile(readBack.c_str());
            // The output path belongs in the read-back field alone. The input file and its time
            // are emptied, and the member is cleared below because the shared SetFile after these
            // branches would otherwise store the output path as the input file.
            r.SetFile("");
            r.SetFileTime("");
            dataSize = 0;
            m_strFlashDataFile.clear();
        } else {
            if (m_strFlashDataFile.empty()) {
                Refuse(report, "Please Enter Bitstream Data File.", e.dataFile);
                return -100;
            }
            if (!IsFileReadable(m_strFlashDataFile.c_str())) {
                Refuse(report, "Error opening file\r\n" + m_strFlashDataFile + ".", e.dataFile);
                return -100;
            }
            // The contents are checked only in a reported save and only for the file kinds
            // IsITELAndMOTFile recognises; a file that cannot be measured is then refused.
            if (report && IsITELAndMOTFile(m_strFlashDataFile.c_str()) >= 0 && !Measure(m_strFlashDataFile)) {
                Refuse(report, flashprep::InvalidFileText(m_strFlashDataFile), e.dataFile);
                return -100;
            }
            // The size comes from the entry's size line, so 0 means that no measured size is shown
            // there.
            if (dataSize == 0) {
                Refuse(report, "Please Enter Data processing size.", e.dataFile);
                return -1;
            }
            const std::uint64_t step = AddressStep(*device);
            // The same two checks as when the file was chosen, run again because the addresses or
            // the device may have been changed since.
            std::string fault = flashmath::CapacityFault(m_nStartAddress, dataSize, m_nDeviceSize);
            if (fault.empty())
                fault = flashmath::RangeFault(m_nStartAddress, m_nEndAddress, step, m_nDeviceSize, dataSize, false);
            if (!fault.empty()) {
                Refuse(report, fault, e.dataFile);
                return -1;
            }
        }
    }
    // Reached by every operation that was not refused. The member is empty after a read-back,
    // which keeps the input file empty as set above.
    r.SetFile(m_strFlashDataFile.c_str());
    if (const std::string stamp = tarkon::DataFileTimeText(m_strFlashDataFile); !stamp.empty())
        r.SetFileTime(stamp.c_str());
    m_nDataSize = dataSize;
    // The record's field has 32 bits, so a larger size is held at the maximum instead of wrapping:
    // 0x100000000 is stored as 0xFFFFFFFF, not as 0.
    r.SetDataSize(static_cast<std::uint32_t>(std::min<std::uint64_t>(dataSize, 0xFFFFFFFFull)));
    r.SetDeviceSize(static_cast<std::uint32_t>(m_nDeviceSize));
    r.SetPackage(Value(e.package).c_str());
    r.SetPON(Value(e.pon).c_str());
    // Each entry describes one flash device; several devices are expressed by several records in
    // the chain.
    r.SetNumberFlash(1);
    r.SetReinitialize(true);
    r.SetDeviceID(device->GetjtagDeviceID());
    return 0;
}

} // namespace dialogs
