#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "rules/ConverterRunner.h"

class DeviceInfo;
class DeviceList;
class FamilyList;
class XcfFlashDevice;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

struct FpgaLoaderState;

// The controls of the flash set-up forms, by their template ids.
enum FlashSetupControl : int {
    kFsSelect = 1165,
    kFsName = 1166,
    kFsVendor = 1167,
    kFsDescription = 1168,
    kFsPackage = 1169,
    kFsDeviceSize = 1170,
    kFsMBits = 1171,
    kFsKBits = 1172,
    kFsStart = 1173,
    kFsEnd = 1174,
    kFsDataSize = 1175,
    kFsLoad = 1176,
    kFsOperation = 1177,
    kFsErase = 1178,
    kFsBrowse = 1179,
    kFsDataFile = 1180,
    // The dual boot PROM's part.
    kFsGolden = 1203,
    kFsGoldenBrowse = 1204,
    kFsPrimary = 1205,
    kFsPrimaryBrowse = 1206,
    kFsGenerate = 1207,
    kFsSecure = 1208,
    // The flash device page's read-back file.
    kFsOutput = 925,
    kFsOutputBrowse = 927,
};

// How a flash operation is treated.
enum class FlashOpClass { BlankCheck, FileSizeChecksum, DeviceSizeChecksum, ReadAndSave, EraseOnly, Scan, Program };
// The handlers whose recognised names differ from dialog to dialog.
enum class FlashHandler { Opening = 0, OperationChosen = 1, StartChosen = 2, EndChosen = 3, OkChecks = 4 };

// What one flash dialog recognises where the shared rules leave it to the
// dialog: the blank-check, file-size and device-size checksum names of each
// handler, and the MRAM parts.
struct FlashDialogRules {
    std::vector<std::string> blank[5], fileSize[5], deviceSize[5];
    bool mramReadAndSave = false;  // "SPI MRAM Read and Save" reads and saves
    bool secureOption = false;     // "Secure SPI Flash Device after Programming" for a PROTECTION device
    bool mramOperations = false;   // an MRAM flash offers its own family's operations
    bool dropMramFamilies = false; // the selection offers no MRAM family
    bool vendorAtSelection = false;
    bool accessOperations = true;   // the unlock and POWER2 entries of a device by its access
    bool fileSizeClearsFile = false; // a file-size checksum names no data file: its box and Browse go off
    bool deviceSizeLocksFile = false; // a device-size checksum chosen turns the data file box and Browse off too
    bool loadChecksFile = true;     // Load From File stops on an unreadable file and takes a hex file's start
    bool measureWithoutDevice = true; // the opening measures the data file before a flash is named
    std::string caption = "SPI Flash Device Setup";
};
// The rules of the single-image and the dual-image SPI flash set-up
// dialogs, and of the SPI serial flash device dialog (a device and its
// size alone).
const FlashDialogRules& SingleImageFlashRules();
const FlashDialogRules& DualImageFlashRules();
const FlashDialogRules& SerialFlashRules();
// The rules of the FPGA loader's flash device page.
const FlashDialogRules& FlashPageRules();

// The arithmetic of flash sizes and address ranges, in 64 bits so that no
// device or range past 4 GiB wraps.
namespace flashmath {
// Size codes: 512 is 512 Kbit, 513 is 512 Mbit, 0 no device, n is n Mbit.
std::uint64_t DeviceBytes(int code);
std::uint64_t DeviceBits(int code);
// What the "Device Size:" box shows, and whether the unit is "KBits".
std::string SizeBoxText(int code);
bool KiloBits(int code);
// "0x%.6X", and its reading back (hexadecimal, with or without "0x").
std::string AddressText(std::uint64_t address);
std::optional<std::uint32_t> ReadAddress(const std::string& text);
// The sector of a device with that many address entries; 0 when the
// entries outnumber the bytes.
std::uint64_t SectorSize(int code, std::size_t entries);
// ending + sector - starting, and the whole sectors the range covers; a
// sector of 0 counts as the whole device.
std::int64_t RangeSize(std::uint32_t start, std::uint32_t end, std::uint64_t sector, int code);
std::uint64_t RangeDataSize(std::uint32_t start, std::uint32_t end, std::uint64_t sector, int code);
std::uint64_t LastSector(int code, std::uint64_t sector);
// An address the 32-bit records hold: larger ones stop at their top.
std::uint32_t ToAddress(std::uint64_t address);
// The start of the last sector that data from start fills; the sector
// itself when that is 0.
std::uint64_t EndForData(std::uint64_t start, std::uint64_t dataSize, std::uint64_t sector);
// The capacity test (start plus the data within the device) and the range
// test (the range from start to end holds the data; a sector of 0 passes
// unless anySector): the refusal's text, empty when the test passes.
std::string CapacityFault(std::uint32_t start, std::uint64_t dataSize, int code);
std::string RangeFault(std::uint32_t start, std::uint32_t end, std::uint64_t sector, int code, std::uint64_t dataSize,
                       bool anySector);
} // namespace flashmath

// The class of an operation name in a handler of a dialog.
FlashOpClass ClassOfFlashOperation(const std::string& name, FlashHandler handler, const FlashDialogRules& rules);

// A flash device chosen in the Select Device dialog with vendor choice.
struct FlashPick {
    std::string family, device, vendor, package;
};

// The windows a flash dialog opens.
class FlashSettingsRequests {
public:
    virtual ~FlashSettingsRequests() = default;
    virtual std::optional<std::string> ChooseFile(const FileRequest& request) = 0;
    // The Select Device dialog over list, preset with the current device.
    virtual std::optional<FlashPick> SelectFlashDevice(const DeviceList& list, const FlashPick& preset) = 0;
    // Runs the file writer and waits for it; a window runs it off its own
    // thread under the wait window.
    virtual rules::ProcessResult RunWriter(const std::string& program, const std::vector<std::string>& args,
                                           const std::string& workDir);
};

// The settings of a flash behind an FPGA and the rules its set-up dialogs
// share: the device and its size, the address range, the operation list,
// the data or read-back file and the checks of OK. A form binds its
// widgets to the control table by id, shows it after every handler and
// hands the user's actions to the handlers; OnOK ends with endResult 1
// only when every check passed.
class FlashSettings {
public:
    FlashSettings(tarkon::ShellContext& context, FlashSettingsRequests& requests, const FlashDialogRules& rules);

    // The settings; the opener fills them and reads them back after OK.
    std::string m_strFlashName, m_strFlashFamily, m_strVendor, m_strPackage, m_strDescription;
    std::string m_strDataFile, m_strFPGAFamily, m_strFPGAName, m_strOperation;
    std::uint32_t m_dwStartAddress = 0, m_dwEndAddress = 0;
    int m_nDeviceSize = 0;
    std::uint64_t m_dwDataSize = 0;
    std::uint64_t m_dwSectorSize = 65536;
    bool m_bEraseOnError = true;
    bool m_bSecure = false;
    bool m_bSPI = true;

    // 0 while open, 1 OK, 2 Cancel.
    int endResult = 0;
    std::string caption;

    // The opener's exchange (Device Information's fields).
    void Fill(const FlashSetupFields& fields);
    void Store(FlashSetupFields& fields) const;

    DialogControl& operator[](int id) { return m_controls[id]; }
    const std::map<int, DialogControl>& Controls() const { return m_controls; }

    // The handlers.
    bool OnInitDialog();
    void OnSelect();
    void OnBrowse();
    void OnLoadFromFile();
    void OnEraseOnError(bool on);
    void OnChangeOperation(int index);
    void OnChangeStartAddress(int index);
    void OnChangeEndAddress(int index);
    // The user typed into an edit or an editable list.
    void OnEditText(int id, const std::string& text);
    // 0 accepts, -1 after the message.
    int CheckSettings();
    void OnOK();

    // The dual boot PROM: its two bitstreams and its generation by the file
    // writer, whose program and arguments are kept for the log.
    void OnBrowseGolden();
    void OnBrowsePrimary();
    void OnGenerate();
    void OnSecure(bool on);
    // The writer's output format by the output file's name.
    static std::string PromFormat(const std::string& output);
    // "<path without its last extension>.mcs".
    static std::string ProposedPromName(const std::string& golden);
    // The writer's arguments after its name.
    std::vector<std::string> WriterArguments(const std::string& golden, const std::string& primary,
                                             const std::string& output, const std::string& format) const;

    // The flash device page of the FPGA loader's sheet: its data is the
    // configuration data file of the shared state, its own file the
    // read-back file; SavePage writes the record (0, -1 this page, -100 the
    // configuration data page).
    FpgaLoaderState* pageState = nullptr;
    void OnInitPage(const XcfFlashDevice* flash);
    void OnSelectPage();
    void OnChangeOperationPage(int index);
    void OnShowPage();
    void OnLoadFromFilePage();
    void OnBrowseOutput();
    int SavePage(std::unique_ptr<XcfFlashDevice>& flash, bool interactive);

    // The device-only dialog: the name typed (also by the opening and the
    // selection) fills the rest; the selection sets the whole device as
    // the range; OK checks the name alone.
    void OnInitSimple();
    void OnChangeFlashName(const std::string& text);
    void OnSelectSimple();
    int CheckFlashDevice();
    void OnOKSimple();
    void OnCancel() { endResult = 2; }

    // The bytes of a bitstream (a text bitstream by its data bits).
    static std::uint64_t GetBitstreamSize(const std::string& path);
    // The size of a data file's image and, for a PROM hex file, the lowest
    // address of its image; nullopt when a hex file does not convert.
    static std::optional<std::uint64_t> MeasureDataFile(const std::string& path, std::uint32_t* start = nullptr);

private:
    bool ReadAndSave(const std::string& name) const;
    // The secure box by the device's access (on for "PROTECTION").
    void SecureFor(const DeviceInfo* device);
    void SecureRule();
    void SelectedOperation();
    void LoadFrom(const std::string& file);
    void MeasureConfigData();
    void AddressChosen(int id, int index, FlashHandler handler);
    FlashOpClass Class(const std::string& name, FlashHandler handler) const;
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    void Enable(std::initializer_list<int> ids, bool on);
    void ResetList(int id);
    void AddItem(int id, const std::string& text);
    void SelectItem(int id, int i);
    int FindExact(int id, const std::string& text) const;
    void SelectAddress(int id, std::uint64_t address);
    void ReadAddresses();
    void ShowRangeDataSize();
    void EmptyDataFile();
    void ShowDeviceSize();
    void FillOperations(bool clear);
    void ApplyMramRule(const std::string& family, bool clearOthers);
    void AccessOperations(const DeviceInfo& device, bool removeOthers);
    void AddressList(const DeviceInfo& device);
    void SelectStoredOperation();
    // The stored addresses selected where listed; a missing ending address
    // stands alone in its box (the last sector's when none is stored).
    void SelectStoredAddresses();
    void ForceWholeDevice();
    std::unique_ptr<DeviceList> FilteredDevices() const;
    // The chosen family, device and package looked up and shown; null after
    // the message. operations: the MRAM and access rules run between.
    DeviceInfo* TakePick(const FlashPick& pick, bool operations);
    std::uint64_t DataSizeBox() const;
    void Box(const std::string& text);
    // The capacity and range tests; false after the message.
    bool CapacityTest(std::uint64_t dataSize);
    bool RangeTest(std::uint64_t dataSize, bool anySector);
    DeviceInfo* Device(const std::string& name) const;
    FamilyList* Family(const std::string& name) const;

    tarkon::ShellContext& m_context;
    FlashSettingsRequests& m_requests;
    const FlashDialogRules& m_rules;
    std::map<int, DialogControl> m_controls;
};

} // namespace dialogs
