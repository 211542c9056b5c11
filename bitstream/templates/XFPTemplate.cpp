/*
 * Supplies what the device-family templates share: neutral defaults for optional operations, the
 * byte feed for builds, the check of a file's stated CRC, row alignment, and the texts for
 * mismatches. During a build a byte source is attached, the frame-reading code draws from it
 * through GetNextByte, and the source is detached when the build ends. The snapshot type stands
 * apart from this path and lets an operation put a model's frames back after a failure.
 */
#include "bitstream/templates/XFPTemplate.h"

#include "base/BCString.h"
#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPCRCFactory.h"
#include "bitstream/XFPNames.h"
#include "devicedb/DeviceInfo.h"

XFPTemplate::XFPTemplate(BLog& log, DeviceInfo& device) : m_log(&log), m_device(&device) {}

// Leaves the device null, so code that uses it must test for that, as RightAlignFuseData does.
XFPTemplate::XFPTemplate(BLog& log) : m_log(&log) {}

XFPTemplate::~XFPTemplate() = default;

// Drops the borrowed fuse data and byte source without freeing them. The log, the device and the
// template type stay, so the template can be used for another build.
void XFPTemplate::Clear()
{
    m_fuseData = nullptr;
    m_source = nullptr;
    m_preambleFound = false;
}

int XFPTemplate::Compress(eCompress, XFPBitstreamModel&, bool) { return 0; }
void XFPTemplate::Secure(eSecure, XFPBitstreamModel&, bool) {}
void XFPTemplate::VerifyID(eIgnoreID, XFPBitstreamModel&, bool) {}
int XFPTemplate::AutoCalculateCRC(XFPBitstreamModel&) { return 0; }
int XFPTemplate::SetSPIFlashSize(XFPBitstreamModel&, int, bool) { return 0; }
int XFPTemplate::SetBitstreamFrequency(XFPBitstreamModel&, const char*, bool) { return 0; }
void XFPTemplate::GetFrequency(const XFPBitstreamModel&, std::string&) const {}
bool XFPTemplate::IsIDIgnored(const XFPBitstreamModel&) const { return false; }
bool XFPTemplate::IsSecured(const XFPBitstreamModel&) const { return false; }
bool XFPTemplate::IsCalculateCRC(const XFPBitstreamModel&) const { return false; }
void XFPTemplate::SetCalculateCRC(bool) {}
bool XFPTemplate::IsCompressed(const XFPBitstreamModel&) const { return false; }
bool XFPTemplate::IsEncrypted(const XFPBitstreamModel&) const { return false; }
int XFPTemplate::Encrypt(XFPBitstreamModel&, const std::vector<unsigned char>&, eConfigMode) { return 0; }
int XFPTemplate::Decrypt(XFPBitstreamModel&, const std::vector<unsigned char>&) { return 0; }

void XFPTemplate::Log(const std::string& text) const
{
    m_log->WriteMessage(text.c_str());
}

float XFPTemplate::LogSizes(bool compression, float before, float after) const
{
    const char* what = compression ? "compression" : "decompression";
    // Both ratios are relative to the size before: compressing 1000 bits to 600 gives 40 percent,
    // expanding 600 to 1000 gives 66.67. The test on before avoids a division by zero.
    const float ratio = before > 0 ? (compression ? (1.0f - after / before) : (after - before) / before) * 100.0f : 0.0f;
    Log(xfp::Format("Bitstream pre-%s size: %.0f bits.\n", what, before));
    Log(xfp::Format("Bitstream post-%s size: %.0f bits.\n", what, after));
    Log(xfp::Format("Bitstream %s ratio: %.2f percent.\n", what, ratio));
    return ratio;
}

bool XFPTemplate::GetNextByte(unsigned char& out)
{
    if (m_source == nullptr)
        return false;
    // Kept as an int until the sign is tested, so that a data byte 0xFF is not mistaken for the
    // negative end mark.
    const int b = m_source->GetByte();
    if (b < 0)
        return false;
    out = static_cast<unsigned char>(b);
    return true;
}

int XFPTemplate::VerifyTransmissionCRC(const char* file, unsigned char kind)
{
    XFPBitstreamFile opened;
    const int rc = opened.OpenFile(file);
    return VerifyTransmissionCRC(opened, rc, kind);
}

int XFPTemplate::VerifyTransmissionCRC(XFPBitstreamFile& file, int opened, unsigned char kind)
{
    XFPCRCFactory crc;
    const char first = static_cast<char>(0xFF);
    const char second = static_cast<char>(kind);
    // The result of the open is tested here and not in the overload above, so both ways in report
    // a failed open with the same message.
    if (opened < 0) {
        Log("Error calculating the file CRC.\n");
        return -1;
    }
    // The CRC the file states comes first (an open file always gives one):
    // a file that states none only needs its data to be found.
    BCString stored;
    if (crc.ExtractFileCRC(stored, file) < 0) {
        Log("Error extracting the file CRC.\n");
        return -1;
    }
    BCString computed;
    // With a stated CRC of "0x0000" the data is merely located and computed stays empty, which is
    // why the comparison below has to exclude that value too.
    if ((stored == "0x0000" ? XFPCRCFactory::FindFileData(file, first, second)
                            : crc.CalculateFileCRC(computed, file, first, second)) < 0) {
        Log("Error calculating the file CRC.\n");
        return -1;
    }
    if (computed != stored && stored != "0x0000") {
        Log(std::string("Failed to verify transmission CRC\r\nExpected CRC:   ") + stored.c_str()
            + "\r\nCalculated CRC: " + computed.c_str() + "\r\n");
        return -1;
    }
    return 0;
}

int xfp::RowFillBits(unsigned long dataLength)
{
    // A row of 12 bits takes two bytes and leaves 8 - 4 = 4 filler bits; a row of 16 leaves none.
    return dataLength % 8 == 0 ? 0 : static_cast<int>(8 - dataLength % 8);
}

void XFPTemplate::RightAlignFuseData(XFPBitstreamModel& model, bool fill)
{
    if (m_device == nullptr)
        return;
    const int shift = xfp::RowFillBits(m_device->GetDataLength());
    // Rows that fill their bytes exactly need no shift. Otherwise each call shifts again, so a
    // second call on the same model would move the data too far.
    if (shift == 0)
        return;
    for (int i = 0; i < model.GetFuseDataFrameCount(); ++i) {
        XFPFrameModel* f = model.GetFuseDataFrame(i);
        XFPFrameComponentModel* data = f != nullptr ? f->GetComponent("Data", false) : nullptr;
        // Frames without a "Data" component are passed over.
        if (data != nullptr)
            data->RightShift(shift, fill);
    }
}

void FormatByteMismatch(std::string& text, const char* frame, const char* component, unsigned char expected,
                        unsigned char actual)
{
    text = xfp::Format("Bitstream error at: %s, %s\nExpected: 0x%.2X\nActual:   0x%.2X\n", frame, component,
                       expected, actual);
}

void FormatIndexedByteMismatch(std::string& text, const char* frame, int index, const char* component,
                               unsigned char expected, unsigned char actual)
{
    // Differs from the plain form by the index after the frame name, which tells apart repeated
    // frames of the same name.
    text = xfp::Format("Bitstream error at: %s %d, %s\nExpected: 0x%.2X\nActual:   0x%.2X\n", frame, index,
                       component, expected, actual);
}

namespace {

std::string HexBytes(const std::vector<unsigned char>& bytes)
{
    // Two upper-case digits for each byte with no separator: 0x0A, 0xFF becomes "0AFF". An empty
    // vector gives an empty text.
    std::string s;
    for (unsigned char b : bytes)
        s += xfp::Format("%.2X", b);
    return s;
}

} // namespace

void FormatBytesMismatch(std::string& text, const char* frame, const char* component,
                         const std::vector<unsigned char>& expected, const std::vector<unsigned char>& actual,
                         const std::vector<unsigned char>* mask)
{
    text = std::string("Bitstream error at: ") + frame + ", " + component + "\nExpected: 0x" + HexBytes(expected)
        + "\nActual:   0x" + HexBytes(actual) + "\n";
    // The mask line is left out when the caller passes null.
    if (mask != nullptr)
        text += "Mask:     0x" + HexBytes(*mask) + "\n";
}

namespace xfp {

// Holds a reference to the model, which must therefore outlive the snapshot.
FrameSnapshot::FrameSnapshot(XFPBitstreamModel& model)
    : m_model(model), m_count(model.GetFuseDataFrameCount())
{
    m_frames.reserve(model.GetFrameModel().size());
    // Each frame is copied into a new object, because the operation may change the model's own
    // frames in place. The list must not hold null entries, since each one is dereferenced.
    for (const auto& f : model.GetFrameModel())
        m_frames.push_back(std::make_unique<XFPFrameModel>(*f));
}

void FrameSnapshot::Restore()
{
    m_model.SetFrameModel(m_frames, true);
    // The fuse-data frame count is put back together with the frames, so that the two describe the
    // same state again.
    m_model.SetFuseDataFrameCount(m_count);
}

} // namespace xfp
