#pragma once

#include "bitstream/templates/XFPTemplateNARV.h"

// The "Read" template of "Vondra Template": data read back from a device,
// cut into "Data Frame"s of 10 bytes tagged "FuseArray_TDO".
class XFPTemplateVondraReadBack : public XFPTemplate {
public:
    XFPTemplateVondraReadBack(BLog& log, DeviceInfo& device);

    int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int BuildModel(XFPBitstreamModel& model, const char* fileName) override;

    virtual int CreateReadBackDataFrames(XFPBitstreamModel& model);

private:
    int Finish(XFPBitstreamModel& model);
};

// The "Read_Mask" template of "Vondra Template": the NARV mask layout.
class XFPTemplateVondraReadBackMask : public XFPTemplateNARVReadBackMask {
public:
    XFPTemplateVondraReadBackMask(BLog& log, DeviceInfo& device);
    ~XFPTemplateVondraReadBackMask() override;
};

// The template of "Unknown Template": a file's data bytes kept unparsed in
// one frame, so that files of devices without a family template can be
// carried through a model. Builds from files only.
class XFPTemplateUnknown : public XFPTemplate {
public:
    explicit XFPTemplateUnknown(BLog& log);

    int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int BuildModel(XFPBitstreamModel& model, const char* fileName) override;
};
