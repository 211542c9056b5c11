#pragma once

#include "bitstream/XFPCRCFactory.h"
#include "bitstream/templates/XFPTemplate.h"

class XFPFrameModel;

namespace xfp {
class ByteReader;
}

// The "Program" template of "NARV Template": a header frame with the
// bitstream length, a verify-ID frame, then a stream of frames each started
// by a lead byte (section headers, address frames, data frames, post
// ambles), most closed by an XOR checksum and a 0xFF separator. Built from
// files and bytes only.
class XFPTemplateNARVConfig : public XFPTemplate {
public:
    XFPTemplateNARVConfig(BLog& log, DeviceInfo& device);

    int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int BuildModel(XFPBitstreamModel& model, const char* fileName) override;

    virtual int CreateHeaderFrame(XFPBitstreamModel& model);
    virtual int CreateVerifyIDFrame(XFPBitstreamModel& model);
    virtual int CreateBitstreamBody(XFPBitstreamModel& model);
    virtual int CreateDummyFrame(XFPBitstreamModel& model);

protected:
    // The steps after the header comment; 0 or -1.
    virtual int BuildFrames(XFPBitstreamModel& model);
    // The verify-ID frame with the name of its five bytes after the header.
    int ReadVerifyID(XFPBitstreamModel& model, const char* reservedName, unsigned char* firstIDByte);
    // A frame's bytes through the checksum and its separator.
    bool ReadChecksum(xfp::ByteReader& in, XFPFrameModel& frame, int index);

    XFPChecksum8Factory m_checksum;
    int m_ramFrameBits = 9216;
};

// The "Program" template of "NARV2 Template": read from the first byte of
// the file, its body one run of RAM data up to the stop sequence FF 27 FF.
class XFPTemplateNARV2Config : public XFPTemplate {
public:
    XFPTemplateNARV2Config(BLog& log, DeviceInfo& device);

    int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int BuildModel(XFPBitstreamModel& model, const char* fileName) override;

    virtual int CreateHeaderFrame(XFPBitstreamModel& model);
    virtual int CreateVerifyIDFrame(XFPBitstreamModel& model);
    virtual int CreateBitstreamBody(XFPBitstreamModel& model);
    virtual int CreateDummyFrame(XFPBitstreamModel& model);

private:
    int BuildFrames(XFPBitstreamModel& model);

    XFPChecksum8Factory m_checksum;
    int m_ramFrameBits = 9216;
};

// The mask template of the NARV format: data frames only (or the
// "FuseArray_MASK" rows of fuse data), every component tagged
// "FuseArray_MASK".
class XFPTemplateNARVReadBackMask : public XFPTemplate {
public:
    XFPTemplateNARVReadBackMask(BLog& log, DeviceInfo& device);

    int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int BuildModel(XFPBitstreamModel& model, const char* fileName) override;

    virtual int CreateFuseDataFrame(XFPBitstreamModel& model);

private:
    int Finish(XFPBitstreamModel& model, int rc);

    XFPChecksum8Factory m_checksum;
};

