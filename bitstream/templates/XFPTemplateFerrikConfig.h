#pragma once

#include "bitstream/templates/XFPTemplateFrameBase.h"

// The "Program" template of "Ferrik Template" and "Ferrik RAM Template": the
// command-driven format with the flash commands, a Control Register 0 that
// a fuse-data build takes from the fuse data only in the RAM variant, and
// the clock frequency with the divider code in bits 22 to 27 for the three
// Dunor family names and in bits 17 to 22 for every other family.
class XFPTemplateFerrikConfig : public XFPTemplateFrameBase {
public:
    XFPTemplateFerrikConfig(BLog& log, DeviceInfo& device, bool ramVariant);

    int SetBitstreamFrequency(XFPBitstreamModel& model, const char* frequency, bool recalcCRC) override;
    void GetFrequency(const XFPBitstreamModel& model, std::string& out) const override;
    bool ProcessCommand(unsigned char command, XFPBitstreamModel& model) override;
    bool CreateControlRegister0FrameFromSVFPlus(XFPBitstreamModel& model) override;

    virtual bool CreateFlashEnable(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateFlashDisable(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateProgramDoneFlash(unsigned char command, XFPBitstreamModel& model);

private:
    int DividerBit() const;

    bool m_ramVariant;
};
