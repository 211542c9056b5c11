#include "bitstream/templates/XFPTemplateFerrikConfig.h"

#include <cstring>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/templates/XFPControlRegister.h"
#include "devicedb/DeviceInfo.h"

XFPTemplateFerrikConfig::XFPTemplateFerrikConfig(BLog& log, DeviceInfo& device, bool ramVariant)
    : XFPTemplateFrameBase(log, device), m_ramVariant(ramVariant)
{
    m_templateType = ramVariant ? "Ferrik RAM Template" : "Ferrik Template";
    m_dataCount = 0;
}

int XFPTemplateFerrikConfig::DividerBit() const
{
    const char* family = m_device->GetFamily();
    for (const char* dunor : {"BrenvokDunor", "BrenvokDunor-ES", "BrenvokDunor_ENG"}) {
        if (family != nullptr && std::strcmp(family, dunor) == 0)
            return 22;
    }
    return 17;
}

bool XFPTemplateFerrikConfig::ProcessCommand(unsigned char command, XFPBitstreamModel& model)
{
    if (m_preambleFound) {
        switch (command) {
        case 0x63:
        case 0xE3: return CreateFlashEnable(command, model);
        case 0x64:
        case 0xE4: return CreateFlashDisable(command, model);
        case 0x6A:
        case 0xEA: return CreateProgramDoneFlash(command, model);
        default: break;
        }
    }
    return XFPTemplateFrameBase::ProcessCommand(command, model);
}

namespace {
using Kind = XFPTemplateFrameBase::FrameKind;
} // namespace

bool XFPTemplateFerrikConfig::CreateFlashEnable(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Flash Enable Frame", nullptr, 0, nullptr, Kind::Other});
}

bool XFPTemplateFerrikConfig::CreateFlashDisable(unsigned char command, XFPBitstreamModel& model)
{
    return CreateStandardFrame(command, model, {"Flash Disable Frame", nullptr, 0, nullptr, Kind::Other});
}

bool XFPTemplateFerrikConfig::CreateProgramDoneFlash(unsigned char command, XFPBitstreamModel& model)
{
    if (!CreateStandardFrame(command, model, {"Program Done Flash Frame", nullptr, 0, nullptr, Kind::Other}))
        return false;
    m_programDone = true;
    return true;
}

bool XFPTemplateFerrikConfig::CreateControlRegister0FrameFromSVFPlus(XFPBitstreamModel& model)
{
    if (m_fuseData == nullptr)
        return false;
    const BByteBuffer* row = nullptr;
    if (m_ramVariant && (row = RequireRow("Control_Register_0_TDI", 1)) == nullptr)
        return false;
    XFPFrameModel* f = model.CreateFrame("Control Register 0 Frame");
    f->CreateComponent("Command")->AddData(0xC4);
    XFPFrameComponentModel* info = f->CreateComponent("CommandInfo");
    for (int i = 0; i < 3; ++i)
        info->AddData(0x00);
    XFPFrameComponentModel* reg = f->CreateComponent("Control Register 0");
    if (row != nullptr) {
        FillReversed(*reg, *row);
        reg->SetSVFPlusTag("Control_Register_0_TDI", true);
    } else {
        reg->SetSize(4);
    }
    return true;
}

int XFPTemplateFerrikConfig::SetBitstreamFrequency(XFPBitstreamModel& model, const char* frequency, bool recalcCRC)
{
    if (xfp::SetRegisterFrequency(model, *m_device, LogFile(), frequency, DividerBit()) < 0)
        return -1;
    return (recalcCRC && AutoCalculateCRC(model) < 0) ? -1 : 0;
}

void XFPTemplateFerrikConfig::GetFrequency(const XFPBitstreamModel& model, std::string& out) const
{
    xfp::GetRegisterFrequency(model, *m_device, DividerBit(), out);
}
