#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "programs/tarkon/dialogs/selectdevice/CustomDeviceEditors.h"

class DeviceInfo;
class DeviceList;
class FamilyList;
class Package;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

inline constexpr const char* kFamily1532 = "IEEE 1532";
inline constexpr const char* kFamilyCustom = "Custom";
inline constexpr const char* kFamilySpiCustom = "SPI Serial Flash Custom";
inline constexpr const char* kCustomListVersion = "18.0.2";

// The current device of the database dialog: what the lists, the editors
// and the custom device list exchange.
struct DatabaseDeviceRecord {
    std::string device, family, description, package;
    std::uint32_t idInstruction = 0, usercodeInstruction = 0, usercodeMask = 0;
    std::string bsdlFile, bsdlFileTime;
    std::int32_t bypassLength = 0;
    std::uint32_t bypassValue = 0, bypassInstruction = 0, idCode = 0, idMask = 0;
    std::int32_t idLength = 32, irLength = 0;
    std::string vendor, interface = "JTAG", bypassPattern, adapterVendor, adapterName, kestradControl;
    std::uint32_t programTime = 0, eraseTime = 0, rowWidth = 0, addressLength = 0;
    std::uint32_t usercodeLength = 0, bscanLength = 0, totalFuses = 0;
};

// The ten fields of the "Device Information" group, in their order.
enum DeviceInfoField : int {
    kProgrammingTime,
    kEraseTime,
    kAddressLength,
    kRowWidth,
    kZevId,
    kZevIdLength,
    kJtagId,
    kJtagIdLength,
    kInstructionLength,
    kUsercodeLength,
    kInfoFieldCount
};

// The database dialog's refusals.
inline constexpr const char* kFamilyNotValid = "Device Family is not Valid!";
inline constexpr const char* kDeviceNotValid = "Device is not Valid!";
inline constexpr const char* kPackageNotValid = "Device Package is not Valid!";
inline constexpr const char* kFamilyInvalid = "Device Family is not valid.";
inline constexpr const char* kDeviceInvalid = "Device is not valid.";

// The sector start addresses of a custom SPI flash of 65536-byte sectors by
// its density code (";0x000000;0x010000;..."); empty for a density without.
std::string SpiAddressRanges(std::uint32_t density);

// The "Add/Remove Device(s) in Database List" dialog without its window:
// the program's custom device list (families "IEEE 1532", "Custom" and "SPI
// Serial Flash Custom"), its file "Custom.xdf" in the working folder, the
// three lists, Add, Edit, Remove and OK. The custom device list lives in
// the shell context, across openings.
class DatabaseDeviceModel {
public:
    DatabaseDeviceModel(tarkon::ShellContext& context, CustomDeviceEditors& editors);
    virtual ~DatabaseDeviceModel() = default;

    DatabaseDeviceRecord record;
    ChoiceBox family, device, package;
    std::string description;
    std::array<std::string, kInfoFieldCount> info;

    std::string CustomFilePath() const;

    virtual void OnInitDialog();
    virtual void OnSelchangeFamily();
    void OnSelchangeDevice();
    void OnSelchangePackage();
    void OnEditchangeFamily(const std::string& text);
    void OnEditchangeDevice(const std::string& text);
    void OnEditchangePackage(const std::string& text);
    virtual void OnRemove();
    virtual void OnAdd();
    virtual void OnEdit();
    // True when the dialog closes: the file is written (or removed), then
    // the main database takes the custom devices.
    virtual bool OnOK();
    void ShowDeviceInformation();

    void PickFamily(int i);
    void PickDevice(int i);
    void PickPackage(int i);

    // "0x" and two characters a byte, most significant first: a digit where
    // the mask's nibble is set, else "X".
    static std::string IdText(std::uint32_t id, std::uint32_t mask, int bytes);

protected:
    // The text (with "\r\n") in the message box and the log; false.
    bool Fail(const std::string& text);
    DeviceList* Custom() const;
    bool FillPackages(const char* familyMsg, const char* deviceMsg, const char* packageMsg);
    void ClearInfo();
    // Whether the file reads as a device database (quiet: the list stays as
    // it is, and nothing is said).
    bool ReadCustomFile(const std::string& path, bool quiet);
    // The device database the file holds; null when it reads as none.
    std::unique_ptr<DeviceList> ReadDeviceFile(const std::string& path) const;
    // A plain custom device's record into its device and package.
    void WriteCustomRecord(DeviceInfo& dev, Package& pkg);
    // The Custom Device Information dialog's fields of a custom device; the
    // read-ID instruction in readIdFormat ("%.8lX").
    CustomDeviceFields CustomEditorFields(const DeviceInfo& current, const char* readIdFormat) const;
    // The custom device list (or `list`) into path: false after the message
    // (openFailed or the codec's errors and writeFailed). With `unchanged`,
    // a file that holds those bytes already is left as it is (*unchanged
    // set).
    bool WriteCustomFile(const std::string& path, const char* openFailed, const char* writeFailed,
                         const DeviceList* list = nullptr, bool* unchanged = nullptr);
    // path removed when it is a device database file: false after the
    // message when it cannot be.
    bool RemoveCustomFile(const std::string& path);
    // The chosen device removed from its family after the user's yes: the
    // family, or null when nothing was removed (after the message that says
    // why; an empty choice only when reportEmpty).
    FamilyList* RemoveChosenDevice(bool reportEmpty);
    // The chosen package's part number as the description, and the device's
    // information; "Device Package is not Valid!" when it is not found.
    void ShowChosenPackage();
    // The device list after a removal from fam: its last device chosen.
    void ListAfterRemove(const FamilyList& fam);
    void Refresh(bool infoAgain);
    void RecordFromCustom(const CustomDeviceFields& f);
    DeviceInfo* FindIdentity(const std::string& comm, std::uint32_t id, const std::string& name) const;

    tarkon::ShellContext& m_context;
    CustomDeviceEditors& m_editors;
    std::vector<std::string> m_operations; // the Custom editor's operation names of the last Add

private:
    FamilyList* EnsureFamily();
    void WriteRecord(DeviceInfo& dev, Package& pkg);
    void RecordFrom1532(const Ieee1532DeviceFields& f);
    void RecordFromSpi(const CustomSpiFlashFields& f);

    std::uint32_t m_sectorSize = 0; // the SPI editor's sector size
};

} // namespace dialogs
