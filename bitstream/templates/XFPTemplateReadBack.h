#pragma once

#include "bitstream/templates/XFPTemplateFrameBase.h"

// The readback and mask models of the command-driven families: the verify
// ID, Control Register 0, padding, one data frame per row, the usercode
// and (readback only) an end frame. The readback holds the bytes a device
// returns when read, the mask which of its bits are compared. Built from a
// readback or mask file, from its bytes or from fuse data.
class XFPTemplateReadBackLayout : public XFPTemplateFrameBase {
public:
    int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int BuildModel(XFPBitstreamModel& model, const char* fileName) override;

protected:
    XFPTemplateReadBackLayout(BLog& log, DeviceInfo& device, const char* type, bool mask, bool ferrik);

    int CreateVerifyIDFrame(XFPBitstreamModel& model);
    int CreateControlRegister0Frame(XFPBitstreamModel& model);
    int CreatePaddingFrame(XFPBitstreamModel& model);
    int CreateFuseDataFrame(XFPBitstreamModel& model);
    int CreateUSERCODEFrame(XFPBitstreamModel& model);
    int CreateEndFrame(XFPBitstreamModel& model);

private:
    int BuildFrames(XFPBitstreamModel& model);
    // The current row of a fuse-data field, reversed into the component;
    // false after the missing-field message.
    bool FillFromCurrentRow(XFPFrameComponentModel& component, const char* field);

    bool m_mask;
    bool m_ferrik;
};

class XFPTemplateRovipReadBack : public XFPTemplateReadBackLayout {
public:
    XFPTemplateRovipReadBack(BLog& log, DeviceInfo& device);
};

class XFPTemplateRovipReadBackMask : public XFPTemplateReadBackLayout {
public:
    XFPTemplateRovipReadBackMask(BLog& log, DeviceInfo& device);
};

class XFPTemplateFerrikReadBack : public XFPTemplateReadBackLayout {
public:
    XFPTemplateFerrikReadBack(BLog& log, DeviceInfo& device);
};

class XFPTemplateFerrikReadBackMask : public XFPTemplateReadBackLayout {
public:
    XFPTemplateFerrikReadBackMask(BLog& log, DeviceInfo& device);
};
