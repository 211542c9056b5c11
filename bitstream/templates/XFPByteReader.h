#pragma once

#include <string>

class BLog;
class DeviceInfo;
class XFPBitstreamFile;
class XFPBitstreamModel;
class XFPFrameComponentModel;
class XFPFrameModel;
class XFPTemplate;

namespace xfp {

// Reads the bytes of fixed frame layouts from a template's byte source for
// the templates that are not command-driven, with their messages: "End of
// bitstream.\n" when the source ends inside a frame and the byte-mismatch
// text when a byte differs from the one the layout fixes.
class ByteReader {
public:
    ByteReader(XFPTemplate& source, BLog& log) : m_source(source), m_log(log) {}

    bool Next(unsigned char& b);
    // count bytes of any value into the component.
    bool Any(XFPFrameComponentModel& component, long count);
    // count bytes that must each be value; index >= 0 names the frame's
    // position in the message.
    bool Fixed(const XFPFrameModel& frame, XFPFrameComponentModel& component, int count, unsigned char value,
               int index = -1);
    // A byte that must be value (already read into b).
    bool Expect(const XFPFrameModel& frame, const char* component, unsigned char value, unsigned char b,
                int index = -1);
    bool Fail(const std::string& text);

private:
    XFPTemplate& m_source;
    BLog& m_log;
};

// Opens a bitstream file for a build (with the message "Failed to read file
// <name>\n" when it cannot be opened) and positions it at its first data
// byte. The model gets the header comment as text, the device, and the
// header bytes as its verbatim comment, or with blankHeader as many 0xFF
// bytes.
bool OpenBuildFile(XFPBitstreamFile& file, const char* fileName, BLog& log, XFPBitstreamModel& model,
                   DeviceInfo* device, bool blankHeader);
// The same on a file the caller opened (opened: the result of its OpenFile).
bool OpenBuildFile(XFPBitstreamFile& file, int opened, const char* fileName, BLog& log, XFPBitstreamModel& model,
                   DeviceInfo* device, bool blankHeader);

} // namespace xfp
