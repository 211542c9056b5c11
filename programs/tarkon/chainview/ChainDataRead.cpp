#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/FileDoor.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/bitstream/BitstreamToISC.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace chainview {

namespace {

namespace fs = std::filesystem;

bool HasSecuritySupport(const FamilyList* family)
{
    if (!family)
        return false;
    for (const std::string& mode : family->GetListProgrammingModeControl())
        if (mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT")
            return true;
    return false;
}

} // namespace

int CMyListView::ConvertToJtagMode(XcfChainDev* device, DeviceInfo* info, std::string& path)
{
    if (!AskYesNo(Format(m_dataTexts->spiConvertQuestion, path)))
        return -1;
    // A run from the command line replaces nobody's file unasked.
    if (m_context.g_bCommandLineMode)
        return DataFileRefusal(Format("File %s: %s\r\n", path,
                                      "The encrypted file is for SPI configuration. Convert it to JTAG mode in the "
                                      "window before a command-line run."),
                               -1);
    const int answer = AskYesNoCancel("Overwrite existing file?");
    if (answer == tarkon::kAnswerCancel)
        return -1;
    std::string target = path;
    if (answer == tarkon::kAnswerNo) {
        const std::optional<std::string> chosen = m_requests->RequestDataFileName();
        if (!chosen || chosen->empty())
            return -1;
        target = *chosen;
        if (const std::string refused = bkit::FilesInUse::Check(target, DeviceFilePermit(target)); !refused.empty())
            return DataFileRefusal("Error:  " + refused + "\r\n", -1);
        if (!ConfirmReplace(target))
            return -1;
        if (!IsFileWriteable(target.c_str()))
            return DataFileRefusal(Format("File%s: Cannot Open to write.\r\n", target), -1);
    }
    // Converted into a staged file, so that a failed conversion leaves the
    // target as it was.
    const std::string temporary = StagingName();
    std::error_code sizeError;
    if (temporary.empty() ||
        ConvertEncryptedFiletoJTAGMode(path.c_str(), info, temporary.c_str(), m_dataTexts->converterVersion) < 0 ||
        fs::file_size(temporary, sizeError) == 0) {
        if (!temporary.empty())
            bkit::RemoveFile(temporary, {});
        return DataFileRefusal(Format("File %s: %s\r\n", path, "Failed to convert to JTAG Burst Mode."), -1);
    }
    if (!ReplaceFromStaged(temporary, target, DeviceFilePermit(target)))
        return DataFileRefusal(Format("File %s: %s\r\n", target, "Invalid Bitstream."), -1);
    if (target != path) {
        path = target;
        device->SetFile(path.c_str());
    }
    return 0;
}

int CMyListView::ConvertFpgaBitstream(DeviceInfo* info, XcfChainDev* device, const std::string& path)
{
    SvpData* data = m_pReadBackData;
    CBitstreamToISC generator;
    const std::string readBack = Text(device->GetReadBackFile());
    const std::string mask = Text(device->GetMaskFile());
    const int rc = generator.Initialize(*info, data, m_context.g_strLogFileName.c_str(), path.c_str(), readBack.c_str(),
                                        mask.c_str());
    if (rc < 0)
        return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading Bitstream File."), rc);
    SVFDataField* fuses = data->GetDataField("FuseArray_TDI");
    if (!fuses)
        return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading Bitstream File."), -1);
    device->SetAddressLength(static_cast<uint32_t>(fuses->GetRowCount()));
    device->SetJedecChecksum("");
    device->SetSvpDataStream(data);
    return 0;
}

int CMyListView::CheckBitstreamFile(XcfChainDev* device, std::string path, bool binary)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return DataFileRefusal(Format(m_dataTexts->reasonFrame, "Data file cannot be found."), -1);
    if (fs::is_directory(path, ec))
        return DataFileRefusal(Format(m_dataTexts->reasonFrame, "File name given is a directory."), -1);
    const DeviceList* db = m_context.g_pDeviceList.get();
    DeviceInfo* info = db ? db->GetDeviceWithCodeName(device->GetName()) : nullptr;
    if (!info)
        return DataFileRefusal(Format(m_dataTexts->reasonFrame, "Invalid Device."), -1);
    const std::string op = Text(device->GetOperation());
    const bool burst = IsBurstInst(op.c_str()) != 0;
    if (!burst && IsFPGADevice(m_context, info->GetFamily())) {
        info->RestoreDeviceBackupValue();
        if (!Family(info->GetFamily()))
            return 0;
        FreshReadBackData();
        return ConvertFpgaBitstream(info, device, path);
    }
    const char* access = device->GetDeviceOption()->GetAccessMode();
    if (burst && access && *access) {
        const int encrypted = IsBitstreamEncrypted(path.c_str(), info);
        if (encrypted < 0 && !m_dataTexts->unreadEncryptionPasses)
            return DataFileRefusal(Format("File %s: %s\r\n", path, "Invalid Bitstream."), -1);
        if (encrypted >= 1 && !HasSecuritySupport(Family(info->GetFamily())))
            return DataFileRefusal(
                Format("File %s is encrypted.\r\nThe operation is not supported on this device.\r\n", path), -1);
        if (encrypted == 0 && IsOperationNeedEncryptFile(op.c_str()))
            return DataFileRefusal(
                Format("File %s is not encrypted.\r\nAn Encrypted File required for this operation.\r\n", path), -1);
        if (encrypted == 2)
            if (int rc = ConvertToJtagMode(device, info, path); rc < 0)
                return rc;
    }
    std::string usercode;
    const std::string package = Text(device->GetPackage());
    if (ISCReadUESInfo(path.c_str(), info, 1, usercode, m_context.g_strStartDir.c_str(),
                       m_context.g_strWorkingDir.c_str(), package.c_str(), m_context.g_strDatabaseDir.c_str(),
                       m_context.g_strLogFileName.c_str()) >= 0)
        device->GetDeviceOption()->SetUSERCODE(usercode.c_str());
    unsigned long bits = 0;
    if (binary) {
        const auto size = fs::file_size(path, ec);
        if (ec)
            return DataFileRefusal(Format(m_dataTexts->bitCountFrame, path), -1);
        bits = static_cast<unsigned long>(size) * 8;
    } else if (RBTCheck(path.c_str(), info, bits) < 0) {
        return DataFileRefusal(Format(m_dataTexts->bitCountFrame, path), -1);
    }
    if (info->GetFuseNumber() != bits)
        device->SetFuseNumber(static_cast<uint32_t>(bits));
    device->SetFileTime(tarkon::DataFileTimeText(path).c_str());
    unsigned long rows = 1;
    if (burst) {
        info->SetFuseNumber(static_cast<uint32_t>(bits));
        device->SetAddressLength(1);
        device->SetFuseNumber(static_cast<uint32_t>(bits));
    } else if (info->GetAddressLength() == 1) {
        device->SetAddressLength(1);
        device->SetFuseNumber(static_cast<uint32_t>(bits));
    } else {
        // Rows of no width, or an empty file, fit no device.
        if (info->GetDataLength() == 0 || bits == 0)
            return DataFileRefusal(Format(m_dataTexts->bitCountFrame, path), -1);
        rows = bits / info->GetDataLength() + (bits % info->GetDataLength() ? 1 : 0);
    }
    if (info->GetAddressLength() != rows) {
        if (m_dataTexts->rowsFitAccessMode && !burst && rows == 1 && access && std::string(access) == "JTAG") {
            CloseWaitWindow();
            DisplayMessageBox(m_context, Format("File %s is not valid for the Device JTAG Mode.\r\n", path));
            return -1;
        }
        device->SetAddressLength(static_cast<uint32_t>(rows));
    }
    device->SetJedecChecksum("");
    return 0;
}

// Reading device data into fuse data.

int CMyListView::ReadIniData(std::string path, DeviceInfo* device, int protocol, const char* package)
{
    SvpData* data = FreshReadBackData();
    const int rc = Ini2SVFPlus(path.c_str(), device, protocol, data, m_context.g_strStartDir.c_str(),
                               m_context.g_strWorkingDir.c_str(), package, m_context.g_strDatabaseDir.c_str());
    if (rc < 0) {
        FreshReadBackData();
        return DataFileRefusal(m_readOutTexts.iniError, rc);
    }
    return rc;
}

int CMyListView::ReadDataFile(std::string path, DeviceInfo* device, int protocol, const char* package,
                              XcfChainDev* chainDevice)
{
    FreshReadBackData();
    const int rc = ReadDataFileInto(path, device, protocol, package, chainDevice);
    // A failed read leaves no partly filled set behind for the engine.
    if (rc < 0)
        FreshReadBackData();
    return rc;
}

int CMyListView::ReadDataFileInto(const std::string& path, DeviceInfo* device, int protocol, const char* package,
                                  XcfChainDev* chainDevice)
{
    if (!device || !chainDevice)
        return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading Data File."), -1);
    SvpData* data = m_pReadBackData;
    const std::string& start = m_context.g_strStartDir;
    const std::string& work = m_context.g_strWorkingDir;
    const std::string& dbDir = m_context.g_strDatabaseDir;
    const std::string op = Text(chainDevice->GetOperation());
    const char* family = device->GetFamily();
    const bool fpga = IsFPGADevice(m_context, family) != 0;
    int rc = 0;
    const DataFileKind kind = KindOfDataFile(path);
    if (kind == DataFileKind::Isc) {
        rc = ISC2SVFPlus(path.c_str(), device, protocol, data, start.c_str(), work.c_str(), package, dbDir.c_str(),
                         std::vector<std::string>{}, nullptr, nullptr);
        if (rc < 0)
            return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading ISC data file."), rc);
        if (!data->GetDataField("FuseArray_MASK") && fpga && !IsFlashInst(op.c_str()))
            if (int m = AddMask(device, data, chainDevice, m_readOutTexts.maskError); m < 0)
                return m;
    } else if (kind == DataFileKind::BinaryBitstream || kind == DataFileKind::AsciiBitstream) {
        if (!IsBurstInst(op.c_str()) && fpga) {
            device->RestoreDeviceBackupValue();
            // Without its family record no model reads the file.
            if (!Family(family))
                return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading Bitstream File."), -1);
            if (int c = ConvertFpgaBitstream(device, chainDevice, path); c < 0)
                return c;
        } else {
            SetLogFileName(m_context.g_strLogFileName.c_str());
            rc = kind == DataFileKind::BinaryBitstream
                     ? BIT2SVFPlus(path.c_str(), device, protocol, data, start.c_str(), work.c_str(), dbDir.c_str())
                     : RBT2SVFPlus(path.c_str(), device, protocol, data, start.c_str(), work.c_str(), dbDir.c_str());
            if (rc < 0)
                return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading Bitstream File."), rc);
        }
        if (HasSecuritySupport(Family(family)) && IsBitstreamEncrypted(path.c_str(), device) > 0)
            data->SetEncrypted(true);
    } else {
        if (int j = ReadJedecInto(path, device, protocol, package, chainDevice); j < 0)
            return j;
        else
            rc = j;
        if (!data->GetDataField("FuseArray_MASK") && fpga && !IsFlashInst(op.c_str()) && !IsProtectInst(op.c_str()))
            if (int m = AddMask(device, data, chainDevice, m_readOutTexts.maskError); m < 0)
                return m;
    }
    if (Text(family) == "Sendra" &&
        !AddByteField(*data, "CONFIG_TDI", SendraConfigWord(chainDevice->GetByteShiftControl())))
        return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading Data File."), -1);
    return rc;
}

int CMyListView::ReadJedecInto(const std::string& path, DeviceInfo* device, int protocol, const char* package,
                               XcfChainDev* chainDevice)
{
    SvpData* data = m_pReadBackData;
    const bool encrypted = GetJEDEC_Encrypted(path.c_str()) != 0;
    const bool zuAssp = GetJEDEC_zuASSP(path.c_str()) != 0;
    const int secure = Jedec_read_Secure(path.c_str());
    const int rc = JEDEC2SVFPlus(path.c_str(), device, protocol, data, m_context.g_strStartDir.c_str(),
                                 m_context.g_strWorkingDir.c_str(), package, m_context.g_strDatabaseDir.c_str());
    if (rc < 0)
        return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading JEDEC File."), rc);
    data->SetEncrypted(encrypted);
    if (encrypted && IsEncryptedJEDEC_CRCUpdated(path.c_str()) && chainDevice->GetPos() != 1) {
        const unsigned frame = static_cast<unsigned>(GetJEDEC_FirstChainFrameCRC(path.c_str())) & 0xFFFF;
        const unsigned chainData = static_cast<unsigned>(GetJEDEC_ChainFramesCRC(path.c_str())) & 0xFFFF;
        data->DeleteDataField("Usercode_TDI");
        if (!AddByteField(*data, "Usercode_TDI",
                          {static_cast<unsigned char>(frame >> 8), static_cast<unsigned char>(frame),
                           static_cast<unsigned char>(chainData >> 8), static_cast<unsigned char>(chainData)}))
            return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading Data File."), -1);
        data->SetUpdatedCRC(true);
    }
    data->SetZuASSP(zuAssp);
    data->SetSecurity(secure);
    const auto addUsercode = [&] {
        const unsigned long u = GetJEDEC_USERCODE(path.c_str());
        return AddByteField(*data, "zuASSP_Usercode_TDI",
                            {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                             static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)});
    };
    if (encrypted && (zuAssp || secure == 2 || secure == 3)) {
        if (zuAssp && !addUsercode())
            return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading JEDEC File."), -1);
        const SecurityOption* security = chainDevice->GetDeviceOption()->GetSecurityOption();
        const std::string key = security ? Text(security->GetSecurityKey()) : "";
        if (!key.empty()) {
            std::vector<unsigned char> bytes(16, 0);
            for (std::size_t i = 0; i < key.size(); ++i) {
                if (!std::isxdigit(static_cast<unsigned char>(key[i])) || i >= 32)
                    return DataFileRefusal(
                        Format("File %s\r\n%s\r\n", path, "The security key is not 32 hexadecimal digits."), -1);
                bytes[i / 2] = static_cast<unsigned char>(bytes[i / 2] | (_CharToHex(key[i]) << (i % 2 ? 0 : 4)));
            }
            if (!AddByteField(*data, "SecurityKey", bytes))
                return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading JEDEC File."), -1);
        }
    } else if (IsJuvo2Family(device->GetFamily()) && zuAssp && !addUsercode()) {
        return DataFileRefusal(Format("File %s\r\n%s\r\n", path, "Error Reading JEDEC File."), -1);
    }
    return rc;
}

} // namespace chainview
