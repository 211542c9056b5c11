/*
 * Readies a device record and its chain device for an operation from the data file named for them.
 * The file's extension picks a loader, which checks the file against the device and the operation
 * and sizes the record to it; for JEDEC files and FPGA bitstreams the fuse data also goes into the
 * chain device. LoadDeviceDataFile is the way in: it runs the loader under a guard that puts the
 * record's dimensions back when the result is negative, so a loader can change the record first
 * and refuse later. The functions after it tell FPGA and flash programmer devices apart, size a
 * data file, and set the device variant a file names, a step the JEDEC and ISC loaders share.
 */
#include "programs/tarkon/shell/data/DataFileLoading.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/BCString.h"
#include "base/BString.h"
#include "base/FolderTree.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/bitstream/BitstreamToISC.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"

namespace {

// The two bitstream kinds differ in how they are sized: a binary one by its length on disk, an
// ASCII one by the bits RBTCheck counts. kNone makes LoadDeviceDataFile return 0 with the device
// untouched.
enum class Kind { kNone, kBitstream, kAsciiBitstream, kIsc, kJedec };

// The last extension of the file name, in any case.
Kind KindOf(const std::string& path)
{
    // extension() keeps the dot and gives an empty string for a name without one, so "top.v2.JED"
    // yields ".JED" and is compared as ".jed". The loop folds A to Z alone and does not depend on
    // the locale.
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".bit")
        return Kind::kBitstream;
    if (ext == ".rbt" || ext == ".msk")
        return Kind::kAsciiBitstream;
    if (ext == ".isc")
        return Kind::kIsc;
    if (ext == ".jed")
        return Kind::kJedec;
    return Kind::kNone;
}

// Sets the device record's dimensions back to the database's unless the
// call succeeded.
class DimensionGuard {
public:
    // The guard borrows the device and does not own it; the record must outlive the guard.
    explicit DimensionGuard(DeviceInfo* device) : m_device(device) {}
    ~DimensionGuard()
    {
        // m_kept starts out false, so leaving the scope without a call of Keep, by an exception
        // for example, restores the record as a failure does.
        if (m_device && !m_kept)
            m_device->RestoreDeviceBackupValue();
    }
    // A copy would carry its own m_kept and could restore the record a second time, after the
    // original had kept it.
    DimensionGuard(const DimensionGuard&) = delete;
    DimensionGuard& operator=(const DimensionGuard&) = delete;
    // The loader's call is the argument, so it has finished before m_kept is set. Zero and
    // positive results keep the new dimensions; the code itself is passed through unchanged.
    int Keep(int rc)
    {
        m_kept = rc >= 0;
        return rc;
    }

private:
    DeviceInfo* m_device;
    bool m_kept = false;
};

// Turns a null from a getter into an empty string, so that the result can be joined and compared
// without further tests.
std::string Text(const char* s)
{
    return s ? s : "";
}

// A box alone never reaches a command-line run: the log says it too.
void Report(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
}

// Lets EncryptedRefusal choose between two messages: if no operation of the family has the code,
// the operation is not supported in this version; if one has it, the user is told to change the
// access options and select it.
bool FamilyHasSecureCode(const DeviceInfo* device, int code)
{
    const FamilyList* family = device->GetFamilyObject();
    if (!family)
        return false;
    for (int i = 0; i < family->GetOperationCount(); ++i) {
        if (IsProgramSecureInst(family->GetOperation(i)) == code)
            return true;
    }
    return false;
}

// The refusal of an encrypted JEDEC file for the operation; empty when it passes.
std::string EncryptedRefusal(const DeviceInfo* device, const std::string& path, const char* op, bool zuASSP,
                             int security)
{
    // The order of these tests decides the message. SRAM and verify-only operations are refused
    // before the others are looked at, and the slave SPI branch returns in either case, so the
    // zu_ASSP and OTP tests further down do not apply to slave SPI operations.
    if (IsSRAMInst(op))
        return "File " + path + " is encrypted.\r\nThe operation is not supported in SRAM Mode.\r\n";
    if (IsVerifyOnlyInst(op))
        return "File " + path + " is encrypted.\r\nThe Verify Only operation is not supported.\r\n";
    if (IsSlaveSPIInst(op)) {
        if (!IsOperationNeedEncryptFile(op))
            return "File " + path +
                   " is encrypted.\r\nA Regular JEDEC File required for this operation.\r\n"
                   "Or select an encryption operation at the end of the list.\r\n";
        return {};
    }
    // An operation that is neither refused above nor a programming one has no further condition to
    // meet.
    if (!IsProgramInst(op))
        return {};
    const int code = IsProgramSecureInst(op);
    const char* const setAccess = "Set the Device Access Options to Advanced Security Production Programming, then "
                                  "select the designed operation.\r\n";
    // zu_ASSP is judged before the security value. A file with zu_ASSP and security 2 therefore
    // needs an operation of code 7 here, and the code 6 test is not reached.
    if (zuASSP) {
        if (!FamilyHasSecureCode(device, 7))
            return "File " + path +
                   " is encrypted and zu_ASSP option is enabled.\r\nThe operation is not supported in this "
                   "version.\r\n";
        if (code != 7)
            return "File " + path + " is encrypted and zu_ASSP option is enabled.\r\n" + setAccess;
        return {};
    }
    if (security == 2 || security == 3) {
        if (!FamilyHasSecureCode(device, 6))
            return "File " + path +
                   " is encrypted and OTP (one time programmable) option is enabled.\r\nThe operation is not supported "
                   "in this version.\r\n";
        if (code != 6)
            return "File " + path + " is encrypted and OTP (one time programmable) option is enabled.\r\n" + setAccess;
        return {};
    }
    // Reached by an encrypted file with neither zu_ASSP nor security 2 or 3: the operation must be
    // one that takes encrypted files.
    if (!IsOperationNeedEncryptFile(op))
        return "File " + path +
               " is encrypted.\r\nA Regular JEDEC File required for this operation.\r\n"
               "Or select a different operation in the Advanced Security Encryption File Programming Mode.\r\n";
    return {};
}

// The refusal of a programming operation by the file's zu_ASSP and OTP
// options; empty when it passes.
std::string ProgrammingRefusal(const XcfChainDev* chainDevice, const std::string& path, const char* op, bool zuASSP,
                               int security)
{
    // LoadJedec asks this for encrypted and regular files alike, and an encrypted file has then
    // already passed EncryptedRefusal.
    if (!IsProgramInst(op))
        return {};
    const int code = IsProgramSecureInst(op);
    const std::string access = Text(chainDevice->GetDeviceOption()->GetAccessMode());
    // Any mode other than exactly "FLASH" counts as advanced, also a null one, which Text has made
    // empty.
    const bool advanced = access != "FLASH";
    const char* const setAccess = "Set the Device Access Options to Advanced Security Production Programming, then "
                                  "select the designed operation.\r\n";
    // Code 5 stands in this set and in the OTP set below, so it needs both options. With zu_ASSP
    // on and security 2 it passes in an advanced mode; with security 0 it gets through the zu_ASSP
    // tests and is refused in the default branch.
    const bool assp = code == 2 || code == 5 || code == 7;
    if (zuASSP && !(advanced && assp))
        return "File " + path + "\r\nzu_ASSP is enabled.\r\n" + setAccess;
    // The rule holds both ways: the option needs a matching operation, and a matching operation
    // needs the option. The OTP switch below follows the same pattern.
    if (!zuASSP && assp)
        return "File " + path + "\r\nThe zu_ASSP is not enabled. The operation is not supported.";
    const bool otpCode = code == 3 || code == 5 || code == 6;
    // The listed values are those taken as OTP enabled. Any other value goes to the default
    // branch, where an operation with an OTP code is refused and the rest pass.
    switch (security) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
    case 13:
    case 15:
        if (!(advanced && otpCode))
            return "File " + path + "\r\nThe OTP (one time programmable) option is enabled.\r\n" + setAccess;
        return {};
    default:
        if (otpCode)
            return "File " + path +
                   "\r\nThe OTP (one time programmable) option is not enabled. The operation is not supported.";
        return {};
    }
}

// The width is in bits and must fit the bytes given: callers pass 32 with four bytes and 128 with
// sixteen. Nothing is written when the field returns no row.
void AddRow(SVFDataField* field, int width, const std::vector<std::uint8_t>& bytes)
{
    BByteBuffer* row = field->AddRow(width);
    if (!row)
        return;
    for (std::uint8_t b : bytes)
        row->WriteData(b);
}

// The old field is deleted first, so that a value the converter took from the file does not stand
// beside the new one under the same name.
void ReplaceField(SvpData& data, const char* name, int width, const std::vector<std::uint8_t>& bytes)
{
    data.DeleteDataField(name);
    SVFDataField* field = data.AddDataField();
    field->SetFieldName(name);
    AddRow(field, width, bytes);
}

// Tests the list and the family name before the lookup. Callers rely on a true result to use
// g_pDeviceList and the family it returns without testing them again.
bool HoldsFamily(const tarkon::ShellContext& context, const DeviceInfo* device)
{
    return context.g_pDeviceList && device->GetFamily() && context.g_pDeviceList->GetFamily(device->GetFamily());
}

// The mask of an FPGA JEDEC file: the chain device's own, else the last file
// of the device's JDF name in the database tree. False when the tree cannot
// be searched.
bool FindJedecMask(tarkon::ShellContext& context, const DeviceInfo* device, const XcfChainDev* chainDevice,
                   std::string& mask)
{
    // True does not mean that a mask was found: mask stays empty when the device's family is not
    // in the list, when its first package has no JDF name, or when no file matches. False is kept
    // for a failed search.
    mask = Text(chainDevice->GetMaskFile());
    if (!mask.empty() || !HoldsFamily(context, device))
        return true;
    const Package* package = device->GetDevicePackage()->GetPackage(0);
    const std::string jdf = package ? Text(package->GetJDF()) : std::string();
    if (jdf.empty())
        return true;
    CFileFinder finder;
    finder.Recursive() = true;
    finder.SetFolder(context.g_strDatabaseDir);
    if (!finder.FindFiles(jdf, true))
        return false;
    // The finder matches without regard to case; the name must match exactly.
    for (const CFoundFile& found : finder.GetFiles()) {
        if (std::filesystem::path(found.name).filename().string() == jdf)
            mask = found.name;
    }
    return true;
}

// Copies byte by byte because the source belongs to an SvpData local to AddJedecMask, which is
// gone when that function returns. Rows count from 1, so the loop includes GetRowCount(), while
// the bytes within a row count from 0.
void CopyField(SvpData& data, SVFDataField& source)
{
    SVFDataField* field = data.AddDataField();
    if (!field)
        return;
    field->SetFieldName(source.GetFieldName());
    for (int r = 1; r <= source.GetRowCount(); ++r) {
        const BByteBuffer* from = source.GetRow(r);
        // The new row gets the width of its source row, as widths are asked row by row. If either
        // row is null, its bytes are skipped and the loop goes on.
        BByteBuffer* to = field->AddRow(source.GetRowWidth(r));
        for (unsigned i = 0; from && to && i < from->GetTotalSize(); ++i)
            to->WriteData(from->ReadData(static_cast<int>(i)));
    }
}

// Adds the readback mask of an FPGA JEDEC file to its fuse data; 0, or the
// code of the failure after its report.
int AddJedecMask(tarkon::ShellContext& context, DeviceInfo* device, const XcfChainDev* chainDevice, SvpData& data)
{
    // The mask is read into an SvpData of its own, with null for the bitstream and readback files,
    // and just its mask field is then copied. The JEDEC file's fuse data in data is not touched by
    // the read.
    std::string mask;
    if (!FindJedecMask(context, device, chainDevice, mask)) {
        Report(context, "Folder " + context.g_strDatabaseDir +
                            "\r\nThe device database folder cannot be searched for the mask file.\r\n");
        return -1;
    }
    SvpData maskData;
    CBitstreamToISC reader;
    const int rc =
        reader.Initialize(*device, &maskData, context.g_strLogFileName.c_str(), nullptr, nullptr, mask.c_str());
    if (rc < 0) {
        Report(context, "File " + mask + "\r\nError Reading the Mask file.\r\n");
        return rc;
    }
    // A read that yields no mask field is not a failure: data stays as it was and the result is 0.
    if (SVFDataField* field = maskData.GetDataField("FuseArray_MASK"))
        CopyField(data, *field);
    return 0;
}

// Makes 16 bytes from up to 32 hex digits, the first digit of each pair in the high half. Longer
// text is cut, and shorter or null text is filled with '0' on the right: "A1B" gives A1, B0 and
// then fourteen zero bytes.
std::vector<std::uint8_t> KeyBytes(const char* keyText)
{
    std::string digits = Text(keyText).substr(0, 32);
    digits.resize(32, '0');
    std::vector<std::uint8_t> bytes(16, 0);
    for (std::size_t i = 0; i < 16; ++i)
        bytes[i] =
            static_cast<std::uint8_t>(util_HexAnsi2Hex(digits[2 * i]) << 4 | util_HexAnsi2Hex(digits[2 * i + 1]));
    return bytes;
}

// Works in a fixed order: read the file's options, size the device if the file is encrypted,
// refuse what does not suit the operation, convert, add the mask and option fields, and then hand
// the data to the chain device. Fields and flags have to be set on data before that hand-over.
int LoadJedec(tarkon::ShellContext& context, const std::string& path, DeviceInfo* device, XcfChainDev* chainDevice)
{
    // Brings back the database's dimensions, so that the row count and length used below do not
    // come from a file loaded earlier.
    device->RestoreDeviceBackupValue();
    const char* p = path.c_str();
    const bool encrypted = GetJEDEC_Encrypted(p) != 0;
    const int security = Jedec_read_Secure(p);
    const bool zuASSP = GetJEDEC_zuASSP(p) != 0;
    const char* op = chainDevice->GetOperation();

    if (encrypted) {
        const unsigned long fuses = ues_edit_read_num(p);
        // All ones and -4 are the reader's "cannot open" and "no STX", no counts.
        if (fuses != 0 && fuses != static_cast<unsigned long>(-1) && fuses != static_cast<unsigned long>(-4)) {
            const std::uint32_t rows = device->GetAddressLength();
            // Both tests protect the next calculation: zero rows would divide by zero, and a fuse
            // count below the SED length would wrap around, as the values are unsigned.
            if (rows == 0 || fuses < device->GetSEDLength()) {
                Report(context, "File " + path + "\r\nThe fuse count of the file does not fit the device.\r\n");
                return -1;
            }
            // The fuses left after the SED part are spread over the rows. With 101000 fuses, an
            // SED length of 1000 and 100 rows, the data length is 1000; a remainder is dropped.
            const auto dataLength = static_cast<std::uint32_t>((fuses - device->GetSEDLength()) / rows);
            chainDevice->SetFuseNumber(static_cast<std::uint32_t>(fuses));
            device->SetFuseNumber(static_cast<std::uint32_t>(fuses));
            chainDevice->SetDataLength(dataLength);
            device->SetDataLength(dataLength);
        }
        const std::string refusal = EncryptedRefusal(device, path, op, zuASSP, security);
        if (!refusal.empty()) {
            Report(context, refusal);
            return -1;
        }
    } else if (IsOperationNeedEncryptFile(op)) {
        // The opposite mismatch: an operation that needs an encrypted file was given a regular
        // one.
        Report(context, "File " + path + "\r\nis not encrypted. An Encrypted JEDEC File required for this operation.");
        return -1;
    }

    SvpData data;
    // The converter gets the device record, so the sizes set above for an encrypted file must be
    // in place by now.
    const int rc = JEDEC2SVFPlus(p, device, 1, &data, context.g_strStartDir.c_str(), context.g_strWorkingDir.c_str(),
                                 chainDevice->GetPackage(), context.g_strDatabaseDir.c_str());
    if (rc < 0) {
        Report(context, "File " + path + "\r\nError Reading JEDEC File.\r\n");
        return rc;
    }
    // A mask is looked for just when the conversion gave none, which also avoids a second field of
    // that name. Encrypted files and flash operations go without it.
    if (!data.GetDataField("FuseArray_MASK") && IsFPGADevice(context, device->GetFamily()) && !IsFlashInst(op) &&
        !encrypted) {
        if (const int maskRc = AddJedecMask(context, device, chainDevice, data); maskRc < 0)
            return maskRc;
    }

    data.SetSecurity(security);
    if (encrypted) {
        data.SetEncrypted(true);
        if (IsEncryptedJEDEC_CRCUpdated(p) && chainDevice->GetPos() != 1) {
            const int first = GetJEDEC_FirstChainFrameCRC(p);
            const int frames = GetJEDEC_ChainFramesCRC(p);
            // Packs two 16-bit values into one 32-bit row, high byte first: 0x1234 and 0x00AB
            // become 12 34 00 AB. Bits above the lower sixteen of either value are dropped.
            ReplaceField(data, "Usercode_TDI", 32,
                         {static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                          static_cast<std::uint8_t>(frames >> 8), static_cast<std::uint8_t>(frames)});
            data.SetUpdatedCRC(true);
        }
        data.SetZuASSP(zuASSP);
        if (zuASSP || security == 2 || security == 3) {
            if (zuASSP) {
                const unsigned long usercode = GetJEDEC_USERCODE(p);
                // The usercode goes in with its high byte first: 0x01020304 becomes 01 02 03 04.
                ReplaceField(data, "zuASSP_Usercode_TDI", 32,
                             {static_cast<std::uint8_t>(usercode >> 24), static_cast<std::uint8_t>(usercode >> 16),
                              static_cast<std::uint8_t>(usercode >> 8), static_cast<std::uint8_t>(usercode)});
            }
            // The key comes from the chain device's options, not from the file. Without options,
            // or with a null or empty key, no SecurityKey field is added here and loading goes on.
            const SecurityOption* option = chainDevice->GetDeviceOption()->GetSecurityOption();
            if (option && option->GetSecurityKey() && *option->GetSecurityKey()) {
                std::vector<std::uint8_t> key = KeyBytes(option->GetSecurityKey());
                ReplaceField(data, "SecurityKey", 128, key);
                std::fill(key.begin(), key.end(), 0);
            }
        }
    }
    chainDevice->SetSvpDataStream(&data);

    TakeFileVariant(device, p);

    const std::string refusal = ProgrammingRefusal(chainDevice, path, op, zuASSP, security);
    if (!refusal.empty()) {
        Report(context, refusal);
        return -1;
    }
    return 0;
}

// An operation that shifts the design's data, not one that only erases,
// reads or checks the device.
bool IsDataOperation(const char* op)
{
    // The list names what is excluded, so an operation that none of these tests recognises counts
    // as a data operation and has its bitstream read. A new operation that shifts no data has to
    // be added here.
    return !IsEraseOnlyInst(op) && !IsRefreshInst(op) && !IsBypassInst(op) && !IsVerifyIDInst(op) &&
           !IsDisplayIDInst(op) && !IsDisplayUSERCODEInst(op) && !IsReadandSaveInst(op) && !IsReadDONEInst(op) &&
           !IsReadInst(op) && !IsProgramDONEInst(op) && !IsEraseDONEInst(op) && !IsProgramTAGInst(op) &&
           IsMDRInst(op) != 1;
}

// One of the three control names is enough. HoldsFamily must come first, because the family is
// used below without a null test.
bool AllowsEncryptedBitstreams(const tarkon::ShellContext& context, const DeviceInfo* device)
{
    if (!HoldsFamily(context, device))
        return false;
    const FamilyList* family = context.g_pDeviceList->GetFamily(device->GetFamily());
    for (const std::string& control : family->GetListProgrammingModeControl()) {
        if (control == "SECURITY" || control == "SECKEYS" || control == "SECPRODUCT")
            return true;
    }
    return false;
}

// An FPGA bitstream for an operation that configures the device: its fuse
// data goes into the chain device.
int ReadFpgaBitstream(tarkon::ShellContext& context, const std::string& path, DeviceInfo* device,
                      XcfChainDev* chainDevice)
{
    device->RestoreDeviceBackupValue();
    // An operation that needs no design data, or a device whose family is not in the list,
    // succeeds here without reading the file and leaves the device at its database dimensions.
    if (!IsDataOperation(chainDevice->GetOperation()) || !HoldsFamily(context, device))
        return 0;
    SvpData data;
    CBitstreamToISC reader;
    int rc = reader.Initialize(*device, &data, context.g_strLogFileName.c_str(), path.c_str(),
                               chainDevice->GetReadBackFile(), chainDevice->GetMaskFile());
    const SVFDataField* fuses = data.GetDataField("FuseArray_TDI");
    // A read that succeeds but gives no fuse array is turned into a failure, so that it is
    // reported and fuses is not null when its rows are counted below.
    if (rc >= 0 && !fuses)
        rc = -1;
    if (rc < 0) {
        const std::string text = "File " + path + "\r\nError Reading Bitstream File.\r\n";
        DisplayMessageBox(context, text);
        WriteLogMessage(context, text);
        return rc;
    }
    device->SetAddressLength(static_cast<std::uint32_t>(fuses->GetRowCount()));
    chainDevice->SetSvpDataStream(&data);
    return 0;
}

// A bitstream of another device, or for a burst operation: the device is
// only sized to it.
int SizeByBitstream(tarkon::ShellContext& context, const std::string& path, bool binary, DeviceInfo* device)
{
    // Asked before the sizing, so that a file refused for its encryption does not first raise the
    // question about its size.
    if (IsBitstreamEncrypted(path.c_str(), device) > 0 && !AllowsEncryptedBitstreams(context, device)) {
        Report(context, "File " + path + " is encrypted.\r\nThe operation is not supported on this device.\r\n");
        return -1;
    }
    unsigned long bits = 0;
    if (binary) {
        // With an error code, file_size does not throw for a missing or unreadable file; the load
        // ends with -1 and shows no message of its own.
        std::error_code ec;
        const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
        if (ec)
            return -1;
        // The whole file counts, any header included: 1000 bytes give 8000 bits.
        bits = static_cast<unsigned long>(bytes) * 8;
    } else {
        const int rc = RBTCheck(path.c_str(), device, bits);
        if (rc < 0)
            return rc;
    }
    const unsigned long fuses = device->GetFuseNumber();
    if (bits != fuses) {
        // Asks just when a binary file is more than twice the expected size: for 1000 fuses, 2000
        // bits go through and 2008 raise the question. The product is formed in 64 bits, so that
        // doubling does not overflow where unsigned long has 32.
        if (binary && bits > 2 * static_cast<unsigned long long>(fuses)) {
            char question[512];
            std::snprintf(question, sizeof question,
                          "WARNING: The data file size exceeds the expected size of the selected device.\r\n"
                          "The data file may not be valid for the selected device.\r\n\r\n"
                          "Expected Device Size: %12lu\r\n\r\nData File Size:\t %12lu\r\n\r\n"
                          "Would you like to continue?\r\n",
                          fuses, bits);
            if (!DisplayYesNoBox(context, question))
                return -1;
        }
        // Also reached without a question by a file that is smaller, or larger up to the double;
        // the record then takes the file's size.
        device->SetFuseNumber(static_cast<std::uint32_t>(bits));
    }
    // A device with one row holds the whole stream in it, so its row length is the fuse number.
    // That equals bits by now, and the division below gives 1.
    const unsigned long divisor = device->GetAddressLength() == 1 ? device->GetFuseNumber() : device->GetDataLength();
    // Keeps the division below from a zero divisor and stops an empty file, which would otherwise
    // size the device to no rows.
    if (bits == 0 || divisor == 0) {
        Report(context, "File " + path + "\r\nThe data file cannot be sized for this device.\r\n");
        return -1;
    }
    // Rounds up, so that a partly filled last row counts: 8008 bits at 1000 a row give 9 rows.
    const unsigned long rows = (bits + divisor - 1) / divisor;
    // The file may lower the row count but not raise it. Answering yes to the size question does
    // not lift this limit.
    if (rows > device->GetAddressLength()) {
        if (binary)
            Report(context, "File " + path + " is too large for this device.\r\n");
        return -1;
    }
    device->SetAddressLength(static_cast<std::uint32_t>(rows));
    return 0;
}

int LoadBitstream(tarkon::ShellContext& context, const std::string& path, bool binary, DeviceInfo* device,
                  XcfChainDev* chainDevice)
{
    // A burst operation is sized even on an FPGA. The reading branch does not need the binary
    // flag, since the reader is given the path alone for both kinds.
    if (!IsBurstInst(chainDevice->GetOperation()) && IsFPGADevice(context, device->GetFamily()))
        return ReadFpgaBitstream(context, path, device, chainDevice);
    return SizeByBitstream(context, path, binary, device);
}

// The entity names an ISC file of the device may carry: each package's
// part-order number without blanks, "-" and "/" as "_".
std::vector<std::string> EntityNames(const DeviceInfo* device)
{
    // Gives one name for each package, in the order of the packages: "AB-12/C 3" becomes
    // "AB_12_C3". A package without a number adds an empty name, and equal names are not merged.
    std::vector<std::string> names;
    const PackageList* packages = device->GetDevicePackage();
    for (int i = 0; i < packages->GetPackageCount(); ++i) {
        std::string name;
        for (const char c : Text(packages->GetPackage(i)->GetBackupPON())) {
            if (c == ' ')
                continue;
            name += c == '-' || c == '/' ? '_' : c;
        }
        names.push_back(name);
    }
    return names;
}

// An ISC file is checked against the device and sizes it; its fuse data is
// read again where it is used. The reader itself takes the rows a file
// states in its comments; a file that states none and holds more rows than
// the device has is refused.
int LoadIsc(tarkon::ShellContext& context, const std::string& path, DeviceInfo* device, XcfChainDev* chainDevice)
{
    // Set before rows is taken from the device and before the reader sees the record, so that a
    // burst file is measured against a single row.
    if (IsBurstInst(chainDevice->GetOperation())) {
        chainDevice->SetAddressLength(1);
        device->SetAddressLength(1);
    }
    SvpData data;
    // A file without a fuse array leaves the rows as they are.
    int rows = static_cast<int>(device->GetAddressLength());
    const int rc = ISC2SVFPlus(path.c_str(), device, 1, &data, context.g_strStartDir.c_str(),
                               context.g_strWorkingDir.c_str(), chainDevice->GetPackage(),
                               context.g_strDatabaseDir.c_str(), EntityNames(device), nullptr, nullptr, &rows);
    if (rc < 0)
        return rc;
    // Compares with the row count as the reader left it. If the device has 100 rows, a file with
    // 120 is refused and one with 80 lowers the count to 80.
    if (device->GetAddressLength() < static_cast<std::uint32_t>(rows))
        return -1;
    device->SetAddressLength(static_cast<std::uint32_t>(rows));
    chainDevice->SetAddressLength(static_cast<std::uint32_t>(rows));
    // Taken from the device after the reader has worked on it, so that chain device and record
    // agree on the size.
    chainDevice->SetFuseNumber(device->GetFuseNumber());
    TakeFileVariant(device, path.c_str());
    return 0;
}

} // namespace

// Returns 0 when there is nothing to load (an empty path, an extension not handled or no device)
// and a negative code on failure. The device is tested before the chain device, so a missing chain
// device is an error just when there is a file and a device to load it for.
int LoadDeviceDataFile(tarkon::ShellContext& context, const std::string& path, DeviceInfo* device,
                       XcfChainDev* chainDevice)
{
    if (path.empty())
        return 0;
    const Kind kind = KindOf(path);
    if (kind == Kind::kNone || !device)
        return 0;
    if (!chainDevice)
        return -1;
    // Placed after the null tests and before any loader runs. It covers the device record alone;
    // values a loader has already set in the chain device stay there after a failure.
    DimensionGuard guard(device);
    switch (kind) {
    case Kind::kBitstream: return guard.Keep(LoadBitstream(context, path, true, device, chainDevice));
    case Kind::kAsciiBitstream: return guard.Keep(LoadBitstream(context, path, false, device, chainDevice));
    case Kind::kIsc: return guard.Keep(LoadIsc(context, path, device, chainDevice));
    case Kind::kJedec: return guard.Keep(LoadJedec(context, path, device, chainDevice));
    case Kind::kNone: break;
    }
    return 0;
}

// A null family name or a missing device list counts as not an FPGA, so callers need not test
// either first.
int IsFPGADevice(tarkon::ShellContext& context, const char* family)
{
    return family && context.g_pDeviceList && context.g_pDeviceList->GetFPGADevicewfamilyName(family) ? 1 : 0;
}

// The name must match exactly, case included; null matches none.
bool IsFlashProgrammerName(const char* name)
{
    if (!name)
        return false;
    for (const char* n : {"FPGA Loader", "SPI Flash Programmer", "Parallel Flash Programmer", "Flash Programmer"}) {
        if (std::strcmp(name, n) == 0)
            return true;
    }
    return false;
}

// Uses the full set of flash access modes; a caller that accepts fewer passes its own list to the
// other overload.
bool IsFlashProgrammerDevice(XcfChainDev* device)
{
    return IsFlashProgrammerDevice(device, {"SPI Flash Programming", "SSPI Flash Programming", "SPI2 Flash Programming",
                                            "SSPI2 Flash Programming", "Dual Boot SPI Flash Programming",
                                            "Parallel Flash Programming"});
}

// A flash programmer is known by its name or, failing that, by its access mode. The name decides
// first, so such a device is accepted whatever modes the caller lists.
bool IsFlashProgrammerDevice(XcfChainDev* device, std::initializer_list<const char*> accessModes)
{
    if (!device)
        return false;
    if (IsFlashProgrammerName(device->GetName())) {
        // The question also changes the device: this name is replaced by "Flash Programmer". That
        // one is in the list of names too, so a later call still accepts the device.
        if (std::strcmp(device->GetName(), "SPI Flash Programmer") == 0)
            device->SetName("Flash Programmer");
        return true;
    }
    const XcfDevOption* option = device->GetDeviceOption();
    const char* access = option ? option->GetAccessMode() : nullptr;
    if (!access)
        return false;
    for (const char* mode : accessModes) {
        if (std::strcmp(access, mode) == 0)
            return true;
    }
    return false;
}

// The size in bytes, or 0 when the file cannot be read; an empty file gives 0 as well, so a caller
// cannot tell the two apart.
unsigned GetDataFileSize(const std::string& path)
{
    std::string lower = path;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // An ASCII bitstream is sized by its configuration bits, not its text.
    if (lower.find(".rbt") != std::string::npos) {
        unsigned long bits = 0;
        // Whole bytes are counted: 8004 bits give 1000.
        return RBTCheck(path.c_str(), bits) < 0 ? 0 : static_cast<unsigned>(bits / 8);
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return 0;
    return static_cast<unsigned>(size);
}

// Sets the device's CDR value from the device name in the file, for families with a fixed CDR;
// other devices, and a null one, are left alone. The JEDEC and ISC loaders call it after their
// converter has succeeded.
void TakeFileVariant(DeviceInfo* device, const char* path)
{
    const FamilyList* family = device ? device->GetFamilyObject() : nullptr;
    if (family && family->IsCDRFixed()) {
        BCString variant;
        GetDeviceNameFromFile(variant, path);
        device->ChangeDeviceCDRValue(variant.c_str());
    }
}
