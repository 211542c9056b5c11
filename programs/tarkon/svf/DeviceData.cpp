/*
 * Reads a programming data file into the fields of m_pSvpData, which the SVF builders then work
 * from. ReadDataFile picks a reader by the kind of file (ISC, JEDEC or bitstream), records
 * encryption and CRC marks, and adds the fields that the policy in m_dataPolicy asks for. It may
 * then call AddMaskField, which needs m_pSvpData to be in place already. ReadIniFile is the
 * separate way in for an INI file. Both readers replace m_pSvpData, so one call's data does not
 * mix with the next.
 */
#include <cctype>

#include "base/BByteBuffer.h"
#include "base/BObjList.h"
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
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Empty;
using svfgen::Equal;
using svfgen::Str;

namespace {

// A one-row field of bytes, most significant first; false when a byte
// cannot be written.
bool AddByteField(SvpData& data, const char* name, int width, const std::vector<unsigned char>& bytes)
{
    SVFDataField* field = data.AddDataField();
    if (field == nullptr)
        return false;
    field->SetFieldName(name);
    // width counts bits while bytes holds whole bytes: the callers here pass 32 with four bytes.
    BByteBuffer* row = field->AddRow(width);
    if (row == nullptr)
        return false;
    for (unsigned char b : bytes) {
        if (row->WriteData(b) == 0)
            return false;
    }
    return true;
}

// 0x12345678 gives 12 34 56 78. Where unsigned long has 64 bits, the casts drop the upper half.
std::vector<unsigned char> Be32(unsigned long value)
{
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

} // namespace

// Returns the reader's own result when all goes well, not a fixed value. A negative reader result
// is passed on after a message, and other failures return kRefused.
int CGenerateSVFDlg::ReadDataFile(const std::string& dataFile, DeviceInfo* device, int flag, const char* package,
                                  XcfChainDev* chainDevice)
{
    // An empty name is refused only under this policy; otherwise it goes on to KindOf and the
    // readers like any other name.
    if (dataFile.empty() && m_dataPolicy.refuseEmptyName) {
        const std::string text = "The Data file is required to perform this Operation.\r\n\r\n";
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return kRefused;
    }
    // Returns without a message, and before m_pSvpData is replaced, so the earlier data stays.
    if (device == nullptr || chainDevice == nullptr)
        return kRefused;
    m_pSvpData = std::make_unique<SvpData>();
    SvpData& data = *m_pSvpData;
    const char* path = dataFile.c_str();
    const char* start = m_context.g_strStartDir.c_str();
    const char* work = m_context.g_strWorkingDir.c_str();
    const char* base = m_context.g_strDatabaseDir.c_str();
    const char* log = m_context.g_strLogFileName.c_str();
    const char* operation = chainDevice->GetOperation();
    const bool fpga = IsFPGADevice(m_context, device->GetFamily()) != 0;
    // family is null when there is no device list, so each later use of it has to check.
    FamilyList* family = m_context.g_pDeviceList ? m_context.g_pDeviceList->GetFamily(device->GetFamily()) : nullptr;
    // The box alone never reaches a command-line run: the log names the file too.
    auto fail = [&](const char* what, int rc) {
        const std::string text = "File " + dataFile + "\r\n" + what + "\r\n";
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return rc;
    };

    int rc = 0;
    // Set by the ISC and JEDEC branches only; bitstream data never asks for the separate mask step
    // below.
    bool runMask = false;
    const svfgen::DataKind kind = svfgen::KindOf(dataFile);
    if (kind == svfgen::DataKind::Isc) {
        BObjList entities;
        rc = ISC2SVFPlus(path, device, flag, &data, start, work, Str(package), base, &entities, nullptr, nullptr);
        if (rc < 0)
            return fail("Error Reading ISC data file.", rc);
        // A mask is looked for only when the file brought none, the device is an FPGA and the
        // operation is not a flash one.
        runMask = data.GetDataField("FuseArray_MASK") == nullptr && fpga && !IsFlashInst(operation);
    } else if (kind == svfgen::DataKind::Jedec) {
        // These three marks come from the file itself, not from the conversion, and are stored in
        // data only after the reader has succeeded.
        const bool encrypted = GetJEDEC_Encrypted(path) != 0;
        const bool zuassp = GetJEDEC_zuASSP(path) != 0;
        const int security = Jedec_read_Secure(path);
        rc = JEDEC2SVFPlus(path, device, flag, &data, start, work, Str(package), base);
        if (rc < 0)
            return fail("Error Reading JEDEC File.", rc);
        data.SetEncrypted(encrypted);
        // Without chainCrcUsercode an updated CRC is just marked. With it, a device at any
        // position but 1 also gets a usercode made from the file's two chain CRCs, and the device
        // at position 1 gets neither the mark nor the new usercode.
        if (!m_dataPolicy.chainCrcUsercode) {
            if (encrypted && IsEncryptedJEDEC_CRCUpdated(path) != 0)
                data.SetUpdatedCRC(true);
        } else if (encrypted && IsEncryptedJEDEC_CRCUpdated(path) != 0 && chainDevice->GetPos() != 1) {
            // Cutting both CRCs to 16 bits keeps a negative result from spilling into the other
            // half. A first of 0x1234 and frames of 0xABCD give the usercode 0x1234ABCD, stored as
            // 12 34 AB CD.
            const unsigned first = static_cast<unsigned>(GetJEDEC_FirstChainFrameCRC(path)) & 0xFFFF;
            const unsigned frames = static_cast<unsigned>(GetJEDEC_ChainFramesCRC(path)) & 0xFFFF;
            // The reader may have added this field already, so it is removed before one of the
            // same name is added.
            data.DeleteDataField("Usercode_TDI");
            if (!AddByteField(data, "Usercode_TDI", 32, Be32((first << 16) | frames)))
                return fail("Error Reading Data File.", kRefused);
            data.SetUpdatedCRC(true);
        }
        data.SetZuASSP(zuassp);
        data.SetSecurity(security);
        const bool extras = m_dataPolicy.jedecExtras;
        // Encrypted files with the zuASSP mark or security 2 or 3 come here. The usercode field
        // still depends on the zuASSP mark alone, and the key field on a key being set for the
        // chain device.
        if (extras && encrypted && (zuassp || security == 2 || security == 3)) {
            if (zuassp && !AddByteField(data, "zuASSP_Usercode_TDI", 32, Be32(GetJEDEC_USERCODE(path))))
                return fail("Error Reading Data File.", kRefused);
            SecurityOption* options = chainDevice->GetDeviceOption()->GetSecurityOption();
            if (options != nullptr && !Empty(options->GetSecurityKey()) &&
                !svfgen::AddKeyField(data, "SecurityKey", 128, options->GetSecurityKey()))
                return fail("Error Reading JEDEC File.", kRefused);
        } else if (extras && IsJuvo2Family(device->GetFamily()) != 0 && zuassp) {
            // Juvo2 files with the zuASSP mark that did not qualify above, such as unencrypted
            // ones, get the usercode field but no key.
            if (!AddByteField(data, "zuASSP_Usercode_TDI", 32, Be32(GetJEDEC_USERCODE(path))))
                return fail("Error Reading JEDEC File.", kRefused);
        }
        // The same test as for ISC files, except that an encrypted file gets a mask only when the
        // policy allows it.
        runMask = data.GetDataField("FuseArray_MASK") == nullptr && fpga && !IsFlashInst(operation) &&
                  (!encrypted || m_dataPolicy.maskEncryptedJedec);
    } else {
        // Two ways to read a bitstream: the converter for FPGA operations that are not burst ones,
        // when the policy wants it, and the plain BIT or RBT readers for the rest.
        if (m_dataPolicy.configBitstreams && IsBurstInst(operation) == 0 && fpga) {
            device->RestoreDeviceBackupValue();
            // Without a family nothing is converted, so data is still empty and the missing array
            // below ends the read with a message.
            if (family != nullptr) {
                CBitstreamToISC converter;
                rc = converter.Initialize(*device, &data, log, path, Str(chainDevice->GetReadBackFile()),
                                          Str(chainDevice->GetMaskFile()));
                if (rc < 0)
                    return fail("Error Reading Bitstream File.", rc);
            }
            SVFDataField* array = data.GetDataField("FuseArray_TDI");
            if (array == nullptr)
                return fail("Error Reading Bitstream File.", kRefused);
            // The address length is the number of rows in the fuse array, so it can be set only
            // after the conversion.
            chainDevice->SetAddressLength(static_cast<uint32_t>(array->GetRowCount()));
            chainDevice->SetJedecChecksum("");
            // The chain device gets the address of an object that m_pSvpData owns; the next
            // ReadDataFile or ReadIniFile destroys that object.
            chainDevice->SetSvpDataStream(&data);
        } else {
            SetLogFileName(log);
            // Every kind that is not ISC, JEDEC or Bit ends up with the RBT reader.
            rc = kind == svfgen::DataKind::Bit ? BIT2SVFPlus(path, device, flag, &data, start, work, base)
                                       : RBT2SVFPlus(path, device, flag, &data, start, work, base);
            if (rc < 0)
                return fail("Error Reading Bitstream File.", rc);
        }
        if (family != nullptr) {
            // The file is checked for encryption only when the family lists one of these three
            // modes, and the first match that proves encrypted settles it. A result of zero or
            // less leaves the mark unset.
            for (const std::string& mode : family->GetListProgrammingModeControl()) {
                if ((mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT") &&
                    IsBitstreamEncrypted(path, device) > 0) {
                    data.SetEncrypted(true);
                    break;
                }
            }
        }
    }

    if (runMask) {
        // Having no mask counts as success and gives 0; only a negative result stops the read.
        const int mask = AddMaskField(device, chainDevice, family);
        if (mask < 0)
            return mask;
    }
    // Done for every kind of file. Only the last bit of the four bytes varies: FF FF FF FC with
    // byte shift control, FF FF FF FD without.
    if (Equal(device->GetFamily(), "Sendra")) {
        const std::vector<unsigned char> config = {
            0xFF, 0xFF, 0xFF, static_cast<unsigned char>(chainDevice->GetByteShiftControl() ? 0xFC : 0xFD)};
        if (!AddByteField(data, "CONFIG_TDI", 32, config))
            return fail("Error Reading Data File.", kRefused);
    }
    return rc;
}

// The family's fuse mask from the chain device's mask file or the package's
// JDF file under the database. A failed search leaves the mask out and lets
// the rest of the data be built.
int CGenerateSVFDlg::AddMaskField(DeviceInfo* device, XcfChainDev* chainDevice, FamilyList* family)
{
    // The mask file chosen for the chain device comes first; the JDF file of the device's first
    // package is only the fallback, and it needs a known family.
    std::string maskFile = Str(chainDevice->GetMaskFile());
    if (maskFile.empty() && family != nullptr) {
        Package* first = device->GetDevicePackage()->GetPackage(0);
        if (first != nullptr && !Empty(first->GetJDF()))
            maskFile = svfgen::FindTemplate(m_context, first->GetJDF());
    }
    if (maskFile.empty())
        return 0; // no mask to read: the data goes without one
    SvpData mask;
    CBitstreamToISC converter;
    // The bitstream and read-back names are empty, so the mask file is the only input. The result
    // goes into a local SvpData, which keeps any other field the converter makes out of
    // m_pSvpData.
    const int rc = converter.Initialize(*device, &mask, m_context.g_strLogFileName.c_str(), "", "", maskFile.c_str());
    if (rc < 0) {
        DisplayMessageBox(m_context, "File " + maskFile + "\r\nError Reading the Mask file.\r\n");
        return rc;
    }
    SVFDataField* source = mask.GetDataField("FuseArray_MASK");
    // A file that converts but holds no mask field is treated like having no mask at all.
    if (source == nullptr)
        return 0;
    SVFDataField* field = m_pSvpData->AddDataField();
    if (field == nullptr)
        return kRefused;
    field->SetFieldName("FuseArray_MASK");
    source->ResetRowPointer();
    // The rows are copied because mask is destroyed on return. Rows count from 1 here, while the
    // bytes within a row count from 0.
    for (int i = 1; i <= source->GetRowCount(); ++i) {
        const int width = source->GetRowWidth(i);
        BByteBuffer* from = source->GetRow(i);
        BByteBuffer* to = field->AddRow(width);
        if (from == nullptr || to == nullptr)
            return kRefused;
        // The width is in bits and is rounded up to whole bytes: 12 bits take 2 bytes.
        for (int b = 0; b < (width + 7) / 8; ++b)
            to->WriteData(from->ReadData(b));
    }
    return 0;
}

int CGenerateSVFDlg::ReadIniFile(const std::string& iniFile, DeviceInfo* device, int flag, const char* package)
{
    // The old data is dropped before the file is read, so after a failure m_pSvpData holds
    // whatever the reader left, not the earlier contents.
    m_pSvpData = std::make_unique<SvpData>();
    const int rc = Ini2SVFPlus(iniFile.c_str(), device, flag, m_pSvpData.get(), m_context.g_strStartDir.c_str(),
                               m_context.g_strWorkingDir.c_str(), Str(package), m_context.g_strDatabaseDir.c_str());
    // The text comes from the policy and goes to the message box only; ReadDataFile's failures are
    // written to the log too.
    if (rc < 0)
        DisplayMessageBox(m_context, m_dataPolicy.iniFailure);
    return rc;
}
