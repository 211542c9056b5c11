#include "bitstream/templates/XFPTemplateVondraConfig.h"

#include <algorithm>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

// The default code table: code -> byte.
constexpr std::pair<unsigned char, unsigned char> kDefaultTable[] = {
    {0x20, 0x01}, {0x21, 0x02}, {0x22, 0x04}, {0x23, 0x08}, {0x24, 0x10}, {0x25, 0x20}, {0x26, 0x40}, {0x27, 0x80},
    {0x28, 0x6C}, {0x29, 0x24}, {0x2A, 0x11}, {0x2B, 0x0C}, {0x2C, 0x60}, {0x2D, 0xA0}, {0x2E, 0x05}, {0x2F, 0xFF},
};

bool IsFixedTableByte(int v)
{
    for (int fixed : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x6C, 0x24, 0x11}) {
        if (v == fixed)
            return true;
    }
    return false;
}

bool IsHeadFrame(const XFPFrameModel& f)
{
    return xfp::EqualsNoCase(f.FrameName(), "Header Frame") || xfp::EqualsNoCase(f.FrameName(), "Verify ID Frame");
}

// The verify-ID frame's "IDCode" and "Compression Codes".
XFPFrameComponentModel* FirstComponent(XFPBitstreamModel& model, const char* component)
{
    return model.GetComponent("Verify ID Frame", component, false);
}

} // namespace

XFPTemplateVondraConfig::XFPTemplateVondraConfig(BLog& log, DeviceInfo& device) : XFPTemplateNARVConfig(log, device)
{
    m_templateType = "Vondra Template";
    m_ramFrameBits = 18432;
}

int XFPTemplateVondraConfig::BuildFrames(XFPBitstreamModel& model)
{
    if (CreateHeaderFrame(model) < 0 || CreateVerifyIDFrame(model) < 0)
        return -1;
    if (m_bodyCompressed) {
        if (CreateCompressBitstreamBody(model) < 0)
            return -1;
    } else if (CreateBitstreamBody(model) < 0 || CreateDummyFrame(model) < 0) {
        return -1;
    }
    return model.SetAllSVFPlusTag("FuseArray_TDI", false) ? 0 : -1;
}

int XFPTemplateVondraConfig::BuildModel(XFPBitstreamModel& model, const char* fileName)
{
    return XFPTemplateNARVConfig::BuildModel(model, fileName);
}

int XFPTemplateVondraConfig::BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes)
{
    return XFPTemplateNARVConfig::BuildModel(model, bytes);
}

int XFPTemplateVondraConfig::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    m_fuseData = &data;
    model.SetDevice(m_device);
    SVFDataField* field = data.GetDataField("FuseArray_TDI");
    if (field == nullptr) {
        Log("ISC data file is missing the following field: FuseArray_TDI.\n");
        return -1;
    }
    std::vector<unsigned char> image;
    for (int row = 1; row <= field->GetRowCount(); ++row) {
        const std::vector<unsigned char> bytes = xfp::ReversedRow(*field->GetRow(row));
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    field->ResetRowPointer();
    if (BuildModel(model, image) < 0)
        return -1;
    if (m_bodyCompressed) {
        // The stored code table is chosen again for these bytes.
        int rc = Compress(eCompressOff, model, true);
        if (rc >= 0)
            rc = Compress(eCompressOn, model, true);
        if (rc < 0)
            return rc;
    }
    return 0;
}

int XFPTemplateVondraConfig::CreateVerifyIDFrame(XFPBitstreamModel& model)
{
    unsigned char first = 0;
    const int rc = ReadVerifyID(model, "Compression Codes", &first);
    if (rc == 0)
        m_bodyCompressed = (first & 0x80) != 0;
    return rc;
}

int XFPTemplateVondraConfig::CreateCompressBitstreamBody(XFPBitstreamModel& model)
{
    unsigned char b = 0;
    while (GetNextByte(b)) {
        XFPFrameComponentModel* data = model.CreateComponent("Compress Frame", "Compress Data");
        data->AddData(b);
        for (int i = 0; i < 63 && GetNextByte(b); ++i)
            data->AddData(b);
    }
    return 0;
}

bool XFPTemplateVondraConfig::IsCompressed(const XFPBitstreamModel& model) const
{
    const XFPFrameComponentModel* id = model.GetComponent("Verify ID Frame", "IDCode", false);
    return id != nullptr && id->IsBitSet(0);
}

int XFPTemplateVondraConfig::Compress(eCompress request, XFPBitstreamModel& model, bool)
{
    if (request == eCompressOff)
        return Expand(model);
    if (request == eCompressOn)
        return Shrink(model);
    return 0;
}

namespace {

XFPFrameModel* FirstFrame(XFPBitstreamModel& model, const char* name)
{
    for (const auto& f : model.GetFrameModel()) {
        if (xfp::EqualsNoCase(f->FrameName(), name))
            return f.get();
    }
    return nullptr;
}

// A working copy of the model's frames.
void CopyFrames(const XFPBitstreamModel& from, XFPBitstreamModel& to)
{
    to.SetDevice(from.GetDevice());
    to.SetComment(from.GetComment());
    to.SetVerbatimComment(from.GetVerbatimComment());
    to.SetFrameModel(from.GetFrameModel(), true);
}

} // namespace

int XFPTemplateVondraConfig::Expand(XFPBitstreamModel& model)
{
    m_codeTable.clear();
    m_codeTable.insert(std::begin(kDefaultTable), std::end(kDefaultTable));
    const float before = static_cast<float>(model.GetSize()) * 8.0f;
    // The expansion works on a copy; the model changes once it succeeded.
    XFPBitstreamModel work;
    CopyFrames(model, work);
    XFPFrameComponentModel* id = FirstComponent(work, "IDCode");
    if (id == nullptr) {
        Log("Bitstream missing eIDCode.\n");
        return -1;
    }
    if (!id->IsBitSet(0)) {
        Log("Bitstream is already uncompressed.\n");
        return 0;
    }
    id->SetBit(0, false);
    XFPFrameComponentModel* codes = FirstComponent(work, "Compression Codes");
    if (codes == nullptr) {
        Log("Bitstream missing eCompressionCodes.\n");
        return -1;
    }
    const std::vector<unsigned char> stored = codes->GetData();
    if (stored.size() >= 5 && std::all_of(stored.begin(), stored.begin() + 5, [](unsigned char b) { return b != 0; })) {
        for (int i = 0; i < 5; ++i)
            m_codeTable[static_cast<unsigned char>(0x2B + i)] = stored[static_cast<std::size_t>(i)];
        codes->SetDataBytes({0x00, 0x00, 0x00, 0x00, 0x00});
        FirstFrame(work, "Verify ID Frame")->AutoCalculateChecksum8();
    }
    std::vector<unsigned char> plain;
    std::vector<unsigned char> coded;
    for (const auto& f : work.GetFrameModel()) {
        for (const auto& c : f->GetComponentModel()) {
            std::vector<unsigned char>& to = xfp::EqualsNoCase(c->GetComponentName(), "Compress Data") ? coded : plain;
            to.insert(to.end(), c->GetData().begin(), c->GetData().end());
        }
    }
    const std::size_t bits = coded.size() * 8;
    auto bit = [&coded](std::size_t i) { return (coded[i / 8] >> (7 - i % 8)) & 1; };
    std::size_t pos = 0;
    while (pos < bits) {
        if (bit(pos) == 0) {
            plain.push_back(0x00);
            ++pos;
            continue;
        }
        // A code or a literal cut off by the end of the coded bits is
        // invalid, as is a code the table lacks; but 1 bits up to the end
        // are filler (fuse data fills its last row with them), and what
        // whole literals they give lies behind the end of the body.
        const bool literal = pos + 1 < bits && bit(pos + 1) == 1;
        const std::size_t length = literal ? 10 : 6;
        if (pos + length > bits) {
            std::size_t rest = pos;
            while (rest < bits && bit(rest) == 1)
                ++rest;
            if (rest == bits)
                break;
            Log("Invalid compressed data.\n");
            return -1;
        }
        unsigned value = 0;
        for (std::size_t k = 0; k < length; ++k)
            value = (value << 1) | static_cast<unsigned>(bit(pos + k));
        pos += length;
        if (literal) {
            plain.push_back(static_cast<unsigned char>(value & 0xFF));
            continue;
        }
        auto it = m_codeTable.find(static_cast<unsigned char>(value));
        if (it == m_codeTable.end()) {
            Log("Invalid compressed data.\n");
            return -1;
        }
        plain.push_back(it->second);
    }
    XFPBitstreamModel rebuilt;
    rebuilt.SetComment(model.GetComment());
    const int rc = XFPObjectFactory::CreateConfigBitstreamModel(rebuilt, *m_device, model.GetLogFile(), plain);
    if (rc < 0)
        return rc;
    model.SetFrameModel(rebuilt.GetFrameModel(), true);
    model.SetFuseDataFrameCount(rebuilt.GetFuseDataFrameCount());
    LogSizes(false, before, static_cast<float>(model.GetSize()) * 8.0f);
    return rc;
}

int XFPTemplateVondraConfig::Shrink(XFPBitstreamModel& model)
{
    m_codeTable.clear();
    for (const auto& [code, byte] : kDefaultTable)
        m_codeTable[byte] = code;
    XFPBitstreamModel work;
    CopyFrames(model, work);
    XFPFrameComponentModel* id = FirstComponent(work, "IDCode");
    if (id == nullptr) {
        Log("Bitstream missing eIDCode.\n");
        return -1;
    }
    const float before = static_cast<float>(work.GetSize()) * 8.0f;
    if (id->IsBitSet(0)) {
        Log("Bitstream is already compressed.\n");
        return 0;
    }
    id->SetBit(0, true);
    long counts[256] = {};
    std::vector<unsigned char> body;
    for (const auto& f : work.GetFrameModel()) {
        const bool head = IsHeadFrame(*f);
        for (const auto& c : f->GetComponentModel()) {
            for (unsigned char b : c->GetData())
                ++counts[b];
            if (!head)
                body.insert(body.end(), c->GetData().begin(), c->GetData().end());
        }
    }
    // Five favourite bytes beside the fixed table, by falling count; of two
    // equal counts the smaller value first.
    int favourites[5] = {-1, -1, -1, -1, -1};
    for (int v = 1; v < 256; ++v) {
        if (IsFixedTableByte(v) || counts[v] == 0)
            continue;
        const long fifth = favourites[4] < 0 ? 0 : counts[favourites[4]];
        if (counts[v] <= fifth)
            continue;
        int at = 4;
        while (at > 0 && (favourites[at - 1] < 0 || counts[favourites[at - 1]] < counts[v]))
            --at;
        for (int k = 4; k > at; --k)
            favourites[k] = favourites[k - 1];
        favourites[at] = v;
    }
    if (favourites[4] >= 0) {
        for (unsigned char b : {0x0C, 0x60, 0xA0, 0x05, 0xFF})
            m_codeTable.erase(b);
        XFPFrameComponentModel* codes = FirstComponent(work, "Compression Codes");
        if (codes == nullptr) {
            Log("Bitstream missing eCompressionCodes.\n");
            return -1;
        }
        std::vector<unsigned char> chosen;
        for (int i = 0; i < 5; ++i) {
            chosen.push_back(static_cast<unsigned char>(favourites[i]));
            m_codeTable[static_cast<unsigned char>(favourites[i])] = static_cast<unsigned char>(0x2B + i);
        }
        codes->SetDataBytes(chosen);
        FirstFrame(work, "Verify ID Frame")->AutoCalculateChecksum8();
    }
    xfp::BitPacker packed;
    for (const auto& f : work.GetFrameModel()) {
        if (!IsHeadFrame(*f))
            continue;
        for (const auto& c : f->GetComponentModel()) {
            for (unsigned char b : c->GetData())
                packed.Put(b, 8);
        }
    }
    for (unsigned char b : body) {
        auto it = m_codeTable.find(b);
        if (it != m_codeTable.end())
            packed.Put(it->second & 0x3Fu, 6);
        else if (b == 0x00)
            packed.Put(0, 1);
        else
            packed.Put(0x300u | b, 10);
    }
    const std::vector<unsigned char> bits = packed.Finish();
    XFPBitstreamModel rebuilt;
    rebuilt.SetComment(model.GetComment());
    rebuilt.SetVerbatimComment(model.GetVerbatimComment());
    const int rc = XFPObjectFactory::CreateConfigBitstreamModel(rebuilt, *m_device, model.GetLogFile(), bits);
    if (rc < 0)
        return rc;
    const float after = static_cast<float>(rebuilt.GetSize()) * 8.0f;
    LogSizes(true, before, after);
    if (model.GetSize() < rebuilt.GetSize()) {
        Log("Compression resulted in a larger file.  Compression aborted.\n");
        return 0;
    }
    model.SetFrameModel(rebuilt.GetFrameModel(), true);
    model.SetFuseDataFrameCount(rebuilt.GetFuseDataFrameCount());
    return rc;
}
