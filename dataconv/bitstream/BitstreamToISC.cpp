#include "dataconv/bitstream/BitstreamToISC.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/BCString.h"
#include "base/BLog.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFields.h"
#include "dataconv/isc/IscFormat.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "rules/FamilyRules.h"

CBitstreamToISC::CBitstreamToISC() = default;

CBitstreamToISC::CBitstreamToISC(const CBitstreamToISC& other) = default;

CBitstreamToISC& CBitstreamToISC::operator=(const CBitstreamToISC& other) = default;

CBitstreamToISC::~CBitstreamToISC() = default;

namespace {

bool Given(const char* path)
{
    return path && *path;
}

} // namespace

int CBitstreamToISC::Load(DeviceInfo& device, SvpData* data, const char* logPath, const char* configPath,
                          const char* readbackPath, const char* maskPath)
{
    m_configModel.Clear();
    m_readbackModel.Clear();
    m_maskModel.Clear();
    m_configPath = configPath;
    m_readbackPath = readbackPath;
    m_maskPath = maskPath;
    m_logPath = logPath;
    m_device = &device;
    BLog log(logPath, "a");
    using Builder = int (*)(XFPBitstreamModel&, DeviceInfo&, BLog&, const char*, const char*, const char*);
    struct Step {
        const char* path;
        XFPBitstreamModel& model;
        Builder build;
        const char* failure;
    };
    const Step steps[] = {
        {maskPath, m_maskModel, XFPObjectFactory::CreateReadBackMaskBitstreamModel,
         "\nFailed to Create ReadBack Mask Model:\n"},
        {readbackPath, m_readbackModel, XFPObjectFactory::CreateReadBackBitstreamModel,
         "\nFailed to Create ReadBack Model:\n"},
        {configPath, m_configModel, XFPObjectFactory::CreateConfigBitstreamModel,
         "\nFailed to Create Config Bitstream Model:\n"},
    };
    for (const Step& s : steps) {
        if (!Given(s.path))
            continue;
        const int r = s.build(s.model, device, log, s.path, nullptr, nullptr);
        if (r < 0) {
            log.WriteMessage((std::string("File: ") + s.path + s.failure).c_str());
            return r;
        }
        if (!data)
            continue;
        const bool ok =
            IsJuvo2Family(device.GetFamily()) ? s.model.GetJuvo2_SRAM_SvpData(*data) : s.model.GetSvpData(*data);
        if (!ok)
            return kBitFailed;
    }
    return kBitOk;
}

int CBitstreamToISC::Initialize(DeviceInfo& device, const char* iscPath, const char* logPath, const char* configPath,
                                const char* readbackPath, const char* maskPath)
{
    if (!iscPath || !logPath)
        return kBitFailed;
    m_iscPath = iscPath;
    return Load(device, nullptr, logPath, configPath, readbackPath, maskPath);
}

int CBitstreamToISC::Initialize(DeviceInfo& device, SvpData* data, const char* logPath, const char* configPath,
                                const char* readbackPath, const char* maskPath)
{
    if (!data || !logPath)
        return kBitFailed;
    m_iscPath.clear();
    return Load(device, data, logPath, configPath, readbackPath, maskPath);
}

int CBitstreamToISC::Generate(const char* entity, const char* creator, int checksumAsUsercode, const char* headerSource)
{
    // Only a file-form initialisation names the file to write.
    if (m_iscPath.empty() || !m_device)
        return kBitFailed;
    SvpData data;
    for (XFPBitstreamModel* model : {&m_configModel, &m_readbackModel, &m_maskModel})
        if (model->GetSize() != 0 && !model->GetSvpData(data))
            return kBitFailed;
    std::string header;
    if (headerSource) {
        std::string crc;
        if (const SVFDataField* fuses = data.GetDataField("FuseArray_TDI")) {
            char text[16];
            std::snprintf(text, sizeof text, "%.8X", static_cast<unsigned>(fuses->CalculateDataCRC()));
            crc = text;
        }
        BuildISCHeaderFromBitstream(header, m_device->GetFuseNumber(), crc.empty() ? nullptr : crc.c_str(),
                                    headerSource);
    } else {
        BuildISCHeaderFromBitstream(header, creator, m_device->GetFuseNumber(), m_device->GetCodeName(),
                                    {Given(m_configPath) ? m_configPath : nullptr,
                                     Given(m_readbackPath) ? m_readbackPath : nullptr,
                                     Given(m_maskPath) ? m_maskPath : nullptr},
                                    0, nullptr);
    }
    BCString security;
    if (m_configPath)
        GetBitstreamComment(security, "security", m_configPath);
    const bool secured = isc::SameText(static_cast<const char*>(security), "on");
    return SVFPlus2ISC(&data, header.c_str(), m_iscPath.c_str(), entity, checksumAsUsercode, 0, secured ? 1 : 0,
                       creator);
}

namespace {

using Reader = int (*)(const char*, DeviceInfo*, int, SvpData*, const char*, const char*, const char*);

int BitstreamToIsc(Reader read, const char* path, DeviceInfo* device, int unused, const char* unused1,
                   const char* unused2, const char* unused4, const char* entity, const char* iscPath,
                   int usercodeFromCrc, const char* creator)
{
    auto data = std::make_unique<SvpData>();
    int r = read(path, device, unused, data.get(), unused1, unused2, unused4);
    if (r < 0)
        return r;
    const std::uint64_t ues = device->GetjtagLogicalUESLength();
    SVFDataField* fuses = data->GetDataField("FuseArray_TDI");
    if (usercodeFromCrc && ues != 0 && fuses) {
        fuses->ResetRowPointer();
        std::string crc;
        GetDataCRC("array", fuses, nullptr, nullptr, true, crc);
        if (!crc.empty()) {
            data->DeleteDataField("ID");
            data->DeleteDataField("Usercode_TDI");
            std::vector<std::uint8_t> bytes;
            if (!isc::HexTextBytes(crc.c_str(), ues, bytes))
                return kBitBadCrcText;
            SVFDataField* usercode = jedcodec::AddField(*data, "Usercode_TDI");
            SVFDataField* id = usercode ? jedcodec::AddField(*data, "ID") : nullptr;
            if (!id || !jedcodec::AppendRowBytes(*usercode, ues, bytes) || !jedcodec::AddJtagIdBytes(*id, *device))
                return kBitNoMemory;
        }
    }
    std::string header;
    BuildISCHeader(header, creator, device->GetFuseNumber(), device->GetPON(), path, 0, nullptr);
    return SVFPlus2ISC(data.get(), header.c_str(), iscPath, entity, 0, 0, creator);
}

} // namespace

int RBT2ISC(const char* path, DeviceInfo* device, int unused, const char* unused1, const char* unused2,
            const char* /*unused3*/, const char* unused4, const char* entity, const char* iscPath, int usercodeFromCrc,
            const char* creator)
{
    return BitstreamToIsc(static_cast<Reader>(RBT2SVFPlus), path, device, unused, unused1, unused2, unused4, entity,
                          iscPath, usercodeFromCrc, creator);
}

int BIT2ISC(const char* path, DeviceInfo* device, int unused, const char* unused1, const char* unused2,
            const char* /*unused3*/, const char* unused4, const char* entity, const char* iscPath, int usercodeFromCrc,
            const char* creator)
{
    return BitstreamToIsc(static_cast<Reader>(BIT2SVFPlus), path, device, unused, unused1, unused2, unused4, entity,
                          iscPath, usercodeFromCrc, creator);
}
