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
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"

namespace {

enum class Kind { kNone, kBitstream, kAsciiBitstream, kIsc, kJedec };

// The last extension of the file name, in any case.
Kind KindOf(const std::string& path)
{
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
    explicit DimensionGuard(DeviceInfo* device) : m_device(device) {}
    ~DimensionGuard()
    {
        if (m_device && !m_kept)
            m_device->RestoreDeviceBackupValue();
    }
    DimensionGuard(const DimensionGuard&) = delete;
    DimensionGuard& operator=(const DimensionGuard&) = delete;
    int Keep(int rc)
    {
        m_kept = rc >= 0;
        return rc;
    }

private:
    DeviceInfo* m_device;
    bool m_kept = false;
};

std::string Text(const char* s)
{
    return s ? s : "";
}

void Report(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
}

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
    if (!IsProgramInst(op))
        return {};
    const int code = IsProgramSecureInst(op);
    const char* const setAccess = "Set the Device Access Options to Advanced Security Production Programming, then "
                                  "select the designed operation.\r\n";
    if (zuASSP) {
        if (!FamilyHasSecureCode(device, 7))
            return "File " + path +
                   " is encrypted and zu_ASSP option is enabled.\r\nThe operation is not supported in this version.\r\n";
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
    if (!IsProgramInst(op))
        return {};
    const int code = IsProgramSecureInst(op);
    const std::string access = Text(chainDevice->GetDeviceOption()->GetAccessMode());
    const bool advanced = access != "FLASH";
    const char* const setAccess = "Set the Device Access Options to Advanced Security Production Programming, then "
                                  "select the designed operation.\r\n";
    const bool assp = code == 2 || code == 5 || code == 7;
    if (zuASSP && !(advanced && assp))
        return "File " + path + "\r\nzu_ASSP is enabled.\r\n" + setAccess;
    if (!zuASSP && assp)
        return "File " + path + "\r\nThe zu_ASSP is not enabled. The operation is not supported.";
    const bool otpCode = code == 3 || code == 5 || code == 6;
    switch (security) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 11: case 13: case 15:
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

void AddRow(SVFDataField* field, int width, const std::vector<std::uint8_t>& bytes)
{
    BByteBuffer* row = field->AddRow(width);
    if (!row)
        return;
    for (std::uint8_t b : bytes)
        row->WriteData(b);
}

void ReplaceField(SvpData& data, const char* name, int width, const std::vector<std::uint8_t>& bytes)
{
    data.DeleteDataField(name);
    SVFDataField* field = data.AddDataField();
    field->SetFieldName(name);
    AddRow(field, width, bytes);
}

std::vector<std::uint8_t> KeyBytes(const char* keyText)
{
    std::string digits = Text(keyText).substr(0, 32);
    digits.resize(32, '0');
    std::vector<std::uint8_t> bytes(16, 0);
    for (std::size_t i = 0; i < 16; ++i)
        bytes[i] = static_cast<std::uint8_t>(util_HexAnsi2Hex(digits[2 * i]) << 4 | util_HexAnsi2Hex(digits[2 * i + 1]));
    return bytes;
}

int LoadJedec(tarkon::ShellContext& context, const std::string& path, DeviceInfo* device, XcfChainDev* chainDevice)
{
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
            if (rows == 0 || fuses < device->GetSEDLength()) {
                Report(context, "File " + path + "\r\nThe fuse count of the file does not fit the device.\r\n");
                return -1;
            }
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
        Report(context, "File " + path + "\r\nis not encrypted. An Encrypted JEDEC File required for this operation.");
        return -1;
    }

    SvpData data;
    const int rc = JEDEC2SVFPlus(p, device, 1, &data, context.g_strStartDir.c_str(), context.g_strWorkingDir.c_str(),
                                 chainDevice->GetPackage(), context.g_strDatabaseDir.c_str());
    if (rc < 0) {
        DisplayMessageBox(context, "File " + path + "\r\nError Reading JEDEC File.\r\n");
        return rc;
    }

    data.SetSecurity(security);
    if (encrypted) {
        data.SetEncrypted(true);
        if (IsEncryptedJEDEC_CRCUpdated(p) && chainDevice->GetPos() != 1) {
            const int first = GetJEDEC_FirstChainFrameCRC(p);
            const int frames = GetJEDEC_ChainFramesCRC(p);
            ReplaceField(data, "Usercode_TDI", 32,
                         {static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                          static_cast<std::uint8_t>(frames >> 8), static_cast<std::uint8_t>(frames)});
            data.SetUpdatedCRC(true);
        }
        data.SetZuASSP(zuASSP);
        if (zuASSP || security == 2 || security == 3) {
            if (zuASSP) {
                const unsigned long usercode = GetJEDEC_USERCODE(p);
                ReplaceField(data, "zuASSP_Usercode_TDI", 32,
                             {static_cast<std::uint8_t>(usercode >> 24), static_cast<std::uint8_t>(usercode >> 16),
                              static_cast<std::uint8_t>(usercode >> 8), static_cast<std::uint8_t>(usercode)});
            }
            const SecurityOption* option = chainDevice->GetDeviceOption()->GetSecurityOption();
            if (option && option->GetSecurityKey() && *option->GetSecurityKey()) {
                std::vector<std::uint8_t> key = KeyBytes(option->GetSecurityKey());
                ReplaceField(data, "SecurityKey", 128, key);
                std::fill(key.begin(), key.end(), 0);
            }
        }
    }
    chainDevice->SetSvpDataStream(&data);

    const FamilyList* family = device->GetFamilyObject();
    if (family && family->IsCDRFixed()) {
        BCString variant;
        GetDeviceNameFromFile(variant, p);
        device->ChangeDeviceCDRValue(variant.c_str());
    }

    const std::string refusal = ProgrammingRefusal(chainDevice, path, op, zuASSP, security);
    if (!refusal.empty()) {
        Report(context, refusal);
        return -1;
    }
    return 0;
}

} // namespace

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
    DimensionGuard guard(device);
    switch (kind) {
    case Kind::kJedec: return guard.Keep(LoadJedec(context, path, device, chainDevice));
    default:
        // Until the bitstream and ISC conversions are part of the suite, no
        // run may go on as if such a file had been read.
        Report(context, "File " + path + "\r\nThis kind of data file cannot be read by this version.\r\n");
        return -1;
    }
}

int IsFPGADevice(tarkon::ShellContext& context, const char* family)
{
    return family && context.g_pDeviceList && context.g_pDeviceList->GetFPGADevicewfamilyName(family) ? 1 : 0;
}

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

bool IsFlashProgrammerDevice(XcfChainDev* device)
{
    if (!device)
        return false;
    if (IsFlashProgrammerName(device->GetName())) {
        if (std::strcmp(device->GetName(), "SPI Flash Programmer") == 0)
            device->SetName("Flash Programmer");
        return true;
    }
    const char* access = device->GetDeviceOption()->GetAccessMode();
    if (!access)
        return false;
    for (const char* mode : {"SPI Flash Programming", "SSPI Flash Programming", "SPI2 Flash Programming",
                             "SSPI2 Flash Programming", "Dual Boot SPI Flash Programming", "Parallel Flash Programming"}) {
        if (std::strcmp(access, mode) == 0)
            return true;
    }
    return false;
}

unsigned GetDataFileSize(const std::string& path)
{
    std::string lower = path;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // An ASCII bitstream is sized by its bits, which only the bitstream
    // check counts; without it the file cannot be sized.
    if (lower.find(".rbt") != std::string::npos)
        return 0;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return 0;
    return static_cast<unsigned>(size);
}
