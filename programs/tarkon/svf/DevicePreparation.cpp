/*
 * Gets one database device ready before its SVF text is generated: the algorithm file is written
 * or reused, the fuse data read, the operation name settled and the keys added as data fields.
 * PrepareDatabaseDevice runs the steps in order and passes one DevicePrep through them. The steps
 * share m_pSvpData, which collects the fuse data and key fields for the later output. Some steps
 * change the working operation name, and later ones test the changed name, so their order matters.
 * A negative return code stops the preparation.
 */
#include <cctype>
#include <cstdio>

#include "algorithm/SvpReader.h"
#include "base/BByteBuffer.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/bitstream/BitstreamToISC.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/data/KeyFiles.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Empty;
using svfgen::Equal;
using svfgen::Str;

namespace svfgen {

// Added to the refusals of a malformed key. Sixteen hexadecimal digits are the 64 bits of the
// ProtectKey field.
const char* const kProtectKeyForm = "The Flash Protection Key must be 16 hexadecimal digits.\r\n";

std::vector<unsigned char> HexBytes(const std::string& text, std::size_t count)
{
    return tarkon::KeyBytes(text, count);
}

// The count is the key's size in bytes: callers here pass 16 for the 128-bit encryption key and 8
// for the 64-bit protection key.
std::string TransformKey(const std::string& text, std::size_t count, bool aes)
{
    return tarkon::StoredKeyForm(text, count, aes);
}

bool AddKeyField(SvpData& data, const char* name, int bits, const std::string& text)
{
    return tarkon::WriteKeyField(data, name, bits, text);
}

// Picks the shorter operation by the memory named in the text. XFLASH has to be tested before
// FLASH, because it contains that word: otherwise an operation on XFLASH would come back as "FLASH
// Program". A name with none of the three words gives "Program Only".
std::string OperationWithoutVerify(const std::string& operation)
{
    if (operation.find("XFLASH") != std::string::npos)
        return "XFLASH Program";
    if (operation.find("FLASH") != std::string::npos)
        return "FLASH Program";
    if (operation.find("SRAM") != std::string::npos)
        return "SRAM Program Only";
    return "Program Only";
}

// Only two burst operations have an encrypted counterpart here. Any other name comes back
// unchanged even for encrypted data, and null data counts as not encrypted.
std::string EncryptedBurstOperation(const std::string& operation, const SvpData* data)
{
    if (data == nullptr || !data->GetEncrypted() || !IsBurstInst(operation.c_str()))
        return operation;
    if (operation == "Fast Program")
        return "Encryption Fast Program";
    if (operation == "Serial Program")
        return "Encryption Serial Program";
    return operation;
}

bool AddProtectKeyField(SvpData& data, const std::string& text)
{
    // The text is checked before the field is written, so a malformed key leaves the data as it
    // was. The protected mark follows only once the field is in.
    if (!tarkon::IsProtectKeyText(text) || !tarkon::WriteKeyField(data, "ProtectKey", 64, text))
        return false;
    data.SetProtected(true);
    return true;
}

} // namespace svfgen

namespace {

// True when the algorithm file can be composed without loading the device's data file first. The
// sequential list differs from the other one: it accepts bypassed devices, "Process SVF" and reads
// into a file not yet written, but does not name the display and scan operations by themselves.
bool DataFreeForLoading(const CGenerateSVFDlg::DevicePrep& p)
{
    const char* op = p.operation.c_str();
    if (p.fullFile)
        return false;
    if (p.sequential) {
        return IsEraseOnlyInst(op) || IsRefreshInst(op) || IsVerifyIDInst(op) || IsBypassInst(op) ||
               svfgen::EqualNoCase(op, "Process SVF") || IsBypassDevice(p.device, 4) || IsMDRInst(op) == 1 ||
               svfgen::ReadsIntoUnwrittenFile(op, p.dataFile);
    }
    return IsEraseOnlyInst(op) || IsRefreshInst(op) || IsBypassInst(op) || IsVerifyIDInst(op) || IsDisplayIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadandSaveInst(op) || IsReadDONEInst(op) || IsReadInst(op) ||
           IsScanInst(op) || IsProgramDONEInst(op) || IsEraseDONEInst(op) || IsSecurityNeedDataFile(op) == 2 ||
           IsMDRInst(op) == 1;
}

// Decides whether PrepareFuseData has anything to read. Unlike DataFreeForLoading it takes no
// notice of the sequential form, and it also frees the checksum, data CRC and control register
// operations. A checksum operation can therefore load its file for the algorithm and still get no
// fuse data from PrepareFuseData.
bool DataFreeForFuseData(const CGenerateSVFDlg::DevicePrep& p)
{
    const char* op = p.operation.c_str();
    if (p.fullFile)
        return false;
    const bool base = IsEraseOnlyInst(op) || IsRefreshInst(op) || IsBypassInst(op) || IsVerifyIDInst(op) ||
                      IsDisplayIDInst(op) || IsDisplayUSERCODEInst(op) || IsReadandSaveInst(op) || IsReadDONEInst(op) ||
                      IsReadInst(op) || IsScanInst(op) || IsProgramDONEInst(op) || IsEraseDONEInst(op) ||
                      IsSecurityNeedDataFile(op) == 2 || IsMDRInst(op) == 1;
    return base || IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsControlRegisterInst(op) != 0;
}

// The key or register value from the window; none without one.
bool AskUi(tarkon::ShellContext& context, bool key, const std::string& prompt, std::string& value)
{
    // In command line mode the answer is false even if a window object exists. The value then
    // stays as the caller set it, and the callers here turn the false into a refusal.
    if (context.ui == nullptr || context.g_bCommandLineMode)
        return false;
    return key ? context.ui->RequestKey(prompt, value) : context.ui->RequestRegisterValue(prompt, value);
}

} // namespace

// True means refused, and the user has then been told. A device at position 1 is never refused
// here; further along the chain, a Dunor device whose operation needs an encrypted file is refused
// when the CRC check of its file returns 0. The message box appears in either case, and logToo
// adds the same text to the log.
bool CGenerateSVFDlg::EncryptedFileRefused(const DevicePrep& p, bool logToo)
{
    if (!IsDunorFamily(p.device->GetFamily()) || !IsOperationNeedEncryptFile(p.operation.c_str()) ||
        p.device->GetPos() == 1 || IsEncryptedJEDEC_CRCUpdated(Str(p.device->GetFile())) != 0)
        return false;
    const std::string text = "\r\nDevice" + std::to_string(p.device->GetPos()) + " " + Str(p.device->GetName()) + ": " +
                             p.operation +
                             " The encrypted JEDEC file is not supported for a BrenvokDunor2 device in the "
                             "chain.\r\nPlease generate a new encrypted JEDEC file.\r\n";
    if (logToo)
        DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
    return true;
}

// Composes the algorithm from the template and the header and trailer bits, so p.templatePath and
// p.frame must be filled before the call. In compose-only mode the result stays in
// m_pendingAlgorithm until WritePendingAlgorithm puts it on disk. With quiet set, a failure is not
// announced and the device is not given the file's name.
int CGenerateSVFDlg::WriteAlgorithmFile(DevicePrep& p, bool quiet)
{
    m_pSvpReader = std::make_unique<SvpReader>();
    m_pSvpReader->ComposeOnly(m_composeAlgorithmsOnly);
    const HeaderTrailerInfo& f = p.frame;
    XcfDevOption* options = p.device->GetDeviceOption();
    int rc = m_pSvpReader->InitSVPFile(
        p.record, p.algorithmFile.c_str(), m_context.g_strStartDir.c_str(), "WRITE", f.hdrLength, f.hdrPattern.c_str(),
        f.hirLength, f.hirPattern.c_str(), f.tdrLength, f.tdrPattern.c_str(), f.tirLength, f.tirPattern.c_str(),
        Str(p.chain->GetComm()), options->GetIOVector(), p.keyword.c_str(), nullptr, nullptr,
        options->GetIOVectorMask(), options->GetIOLVDS(), options->GetMDROption(), options->GetSecurityOption());
    if (rc < 0) {
        NoteWriteError(m_pSvpReader->GetWriteError(), p.algorithmFile);
        if (!quiet)
            ReportFailed();
        return rc;
    }
    rc = m_pSvpReader->Write(p.templatePath.c_str());
    NoteWriteError(m_pSvpReader->GetWriteError(), p.algorithmFile);
    // The composition is kept together with the file it belongs to, because LoadWithoutCable
    // compares that name before it shares a reading. After a failure the name is empty, so no
    // later file can match it.
    m_lastComposition = m_pSvpReader->TakeMarkedComposition();
    m_lastCompositionFile = rc < 0 ? std::string() : p.algorithmFile;
    // Drops what an earlier device may have left pending, so that old bytes cannot be written out
    // under their path after this composition.
    m_pendingAlgorithm = {};
    if (m_composeAlgorithmsOnly && rc >= 0) {
        m_pendingAlgorithm.path = p.algorithmFile;
        // TakeComposed also fills holdsKey, which WritePendingAlgorithm later hands on with the
        // bytes. Both must be taken before the reader is released below.
        m_pendingAlgorithm.bytes = m_pSvpReader->TakeComposed(m_pendingAlgorithm.holdsKey);
    }
    m_pSvpReader.reset();
    if (rc < 0) {
        // Removes whatever a failed composition may have left at the path, so that no partial
        // algorithm file stays behind.
        svfgen::RemoveFile(p.algorithmFile);
        if (!quiet)
            ReportFailed();
        return rc;
    }
    // A composition held in memory names no file for later readers.
    if (!quiet && !m_composeAlgorithmsOnly)
        p.device->SetSVPFile(p.algorithmFile.c_str());
    return rc;
}

int CGenerateSVFDlg::FindDeviceTemplate(DevicePrep& p)
{
    p.templatePath = svfgen::FindTemplate(m_context, Str(p.record->GetAlgTemplate()));
    if (p.templatePath.empty()) {
        ReportFailed();
        return kRefused;
    }
    return 0;
}

// Puts the USERCODE from the device's options into fuse data that has just been read. A JEDEC file
// is handled through a temporary copy that is read again; for other kinds the field is replaced
// directly in m_pSvpData, which must therefore exist.
int CGenerateSVFDlg::ApplyUsercode(DevicePrep& p)
{
    const std::string text = Str(p.device->GetDeviceOption()->GetUSERCODE());
    // A value without "0x", with nothing after it, or with the override option set leaves the data
    // as read. Otherwise the first two characters are cut off: "0x1234ABCD" becomes "1234ABCD".
    if (text.find("0x") == std::string::npos || text.size() <= 2 || p.device->GetDeviceOption()->IsOverrideUES())
        return 0;
    const std::string value = text.substr(2);
    const std::string file = svfgen::Trim(Str(p.device->GetFile()));
    const char* package = p.device->GetPackage();
    if (svfgen::KindOf(file) != svfgen::DataKind::Jedec) {
        const int rc = ReplaceUsercodeField(m_pSvpData.get(), p.record, value.c_str(), 1);
        if (rc < 0)
            ReportFailed();
        return rc;
    }
    const std::string copy = TempPath("tmp0.jed");
    int rc = WriteUESInfo(Str(p.device->GetFile()), copy.c_str(), p.record, 1, value.c_str(), nullptr);
    if (rc < 0) {
        svfgen::RemoveFile(copy);
        DisplayMessage(m_context, "\r\n\tFailed to read USERCODE pattern.\r\n");
        if (!p.sequential)
            DisplayMessageBox(m_context, "Build " + std::string(m_buildKind) + " File Operation Failed.\n");
        return rc;
    }
    // The fuse data now comes from the copy that carries the new USERCODE. The copy is removed
    // before the result is looked at, so it does not remain after a failed read either.
    rc = ReadDataFile(copy, p.record, 1, package, p.device);
    svfgen::RemoveFile(copy);
    if (rc < 0)
        ReportFailed();
    return rc;
}

// Fills m_pSvpData from the device's stored stream if that can be reused, otherwise from
// p.dataFile. For an operation that needs no fuse data it returns 0 and leaves m_pSvpData alone,
// so the key steps must be ready to find it empty.
int CGenerateSVFDlg::PrepareFuseData(DevicePrep& p)
{
    if (DataFreeForFuseData(p))
        return 0;
    // A stream loaded during this same preparation does not have the USERCODE yet. Reusing it
    // would skip ApplyUsercode, so the file is read once more in that case.
    if (p.device->GetSvpDataStream() != nullptr && !p.freshStream) {
        m_pSvpData = std::make_unique<SvpData>(p.device->GetSvpDataStream());
        return 0;
    }
    int rc = ReadDataFile(p.dataFile, p.record, 1, p.device->GetPackage(), p.device);
    if (rc < 0) {
        ReportFailed();
        return rc;
    }
    if (m_pSvpData) {
        if (const int u = ApplyUsercode(p); u < 0)
            return u;
        // Stored only after the USERCODE has been applied, so a later preparation that takes the
        // shortcut above gets data that already contains it.
        p.device->SetSvpDataStream(m_pSvpData.get());
    }
    return rc;
}

// Turns an erase of a Pelmor device into programming its package's initialize pattern. This
// applies only if the package names such a pattern; otherwise operation and data stay as they are.
// On success m_pSvpData holds the pattern and the operation is "Program Only".
int CGenerateSVFDlg::PrepareIniPattern(DevicePrep& p)
{
    if (p.fullFile || !IsEraseOnlyInst(p.operation.c_str()) || !Equal(p.device->GetVendor(), "Pelmor"))
        return 0;
    Package* package = p.record->GetDevicePackage()->GetPackage(Str(p.device->GetPackage()));
    if (package == nullptr || Empty(package->GetINI()))
        return 0;
    // The pattern read for an earlier preparation is kept with the device, so its file need not be
    // found and read again.
    if (p.device->GetIniSvpDataStream() != nullptr) {
        m_pSvpData = std::make_unique<SvpData>(p.device->GetIniSvpDataStream());
    } else {
        const std::string ini = svfgen::FindTemplate(m_context, package->GetINI());
        if (ini.empty()) {
            DisplayMessage(m_context,
                           std::string("\r\n\tFailed to read initialize pattern: ") + package->GetINI() + "\r\n");
            return kRefused;
        }
        const int rc = ReadIniFile(ini, p.record, 1, p.device->GetPackage());
        if (rc < 0) {
            DisplayMessage(m_context, "\r\n\tFailed to read initialize pattern.\r\n");
            return rc;
        }
        p.device->SetIniSvpDataStream(m_pSvpData.get());
    }
    // Changed only after the pattern is in place, so a failed read leaves the erase operation's
    // name standing.
    p.operation = "Program Only";
    return 0;
}

// Handles three separate cases: dropping the verify step, checking that TAG data is present, and
// building control register data from a value the user enters. Anything else passes through
// unchanged.
int CGenerateSVFDlg::RewriteOperation(DevicePrep& p)
{
    const char* op = p.operation.c_str();
    if ((IsProgramInst(op) != 0 || IsProgramSecureInst(op) != 0) && m_bSkipVerify) {
        // The pointer op refers to the text inside p.operation and must not be used after this
        // assignment, so the branch returns at once.
        p.operation = svfgen::OperationWithoutVerify(p.operation);
        return 0;
    }
    if (IsProgramTAGInst(op) != 0 && m_pSvpData) {
        // Juvo2 devices hold the TAG memory under another field name. If the field is missing, the
        // operation is refused here rather than going on without its data.
        const char* field = IsJuvo2Family(p.record->GetFamily()) ? "EFuseArray_TDI" : "ArchArray_TDI";
        if (m_pSvpData->GetDataField(field) == nullptr) {
            const std::string text =
                std::string("\r\nFile ") + Str(p.device->GetFile()) + "\r\nFailed to read the TAG Memory field.\r\n";
            DisplayMessage(m_context, text);
            DisplayMessageBox(m_context, text);
            return kRefused;
        }
        return 0;
    }
    if (IsControlRegisterInst(op) == 1) {
        // The prompt starts from this value, and the register keeps it if the user confirms it
        // unchanged.
        std::string value = "00000000";
        const char* failed = "\r\n\tProgram Control Register: Operation Failed.\r\n";
        if (!AskUi(m_context, false, std::string("Control Register 0 of ") + Str(p.device->GetName()), value)) {
            DisplayMessage(m_context, failed);
            return kRefused;
        }
        // PrepareFuseData reads nothing for a control register operation, so the container for the
        // register value is created here.
        m_pSvpData = std::make_unique<SvpData>();
        if (ISCWriteControlInfo(m_pSvpData.get(), p.record, 0, value.c_str(), m_context.g_strStartDir.c_str(),
                                m_context.g_strWorkingDir.c_str(), m_context.g_strDatabaseDir.c_str()) < 0) {
            DisplayMessage(m_context, failed);
            return kRefused;
        }
    }
    return 0;
}

// Looks for the encryption key in a fixed order: the one stored in the options, then the key file
// named there, then the user. The key ends up as the 128-bit SecurityKey field of m_pSvpData. A
// protection key in the options is handled at the same time.
int CGenerateSVFDlg::PrepareEncryptionKey(DevicePrep& p)
{
    XcfDevOption* options = p.device->GetDeviceOption();
    const std::string where = "\r\nDevice" + std::to_string(p.device->GetPos()) + " " + Str(p.device->GetName());
    auto refuse = [&](const std::string& text) {
        DisplayMessage(m_context, text);
        DisplayMessageBox(m_context, text);
        return kRefused;
    };
    if (options->GetSecurityOption() == nullptr)
        options->NewSecurityOption();
    SecurityOption* security = options->GetSecurityOption();
    if (security == nullptr)
        return refuse(where + ": Failed to read the Security setup structure.\r\nThe structure can be setup in "
                              "Device Information Dialog.\r\n");
    const bool dunor = IsDunorFamily(p.record->GetFamily()) != 0;
    if (Empty(security->GetSecurityKey()) && !Empty(security->GetBEKFileName())) {
        std::string key, copy;
        int version = 0;
        if (LoadEncryptionKeyFile(m_context, security->GetBEKFileName(), security->GetBEKFilePassword(), p.record, key,
                                  copy, &version) < 0)
            return refuse(std::string("\r\nFile ") + security->GetBEKFileName() +
                          "\r\nFailed to read the Encryption Key.\r\n");
        // Only a Dunor key from a version 0 file is converted with the aes flag on. A Dunor file
        // of another version, or a file for another family, passes false. The version is stored
        // beside the key.
        security->SetSecurityKey(svfgen::TransformKey(key, 16, dunor && version == 0).c_str());
        security->SetSecurityKeyVersion(version);
    }
    if (Empty(security->GetSecurityKey())) {
        std::string key;
        if (!AskUi(m_context, true, "Encryption key of " + std::string(Str(p.device->GetName())) + ": " + p.operation,
                   key))
            return refuse(where + ": Failed to read the Encryption Key.\r\n");
        // An entered key gets a new option object instead of being added to the existing one. The
        // protection key is carried over only for a Dunor or Juvo2 operation that needs flash
        // protection.
        SecurityOption fresh;
        fresh.SetSecurityKey(svfgen::TransformKey(key, 16, dunor).c_str());
        if (dunor)
            fresh.SetOriginalSecurityKey(key.c_str());
        if ((dunor || IsJuvo2Family(p.record->GetFamily())) && IsOperationNeedFlashProtect(p.operation.c_str()) &&
            !Empty(security->GetProtectKey()))
            fresh.SetProtectKey(security->GetProtectKey());
        options->SetSecurityOption(&fresh);
        // Fetched again after the replacement, so that the steps below see the entered key and not
        // the former option.
        security = options->GetSecurityOption();
        // A reused algorithm file skipped the frame and the template.
        if (p.templatePath.empty()) {
            // Here 0 means failure, whereas the other helpers report one by a negative code.
            if (GetHeaderTrailerInfo(p.chainIndex, p.deviceIndex, p.frame) == 0) {
                ReportFailed();
                return kRefused;
            }
            if (const int rc = FindDeviceTemplate(p); rc < 0)
                return rc;
        }
        // The security option is one of the inputs of the algorithm file. The file composed before
        // the key was entered does not reflect it, so it is composed again under the same path.
        if (const int rc = WriteAlgorithmFile(p); rc < 0)
            return rc;
    }
    // An operation that needs a key but no fuse data arrives without a container, and the key
    // fields need one.
    if (!m_pSvpData)
        m_pSvpData = std::make_unique<SvpData>();
    const std::string keyError = where + ": Error Reading Security Key.\r\n";
    if (!Empty(security->GetSecurityKey()) &&
        !svfgen::AddKeyField(*m_pSvpData, "SecurityKey", 128, security->GetSecurityKey()))
        return refuse(keyError);
    if (!Empty(security->GetProtectKey())) {
        // With this option set the data is marked as not protected and the protection key is not
        // added by this step.
        if (security->GetProtectKeyOption())
            m_pSvpData->SetProtected(false);
        else if (!svfgen::AddProtectKeyField(*m_pSvpData, security->GetProtectKey()))
            return refuse(where + ": Error Reading FLASH Protection Key.\r\n" + svfgen::kProtectKeyForm);
    }
    return 0;
}

// Two cases lead to a protection key. A Dunor or Juvo2 operation that needs one, or lock choice 1,
// must have it, and the user is asked if none is stored. A Dunor Slave SPI encryption operation
// uses a stored key but never asks for one. Any other operation leaves the data untouched.
int CGenerateSVFDlg::PrepareProtectionKey(DevicePrep& p)
{
    XcfDevOption* options = p.device->GetDeviceOption();
    const char* family = p.record->GetFamily();
    const bool keyed = IsDunorFamily(family) || IsJuvo2Family(family);
    const char* setup = "Failed to read the Flash Protection Key setup structure.\r\nThe structure can be setup in "
                        "Device Information Dialog.\r\n";
    auto refuse = [&](const std::string& text) {
        DisplayMessage(m_context, text);
        DisplayMessageBox(m_context, text);
        return kRefused;
    };
    if (keyed && (IsOperationNeedFlashProtect(p.operation.c_str()) || p.lockChoice == 1)) {
        if (options->GetSecurityOption() == nullptr)
            options->NewSecurityOption();
        SecurityOption* security = options->GetSecurityOption();
        if (Empty(security->GetProtectKey())) {
            std::string key;
            if (!AskUi(m_context, true,
                       "Flash protection key of " + std::string(Str(p.device->GetName())) + ": " + p.operation, key))
                return refuse(setup);
            // Checked before it is stored, so a mistyped key does not stay in the device's options
            // and get taken for a valid one next time.
            if (!tarkon::IsProtectKeyText(key))
                return refuse(std::string(setup) + svfgen::kProtectKeyForm);
            security->SetProtectKey(svfgen::TransformKey(key, 8, false).c_str());
        }
        if (!m_pSvpData)
            m_pSvpData = std::make_unique<SvpData>();
        if (security->GetProtectKeyOption()) {
            m_pSvpData->SetProtected(false);
        } else if (!svfgen::AddProtectKeyField(*m_pSvpData, security->GetProtectKey())) {
            if (p.sequential)
                return refuse(std::string("\r\nFile ") + Str(p.device->GetFile()) +
                              "\r\nFailed to read the Protection Key field.\r\n" + svfgen::kProtectKeyForm);
            return refuse(std::string("\r\nFile ") + Str(p.device->GetFile()) + "\r\n" + setup +
                          svfgen::kProtectKeyForm);
        }
        return 0;
    }
    SecurityOption* security = options->GetSecurityOption();
    // A missing option or an empty key is acceptable in this case, and the method then returns 0
    // without adding a field.
    if (IsDunorFamily(family) && IsSlaveSPIEncryptionInst(p.operation.c_str()) && security != nullptr &&
        !Empty(security->GetProtectKey())) {
        if (!m_pSvpData)
            m_pSvpData = std::make_unique<SvpData>();
        if (security->GetProtectKeyOption())
            m_pSvpData->SetProtected(false);
        else if (!svfgen::AddProtectKeyField(*m_pSvpData, security->GetProtectKey()))
            return refuse(std::string("\r\nFile ") + Str(p.device->GetFile()) + "\r\n" + setup +
                          svfgen::kProtectKeyForm);
    }
    return 0;
}

// Writes (or reuses) the device's algorithm file and prepares its fuse data,
// keys and operation. The sequential form searches the template first and
// takes the header and trailer from the caller.
int CGenerateSVFDlg::PrepareDatabaseDevice(DevicePrep& p)
{
    // Each device starts without fuse data: what the device before left
    // would otherwise reach this device's file.
    m_pSvpData.reset();
    p.keyword = svfgen::BoundaryScanKeyword(p.device, false, false);
    // Reuse takes both a stored name and a file that still exists. It skips loading the data file
    // and composing, while the fuse data, operation and key steps below still run.
    const bool reuse = !Empty(p.device->GetSVPFile()) && svfgen::FileExists(p.device->GetSVPFile());
    int rc = 0;
    if (p.sequential) {
        if ((rc = FindDeviceTemplate(p)) < 0)
            return rc;
    } else if (!reuse) {
        if (GetHeaderTrailerInfo(p.chainIndex, p.deviceIndex, p.frame) == 0) {
            const std::string text = "\r\nBuild " + std::string(m_buildKind) + " File Operation Failed.\r\n";
            DisplayMessageBox(m_context, text);
            DisplayMessage(m_context, text);
            return kRefused;
        }
        if ((rc = FindDeviceTemplate(p)) < 0)
            return rc;
    }
    if (reuse) {
        p.algorithmFile = p.device->GetSVPFile();
    } else {
        m_pSvpReader = std::make_unique<SvpReader>();
        if (!DataFreeForLoading(p)) {
            // The record's address length has to be settled before the data is loaded with it. A
            // burst operation uses 1; any other puts back the record's own values, which an
            // earlier burst or read-back may have changed.
            if (IsBurstInst(p.operation.c_str()))
                p.record->SetAddressLength(1);
            else
                p.record->RestoreDeviceBackupValue();
            rc = LoadDeviceDataFile(m_context, p.dataFile, p.record, p.device);
            if (rc < 0) {
                ReportFailed();
                return rc;
            }
            p.freshStream = true;
            // Taken again from the device because the loader was given the device: if it set
            // another operation there, the later steps must work with that one.
            p.operation = Str(p.device->GetOperation());
        }
        // Has to come before the algorithm file is written, since it may change the address length
        // in the record that the composition uses.
        if ((rc = PrepareReadBack(p)) < 0)
            return rc;
        if ((rc = WriteAlgorithmFile(p)) < 0)
            return rc;
    }
    // Fuse data comes first because RewriteOperation looks for the TAG field in it. The initialize
    // pattern comes next, because it replaces both the data and the operation that
    // RewriteOperation then tests.
    if ((rc = PrepareFuseData(p)) < 0)
        return rc;
    if ((rc = PrepareIniPattern(p)) < 0)
        return rc;
    if ((rc = RewriteOperation(p)) < 0)
        return rc;
    if (IsSecurityInst(p.operation.c_str()) == 5) {
        // The feature-row erase needs the user's lock choice; without a
        // window there is nobody to ask.
        if (m_context.ui == nullptr || m_context.g_bCommandLineMode) {
            ShowRefusal("\r\nDevice" + std::to_string(p.device->GetPos()) + " " + Str(p.device->GetName()) + ": " +
                        p.operation + "\r\nThe feature row's lock cannot be chosen without the window.\r\n");
            return kRefused;
        }
        p.device->GetDeviceOption()->SetSecurityOption(nullptr);
        p.device->GetDeviceOption()->NewSecurityOption();
        p.lockChoice = 2;
    }
    // Lock choice 0 is the only one that leads to an encryption key. Choice 1 is served by
    // PrepareProtectionKey, and choice 2 skips this step.
    if (IsOperationNeedEncryptKey(p.operation.c_str()) && p.lockChoice == 0) {
        if ((rc = PrepareEncryptionKey(p)) < 0)
            return rc;
    }
    if ((rc = PrepareProtectionKey(p)) < 0)
        return rc;
    // Tested last, so the check applies to the operation as the steps above have left it.
    if (EncryptedFileRefused(p, true))
        return kRefused;
    return 0;
}

// For a read-and-save of an FPGA with a read-back file, the bitstream is converted to find out how
// many rows the device gives back. That count becomes the record's address length: 1000 rows give
// 1000. In other cases it returns 0 and nothing changes.
int CGenerateSVFDlg::PrepareReadBack(DevicePrep& p)
{
    const char* op = p.operation.c_str();
    if (Empty(p.device->GetReadBackFile()) || !IsReadandSaveInst(op) || IsBurstInst(op) ||
        !IsFPGADevice(m_context, p.record->GetFamily()))
        return 0;
    p.record->RestoreDeviceBackupValue();
    if (!m_context.g_pDeviceList || m_context.g_pDeviceList->GetFamily(p.record->GetFamily()) == nullptr)
        return 0;
    m_pSvpData = std::make_unique<SvpData>();
    CBitstreamToISC converter;
    const int rc = converter.Initialize(*p.record, m_pSvpData.get(), m_context.g_strLogFileName.c_str(), "",
                                        p.device->GetReadBackFile(), Str(p.device->GetMaskFile()));
    SVFDataField* tdo = m_pSvpData->GetDataField("FuseArray_TDO");
    if (rc < 0 || tdo == nullptr) {
        const std::string text =
            std::string("File ") + p.device->GetReadBackFile() + "\r\nError Reading Bitstream File.\r\n";
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        // A conversion that succeeds but yields no FuseArray_TDO field has no row count to use. It
        // must still return a negative code, because the caller tests only for that.
        return rc < 0 ? rc : kRefused;
    }
    p.record->SetAddressLength(static_cast<uint32_t>(tdo->GetRowCount()));
    return 0;
}
