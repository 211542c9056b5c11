#pragma once

#include <map>

#include "bitstream/templates/XFPTemplateNARV.h"

// The "Program" template of "Vondra Template": the NARV frame format with
// RAM data frames of 18432 bits and a compressed form of the body, a bit
// code over a 16-entry table of which each bitstream may choose five
// entries (stored in the verify-ID frame's "Compression Codes"). It builds
// from files, bytes and fuse data (whose rows hold the bitstream's bytes).
class XFPTemplateVondraConfig : public XFPTemplateNARVConfig {
public:
    XFPTemplateVondraConfig(BLog& log, DeviceInfo& device);

    int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int BuildModel(XFPBitstreamModel& model, const char* fileName) override;
    int Compress(eCompress request, XFPBitstreamModel& model, bool recalcCRC) override;
    bool IsCompressed(const XFPBitstreamModel& model) const override;
    int CreateVerifyIDFrame(XFPBitstreamModel& model) override;

    virtual const char* getTemplateType() const { return "Vondra Template"; }
    virtual int CreateCompressBitstreamBody(XFPBitstreamModel& model);

protected:
    int BuildFrames(XFPBitstreamModel& model) override;

private:
    int Expand(XFPBitstreamModel& model);
    int Shrink(XFPBitstreamModel& model);

    bool m_bodyCompressed = false;
    std::map<unsigned char, unsigned char> m_codeTable;
};
