#include "programs/promwright/formats/CFormat.h"

bool CFormat::OnFilesChanged(const std::vector<CTextDoc*>&)
{
    return true;
}

void CFormat::SetInputModel(XFPBitstreamModel&) {}
