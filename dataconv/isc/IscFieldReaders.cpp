#include <memory>
#include <vector>

#include "base/BByteBuffer.h"
#include "dataconv/isc/IscBitstreamFields.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFields.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

constexpr const char* kAllZeros = "00000000000000000000000000000000";
constexpr const char* kAllOnes = "11111111111111111111111111111111";

} // namespace

int ISCReadUESInfo(const char* file, DeviceInfo* device, int jtag, std::string& result, const char* programDir,
                   const char* workDir, const char* packageType, const char* databaseDir, const char* logFile)
{
    if (!device)
        return kIscBadData;
    if (isc::KindOf(file, false) == isc::SourceKind::kBitstream)
        return isc::ReadBitstreamUsercode(file, *device, logFile, result);
    SvpData data;
    const int r = USERCODEISC2SVFPlus(file, device, jtag, &data, programDir, workDir, packageType, databaseDir, nullptr,
                                      nullptr, nullptr);
    if (r < 0)
        return r;
    const std::uint64_t ues = device->GetPhysicalUESLength();
    if (ues == 0)
        return kIscWidth;
    SVFDataField* field = data.GetDataField("Usercode_TDI");
    if (!field)
        field = data.GetDataField("Usercode_TDO");
    const BByteBuffer* row = field ? field->GetRow(1) : nullptr;
    if (!row)
        return kIscBadData;
    result = isc::ByteHex(*row, static_cast<std::size_t>((ues + 7) / 8));
    return kIscOk;
}

int ISCReadSecurityInfo(const char* file, DeviceInfo* device, std::string& result, const char* programDir,
                        const char* workDir, const char* databaseDir, const char* logFile)
{
    if (!device)
        return kIscBadData;
    const isc::SourceKind kind = isc::KindOf(file, true);
    if (kind == isc::SourceKind::kBitstream)
        return isc::ReadBitstreamSecurity(file, *device, logFile, result);
    if (kind == isc::SourceKind::kJedec)
        result = Jedec_read_Secure(file) != 0 ? kAllZeros : kAllOnes;
    SvpData data;
    const int r = isc::ReadFuseData(file, kind, *device, 1, data, programDir, workDir, "", databaseDir);
    if (r < 0)
        return r;
    if (kind == isc::SourceKind::kIsc)
        result = data.GetSecurity() != 0 ? kAllZeros : kAllOnes;
    isc::ReadPersistentFuses(data, *device);
    return kIscOk;
}

int ISCReadControlInfo(const char* file, DeviceInfo* device, int registerOne, std::string& result, const char* unused1,
                       const char* unused2, const char* unused3, const char* logFile)
{
    if (!device)
        return kIscBadData;
    if (isc::KindOf(file, false) == isc::SourceKind::kBitstream) {
        // A bitstream carries control register 0 only.
        if (registerOne)
            return kIscNoControl;
        return isc::ReadBitstreamControl(file, *device, logFile, result);
    }
    SvpData data;
    const int r = CONTROLISC2SVFPlus(file, device, registerOne, &data, unused1, unused2, unused3);
    if (r < 0)
        return r;
    SVFDataField* field = data.GetDataField(registerOne ? "Control_Register_1_TDI" : "Control_Register_0_TDI");
    const BByteBuffer* row = field ? field->GetRow(1) : nullptr;
    if (!row)
        return kIscNoControl;
    result = isc::ByteHex(*row, 4);
    return kIscOk;
}

int ISCReadControlReg1Info(const char* file, DeviceInfo* device, const char* /*unused*/, const char* programDir,
                           const char* workDir, const char* databaseDir, const char* logFile)
{
    if (!device)
        return kIscBadData;
    SvpData data;
    int r = 0;
    if (isc::KindOf(file, false) == isc::SourceKind::kBitstream)
        r = isc::BitstreamFuseData(file, *device, logFile, data);
    else
        r = isc::ReadFuseData(file, isc::SourceKind::kIsc, *device, 1, data, programDir, workDir, "", databaseDir);
    if (r < 0)
        return r;
    isc::ReadControlRegOneBits(data, *device);
    return kIscOk;
}

int ISCReadEBRInfo(const char* file, DeviceInfo* device, const char* programDir, const char* workDir,
                   const char* databaseDir, int blockCount, const char* logFile)
{
    if (!device)
        return kIscBadData;
    const isc::SourceKind kind = isc::KindOf(file, true);
    SvpData data;
    int r = 0;
    if (kind == isc::SourceKind::kBitstream)
        r = isc::BitstreamFuseData(file, *device, logFile, data);
    else
        r = isc::ReadFuseData(file, kind, *device, 1, data, programDir, workDir, "", databaseDir);
    if (r < 0)
        return r;
    isc::ReadEbrBytes(data, *device, blockCount);
    return kIscOk;
}

int ISCReadFeatureInfo(const char* file, DeviceInfo* device, int* security, std::string& result, const char* programDir,
                       const char* workDir, const char* databaseDir, const char* /*unused*/)
{
    if (!device)
        return kIscBadData;
    SvpData data;
    if (isc::KindOf(file, true) == isc::SourceKind::kJedec) {
        const int r = JEDEC2SVFPlus(file, device, 1, &data, programDir, workDir, "", databaseDir);
        if (r < 0)
            return r;
    }
    if (security)
        *security = data.GetSecurity();
    SVFDataField* arch = data.GetDataField("ArchArray_TDI");
    const BByteBuffer* row = arch ? arch->GetRow(1) : nullptr;
    if (!row)
        return kIscNoControl;
    // The feature row's 80 bits, read from its end.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 10; ++i)
        bytes.push_back(row->ReadData(i));
    result = isc::ReversedHex(bytes);
    return kIscOk;
}
