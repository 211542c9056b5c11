// The flash device page of the FPGA loader's sheet over the flash settings.
#include <algorithm>

#include "chain/XcfFlashDevice.h"
#include "dataconv/hex/HexReaders.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderSheet.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/FlashPreparation.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using deviceinfo::Str;

namespace {

// FindExact compares whole strings, so this must match the spelling in the family's operation
// list. The sheet's other dialogs use the longer kPower2 text in FlashSettings.cpp, and the two
// are not interchangeable.
const char* const kPower2Page = "Set POWER2 Mode";

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

// Returns one shared table, built by the lambda on the first call. An operation name is looked up
// per handler, so the same name can be classed differently when the page opens, when an operation
// is chosen and when OK is checked. No names are set here for StartChosen and EndChosen.
const FlashDialogRules& FlashPageRules()
{
    static const FlashDialogRules rules = [] {
        FlashDialogRules r;
        auto at = [](FlashHandler h) { return static_cast<int>(h); };
        const std::vector<std::string> blank = {"Blank Check", "SPI MRAM Blank Check"};
        const std::vector<std::string> deviceSize = {"Calculate Device Size Checksum",
                                                     "SPI MRAM Calculate Device Size Checksum"};
        r.blank[at(FlashHandler::Opening)] = blank;
        r.deviceSize[at(FlashHandler::Opening)] = deviceSize;
        r.blank[at(FlashHandler::OperationChosen)] = blank;
        r.fileSize[at(FlashHandler::OperationChosen)] = {"Calculate File Size Checksum",
                                                          "SPI MRAM Calculate File Size Checksum"};
        r.deviceSize[at(FlashHandler::OperationChosen)] = deviceSize;
        // The file size names sit in the blank list here, so they come back as BlankCheck in the
        // OK checks. SavePage runs the same branch for BlankCheck and FileSizeChecksum, so the two
        // classes give the same result there.
        r.blank[at(FlashHandler::OkChecks)] = {"Blank Check", "Calculate File Size Checksum", "SPI MRAM Blank Check",
                                               "SPI MRAM Calculate File Size Checksum"};
        r.deviceSize[at(FlashHandler::OkChecks)] = deviceSize;
        r.mramReadAndSave = true;
        r.caption = "Flash Device";
        return r;
    }();
    return rules;
}

// Fills the page in layers: placeholder lists first, then the database values of the stored
// device, then the stored record's own values on top. With a null record the placeholders and the
// loader's operations stay. The class of the operation then decides which address and size boxes
// can be edited and where the data size comes from.
void FlashSettings::OnInitPage(const XcfFlashDevice* stored)
{
    ResetList(kFsStart);
    AddItem(kFsStart, "0x000000");
    SelectItem(kFsStart, 0);
    ResetList(kFsEnd);
    AddItem(kFsEnd, "0x000000");
    SelectItem(kFsEnd, 0);
    ResetList(kFsOperation);
    if (const FamilyList* loader = Family("FPGA Loader")) {
        for (int i = 0; i < loader->GetOperationCount(); ++i)
            AddItem(kFsOperation, Str(loader->GetOperation(i)));
    } else {
        AddItem(kFsOperation, "Bypass");
    }
    SelectItem(kFsOperation, 0);
    Enable({kFsOutput, kFsOutputBrowse}, false);
    // Cleared before the device lookup, so that a record naming no known device leaves no earlier
    // family behind for the other users of pageState.
    if (pageState)
        pageState->flashFamily.clear();
    std::string storedOperation;
    if (stored) {
        m_strFlashName = Str(stored->GetName());
        if (m_strFlashName == "Unknown")
            m_strFlashName.clear();
        // The combined name is cut to a single device name before the lookup below, and the cut
        // name is also what the name box shows and SavePage later stores.
        if (m_strFlashName == "MBM29LV800TA/BA")
            m_strFlashName = "MBM29LV800TA";
        if (DeviceInfo* device = Device(m_strFlashName)) {
            const PackageList* packages = device->GetDevicePackage();
            if (packages->GetPackageCount() > 0)
                SetText(kFsPackage, Str(packages->GetPackage(0)->GetType()));
            m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
            m_strFlashFamily = Str(device->GetFamily());
            if (pageState)
                pageState->flashFamily = m_strFlashFamily;
            // AddressList fills the start and end lists and also sets m_dwSectorSize, which the
            // end address and range arithmetic further down depend on.
            if (!device->GetlistAddressRange().empty()) {
                AddressList(*device);
            } else {
                ResetList(kFsStart);
                AddItem(kFsStart, "0x000000");
                SelectItem(kFsStart, 0);
            }
            // The flash family's own operations replace the loader's list only if there is at
            // least one, so the box does not end up empty.
            const FamilyList* family = Family(m_strFlashFamily);
            if (family && family->GetOperationCount() > 0) {
                ResetList(kFsOperation);
                for (int i = 0; i < family->GetOperationCount(); ++i)
                    AddItem(kFsOperation, Str(family->GetOperation(i)));
                SelectItem(kFsOperation, 0);
            }
        }
        // The size code in the record takes the place of the database's fuse number. It must be
        // set before SelectStoredAddresses, which works out the last sector from it when the
        // stored end address is 0.
        m_nDeviceSize = static_cast<int>(stored->GetDeviceSize());
        ShowDeviceSize();
        m_dwStartAddress = stored->GetAddressBase();
        m_dwEndAddress = stored->GetEndAddress();
        SelectStoredAddresses();
        // From here a text in the record wins over the database's, while a null or empty one
        // leaves the box as it was filled above.
        if (stored->GetPackage() && *stored->GetPackage())
            SetText(kFsPackage, stored->GetPackage());
        if (stored->GetPON() && *stored->GetPON())
            SetText(kFsDescription, stored->GetPON());
        if (stored->GetReadBackFile() && *stored->GetReadBackFile())
            SetText(kFsOutput, stored->GetReadBackFile());
        if (stored->GetVendor() && *stored->GetVendor())
            SetText(kFsVendor, stored->GetVendor());
        m_bEraseOnError = stored->IsReinitialize();
        m_dwDataSize = stored->GetDataSize();
        storedOperation = Str(stored->GetOperation());
    }
    m_controls[kFsErase].checked = m_bEraseOnError;
    if (!m_strFlashName.empty())
        SetText(kFsName, m_strFlashName);
    if (!storedOperation.empty()) {
        // The POWER2 entry is added before the search for the stored operation, so a stored POWER2
        // operation is found in its place and not appended a second time.
        if (const DeviceInfo* device = Device(m_strFlashName);
            device && Str(device->GetAccess()) == "POWER2" && FindExact(kFsOperation, kPower2Page) < 0)
            AddItem(kFsOperation, kPower2Page);
        m_strOperation = storedOperation;
        // A stored operation the family's list lacks (a chain written with
        // the flash operations' long names) is offered too, so that OK as
        // opened keeps it.
        if (FindExact(kFsOperation, m_strOperation) < 0)
            AddItem(kFsOperation, m_strOperation);
        const int at = FindExact(kFsOperation, m_strOperation);
        if (at >= 0)
            SelectItem(kFsOperation, at);
        // The output file belongs to read-back operations. For other operations its box is emptied
        // and locked, even when the record carried a path.
        const bool readBack = ReadAndSave(m_strOperation);
        if (!readBack)
            SetText(kFsOutput, "");
        Enable({kFsOutput, kFsOutputBrowse}, readBack);
    }
    Enable({kFsStart, kFsEnd, kFsDataSize, kFsLoad}, true);
    // A blank check takes its size from the address range and a device checksum from the whole
    // device. The remaining classes, read and save among them, go to the default branch and show
    // the measured or stored size.
    switch (Class(m_strOperation, FlashHandler::Opening)) {
    case FlashOpClass::BlankCheck:
        ReadAddresses();
        ShowRangeDataSize();
        break;
    case FlashOpClass::DeviceSizeChecksum: ForceWholeDevice(); break;
    default: {
        const std::string config = pageState ? pageState->configDataFile : "";
        if (!config.empty() && IsFileReadable(config.c_str())) {
            // A failed measurement leaves m_dwDataSize at the value from the record, so the box
            // still shows the stored size.
            if (std::optional<std::uint64_t> size = MeasureDataFile(config))
                m_dwDataSize = *size;
        } else if (!config.empty() && pageState) {
            // A path that can no longer be read is forgotten, so later steps treat the data file
            // as not chosen.
            pageState->configDataFile.clear();
        }
        SetText(kFsDataSize, std::to_string(m_dwDataSize));
        break;
    }
    }
}

// Brings the data size box into line with the configuration file that pageState carries. Without a
// file, or when measuring fails, the box shows the last known m_dwDataSize. For a hex file the
// start address also moves to the lowest address found in it.
void FlashSettings::MeasureConfigData()
{
    const std::string config = pageState ? pageState->configDataFile : "";
    if (config.empty()) {
        SetText(kFsDataSize, std::to_string(m_dwDataSize));
        return;
    }
    // Preset with the present start address, because MeasureDataFile writes it only when it had to
    // convert the file.
    std::uint32_t lowest = m_dwStartAddress;
    const bool hex = IsITELAndMOTFile(config.c_str()) >= 0;
    if (std::optional<std::uint64_t> size = MeasureDataFile(config, &lowest)) {
        m_dwDataSize = *size;
        if (hex) {
            m_dwStartAddress = lowest;
            const int at = FindExact(kFsStart, flashmath::AddressText(lowest));
            if (at >= 0)
                SelectItem(kFsStart, at);
        }
    }
    SetText(kFsDataSize, std::to_string(m_dwDataSize));
}

// Runs the device picker and rebuilds everything that depends on the device: family, package,
// address lists, size, operations and finally the data size. The order matters, because
// AddressList sets the sector size and the operation list needs the new family.
void FlashSettings::OnSelectPage()
{
    if (pageState)
        pageState->flashFamily.clear();
    auto copy = std::make_unique<DeviceList>(m_context.g_pDeviceList.get());
    const bool fpgaLoader = pageState && IsFPGADevice(m_context, pageState->cpldFamily.c_str());
    // Counting down keeps the indexes still to be visited valid after a family is deleted.
    for (int f = copy->GetFamilyCount() - 1; f >= 0; --f) {
        const std::string name = Str(copy->GetFamily(f)->GetName());
        const bool flashLike = Has(name, "Flash") || Has(name, "MRAM");
        // Only families with Flash or MRAM in their name are offered. Behind an FPGA loader
        // family, those that IsParallelFlashDevice marks as 2 are dropped too.
        if (!flashLike || (fpgaLoader && IsParallelFlashDevice(name.c_str()) == 2))
            copy->DeleteFamily(f);
    }
    const std::optional<FlashPick> pick =
        m_requests.SelectFlashDevice(*copy, FlashPick{m_strFlashFamily, m_strFlashName, m_strVendor, m_strPackage});
    if (!pick)
        return;
    m_strFlashName = pick->device;
    SetText(kFsName, m_strFlashName);
    // The picked family is adopted only if the database knows it. MRAM families lock the erase
    // box, the others unlock it.
    if (Family(pick->family)) {
        m_strFlashFamily = pick->family;
        if (pageState)
            pageState->flashFamily = pick->family;
        Enable({kFsErase}, IsMRAMFamily(pick->family.c_str()) == 0);
    }
    // Passing false keeps TakePick away from the operation list, which this page builds itself
    // below. On failure TakePick has already told the user why.
    DeviceInfo* device = TakePick(*pick, false);
    if (!device)
        return;
    AddressList(*device);
    m_nDeviceSize = static_cast<int>(device->GetFuseNumber());
    ShowDeviceSize();
    SetText(kFsVendor, Str(device->GetVendor()));
    Enable({kFsStart, kFsEnd, kFsDataSize, kFsLoad}, true);
    ResetList(kFsOperation);
    // A family without operations of its own falls back to the FPGA Loader's list. If that is
    // absent too, the loop adds nothing.
    const FamilyList* family = Family(m_strFlashFamily);
    if (!family || family->GetOperationCount() == 0)
        family = Family("FPGA Loader");
    for (int i = 0; family && i < family->GetOperationCount(); ++i)
        AddItem(kFsOperation, Str(family->GetOperation(i)));
    SelectItem(kFsOperation, 0);
    ChoiceBox& box = m_controls[kFsOperation].box;
    // The entry must match the new device: it is added if the device's access is POWER2 and it is
    // not listed, and taken out if the device has another access.
    const int power2 = FindExact(kFsOperation, kPower2Page);
    if (Str(device->GetAccess()) == "POWER2") {
        if (power2 < 0)
            AddItem(kFsOperation, kPower2Page);
    } else if (power2 >= 0) {
        box.items.erase(box.items.begin() + power2);
        // Erasing an item shifts the ones after it, so the selection is set again.
        SelectItem(kFsOperation, 0);
    }
    m_strOperation = box.SelectedText();
    MeasureConfigData();
}

// Unlocks the address and size boxes first, and then lets the class of the chosen operation lock
// or fill them again. The unlocking has to come first, since ForceWholeDevice disables the same
// boxes.
void FlashSettings::OnChangeOperationPage(int index)
{
    Enable({kFsStart, kFsEnd, kFsDataSize, kFsLoad}, true);
    SelectItem(kFsOperation, index);
    if (!m_controls[kFsOperation].box.HasSelection())
        return;
    m_strOperation = m_controls[kFsOperation].box.SelectedText();
    const auto noOutput = [this] {
        SetText(kFsOutput, "");
        Enable({kFsOutput, kFsOutputBrowse}, false);
    };
    switch (Class(m_strOperation, FlashHandler::OperationChosen)) {
    case FlashOpClass::FileSizeChecksum:
        noOutput();
        // A size already in the box is kept. With 0, an empty box or text that is not a number,
        // the size is worked out from the address range as for a blank check.
        if (DataSizeBox() != 0)
            break;
        [[fallthrough]];
    case FlashOpClass::BlankCheck:
        noOutput();
        ReadAddresses();
        ShowRangeDataSize();
        break;
    case FlashOpClass::DeviceSizeChecksum:
        noOutput();
        ForceWholeDevice();
        break;
    case FlashOpClass::ReadAndSave: Enable({kFsOutput, kFsOutputBrowse}, true); break;
    default: noOutput(); break;
    }
}

// Picks up what other pages may have changed in pageState. The file is measured only while the
// size box reads as 0, so a size typed by the user survives switching pages.
void FlashSettings::OnShowPage()
{
    m_strFlashName = Trimmed(Text(kFsName));
    // SavePage stores the name Unknown for scan operations, so that name is not looked up as a
    // device.
    if (const DeviceInfo* device = m_strFlashName != "Unknown" ? Device(m_strFlashName) : nullptr; device && pageState)
        pageState->flashFamily = Str(device->GetFamily());
    if (DataSizeBox() != 0 || !pageState || pageState->configDataFile.empty())
        return;
    const std::string& config = pageState->configDataFile;
    std::uint32_t lowest = m_dwStartAddress;
    const int kind = IsITELAndMOTFile(config.c_str());
    const std::optional<std::uint64_t> size = MeasureDataFile(config, &lowest);
    if (!size) {
        // A failure is reported only if IsITELAndMOTFile returned 0. For other results the page
        // keeps its values and says nothing.
        if (kind == 0)
            Box("Unable to open file.");
        return;
    }
    m_dwDataSize = *size;
    if (kind >= 0) {
        m_dwStartAddress = lowest;
        const int at = FindExact(kFsStart, flashmath::AddressText(lowest));
        if (at >= 0)
            SelectItem(kFsStart, at);
    }
    SetText(kFsDataSize, std::to_string(m_dwDataSize));
}

void FlashSettings::OnLoadFromFilePage() { LoadFrom(pageState ? pageState->configDataFile : ""); }

void FlashSettings::OnBrowseOutput()
{
    FileRequest request;
    request.save = true;
    request.title = "Open  Output  File";
    request.filter = "ReadBack (*.bit;*.hex;*.mcs)|*.bit;*.hex;*.mcs||";
    if (const std::optional<std::string> path = m_requests.ChooseFile(request))
        SetText(kFsOutput, Trimmed(*path));
}

// Checks the page and writes it into the record. Returns 0 when accepted, -1 when a flash setting
// is wrong and -100 when the configuration data file is at fault. With interactive false the same
// settings are judged without message boxes or questions.
int FlashSettings::SavePage(std::unique_ptr<XcfFlashDevice>& record, bool interactive)
{
    const auto say = [&](const std::string& text, int code) {
        if (interactive)
            Box(text);
        return code;
    };
    // A scan needs no flash, so it is accepted before the device check and the record is left
    // untouched.
    if (IsScanInst(m_strOperation.c_str())) {
        m_strFlashName = "Unknown";
        return 0;
    }
    m_strFlashName = Trimmed(Text(kFsName));
    const DeviceInfo* device = Device(m_strFlashName);
    if (!device)
        return say("Please Select Flash Device.\r\n", -1);
    // Created only once the device is known, so a scan or an unknown device leaves a null record
    // null.
    if (!record)
        record = std::make_unique<XcfFlashDevice>();
    XcfFlashDevice& flash = *record;
    m_strVendor = Text(kFsVendor);
    m_strOperation = Text(kFsOperation);
    flash.SetFamilyName(m_strFlashFamily.c_str());
    flash.SetVendor(m_strVendor.c_str());
    flash.SetName(m_strFlashName.c_str());
    flash.SetOperation(m_strOperation.c_str());
    ReadAddresses();
    flash.SetAddressBase(m_dwStartAddress);
    if (m_dwEndAddress < m_dwStartAddress)
        return say("Ending Address cannot be smaller Staring Address.\r\n", -1);
    // A range from 0 to 0 is accepted only for size code 512, the one KiloBits singles out.
    if (m_dwStartAddress == 0 && m_dwEndAddress == 0 && m_nDeviceSize != 512)
        return say("Ending Address cannot be zero.\r\n", -1);
    flash.SetEndAddress(m_dwEndAddress);
    std::uint64_t dataSize = DataSizeBox();
    const auto rangeData = [this] {
        return flashmath::RangeDataSize(m_dwStartAddress, m_dwEndAddress, m_dwSectorSize, m_nDeviceSize);
    };
    // The capacity and range tests say nothing in quiet mode either.
    const auto fits = [&](std::uint64_t size, bool capacity, bool anySector) {
        // Repeats the comparisons of CapacityFault and RangeFault without showing their text. A
        // change to the limits in flashmath has to be made here as well, or quiet and interactive
        // saving would disagree.
        if (!interactive) {
            const std::int64_t range = flashmath::RangeSize(m_dwStartAddress, m_dwEndAddress, m_dwSectorSize, m_nDeviceSize);
            const bool inDevice = std::uint64_t{m_dwStartAddress} + size <= flashmath::DeviceBytes(m_nDeviceSize);
            // End is the start of the last sector. From 0x010000 to 0x020000 with 65536-byte
            // sectors, the range holds 131072 bytes.
            const bool inRange = (m_dwSectorSize == 0 && !anySector) || (range >= 0 && std::uint64_t(range) >= size);
            return (!capacity || inDevice) && inRange;
        }
        return (!capacity || CapacityTest(size)) && RangeTest(size, anySector);
    };
    switch (Class(m_strOperation, FlashHandler::OkChecks)) {
    case FlashOpClass::BlankCheck:
    case FlashOpClass::FileSizeChecksum:
        if (dataSize == 0)
            dataSize = rangeData();
        if (!fits(dataSize, false, true))
            return -1;
        break;
    // Overrides the addresses already written from the boxes, since this checksum covers the
    // device from 0 to its last sector.
    case FlashOpClass::DeviceSizeChecksum:
        m_dwStartAddress = 0;
        m_dwEndAddress = flashmath::ToAddress(flashmath::LastSector(m_nDeviceSize, m_dwSectorSize));
        flash.SetAddressBase(0);
        flash.SetEndAddress(m_dwEndAddress);
        dataSize = flashmath::DeviceBytes(m_nDeviceSize);
        break;
    case FlashOpClass::EraseOnly: break;
    case FlashOpClass::ReadAndSave: {
        const std::string readBack = Trimmed(Text(kFsOutput));
        if (readBack.empty())
            return say("Please Enter ReadBack File.", -1);
        const bool exists = IsFileReadable(readBack.c_str());
        if (exists && interactive &&
            !DisplayYesNoBox(m_context, readBack + "\r\nThis file already exists.\r\nOverwrite existing file?"))
            return -1;
        // Quietly an existing file is left alone; the probe never truncates.
        if ((!exists || interactive) && !IsFileWriteable(readBack.c_str()))
            return say("Error opening file\r\n" + readBack + ".", -1);
        flash.SetReadBackFile(readBack.c_str());
        if (dataSize == 0) {
            dataSize = rangeData();
            SetText(kFsDataSize, std::to_string(dataSize));
        }
        if (!fits(dataSize, true, false))
            return -1;
        break;
    }
    // Programming needs a readable data file. The costlier test, converting a hex file to see
    // whether it is valid, runs only in interactive mode.
    default: {
        const std::string config = pageState ? pageState->configDataFile : "";
        if (config.empty())
            return say("Please Enter Bitstream Data File.", -100);
        if (!IsFileReadable(config.c_str()))
            return say("Error opening file\r\n" + config + ".", -100);
        if (interactive && IsITELAndMOTFile(config.c_str()) >= 0 && !MeasureDataFile(config))
            return say(flashprep::InvalidFileText(config), -100);
        if (dataSize == 0)
            return say("Please Enter Data processing size.", -1);
        if (!fits(dataSize, true, false))
            return -1;
        // A size smaller than the bitstream is accepted, a larger one is not. A bitstream size of
        // 0 means it was not measured, and the comparison is skipped.
        if (m_dwDataSize != 0 && m_dwDataSize < dataSize) {
            char text[200];
            std::snprintf(text, sizeof text, "Data processing size %llu Bytes is bigger than the Bitstream size %llu Bytes.",
                          static_cast<unsigned long long>(dataSize), static_cast<unsigned long long>(m_dwDataSize));
            return say(text, -1);
        }
        break;
    }
    }
    // The size was computed in 64 bits and the record takes 32. The limit turns 0x100000000 into
    // 0xFFFFFFFF, where a plain cast would give 0.
    flash.SetDataSize(static_cast<std::uint32_t>(std::min<std::uint64_t>(dataSize, 0xFFFFFFFFull)));
    flash.SetDeviceSize(static_cast<std::uint32_t>(m_nDeviceSize));
    flash.SetPackage(Text(kFsPackage).c_str());
    flash.SetPON(Text(kFsDescription).c_str());
    flash.SetNumberFlash(1);
    if (pageState)
        pageState->flashDeviceCount = 1;
    flash.SetReinitialize(m_controls[kFsErase].checked);
    flash.SetDeviceID(device->GetjtagDeviceID());
    return 0;
}

} // namespace dialogs
