#include "bitstream/templates/XFPTemplateRowFormat.h"

#include "base/BByteBuffer.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/templates/XFPByteReader.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

using Kind = XFPTemplateRowFormat::Kind;

constexpr XFPTemplateRowFormat::Format kRubo = {15, 12, false};
constexpr XFPTemplateRowFormat::Format kGlimbo = {24, 8, true};

} // namespace

XFPTemplateRubo1Config::XFPTemplateRubo1Config(BLog& log, DeviceInfo& device)
    : XFPTemplateRowFormat(log, device, "RUBO1 Template", Kind::Program, kRubo)
{
}

XFPTemplateRubo1ReadBack::XFPTemplateRubo1ReadBack(BLog& log, DeviceInfo& device)
    : XFPTemplateRowFormat(log, device, "RUBO1 Template", Kind::Read, kRubo)
{
}

// The Rubo mask template has no type name of its own.
XFPTemplateRubo1ReadBackMask::XFPTemplateRubo1ReadBackMask(BLog& log, DeviceInfo& device)
    : XFPTemplateRowFormat(log, device, "", Kind::Mask, kRubo)
{
}

XFPTemplateGlimboConfig::XFPTemplateGlimboConfig(BLog& log, DeviceInfo& device)
    : XFPTemplateRowFormat(log, device, "Glimbo Template", Kind::Program, kGlimbo)
{
}

XFPTemplateGlimboReadBack::XFPTemplateGlimboReadBack(BLog& log, DeviceInfo& device)
    : XFPTemplateRowFormat(log, device, "Glimbo Template", Kind::Read, kGlimbo)
{
}

XFPTemplateGlimboReadBackMask::XFPTemplateGlimboReadBackMask(BLog& log, DeviceInfo& device)
    : XFPTemplateRowFormat(log, device, "Glimbo Template", Kind::Mask, kGlimbo)
{
}

XFPTemplateRowFormat::XFPTemplateRowFormat(BLog& log, DeviceInfo& device, const char* type, Kind kind, Format format)
    : XFPTemplate(log, device), m_kind(kind), m_format(format)
{
    m_templateType = type;
}

int XFPTemplateRowFormat::BuildFrames(XFPBitstreamModel& model)
{
    if (CreateHeaderFrame(model) < 0 || CreateFuseDataFrame(model) < 0 || CreateEndFuseDataFrame(model) < 0
        || CreateTrailerFrame(model) < 0)
        return -1;
    return 0;
}

int XFPTemplateRowFormat::BuildModel(XFPBitstreamModel& model, const char* fileName)
{
    const unsigned char kind = m_kind == Kind::Program ? 0xFF : (m_kind == Kind::Read ? 0xFE : 0xFD);
    return BuildFromFile(model, fileName, kind, false, [this](XFPBitstreamModel& m) { return BuildFrames(m); });
}

int XFPTemplateRowFormat::BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes)
{
    return BuildFromBytes(model, bytes, [this](XFPBitstreamModel& m) { return BuildFrames(m); });
}

int XFPTemplateRowFormat::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    m_fuseData = &data;
    model.SetDevice(m_device);
    const int rc = BuildFrames(model);
    m_fuseData = nullptr;
    if (rc < 0)
        return -1;
    if (m_kind != Kind::Mask || m_format.alignMask)
        RightAlignFuseData(model, false);
    if (m_kind == Kind::Program) {
        // The CRC covers the aligned rows, so that the written file passes
        // its own check.
        XFPFrameComponentModel* crc = model.GetComponent("Trailer Frame", "CRC", true);
        if (crc != nullptr) {
            const unsigned short value = TrailerCRC(model);
            crc->SetDataBytes({static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value & 0xFF)});
        }
    }
    return 0;
}

bool XFPTemplateRowFormat::Fixed(XFPFrameModel& frame, const char* component, int count, unsigned char value, int index)
{
    XFPFrameComponentModel* c = frame.GetComponent(component, true);
    if (m_fuseData != nullptr) {
        for (int i = 0; i < count; ++i)
            c->AddData(value);
        return true;
    }
    xfp::ByteReader in(*this, LogFile());
    return in.Fixed(frame, *c, count, value, index);
}

bool XFPTemplateRowFormat::FillFromRow(XFPFrameComponentModel& component, const char* field, int row)
{
    SVFDataField* f = m_fuseData->GetDataField(field);
    BByteBuffer* r = f != nullptr ? f->GetRow(row) : nullptr;
    if (r == nullptr) {
        Log(std::string("ISC data file is missing the following field: ") + field + ".\n");
        return false;
    }
    component.SetDataBytes(xfp::ReversedRow(*r));
    f->ResetRowPointer();
    return true;
}

unsigned short XFPTemplateRowFormat::TrailerCRC(const XFPBitstreamModel& model)
{
    m_crc.Reset();
    bool inside = false;
    for (const auto& f : model.GetFrameModel()) {
        for (const auto& c : f->GetComponentModel()) {
            if (xfp::EqualsNoCase(c->GetComponentName(), "Start CRC"))
                inside = true;
            if (inside)
                m_crc.CalcCRC16(c->GetData());
            if (inside && xfp::EqualsNoCase(c->GetComponentName(), "Stop CRC"))
                return m_crc.GetCRC(true);
        }
    }
    return m_crc.GetCRC(true);
}

int XFPTemplateRowFormat::CreateHeaderFrame(XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Header Frame");
    if (m_kind != Kind::Program)
        return Fixed(*frame, "Dummy", m_format.readHeaderBytes, 0x00) ? 0 : -1;
    if (!Fixed(*frame, "Dummy", 8, 0xFF))
        return -1;
    XFPFrameComponentModel* preamble = frame->GetComponent("Preamble", true);
    if (m_fuseData != nullptr) {
        preamble->SetDataBytes({0x83, 0xA7});
    } else {
        xfp::ByteReader in(*this, LogFile());
        for (unsigned char expected : {0x83, 0xA7}) {
            unsigned char b = 0;
            if (!in.Next(b) || !in.Expect(*frame, "Preamble", expected, b))
                return -1;
            preamble->AddData(b);
        }
    }
    if (!Fixed(*frame, "Trailing Header", 4, 0xFF))
        return -1;
    m_crc.Reset();
    return Fixed(*frame, "Start CRC", 2, 0xFF) ? 0 : -1;
}

int XFPTemplateRowFormat::CreateFuseDataFrame(XFPBitstreamModel& model)
{
    const int rows = static_cast<int>(m_device->GetAddressLength());
    const int rowBytes = static_cast<int>((m_device->GetDataLength() + 7) / 8);
    const unsigned char header = m_kind == Kind::Program ? 0xFE : 0x00;
    const unsigned char stop = m_kind == Kind::Program ? 0xFF : 0x00;
    const char* tag = m_kind == Kind::Program ? "FuseArray_TDI" : (m_kind == Kind::Read ? "FuseArray_TDO" : "FuseArray_MASK");
    SVFDataField* field = nullptr;
    if (m_fuseData != nullptr) {
        field = m_fuseData->GetDataField("FuseArray_TDI");
        if (field == nullptr) {
            Log("ISC data file is missing the following field: FuseArray_TDI.\n");
            return -1;
        }
        if (field->GetRowCount() != rows) {
            Log(xfp::Format("Rows of data in ISC file does not match the expected value: \nExpected row size: %d\n"
                            "Actual row size:   %d\n", rows, field->GetRowCount()));
            return -1;
        }
    }
    xfp::ByteReader in(*this, LogFile());
    for (int i = 0; i < rows; ++i) {
        XFPFrameModel* frame = model.CreateFrame("Data Frame");
        if (!Fixed(*frame, "Data Frame Header", 1, header, i))
            return -1;
        XFPFrameComponentModel* data = frame->GetComponent("Data", true);
        data->SetSVFPlusTag(tag, true);
        if (field == nullptr) {
            if (!in.Any(*data, rowBytes))
                return -1;
        } else if (m_kind == Kind::Mask) {
            data->SetDataBytes(std::vector<unsigned char>(static_cast<std::size_t>(rowBytes), 0xFF));
        } else {
            data->SetDataBytes(xfp::ReversedRow(*field->GetRow(i + 1)));
        }
        if (!Fixed(*frame, "Stop Bytes", m_format.stopBytes, stop, i))
            return -1;
    }
    if (field != nullptr)
        field->ResetRowPointer();
    return 0;
}

int XFPTemplateRowFormat::CreateEndFuseDataFrame(XFPBitstreamModel& model)
{
    const int rowBytes = static_cast<int>((m_device->GetDataLength() + 7) / 8);
    XFPFrameModel* frame = model.CreateFrame("End Fuse Data Frame");
    if (!Fixed(*frame, "Data Frame Header", 1, m_kind == Kind::Program ? 0xFE : 0x00))
        return -1;
    XFPFrameComponentModel* usercode = frame->GetComponent("Usercode", true);
    usercode->SetSVFPlusTag(m_kind == Kind::Program ? "Usercode_TDI" : (m_kind == Kind::Read ? "Usercode_TDO" : "Usercode_MASK"), true);
    if (m_kind == Kind::Mask) {
        if (!Fixed(*frame, "Usercode", 4, 0xFF))
            return -1;
    } else if (m_fuseData != nullptr) {
        if (!FillFromRow(*usercode, "Usercode_TDI", 1))
            return -1;
    } else {
        xfp::ByteReader in(*this, LogFile());
        if (!in.Any(*usercode, 4))
            return -1;
    }
    if (!Fixed(*frame, "Done", 1, m_kind == Kind::Mask ? 0xC0 : 0xBF))
        return -1;
    if (rowBytes > 5 && !Fixed(*frame, "Fill Bytes", rowBytes - 5, m_kind == Kind::Mask ? 0x00 : 0xFF))
        return -1;
    if (m_kind == Kind::Program)
        return Fixed(*frame, "Stop Bytes", m_format.stopBytes, 0xFF) ? 0 : -1;
    return Fixed(*frame, "Dummy", 1, 0x00) ? 0 : -1;
}

int XFPTemplateRowFormat::CreateTrailerFrame(XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Trailer Frame");
    if (m_kind != Kind::Program) {
        if (!Fixed(*frame, "Dummy", 1, 0x00))
            return -1;
        return Fixed(*frame, "Post Amble", 8, 0x00) ? 0 : -1;
    }
    if (!Fixed(*frame, "Stop CRC", 1, 0xFF))
        return -1;
    const unsigned short computed = TrailerCRC(model);
    XFPFrameComponentModel* crc = frame->GetComponent("CRC", true);
    if (m_fuseData != nullptr) {
        crc->SetDataBytes({static_cast<unsigned char>(computed >> 8), static_cast<unsigned char>(computed & 0xFF)});
    } else {
        xfp::ByteReader in(*this, LogFile());
        if (!in.Any(*crc, 2))
            return -1;
        const unsigned short stored = static_cast<unsigned short>((crc->GetByte(0) << 8) | crc->GetByte(1));
        if (stored != computed) {
            Log("CRC error at trailer frame:\n" + xfp::Format("Expected:     0x%.4X\n", stored)
                + xfp::Format("Calculated:   0x%.4X\n", computed));
            return -1;
        }
    }
    return Fixed(*frame, "Post Amble", 8, 0xFF) ? 0 : -1;
}
