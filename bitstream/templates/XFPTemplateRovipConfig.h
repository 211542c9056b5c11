#pragma once

#include "bitstream/templates/XFPTemplateFrameBase.h"

// The "Program" template of "Rovip Template": the command-driven format
// with compressed data frames (bit 20 of Control Register 0), the clock
// frequency in Control Register 0 (divider code in bits 22 to 27), the SPI
// flash size code in bits 28 to 30, and a fuse-data build that lays devices
// of 4096 rows or more out in two write-increment sections.
class XFPTemplateRovipConfig : public XFPTemplateFrameBase {
public:
    XFPTemplateRovipConfig(BLog& log, DeviceInfo& device);

    using XFPTemplateFrameBase::BuildModel;
    void Clear() override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int Compress(eCompress request, XFPBitstreamModel& model, bool recalcCRC) override;
    int SetSPIFlashSize(XFPBitstreamModel& model, int size, bool recalcCRC) override;
    int SetBitstreamFrequency(XFPBitstreamModel& model, const char* frequency, bool recalcCRC) override;
    void GetFrequency(const XFPBitstreamModel& model, std::string& out) const override;
    bool IsCompressed(const XFPBitstreamModel& model) const override;
    bool CreateWriteControlRegister0(unsigned char command, XFPBitstreamModel& model) override;
    bool CreateWriteIncrementFrameFromSVFPlus(XFPBitstreamModel& model) override;

protected:
    int ControlRegisterBuildClearBit() const override { return m_compressionBit; }
    bool ReadDataRow(XFPFrameComponentModel& data) override;
    // The first bit of the clock-divider code and the largest SPI flash size
    // code of the family.
    virtual int DividerBit() const { return 22; }
    // The register of a compression request that has work to do; null with
    // the result to return (0 nothing to do, -1 no register) otherwise.
    XFPFrameComponentModel* CompressionRegister(eCompress request, XFPBitstreamModel& model, int& result);
    virtual int MaxFlashSizeCode() const { return 8; }

    bool m_dataCompressed = false;
    int m_compressionBit = 20;

private:
    std::vector<int> m_sections; // rows of each write-increment section of a fuse-data build
    std::size_t m_section = 0;
};
