/*
 * Turns a NARV or NARV2 byte stream, or the rows of a mask field, into the frames and components
 * of a bitstream model. A build runs its steps in stream order, and each step makes its own
 * ByteReader on the byte source attached to the template, so one step starts where the previous
 * one stopped. The steps must therefore keep their order and consume their frames whole. Steps
 * return 0 or -1, and the first negative result ends the build. Once the frames exist, a closing
 * step tags the model's components with the name of the fuse field they belong to.
 */
#include "bitstream/templates/XFPTemplateNARV.h"

#include "base/BByteBuffer.h"
#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/templates/XFPByteReader.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

// The section header read last. It decides how long the following address, data and post amble
// frames are, and None means that no header has come yet, so those frames are refused.
enum class Section { None, Ram, Fpga, Zelq };

const char* SectionFrame(Section s, const char* ram, const char* fpga, const char* zelq)
{
    // None would fall through to the zelq name, so callers must rule it out first; the body reader
    // does so before it asks for a name.
    return s == Section::Ram ? ram : (s == Section::Fpga ? fpga : zelq);
}

// The NARV header frame: a dummy 0xFF (implied when the file starts with the
// preamble), the preamble 0xF2 or 0xF4, the bitstream length and a separator.
int ReadNarvHeader(xfp::ByteReader& in, XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Header Frame");
    XFPFrameComponentModel* dummy = frame->CreateComponent("Dummy");
    unsigned char b = 0;
    if (!in.Next(b))
        return -1;
    // The first byte is either the dummy or already the preamble, and it can only be told by its
    // value. F2 or F4 means the dummy was left out of the input.
    if (b != 0xF2 && b != 0xF4) {
        if (!in.Expect(*frame, "Dummy", 0xFF, b))
            return -1;
        dummy->AddData(b);
        if (!in.Next(b))
            return -1;
        if (b != 0xF2 && b != 0xF4 && !in.Expect(*frame, "Preamble", 0xF2, b))
            return -1;
    } else {
        // This 0xFF was not read. It gives the frame the same components in both cases, so here
        // the model holds one byte more than was consumed.
        dummy->AddData(0xFF);
    }
    frame->CreateComponent("Preamble")->AddData(b);
    // The length field takes 3 bytes after preamble 0xF2 and 4 otherwise. It is only stored: the
    // body readers find their end from the frame bytes, not from this value.
    if (!in.Any(*frame->CreateComponent("Bitstream Length"), b == 0xF2 ? 3 : 4))
        return -1;
    return in.Fixed(*frame, *frame->CreateComponent("Frame Separator"), 1, 0xFF) ? 0 : -1;
}

// Turns the model's bool into the 0 or -1 of the build steps. It reaches only components that
// already exist, so it has to run after the last frame is created.
int TagAll(XFPBitstreamModel& model, const char* tag)
{
    return model.SetAllSVFPlusTag(tag, false) ? 0 : -1;
}

} // namespace

// ------------------------------------------------------------------- NARV

XFPTemplateNARVConfig::XFPTemplateNARVConfig(BLog& log, DeviceInfo& device) : XFPTemplate(log, device)
{
    m_templateType = "NARV Template";
}

int XFPTemplateNARVConfig::BuildFrames(XFPBitstreamModel& model)
{
    // The || chain stops at the first failing step, which leaves the frames built so far in the
    // model, untagged.
    if (CreateHeaderFrame(model) < 0 || CreateVerifyIDFrame(model) < 0 || CreateBitstreamBody(model) < 0
        || CreateDummyFrame(model) < 0)
        return -1;
    return TagAll(model, "FuseArray_TDI");
}

int XFPTemplateNARVConfig::BuildModel(XFPBitstreamModel& model, const char* fileName)
{
    return BuildFromFile(model, fileName, 0, true, [this](XFPBitstreamModel& m) { return BuildFrames(m); });
}

int XFPTemplateNARVConfig::BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes)
{
    return BuildFromBytes(model, bytes, [this](XFPBitstreamModel& m) { return BuildFrames(m); });
}

int XFPTemplateNARVConfig::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    m_fuseData = &data;
    model.SetDevice(m_device);
    // The result is -1 whatever the data holds, and no frame is created.
    return -1;
}

int XFPTemplateNARVConfig::CreateHeaderFrame(XFPBitstreamModel& model)
{
    xfp::ByteReader in(*this, LogFile());
    return ReadNarvHeader(in, model);
}

// Expects m_checksum to have been reset and fed with the frame's bytes already; the checksum byte
// and the separator stay outside the sum. An index of 0 or more puts the data frame's number into
// the mismatch message, a negative one leaves it out.
bool XFPTemplateNARVConfig::ReadChecksum(xfp::ByteReader& in, XFPFrameModel& frame, int index)
{
    XFPFrameComponentModel* checksum = frame.CreateComponent("Checksum");
    unsigned char b = 0;
    if (!in.Next(b))
        return false;
    checksum->AddData(b);
    const unsigned char computed = m_checksum.GetChecksum8();
    if (b != computed) {
        std::string text;
        if (index >= 0)
            FormatIndexedByteMismatch(text, frame.GetFrameName(), index, "Checksum", b, computed);
        else
            FormatByteMismatch(text, frame.GetFrameName(), "Checksum", b, computed);
        return in.Fail(text);
    }
    return in.Fixed(frame, *frame.CreateComponent("Frame Separator"), 1, 0xFF);
}

int XFPTemplateNARVConfig::ReadVerifyID(XFPBitstreamModel& model, const char* reservedName, unsigned char* firstIDByte)
{
    xfp::ByteReader in(*this, LogFile());
    XFPFrameModel* frame = model.CreateFrame("Verify ID Frame");
    // The factory is a member shared by all frames, so a sum left from an earlier frame has to be
    // dropped first.
    m_checksum.Reset();
    XFPFrameComponentModel* header = frame->CreateComponent("ID Frame Header");
    if (!in.Fixed(*frame, *header, 1, 0x5F) || !in.Fixed(*frame, *header, 1, 0xFF))
        return -1;
    XFPFrameComponentModel* reserved = frame->CreateComponent(reservedName);
    XFPFrameComponentModel* id = frame->CreateComponent("IDCode");
    if (!in.Any(*reserved, 5) || !in.Any(*id, 3))
        return -1;
    // The sum runs over 10 bytes in stream order: 2 of header, 5 reserved and 3 of ID.
    for (const XFPFrameComponentModel* c : {header, reserved, id}) {
        for (unsigned char b : c->GetData())
            m_checksum.CalcChecksum8(b);
    }
    // Handed out before the ID is compared, so the caller gets the byte even when the ID does not
    // match. Pass null when it is not wanted.
    if (firstIDByte != nullptr)
        *firstIDByte = id->GetByte(0);
    const unsigned long expected = xfp::Reverse32(m_device->GetjtagDeviceID());
    const unsigned long read = (static_cast<unsigned long>(id->GetByte(0)) << 16) | (id->GetByte(1) << 8) | id->GetByte(2);
    // Only the low 20 bits count; the top four of the 24 bits read are ignored. For example, the
    // bytes 10 E6 40 and 20 E6 40 both reduce to 0x0E640 and match the same device.
    if ((expected & 0xFFFFF) != (read & 0xFFFFF)) {
        auto bytes = [](unsigned long v) {
            return std::vector<unsigned char>{static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                              static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        };
        // Marks the upper 12 of the 32 bits, exactly those the comparison above leaves out. It
        // must change together with the 0xFFFFF there.
        const std::vector<unsigned char> mask = {0xFF, 0xF0, 0x00, 0x00};
        std::string text;
        FormatBytesMismatch(text, "Verify ID Frame", "IDCode", bytes(expected), bytes(read), &mask);
        return in.Fail(text) ? 0 : -1;
    }
    return ReadChecksum(in, *frame, -1) ? 0 : -1;
}

int XFPTemplateNARVConfig::CreateVerifyIDFrame(XFPBitstreamModel& model)
{
    return ReadVerifyID(model, "Reserved Bits", nullptr);
}

int XFPTemplateNARVConfig::CreateDummyFrame(XFPBitstreamModel& model)
{
    xfp::ByteReader in(*this, LogFile());
    XFPFrameModel* frame = model.CreateFrame("Dummy Frame");
    return in.Fixed(*frame, *frame->CreateComponent("Dummy"), 4, 0xFF) ? 0 : -1;
}

// Reads frames until a post amble led by 0x3F. Each turn of the loop starts with a lead byte in b,
// the branch chosen by it consumes the rest of that frame, and the read at the bottom fetches the
// next lead byte.
int XFPTemplateNARVConfig::CreateBitstreamBody(XFPBitstreamModel& model)
{
    xfp::ByteReader in(*this, LogFile());
    Section section = Section::None;
    int index = 0;
    // Both come from a ZELQ address frame and give the length of the data frames after it, until
    // the next such address frame replaces them.
    int sizeCode = 0;
    int words = 0;
    auto misplaced = [&in](unsigned char b) {
        return in.Fail(xfp::Format("The byte 0x%.2X is an invalid or misplaced.\n", b)) ? 0 : -1;
    };
    unsigned char b = 0;
    if (!in.Next(b))
        return -1;
    for (;;) {
        // This test must stay ahead of the address test: 0x3F has its top two bits clear and would
        // otherwise be taken for an address frame.
        if (b == 0x3F || b == 0xBF) {
            if (section == Section::None)
                return misplaced(b);
            XFPFrameModel* frame = model.CreateFrame("Post Amble Frame");
            XFPFrameComponentModel* header = frame->CreateComponent("Header");
            header->AddData(b);
            // Header bytes after the lead byte: 2 for ZELQ, 1 for FPGA, and for RAM 1 after 0xBF
            // but none after 0x3F.
            const int more = section == Section::Zelq ? 2 : (section == Section::Fpga || b == 0xBF ? 1 : 0);
            if (!in.Any(*header, more) || !in.Any(*frame->CreateComponent("Stop Bytes"), 2))
                return -1;
            // 0x3F closes the whole body, while after 0xBF the loop goes on and further frames may
            // follow.
            if (b == 0x3F)
                return 0;
        } else if (b == 0xF1 || b == 0xF2 || b == 0xF4) {
            section = b == 0xF1 ? Section::Ram : (b == 0xF2 ? Section::Fpga : Section::Zelq);
            // Data frames are numbered from 0 within each section; the number serves only the
            // checksum message.
            index = 0;
            XFPFrameModel* frame =
                model.CreateFrame(SectionFrame(section, "RAM Header Frame", "FPGA Header Frame", "ZELQ Header Frame"));
            frame->CreateComponent("Header")->AddData(b);
            if (!in.Fixed(*frame, *frame->CreateComponent("Frame Separator"), 1, 0xFF))
                return -1;
        } else if ((b & 0xC0) == 0x00) {
            if (section == Section::None)
                return misplaced(b);
            XFPFrameModel* frame = model.CreateFrame(
                SectionFrame(section, "RAM Address Frame", "FPGA Address Frame", "ZELQ Address Frame"));
            XFPFrameComponentModel* header = frame->CreateComponent("Header");
            header->AddData(b);
            // A RAM address has a second byte only with 18432-bit frames; with the default of 9216
            // the lead byte is the whole header.
            const int more = section == Section::Ram ? (m_ramFrameBits == 18432 ? 1 : 0) : (section == Section::Fpga ? 1 : 2);
            if (!in.Any(*header, more))
                return -1;
            if (section == Section::Zelq) {
                // Bits 4 and 5 hold the size code, the low four bits the word count less one. Lead
                // byte 0x13 gives code 1 and words 3, so the next data frame carries (3 + 1) << 1
                // = 8 bytes.
                sizeCode = (b >> 4) & 0x3;
                words = b & 0xF;
            }
            m_checksum.Reset();
            for (unsigned char v : header->GetData())
                m_checksum.CalcChecksum8(v);
            if (!ReadChecksum(in, *frame, -1))
                return -1;
        } else if ((b & 0xC0) == 0x40) {
            if (section == Section::None)
                return misplaced(b);
            // Counts the bytes after the lead byte, which is stored in the same component. A RAM
            // frame of 9216 bits gives 1152.
            long payload = 0;
            bool fill = false;
            if (section == Section::Ram) {
                payload = m_ramFrameBits / 8;
            } else if (section == Section::Fpga) {
                payload = m_device->GetBitstreamColWidth() / 8;
            } else if (sizeCode == 3) {
                // Size code 3 passes in the address frame and is refused only once a data frame
                // tries to use it.
                return in.Fail(xfp::Format("The byte 0x%.2X is an invalid ZELQ transfer size.\n", sizeCode)) ? 0 : -1;
            } else {
                payload = (static_cast<long>(words) + 1) << sizeCode;
                // Single-byte transfers can give an odd length, which is filled up to an even one:
                // lead byte 0x02 means 3 bytes and one pad.
                fill = sizeCode == 0 && payload % 2 != 0;
            }
            XFPFrameModel* frame = model.CreateFrame("Data Frame");
            XFPFrameComponentModel* data = frame->CreateComponent("Data");
            data->AddData(b);
            if (!in.Any(*data, payload))
                return -1;
            if (fill) {
                unsigned char pad = 0;
                if (!in.Next(pad))
                    return -1;
                if (pad != 0x00)
                    return in.Fail(xfp::Format("ZELQ padding byte 0x%.2X must be 0x00.\n", pad)) ? 0 : -1;
                // The pad joins the data before the sum is taken, so the checksum covers it too.
                data->AddData(pad);
            }
            m_checksum.Reset();
            for (unsigned char v : data->GetData())
                m_checksum.CalcChecksum8(v);
            if (!ReadChecksum(in, *frame, index))
                return -1;
            ++index;
        } else {
            return misplaced(b);
        }
        if (!in.Next(b))
            return -1;
    }
}

// ------------------------------------------------------------------ NARV2

XFPTemplateNARV2Config::XFPTemplateNARV2Config(BLog& log, DeviceInfo& device) : XFPTemplate(log, device)
{
    m_templateType = "NARV2 Template";
}

int XFPTemplateNARV2Config::BuildFrames(XFPBitstreamModel& model)
{
    // Unlike the NARV build, this one ends with the stop sequence and reads no dummy frame after
    // it.
    if (CreateHeaderFrame(model) < 0 || CreateVerifyIDFrame(model) < 0 || CreateBitstreamBody(model) < 0)
        return -1;
    return TagAll(model, "FuseArray_TDI");
}

int XFPTemplateNARV2Config::BuildModel(XFPBitstreamModel& model, const char* fileName)
{
    XFPBitstreamFile file;
    // The model is touched only after the file has opened, so a failed open leaves it as it was.
    if (file.OpenFile(fileName) < 0) {
        Log(std::string("Failed to read file ") + (fileName != nullptr ? fileName : "") + "\n");
        return -1;
    }
    model.SetComment("");
    model.SetDevice(m_device);
    model.ClearVerbatimComment();
    file.Rewind();
    // Has to stay a named local: the steps in BuildFrames read through the template, so the file
    // must remain attached until they return.
    xfp::ScopedByteSource attach(*this, file);
    return BuildFrames(model);
}

int XFPTemplateNARV2Config::BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes)
{
    return BuildFromBytes(model, bytes, [this](XFPBitstreamModel& m) { return BuildFrames(m); });
}

int XFPTemplateNARV2Config::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    m_fuseData = &data;
    model.SetDevice(m_device);
    return -1;
}

int XFPTemplateNARV2Config::CreateHeaderFrame(XFPBitstreamModel& model)
{
    xfp::ByteReader in(*this, LogFile());
    return ReadNarvHeader(in, model);
}

int XFPTemplateNARV2Config::CreateVerifyIDFrame(XFPBitstreamModel& model)
{
    xfp::ByteReader in(*this, LogFile());
    XFPFrameModel* frame = model.CreateFrame("Verify ID Frame");
    XFPFrameComponentModel* header = frame->CreateComponent("ID Frame Header");
    unsigned char b = 0;
    if (!in.Next(b))
        return -1;
    // Four lead bytes are accepted here, where the NARV frame takes only 0x5F. This frame has no
    // checksum byte, so the separator follows the ID directly.
    if (b != 0x5F && b != 0x47 && b != 0x57 && b != 0x4F && !in.Expect(*frame, "ID Frame Header", 0x5F, b))
        return -1;
    header->AddData(b);
    if (!in.Fixed(*frame, *header, 1, 0xFF) || !in.Any(*frame->CreateComponent("Reserved Bits"), 5)
        || !in.Any(*frame->CreateComponent("IDCode"), 3))
        return -1;
    return in.Fixed(*frame, *frame->CreateComponent("Frame Separator"), 1, 0xFF) ? 0 : -1;
}

// Stores bytes as RAM data while looking for FF 27 FF. The leading FF has been stored before the
// next byte is known, so it stays in the data, and only 27 FF goes into the stop frame.
int XFPTemplateNARV2Config::CreateBitstreamBody(XFPBitstreamModel& model)
{
    xfp::ByteReader in(*this, LogFile());
    XFPFrameComponentModel* data = model.CreateComponent("RAM Data Frame", "Data");
    unsigned char b = 0;
    if (!in.Next(b))
        return -1;
    data->AddData(b);
    // The body's first byte never opens the stop sequence.
    for (;;) {
        if (!in.Next(b))
            return -1;
        data->AddData(b);
        // Here b is the last byte stored. After an FF the next byte is looked at before it is
        // stored, as it may belong to the stop sequence.
        while (b == 0xFF) {
            unsigned char next = 0;
            if (!in.Next(next))
                return -1;
            if (next != 0x27) {
                data->AddData(next);
                // If this byte is again FF, the loop tests it as a new start, so FF FF 27 FF is
                // recognised with both leading FF bytes kept as data.
                b = next;
                continue;
            }
            unsigned char last = 0;
            if (!in.Next(last))
                return -1;
            if (last == 0xFF) {
                XFPFrameComponentModel* stop = model.CreateComponent("Program Done Frame", "Stop Bytes");
                stop->AddData(0x27);
                stop->AddData(0xFF);
                return 0;
            }
            // A 27 without the closing FF was plain data, so both held-back bytes are stored in
            // order: FF 27 10 adds all three. As last is not FF, the inner loop then ends.
            data->AddData(next);
            data->AddData(last);
            b = last;
        }
    }
}

int XFPTemplateNARV2Config::CreateDummyFrame(XFPBitstreamModel& model)
{
    xfp::ByteReader in(*this, LogFile());
    XFPFrameModel* frame = model.CreateFrame("Dummy Frame");
    return in.Fixed(*frame, *frame->CreateComponent("Dummy"), 4, 0xFF) ? 0 : -1;
}

// -------------------------------------------------------------- NARV mask

XFPTemplateNARVReadBackMask::XFPTemplateNARVReadBackMask(BLog& log, DeviceInfo& device) : XFPTemplate(log, device)
{
    m_templateType = "NARV Template";
}

// Takes the result of the frame step, so that the tag is set only when that step succeeded.
int XFPTemplateNARVReadBackMask::Finish(XFPBitstreamModel& model, int rc)
{
    if (rc < 0)
        return -1;
    return TagAll(model, "FuseArray_MASK");
}

int XFPTemplateNARVReadBackMask::BuildModel(XFPBitstreamModel& model, const char* fileName)
{
    return BuildFromFile(model, fileName, 0, true, [this](XFPBitstreamModel& m) { return Finish(m, CreateFuseDataFrame(m)); });
}

int XFPTemplateNARVReadBackMask::BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes)
{
    return BuildFromBytes(model, bytes, [this](XFPBitstreamModel& m) { return Finish(m, CreateFuseDataFrame(m)); });
}

int XFPTemplateNARVReadBackMask::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    m_fuseData = &data;
    model.SetDevice(m_device);
    const int rc = Finish(model, CreateFuseDataFrame(model));
    // A set pointer makes CreateFuseDataFrame take the field's rows. It is cleared so that a later
    // build from a file or bytes on this object reads its bytes instead.
    m_fuseData = nullptr;
    return rc;
}

int XFPTemplateNARVReadBackMask::CreateFuseDataFrame(XFPBitstreamModel& model)
{
    if (m_fuseData != nullptr) {
        SVFDataField* field = m_fuseData->GetDataField("FuseArray_MASK");
        if (field == nullptr) {
            Log("ISC data file is missing the following field: FuseArray_MASK.\n");
            return -1;
        }
        // Rows are numbered from 1, so the last one equals the row count. A field without rows
        // gives no data and still succeeds.
        for (int row = 1; row <= field->GetRowCount(); ++row)
            model.CreateComponent("Data Frame", "Data")->SetDataBytes(xfp::ReversedRow(*field->GetRow(row)));
        field->ResetRowPointer();
        return 0;
    }
    xfp::ByteReader in(*this, LogFile());
    // The device fixes the number of frames; no end marker is looked for. With zero rows nothing
    // is read and the result is 0.
    const long rows = static_cast<long>(m_device->GetBackupAddressLength());
    // Rounds up to whole bytes, so a width of 12 bits takes 2.
    const long rowBytes = (m_device->GetBitstreamColWidth() + 7) / 8;
    for (long r = 0; r < rows; ++r) {
        XFPFrameModel* frame = model.CreateFrame("Data Frame");
        XFPFrameComponentModel* data = frame->CreateComponent("Data");
        unsigned char lead = 0;
        if (!in.Next(lead))
            return -1;
        // Only bit 0x40 has to be set, so 0xC0 passes too, while the NARV body wants the top two
        // bits to be exactly 01.
        if ((lead & 0x40) == 0 && !in.Expect(*frame, "Data", 0x40, lead))
            return -1;
        data->AddData(lead);
        // The row follows the lead byte, so a whole frame takes rowBytes + 3 bytes with checksum
        // and separator.
        if (!in.Any(*data, rowBytes))
            return -1;
        m_checksum.Reset();
        for (unsigned char v : data->GetData())
            m_checksum.CalcChecksum8(v);
        XFPFrameComponentModel* checksum = frame->CreateComponent("Checksum");
        unsigned char b = 0;
        if (!in.Next(b))
            return -1;
        checksum->AddData(b);
        if (b != m_checksum.GetChecksum8()) {
            std::string text;
            FormatByteMismatch(text, "Data Frame", "Checksum", b, m_checksum.GetChecksum8());
            return in.Fail(text) ? 0 : -1;
        }
        if (!in.Fixed(*frame, *frame->CreateComponent("Frame Separator"), 1, 0xFF))
            return -1;
    }
    return 0;
}
