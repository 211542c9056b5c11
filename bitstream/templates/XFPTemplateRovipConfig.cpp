#include "bitstream/templates/XFPTemplateRovipConfig.h"

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/templates/XFPControlRegister.h"
#include "devicedb/DeviceInfo.h"

XFPTemplateRovipConfig::XFPTemplateRovipConfig(BLog& log, DeviceInfo& device) : XFPTemplateFrameBase(log, device)
{
    m_templateType = "Rovip Template";
}

void XFPTemplateRovipConfig::Clear()
{
    XFPTemplateFrameBase::Clear();
    m_dataCompressed = false;
}

bool XFPTemplateRovipConfig::IsCompressed(const XFPBitstreamModel& model) const
{
    const XFPFrameComponentModel* reg = xfp::ControlRegister0(model);
    return reg != nullptr && reg->IsBitSet(m_compressionBit);
}

bool XFPTemplateRovipConfig::CreateWriteControlRegister0(unsigned char command, XFPBitstreamModel& model)
{
    if (!XFPTemplateFrameBase::CreateWriteControlRegister0(command, model))
        return false;
    m_dataCompressed = IsCompressed(model);
    return true;
}

bool XFPTemplateRovipConfig::ReadDataRow(XFPFrameComponentModel& data)
{
    if (!m_dataCompressed)
        return XFPTemplateFrameBase::ReadDataRow(data);
    // Flag bytes, each announcing the non-zero bytes of eight positions.
    const int length = (RowBytes() + 7) / 8 * 8;
    int covered = 0;
    unsigned char flag = 0;
    while (covered < length) {
        if (!ReadNextByte(flag))
            return EndOfBitstream();
        data.AddData(flag);
        for (int k = 0; k < 8 && covered < length; ++k, ++covered) {
            if (flag & 0x80) {
                if (!ReadBytes(data, 1))
                    return false;
            }
            flag = static_cast<unsigned char>(flag << 1);
        }
    }
    return true;
}

int XFPTemplateRovipConfig::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    BeginFuseDataBuild(model, data);
    const int rows = static_cast<int>(m_device->GetBackupAddressLength());
    m_totalRows = rows;
    using T = XFPTemplateFrameBase;
    std::vector<BuildStep> steps = {
        &T::CreateHeaderFrameFromSVFPlus, &T::CreateVerifyIDFrameFromSVFPlus,
        &T::CreateControlRegister0FrameFromSVFPlus, &T::CreateResetAddressFrameFromSVFPlus,
        &T::CreateWriteIncrementFrameFromSVFPlus, &T::CreateFuseDataFrameFromSVFPlus,
        &T::CreateEndFuseDataFrameFromSVFPlus,
    };
    if (rows < 4096) {
        m_sections = {rows};
        steps.insert(steps.end(), {&T::CreateUsercodeFrameFromSVFPlus, &T::CreateSEDCRCFrameFromSVFPlus});
    } else {
        // Two sections: the first half of the rows, then the rest.
        m_sections = {(rows + 1) / 2, rows / 2};
        steps.insert(steps.end(), {&T::CreateWriteIncrementFrameFromSVFPlus, &T::CreateFuseDataFrameFromSVFPlus,
                                   &T::CreateEndFuseDataFrameFromSVFPlus, &T::CreateUsercodeFrameFromSVFPlus});
    }
    m_section = 0;
    steps.insert(steps.end(), {&T::CreateProgramSecurityFrameFromSVFPlus, &T::CreateProgramDoneFrameFromSVFPlus,
                               &T::CreateEndFrameFromSVFPlus});
    if (!RunSteps(model, steps))
        return -1;
    return FinishFuseDataBuild(model, false);
}

bool XFPTemplateRovipConfig::CreateWriteIncrementFrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    const int count = m_section < m_sections.size() ? m_sections[m_section++]
                                                    : static_cast<int>(m_device->GetBackupAddressLength());
    AddWriteIncrementFrame(model, count);
    return true;
}

XFPFrameComponentModel* XFPTemplateRovipConfig::CompressionRegister(eCompress request, XFPBitstreamModel& model,
                                                                    int& result)
{
    result = 0;
    if (request == eCompressLeave)
        return nullptr;
    XFPFrameComponentModel* reg = xfp::ControlRegister0(model);
    if (reg == nullptr) {
        Log("Failed to locate Control Register 0 frame.\n");
        result = -1;
        return nullptr;
    }
    const bool compress = request == eCompressOn;
    if (reg->IsBitSet(m_compressionBit) == compress) {
        Log(compress ? "Bitstream is already compressed.\n" : "Bitstream is already uncompressed.\n");
        return nullptr;
    }
    return reg;
}

int XFPTemplateRovipConfig::Compress(eCompress request, XFPBitstreamModel& model, bool recalcCRC)
{
    int result = 0;
    XFPFrameComponentModel* reg = CompressionRegister(request, model, result);
    if (reg == nullptr)
        return result;
    const bool compress = request == eCompressOn;
    xfp::FrameSnapshot snapshot(model);
    const float before = static_cast<float>(model.GetSize()) * 8.0f;
    reg->SetBit(m_compressionBit, compress);
    const int bits = m_device->GetBitstreamColWidth();
    const bool coded = ForEachDataRow(model, [&](XFPFrameComponentModel& data) {
        if (compress) {
            data.Compress();
            return true;
        }
        return data.Decompress(bits) == 0;
    });
    if (!coded) {
        Log("Invalid compressed data.\n");
        snapshot.Restore();
        return -1;
    }
    return FinishCompression(model, snapshot, compress, before, recalcCRC);
}

int XFPTemplateRovipConfig::SetSPIFlashSize(XFPBitstreamModel& model, int size, bool recalcCRC)
{
    if (xfp::SetRegisterFlashSize(model, LogFile(), size, MaxFlashSizeCode()) < 0)
        return -1;
    return (recalcCRC && AutoCalculateCRC(model) < 0) ? -1 : 0;
}

int XFPTemplateRovipConfig::SetBitstreamFrequency(XFPBitstreamModel& model, const char* frequency, bool recalcCRC)
{
    if (xfp::SetRegisterFrequency(model, *m_device, LogFile(), frequency, DividerBit()) < 0)
        return -1;
    return (recalcCRC && AutoCalculateCRC(model) < 0) ? -1 : 0;
}

void XFPTemplateRovipConfig::GetFrequency(const XFPBitstreamModel& model, std::string& out) const
{
    xfp::GetRegisterFrequency(model, *m_device, DividerBit(), out);
}
