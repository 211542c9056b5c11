#pragma once

#include <string>
#include <vector>

#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/templates/XFPByteReader.h"
#include "bitstream/XFPTypes.h"

class BLog;
class DeviceInfo;
class SvpData;
class XFPBitstreamSource;
class XFPCRCFactory;

// The rules of one device family and one operation for a bitstream model:
// how a bitstream file, a byte vector or a fuse-data set becomes the
// model's frames, and how a model it built is compressed, secured,
// switched, CRC-protected, clocked and encrypted. A family that does not
// support an operation keeps the default, which succeeds and changes
// nothing. The model owns its template; the log, the device record, the
// fuse data and the byte source are borrowed.
class XFPTemplate {
public:
    XFPTemplate(BLog& log, DeviceInfo& device);
    explicit XFPTemplate(BLog& log);
    XFPTemplate(const XFPTemplate&) = default;
    XFPTemplate& operator=(const XFPTemplate&) = default;
    virtual ~XFPTemplate();

    virtual void Clear();
    virtual int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) = 0;
    virtual int BuildModel(XFPBitstreamModel& model, SvpData& data) = 0;
    virtual int BuildModel(XFPBitstreamModel& model, const char* fileName) = 0;
    virtual int Compress(eCompress request, XFPBitstreamModel& model, bool recalcCRC);
    virtual void Secure(eSecure request, XFPBitstreamModel& model, bool recalcCRC);
    virtual void VerifyID(eIgnoreID request, XFPBitstreamModel& model, bool recalcCRC);
    virtual int AutoCalculateCRC(XFPBitstreamModel& model);
    virtual int SetSPIFlashSize(XFPBitstreamModel& model, int size, bool recalcCRC);
    virtual int SetBitstreamFrequency(XFPBitstreamModel& model, const char* frequency, bool recalcCRC);
    virtual void GetFrequency(const XFPBitstreamModel& model, std::string& out) const;
    virtual bool IsIDIgnored(const XFPBitstreamModel& model) const;
    virtual bool IsSecured(const XFPBitstreamModel& model) const;
    virtual bool IsCalculateCRC(const XFPBitstreamModel& model) const;
    virtual void SetCalculateCRC(bool on);
    virtual bool IsCompressed(const XFPBitstreamModel& model) const;
    virtual bool IsEncrypted(const XFPBitstreamModel& model) const;
    virtual int Encrypt(XFPBitstreamModel& model, const std::vector<unsigned char>& key, eConfigMode mode);
    virtual int Decrypt(XFPBitstreamModel& model, const std::vector<unsigned char>& key);
    // The running CRC the template attaches to the frames it builds; null
    // for families without one.
    virtual XFPCRCFactory* GetCRCCalculator() { return nullptr; }

    const char* GetTemplateType() const { return m_templateType.c_str(); }
    // The next byte of the byte source; false without a source or at its end.
    bool GetNextByte(unsigned char& out);
    void SetByteSource(XFPBitstreamSource* source) { m_source = source; }
    // Compares the CRC a bitstream file states with the CRC of its data;
    // kind is the marker byte of the file's operation (0xFF, 0xFE, 0xFD).
    int VerifyTransmissionCRC(const char* file, unsigned char kind);
    // The same on a file the caller opened (opened: the result of its
    // OpenFile, reported as the file CRC's failure when negative).
    int VerifyTransmissionCRC(XFPBitstreamFile& file, int opened, unsigned char kind);
    // Shifts the "Data" of every fuse-data frame right by the filler bits
    // of the device's row width, filling with fill.
    void RightAlignFuseData(XFPBitstreamModel& model, bool fill = false);

protected:
    void Log(const std::string& text) const;
    // The builds of the fixed layouts: frames read from a file (its
    // transmission CRC checked first when kind is not 0; its header given to
    // the model, as 0xFF bytes with blankHeader) or from bytes.
    template <class Frames>
    int BuildFromFile(XFPBitstreamModel& model, const char* fileName, unsigned char kind, bool blankHeader, Frames frames);
    template <class Frames> int BuildFromBytes(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes, Frames frames);
    // Logs the sizes and the ratio of a compression (or expansion) and
    // returns the ratio in percent; 0 when there was nothing before.
    float LogSizes(bool compression, float before, float after) const;
    BLog& LogFile() const { return *m_log; }
    DeviceInfo* Device() const { return m_device; }

    XFPBitstreamSource* m_source = nullptr;
    BLog* m_log;
    DeviceInfo* m_device = nullptr;
    SvpData* m_fuseData = nullptr;
    bool m_preambleFound = false;
    std::string m_templateType;
};

template <class Frames>
int XFPTemplate::BuildFromFile(XFPBitstreamModel& model, const char* fileName, unsigned char kind, bool blankHeader,
                               Frames frames)
{
    // One open of the file serves the CRC check and the build.
    XFPBitstreamFile file;
    const int opened = file.OpenFile(fileName);
    if (kind != 0 && VerifyTransmissionCRC(file, opened, kind) < 0)
        return -1;
    if (!xfp::OpenBuildFile(file, opened, fileName, *m_log, model, m_device, blankHeader))
        return -1;
    m_source = &file;
    const int rc = frames(model);
    m_source = nullptr;
    return rc;
}

template <class Frames>
int XFPTemplate::BuildFromBytes(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes, Frames frames)
{
    XFPBitstreamVector source(bytes);
    m_source = &source;
    model.SetDevice(m_device);
    const int rc = frames(model);
    m_source = nullptr;
    return rc;
}

// Texts of a byte that differs from what a frame allows.
void FormatByteMismatch(std::string& text, const char* frame, const char* component, unsigned char expected,
                        unsigned char actual);
void FormatIndexedByteMismatch(std::string& text, const char* frame, int index, const char* component,
                               unsigned char expected, unsigned char actual);
void FormatBytesMismatch(std::string& text, const char* frame, const char* component,
                         const std::vector<unsigned char>& expected, const std::vector<unsigned char>& actual,
                         const std::vector<unsigned char>* mask);

namespace xfp {

// The filler bits in front of a fuse-data row of dataLength bits (the row
// is right-aligned in its bytes), so that column c is bit fill + c.
int RowFillBits(unsigned long dataLength);

// Attaches a byte source to a template for the length of one build.
class ScopedByteSource {
public:
    ScopedByteSource(XFPTemplate& t, XFPBitstreamSource& source) : m_template(t) { t.SetByteSource(&source); }
    ~ScopedByteSource() { m_template.SetByteSource(nullptr); }
    ScopedByteSource(const ScopedByteSource&) = delete;
    ScopedByteSource& operator=(const ScopedByteSource&) = delete;

private:
    XFPTemplate& m_template;
};

// Frames of a model taken before an operation that may fail, put back by
// Restore, so that a failed operation leaves the model as it was.
class FrameSnapshot {
public:
    explicit FrameSnapshot(XFPBitstreamModel& model);
    void Restore();

private:
    XFPBitstreamModel& m_model;
    XFPBitstreamModel::FrameList m_frames;
    int m_count;
};

} // namespace xfp
