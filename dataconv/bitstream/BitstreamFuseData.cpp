#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/BObject.h"
#include "base/Blanks.h"
#include "bitstream/XFPBitstreamModel.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/bitstream/BitstreamSupport.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedTextReader.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

// The bytes of a bitstream in shift order into rows of W bits: each row's
// first byte goes to its last byte, bit-reversed, and so on down; a new row
// starts filled with 0xFF when the last one is full and another byte comes.
class RowSink {
public:
    RowSink(SVFDataField& field, std::uint64_t width)
        : m_field(field), m_width(width), m_bytes(static_cast<std::size_t>((width + 7) / 8))
    {
    }
    bool NewRow()
    {
        // A device without a row width gives no rows to fill.
        if (m_bytes == 0)
            return false;
        m_row = m_field.AddRow(static_cast<int>(m_width));
        if (!m_row)
            return false;
        for (std::size_t i = 0; i < m_bytes; ++i)
            if (m_row->WriteData(static_cast<unsigned char>(0xFF)) != 1)
                return false;
        m_filled = 0;
        return true;
    }
    bool Add(unsigned char b)
    {
        if ((!m_row || m_filled == m_bytes) && !NewRow())
            return false;
        m_row->WriteData(static_cast<int>(m_bytes - 1 - m_filled), BObject::Flip(b));
        ++m_filled;
        return true;
    }

private:
    SVFDataField& m_field;
    std::uint64_t m_width;
    std::size_t m_bytes;
    BByteBuffer* m_row = nullptr;
    std::size_t m_filled = 0;
};

// The bytes of a text bitstream: a 0xFF for every character of a header
// line, then its bit characters eight to a byte ('1' a one, any other a
// zero), bits left over dropped. `firstLine` runs at the first line read.
// 0; 1 when there was no line at all; -3 when out refuses a byte.
template <class FirstLine, class Out>
int WalkTextBitstream(JedTextReader& in, FirstLine&& firstLine, Out&& out)
{
    bool anyLine = false;
    bool bits = false;
    unsigned acc = 0;
    int count = 0;
    auto bit = [&](char c) {
        acc = acc << 1 | (c == '1' ? 1u : 0u);
        if (++count < 8)
            return true;
        count = 0;
        const bool ok = out(static_cast<unsigned char>(acc));
        acc = 0;
        return ok;
    };
    for (;;) {
        if (in.NextToken(bits ? " \t" : "") != 0)
            break;
        std::string_view text = in.Token();
        if (!bits) {
            if (!anyLine) {
                anyLine = true;
                if (!firstLine())
                    return kBitNoMemory;
            }
            text = bkit::Trim(text);
            if (text.empty())
                continue;
            if (text[0] != '0' && text[0] != '1') {
                for (char c : text) {
                    if (c == '\xFF')
                        break;
                    if (c != ' ' && c != '\t' && !out(0xFF))
                        return kBitNoMemory;
                }
                continue;
            }
            bits = true;
        }
        for (char c : text) {
            // A 0xFF ends the word and goes back to reading lines.
            if (c == '\xFF') {
                bits = false;
                break;
            }
            if (c != ' ' && c != '\t' && !bit(c))
                return kBitNoMemory;
        }
    }
    return anyLine ? kBitOk : 1;
}

// The bytes of a binary bitstream, its header blanked: the first byte and
// every byte up to the next 0xFF become 0xFF.
template <class Out>
int WalkBinaryBitstream(JedTextReader& in, Out&& out)
{
    bool first = true;
    bool header = true;
    for (;;) {
        const unsigned char b = in.NextByte();
        if (in.Eof())
            return kBitOk;
        if (first || (header && b != 0xFF)) {
            first = false;
            if (!out(0xFF))
                return kBitNoMemory;
            continue;
        }
        header = false;
        if (!out(b))
            return kBitNoMemory;
    }
}

bool StartsWith(const char* text, const char* prefix)
{
    return text && std::string_view(text).substr(0, std::string_view(prefix).size()) == prefix;
}

bool IsRovip2Name(const char* family)
{
    static const char* const kNames[] = {"BrenvokRovip2",     "BrenvokRovik2",      "BrenvokRovip2M",
                                         "BrenvokRovip2_ENG", "BrenvokRovip2M_ENG", "BrenvokRovik2M",
                                         "BrenvokRovip2S",    "BrenvokRovip2MS",    "BrenvokRovik2S",
                                         "BrenvokRovik2MS",   "BrenvokRovip2S_ENG", "BrenvokRovip2MS_ENG"};
    for (const char* n : kNames)
        if (family && std::string_view(family) == n)
            return true;
    return false;
}

// A row of `width` bits holding the 32-bit value, most significant byte
// first from row byte 0 (further bytes 0).
bool AddValueRow(SvpData& data, const char* name, std::uint64_t width, std::uint32_t value)
{
    SVFDataField* field = jedcodec::AddField(data, name);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>((width + 7) / 8), 0);
    for (std::size_t b = 0; b < bytes.size() && b < 4; ++b)
        bytes[b] = static_cast<std::uint8_t>(value >> (24 - 8 * b));
    return field && jedcodec::AppendRowBytes(*field, width, bytes);
}

// The encrypted bitstream's preamble, in its one row, is not sent again.
void BlankEncryptedPreamble(SvpData& data)
{
    SVFDataField* fuses = data.GetDataField("FuseArray_TDI");
    BByteBuffer* row = fuses && fuses->GetRowCount() == 1 ? fuses->GetRow(1) : nullptr;
    if (!row)
        return;
    bool sync = false;
    for (int i = static_cast<int>(row->GetTotalSize()) - 1; i >= 0; --i) {
        const unsigned char b = row->ReadData(i);
        if (!sync && b == BObject::Flip(0xBA)) {
            row->WriteData(i, static_cast<unsigned char>(0xFF));
            sync = true;
        } else if (sync && b == BObject::Flip(0xB3)) {
            row->WriteData(i, static_cast<unsigned char>(0xFF));
            return;
        }
    }
}

// The USERCODE (from the bitstream model of the file) and the ID.
int AddUsercodeAndId(const char* path, DeviceInfo& device, SvpData& data)
{
    device.RestoreDeviceBackupValue();
    const std::uint64_t ues = device.GetPhysicalUESLength();
    if (ues == 0)
        return kBitOk;
    int result = kBitOk;
    if (StartsWith(device.GetFamily(), "NARV")) {
        const std::uint32_t id = device.GetjtagDeviceID();
        if (!AddValueRow(data, "Usercode_TDI", ues, (id & 0xFFFFFF00u) | 0x01u))
            return kBitNoMemory;
    } else {
        XFPBitstreamModel model;
        const int built = bitconv::BuildConfigModel(model, device, path);
        if (built < 0) {
            result = built;
            if (!AddValueRow(data, "Usercode_TDI", ues, 0))
                return kBitNoMemory;
        } else {
            data.SetComment(model.GetComment());
            const XFPFrameComponentModel* usercode = model.GetComponent("Usercode Frame", "Usercode", false);
            if (usercode) {
                // The component's first bit becomes row bit 0.
                const std::vector<unsigned char>& bytes = usercode->GetData();
                std::vector<std::uint8_t> row(static_cast<std::size_t>((ues + 7) / 8), 0);
                for (std::size_t k = 0; k < bytes.size() && k < row.size(); ++k)
                    row[row.size() - 1 - k] = BObject::Flip(bytes[k]);
                SVFDataField* field = jedcodec::AddField(data, "Usercode_TDI");
                if (!field || !jedcodec::AppendRowBytes(*field, ues, row))
                    return kBitNoMemory;
            } else if (model.IsEncrypted()) {
                if (IsRovip2Name(device.GetFamily()))
                    BlankEncryptedPreamble(data);
                const std::string comment = model.GetComment();
                const std::string value = comment.find("Config Mode:") != std::string::npos
                                              ? bitconv::HeaderEntry(comment, "Usercode:")
                                              : std::string();
                if (!value.empty() &&
                    !AddValueRow(data, "Usercode_TDI", ues,
                                 static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 16))))
                    return kBitNoMemory;
            } else if (!AddValueRow(data, "Usercode_TDI", ues, 0)) {
                return kBitNoMemory;
            }
        }
    }
    SVFDataField* id = jedcodec::AddField(data, "ID");
    if (!id || !jedcodec::AddJtagIdBytes(*id, device))
        return kBitNoMemory;
    return result;
}

std::uint64_t RowWidth(const DeviceInfo& device)
{
    return device.GetAddressLength() == 1 ? device.GetFuseNumber() : device.GetDataLength();
}

int ReadText(const char* path, DeviceInfo* device, SvpData* data)
{
    if (!device || !data)
        return kBitNoArgument;
    JedTextReader in;
    if (!path || !in.Open(path))
        return kBitNoFile;
    SVFDataField* fuses = nullptr;
    std::unique_ptr<RowSink> sink;
    const std::uint64_t width = RowWidth(*device);
    const int r = WalkTextBitstream(
        in,
        [&] {
            fuses = jedcodec::AddField(*data, "FuseArray_TDI");
            if (!fuses)
                return false;
            sink = std::make_unique<RowSink>(*fuses, width);
            return sink->NewRow();
        },
        [&](unsigned char b) { return sink->Add(b); });
    if (r == 1)
        return kBitNoFile;
    if (r < 0)
        return r;
    return AddUsercodeAndId(path, *device, *data);
}

int ReadBinary(const char* path, DeviceInfo* device, SvpData* data)
{
    if (!device || !data)
        return kBitNoArgument;
    JedTextReader in;
    if (!path || !in.Open(path))
        return kBitNoFile;
    SVFDataField* fuses = jedcodec::AddField(*data, "FuseArray_TDI");
    if (!fuses)
        return kBitNoMemory;
    RowSink sink(*fuses, RowWidth(*device));
    if (!sink.NewRow())
        return kBitNoMemory;
    if (const int r = WalkBinaryBitstream(in, [&](unsigned char b) { return sink.Add(b); }); r < 0)
        return r;
    return AddUsercodeAndId(path, *device, *data);
}

// The data CRC of the array read, when the reading succeeded.
int WithDataCrc(int result, SvpData* data, std::string& dataCrc)
{
    if (result < 0)
        return result;
    if (SVFDataField* fuses = data->GetDataField("FuseArray_TDI")) {
        fuses->ResetRowPointer();
        std::string text;
        GetDataCRC("array", fuses, nullptr, nullptr, true, text);
        if (!text.empty())
            dataCrc = text;
    }
    return result;
}

// A bitstream whose rows cannot all be held ends the read with the
// out-of-memory code, whatever part of the read ran out.
template <class Read>
int HeldInMemory(Read&& read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return kBitNoMemory;
    }
}

} // namespace

int RBT2SVFPlus(const char* path, DeviceInfo* device, int, SvpData* data, const char*, const char*, const char*)
{
    return HeldInMemory([&] { return ReadText(path, device, data); });
}

int RBT2SVFPlus(const char* path, DeviceInfo* device, int, SvpData* data, const char*, const char*, const char*,
                std::string& dataCrc)
{
    if (!data)
        return kBitNoMemory;
    return HeldInMemory([&] { return WithDataCrc(ReadText(path, device, data), data, dataCrc); });
}

int BIT2SVFPlus(const char* path, DeviceInfo* device, int, SvpData* data, const char*, const char*, const char*)
{
    return HeldInMemory([&] { return ReadBinary(path, device, data); });
}

int BIT2SVFPlus(const char* path, DeviceInfo* device, int, SvpData* data, const char*, const char*, const char*,
                std::string& dataCrc)
{
    if (!data)
        return kBitNoMemory;
    return HeldInMemory([&] { return WithDataCrc(ReadBinary(path, device, data), data, dataCrc); });
}

int RBTCheck(const char* path, unsigned long& bits)
{
    JedTextReader in;
    if (!path || !in.Open(path))
        return kBitNoFile;
    unsigned long bytes = 0;
    WalkTextBitstream(
        in, [] { return true; },
        [&](unsigned char) {
            ++bytes;
            return true;
        });
    bits = bytes * 8;
    return 1;
}

int RBTCheck(const char* path, DeviceInfo* device, unsigned long& bits)
{
    return device ? RBTCheck(path, bits) : kBitNoArgument;
}

int BITCheck(const char* path, unsigned long& bits)
{
    JedTextReader in;
    if (!path || !in.Open(path))
        return kBitNoFile;
    unsigned long bytes = 0;
    for (in.NextByte(); !in.Eof(); in.NextByte())
        ++bytes;
    if (bytes != 0)
        bits = bytes * 8;
    return kBitOk;
}

int BITCheck(const char* path, DeviceInfo* device, unsigned long& bits)
{
    return device ? BITCheck(path, bits) : kBitNoArgument;
}
