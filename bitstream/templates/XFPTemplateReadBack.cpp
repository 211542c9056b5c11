#include "bitstream/templates/XFPTemplateReadBack.h"

#include "base/BByteBuffer.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/templates/XFPByteReader.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

XFPTemplateReadBackLayout::XFPTemplateReadBackLayout(BLog& log, DeviceInfo& device, const char* type, bool mask,
                                                     bool ferrik)
    : XFPTemplateFrameBase(log, device), m_mask(mask), m_ferrik(ferrik)
{
    m_templateType = type;
}

XFPTemplateRovipReadBack::XFPTemplateRovipReadBack(BLog& log, DeviceInfo& device)
    : XFPTemplateReadBackLayout(log, device, "Rovip Template", false, false)
{
}

XFPTemplateRovipReadBackMask::XFPTemplateRovipReadBackMask(BLog& log, DeviceInfo& device)
    : XFPTemplateReadBackLayout(log, device, "Rovip Template", true, false)
{
}

XFPTemplateFerrikReadBack::XFPTemplateFerrikReadBack(BLog& log, DeviceInfo& device)
    : XFPTemplateReadBackLayout(log, device, "Ferrik Template", false, true)
{
}

XFPTemplateFerrikReadBackMask::XFPTemplateFerrikReadBackMask(BLog& log, DeviceInfo& device)
    : XFPTemplateReadBackLayout(log, device, "Ferrik Template", true, true)
{
}

int XFPTemplateReadBackLayout::BuildFrames(XFPBitstreamModel& model)
{
    if (CreateVerifyIDFrame(model) < 0 || CreateControlRegister0Frame(model) < 0 || CreatePaddingFrame(model) < 0
        || CreateFuseDataFrame(model) < 0 || CreateUSERCODEFrame(model) < 0)
        return -1;
    return (!m_mask && CreateEndFrame(model) < 0) ? -1 : 0;
}

int XFPTemplateReadBackLayout::BuildModel(XFPBitstreamModel& model, const char* fileName)
{
    return BuildFromFile(model, fileName, m_mask ? 0xFD : 0xFE, false,
                         [this](XFPBitstreamModel& m) { return BuildFrames(m); });
}

int XFPTemplateReadBackLayout::BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes)
{
    return BuildFromBytes(model, bytes, [this](XFPBitstreamModel& m) { return BuildFrames(m); });
}

int XFPTemplateReadBackLayout::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    BeginFuseDataBuild(model, data);
    const int rc = BuildFrames(model);
    m_fuseData = nullptr;
    if (rc < 0)
        return -1;
    RightAlignFuseData(model, false);
    return 0;
}

bool XFPTemplateReadBackLayout::FillFromCurrentRow(XFPFrameComponentModel& component, const char* field)
{
    SVFDataField* f = m_fuseData->GetDataField(field);
    BByteBuffer* row = f != nullptr ? f->GetCurrentRow() : nullptr;
    // A field without a row at its pointer is as good as missing.
    if (row == nullptr)
        return MissingField(field);
    FillReversed(component, *row);
    return true;
}

int XFPTemplateReadBackLayout::CreateVerifyIDFrame(XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Verify ID Frame");
    XFPFrameComponentModel* id = frame->GetComponent("IDCode", true);
    if (m_fuseData != nullptr) {
        if (m_mask) {
            id->SetDataBytes({0xFF, 0xFF, 0xFF, 0xF0});
        } else {
            const unsigned long r = xfp::Reverse32(m_device->GetjtagDeviceID());
            id->SetDataBytes({static_cast<unsigned char>(r >> 24), static_cast<unsigned char>(r >> 16),
                              static_cast<unsigned char>(r >> 8), static_cast<unsigned char>(r)});
        }
        return 0;
    }
    if (m_mask)
        return ReadBytes(*id, 4) ? 0 : -1;
    return ReadIDCode(*frame, *id) ? 0 : -1;
}

int XFPTemplateReadBackLayout::CreateControlRegister0Frame(XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Control Register 0 Frame");
    XFPFrameComponentModel* reg = frame->GetComponent("Control Register 0", true);
    if (!m_mask)
        reg->SetSVFPlusTag("Control_Register_0_TDO", true);
    if (m_fuseData == nullptr)
        return ReadBytes(*reg, 4) ? 0 : -1;
    if (m_mask) {
        reg->SetDataBytes({0xFF, 0xFF, 0xFF, 0xFF});
        return 0;
    }
    if (m_ferrik && m_fuseData->GetDataField("Control_Register_0_TDO") == nullptr) {
        // The control-register-0 command of the configuration layout.
        reg->SetDataBytes({0xC4, 0x00, 0x00, 0x00, 0x00});
        frame->CreateComponent("CommandInfo")->SetDataBytes({0x00, 0x00, 0x00});
    } else if (!FillFromCurrentRow(*reg, "Control_Register_0_TDO")) {
        return -1;
    }
    return 0;
}

int XFPTemplateReadBackLayout::CreatePaddingFrame(XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Padding Frame");
    XFPFrameComponentModel* terminator = frame->GetComponent("Terminator", true);
    const unsigned char fill = m_mask ? 0x00 : 0xFF;
    if (m_fuseData != nullptr) {
        terminator->SetDataBytes(std::vector<unsigned char>(20, fill));
        return 0;
    }
    return ReadFixedBytes(*frame, *terminator, 20, fill) ? 0 : -1;
}

int XFPTemplateReadBackLayout::CreateFuseDataFrame(XFPBitstreamModel& model)
{
    const int rows = static_cast<int>(m_device->GetAddressLength());
    const int rowBytes = static_cast<int>((m_device->GetDataLength() + 7) / 8);
    const unsigned char stop = m_mask ? 0x00 : 0xFF;
    const char* tag = m_mask ? "FuseArray_MASK" : "FuseArray_TDO";
    SVFDataField* field = nullptr;
    if (m_fuseData != nullptr) {
        field = RequireField(tag);
        if (field == nullptr)
            return -1;
        if (field->GetRowCount() != rows) {
            Log(xfp::Format("Rows of data in ISC file does not match the expected value: \nExpected row size: %d\n"
                            "Actual row size:   %d\n", rows, field->GetRowCount()));
            return -1;
        }
    }
    for (int i = 0; i < rows; ++i) {
        XFPFrameModel* frame = model.CreateFrame("Data Frame");
        XFPFrameComponentModel* stops = frame->GetComponent("Stop Bytes", true);
        XFPFrameComponentModel* data = frame->GetComponent("Data", true);
        data->SetSVFPlusTag(tag, true);
        if (field != nullptr) {
            stops->SetDataBytes(std::vector<unsigned char>(4, stop));
            FillReversed(*data, *field->GetRow(i + 1));
        } else if (!ReadFixedBytes(*frame, *stops, 4, stop) || !ReadBytes(*data, rowBytes)) {
            return -1;
        }
    }
    if (field != nullptr)
        field->ResetRowPointer();
    return 0;
}

int XFPTemplateReadBackLayout::CreateUSERCODEFrame(XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Usercode Frame");
    XFPFrameComponentModel* usercode = frame->GetComponent("Usercode", true);
    if (!m_mask)
        usercode->SetSVFPlusTag("Usercode_TDO", true);
    if (m_fuseData == nullptr)
        return ReadBytes(*usercode, 4) ? 0 : -1;
    if (m_mask) {
        usercode->SetDataBytes({0xFF, 0xFF, 0xFF, 0xFF});
        return 0;
    }
    return FillFromCurrentRow(*usercode, "Usercode_TDO") ? 0 : -1;
}

int XFPTemplateReadBackLayout::CreateEndFrame(XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("End Frame");
    XFPFrameComponentModel* dummy = frame->GetComponent("Dummy", true);
    if (m_fuseData != nullptr) {
        dummy->SetDataBytes({0xFF, 0xFF, 0xFF, 0xFF});
        return 0;
    }
    return ReadFixedBytes(*frame, *dummy, 4, 0xFF) ? 0 : -1;
}
