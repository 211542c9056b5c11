/*
 * Runs the custom-device side of the database dialog: it loads the custom device list, shows it as
 * family, device and package choices, and applies adds, edits and removals. Data passes through
 * one shared record: an editor's fields are copied into it, and WriteRecord carries it into the
 * list's device and package. The combo handlers cascade from family to device to package, each
 * re-reading the texts the one before has set. Changes stay in the context's in-memory list until
 * OnOK writes the file and then renews the custom families in the main database.
 */
#include "programs/tarkon/dialogs/selectdevice/DatabaseDeviceModel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/ErrorHandler.h"
#include "base/FileDoor.h"
#include "base/WholeFile.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "devicedb/XdfCodec.h"
#include "platform/system/PrivateTempFolder.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace dialogs {

namespace {

// Turns a null C string into an empty one, since building a std::string from null is undefined.
// The device getters' results are passed through here before they are compared or stored.
std::string Text(const char* text)
{
    return text ? text : "";
}

// The format must hold exactly one unsigned long conversion, such as %.8lX. Longer output would be
// cut at 31 characters, which the short hexadecimal forms used here do not reach.
std::string Format(const char* format, unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// With base 16, strtoul takes the digits with or without a leading 0x, so "0x1F" and "1F" both
// give 31. Text that starts with no hexadecimal digit gives 0.
std::uint32_t HexValue(const std::string& text)
{
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// More than any device database file holds.
constexpr std::size_t kMaxCustomFileBytes = std::size_t{64} << 20;

// Any stat failure counts as absent, a path that may not be searched included. A folder of that
// name counts as existing, because only the success of the call is looked at.
bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// One row of the vendor table. The pointers refer to string literals, so a returned copy stays
// valid for the whole run.
struct SpiVendor {
    const char* vendor;
    const char* algorithm;
    int ispId; // -1: none written
};

// The algorithm template and manufacturer code of a custom SPI flash.
SpiVendor SpiVendorOf(const std::string& vendor, std::uint32_t density)
{
    // The vendor is matched exactly, upper and lower case included, so the names must be spelled
    // as the SPI editor delivers them.
    static const SpiVendor kTable[] = {
        {"ATMEL", "ATMEL_AT26A_Algo.svp", 0x1F}, {"Macronix", "M25PE80_Algo.svp", 0xC2},
        {"NexFlash", "NX25P80_Algo.sv", 0xEF},   {"SPANSION", "M25PE80_Algo.svp", 0x01},
        {"SSTI", "SSTI_Algo.svp", 0x0B},         {"STMicro", "M25PE80_Algo.svp", 0x20},
        {"WinBond", "M25PE80_Algo.svp", 0xEF},   {"AMIC", "M25PE80_Algo.svp", 0x7F},
        {"INTEL", "M45PE80_Algo.svp", 0x89},
    };
    // The loop takes each row by value: the size rules below change the copy's algorithm and leave
    // the shared constant table as it is.
    for (SpiVendor v : kTable) {
        if (vendor != v.vendor)
            continue;
        // Small parts need another template than their vendor's usual one. The density is the size
        // code, so 512 means 512 Kbits and 1 means 1 Mbit: ATMEL with 1 gets ATMEL1024_Algo.svp,
        // STMicro with 1 gets M25P10_Algo.svp, and STMicro with 8 keeps M25PE80_Algo.svp.
        if (vendor == "ATMEL" && density == 512)
            v.algorithm = "ATMEL512_Algo.svp";
        else if (vendor == "ATMEL" && density == 1)
            v.algorithm = "ATMEL1024_Algo.svp";
        else if (vendor == "STMicro" && (density == 512 || density == 1))
            v.algorithm = "M25P10_Algo.svp";
        return v;
    }
    // An unlisted vendor still gets a usable template name, but the -1 tells WriteRecord to leave
    // the device's manufacturer code alone.
    return {"", "M25PE80_Algo.svp", -1};
}

} // namespace

// Sector starts of a flash of 65536-byte sectors; empty for a size without
// a list.
std::string SpiAddressRanges(std::uint32_t density)
{
    // Count times step is the flash size in bytes. Code 8 gives 16 sectors of 0x10000, which is 1
    // MByte or 8 Mbits; code 1 is the exception with 4 sectors of 0x8000, which is 128 KBytes or 1
    // Mbit.
    int count = 0;
    std::uint32_t step = 0x10000;
    switch (density) {
    case 1: count = 4, step = 0x8000; break;
    case 2: count = 4; break;
    case 4: count = 8; break;
    case 8: count = 16; break;
    case 16: count = 32; break;
    case 32: count = 64; break;
    case 64: count = 128; break;
    case 128: count = 256; break;
    default: return {};
    }
    // The list both starts and ends with a semicolon. Code 1 gives
    // ;0x000000;0x008000;0x010000;0x018000; as its whole text.
    std::string text = ";";
    for (int i = 0; i < count; ++i) {
        text += Format("0x%06lX;", static_cast<unsigned long>(i) * step);
        // Long lists are broken after each 16 entries, but not after the last one. Code 16 has 32
        // entries, so there is one break, after 0x0F0000.
        if (density >= 16 && i % 16 == 15 && i + 1 < count)
            text += "\r\n";
    }
    return text;
}

DatabaseDeviceModel::DatabaseDeviceModel(tarkon::ShellContext& context, CustomDeviceEditors& editors)
    : m_context(context), m_editors(editors)
{
}

// Built anew at each call, so a change of the working folder or of the leaf name in the context
// takes effect at the next read or write.
std::string DatabaseDeviceModel::CustomFilePath() const
{
    return m_context.g_strWorkingDir + "/" + m_context.customDeviceLeaf;
}

// A borrowed pointer into the context, null while there are no custom devices. It must be fetched
// again after the context's list is replaced or reset, as the old list is destroyed then.
DeviceList* DatabaseDeviceModel::Custom() const
{
    return m_context.g_pCustomDeviceList.get();
}

// Reports in a message box and in the message output, and returns false so that a bool method can
// report and leave in one statement.
bool DatabaseDeviceModel::Fail(const std::string& text)
{
    DisplayMessageBox(m_context, text + "\r\n");
    DisplayMessage(m_context, text + "\r\n");
    return false;
}

// Writes two digits per byte, highest first, and puts X where the mask has no bit set in that
// digit. ID 0x12345678 with mask 0x0FFFFFFF and 4 bytes gives 0xX2345678. A digit that is only
// partly masked is shown in full.
std::string DatabaseDeviceModel::IdText(std::uint32_t id, std::uint32_t mask, int bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int nibble = bytes * 2 - 1; nibble >= 0; --nibble) {
        const unsigned shift = static_cast<unsigned>(nibble) * 4;
        text += ((mask >> shift) & 0xF) != 0 ? kDigits[(id >> shift) & 0xF] : 'X';
    }
    return text;
}

void DatabaseDeviceModel::ClearInfo()
{
    for (std::string& field : info)
        field.clear();
}

// The file's devices; false (the list stays absent) when it cannot be read.
std::unique_ptr<DeviceList> DatabaseDeviceModel::ReadDeviceFile(const std::string& path) const
{
    // A negative code from opening skips the read but not the close, so both outcomes leave
    // through the same path. The list returned is a new object owned by the caller, because the
    // codec ends with this method.
    XdfCodec codec;
    int rc = codec.InitXDFFile(path.c_str(), m_context.g_strStartDir.c_str(), "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    if (rc >= 0 && codec.GetDeviceList())
        return std::make_unique<DeviceList>(codec.GetDeviceList());
    return nullptr;
}

// With quiet set this is only a test of whether the file can be read: the list in memory is not
// replaced and no message appears. OnOK and RemoveCustomFile rely on that while the edited list is
// still in use.
bool DatabaseDeviceModel::ReadCustomFile(const std::string& path, bool quiet)
{
    if (std::unique_ptr<DeviceList> read = ReadDeviceFile(path)) {
        if (!quiet)
            m_context.g_pCustomDeviceList = std::move(read);
        return true;
    }
    if (!quiet)
        Fail("Custom Device file " + path + " cannot be read: it is left as it is.");
    return false;
}

// Starts from a state that works without any custom file: two standard families, the first one
// chosen and nothing else listed. The early returns below leave the dialog in that state.
void DatabaseDeviceModel::OnInitDialog()
{
    family.Reset();
    family.Add(kFamily1532);
    family.Add(kFamilyCustom);
    family.Select(0);
    record.family = kFamily1532;
    device.Reset();
    package.Reset();
    description.clear();
    ClearInfo();

    const std::string path = CustomFilePath();
    // The file is read only when the context holds no list yet. A list from an earlier opening of
    // the dialog is therefore kept, along with changes that have not been written.
    if (!Custom() && FileExists(path))
        ReadCustomFile(path, false);
    DeviceList* list = Custom();
    // A list of no family (a hand-edited file) keeps the two standard entries.
    if (!list || list->GetFamilyCount() == 0)
        return;

    family.Reset();
    for (int i = 0; i < list->GetFamilyCount(); ++i)
        if (const FamilyList* fam = list->GetFamily(i))
            family.Add(Trimmed(Text(fam->GetName())));
    // A list with one standard family gets the other one added as a choice, so that Add can be
    // used for both. The added entry exists only in the combo until EnsureFamily creates it in the
    // list.
    if (list->GetFamilyCount() == 1) {
        if (family.items[0] == kFamily1532)
            family.Add(kFamilyCustom);
        else if (family.items[0] == kFamilyCustom)
            family.Add(kFamily1532);
    }
    family.Select(0);

    // The first family is shown without going through the selection handlers, so the record's
    // family, device and package are filled by hand, in the order in which the lookups depend on
    // them.
    const FamilyList* first = list->GetFamily(0);
    record.family = Text(first->GetName());
    for (int i = 0; i < first->GetDeviceCount(); ++i) {
        const DeviceInfo* dev = first->GetDevice(i);
        if (!dev) {
            Fail(kDeviceNotValid);
            return;
        }
        device.Add(Text(dev->GetCodeName()));
    }
    device.Select(0);
    record.device = device.text;
    // FillPackages finds its device through the record, so the record's family and device must be
    // set before this call.
    if (!FillPackages(kFamilyNotValid, kDeviceNotValid, kPackageNotValid))
        return;
    package.Select(0);
    record.package = package.text;
    ShowChosenPackage();
}

// Looks the package up from the record's three names. Each lookup runs only if the one before
// found something, so a gap at any level ends in the one package message.
void DatabaseDeviceModel::ShowChosenPackage()
{
    FamilyList* fam = Custom() ? Custom()->GetFamily(record.family.c_str()) : nullptr;
    DeviceInfo* dev = fam ? fam->GetDeviceWithCodeName(record.device.c_str()) : nullptr;
    const Package* pkg = dev ? dev->GetDevicePackage()->GetPackage(record.package.c_str()) : nullptr;
    if (!pkg) {
        Fail(kPackageNotValid);
        return;
    }
    // The description shown is the package's PON text, not the device's. An empty one leaves the
    // information fields as they are.
    record.description = Text(pkg->GetPON());
    description = record.description;
    if (!description.empty())
        ShowDeviceInformation();
}

// The package list of the record's device.
bool DatabaseDeviceModel::FillPackages(const char* familyMsg, const char* deviceMsg, const char* packageMsg)
{
    package.Reset();
    // The package list has already been emptied, so a failure here leaves no choices of an earlier
    // device behind. The caller supplies the messages for the three levels of failure.
    FamilyList* fam = Custom() ? Custom()->GetFamily(record.family.c_str()) : nullptr;
    if (!fam)
        return Fail(familyMsg);
    DeviceInfo* dev = fam->GetDeviceWithCodeName(record.device.c_str());
    if (!dev)
        return Fail(deviceMsg);
    const PackageList* packages = dev->GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        const Package* pkg = packages->GetPackage(i);
        if (!pkg)
            return Fail(packageMsg);
        package.Add(Text(pkg->GetType()));
    }
    return true;
}

// First step of the cascade: it lists the family's devices, picks the first and hands over to
// OnSelchangeDevice, which does the same for packages.
void DatabaseDeviceModel::OnSelchangeFamily()
{
    if (!family.HasSelection()) {
        device.Reset();
        package.Reset();
        description.clear();
        return;
    }
    if (!Custom())
        return;
    record.family = family.SelectedText();
    if (record.family.empty())
        return;
    device.Reset();
    FamilyList* fam = Custom()->GetFamily(record.family.c_str());
    // A family can be on offer in the combo without being in the list, as with the standard
    // entries OnInitDialog adds. That is no error, so the dependent fields are emptied without a
    // message.
    if (!fam) {
        package.Reset();
        description.clear();
        ClearInfo();
        return;
    }
    for (int i = 0; i < fam->GetDeviceCount(); ++i) {
        const DeviceInfo* dev = fam->GetDevice(i);
        if (!dev) {
            Fail(kDeviceNotValid);
            return;
        }
        device.Add(Text(dev->GetCodeName()));
    }
    // OnSelchangeDevice takes the family from this text, not from the record, so the text must be
    // set before the call at the end.
    family.text = record.family;
    device.Select(0);
    record.device = device.ItemText(0);
    OnSelchangeDevice();
}

// Second step of the cascade. The family comes from the combo's text, while the device must be a
// real selection with a name; otherwise the lists stay as they are.
void DatabaseDeviceModel::OnSelchangeDevice()
{
    record.family = family.text;
    if (!device.HasSelection() || device.SelectedText().empty())
        return;
    record.device = device.SelectedText();
    if (!FillPackages(kFamilyNotValid, kDeviceNotValid, kPackageNotValid))
        return;
    // OnSelchangePackage reads the device back from this text. Left at an old value, it would look
    // for the package in the wrong device.
    device.text = record.device;
    package.Select(0);
    record.package = package.ItemText(0);
    if (!record.package.empty())
        OnSelchangePackage();
    description = record.description;
    if (!description.empty())
        ShowDeviceInformation();
}

// Last step of the cascade. It rebuilds the record's names from the three combos and looks
// everything up again, so it works alike after a click and after a call from OnSelchangeDevice.
void DatabaseDeviceModel::OnSelchangePackage()
{
    record.family = family.text;
    record.device = device.text;
    if (!package.HasSelection() || package.SelectedText().empty())
        return;
    record.package = package.SelectedText();
    FamilyList* fam = Custom() ? Custom()->GetFamily(record.family.c_str()) : nullptr;
    if (!fam) {
        Fail(kFamilyNotValid);
        return;
    }
    DeviceInfo* dev = fam->GetDeviceWithCodeName(record.device.c_str());
    if (!dev) {
        Fail(kDeviceNotValid);
        return;
    }
    const Package* pkg = dev->GetDevicePackage()->GetPackage(record.package.c_str());
    if (!pkg) {
        Fail(kPackageNotValid);
        return;
    }
    record.description = Text(pkg->GetPON());
    description = record.description;
    if (!description.empty())
        ShowDeviceInformation();
}

// Typed text goes to TypeInto together with the combo and the record's field. Only when that
// returns true does the text take the same path as a pick from the list; the device and package
// versions work the same way.
void DatabaseDeviceModel::OnEditchangeFamily(const std::string& text)
{
    if (TypeInto(family, record.family, text))
        OnSelchangeFamily();
}

void DatabaseDeviceModel::OnEditchangeDevice(const std::string& text)
{
    if (TypeInto(device, record.device, text))
        OnSelchangeDevice();
}

void DatabaseDeviceModel::OnEditchangePackage(const std::string& text)
{
    if (TypeInto(package, record.package, text))
        OnSelchangePackage();
}

// Selects by position and then runs the handler. The order matters, because the handler reads the
// selection from the combo; this holds for the two methods below as well.
void DatabaseDeviceModel::PickFamily(int i)
{
    family.Select(i);
    OnSelchangeFamily();
}

void DatabaseDeviceModel::PickDevice(int i)
{
    device.Select(i);
    OnSelchangeDevice();
}

void DatabaseDeviceModel::PickPackage(int i)
{
    package.Select(i);
    OnSelchangePackage();
}

// Fills the information fields from the record's family and device. They are cleared first, so a
// device that is not found shows blanks and not the values of the one before.
void DatabaseDeviceModel::ShowDeviceInformation()
{
    ClearInfo();
    FamilyList* fam = Custom() ? Custom()->GetFamily(record.family.c_str()) : nullptr;
    const DeviceInfo* dev = fam ? fam->GetDeviceWithCodeName(record.device.c_str()) : nullptr;
    if (!dev)
        return;
    const std::string code = Text(dev->GetCodeName());
    // These four code names get no figures: the instruction length shows question marks and the
    // other fields stay blank.
    if (code == "JTAG-NOP" || code == "JTAG-SVF" || code == "JTAG-ISC" || code == "JTAG-STAPL") {
        info[kInstructionLength] = "????";
        return;
    }
    info[kProgrammingTime] = std::to_string(static_cast<long>(dev->GetProgramTime()));
    info[kEraseTime] = std::to_string(static_cast<std::int32_t>(dev->GetEraseTime()));
    info[kAddressLength] = std::to_string(static_cast<std::int32_t>(dev->GetAddressLength()));
    info[kRowWidth] = std::to_string(static_cast<std::int32_t>(dev->GetDataLength()));
    const std::string comm = Text(dev->GetComm());
    const std::uint32_t jtag = dev->GetjtagDeviceID();
    const std::uint32_t mask = dev->GetDeviceIDMask();
    // The device's own ID is the JTAG one at 4 bytes if it is not zero, otherwise the one-byte qor
    // ID. A qor ID of 0x1F with mask 0xFF is shown as 0x1F.
    const std::string own = jtag != 0 ? IdText(jtag, mask, 4) : IdText(dev->GetqorDeviceID(), mask, 1);
    const std::string length = std::to_string(static_cast<long>(dev->GetIDLength()));
    // The interface decides which pair of fields gets the device's own ID; the other pair shows 0.
    // Any other interface text fills both pairs, each from its own ID field.
    if (comm == "ZEV") {
        info[kZevId] = own, info[kZevIdLength] = length, info[kJtagId] = "0", info[kJtagIdLength] = "0";
    } else if (comm == "JTAG") {
        info[kZevId] = "0", info[kZevIdLength] = "0", info[kJtagId] = own, info[kJtagIdLength] = length;
    } else {
        info[kZevId] = IdText(dev->GetqorDeviceID(), 0xFF, 1);
        // In this case the ZEV ID is one unmasked byte, so its length is fixed at 8 bits. The
        // stored length belongs to the JTAG ID and is shown as 0 when there is none.
        info[kZevIdLength] = "8";
        info[kJtagId] = IdText(jtag, mask, 4);
        info[kJtagIdLength] = jtag != 0 ? length : "0";
    }
    info[kInstructionLength] = std::to_string(static_cast<long>(dev->GetIRLength()));
    info[kUsercodeLength] = std::to_string(static_cast<std::int32_t>(dev->GetPhysicalUESLength()));
}

// Removes the chosen device, then either shows what is left of the family or takes the emptied
// family out of the list.
void DatabaseDeviceModel::OnRemove()
{
    DeviceList* list = Custom();
    FamilyList* fam = RemoveChosenDevice(false);
    if (!fam)
        return;
    // Empty families are not kept, and neither is an empty list: once it is reset, OnOK finds no
    // list and removes the custom file. Neither fam nor list may be used after these deletions.
    if (fam->GetDeviceCount() == 0) {
        list->DeleteFamily(record.family.c_str());
        if (list->GetFamilyCount() == 0)
            m_context.g_pCustomDeviceList.reset();
        device.Reset();
        package.Reset();
        description.clear();
        ClearInfo();
        return;
    }
    ListAfterRemove(*fam);
}

// Returns the family the device was taken from, or null when nothing was removed: no list, no
// device name, an unknown name, or No as the answer. An empty name is reported only if reportEmpty
// is set.
FamilyList* DatabaseDeviceModel::RemoveChosenDevice(bool reportEmpty)
{
    DeviceList* list = Custom();
    if (!list)
        return nullptr;
    record.family = family.text;
    record.device = device.text;
    if (record.device.empty()) {
        if (reportEmpty)
            Fail(kDeviceInvalid);
        return nullptr;
    }
    FamilyList* fam = list->GetFamily(record.family.c_str());
    if (!fam) {
        Fail(kFamilyInvalid);
        return nullptr;
    }
    if (!fam->GetDeviceWithCodeName(record.device.c_str())) {
        Fail(kDeviceInvalid);
        return nullptr;
    }
    if (!DisplayYesNoBox(m_context, "Are you sure want to remove " + record.device + " device ?"))
        return nullptr;
    // The position counts from 0; the family takes them from 1.
    const int pos = fam->GetDevicePos(record.device.c_str());
    // DeleteDevice hands the device back, and the unique_ptr destroys it here. The first device
    // has position 0 and is deleted as number 1.
    std::unique_ptr<DeviceInfo> gone(fam->DeleteDevice(pos + 1));
    return fam;
}

// Lists the remaining devices and chooses the last one: after B is removed from A, B and C, the
// choice is C. The family must still hold a device, which OnRemove checks first.
void DatabaseDeviceModel::ListAfterRemove(const FamilyList& fam)
{
    device.Reset();
    package.Reset();
    for (int i = 0; i < fam.GetDeviceCount(); ++i) {
        const DeviceInfo* dev = fam.GetDevice(i);
        if (!dev) {
            Fail(kDeviceInvalid);
            return;
        }
        // The record's device is overwritten on each pass, so after the loop it names the last
        // device. This is what selects it below.
        record.device = Text(dev->GetCodeName());
        device.Add(record.device);
    }
    record.device = Trimmed(record.device);
    const int at = device.Find(record.device);
    if (at < 0) {
        Fail(kDeviceInvalid);
        return;
    }
    device.Select(at);
    // Goes the way of typed text, so that the package list and the description follow the newly
    // chosen device.
    OnEditchangeDevice(record.device);
    ShowDeviceInformation();
}

// A device's identity is its interface, ID and code name together. The same name with another ID
// is a different device, which is why OnAdd can list it beside the first without asking.
DeviceInfo* DatabaseDeviceModel::FindIdentity(const std::string& comm, std::uint32_t id, const std::string& name) const
{
    return Custom() ? Custom()->GetDeviceWithCommAndIDAndCodeName(comm.c_str(), id, name.c_str()) : nullptr;
}

// Sets all the values that WriteRecord reads for an IEEE 1532 device except the family, which the
// caller has put in the record before. Values of the other editors may remain in the record but
// are not read for this family.
void DatabaseDeviceModel::RecordFrom1532(const Ieee1532DeviceFields& f)
{
    record.device = f.name;
    // An empty description falls back to the name. WriteRecord skips empty descriptions, so
    // without this a new device would have none.
    record.description = f.description.empty() ? f.name : f.description;
    record.package = f.package;
    record.idCode = f.idCode;
    record.idMask = f.idMask;
    record.idInstruction = f.idInstruction;
    record.idLength = f.idLength;
    record.bsdlFile = f.bsdlFile;
    record.bsdlFileTime = f.bsdlFileTime;
    record.irLength = f.irLength;
    record.bypassInstruction = f.bypassInstruction;
    record.bypassLength = f.bypassLength;
    record.bypassValue = f.bypassValue;
    record.usercodeInstruction = f.usercodeInstruction;
    record.usercodeMask = f.usercodeMask;
}

// Converts the editor's hexadecimal texts to numbers; a text without digits becomes 0. The
// operation list is kept beside the record, as it belongs to the family and not to a single
// device.
void DatabaseDeviceModel::RecordFromCustom(const CustomDeviceFields& f)
{
    record.device = f.name;
    record.description = f.fullName.empty() ? f.name : f.fullName;
    record.package = f.package;
    record.interface = f.interface;
    record.idCode = HexValue(f.id);
    record.idMask = HexValue(f.idMask);
    record.idInstruction = HexValue(f.readIdInstruction);
    record.idLength = f.idLength;
    record.irLength = f.irLength;
    record.bypassPattern = f.bypassPattern;
    record.bsdlFile = f.bsdlFile;
    record.vendor = f.vendor;
    record.programTime = static_cast<std::uint32_t>(f.programTime);
    record.eraseTime = static_cast<std::uint32_t>(f.eraseTime);
    record.rowWidth = static_cast<std::uint32_t>(f.rowWidth);
    record.addressLength = static_cast<std::uint32_t>(f.addressLength);
    record.usercodeLength = static_cast<std::uint32_t>(f.usercodeLength);
    record.bscanLength = static_cast<std::uint32_t>(f.bscanLength);
    record.totalFuses = static_cast<std::uint32_t>(f.totalFuses);
    record.adapterVendor = f.adapterVendor;
    record.adapterName = f.adapterName;
    record.kestradControl = f.kestradControl;
    m_operations = f.operations;
}

// The record's fuse count carries the density code here, not a number of fuses: 8 stands for 8
// Mbits. WriteRecord passes that code on to SpiVendorOf and SpiAddressRanges.
void DatabaseDeviceModel::RecordFromSpi(const CustomSpiFlashFields& f)
{
    record.device = f.name;
    record.description = f.description.empty() ? f.name : f.description;
    record.package = f.package;
    record.idCode = HexValue(f.deviceId);
    record.vendor = f.vendor;
    record.totalFuses = static_cast<std::uint32_t>(f.density);
    m_sectorSize = f.sectorSize;
}

// The record's family in the custom list, made (with the list) when absent.
FamilyList* DatabaseDeviceModel::EnsureFamily()
{
    // The list is created only when the first device is added, so until then a null list means
    // that there are no custom devices.
    if (!Custom()) {
        auto list = std::make_unique<DeviceList>();
        list->SetComment("");
        list->SetVersion(kCustomListVersion);
        m_context.g_pCustomDeviceList = std::move(list);
    }
    if (FamilyList* fam = Custom()->GetFamily(record.family.c_str()))
        return fam;
    FamilyList* fam = Custom()->NewFamily();
    fam->SetName(record.family.c_str());
    // What follows applies only to a family made just now. The SPI family is hidden, and the
    // custom family takes the operations gathered at the editor's OK; a family that already exists
    // has returned above with its own operations kept.
    if (record.family == kFamilySpiCustom)
        fam->SetHidden(true);
    if (record.family == kFamilyCustom)
        for (const std::string& op : m_operations)
            fam->AddOperationList(op.c_str());
    return fam;
}

// Writes a device of the custom family. Most numbers are written only if they are not zero, so for
// a device being edited a zero leaves the stored value in place.
void DatabaseDeviceModel::WriteCustomRecord(DeviceInfo& dev, Package& pkg)
{
    const DatabaseDeviceRecord& r = record;
    if (!r.description.empty()) {
        dev.SetPON(r.description.c_str());
        pkg.SetPON(r.description.c_str());
    }
    pkg.SetType(r.package.c_str());
    dev.SetComm(r.interface.c_str());
    // The ID goes into the field of its interface. FindIdentity is called with that interface and
    // ID, so the two must agree for a device to be found again.
    if (r.interface == "ZEV")
        dev.SetqorDeviceID(r.idCode);
    else
        dev.SetjtagDeviceID(r.idCode);
    dev.SetDeviceIDMask(r.idMask);
    dev.SetDeviceIDScanMask(r.idMask);
    dev.SetIDInstruction(r.idInstruction);
    // The lengths are stored in 16 bits, so values above 65535 would lose their upper part.
    dev.SetIDLength(static_cast<std::uint16_t>(r.idLength));
    dev.SetIRLength(static_cast<std::uint16_t>(r.irLength));
    dev.SetInstructionBypassPattern(r.bypassPattern.c_str());
    dev.SetVendor(r.vendor.c_str());
    if (r.programTime != 0)
        dev.SetProgramTime(static_cast<std::uint16_t>(r.programTime));
    if (r.eraseTime != 0)
        dev.SetEraseTime(r.eraseTime);
    if (r.rowWidth != 0)
        dev.SetDataLength(r.rowWidth);
    if (r.addressLength != 0)
        dev.SetAddressLength(r.addressLength);
    // The usercode length is kept twice: as the physical length, and as the logical length of the
    // interface in use.
    if (r.usercodeLength != 0) {
        dev.SetPhysicalUESLength(r.usercodeLength);
        if (r.interface == "ZEV")
            dev.SetqorLogicalUESLength(r.usercodeLength);
        else
            dev.SetjtagLogicalUESLength(r.usercodeLength);
    }
    if (r.bscanLength != 0)
        dev.SetBSCANLength(r.bscanLength);
    if (r.totalFuses != 0)
        dev.SetFuseNumber(r.totalFuses);
    if (!r.kestradControl.empty())
        pkg.SetKestradSetting(r.kestradControl.c_str());
    // An adapter needs both vendor and name; with only one of them given, nothing is added.
    if (!r.adapterVendor.empty() && !r.adapterName.empty()) {
        // An edit that keeps the adapter does not list it twice.
        bool known = false;
        for (int i = 0; i < pkg.GetAdapterCount(); ++i)
            known = known || (Text(pkg.GetAdapterVendor(i)) == r.adapterVendor &&
                              Text(pkg.GetAdapterName(i)) == r.adapterName);
        if (!known)
            pkg.AddAdapter(r.adapterVendor.c_str(), r.adapterName.c_str());
    }
}

// Carries the record into a device and its package, with one branch per family. The callers let
// only the three custom families through, so the last branch is the SPI flash.
void DatabaseDeviceModel::WriteRecord(DeviceInfo& dev, Package& pkg)
{
    const DatabaseDeviceRecord& r = record;
    // Name and code name are set alike. The lookups and the combos use the code name, so a renamed
    // device is found under its new name at once.
    dev.SetName(r.device.c_str());
    dev.SetCodeName(r.device.c_str());
    dev.SetFamily(r.family.c_str());
    if (r.family == kFamily1532) {
        if (!r.description.empty())
            dev.SetPON(r.description.c_str());
        if (!r.package.empty()) {
            pkg.SetType(r.package.c_str());
            if (!r.description.empty())
                pkg.SetPON(r.description.c_str());
        }
        // In this branch a zero or an empty text means not given, and the device keeps what it
        // has. An ID once set is therefore not cleared by entering 0.
        if (r.idCode != 0)
            dev.SetjtagDeviceID(r.idCode);
        if (r.idMask != 0) {
            dev.SetDeviceIDMask(r.idMask);
            dev.SetDeviceIDScanMask(r.idMask);
        }
        if (r.idInstruction != 0)
            dev.SetIDInstruction(r.idInstruction);
        if (r.usercodeInstruction != 0) {
            dev.SetUSERCODEIntruction(r.usercodeInstruction);
            // The mask is stored as text of eight digits, so 0xFFFF becomes 0000FFFF. OnEdit turns
            // it back into a number with HexValue.
            dev.SetjtagUESMask(Format("%.8lX", r.usercodeMask).c_str());
        }
        if (r.idLength > 0)
            dev.SetIDLength(static_cast<std::uint16_t>(r.idLength));
        // A bypass instruction has a meaning only with a known instruction register length, so it
        // is written only together with one.
        if (r.irLength > 0) {
            dev.SetIRLength(static_cast<std::uint16_t>(r.irLength));
            if (r.bypassInstruction != 0)
                dev.SetInstructionBypass(r.bypassInstruction);
        }
        if (r.bypassLength > 0) {
            dev.SetBypassLength(static_cast<std::uint16_t>(r.bypassLength));
            dev.SetBypassValue(r.bypassValue);
        }
        if (!r.bsdlFile.empty()) {
            dev.SetBSDLFile(r.bsdlFile.c_str());
            if (!r.bsdlFileTime.empty())
                dev.SetBSDLFileTime(r.bsdlFileTime.c_str());
        }
        dev.SetVendor("");
        // The interface is fixed for this family, and OnAdd and OnEdit look for its devices under
        // the same JTAG text.
        dev.SetComm("JTAG");
    } else if (r.family == kFamilyCustom) {
        WriteCustomRecord(dev, pkg);
    } else {
        if (!r.description.empty()) {
            dev.SetPON(r.description.c_str());
            pkg.SetPON(r.description.c_str());
        }
        pkg.SetType(r.package.c_str());
        dev.SetjtagDeviceID(r.idCode);
        dev.SetVendor(r.vendor.c_str());
        // The fuse count is the density code at this point. For ATMEL with 512, this gives
        // ATMEL512_Algo.svp and code 0x1F, and the code goes into the qor ID field.
        const SpiVendor v = SpiVendorOf(r.vendor, r.totalFuses);
        dev.SetAlgTemplate(v.algorithm);
        if (v.ispId >= 0)
            dev.SetqorDeviceID(static_cast<std::uint32_t>(v.ispId));
        if (r.totalFuses != 0)
            dev.SetFuseNumber(r.totalFuses);
        // The start addresses hold only for the standard sector size. With another size, or a
        // density without a list, the device's address ranges are left untouched.
        if (m_sectorSize == 65536) {
            const std::string ranges = SpiAddressRanges(r.totalFuses);
            if (!ranges.empty())
                dev.SetlistAddressRange(ranges.c_str());
        }
        dev.SetComm("JTAG");
        // The mask covers one byte, in line with the two-digit ID that OnEdit offers for these
        // devices.
        dev.SetDeviceIDMask(255);
        dev.SetDeviceIDScanMask(255);
    }
    if (!r.description.empty())
        description = r.description;
}

// Lists the record's family again after an add or edit and selects the record's device. With
// infoAgain the information is filled even if the description is empty, a case the selection
// handlers pass over.
void DatabaseDeviceModel::Refresh(bool infoAgain)
{
    device.Reset();
    package.Reset();
    FamilyList* fam = Custom() ? Custom()->GetFamily(record.family.c_str()) : nullptr;
    if (!fam) {
        Fail(kFamilyInvalid);
        return;
    }
    if (record.family == kFamilySpiCustom)
        fam->SetHidden(true);
    for (int i = 0; i < fam->GetDeviceCount(); ++i) {
        const DeviceInfo* dev = fam->GetDevice(i);
        if (!dev) {
            Fail(kDeviceInvalid);
            return;
        }
        device.Add(Text(dev->GetCodeName()));
    }
    // Without a device name the first entry is chosen, and the packages and the information are
    // not filled.
    if (record.device.empty()) {
        device.Select(0);
        record.device = device.text;
        return;
    }
    record.device = Trimmed(record.device);
    const int at = device.Find(record.device);
    // The device was written under this name just before, so not finding it is reported as an
    // error and nothing is selected.
    if (at < 0) {
        Fail(kDeviceInvalid);
        return;
    }
    device.Select(at);
    OnEditchangeDevice(record.device);
    if (infoAgain)
        ShowDeviceInformation();
}

// Opens the editor of the chosen family with default values, then overwrites a device of the same
// identity or creates a new one. Cancel leaves the record's values and the list as they were,
// apart from the family name.
void DatabaseDeviceModel::OnAdd()
{
    record.family = family.text;
    const std::string fam = record.family;
    std::string comm = "JTAG";
    if (fam == kFamily1532) {
        Ieee1532DeviceFields f;
        if (!m_editors.Edit1532Device(f))
            return;
        RecordFrom1532(f);
    } else if (fam == kFamilyCustom) {
        CustomDeviceFields f;
        if (!m_editors.EditCustomDevice(f))
            return;
        RecordFromCustom(f);
        // A custom device may use another interface than JTAG, and the search for an existing
        // device must go by the one just entered.
        comm = record.interface;
    } else if (fam == kFamilySpiCustom) {
        CustomSpiFlashFields f;
        if (!m_editors.EditSpiFlashDevice(f))
            return;
        RecordFromSpi(f);
    } else {
        return;
    }

    // The search has to wait until the editor closes, because the identity consists of what was
    // typed there. Answering No leaves the list unchanged, though the record already holds the new
    // values.
    DeviceInfo* dev = FindIdentity(comm, record.idCode, record.device);
    Package* pkg = nullptr;
    if (dev) {
        if (!DisplayYesNoBox(m_context, "Device already exist!\nOverwrite Existing Device?"))
            return;
        // A device may have several packages. The last one is rewritten, and one is created if
        // there is none, so that WriteRecord has a package to fill.
        pkg = dev->GetDevicePackage()->GetLastPackage();
        if (!pkg)
            pkg = dev->GetDevicePackage()->NewPackage();
    } else {
        // This local name hides the family combo within the block. EnsureFamily reads the record,
        // which was filled above.
        FamilyList* family = EnsureFamily();
        dev = family->NewDevice();
        dev->SetFamily(record.family.c_str());
        pkg = dev->GetDevicePackage()->NewPackage();
    }
    WriteRecord(*dev, *pkg);
    Refresh(fam != kFamily1532);
}

// Builds the editor's starting values from a stored device, the reverse of RecordFromCustom. The
// caller picks the number format for the read-ID instruction.
CustomDeviceFields DatabaseDeviceModel::CustomEditorFields(const DeviceInfo& current, const char* readIdFormat) const
{
    CustomDeviceFields f;
    f.name = Text(current.GetName());
    f.fullName = Text(current.GetPON());
    f.interface = Text(current.GetComm());
    // ZEV IDs are shown with two digits and JTAG IDs with eight, so 0x1F appears as 0x1F or as
    // 0x0000001F. HexValue reads both back to the same number.
    if (f.interface == "ZEV") {
        f.id = "0x" + Format("%.2lX", current.GetqorDeviceID());
        f.idMask = "0x" + Format("%.2lX", current.GetDeviceIDMask());
    } else {
        f.id = "0x" + Format("%.8lX", current.GetjtagDeviceID());
        f.idMask = "0x" + Format("%.8lX", current.GetDeviceIDMask());
    }
    f.idLength = current.GetIDLength();
    f.bsdlFile = record.bsdlFile;
    f.irLength = current.GetIRLength();
    f.vendor = Text(current.GetVendor());
    f.totalFuses = static_cast<int>(current.GetFuseNumber());
    f.bscanLength = static_cast<int>(current.GetBSCANLength());
    f.usercodeLength = static_cast<int>(current.GetPhysicalUESLength());
    f.addressLength = static_cast<int>(current.GetAddressLength());
    f.rowWidth = static_cast<int>(current.GetDataLength());
    f.eraseTime = static_cast<int>(current.GetEraseTime());
    f.programTime = current.GetProgramTime();
    f.readIdInstruction = "0x" + Format(readIdFormat, current.GetIDInstruction());
    f.bypassPattern = Text(current.GetInstructionBypassPattern());
    // The last package is shown because it is also the one OnEdit writes back to. Of its adapters
    // only the first is offered.
    if (const Package* last = current.GetDevicePackage()->GetLastPackage()) {
        f.package = Text(last->GetType());
        f.kestradControl = Text(last->GetKestradSetting());
        if (last->GetAdapterCount() > 0) {
            f.adapterName = Text(last->GetAdapterName(0));
            f.adapterVendor = Text(last->GetAdapterVendor(0));
        }
    }
    return f;
}

// Opens the editor with the chosen device's values and writes the result into that same device.
// The position in the list stays, even if the name or ID has changed.
void DatabaseDeviceModel::OnEdit()
{
    record.family = family.text;
    record.device = device.text;
    const std::string fam = record.family;
    if (record.device.empty())
        return;
    FamilyList* list = Custom() ? Custom()->GetFamily(fam.c_str()) : nullptr;
    const DeviceInfo* current = list ? list->GetDeviceWithCodeName(record.device.c_str()) : nullptr;
    const Package* last = current ? current->GetDevicePackage()->GetLastPackage() : nullptr;
    // The record to change, found by its identity before the editor opens,
    // so that a new name or ID is written into it.
    DeviceInfo* target = nullptr;
    if (fam == kFamily1532) {
        // This entry cannot be edited; the method leaves before any editor opens.
        if (record.device == "JTAG-NOP")
            return;
        Ieee1532DeviceFields f;
        if (current) {
            f.name = Text(current->GetName());
            f.description = Text(current->GetPON());
            f.idCode = current->GetjtagDeviceID();
            f.idMask = current->GetDeviceIDMask();
            f.idLength = current->GetIDLength();
            f.bsdlFile = Text(current->GetBSDLFile());
            f.bsdlFileTime = Text(current->GetBSDLFileTime());
            f.irLength = current->GetIRLength();
            f.idInstruction = current->GetIDInstruction();
            f.usercodeInstruction = current->GetUSERCODEInstruction();
            // A null or empty mask text keeps the default of all bits set. Converting it would
            // give 0, a mask that compares nothing.
            if (const char* mask = current->GetjtagUESMask(); mask && *mask)
                f.usercodeMask = HexValue(mask);
            f.bypassInstruction = current->GetInstructionBypass();
            f.bypassLength = current->GetBypassLength();
            f.bypassValue = current->GetBypassValue();
            if (last)
                f.package = Text(last->GetType());
            target = FindIdentity("JTAG", current->GetjtagDeviceID(), Text(current->GetCodeName()));
        }
        if (!m_editors.Edit1532Device(f))
            return;
        RecordFrom1532(f);
    } else if (fam == kFamilyCustom) {
        CustomDeviceFields f;
        if (current) {
            f = CustomEditorFields(*current, "%.8lX");
            const bool zev = f.interface == "ZEV";
            // The ID must come from the field that belongs to the interface, or the device would
            // not be found under its own identity.
            target = FindIdentity(f.interface, zev ? current->GetqorDeviceID() : current->GetjtagDeviceID(),
                                  Text(current->GetCodeName()));
        }
        if (!m_editors.EditCustomDevice(f))
            return;
        RecordFromCustom(f);
    } else if (fam == kFamilySpiCustom) {
        CustomSpiFlashFields f;
        if (current) {
            f.name = Text(current->GetName());
            f.description = Text(current->GetPON());
            f.deviceId = "0x" + Format("%.2lX", current->GetjtagDeviceID());
            f.vendor = Text(current->GetVendor());
            f.density = static_cast<int>(current->GetFuseNumber());
            if (last)
                f.package = Text(last->GetType());
            target = FindIdentity("JTAG", current->GetjtagDeviceID(), Text(current->GetCodeName()));
        }
        if (!m_editors.EditSpiFlashDevice(f))
            return;
        RecordFromSpi(f);
    } else {
        return;
    }
    // WriteRecord changes the device in place, and as in OnAdd the last package takes the package
    // values.
    if (target) {
        Package* pkg = target->GetDevicePackage()->GetLastPackage();
        if (!pkg)
            pkg = target->GetDevicePackage()->NewPackage();
        WriteRecord(*target, *pkg);
    }
    Refresh(fam != kFamily1532);
}

// Writes the given list, or the context's own if list is null, and reports failures itself. If
// unchanged is passed, a file that already holds the same bytes is left alone and the flag is set;
// without it the file is replaced each time.
bool DatabaseDeviceModel::WriteCustomFile(const std::string& path, const char* openFailed, const char* writeFailed,
                                          const DeviceList* list, bool* unchanged)
{
    if (unchanged)
        *unchanged = false;
    // The custom devices are the suite's settings: written under the
    // settings' permit, and a file held otherwise (a chain, a data file) is
    // refused before anything is written.
    const bkit::WritePermit permit = bkit::WritePermit::Settings();
    if (const std::string refused = platform::AtomicFile::InUse(path, permit); !refused.empty()) {
        DisplayMessageBox(m_context, refused + "\r\n");
        return false;
    }
    // The codec writes a file of its own in the process's private folder;
    // the custom file is replaced from it whole.
    const std::string& folder = platform::PrivateTempFolder();
    const std::string staged = folder.empty() ? std::string() : folder + "/custom-devices.xdf";
    XdfCodec codec;
    // An empty folder name means there is no private folder. It is treated like a file that cannot
    // be opened, and the custom file has not been touched yet.
    if (staged.empty() || codec.InitXDFFile(staged.c_str(), m_context.g_strStartDir.c_str(), "WRITE") < 0) {
        DisplayMessageBox(m_context, std::string(openFailed) + "\r\n");
        return false;
    }
    codec.SetXDF(list ? list : Custom());
    const int rc = codec.Write();
    // The codec must be done with the staged file before that file is compared or copied below.
    codec.CloseFile();
    if (rc >= 0 && unchanged) {
        std::string now, then;
        // Only two complete reads with equal contents count as unchanged. If either read fails,
        // for instance because there is no custom file yet, the normal replacement follows.
        if (bkit::ReadRegularFile(staged, now, kMaxCustomFileBytes) == bkit::WholeFile::kRead &&
            bkit::ReadRegularFile(path, then, kMaxCustomFileBytes) == bkit::WholeFile::kRead && now == then) {
            bkit::RemoveFile(staged, bkit::WritePermit());
            *unchanged = true;
            return true;
        }
    }
    if (rc >= 0) {
        platform::AtomicFile out;
        // Each step runs only if the one before succeeded. The staged copy is removed whatever the
        // result, and a failure at any step shows the caller's openFailed text.
        const bool placed = out.Open(path, permit) && out.CopyFrom(staged) && out.Commit();
        bkit::RemoveFile(staged, bkit::WritePermit());
        if (placed)
            return true;
        DisplayMessageBox(m_context, std::string(openFailed) + "\r\n");
        return false;
    }
    bkit::RemoveFile(staged, bkit::WritePermit());
    std::string text;
    // The codec's own messages are collected, one to a line, and shown above the general text; an
    // entry without text is skipped.
    if (ErrorHandler* errors = codec.GetErrorHandler())
        for (int i = 0; i < errors->GetNumberOfErrorOccured(); ++i)
            if (const char* e = errors->GetErrorOccured(i))
                text += std::string(e) + "\n";
    DisplayMessageBox(m_context, text + "\r\n" + writeFailed + "\r\n");
    return false;
}

// True means that nothing stands in the way of closing the dialog, which includes a file that is
// absent or was left in place. Only a removal that was tried and failed gives false.
bool DatabaseDeviceModel::RemoveCustomFile(const std::string& path)
{
    // A file that is no device database is the user's: it stays.
    if (!FileExists(path) || !ReadCustomFile(path, true))
        return true;
    std::string why;
    if (bkit::RemoveFile(path, bkit::WritePermit::Settings(), &why))
        return true;
    // A file held otherwise is named as such; else it could not be removed.
    const std::string refused = platform::AtomicFile::InUse(path, bkit::WritePermit::Settings());
    DisplayMessageBox(m_context,
                      (refused.empty() ? "Custom Device file " + path + " cannot be removed." : refused) + "\r\n");
    return false;
}

// Takes the edits over in three steps: check the list, bring the file up to date, renew the main
// database. A false return at any point leaves the main database as it was.
bool DatabaseDeviceModel::OnOK()
{
    const std::string path = CustomFilePath();
    DeviceList* list = Custom();
    if (list) {
        // The whole list is checked before anything is written, so a missing entry cannot end up
        // in a half-valid file.
        for (int i = 0; i < list->GetFamilyCount(); ++i) {
            const FamilyList* fam = list->GetFamily(i);
            if (!fam)
                return Fail(kFamilyNotValid);
            for (int d = 0; d < fam->GetDeviceCount(); ++d)
                if (!fam->GetDevice(d))
                    return Fail(kDeviceNotValid);
        }
        // An existing file that cannot be read may hold something the user needs, so it is
        // replaced only after a Yes. The quiet read leaves the list about to be written untouched.
        if (FileExists(path) && !ReadCustomFile(path, true) &&
            !DisplayYesNoBox(m_context, "The custom device file " + path +
                                            " cannot be read.\r\nReplace it with the devices listed here?"))
            return false;
        if (!WriteCustomFile(path, "Custom Device file Write failed.", "Custom Device XDF file Write failed."))
            return false;
    } else if (!RemoveCustomFile(path)) {
        return false;
    }
    if (DeviceList* db = m_context.g_pDeviceList.get()) {
        // The old custom families are deleted before the list is added, so that edited devices do
        // not appear beside their earlier versions. This also runs without a list: after the last
        // removal the custom devices disappear from the main database too.
        for (const char* name : {kFamily1532, kFamilyCustom, kFamilySpiCustom})
            if (db->GetFamily(name))
                db->DeleteFamily(name);
        if (list)
            db->AddNewDeviceList(list);
    }
    return true;
}

} // namespace dialogs
