// The settings of a flash behind an FPGA and the rules its set-up dialogs
// share.
#include "programs/tarkon/dialogs/flash/FlashSettings.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "base/FileDoor.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "dataconv/hex/HexReaders.h"
#include "devicedb/Package.h"
#include "platform/system/PrivateTempFolder.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using deviceinfo::Str;

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string SizeText(std::uint64_t n) { return std::to_string(n); }

// The format must hold exactly two %llu fields. Taking unsigned long long parameters converts the
// callers' 64-bit values to the type that snprintf expects.
std::string Format(const char* format, unsigned long long a, unsigned long long b)
{
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Texts shared by several checks of the dialogs, followed by the two operation names that
// AccessOperations adds or removes. Those names are compared exactly.
const char* const kSelectFlash = "Please Select Flash Device.\r\n";
const char* const kDeviceInvalid = "Device is not valid.\r\n";
const char* const kPackageInvalid = "Device Package is not valid.\r\n";
const char* const kUnlock = "SPI Flash Unlock Device";
const char* const kPower2 = "SPI Flash Set POWER2 Mode";

} // namespace

// Rules of a dialog for one image, built once and then shared. Each handler has its own name
// lists: SPI Flash Blank Check, for example, counts as a blank check when chosen or on OK, but at
// opening it falls through to Program.
const FlashDialogRules& SingleImageFlashRules()
{
    static const FlashDialogRules rules = [] {
        FlashDialogRules r;
        const std::vector<std::string> deviceSize = {
            "Calculate Device Size Checksum", "SPI Flash Calculate Device Size Checksum",
            "SPI Flash Background Calculate Device Size Checksum", "SPI MRAM Calculate Device Size Checksum"};
        const std::vector<std::string> fileSize = {
            "Calculate File Size Checksum", "SPI Flash Calculate File Size Checksum",
            "SPI Flash Background Calculate File Size Checksum", "SPI MRAM Calculate File Size Checksum"};
        auto at = [&r](FlashHandler h) { return static_cast<int>(h); };
        r.blank[at(FlashHandler::Opening)] = {"Blank Check", "SPI MRAM Blank Check"};
        r.deviceSize[at(FlashHandler::Opening)] = deviceSize;
        r.blank[at(FlashHandler::OperationChosen)] = {"Blank Check", "SPI Flash Blank Check", "SPI MRAM Blank Check",
                                                      "SPI Background Flash Blank Check"};
        r.fileSize[at(FlashHandler::OperationChosen)] = fileSize;
        r.deviceSize[at(FlashHandler::OperationChosen)] = deviceSize;
        r.blank[at(FlashHandler::StartChosen)] = {"Blank Check", "SPI MRAM Blank Check"};
        r.blank[at(FlashHandler::EndChosen)] = {"Blank Check", "SPI MRAM Blank Check"};
        r.blank[at(FlashHandler::OkChecks)] = {"Blank Check", "SPI Flash Blank Check",
                                               "SPI Flash Background Blank Check", "SPI MRAM Blank Check"};
        r.fileSize[at(FlashHandler::OkChecks)] = fileSize;
        r.deviceSize[at(FlashHandler::OkChecks)] = deviceSize;
        r.mramReadAndSave = true;
        r.mramOperations = true;
        r.vendorAtSelection = true;
        return r;
    }();
    return rules;
}

// Unlike the single image rules, these hide the MRAM families in the device picker and turn on the
// secure option, which brings SecureFor and SecureRule into play. The OK lists are shorter than
// those for choosing an operation, so the background checksums are classed as Program on OK.
const FlashDialogRules& DualImageFlashRules()
{
    static const FlashDialogRules rules = [] {
        FlashDialogRules r;
        auto at = [](FlashHandler h) { return static_cast<int>(h); };
        const std::vector<std::string> deviceSize = {
            "Calculate Device Size Checksum", "SPI Flash Calculate Device Size Checksum",
            "SPI Flash Background Calculate Device Size Checksum", "SPI MRAM Calculate Device Size Checksum",
            "SPI MRAM Background Calculate Device Size Checksum"};
        r.blank[at(FlashHandler::Opening)] = {"Blank Check"};
        r.deviceSize[at(FlashHandler::Opening)] = deviceSize;
        r.blank[at(FlashHandler::OperationChosen)] = {"Blank Check"};
        r.fileSize[at(FlashHandler::OperationChosen)] = {
            "Calculate File Size Checksum", "SPI Flash Calculate File Size Checksum",
            "SPI Flash Background Calculate File Size Checksum", "SPI MRAM Calculate File Size Checksum",
            "SPI MRAM Background Calculate File Size Checksum"};
        r.deviceSize[at(FlashHandler::OperationChosen)] = deviceSize;
        r.blank[at(FlashHandler::StartChosen)] = {"Blank Check", "SPI Flash Blank Check", "SPI MRAM Blank Check"};
        r.blank[at(FlashHandler::EndChosen)] = {"Blank Check"};
        r.blank[at(FlashHandler::OkChecks)] = {"Blank Check", "SPI Flash Blank Check", "SPI MRAM Blank Check"};
        r.fileSize[at(FlashHandler::OkChecks)] = {"Calculate File Size Checksum",
                                                   "SPI Flash Calculate File Size Checksum",
                                                   "SPI MRAM Calculate File Size Checksum"};
        r.deviceSize[at(FlashHandler::OkChecks)] = {"Calculate Device Size Checksum",
                                                     "SPI Flash Calculate Device Size Checksum",
                                                     "SPI MRAM Calculate Device Size Checksum"};
        r.dropMramFamilies = true;
        r.secureOption = true;
        return r;
    }();
    return rules;
}

// Sets just the caption and leaves the name lists and switches at the defaults of
// FlashDialogRules.
const FlashDialogRules& SerialFlashRules()
{
    static const FlashDialogRules rules = [] {
        FlashDialogRules r;
        r.caption = "SPI Serial Flash Device";
        return r;
    }();
    return rules;
}

// --- Arithmetic -------------------------------------------------------------

namespace flashmath {

// A code of 0 or less means no known size and gives 0 bytes, so CapacityFault then refuses data of
// any size.
std::uint64_t DeviceBytes(int code) { return code <= 0 ? 0 : flashprep::DeviceBytes(static_cast<std::uint32_t>(code)); }

std::uint64_t DeviceBits(int code) { return DeviceBytes(code) * 8; }

// Codes 512 and 513 both show as 512. The unit beside the box tells them apart, as ShowDeviceSize
// shows the kilobit label for 512 and the megabit label for the rest.
std::string SizeBoxText(int code) { return code == 513 ? "512" : std::to_string(code); }

bool KiloBits(int code) { return code == 512; }

// Pads to at least six upper-case hex digits: 65536 becomes 0x010000, while 0x1000000 keeps its
// seven. The lists are searched with this text by exact comparison, so a change of form would stop
// addresses from being found.
std::string AddressText(std::uint64_t address)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%.6llX", static_cast<unsigned long long>(address));
    return text;
}

// Reads a hex number after optional blanks and an optional 0x, and stops at the first character
// that is not a hex digit. Returns nothing when there is no digit, as for an empty text or a bare
// 0x, or when the value needs more than 32 bits.
std::optional<std::uint32_t> ReadAddress(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        value = value * 16 + static_cast<std::uint64_t>(d);
        // Tested after each digit, so a long string of digits is refused before the 64-bit value
        // could overflow.
        if (value > 0xFFFFFFFFull)
            return std::nullopt; // an address the record cannot hold
    }
    if (digits == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Divides the device's bytes evenly among its listed addresses: 8388608 bytes with 128 entries
// give 65536. Without a list, 65536 is assumed.
std::uint64_t SectorSize(int code, std::size_t entries)
{
    return entries == 0 ? 65536 : DeviceBits(code) / (static_cast<std::uint64_t>(entries) * 8);
}

// The end address names the start of the last sector, so that sector's length is added. From
// 0x010000 to 0x030000 with 0x10000 sectors gives 0x30000 bytes. The result is signed because an
// end well below the start makes it negative.
std::int64_t RangeSize(std::uint32_t start, std::uint32_t end, std::uint64_t sector, int code)
{
    (void)code;
    return static_cast<std::int64_t>(end) + static_cast<std::int64_t>(sector) - static_cast<std::int64_t>(start);
}

// Counts whole sectors from start to end, including the one at the end address. From 0 to 0x030000
// with 65536-byte sectors it is 3 + 1 = 4 sectors, or 262144 bytes. Returns 0 if the end lies
// below the start or no unit is known.
std::uint64_t RangeDataSize(std::uint32_t start, std::uint32_t end, std::uint64_t sector, int code)
{
    // With an unknown sector size the whole device counts as one unit.
    const std::uint64_t unit = sector != 0 ? sector : DeviceBytes(code);
    if (unit == 0 || end < start)
        return 0;
    return ((std::uint64_t{end} - start) / unit + 1) * unit;
}

// Start address of the last sector: 8388608 bytes with 65536-byte sectors give 0x7F0000. A device
// no larger than one sector gives 0, which also keeps the unsigned subtraction from wrapping.
std::uint64_t LastSector(int code, std::uint64_t sector)
{
    const std::uint64_t bytes = DeviceBytes(code);
    return bytes > sector ? bytes - sector : 0;
}

// Limits the address to the largest 32-bit value, where a plain cast would drop the high bits and
// yield a low address.
std::uint32_t ToAddress(std::uint64_t address)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(address, 0xFFFFFFFFull));
}

// Start of the last sector that the data touches. From 0, 100000 bytes in 65536-byte sectors need
// two sectors, so the end is 0x010000. The data size must not be 0, since the subtraction would
// then land one sector below start.
std::uint64_t EndForData(std::uint64_t start, std::uint64_t dataSize, std::uint64_t sector)
{
    if (sector == 0)
        return start;
    const std::uint64_t sectors = dataSize / sector + (dataSize % sector != 0 ? 1 : 0);
    const std::uint64_t end = start + sectors * sector - sector;
    // Data that fits the first sector would give an end of 0, which the OK checks refuse for most
    // sizes. The next sector is returned in that case.
    return end == 0 ? sector : end;
}

// Returns an empty string when the data fits behind the start address, or else the message to
// show. The size it names includes the start: 0x7F0000 plus 131072 is 8454144, too much for a
// device of 8388608 bytes.
std::string CapacityFault(std::uint32_t start, std::uint64_t dataSize, int code)
{
    const std::uint64_t sum = std::uint64_t{start} + dataSize;
    if (sum * 8 <= DeviceBits(code))
        return "";
    return Format("Data processing size %llu Bytes is bigger than selected device's memory size %llu Bytes.", sum,
                  DeviceBytes(code));
}

// Returns an empty string when the data fits between the chosen addresses, or else the message.
// The size it names as available is that of the range, not of the whole device.
std::string RangeFault(std::uint32_t start, std::uint32_t end, std::uint64_t sector, int code, std::uint64_t dataSize,
                       bool anySector)
{
    // Without a sector size the range cannot be judged, so it passes, unless the caller asks for
    // the test with anySector. The blank check and checksum branches do.
    if (sector == 0 && !anySector)
        return "";
    const std::int64_t range = RangeSize(start, end, sector, code);
    if (range >= 0 && static_cast<std::uint64_t>(range) >= dataSize)
        return "";
    // A negative range is shown as 0, since the format prints unsigned numbers.
    return Format("Data processing size %llu Bytes is bigger than selected device's memory size %llu Bytes.", dataSize,
                  static_cast<unsigned long long>(std::max<std::int64_t>(range, 0)));
}

} // namespace flashmath

// Sorts an operation name into the class that the handlers switch on. The first match wins, in the
// order blank check, file checksum, device checksum, and a name that nothing recognises counts as
// Program.
FlashOpClass ClassOfFlashOperation(const std::string& name, FlashHandler handler, const FlashDialogRules& rules)
{
    const int h = static_cast<int>(handler);
    if (Listed(rules.blank[h], name))
        return FlashOpClass::BlankCheck;
    if (Listed(rules.fileSize[h], name))
        return FlashOpClass::FileSizeChecksum;
    if (Listed(rules.deviceSize[h], name))
        return FlashOpClass::DeviceSizeChecksum;
    // Erase-only operations are told apart only in the OK checks. For the other handlers they come
    // out as Program.
    if (handler == FlashHandler::OkChecks && IsEraseOnlyInst(name.c_str()))
        return FlashOpClass::EraseOnly;
    if (IsReadandSaveInst(name.c_str()) || (rules.mramReadAndSave && name == "SPI MRAM Read and Save"))
        return FlashOpClass::ReadAndSave;
    return FlashOpClass::Program;
}

// --- The settings -------------------------------------------------------------

FlashSettings::FlashSettings(tarkon::ShellContext& context, FlashSettingsRequests& requests,
                             const FlashDialogRules& rules)
    : caption(rules.caption), m_context(context), m_requests(requests), m_rules(rules)
{
    // Indexing creates the entry, so these controls exist with default state before any dialog
    // opens. Others, such as kFsOutput and kFsSecure, appear when first written, and Text gives an
    // empty string until then.
    for (int id : {kFsSelect, kFsName, kFsVendor, kFsDescription, kFsPackage, kFsDeviceSize, kFsMBits, kFsKBits,
                   kFsStart, kFsEnd, kFsDataSize, kFsLoad, kFsOperation, kFsErase, kFsBrowse, kFsDataFile})
        m_controls[id];
}

// Loads the dialog's fields from the set-up record before it opens. The boxes are not touched
// here; the OnInit methods fill them from these members.
void FlashSettings::Fill(const FlashSetupFields& f)
{
    m_strFPGAFamily = f.family;
    m_strFPGAName = f.deviceName;
    m_bSPI = f.spiOrParallel != 0;
    m_strDataFile = f.fileText;
    m_strFlashName = f.flashName;
    m_strPackage = f.flashPackage;
    m_strFlashFamily = f.flashFamily;
    m_strVendor = f.flashVendor;
    m_strDescription = f.partNumber;
    m_bEraseOnError = f.reinitialize;
    m_dwDataSize = f.dataSize;
    m_nDeviceSize = static_cast<int>(f.deviceSize);
    m_dwStartAddress = f.startAddress;
    m_dwEndAddress = f.endAddress;
    m_strOperation = f.flashOperation;
    m_bSecure = f.secure;
}

// Writes the results back to the set-up record. The FPGA's family and name, the SPI choice and the
// data size are not written.
void FlashSettings::Store(FlashSetupFields& f) const
{
    f.flashName = m_strFlashName;
    f.flashFamily = m_strFlashFamily;
    f.flashVendor = m_strVendor;
    f.flashPackage = m_strPackage;
    f.partNumber = m_strDescription;
    f.fileText = m_strDataFile;
    f.startAddress = m_dwStartAddress;
    f.endAddress = m_dwEndAddress;
    f.deviceSize = static_cast<std::uint32_t>(m_nDeviceSize);
    f.flashOperation = m_strOperation;
    f.reinitialize = m_bEraseOnError;
    f.secure = m_bSecure;
}

// --- Control table helpers -----------------------------------------------

std::string FlashSettings::Text(int id) const
{
    const auto it = m_controls.find(id);
    if (it == m_controls.end())
        return "";
    // These three controls are choice boxes, whose visible text is held in the box and not in the
    // control's own text. SetText makes the same distinction, and the two must name the same
    // controls.
    if (id == kFsStart || id == kFsEnd || id == kFsOperation)
        return it->second.box.text;
    return it->second.text;
}

void FlashSettings::SetText(int id, const std::string& text)
{
    // Changes just the visible text of a choice box. The selected index stays as it was, so
    // callers that need the two to agree use SelectItem.
    if (id == kFsStart || id == kFsEnd || id == kFsOperation)
        m_controls[id].box.text = text;
    else
        m_controls[id].text = text;
}

void FlashSettings::Enable(std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        m_controls[id].enabled = on;
}

void FlashSettings::ResetList(int id) { m_controls[id].box.Reset(); }
void FlashSettings::AddItem(int id, const std::string& text) { m_controls[id].box.Add(text); }
void FlashSettings::SelectItem(int id, int i) { m_controls[id].box.Select(i); }

// Index of the first item equal to the text, with case and digits compared exactly, or -1 if there
// is none.
int FlashSettings::FindExact(int id, const std::string& text) const
{
    const auto it = m_controls.find(id);
    if (it == m_controls.end())
        return -1;
    const std::vector<std::string>& items = it->second.box.items;
    const auto at = std::find(items.begin(), items.end(), text);
    return at == items.end() ? -1 : static_cast<int>(at - items.begin());
}

// Selects the address in its list if it is there. For the start box an address not listed changes
// nothing.
void FlashSettings::SelectAddress(int id, std::uint64_t address)
{
    const int at = FindExact(id, flashmath::AddressText(address));
    if (at >= 0) {
        SelectItem(id, at);
    } else if (id == kFsEnd) {
        // The ending box has an edit field: an address its list lacks is
        // shown there, so that OK reads what was computed.
        m_controls[id].box.selected = -1;
        m_controls[id].box.text = flashmath::AddressText(address);
    }
}

// Takes the addresses from the boxes. Text that is no valid address leaves the member at its
// former value and raises no message.
void FlashSettings::ReadAddresses()
{
    if (auto a = flashmath::ReadAddress(Text(kFsStart)))
        m_dwStartAddress = *a;
    if (auto a = flashmath::ReadAddress(Text(kFsEnd)))
        m_dwEndAddress = *a;
}

// Works from the address members, not from the boxes, so handlers call ReadAddresses just before
// it.
void FlashSettings::ShowRangeDataSize()
{
    SetText(kFsDataSize,
            SizeText(flashmath::RangeDataSize(m_dwStartAddress, m_dwEndAddress, m_dwSectorSize, m_nDeviceSize)));
}

// Drops the data file from the member and from the box, and locks loading, for operations that
// read no file.
void FlashSettings::EmptyDataFile()
{
    m_strDataFile.clear();
    SetText(kFsDataFile, "");
    Enable({kFsLoad}, false);
}

// Shows exactly one of the two unit labels. A size code of 0 means unknown and leaves the number
// in the box alone.
void FlashSettings::ShowDeviceSize()
{
    m_controls[kFsKBits].shown = flashmath::KiloBits(m_nDeviceSize);
    m_controls[kFsMBits].shown = !flashmath::KiloBits(m_nDeviceSize);
    if (m_nDeviceSize != 0)
        SetText(kFsDeviceSize, flashmath::SizeBoxText(m_nDeviceSize));
}

// The box must hold decimal digits and nothing else after trimming. An empty box or any other
// character gives 0, which callers treat as no size given.
std::uint64_t FlashSettings::DataSizeBox() const
{
    const std::string text = Trimmed(Text(kFsDataSize));
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFull)
            return value; // far past any device; the capacity test refuses it
    }
    return value;
}

void FlashSettings::Box(const std::string& text) { DisplayMessageBox(m_context, text); }

// Gives null without a database or a name, and callers test the result before using it.
DeviceInfo* FlashSettings::Device(const std::string& name) const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    return db && !name.empty() ? db->GetDeviceWithCodeName(name.c_str()) : nullptr;
}

FamilyList* FlashSettings::Family(const std::string& name) const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    return db && !name.empty() ? db->GetFamily(name.c_str()) : nullptr;
}

// Must agree with the ReadAndSave case in ClassOfFlashOperation, since both decide whether a path
// means an output file.
bool FlashSettings::ReadAndSave(const std::string& name) const
{
    return IsReadandSaveInst(name.c_str()) || (m_rules.mramReadAndSave && name == "SPI MRAM Read and Save");
}

FlashOpClass FlashSettings::Class(const std::string& name, FlashHandler handler) const
{
    return ClassOfFlashOperation(name, handler, m_rules);
}

// --- Lists ------------------------------------------------------------------

void FlashSettings::FillOperations(bool clear)
{
    if (clear)
        ResetList(kFsOperation);
    // With an FPGA family set, its operations are the source, limited to names that contain SPI
    // but not Slave. If the family is unknown or has no operations, the list is left as it stands.
    if (!m_strFPGAFamily.empty()) {
        const FamilyList* family = Family(m_strFPGAFamily);
        if (!family || family->GetOperationCount() == 0)
            return;
        ResetList(kFsOperation);
        for (int i = 0; i < family->GetOperationCount(); ++i) {
            const std::string op = Str(family->GetOperation(i));
            if (!op.empty() && Has(op, "SPI") && !Has(op, "Slave"))
                AddItem(kFsOperation, op);
        }
        SelectItem(kFsOperation, 0);
        return;
    }
    // Without an FPGA family the loader's operations are used, or a single Bypass if the database
    // has no loader family, so the box has something to select.
    const FamilyList* loader = Family("FPGA Loader");
    std::vector<std::string> names;
    for (int i = 0; loader && i < loader->GetOperationCount(); ++i)
        names.push_back(Str(loader->GetOperation(i)));
    if (!loader)
        names.push_back("Bypass");
    // Appending to a filled list never repeats a name.
    for (const std::string& name : names)
        if (FindExact(kFsOperation, name) < 0)
            AddItem(kFsOperation, name);
    SelectItem(kFsOperation, 0);
}

// MRAM flashes bring their own operations and cannot use the erase option. The new list replaces
// what FillOperations put in, so it has to run after that and before AccessOperations.
void FlashSettings::ApplyMramRule(const std::string& familyName, bool refillOthers)
{
    if (!m_rules.mramOperations)
        return;
    if (IsMRAMFamily(familyName.c_str())) {
        ResetList(kFsOperation);
        const FamilyList* family = Family(familyName);
        for (int i = 0; family && i < family->GetOperationCount(); ++i)
            AddItem(kFsOperation, Str(family->GetOperation(i)));
        SelectItem(kFsOperation, 0);
        Enable({kFsErase}, false);
        return;
    }
    // Set when a new device is picked, where an MRAM device may have been chosen before and locked
    // the erase box. At opening the list has just been filled and needs no refill.
    if (refillOthers) {
        FillOperations(false);
        Enable({kFsErase}, true);
    }
}

// Matches the unlock and POWER2 entries to the device's access text: the fitting one is added if
// it is not listed. With removeOthers the entry that does not fit is taken out and the first item
// selected; without it existing entries stay, so a stored operation can still be found.
void FlashSettings::AccessOperations(const DeviceInfo& device, bool removeOthers)
{
    if (!m_rules.accessOperations)
        return;
    const std::string access = Str(device.GetAccess());
    ChoiceBox& box = m_controls[kFsOperation].box;
    const std::pair<const char*, const char*> rows[] = {{"PROTECTION", kUnlock}, {"POWER2", kPower2}};
    for (const auto& [qualifier, name] : rows) {
        const int at = FindExact(kFsOperation, name);
        if (access == qualifier) {
            if (at < 0)
                AddItem(kFsOperation, name);
        } else if (removeOthers && at >= 0) {
            box.items.erase(box.items.begin() + at);
            // The old index may now point at another item, so the selection is dropped until the
            // first item is chosen below.
            box.selected = -1;
        }
    }
    if (removeOthers)
        SelectItem(kFsOperation, 0);
}

// Fills both address lists and sets m_dwSectorSize, which the range, last sector and end address
// computations use. The first address becomes the start and the last one the end, so a newly
// picked device is covered as a whole.
void FlashSettings::AddressList(const DeviceInfo& device)
{
    const std::vector<std::string>& list = device.GetlistAddressRange();
    ResetList(kFsStart);
    ResetList(kFsEnd);
    // Without listed addresses the device is treated as 65536-byte sectors, with 0 as the start
    // and the last sector as the end. For 8388608 bytes the end is 0x7F0000.
    if (list.empty()) {
        AddItem(kFsStart, "0x000000");
        SelectItem(kFsStart, 0);
        m_dwSectorSize = 65536;
        AddItem(kFsEnd, flashmath::AddressText(flashmath::LastSector(static_cast<int>(device.GetFuseNumber()), 65536)));
        SelectItem(kFsEnd, 0);
        return;
    }
    for (const std::string& entry : list) {
        AddItem(kFsStart, entry);
        AddItem(kFsEnd, entry);
    }
    SelectItem(kFsStart, 0);
    SelectItem(kFsEnd, static_cast<int>(list.size()) - 1);
    m_dwSectorSize = flashmath::SectorSize(static_cast<int>(device.GetFuseNumber()), list.size());
}

// An operation not in the list is replaced by the first item, and m_strOperation follows, so later
// decisions use what the box shows. The flash page differs here: it adds the stored name to the
// list.
void FlashSettings::SelectStoredOperation()
{
    if (!m_strOperation.empty()) {
        const int at = FindExact(kFsOperation, m_strOperation);
        if (at >= 0) {
            SelectItem(kFsOperation, at);
        } else {
            SelectItem(kFsOperation, 0);
            m_strOperation = m_controls[kFsOperation].box.SelectedText();
        }
        SetText(kFsOperation, m_strOperation);
    }
}

// Locks the boxes and sets them to cover the device from 0 to its last sector. The size code and
// the sector size must already belong to the current device.
void FlashSettings::ForceWholeDevice()
{
    Enable({kFsStart, kFsEnd, kFsDataSize, kFsLoad}, false);
    m_dwStartAddress = 0;
    SetText(kFsStart, "0x000000");
    m_dwEndAddress = flashmath::ToAddress(flashmath::LastSector(m_nDeviceSize, m_dwSectorSize));
    SelectAddress(kFsEnd, m_dwEndAddress);
    SetText(kFsDataSize, SizeText(flashmath::DeviceBytes(m_nDeviceSize)));
}

// Builds the list the picker offers; the caller owns it. SPI dialogs keep families with SPI in the
// name, minus the MRAM ones if the rules say so, and parallel dialogs keep those that
// IsParallelFlashDevice marks as 1.
std::unique_ptr<DeviceList> FlashSettings::FilteredDevices() const
{
    auto copy = std::make_unique<DeviceList>(m_context.g_pDeviceList.get());
    // Goes from the last family to the first, so that a deletion does not shift the ones still to
    // be visited.
    for (int f = copy->GetFamilyCount() - 1; f >= 0; --f) {
        const std::string name = Str(copy->GetFamily(f)->GetName());
        const bool drop = m_bSPI ? (!Has(name, "SPI") || (m_rules.dropMramFamilies && Has(name, "MRAM")))
                                 : IsParallelFlashDevice(name.c_str()) != 1;
        if (drop)
            copy->DeleteFamily(f);
    }
    return copy;
}

// --- Data files ---------------------------------------------------------------

std::uint64_t FlashSettings::GetBitstreamSize(const std::string& path) { return flashprep::ImageSize(path); }

// Gives the number of data bytes in a file, or nothing if it cannot be converted. A file that
// MakeImage reports as an image of its own is measured directly. Others are converted to a
// temporary image, which is measured and then removed. The start address is written only in the
// converted case, so callers preset it.
std::optional<std::uint64_t> FlashSettings::MeasureDataFile(const std::string& path, std::uint32_t* start)
{
    // Each conversion gets an image of its own in the process's private
    // folder, so no other file of that name is ever overwritten.
    static std::atomic<unsigned> count{0};
    const std::string& folder = platform::PrivateTempFolder();
    if (folder.empty())
        return std::nullopt;
    // The atomic counter gives each call its own file name, even when several threads measure at
    // once.
    const std::string image = folder + "/flash-image-" + std::to_string(++count) + ".bit";
    unsigned lowest = 0;
    switch (flashprep::MakeImage(path, image, lowest)) {
    case flashprep::Image::kOwn: return GetBitstreamSize(path);
    case flashprep::Image::kFailed: return std::nullopt;
    case flashprep::Image::kConverted: break;
    }
    const std::uint64_t size = GetBitstreamSize(image);
    // The size is already read, so the temporary image is removed before returning and conversions
    // do not pile up in the folder.
    bkit::RemoveFile(image, bkit::WritePermit());
    if (start)
        *start = lowest;
    return size;
}

rules::ProcessResult FlashSettingsRequests::RunWriter(const std::string& program, const std::vector<std::string>& args,
                                                     const std::string& workDir)
{
    return rules::RunProcess(program, args, workDir);
}

// --- Handlers ---------------------------------------------------------------

void FlashSettings::SelectStoredAddresses()
{
    // Expects the address lists, size code and sector size to be set already. A stored start that
    // the device's list lacks falls back to the first item, and the member becomes 0.
    if (m_dwStartAddress != 0) {
        const int at = FindExact(kFsStart, flashmath::AddressText(m_dwStartAddress));
        if (at >= 0) {
            SelectItem(kFsStart, at);
        } else {
            SelectItem(kFsStart, 0);
            m_dwStartAddress = 0;
        }
    }
    // An end address of 0 means none was stored, and it becomes the last sector.
    const int end = m_dwEndAddress != 0 ? FindExact(kFsEnd, flashmath::AddressText(m_dwEndAddress)) : -1;
    if (end >= 0) {
        SelectItem(kFsEnd, end);
    } else {
        if (m_dwEndAddress == 0)
            m_dwEndAddress = flashmath::ToAddress(flashmath::LastSector(m_nDeviceSize, m_dwSectorSize));
        // A stored end that is not listed is not thrown away: the end list is reduced to that one
        // address. On the same path an end computed from 0 becomes the single entry.
        ResetList(kFsEnd);
        AddItem(kFsEnd, flashmath::AddressText(m_dwEndAddress));
        SelectItem(kFsEnd, 0);
    }
}

// Opens the dialog from the members that Fill set. Device data comes first, stored texts are laid
// over it, and then the addresses, the operation and the data size follow, since each of these
// steps needs the lists and sizes set before it.
bool FlashSettings::OnInitDialog()
{
    if (m_rules.secureOption) {
        // Locked until SecureFor finds a device whose access is PROTECTION.
        Enable({kFsGenerate, kFsSecure}, false);
        m_controls[kFsSecure].checked = m_bSecure;
    }
    ResetList(kFsStart);
    AddItem(kFsStart, "0x000000");
    SelectItem(kFsStart, 0);
    ResetList(kFsEnd);
    AddItem(kFsEnd, "0x000000");
    SelectItem(kFsEnd, 0);
    FillOperations(true);
    caption = m_bSPI ? "SPI Serial Flash Device" : "Parallel Flash Device";
    if (m_strFlashName == "Unknown")
        m_strFlashName.clear();
    SetText(kFsName, m_strFlashName);
    SetText(kFsDataFile, m_strDataFile);
    // With no flash chosen yet there is nothing to look up, so the stored erase choice and data
    // size are shown and the rest is skipped, unless the rules ask for measuring without a device.
    if (m_strFlashName.empty() && !m_rules.measureWithoutDevice) {
        m_controls[kFsErase].checked = m_bEraseOnError;
        SetText(kFsDataSize, SizeText(m_dwDataSize));
        return true;
    }

    if (DeviceInfo* device = Device(m_strFlashName)) {
        // Passing false leaves the list just filled by FillOperations in place for flashes that
        // are not MRAM.
        ApplyMramRule(Str(device->GetFamily()), false);
        const PackageList* packages = device->GetDevicePackage();
        if (packages && packages->GetPackageCount() > 0) {
            SetText(kFsPackage, Str(packages->GetPackage(0)->GetType()));
            SetText(kFsDescription, Str(packages->GetPackage(0)->GetPON()));
        }
        m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
        m_strFlashFamily = Str(device->GetFamily());
        SetText(kFsVendor, Str(device->GetVendor()));
        // Stored package, description and vendor win over the database's values, because the
        // database lists several choices and the line above took the first package.
        if (!m_strPackage.empty())
            SetText(kFsPackage, m_strPackage);
        if (!m_strDescription.empty())
            SetText(kFsDescription, m_strDescription);
        if (!m_strVendor.empty())
            SetText(kFsVendor, m_strVendor);
        if (!device->GetlistAddressRange().empty()) {
            AddressList(*device);
        } else {
            ResetList(kFsStart);
            AddItem(kFsStart, "0x000000");
            SelectItem(kFsStart, 0);
            // An end of 0 makes SelectStoredAddresses compute the last sector, so a device without
            // listed addresses opens with its full range.
            m_dwEndAddress = 0;
        }
        AccessOperations(*device, false);
        if (m_rules.secureOption && Str(device->GetAccess()) == "PROTECTION")
            SecureFor(device);
    }
    ShowDeviceSize();

    SelectStoredAddresses();
    m_controls[kFsErase].checked = m_bEraseOnError;
    // May replace m_strOperation by the first item, so it has to run before the switch below
    // classes the operation.
    SelectStoredOperation();
    Enable({kFsStart, kFsEnd, kFsDataSize, kFsLoad}, true);

    switch (Class(m_strOperation, FlashHandler::Opening)) {
    case FlashOpClass::BlankCheck:
        ReadAddresses();
        ShowRangeDataSize();
        break;
    case FlashOpClass::DeviceSizeChecksum: ForceWholeDevice(); break;
    // The file is an output here, so there is nothing to measure and the size comes from the
    // address range.
    case FlashOpClass::ReadAndSave:
        SetText(kFsDataFile, m_strDataFile);
        Enable({kFsDataFile, kFsBrowse}, true);
        ReadAddresses();
        ShowRangeDataSize();
        break;
    default:
        if (!m_strDataFile.empty() && IsFileReadable(m_strDataFile.c_str())) {
            SetText(kFsDataFile, m_strDataFile);
            Enable({kFsDataFile, kFsBrowse}, true);
            // The measured size replaces the stored one, because the file may have changed since.
            // If measuring fails, the stored size remains.
            if (std::optional<std::uint64_t> size = MeasureDataFile(m_strDataFile))
                m_dwDataSize = *size;
        } else if (!m_strDataFile.empty()) {
            // A stored path that can no longer be read is dropped, and the stored size is still
            // shown.
            m_strDataFile.clear();
            SetText(kFsDataFile, "");
        }
        SetText(kFsDataSize, SizeText(m_dwDataSize));
        break;
    }
    return true;
}

// Turns a pick into a database device and fills the package and description boxes. Returns null
// after showing a message if the family, device or package is unknown. Values set before the
// failing step stay, among them m_strFlashFamily.
DeviceInfo* FlashSettings::TakePick(const FlashPick& pick, bool operations)
{
    const FamilyList* family = Family(pick.family);
    if (!family) {
        Box(kDeviceInvalid);
        return nullptr;
    }
    m_strFlashFamily = pick.family;
    if (operations)
        ApplyMramRule(m_strFlashFamily, true);
    // Looks up by name and vendor together, where Device goes by the name alone.
    DeviceInfo* device = family->GetDeviceWithCodeNameandVendor(pick.device.c_str(), pick.vendor.c_str());
    if (!device) {
        Box(kDeviceInvalid);
        return nullptr;
    }
    // Runs after ApplyMramRule, which may rebuild the list, so that the entry added here is not
    // lost.
    if (operations)
        AccessOperations(*device, true);
    const PackageList* packages = device->GetDevicePackage();
    if (!packages || packages->GetPackageCount() == 0) {
        Box(kPackageInvalid);
        return nullptr;
    }
    SetText(kFsPackage, pick.package);
    const Package* package = packages->GetPackage(pick.package.c_str());
    if (!package) {
        Box(kPackageInvalid);
        return nullptr;
    }
    SetText(kFsDescription, Str(package->GetPON()));
    return device;
}

// Picks a device and refreshes what depends on it. A cancelled picker changes nothing. After a
// failed pick the new name stays in the box, but the address list and the size remain those of the
// former device.
void FlashSettings::OnSelect()
{
    const std::unique_ptr<DeviceList> list = FilteredDevices();
    const std::optional<FlashPick> pick =
        m_requests.SelectFlashDevice(*list, FlashPick{m_strFlashFamily, m_strFlashName, m_strVendor, m_strPackage});
    if (!pick)
        return;
    Enable({kFsStart, kFsEnd, kFsDataSize, kFsLoad}, true);
    m_strFlashName = pick->device;
    SetText(kFsName, m_strFlashName);
    if (m_rules.vendorAtSelection)
        m_strVendor = pick->vendor;
    // Switches the option off before the pick is checked, so a pick that fails does not keep the
    // setting of the former device.
    if (m_rules.secureOption)
        SecureFor(nullptr);
    DeviceInfo* device = TakePick(*pick, true);
    if (!device)
        return;
    if (m_rules.secureOption)
        SecureFor(device);
    AddressList(*device);
    m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
    ShowDeviceSize();
    SetText(kFsVendor, Str(device->GetVendor()));
}

// --- The device-only dialog ----------------------------------------------

void FlashSettings::OnInitSimple()
{
    // This dialog has no data file or operation steps. A stored name goes through
    // OnChangeFlashName, the same path as a typed one, so the other boxes are filled in one place.
    caption = m_bSPI ? "SPI Serial Flash Device" : "Parallel Flash Device";
    m_controls[kFsErase].checked = m_bEraseOnError;
    ShowDeviceSize();
    if (!m_strFlashName.empty() && m_strFlashName != "Unknown") {
        SetText(kFsName, m_strFlashName);
        OnChangeFlashName(m_strFlashName);
    }
}

// Called as the name is typed, so a name that is not yet a known device just updates the text and
// leaves the other boxes alone. Once it matches, size, vendor and family follow the database, and
// the package comes from m_strPackage.
void FlashSettings::OnChangeFlashName(const std::string& text)
{
    SetText(kFsName, text);
    m_strFlashName = Trimmed(text);
    const DeviceInfo* device = Device(m_strFlashName);
    if (!device)
        return;
    const PackageList* packages = device->GetDevicePackage();
    if (packages && packages->GetPackageCount() > 0) {
        SetText(kFsPackage, m_strPackage);
        if (const Package* package = packages->GetPackage(m_strPackage.c_str()))
            SetText(kFsDescription, Str(package->GetPON()));
    }
    m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
    ShowDeviceSize();
    SetText(kFsVendor, Str(device->GetVendor()));
    m_strFlashFamily = Str(device->GetFamily());
}

void FlashSettings::OnSelectSimple()
{
    const std::unique_ptr<DeviceList> list = FilteredDevices();
    const std::optional<FlashPick> pick =
        m_requests.SelectFlashDevice(*list, FlashPick{m_strFlashFamily, m_strFlashName, m_strVendor, m_strPackage});
    if (!pick)
        return;
    // The lookup by name comes first. TakePick then finds the device by name and vendor, and its
    // package, size and vendor overwrite the first result where two vendors share a name.
    OnChangeFlashName(pick->device);
    DeviceInfo* device = TakePick(*pick, false);
    if (!device)
        return;
    m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
    ShowDeviceSize();
    SetText(kFsVendor, Str(device->GetVendor()));
    // The sector size must be set before the last sector is computed from it. The range is reset
    // to the whole device, since addresses chosen for the former flash need not exist on this one.
    m_dwSectorSize = flashmath::SectorSize(m_nDeviceSize, device->GetlistAddressRange().size());
    m_dwStartAddress = 0;
    m_dwEndAddress = flashmath::ToAddress(flashmath::LastSector(m_nDeviceSize, m_dwSectorSize));
}

// The check for the device-only dialog: the name must be a known device. It then takes over the
// visible texts and returns 0, or returns -1 after a message. Addresses, operation and data size
// are not examined.
int FlashSettings::CheckFlashDevice()
{
    m_strFlashName = Trimmed(Text(kFsName));
    const DeviceInfo* device = Device(m_strFlashName);
    if (!device) {
        Box(kSelectFlash);
        return -1;
    }
    m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
    m_strVendor = Text(kFsVendor);
    m_strPackage = Text(kFsPackage);
    m_strDescription = Text(kFsDescription);
    return 0;
}

// endResult is set to 1 only after the check passes; a refused OK leaves it unchanged.
void FlashSettings::OnOKSimple()
{
    if (CheckFlashDevice() != 0)
        return;
    m_bEraseOnError = m_controls[kFsErase].checked;
    endResult = 1;
}

// The operation decides the kind of file dialog: read and save asks for a file to write, the
// others for a bitstream to read. Cancelling keeps the present path.
void FlashSettings::OnBrowse()
{
    m_strOperation = Text(kFsOperation);
    FileRequest request;
    if (ReadAndSave(m_strOperation)) {
        request.save = true;
        request.title = "Open  Output  File";
        request.filter = "ReadBack (*.bit;*.hex;*.mcs)|*.bit;*.hex;*.mcs||";
    } else {
        request.title = "Open Data File";
        request.filter = "Bitstream (*.bit;*.hex;*.mcs;*.exo;*.xtek)|*.bit;*.hex;*.mcs;*.exo;*.xtek||";
        request.defaultExtension = "Data File";
    }
    const std::optional<std::string> path = m_requests.ChooseFile(request);
    if (!path)
        return;
    m_strDataFile = Trimmed(*path);
    SetText(kFsDataFile, m_strDataFile);
    // An output file holds no data to measure yet, so only a chosen input file is loaded.
    if (!request.save)
        OnLoadFromFile();
}

void FlashSettings::OnLoadFromFile() { LoadFrom(Text(kFsDataFile)); }

// Measures the file, shows its size and then sets the end address so that the range covers the
// data. The dialog passes the path in its own box, the flash page the one in pageState. An empty
// path puts 0 in the size box, which ends the work before an end address is computed.
void FlashSettings::LoadFrom(const std::string& file)
{
    m_strDataFile = file;
    if (m_strDataFile.empty()) {
        SetText(kFsDataSize, "0");
    } else {
        if (m_rules.loadChecksFile && !IsFileReadable(m_strDataFile.c_str()))
            return;
        // Keeps the present start address if the file needs no conversion. The lowest address is
        // used only if the rules check the file and it is a hex file.
        std::uint32_t lowest = m_dwStartAddress;
        const bool hex = m_rules.loadChecksFile && IsITELAndMOTFile(m_strDataFile.c_str()) >= 0;
        const std::optional<std::uint64_t> size = MeasureDataFile(m_strDataFile, &lowest);
        if (!size) {
            // When measuring fails, the last known size is shown and the range below is computed
            // from that.
            SetText(kFsDataSize, SizeText(m_dwDataSize));
        } else {
            m_dwDataSize = *size;
            SetText(kFsDataSize, SizeText(m_dwDataSize));
            if (hex) {
                m_dwStartAddress = lowest;
                SelectAddress(kFsStart, m_dwStartAddress);
            }
        }
    }
    // Without a sector size the end cannot be placed on a sector, so the address boxes are left
    // alone.
    if (m_dwSectorSize == 0)
        return;
    // Size and start are read back from the boxes, so the end address fits what the user sees. A
    // start text that is no address leaves the member as it is.
    m_dwDataSize = DataSizeBox();
    if (auto a = flashmath::ReadAddress(Text(kFsStart)))
        m_dwStartAddress = *a;
    if (m_dwDataSize == 0)
        return;
    // For example, 200000 bytes from 0x020000 in 65536-byte sectors take four sectors, so the last
    // one starts at 0x050000.
    const std::uint64_t end = flashmath::EndForData(m_dwStartAddress, m_dwDataSize, m_dwSectorSize);
    m_dwEndAddress = flashmath::ToAddress(end);
    SelectAddress(kFsEnd, m_dwEndAddress);
}

// Keeps the box's enabled state, its check mark and m_bSecure in step. The option is on when the
// device's access is PROTECTION, and off for other devices and for null, which callers pass to
// reset it.
void FlashSettings::SecureFor(const DeviceInfo* device)
{
    const bool on = device && Str(device->GetAccess()) == "PROTECTION";
    Enable({kFsSecure}, on);
    m_controls[kFsSecure].checked = on;
    m_bSecure = on;
}

// The option applies to operations that write or erase the flash. For the names listed it follows
// the device's access again; for others it is turned off. The names are compared in full, so an
// operation spelled differently counts as not listed.
void FlashSettings::SecureRule()
{
    static const char* const programming[] = {
        "SPI Flash Erase,Program,Verify", "SPI MRAM Erase,Program,Verify", "Erase,Program,Verify",
        "SPI XFlash Erase,Program,Verify", "SPI Flash Background Erase,Program,Verify",
        "SPI Flash Erase,Program,Verify,Refresh", "SPI Flash Background Erase,Program,Verify,Refresh",
        "SPI MRAM Background Erase,Program,Verify", "SPI MRAM Erase,Program,Verify,Refresh",
        "SPI MRAM Background Erase,Program,Verify,Refresh", "Erase,Program,Verify,Refresh", "Program",
        "SPI Flash Program", "SPI Flash Background Program", "SPI MRAM Program", "SPI MRAM Background Program",
        "Program,Refresh", "SPI Flash Program,Refresh", "SPI Flash Background Program,Refresh",
        "SPI MRAM Program,Refresh", "SPI MRAM Background Program,Refresh", "SPI Flash Erase All",
        "SPI Flash Background Erase All", "Erase Only"};
    const bool listed = std::find(std::begin(programming), std::end(programming), m_strOperation) != std::end(programming);
    SecureFor(listed ? Device(m_strFlashName) : nullptr);
}

void FlashSettings::OnSecure(bool on)
{
    m_controls[kFsSecure].checked = on;
    m_bSecure = on;
}

void FlashSettings::OnEraseOnError(bool on)
{
    m_controls[kFsErase].checked = on;
    m_bEraseOnError = on;
}

// Unlocks the boxes before SelectedOperation, which may lock them again for a whole-device
// checksum. If the box ends up without a selection, m_strOperation keeps the typed text and
// nothing else changes.
void FlashSettings::OnChangeOperation(int index)
{
    Enable({kFsStart, kFsEnd, kFsDataSize, kFsLoad}, true);
    SelectItem(kFsOperation, index);
    m_strOperation = Text(kFsOperation);
    if (!m_controls[kFsOperation].box.HasSelection())
        return;
    m_strOperation = m_controls[kFsOperation].box.SelectedText();
    SelectedOperation();
    if (m_rules.secureOption)
        SecureRule();
}

// Adjusts the data file and size boxes to the class of the chosen operation. Program operations
// need no change, as the file and size already there can still be used.
void FlashSettings::SelectedOperation()
{
    switch (Class(m_strOperation, FlashHandler::OperationChosen)) {
    case FlashOpClass::BlankCheck:
    case FlashOpClass::ReadAndSave:
        EmptyDataFile();
        ReadAddresses();
        ShowRangeDataSize();
        break;
    case FlashOpClass::FileSizeChecksum:
        if (m_rules.fileSizeClearsFile) {
            SetText(kFsDataFile, "");
            Enable({kFsDataFile, kFsBrowse}, false);
        }
        // A size the user or a file has supplied is kept. Only when the box reads as 0 is it taken
        // from the address range.
        if (DataSizeBox() == 0) {
            ReadAddresses();
            ShowRangeDataSize();
        }
        break;
    case FlashOpClass::DeviceSizeChecksum:
        EmptyDataFile();
        if (m_rules.deviceSizeLocksFile)
            Enable({kFsDataFile, kFsBrowse}, false);
        ForceWholeDevice();
        break;
    default: break;
    }
}

void FlashSettings::OnChangeStartAddress(int index) { AddressChosen(kFsStart, index, FlashHandler::StartChosen); }

void FlashSettings::OnChangeEndAddress(int index) { AddressChosen(kFsEnd, index, FlashHandler::EndChosen); }

// Shared by the start and end boxes. The handler argument picks the name lists, so the two boxes
// can react differently to the same operation. Without a selected operation the address is
// selected and no size is computed.
void FlashSettings::AddressChosen(int id, int index, FlashHandler handler)
{
    SelectItem(id, index);
    if (!m_controls[id].box.HasSelection())
        return;
    m_strOperation = Text(kFsOperation);
    if (!m_controls[kFsOperation].box.HasSelection())
        return;
    Enable({kFsLoad}, true);
    m_strOperation = m_controls[kFsOperation].box.SelectedText();
    switch (Class(m_strOperation, handler)) {
    case FlashOpClass::BlankCheck:
        EmptyDataFile();
        ReadAddresses();
        ShowRangeDataSize();
        break;
    case FlashOpClass::ReadAndSave:
        // Read and save has no input to load, so the loading enabled above is locked again. Its
        // output path stays, while a blank check empties the file box.
        Enable({kFsLoad}, false);
        ReadAddresses();
        ShowRangeDataSize();
        break;
    default: break;
    }
}

// Typing into a choice box goes through TypeInto. When that returns false, the index is dropped so
// that HasSelection does not report an item the text no longer stands for.
void FlashSettings::OnEditText(int id, const std::string& text)
{
    if (id == kFsEnd || id == kFsStart || id == kFsOperation) {
        std::string ignored;
        ChoiceBox& box = m_controls[id].box;
        if (!TypeInto(box, ignored, text))
            box.selected = -1;
        return;
    }
    SetText(id, text);
}

// Shows the fault, if there is one, and returns true when the data fits. SavePage uses this and
// RangeTest when it runs interactively.
bool FlashSettings::CapacityTest(std::uint64_t dataSize)
{
    const std::string fault = flashmath::CapacityFault(m_dwStartAddress, dataSize, m_nDeviceSize);
    if (!fault.empty())
        Box(fault);
    return fault.empty();
}

bool FlashSettings::RangeTest(std::uint64_t dataSize, bool anySector)
{
    const std::string fault =
        flashmath::RangeFault(m_dwStartAddress, m_dwEndAddress, m_dwSectorSize, m_nDeviceSize, dataSize, anySector);
    if (!fault.empty())
        Box(fault);
    return fault.empty();
}

// Checks the boxes on OK and takes them over into the members. Returns 0 if they are accepted, or
// -1 after a message or a declined overwrite. The order puts device and addresses before the size
// checks, since those compute with the size code and the range.
int FlashSettings::CheckSettings()
{
    // A scan addresses no flash, so it passes without a device, and the name is set to Unknown.
    if (IsScanInst(m_strOperation.c_str())) {
        m_strFlashName = "Unknown";
        return 0;
    }
    m_strFlashName = Trimmed(Text(kFsName));
    const DeviceInfo* device = Device(m_strFlashName);
    if (!device) {
        Box(kSelectFlash);
        return -1;
    }
    // Read from the database again, so that the checks use the size of the device named in the box
    // now.
    m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
    std::uint64_t dataSize = DataSizeBox();
    m_strVendor = Text(kFsVendor);
    m_strPackage = Text(kFsPackage);
    m_strDescription = Text(kFsDescription);
    m_strOperation = Text(kFsOperation);
    ReadAddresses();
    if (m_dwEndAddress < m_dwStartAddress) {
        Box("Ending Address cannot be smaller Staring Address.\r\n");
        return -1;
    }
    if (m_dwStartAddress == 0 && m_dwEndAddress == 0 && m_nDeviceSize != 512) {
        Box("Ending Address cannot be zero.\r\n");
        return -1;
    }
    const auto rangeData = [this] {
        return flashmath::RangeDataSize(m_dwStartAddress, m_dwEndAddress, m_dwSectorSize, m_nDeviceSize);
    };
    switch (Class(m_strOperation, FlashHandler::OkChecks)) {
    case FlashOpClass::BlankCheck:
    case FlashOpClass::FileSizeChecksum:
        if (dataSize == 0)
            dataSize = rangeData();
        return RangeTest(dataSize, true) ? 0 : -1;
    // The boxes are ignored and the range is set to the whole device. Last sector plus sector size
    // equals the device size when the device is larger than one sector, so the range test then
    // passes.
    case FlashOpClass::DeviceSizeChecksum:
        m_dwStartAddress = 0;
        m_dwEndAddress = flashmath::ToAddress(flashmath::LastSector(m_nDeviceSize, m_dwSectorSize));
        dataSize = flashmath::DeviceBytes(m_nDeviceSize);
        return RangeTest(dataSize, true) ? 0 : -1;
    case FlashOpClass::EraseOnly: return 0;
    case FlashOpClass::ReadAndSave:
        m_strDataFile = Text(kFsDataFile);
        if (m_strDataFile.empty()) {
            Box("Please Enter ReadBack File.");
            return -1;
        }
        // The user is asked before the write probe runs, so declining leaves the existing file
        // unopened for writing.
        if (IsFileReadable(m_strDataFile.c_str()) &&
            !DisplayYesNoBox(m_context, m_strDataFile + "\r\nThis file already exists.\r\nOverwrite existing file?"))
            return -1;
        // The probe opens an existing file for appending and never truncates
        // or removes it.
        if (!IsFileWriteable(m_strDataFile.c_str())) {
            Box("Error opening file\r\n" + m_strDataFile + ".");
            return -1;
        }
        if (dataSize == 0) {
            ReadAddresses();
            dataSize = rangeData();
            SetText(kFsDataSize, SizeText(dataSize));
        }
        // The range is tested only if the capacity test passes, so the user gets one message and
        // not two. CheckSettings and SavePage share these tests.
        return CapacityTest(dataSize) && RangeTest(dataSize, false) ? 0 : -1;
    default: break;
    }
    m_strDataFile = Text(kFsDataFile);
    if (m_strDataFile.empty()) {
        Box("Please Enter Bitstream Data File.");
        return -1;
    }
    if (!IsFileReadable(m_strDataFile.c_str())) {
        Box("Error opening file\r\n" + m_strDataFile + ".");
        return -1;
    }
    // Converts a hex file just to learn whether it is valid. The measured size is not kept, so
    // m_dwDataSize below is still the one from loading.
    if (IsITELAndMOTFile(m_strDataFile.c_str()) >= 0 && !MeasureDataFile(m_strDataFile)) {
        Box(flashprep::InvalidFileText(m_strDataFile));
        return -1;
    }
    if (dataSize == 0) {
        Box("Please Enter Data processing size.");
        return -1;
    }
    if (!CapacityTest(dataSize) || !RangeTest(dataSize, false))
        return -1;
    // Part of a bitstream may be processed, but not more than it holds. The test is skipped when
    // m_dwDataSize is 0, as no size is known then.
    if (m_dwDataSize != 0 && m_dwDataSize < dataSize) {
        Box(Format("Data processing size %llu Bytes is bigger than the Bitstream size %llu Bytes.", dataSize,
                   m_dwDataSize));
        return -1;
    }
    return 0;
}

// The two check boxes are taken over only after the settings pass. endResult becomes 1 last, so a
// refused OK leaves it unchanged.
void FlashSettings::OnOK()
{
    if (CheckSettings() != 0)
        return;
    m_bEraseOnError = m_controls[kFsErase].checked;
    if (m_rules.secureOption)
        m_bSecure = m_controls[kFsSecure].checked;
    endResult = 1;
}

} // namespace dialogs
