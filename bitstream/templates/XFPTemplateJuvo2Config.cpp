#include "bitstream/templates/XFPTemplateJuvo2Config.h"

#include <algorithm>

#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "bitstream/templates/XFPControlRegister.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

constexpr unsigned char kSingleBits[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

bool IsSingleBit(int v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// A no-operation SED frame: the 0xFF command, three info bytes and four data
// bytes, all 0xFF.
constexpr std::size_t kNoopSEDFrameBytes = 8;
// A row of the fuse data's arrays.
constexpr std::size_t kRowBytes = 16;

} // namespace

// The command stream of fuse data, with the place of each byte known.
class XFPTemplateJuvo2Config::FuseStream : public XFPBitstreamSource {
public:
    explicit FuseStream(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}
    int GetByte() override { return m_at < m_bytes.size() ? m_bytes[m_at++] : -1; }
    eSourceType GetType() const override { return eSourceVector; }
    bool IsEnd() const override { return m_at >= m_bytes.size(); }
    std::size_t Position() const { return m_at; }
    // The count of 0xFF bytes from `from` on, up to `limit`.
    std::size_t RunOfFF(std::size_t from, std::size_t limit) const
    {
        std::size_t n = 0;
        while (from + n < std::min(limit, m_bytes.size()) && m_bytes[from + n] == 0xFF)
            ++n;
        return n;
    }
    void SkipTo(std::size_t at) { m_at = std::max(m_at, std::min(at, m_bytes.size())); }

private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_at = 0;
};

XFPTemplateJuvo2Config::XFPTemplateJuvo2Config(BLog& log, DeviceInfo& device) : XFPTemplateFrameBase(log, device)
{
    m_templateType = "Juvo2 Template";
    using T = XFPTemplateFrameBase;
    using J = XFPTemplateJuvo2Config;
    ClearCommands();
    SetCommand(0x02, static_cast<CommandHandler>(&J::WriteStoreCompress));
    SetCommand(0x0E, &T::CreateClearAll);
    SetCommand(0x22, &T::CreateWriteControlRegister0);
    SetCommand(0x30, &T::CreateBypass);
    SetCommand(0x3B, &T::CreateResetCRC);
    SetCommand(0x46, &T::CreateResetAddress);
    SetCommand(0x5E, &T::CreateProgramDone);
    SetCommand(0x72, static_cast<CommandHandler>(&J::WritePCSFrame));
    SetCommand(0x73, &T::CreateProgramSecurity);
    SetCommand(0x82, &T::CreateWriteIncrement);
    SetCommand(0xB8, &T::CreateWriteIncrement);
    SetCommand(0xA2, &T::CreateSEDCRC);
    SetCommand(0xB2, static_cast<CommandHandler>(&J::WriteEBRFrame));
    SetCommand(0xBD, &T::CreatePreamble);
    SetCommand(0xC2, &T::CreateWriteUsercode);
    SetCommand(0xE2, &T::CreateVerifyID);
    SetCommand(0xF6, static_cast<CommandHandler>(&J::WriteEBRAddressFrame));
    SetCommand(0xFF, &T::CreateNOOP);
}

void XFPTemplateJuvo2Config::Clear()
{
    XFPTemplateFrameBase::Clear();
    m_codeMap.clear();
    m_decodeMap.clear();
    m_compressionCodes.clear();
    m_compressedBody.clear();
    m_frameLengths.clear();
    m_storeCompress = false;
    m_compressedData = false;
}

bool XFPTemplateJuvo2Config::IsCompressed(const XFPBitstreamModel& model) const
{
    return model.GetComponent("Store Compress Frame", "Compression Codes", true) != nullptr;
}

// ----------------------------------------------------------------- parser

bool XFPTemplateJuvo2Config::CreateNOOP(unsigned char command, XFPBitstreamModel& model)
{
    if (!m_preambleFound || m_programDone)
        return CreateDummy(command, model);
    if (SkipFuseDataFiller(command, model))
        return true;
    if (!m_verifyIDSeen)
        return CreateVerifyID(command, model);
    if (!m_securitySeen)
        return CreateProgramSecurity(command, model);
    if (!m_sedSeen)
        return CreateSEDCRC(command, model);
    AddNoopByte(command, model);
    return true;
}

// Fuse data pads the command stream with 0xFF bytes so that the block RAM
// frames start on a whole row; and the verify-ID and security frames of the
// file are not in it, so a short run of 0xFF in front of another command is
// no SED frame either. Such bytes are no frame of the bitstream: the padding
// is dropped (so the model gives the same fuse data again), a short run
// becomes no-operation bytes.
bool XFPTemplateJuvo2Config::SkipFuseDataFiller(unsigned char command, XFPBitstreamModel& model)
{
    if (m_fuseStream == nullptr || m_readFromBuffer || m_fuseStream->Position() == 0)
        return false;
    const std::size_t at = m_fuseStream->Position() - 1;
    if (m_ebrStart > at && m_ebrStart - at < kRowBytes
        && m_fuseStream->RunOfFF(at, m_ebrStart) == m_ebrStart - at
        && (m_sedSeen || m_ebrStart - at < kNoopSEDFrameBytes)) {
        m_fuseStream->SkipTo(m_ebrStart);
        return true;
    }
    if (!m_sedSeen && m_fuseStream->RunOfFF(at, at + kNoopSEDFrameBytes) < kNoopSEDFrameBytes) {
        AddNoopByte(command, model);
        return true;
    }
    return false;
}

bool XFPTemplateJuvo2Config::CreateJuvo2DataFrameCommandInfo(XFPFrameModel& frame, bool& crcPresent, bool& singleCrc)
{
    m_dataCount = 0;
    XFPFrameComponentModel* info = frame.CreateComponent("CommandInfo");
    if (!ReadBytes(*info, 3))
        return false;
    const std::vector<unsigned char>& d = info->GetData();
    crcPresent = (d[0] & 0x80) != 0;
    singleCrc = (d[0] & 0x40) != 0;
    m_dataCount = (d[1] << 8) | d[2];
    return true;
}

bool XFPTemplateJuvo2Config::CheckCompressedCRC(XFPFrameModel& frame, std::size_t& cursor)
{
    const unsigned short computed = m_crcCalculator.GetCRC(true);
    XFPFrameComponentModel* crc = frame.CreateComponent("CRC");
    crc->AddData(static_cast<unsigned char>(computed >> 8));
    crc->AddData(static_cast<unsigned char>(computed & 0xFF));
    const unsigned short stored = static_cast<unsigned short>((m_compressedBody[cursor] << 8) | m_compressedBody[cursor + 1]);
    cursor += 2;
    m_crcCalculator.Reset();
    if (!m_crcRecalculation && stored != computed) {
        Log(xfp::Format("CRC error at %s %d:\n", frame.GetFrameName(), frame.GetFrameIndex())
            + xfp::Format("Expected:     0x%.4X\n", stored) + xfp::Format("Calculated:   0x%.4X\n", computed));
        return false;
    }
    return true;
}

bool XFPTemplateJuvo2Config::CreateWriteIncrement(unsigned char /*command*/, XFPBitstreamModel& model)
{
    XFPFrameModel* head = model.CreateFrame("Write Increment Frame");
    head->SetCRCFactory(&m_crcCalculator);
    head->CreateComponent("Command")->AddData(m_compressedData ? 0xB8 : 0x82);
    bool crcPresent = false;
    bool singleCrc = false;
    if (!CreateJuvo2DataFrameCommandInfo(*head, crcPresent, singleCrc))
        return false;
    if (m_compressedData) {
        if (!CreateCompressBitstreamBody(singleCrc, crcPresent) || m_frameLengths.empty() || m_buffer.empty())
            return false;
        std::size_t cursor = 0;
        for (int length : m_frameLengths) {
            XFPFrameModel* frame = model.CreateFrame("Data Frame");
            frame->SetCRCFactory(&m_crcCalculator);
            XFPFrameComponentModel* data = frame->CreateComponent("Data");
            for (int k = 0; k < length; ++k)
                data->AddData(m_compressedBody[cursor++]);
            data->SetSVFPlusTag("FuseArray_TDI", true);
            if (crcPresent && !singleCrc && !CheckCompressedCRC(*frame, cursor))
                return false;
        }
        m_readFromBuffer = true;
        m_readIndex = 0;
    } else {
        const int rowBytes = RowBytes();
        for (int i = 0; i < m_dataCount; ++i) {
            XFPFrameModel* frame = model.CreateFrame("Data Frame");
            frame->SetCRCFactory(&m_crcCalculator);
            XFPFrameComponentModel* data = frame->CreateComponent("Data");
            if (!ReadBytes(*data, rowBytes))
                return false;
            if (crcPresent && !singleCrc && !CreateCRC(*frame))
                return false;
            data->SetSVFPlusTag("FuseArray_TDI", true);
        }
    }
    if (crcPresent && singleCrc)
        return CreateCRC(*model.CreateFrame("Write CRC Frame"));
    return true;
}

bool XFPTemplateJuvo2Config::CreateCompressBitstreamBody(bool singleCrc, bool crcPresent)
{
    std::vector<unsigned char> rest;
    unsigned char b = 0;
    while (ReadNextByte(b))
        rest.push_back(b);
    m_compressedBody.clear();
    m_frameLengths.clear();
    const std::size_t bits = rest.size() * 8;
    auto bit = [&rest](std::size_t i) { return (rest[i / 8] >> (7 - i % 8)) & 1; };
    const int symbols = (RowBytes() + 7) / 8 * 8;
    std::size_t pos = 0;
    for (int f = 0; f < m_dataCount; ++f) {
        const std::size_t start = pos;
        for (int s = 0; s < symbols; ++s) {
            if (pos >= bits)
                break;
            if (bit(pos) == 0)
                pos += 1;
            else if (pos + 1 < bits && bit(pos + 1) == 1)
                pos += 10;
            else
                pos += 6;
        }
        pos = (pos + 7) / 8 * 8;
        if (pos > bits) {
            Log("Invalid compressed data.\n");
            return false;
        }
        m_frameLengths.push_back(static_cast<int>((pos - start) / 8));
        // Each frame's CRC follows it only when every frame has one.
        if (crcPresent && !singleCrc)
            pos += 16;
        if (pos > bits) {
            Log("Invalid compressed data.\n");
            return false;
        }
    }
    m_compressedBody.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(pos / 8));
    m_buffer.assign(rest.begin() + static_cast<std::ptrdiff_t>(pos / 8), rest.end());
    m_readIndex = 0;
    return true;
}

bool XFPTemplateJuvo2Config::WriteEBRAddressFrame(unsigned char command, XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Write EBR Address Frame");
    frame->SetCRCFactory(&m_crcCalculator);
    frame->CreateComponent("Command")->AddData(command);
    bool crc = false;
    if (!CreateCommandInfo(*frame, crc) || !ReadBytes(*frame->CreateComponent("Data"), 4))
        return false;
    return !crc || CreateCRC(*frame);
}

bool XFPTemplateJuvo2Config::WriteEBRFrame(unsigned char command, XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Write EBR Frame");
    frame->SetCRCFactory(&m_crcCalculator);
    frame->CreateComponent("Command")->AddData(command);
    m_dataCount = 0;
    bool crc = false;
    bool single = false;
    if (!CreateJuvo2DataFrameCommandInfo(*frame, crc, single))
        return false;
    XFPFrameComponentModel* data = frame->CreateComponent("Data");
    data->SetSVFPlusTag("EFuseArray_TDI", true);
    if (!ReadBytes(*data, 9L * (m_dataCount & 0xFFFFFF)))
        return false;
    return !crc || CreateCRC(*frame);
}

bool XFPTemplateJuvo2Config::WritePCSFrame(unsigned char command, XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Write PCS Frame");
    frame->SetCRCFactory(&m_crcCalculator);
    m_dataCount = 0;
    frame->CreateComponent("Command")->AddData(command);
    bool crc = false;
    bool single = false;
    if (!CreateJuvo2DataFrameCommandInfo(*frame, crc, single))
        return false;
    // The count is the low byte, unsigned.
    if (!ReadBytes(*frame->CreateComponent("Data"), m_dataCount & 0xFF))
        return false;
    return !crc || CreateCRC(*frame);
}

bool XFPTemplateJuvo2Config::WriteStoreCompress(unsigned char command, XFPBitstreamModel& model)
{
    XFPFrameModel* frame = model.CreateFrame("Store Compress Frame");
    frame->SetCRCFactory(&m_crcCalculator);
    frame->CreateComponent("Command")->AddData(command);
    bool crc = false;
    if (!CreateCommandInfo(*frame, crc) || !ReadBytes(*frame->CreateComponent("Compression Codes"), 8))
        return false;
    if (crc && !CreateCRC(*frame))
        return false;
    m_storeCompress = true;
    m_compressedData = true;
    return true;
}

// -------------------------------------------------------- fuse-data build

XFPFrameModel* XFPTemplateJuvo2Config::StoreCompressPlace(XFPBitstreamModel& model)
{
    for (const auto& f : model.GetFrameModel()) {
        if (xfp::EqualsNoCase(f->FrameName(), "Reset Address Frame"))
            break;
        if (xfp::EqualsNoCase(f->FrameName(), "Control Register 0 Frame"))
            return f.get();
    }
    if (XFPFrameModel* security = model.GetFrame("Program Security Frame"))
        return security;
    return model.GetFrame("Reset Address Frame");
}

int XFPTemplateJuvo2Config::BuildModel(XFPBitstreamModel& model, SvpData& data)
{
    BeginFuseDataBuild(model, data);
    std::vector<unsigned char> stream;
    for (const char* name : {"FuseArray_TDI", "EFuseArray_TDI"}) {
        SVFDataField* field = data.GetDataField(name);
        if (field == nullptr) {
            MissingField(name);
            return -1;
        }
        for (int row = 1; row <= field->GetRowCount(); ++row) {
            const std::vector<unsigned char> bytes = xfp::ReversedRow(*field->GetRow(row));
            stream.insert(stream.end(), bytes.begin(), bytes.end());
        }
        field->ResetRowPointer();
    }
    // The block RAM location the conversion put into the fuse data: where
    // the padding in front of those frames ends.
    const int ebrBit = data.GetEBRLoc();
    m_ebrStart = ebrBit > 0 && static_cast<std::size_t>(ebrBit) / 8 < stream.size() ? static_cast<std::size_t>(ebrBit) / 8
                                                                                    : 0;
    FuseStream source(std::move(stream));
    xfp::ScopedByteSource attach(*this, source);
    m_fuseStream = &source;
    m_verifyIDSeen = true;
    m_securitySeen = true;
    unsigned char b = 0;
    bool parsed = true;
    while (parsed && !m_programDone && ReadNextByte(b))
        parsed = ProcessCommand(b, model);
    m_fuseStream = nullptr;
    m_ebrStart = 0;
    if (!parsed)
        return -1;
    if (model.GetFrame("Verify ID Frame") == nullptr) {
        if (!CreateVerifyIDFrameFromSVFPlus(model))
            return -1;
        // The verify-ID frame goes where the Store Compress frame stands, or
        // would stand.
        XFPFrameModel* place = model.GetFrame("Store Compress Frame");
        if (place == nullptr)
            place = StoreCompressPlace(model);
        XFPFrameModel* verify = model.GetFrame("Verify ID Frame");
        if (model.MoveFrame(verify, place, false) < 0) {
            Log("Failed to relocate Verify ID Frame in front of Store Compress Frame.\n");
            return -1;
        }
    }
    return CreateEndFrameFromSVFPlus(model) ? 0 : -1;
}

// ------------------------------------------------------------ frequency

namespace {

int LastSixBits(const XFPFrameComponentModel& reg)
{
    const int first = reg.GetBitSize() - 6;
    int v = 0;
    for (int k = 0; k < 6; ++k)
        v = (v << 1) | (reg.IsBitSet(first + k) ? 1 : 0);
    return v;
}

} // namespace

int XFPTemplateJuvo2Config::SetBitstreamFrequency(XFPBitstreamModel& model, const char* frequency, bool recalcCRC)
{
    if (frequency == nullptr)
        return -1;
    std::vector<XFPFrameComponentModel*> registers;
    for (const auto& f : model.GetFrameModel()) {
        if (f->FrameName() != "Control Register 0 Frame")
            continue;
        XFPFrameComponentModel* reg = f->GetComponent("Control Register 0", false);
        if (reg == nullptr) {
            Log("Failed to locate Control Register 0 frame.\n");
            return -1;
        }
        registers.push_back(reg);
    }
    if (!registers.empty()) {
        const auto& list = m_device->GetlistControlRegZero();
        if (list.empty()) {
            Log(std::string("The device family ") + m_device->GetFamily() + " does not support frequencies.\n");
            return -1;
        }
        const CControlRegZero* entry = nullptr;
        for (const CControlRegZero& e : list) {
            if (xfp::EqualsNoCase(e.GetFrequency(), frequency)) {
                entry = &e;
                break;
            }
        }
        if (entry == nullptr) {
            std::string names;
            for (const CControlRegZero& e : list)
                names += (names.empty() ? "" : ", ") + e.GetFrequency();
            Log(std::string(frequency) + " is an unsupported frequency.  Supported frequencies are:\n\t\t\t" + names + "\n");
            return -1;
        }
        const int value = xfp::CodeValue(entry->GetMasterClockFrequency()) & 0x3F;
        for (XFPFrameComponentModel* reg : registers) {
            const int first = reg->GetBitSize() - 6;
            for (int k = 0; k < 6; ++k)
                reg->SetBit(first + k, ((value >> (5 - k)) & 1) != 0);
        }
    }
    return (recalcCRC && AutoCalculateCRC(model) < 0) ? -1 : 0;
}

void XFPTemplateJuvo2Config::GetFrequency(const XFPBitstreamModel& model, std::string& out) const
{
    out = "2.1 MHz";
    const XFPFrameComponentModel* reg = xfp::ControlRegister0(model);
    if (reg == nullptr || reg->GetBitSize() < 6)
        return;
    const int value = LastSixBits(*reg);
    for (const CControlRegZero& e : m_device->GetlistControlRegZero()) {
        if ((xfp::CodeValue(e.GetMasterClockFrequency()) & 0x3F) == value) {
            out = e.GetFrequency();
            return;
        }
    }
}

// ------------------------------------------------------------ compression

void XFPTemplateJuvo2Config::BuildCodeMap(int* histogram)
{
    m_codeMap.clear();
    m_decodeMap.clear();
    m_compressionCodes.clear();
    struct Slot {
        int count = 0;
        unsigned char value = 0x01;
    };
    Slot slots[8];
    for (int v = 1; v < 256; ++v) {
        if (IsSingleBit(v))
            continue;
        const int c = histogram[v];
        if (c <= slots[7].count)
            continue;
        int at = 0;
        while (slots[at].count >= c)
            ++at;
        for (int k = 7; k > at; --k)
            slots[k] = slots[k - 1];
        slots[at] = {c, static_cast<unsigned char>(v)};
    }
    for (int i = 0; i < 8; ++i) {
        m_codeMap.emplace(kSingleBits[i], static_cast<unsigned char>(i));
        m_decodeMap.emplace(static_cast<unsigned char>(i), kSingleBits[i]);
    }
    for (int i = 0; i < 8; ++i) {
        m_codeMap.emplace(slots[i].value, static_cast<unsigned char>(8 + i));
        m_decodeMap.emplace(static_cast<unsigned char>(8 + i), slots[i].value);
        m_compressionCodes.push_back(slots[i].value);
    }
}

int XFPTemplateJuvo2Config::BuildDeCodeMap(XFPBitstreamModel& model)
{
    m_decodeMap.clear();
    XFPFrameModel* frame = model.GetFrame("Store Compress Frame");
    if (frame == nullptr) {
        Log("Bitstream missing eStoreCompressFrame.\n");
        return -1;
    }
    const XFPFrameComponentModel* codes = frame->GetComponent("Compression Codes", false);
    for (int i = 0; i < 8; ++i) {
        m_decodeMap.emplace(static_cast<unsigned char>(i), kSingleBits[i]);
        m_decodeMap.emplace(static_cast<unsigned char>(8 + i), codes != nullptr ? codes->GetByte(7 - i) : 0x01);
    }
    return 0;
}

bool XFPTemplateJuvo2Config::CreateStoreCompress(eCompress request, XFPBitstreamModel& model, bool)
{
    if (request == eCompressLeave)
        return false;
    XFPFrameModel* anchor = StoreCompressPlace(model);
    XFPFrameModel* frame = model.GetFrame("Store Compress Frame");
    if (request == eCompressOn) {
        if (frame == nullptr) {
            frame = model.CreateFrame("Store Compress Frame");
            frame->SetCRCFactory(&m_crcCalculator);
        }
        frame->GetComponent("Command", true)->SetDataBytes({0x02});
        frame->GetComponent("CommandInfo", true)->SetDataBytes({0x00, 0x00, 0x00});
        std::vector<unsigned char> codes(m_compressionCodes.rbegin(), m_compressionCodes.rend());
        codes.resize(8, 0x01);
        frame->GetComponent("Compression Codes", true)->SetDataBytes(codes);
    } else {
        if (frame == nullptr) {
            Log("Bitstream missing eStoreCompressFrame.\n");
            return false;
        }
        frame->SetNOOP();
    }
    if (anchor != nullptr && anchor != frame && model.MoveFrame(frame, anchor, false) < 0) {
        Log(std::string("Failed to relocate Store Compress Frame in front of ") + anchor->GetFrameName() + ".\n");
        return false;
    }
    m_storeCompress = true;
    m_compressedData = true;
    return true;
}

int XFPTemplateJuvo2Config::Compress(eCompress request, XFPBitstreamModel& model, bool recalcCRC)
{
    if (request == eCompressLeave)
        return 0;
    const bool compress = request == eCompressOn;
    if (IsCompressed(model) == compress) {
        Log(compress ? "Bitstream is already compressed.\n" : "Bitstream is already uncompressed.\n");
        return 0;
    }
    xfp::FrameSnapshot snapshot(model);
    const float before = static_cast<float>(model.GetSize()) * 8.0f;
    if (compress) {
        int histogram[256] = {};
        ForEachDataRow(model, [&histogram](XFPFrameComponentModel& data) {
            for (unsigned char b : data.GetData())
                ++histogram[b];
            return true;
        });
        BuildCodeMap(histogram);
        if (!CreateStoreCompress(eCompressOn, model, recalcCRC)) {
            Log("Failed to write store Compress frame.\n");
            snapshot.Restore();
            return -1;
        }
    } else {
        if (BuildDeCodeMap(model) < 0)
            return -1;
        XFPFrameModel* frame = model.GetFrame("Store Compress Frame");
        if (model.DeleteFrame(frame, false) != 0) {
            Log("Failed to delete store Compress frame.\n");
            snapshot.Restore();
            return -1;
        }
        delete frame;
    }
    const int bits = m_device->GetBitstreamColWidth();
    int rc = 0;
    ForEachDataRow(model, [&](XFPFrameComponentModel& data) {
        if (compress)
            data.CompressJuvo2(m_codeMap, m_decodeMap);
        else
            rc = data.DecompressJuvo2(m_decodeMap, bits);
        return rc == 0;
    });
    if (rc < 0) {
        Log("Invalid compressed Data.\n");
        snapshot.Restore();
        return rc;
    }
    return FinishCompression(model, snapshot, compress, before, recalcCRC);
}
