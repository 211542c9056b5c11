#include "bitstream/templates/XFPTemplateVondraReadBack.h"

#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/templates/XFPByteReader.h"
#include "fusedata/SvpData.h"

XFPTemplateVondraReadBack::XFPTemplateVondraReadBack(BLog& log, DeviceInfo& device) : XFPTemplate(log, device)
{
    m_templateType = "Vondra Template";
}

int XFPTemplateVondraReadBack::Finish(XFPBitstreamModel& model)
{
    if (CreateReadBackDataFrames(model) < 0)
        return -1;
    return model.SetAllSVFPlusTag("FuseArray_TDO", false) ? 0 : -1;
}

int XFPTemplateVondraReadBack::BuildModel(XFPBitstreamModel& model, const char* fileName)
{
    return BuildFromFile(model, fileName, 0, true, [this](XFPBitstreamModel& m) { return Finish(m); });
}

int XFPTemplateVondraReadBack::BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes)
{
    return BuildFromBytes(model, bytes, [this](XFPBitstreamModel& m) { return Finish(m); });
}

int XFPTemplateVondraReadBack::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    m_fuseData = &data;
    model.SetDevice(m_device);
    const int rc = Finish(model);
    m_fuseData = nullptr;
    return rc;
}

int XFPTemplateVondraReadBack::CreateReadBackDataFrames(XFPBitstreamModel& model)
{
    std::vector<unsigned char> bytes;
    if (m_fuseData != nullptr) {
        SVFDataField* field = m_fuseData->GetDataField("FuseArray_TDO");
        if (field == nullptr) {
            Log("ISC data file is missing the following field: FuseArray_TDO.\n");
            return -1;
        }
        if (const BByteBuffer* row = field->GetRow(1))
            bytes = xfp::ReversedRow(*row);
        field->ResetRowPointer();
    } else {
        unsigned char b = 0;
        while (GetNextByte(b))
            bytes.push_back(b);
    }
    // A new frame starts each time one is full, so a multiple of 10 bytes
    // ends with an empty frame.
    XFPFrameComponentModel* data = model.CreateComponent("Data Frame", "Data");
    for (unsigned char b : bytes) {
        data->AddData(b);
        if (data->GetByteSize() % 10 == 0)
            data = model.CreateComponent("Data Frame", "Data");
    }
    return 0;
}

XFPTemplateVondraReadBackMask::XFPTemplateVondraReadBackMask(BLog& log, DeviceInfo& device)
    : XFPTemplateNARVReadBackMask(log, device)
{
    m_templateType = "Vondra Template";
}

XFPTemplateVondraReadBackMask::~XFPTemplateVondraReadBackMask() = default;

XFPTemplateUnknown::XFPTemplateUnknown(BLog& log) : XFPTemplate(log)
{
    m_templateType = "Unknown Template";
}

int XFPTemplateUnknown::BuildModel(XFPBitstreamModel&, const std::vector<unsigned char>&)
{
    return -1;
}

int XFPTemplateUnknown::BuildModel(XFPBitstreamModel&, SvpData&)
{
    return -1;
}

int XFPTemplateUnknown::BuildModel(XFPBitstreamModel& model, const char* fileName)
{
    XFPBitstreamFile file;
    if (!xfp::OpenBuildFile(file, fileName, LogFile(), model, nullptr, true))
        return -1;
    XFPFrameComponentModel* dummy = model.CreateComponent("Dummy Frame", "Dummy");
    int b;
    while ((b = file.GetByte()) >= 0)
        dummy->AddData(static_cast<unsigned char>(b));
    file.CloseFile();
    return 0;
}
