/*
 * Pulls bytes one at a time from a template, checks them against a fixed layout and stores the
 * accepted ones in frame components. Each failure is logged where it is found and travels up as
 * false, so callers can chain steps and stop at the first one. The free functions prepare a file
 * and the model's header data before such reading starts.
 */
#include "bitstream/templates/XFPByteReader.h"

#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/templates/XFPTemplate.h"

namespace xfp {

bool ByteReader::Fail(const std::string& text)
{
    m_log.WriteMessage(text.c_str());
    return false;
}

bool ByteReader::Next(unsigned char& b)
{
    // The message is written just when the read fails, and Fail supplies the false result.
    return m_source.GetNextByte(b) || Fail("End of bitstream.\n");
}

bool ByteReader::Any(XFPFrameComponentModel& component, long count)
{
    unsigned char b = 0;
    for (long i = 0; i < count; ++i) {
        if (!Next(b))
            return false;
        component.AddData(b);
    }
    return true;
}

bool ByteReader::Expect(const XFPFrameModel& frame, const char* component, unsigned char value, unsigned char b,
                        int index)
{
    if (b == value)
        return true;
    std::string text;
    if (index >= 0)
        FormatIndexedByteMismatch(text, frame.GetFrameName(), index, component, value, b);
    else
        FormatByteMismatch(text, frame.GetFrameName(), component, value, b);
    return Fail(text);
}

bool ByteReader::Fixed(const XFPFrameModel& frame, XFPFrameComponentModel& component, int count, unsigned char value,
                       int index)
{
    unsigned char b = 0;
    for (int i = 0; i < count; ++i) {
        // A byte is stored after it has matched. On a mismatch it has been consumed but not added,
        // while the bytes before it stay in the component.
        if (!Next(b) || !Expect(frame, component.GetComponentName(), value, b, index))
            return false;
        component.AddData(b);
    }
    return true;
}

bool OpenBuildFile(XFPBitstreamFile& file, const char* fileName, BLog& log, XFPBitstreamModel& model,
                   DeviceInfo* device, bool blankHeader)
{
    const int opened = file.OpenFile(fileName);
    return OpenBuildFile(file, opened, fileName, log, model, device, blankHeader);
}

bool OpenBuildFile(XFPBitstreamFile& file, int opened, const char* fileName, BLog& log, XFPBitstreamModel& model,
                   DeviceInfo* device, bool blankHeader)
{
    if (opened < 0) {
        log.WriteMessage((std::string("Failed to read file ") + (fileName != nullptr ? fileName : "") + "\n").c_str());
        return false;
    }
    file.Rewind();
    std::string text;
    std::vector<unsigned char> bytes;
    file.GetComment(text, &bytes);
    model.SetComment(text.c_str());
    model.SetDevice(device);
    // The size is kept and just the values change; the text comment set above still holds the
    // file's own header.
    if (blankHeader)
        bytes.assign(bytes.size(), 0xFF);
    model.SetVerbatimComment(bytes);
    // Starts again from the beginning, so the search for the data does not depend on how far
    // GetComment read.
    file.Rewind();
    file.SetToBeginningOfData();
    return true;
}

} // namespace xfp
