#pragma once

#include "bitstream/XFPCRCFactory.h"
#include "bitstream/templates/XFPTemplate.h"

class XFPFrameModel;

// The fixed row format of the Rubo and Glimbo families: a header (with a
// preamble in configuration bitstreams), one data frame per configuration
// row, a closing frame with the usercode and a done byte, and a trailer
// that carries, in configuration bitstreams, a CRC-16 over everything from
// "Start CRC" to "Stop CRC". One layout serves the configuration, readback
// and readback-mask models of both families; the families differ in their
// numbers of header and stop bytes.
class XFPTemplateRowFormat : public XFPTemplate {
public:
    enum class Kind { Program, Read, Mask };
    struct Format {
        int readHeaderBytes;  // "Dummy" bytes of a readback or mask header
        int stopBytes;        // "Stop Bytes" of a data frame
        bool alignMask;       // the mask's data is right-aligned too
    };

    int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int BuildModel(XFPBitstreamModel& model, const char* fileName) override;

    int CreateHeaderFrame(XFPBitstreamModel& model);
    int CreateFuseDataFrame(XFPBitstreamModel& model);
    int CreateEndFuseDataFrame(XFPBitstreamModel& model);
    int CreateTrailerFrame(XFPBitstreamModel& model);

protected:
    XFPTemplateRowFormat(BLog& log, DeviceInfo& device, const char* type, Kind kind, Format format);

private:
    int BuildFrames(XFPBitstreamModel& model);
    // A fixed run of bytes: written from fuse data, read and compared
    // otherwise (index >= 0: the data frame's number for the message).
    bool Fixed(XFPFrameModel& frame, const char* component, int count, unsigned char value, int index = -1);
    bool FillFromRow(XFPFrameComponentModel& component, const char* field, int row);
    // The CRC-16 over the components from "Start CRC" to "Stop CRC".
    unsigned short TrailerCRC(const XFPBitstreamModel& model);

    Kind m_kind;
    Format m_format;
    XFPCRCFactory m_crc;
};

class XFPTemplateRubo1Config : public XFPTemplateRowFormat {
public:
    XFPTemplateRubo1Config(BLog& log, DeviceInfo& device);
};

class XFPTemplateRubo1ReadBack : public XFPTemplateRowFormat {
public:
    XFPTemplateRubo1ReadBack(BLog& log, DeviceInfo& device);
};

class XFPTemplateRubo1ReadBackMask : public XFPTemplateRowFormat {
public:
    XFPTemplateRubo1ReadBackMask(BLog& log, DeviceInfo& device);
};

class XFPTemplateGlimboConfig : public XFPTemplateRowFormat {
public:
    XFPTemplateGlimboConfig(BLog& log, DeviceInfo& device);
};

class XFPTemplateGlimboReadBack : public XFPTemplateRowFormat {
public:
    XFPTemplateGlimboReadBack(BLog& log, DeviceInfo& device);
};

class XFPTemplateGlimboReadBackMask : public XFPTemplateRowFormat {
public:
    XFPTemplateGlimboReadBackMask(BLog& log, DeviceInfo& device);
};
