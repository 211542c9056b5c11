// The Device Information dialog's flash behind the FPGA: the structure OK
// builds for the programming engine, and the flash set-up dialogs.
#include <cstdio>
#include <vector>

#include "base/BCString.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/hex/HexReaders.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using chainview::Has;

namespace {

// The size in bytes of a flash size code: 512 and 513 the two fixed sizes,
// any other value megabits.
std::uint64_t BytesOfSizeCode(std::uint32_t code)
{
    // Codes 512 and 513 have to be caught first: the formula below would read them as 512 and 513
    // megabits, which is 67108864 and 67239936 bytes. BuildFlashStructure repeats both fixed sizes
    // in its capacity checks, so a change here has to be made there too.
    if (code == 512)
        return 65536;
    if (code == 513)
        return 67108864;
    // The code is widened to 64 bits before the multiplication, since in 32 bits the product would
    // wrap from code 4096 on. Code 8 gives 8 * 1048576 / 8 = 1048576 bytes.
    return static_cast<std::uint64_t>(code) * 1048576 / 8;
}

// True as soon as one of the three control names is in the family's list; the comparison is exact,
// case included. A null family counts as not supporting security, so callers may pass a failed
// lookup straight in.
bool FamilySupportsSecurity(const FamilyList* family)
{
    if (!family)
        return false;
    for (const std::string& c : family->GetListProgrammingModeControl())
        if (c == "SECURITY" || c == "SECKEYS" || c == "SECPRODUCT")
            return true;
    return false;
}

// Operations of the selected device that make the loader FPGA run "Refresh,Fast Program" when it
// has a file of its own. They are compared whole, so each string must match the family's operation
// text to the character.
const char* const kRefreshOperations[] = {"SPI Flash Refresh,Erase,Program,Verify",
                                          "SPI Flash Refresh,Program",
                                          "SPI Flash Background Refresh,Program",
                                          "SPI XFlash Refresh,Program",
                                          "SPI MRAM Refresh,Erase,Program,Verify",
                                          "SPI MRAM Refresh,Program",
                                          "SPI MRAM Background Refresh,Program"};

// The null test sits in the loop condition, so a missing family runs no pass and the answer is
// false.
bool FamilyOffers(const FamilyList* family, const std::string& operation)
{
    for (int i = 0; family && i < family->GetOperationCount(); ++i)
        if (deviceinfo::Str(family->GetOperation(i)) == operation)
            return true;
    return false;
}

// A name with its extension made "_parallel.jed" or "_parallel.bit".
std::string ParallelName(const std::string& name)
{
    // Only the last dot counts: "a.b.jed" becomes "a.b_parallel.jed". Every extension other than
    // ".jed" ends up as "_parallel.bit", and a name without a dot comes back unchanged.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    return name.substr(0, dot) + (chainview::LowerExtension(name) == ".jed" ? "_parallel.jed" : "_parallel.bit");
}

std::string Capacity(std::uint64_t sum, std::uint64_t size)
{
    // The fixed text plus two 20-digit numbers stays below 160 characters, so nothing is cut off.
    // The casts make the arguments match %llu on platforms where std::uint64_t is a different
    // type.
    char text[160];
    std::snprintf(text, sizeof text,
                  "Data processing size %llu Bytes is bigger than selected device's memory size %llu Bytes.\r\n",
                  static_cast<unsigned long long>(sum), static_cast<unsigned long long>(size));
    return text;
}

} // namespace

// The last file of that name under the database folder; empty when the
// search fails or finds none.
static std::string FindUnderDatabase(tarkon::ShellContext& context, const std::string& name)
{
    CFileFinder finder;
    // Subfolders are searched as well, so the same file name can turn up more than once; each hit
    // overwrites the one before it.
    finder.Recursive() = true;
    finder.SetFolder(context.g_strDatabaseDir);
    std::string last;
    if (finder.FindFiles(name, true))
        for (const CFoundFile& f : finder.GetFiles())
            last = f.name;
    return last;
}

// Works on m_pFlashDevice in place, in the order flash, loader device, target FPGA, then the top
// device's own options. Each false return follows a message or a question to the user, and
// whatever was written before that point stays in the structure. A true return means that every
// step that applied was completed.
bool DeviceInfoModel::BuildFlashStructure()
{
    const bool parallel = m_strAccessMode == "Parallel Flash Programming";
    const char* op = m_strOperation.c_str();
    const bool scan = IsScanInst(op) != 0;
    const std::string selectSpi = "Please Select The SPI Flash Device,\r\nby clicking the SPI Flash Options button.\r\n";
    const std::string selectParallel =
        "Please Select The Parallel Flash Device,\r\nby clicking the Parallel Flash Options button.\r\n";
    // Both operands are named const strings of the same type, so the reference binds to one of
    // them and no temporary is involved.
    const std::string& selectFlash = parallel ? selectParallel : selectSpi;
    // Returns false so that a caller can show the message and leave in one statement.
    const auto invalidFile = [this](const std::string& name) {
        Box(name + ": file is invalid or not supported in this version.\r\n");
        return false;
    };

    if (!parallel) {
        // A scan can run before any flash has been picked, so a minimal structure with one
        // placeholder flash is made for it. The data file is cleared both in the member and on the
        // dialog, because the code further down acts on m_strDataFile.
        if (!m_pFlashDevice && scan) {
            m_strDataFile.clear();
            SetText(kDiDataFile, "");
            m_pFlashDevice = std::make_unique<XcfChainDev>();
            m_pFlashDevice->SetRef(m_strPartDescription.c_str());
            m_pFlashDevice->SetName(m_strDeviceName.c_str());
            m_pFlashDevice->SetFamily(m_strFamily.c_str());
            m_pFlashDevice->SetFile("");
            m_pFlashDevice->SetPackage(m_strPackage.c_str());
            m_pFlashDevice->SetFPGALoader(nullptr);
            XcfFPGALoader* loader = m_pFlashDevice->NewFPGALoader();
            XcfFlashDevice flash;
            flash.SetName("UnKnown");
            flash.SetNumberFlash(1);
            loader->SetFlashDeviceInfo(&flash);
            m_pFlashDevice->SetOperation(m_strOperation.c_str());
        } else if (m_pFlashDevice && !scan) {
            // Any operation but a scan needs a real flash choice. A flash record whose name is
            // null, empty or the placeholder stops here; a structure without a loader or flash
            // record passes, and the flash section below is then skipped.
            const XcfFPGALoader* loader = m_pFlashDevice->GetFPGALoader();
            const XcfFlashDevice* flash = loader ? loader->GetFlashDeviceInfo() : nullptr;
            const char* name = flash ? flash->GetName() : nullptr;
            if (flash && (!name || !*name || std::string(name) == "Unknown")) {
                Box(selectSpi);
                return false;
            }
        }
    }
    // Reached with a null pointer in parallel mode, or in the other modes when the operation is
    // not a scan, as the scan case has just built a structure.
    if (!m_pFlashDevice) {
        Box(selectFlash);
        return false;
    }

    XcfChainDev& top = *m_pFlashDevice;
    // The structure may be left over from an earlier OK, so the name list is reset before lines
    // are added. The lines then follow in a set order: the FPGA, the flash, and the target FPGAs.
    top.SetNameList(nullptr);
    top.SetRef(m_strPartDescription.c_str());
    top.SetName(m_strDeviceName.c_str());
    top.AddNameList(("FPGA Device:  " + m_strDeviceName).c_str());
    top.SetOperation(m_strOperation.c_str());
    if (!m_strDataFile.empty()) {
        top.SetFile(m_strDataFile.c_str());
        const std::string stamp = tarkon::DataFileTimeText(m_strDataFile);
        if (!stamp.empty())
            top.SetFileTime(stamp.c_str());
    } else {
        top.SetFile("");
    }
    top.SetBSDLFilename("");

    // May be null when the database has no such device; the uses below test for that and fall back
    // to empty strings or to a refusal.
    DeviceInfo* record = Device(m_strDeviceName);
    XcfFPGALoader* loader = top.GetFPGALoader();
    if (loader) {
        // A chain file read leaves an empty flash chain beside the loader's
        // own flash when its flash has no ReInitialize line; saved, that
        // empty chain would stand in for the flash built here and the chain
        // file would lose it.
        if (const XcfFlashChain* chain = loader->GetFlashChainInfo(); chain && chain->GetDeviceCount() == 0)
            loader->SetFlashChainInfo(nullptr);
        // A scan skips this whole section, so it neither checks the data file against the flash
        // nor changes the flash's file and sizes.
        if (XcfFlashDevice* flash = loader->GetFlashDeviceInfo(); flash && !scan) {
            const char* name = flash->GetName();
            // For the serial modes an empty name was already turned away above, so this test
            // matters for parallel flash, which skips that earlier check.
            if (name && !*name) {
                Box(selectFlash);
                return false;
            }
            top.AddNameList(("Flash Device: " + deviceinfo::Str(name)).c_str());
            // Left null for parallel flash, which also keeps the end address calculation further
            // down from running.
            const DeviceInfo* flashRecord = parallel ? nullptr : Device(deviceinfo::Str(name));
            std::uint64_t dataSize = 0;
            if (!m_strDataFile.empty()) {
                if (!IsFileReadable(m_strDataFile.c_str())) {
                    Box("Error opening file\r\n" + m_strDataFile + ".\r\n");
                    return false;
                }
                // A result of zero or more marks a hex file. Its text is longer than the data it
                // encodes, so the decoded image is what has to be measured, not the file on disk.
                if (IsITELAndMOTFile(m_strDataFile.c_str()) >= 0) {
                    // The image is measured in memory: no temporary file.
                    std::vector<std::uint8_t> image;
                    std::uint64_t lowest = 0;
                    if (HexFileImage(m_strDataFile.c_str(), image, &lowest) != kHexOk)
                        return invalidFile(m_strDataFile);
                    dataSize = image.size();
                } else {
                    const int encrypted = IsBitstreamEncrypted(m_strDataFile.c_str(), record);
                    // An encrypted file needs a family with security support. If the device record
                    // is missing, the family is passed as null and the file is refused. A result
                    // of 2 passes without the warning; other positive results are logged and the
                    // work goes on.
                    if (encrypted > 0) {
                        if (!FamilySupportsSecurity(record ? Family(deviceinfo::Str(record->GetFamily())) : nullptr)) {
                            Box("File " + m_strDataFile +
                                " is encrypted.\r\nThe operation is not supported on this device.\r\n");
                            return false;
                        }
                        if (encrypted != 2)
                            Log("Warning: The Encrypted File " + m_strDataFile +
                                               ":\r\nOnly the config mode is SPI/SPIm mode support by this "
                                               "operation.\r\n");
                    }
                    dataSize = GetDataFileSize(m_strDataFile);
                }
                // Catches a zero size from either way of measuring, so from here on dataSize is at
                // least 1.
                if (dataSize == 0)
                    return invalidFile(m_strDataFile);
                const std::uint64_t base = flash->GetAddressBase();
                // The start address counts against the capacity, not just the file's size. With
                // code 8, base 65536 and 1000000 bytes of data, the sum is 1065536, more than the
                // 1048576 bytes available, and the file is refused even though it would fit at
                // address 0.
                const std::uint64_t sum = base + dataSize;
                const std::uint32_t code = flash->GetDeviceSize();
                if (code == 512 && sum > 65536) {
                    Box(Capacity(sum, 65536));
                    return false;
                }
                if (code == 513 && sum > 67108864) {
                    Box(Capacity(sum, 67108864));
                    return false;
                }
                // Compared in bits and in 64-bit arithmetic, so no division rounds the limit. Data
                // that ends exactly at the last byte is accepted.
                if (code != 512 && code != 513 && static_cast<std::uint64_t>(code) * 1048576 < sum * 8) {
                    Box(Capacity(sum, BytesOfSizeCode(code)));
                    return false;
                }
                flash->SetFile(m_strDataFile.c_str());
                flash->SetDataSize(static_cast<std::uint32_t>(dataSize));
                // The end address is derived only when the flash record lists its address ranges;
                // otherwise the value from the set-up dialog stays.
                if (!parallel && flashRecord && !flashRecord->GetlistAddressRange().empty()) {
                    const std::uint64_t ranges = flashRecord->GetlistAddressRange().size();
                    const std::uint32_t fuses = flashRecord->GetFuseNumber();
                    // Bytes per range, taking all ranges as equal in size. A fuse number of 8 with
                    // 16 ranges gives 8388608 / 128 = 65536. For 513 the constant is the 67108864
                    // bytes of that size code written in bits.
                    const std::uint64_t rangeSize =
                        fuses == 513 ? 536870912 / (ranges * 8) : static_cast<std::uint64_t>(fuses) * 1048576 / (ranges * 8);
                    // A fuse number of 0 makes rangeSize 0, and the division below would then
                    // fail.
                    if (rangeSize > 0 && dataSize > 0) {
                        // Rounds up to whole ranges, and the end is the start of the last range
                        // used, not the last byte. With ranges of 65536, 100000 bytes and base 0,
                        // count is 2 and end is 65536. A single range from base 0 would give 0,
                        // which is replaced by one range size, so the stored end address is not 0
                        // in that case.
                        std::uint64_t count = dataSize / rangeSize + (dataSize % rangeSize ? 1 : 0);
                        std::uint64_t end = base + rangeSize * count - rangeSize;
                        if (end == 0)
                            end = rangeSize;
                        flash->SetEndAddress(static_cast<std::uint32_t>(end));
                    }
                }
            } else {
                if (!parallel)
                    flash->SetFile("");
                // Without a data file the whole flash counts as the data: size code 512 gives
                // 65536 bytes, code 8 gives 1048576.
                dataSize = BytesOfSizeCode(flash->GetDeviceSize());
                flash->SetDataSize(static_cast<std::uint32_t>(dataSize));
            }
            flash->SetOperation(m_strOperation.c_str());
        }

        // The loader device: the FPGA the flash is reached through.
        if (DeviceInfo* fpga = Device(m_strDeviceName)) {
            fpga->RestoreDeviceBackupValue();
            XcfChainDev cpld;
            cpld.SetPos(1);
            cpld.SetName(fpga->GetCodeName());
            const PackageList* packages = fpga->GetDevicePackage();
            // The loader file can depend on the package through its INI entry, so a definite
            // package is needed as soon as one package has such an entry. The asked flag ends the
            // loop after one prompt. Cancelling, or picking "All" again, abandons the build.
            if (!parallel && (m_strPackage.empty() || m_strPackage == "All")) {
                bool asked = false;
                for (int p = 0; p < packages->GetPackageCount() && !asked; ++p) {
                    const Package* pkg = packages->GetPackage(p);
                    if (!pkg || !pkg->GetINI() || !*pkg->GetINI())
                        continue;
                    asked = true;
                    Box("Please Select Device Package.\r\n");
                    const std::unique_ptr<DeviceList> copy = DatabaseWithoutHiddenFamilies();
                    const std::optional<DevicePick> pick =
                        m_requests.SelectDevice(*copy, {m_strFamily, m_strDeviceName, m_strPackage, m_strPON});
                    if (!pick || pick->package.empty() || pick->package == "All")
                        return false;
                    m_strPackage = pick->package;
                    SetText(kDiPackage, m_strPackage);
                }
            }
            // Looked up after the prompt, so that a package picked there is the one used. The
            // lookup can come back null, hence the test before its part number is read.
            const Package* package = packages->GetPackage(m_strPackage.c_str());
            if (package)
                cpld.SetPON(package->GetPON());
            cpld.SetFamily(fpga->GetFamily());
            cpld.SetNameList(nullptr);
            cpld.SetBSDLFilename("");
            cpld.SetISCDataFilename("");
            cpld.SetISCOutputDataFilename("");
            cpld.SetISCDataFileCRC(0);
            cpld.SetDeviceID(fpga->GetjtagDeviceID());
            const int irLength = fpga->GetIRLength();
            const char* familyBypass = m_context.g_pDeviceList->GetBypassInstwfamilyName(fpga->GetFamily());
            // A family without its own bypass instruction gets all ones over the full instruction
            // length, the JTAG standard's BYPASS code. A length of 8 gives "11111111".
            std::string instruction =
                familyBypass ? std::string(familyBypass) : std::string(static_cast<std::size_t>(irLength), '1');
            const bool wide = IsZelmoPlusFamily(fpga->GetFamily()) != 0;
            // The loader device and the top device stand for the same FPGA, so both get the same
            // bypass data. The setters are handed writable buffers; fresh strings in each pass
            // keep the second device independent of whatever the first call does to them.
            for (XcfDevBypass* bypass : {cpld.GetByPass(), top.GetByPass()}) {
                std::string bits = instruction;
                std::string value = wide ? "00" : "0";
                bypass->SetInstrLen(irLength);
                bypass->SetInstr(bits.data());
                bypass->SetBypassLen(wide ? 2 : 1);
                bypass->SetBypassVal(value.data());
            }
            cpld.SetPackage(m_strPackage.c_str());
            cpld.SetRef(m_strPON.c_str());
            cpld.SetByteShiftControl(false);
            cpld.SetVendor(fpga->GetVendor());
            cpld.SetSvpDataStream(nullptr);
            cpld.SetIniSvpDataStream(nullptr);
            cpld.SetSVPFile("");
            cpld.SetTurboSVPFile("");
            // The I/O state, vectors and BSDL file from the dialog go on the loader device. The
            // top device's options are given empty values for these at the end of the method.
            XcfDevOption* o = cpld.GetDeviceOption();
            o->SetIOState(0, m_strIOState.c_str());
            o->SetPreloadLength(static_cast<int>(fpga->GetBSCANLength()));
            o->SetIOVector(m_strIOVector.c_str());
            o->SetBSDLFile(m_strBsdlFile.c_str());
            o->SetIOVectorFile(0, m_strIOVectorFile.c_str());
            o->SetIOVectorMask(m_strIOVectorMask.c_str());
            o->SetIOLVDS(m_strIOLVDS.c_str());
            o->SetUSERCODE("");
            o->SetReinitialize(0);
            o->SetOverrideUES(0);
            o->SetSVFProcessor("");
            o->SetSVFVendor("JTAG STANDARD");
            o->SetAccessMode("JTAG");
            o->SetDebugMode(m_bDebugMode);
            cpld.SetOperation("");
            cpld.SetFile("");
            cpld.SetFileTime("");
            cpld.SetJedecChecksum("");
            cpld.SetMaskFile("");
            cpld.SetReadBackFile("");

            const Package* chosen = packages->GetPackage(m_strPackage.c_str());
            const std::string ini = chosen ? deviceinfo::Str(chosen->GetINI()) : "";
            const std::string softIp = deviceinfo::Str(fpga->GetSoftIPFile());
            std::string searched;
            // The package's INI entry wins over the device's soft IP file, and the latter is not
            // used for direct SPI families. With neither, the loader has no file and that is
            // accepted; a file that is named but not found under the database folder stops the
            // build.
            if (!ini.empty())
                searched = ini;
            else if (!softIp.empty() && IsDirectSPIDevice(fpga->GetFamily()) == 0)
                searched = softIp;
            if (!searched.empty()) {
                // Parallel programming looks for its own variant of the loader file, so "x.jed" is
                // searched for as "x_parallel.jed".
                const std::string name = parallel ? ParallelName(searched) : searched;
                const std::string found = FindUnderDatabase(m_context, name);
                if (found.empty())
                    return invalidFile(name);
                cpld.SetFile(found.c_str());
            }
            // The mask file comes from the first package's JDF entry, whichever package is
            // selected. Failing to find it is no error: the field just stays empty.
            if (IsFPGADevice(m_context, fpga->GetFamily()) && deviceinfo::Str(cpld.GetMaskFile()).empty()) {
                const Package* first = packages->GetPackage(0);
                const std::string jdf = first ? deviceinfo::Str(first->GetJDF()) : "";
                if (!jdf.empty())
                    if (const std::string mask = FindUnderDatabase(m_context, jdf); !mask.empty())
                        cpld.SetMaskFile(mask.c_str());
            }
            const FamilyList* family = Family(deviceinfo::Str(fpga->GetFamily()));
            const std::string fileOnLoader = deviceinfo::Str(cpld.GetFile());
            if (!fileOnLoader.empty()) {
                // With a file to load, the loader runs its family's first operation, or "Bypass"
                // if there is none. A first operation on flash is swapped for "SRAM Program Only".
                std::string first = family && family->GetOperationCount() > 0 ? deviceinfo::Str(family->GetOperation(0)) : "Bypass";
                if (Has(first, "FLASH"))
                    first = "SRAM Program Only";
                // Comes after the SRAM choice so that it overrides it: if the device's operation
                // is "SPI Flash Refresh,Program" and the family offers it, the loader runs
                // "Refresh,Fast Program".
                if (!parallel)
                    for (const char* refresh : kRefreshOperations)
                        if (m_strOperation == refresh && FamilyOffers(family, m_strOperation))
                            first = "Refresh,Fast Program";
                cpld.SetOperation(first.c_str());
                cpld.SetFileTime(tarkon::DataFileTimeText(fileOnLoader).c_str());
            } else {
                const std::string upper = deviceinfo::Upper(m_strOperation);
                std::string operation;
                // With no file to load, XFLASH and background operations only have the FPGA
                // checked with "Verify ID". "Bypass" is used when the family is known not to offer
                // that; an unknown family still gets "Verify ID".
                if (!parallel && (Has(upper, "XFLASH") || Has(upper, "BACKGROUND")))
                    operation = family && !FamilyOffers(family, "Verify ID") ? "Bypass" : "Verify ID";
                else
                    operation = FlashLoaderOperation(fpga->GetFamily(), m_strAccessMode, family);
                cpld.SetOperation(operation.c_str());
            }
            // Handed over once all fields are set, so the early returns above leave the loader's
            // previous device record as it was.
            loader->SetCPLDDeviceInfo(&cpld);
        }

        // The FPGA device and its target FPGAs.
        XcfFPGADevice fpgaDevice;
        fpgaDevice.SetPos(1);
        if (!m_strDataFile.empty()) {
            fpgaDevice.SetFile(m_strDataFile.c_str());
            BCString read;
            GetDeviceNameFromFile(read, m_strDataFile.c_str());
            const std::string asRead = deviceinfo::Str(read.c_str());
            const DeviceList* db = m_context.g_pDeviceList.get();
            // The name read from the file is tried in steps, from exact to loose: code name, the
            // selected device by name prefix or alias, part number, and last the code name with
            // everything from the final dash cut off. "ABC-10-7X" is thus retried as "ABC-10".
            // Each step runs only if the ones before it found nothing.
            const DeviceInfo* target = db->GetDeviceWithCodeName(asRead.c_str());
            const std::string upper = deviceinfo::Upper(asRead);
            if (!target && !parallel && record && !upper.empty() &&
                (upper.compare(0, m_strDeviceName.size(), m_strDeviceName) == 0 ||
                 (record->GetAliasName() && upper == record->GetAliasName())))
                target = record;
            if (!target)
                target = db->GetDeviceWithPON(parallel ? asRead.c_str() : upper.c_str(), false);
            if (!target) {
                const std::size_t dash = asRead.rfind('-');
                if (dash != std::string::npos)
                    target = db->GetDeviceWithCodeName(Trimmed(asRead.substr(0, dash)).c_str());
            }
            if (target) {
                const std::string name = deviceinfo::Str(target->GetName());
                // An index of -99 marks an entry with no JTAG chain index; the loop that writes
                // the name list leaves the index out for it.
                fpgaDevice.SetLocalFPGAChain(-99, name.c_str(), m_strDataFile.c_str());
                // A prefix is enough, so a target whose name is the selected name plus a suffix
                // raises no question. The alias must match in full. On a real mismatch the user
                // may still go on, and parallel programming does not ask at all.
                const bool matches = name.compare(0, m_strDeviceName.size(), m_strDeviceName) == 0 ||
                                     (record && record->GetAliasName() && name == record->GetAliasName());
                if (!parallel && !matches &&
                    !Ask("File " + m_strDataFile + ":\r\nDevice selected: " + m_strDeviceName +
                         "\r\nBitstream targetting: " + name + "\r\nThese do not match. Would you like to continue?\r\n"))
                    return false;
            } else {
                fpgaDevice.SetLocalFPGAChain(-99, "Unknown", m_strDataFile.c_str());
                const std::string ext = chainview::LowerExtension(m_strDataFile);
                // Only .bit and .rbt files are expected to name their device, so other formats go
                // on as "Unknown" without a question.
                if (!parallel && (ext == ".bit" || ext == ".rbt") &&
                    !Ask("WARNING: Cannot read the device name from the data file.\r\n\r\nData file: " + m_strDataFile +
                         "\r\n\r\nThe data file may not be valid for the device selected: " + m_strDeviceName +
                         "\r\n\r\nThis may be an old bitstream that does not contain the new header comment "
                         "string.\r\nIf so, to avoid this warning, please recompile the bitstream using qorLEVER "
                         "V4.1 or greater.\r\n\r\nWould you like to continue?\r\n"))
                    return false;
            }
        } else {
            fpgaDevice.SetFile("");
            fpgaDevice.SetLocalFPGAChain(-99, "Unknown", "");
        }
        // Runs after the flash line was added, which puts the targets last in the name list.
        for (const CLocalFPGAChain& entry : fpgaDevice.Get_LocalFPGAChain()) {
            std::string line = "Target FPGA Device: " + entry.GetName();
            if (entry.GetIndex() != -99)
                line += "  (JTAG Chain Index: " + std::to_string(entry.GetIndex()) + ")";
            top.AddNameList(line.c_str());
        }
        XcfDevOption* fo = fpgaDevice.GetDeviceOption();
        fo->SetIOState(0, "");
        fo->SetTCKFrequency(1.0f);
        fo->SetSVFProcessor("");
        fo->SetSVFVendor("JTAG STANDARD");
        loader->SetFPGADeviceInfo(&fpgaDevice);
    }

    // From here on the code runs with or without a loader, and sets what belongs to the top device
    // itself.
    top.SetJedecChecksum(m_strChecksum.c_str());
    top.SetFamily(m_strFamily.c_str());
    top.SetPackage(m_strPackage.c_str());
    top.SetPON(record ? record->GetPON() : "");
    top.SetByteShiftControl(false);
    top.SetVendor(record ? record->GetVendor() : "");
    top.SetSvpDataStream(nullptr);
    top.SetSVPFile("");
    top.SetTurboSVPFile("");
    XcfDevOption* o = top.GetDeviceOption();
    o->SetIOState(0, "");
    o->SetPreloadLength(0);
    o->SetIOVector("");
    o->SetBSDLFile("");
    o->SetIOVectorFile(0, "");
    o->SetUSERCODE("");
    o->SetReinitialize(0);
    o->SetOverrideUES(0);
    o->SetAccessMode(parallel ? "Parallel Flash Programming" : m_strAccessMode.c_str());
    o->SetTCKFrequency(1.0f);
    o->SetSVFProcessor("");
    o->SetSVFVendor("JTAG STANDARD");
    o->SetMDROption(nullptr);
    o->SetUSFOption(nullptr);
    o->SetSecurityOption(nullptr);
    return true;
}

// --- The flash set-up dialogs ---------------------------------------------

FlashSetupKind DeviceInfoModel::FlashSetupKindFor() const
{
    // Zero means the family is not a direct SPI one, and the flash type is then chosen in the
    // dialog. For direct SPI families the access mode decides between one image and two.
    if (IsDirectSPIDevice(m_strFamily.c_str()) == 0)
        return FlashSetupKind::SerialOrParallel;
    return m_strAccessMode == "Dual Boot SPI Flash Programming" ? FlashSetupKind::DualImage
                                                                 : FlashSetupKind::SingleImage;
}

// An MRAM flash brings its own operations, and all of them are listed. Any other flash uses the
// FPGA family's list, cut down to entries that contain "SPI" but not "Slave".
void DeviceInfoModel::RefillSpiOperations(const std::string& flashFamily)
{
    const bool mram = IsMRAMFamily(flashFamily.c_str()) != 0;
    const FamilyList* family = Family(mram ? flashFamily : m_strFamily);
    // Returning before the reset keeps the current list and selection when there is nothing to
    // replace them with.
    if (!family || family->GetOperationCount() == 0)
        return;
    ResetList(kDiOperation);
    for (int i = 0; i < family->GetOperationCount(); ++i) {
        const std::string op = deviceinfo::Str(family->GetOperation(i));
        if (!op.empty() && (mram || (Has(op, "SPI") && !Has(op, "Slave"))))
            AddItem(kDiOperation, op);
    }
    SelectItem(kDiOperation, 0);
}

// Fills the dialog's fields from the current structure, runs the dialog, and on acceptance builds
// a new structure that replaces the old one. On cancel the old one stays, including a loader
// created or a misfit flash cleared while the fields were being filled.
void DeviceInfoModel::EditFlashDevice(FlashSetupKind kind)
{
    FlashSetupFields f;
    f.family = m_strFamily;
    f.deviceName = m_strDeviceName;
    f.accessMode = m_strAccessMode;
    const bool simple = kind == FlashSetupKind::SerialOrParallel;
    if (simple) {
        f.package = m_strPackage;
        // Any other access mode leaves the field at its default, so the dialog opens without a
        // type taken from here.
        if (m_strAccessMode == "SPI Flash Programming" || m_strAccessMode == "SSPI Flash Programming")
            f.spiOrParallel = 1;
        else if (m_strAccessMode == "Parallel Flash Programming")
            f.spiOrParallel = 0;
    } else {
        f.fileText = m_strDataFile;
    }
    if (m_pFlashDevice) {
        XcfFPGALoader* loader = m_pFlashDevice->GetFPGALoader();
        // A structure without a loader gets one with a new flash record, and the dialog fields
        // keep their defaults.
        if (!loader) {
            loader = m_pFlashDevice->NewFPGALoader();
            loader->NewFLASHDevice();
        } else if (XcfFlashDevice* flash = loader->GetFlashDeviceInfo()) {
            if (simple) {
                const std::string flashFamily = deviceinfo::Str(flash->GetFamilyName());
                // The access mode may have changed since the flash was picked. A flash that is not
                // a parallel one under parallel mode, or whose family lacks "SPI" under the SPI
                // modes, is cleared here, before the fields below are read from it.
                const bool misfit = (m_strAccessMode == "Parallel Flash Programming" &&
                                     IsParallelFlashDevice(flashFamily.c_str()) == 0) ||
                                    ((m_strAccessMode == "SPI Flash Programming" ||
                                      m_strAccessMode == "SSPI Flash Programming") &&
                                     !Has(flashFamily, "SPI"));
                if (misfit) {
                    flash->SetName("");
                    flash->SetPackage("");
                    flash->SetFamilyName("");
                    flash->SetVendor("");
                    flash->SetReinitialize(true);
                }
            }
            // The placeholder name is not passed on, so the dialog treats the flash as not yet
            // chosen.
            if (deviceinfo::Str(flash->GetName()) != "Unknown")
                f.flashName = deviceinfo::Str(flash->GetName());
            f.flashPackage = deviceinfo::Str(flash->GetPackage());
            f.flashFamily = deviceinfo::Str(flash->GetFamilyName());
            f.flashVendor = deviceinfo::Str(flash->GetVendor());
            f.reinitialize = flash->IsReinitialize();
            if (!simple) {
                f.secure = flash->IsSecure();
                f.dataSize = flash->GetDataSize();
                f.deviceSize = flash->GetDeviceSize();
                f.startAddress = flash->GetAddressBase();
                f.endAddress = flash->GetEndAddress();
                const std::string flashOp = deviceinfo::Str(flash->GetOperation());
                // A scan has no image to set up, so the dialog starts with the usual programming
                // operation in its place.
                f.flashOperation = IsScanInst(flashOp.c_str()) ? "SPI Flash Erase,Program,Verify" : flashOp;
                // A flash record without a file of its own programs the
                // device's data file, the one its row shows.
                if (IsReadandSaveInst(flashOp.c_str()))
                    f.fileText = deviceinfo::Str(flash->GetReadBackFile());
                else if (!flashOp.empty() && !deviceinfo::Str(flash->GetFile()).empty())
                    f.fileText = deviceinfo::Str(flash->GetFile());
            }
        }
    }
    if (!m_requests.FlashSetup(kind, f))
        return;

    // The serial or parallel dialog does not return an operation, so the one shown in the Device
    // Information dialog is kept.
    if (simple)
        m_strOperation = Trimmed(Text(kDiOperation));
    // Built from scratch and held by the local pointer until the end, so nothing from the old
    // structure is carried over unless it passed through the dialog fields.
    auto top = std::make_unique<XcfChainDev>();
    top->SetRef(m_strPartDescription.c_str());
    top->SetName(m_strDeviceName.c_str());
    top->SetFamily(m_strFamily.c_str());
    top->SetFile(m_strDataFile.c_str());
    top->SetPackage(m_strPackage.c_str());
    if (simple)
        top->SetOperation(m_strOperation.c_str());
    top->SetFPGALoader(nullptr);
    XcfFPGALoader* loader = top->NewFPGALoader();

    XcfFlashDevice flash;
    flash.SetName(f.flashName.c_str());
    flash.SetPackage(f.flashPackage.c_str());
    flash.SetFamilyName(f.flashFamily.c_str());
    flash.SetVendor(f.flashVendor.c_str());
    flash.SetAddressBase(f.startAddress);
    flash.SetEndAddress(f.endAddress);
    if (!simple) {
        // For a read-and-save operation the file is where the flash contents go, so it is stored
        // as the read-back file. For other operations it is the source image. Empty text leaves
        // m_strDataFile unchanged in both cases.
        if (!f.flashOperation.empty() && IsReadandSaveInst(f.flashOperation.c_str())) {
            flash.SetReadBackFile(f.fileText.c_str());
            if (!Trimmed(f.fileText).empty())
                m_strDataFile = Trimmed(f.fileText);
        } else {
            flash.SetReadBackFile("");
            flash.SetFile(f.fileText.c_str());
            if (!f.fileText.empty()) {
                m_strDataFile = Trimmed(f.fileText);
                SetText(kDiDataFile, m_strDataFile);
            }
        }
    } else {
        flash.SetReadBackFile("");
    }
    flash.SetDeviceSize(f.deviceSize);
    flash.SetPON(f.partNumber.c_str());
    flash.SetNumberFlash(1);
    // A flash name not in the database leaves the device ID unset.
    if (const DeviceInfo* record = Device(f.flashName))
        flash.SetDeviceID(record->GetjtagDeviceID());
    flash.SetReinitialize(f.reinitialize);
    if (kind == FlashSetupKind::DualImage)
        flash.SetSecure(f.secure);

    if (!simple) {
        if (!f.flashOperation.empty()) {
            m_strOperation = f.flashOperation;
            // The refill must come before the search below, which looks in the new list. It also
            // selects the first entry, so the operation picked in the dialog has to be selected
            // again afterwards.
            if (kind == FlashSetupKind::SingleImage)
                RefillSpiOperations(f.flashFamily);
            const int at = FindExact(kDiOperation, m_strOperation);
            if (at >= 0) {
                SelectItem(kDiOperation, at);
            } else if (m_strOperation == "SPI Flash Unlock Device" || m_strOperation == "SPI Flash Set POWER2 Mode") {
                AddItem(kDiOperation, m_strOperation);
            } else {
                SelectItem(kDiOperation, 0);
                m_strOperation = Text(kDiOperation);
            }
            SetText(kDiOperation, m_strOperation);
        } else {
            m_strOperation = Trimmed(Text(kDiOperation));
            top->SetOperation(m_strOperation.c_str());
        }
    } else {
        RefillSpiOperations(f.flashFamily);
        // An MRAM flash has just replaced the operation list with its own, so the operation read
        // earlier may no longer be in it; the newly selected first entry is taken instead.
        if (IsMRAMFamily(f.flashFamily.c_str())) {
            m_strOperation = Text(kDiOperation);
            top->SetOperation(m_strOperation.c_str());
        }
    }
    loader->SetFlashDeviceInfo(&flash);
    // The assignment destroys the old structure. The loader filled in above belongs to the new one
    // and moves with it.
    m_pFlashDevice = std::move(top);
}

} // namespace dialogs
