#include "programs/promwright/formats/CFormat.h"

bool CFormat::OnDeviceChanged(CSettingDevice*)
{
    return true;
}

bool CFormat::OnFilesChanged(const std::vector<CTextDoc*>&)
{
    return true;
}

void CFormat::SetInputModel(XFPBitstreamModel&) {}

void CFormat::CopySettings(CFormat&) {}
