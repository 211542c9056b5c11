/*
 * Renders single registers of the fuse data as hexadecimal text. The plain registers go through
 * PrintRow, which copies the field's first row digit by digit. The user code needs more:
 * SVFPlus2USERCODE drops the masked bits of the physical row and lets SignatureDigits fill the
 * text from the right, and SVFPlus2DISPLAYUSERCODE shortens that result. The caller's text is
 * assigned only on success.
 */
#include <string>
#include <vector>

#include "base/BString.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

constexpr int kFailed = -1;
constexpr int kWritten = 1;

int PrintRow(SvpData* data, const char* name, std::string& text)
{
    SVFDataField* field = data ? data->GetDataField(name) : nullptr;
    // Rows are numbered from 1.
    BByteBuffer* row = field ? field->GetRow(1) : nullptr;
    if (!row)
        return kFailed;
    std::string out;
    const unsigned n = row->GetTotalSize();
    for (unsigned i = 0; i < n; ++i) {
        const unsigned char b = row->ReadData(static_cast<int>(i));
        // High digit first, in row order and without a "0x": bytes 0x01 and 0x23 give "0123".
        out += util_Hex2HexAnsi(static_cast<unsigned char>(b >> 4));
        out += util_Hex2HexAnsi(static_cast<unsigned char>(b & 0xF));
    }
    text = out;
    return kWritten;
}

// The logical signature from the physical row: the bits the mask leaves free.
class SignatureDigits {
public:
    // Positions that never receive a byte keep their "0", so the text has its full length even
    // when few free bits are found.
    explicit SignatureDigits(std::size_t bytes) : m_digits(bytes * 2, '0'), m_free(bytes) {}
    // Writes the next output byte from the right; false when the text is full.
    bool Put(unsigned byte)
    {
        if (m_free == 0)
            return false;
        --m_free;
        m_digits[m_free * 2] = util_Hex2HexAnsi(static_cast<unsigned char>(byte >> 4 & 0xF));
        m_digits[m_free * 2 + 1] = util_Hex2HexAnsi(static_cast<unsigned char>(byte & 0xF));
        return true;
    }
    std::string Text() const { return "0x" + m_digits; }

private:
    std::string m_digits;
    std::size_t m_free;
};

} // namespace

int SVFPlus2ID(SvpData* data, std::string& text)
{
    return PrintRow(data, "ID", text);
}

int SVFPlus2DONEBit(SvpData* data, std::string& text)
{
    return PrintRow(data, "DONE_BIT", text);
}

int SVFPlus2STATUSBit(SvpData* data, std::string& text)
{
    return PrintRow(data, "STATUS_BIT", text);
}

int SVFPlus2CONFIGBit(SvpData* data, std::string& text)
{
    return PrintRow(data, "CONFIG_BIT", text);
}

int SVFPlus2CONTROL(SvpData* data, std::string& text, int registerOne)
{
    return PrintRow(data, registerOne ? "Control_Register_1_TDI" : "Control_Register_0_TDI", text);
}

int SVFPlus2USERCODE(DeviceInfo* device, int jtag, SvpData* data, std::string& text)
{
    // A missing device also leaves the field null, so the check on the row below covers it before
    // Classify dereferences the device.
    SVFDataField* field = data && device ? data->GetDataField("Usercode_TDI") : nullptr;
    BByteBuffer* row = field ? field->GetRow(1) : nullptr;
    if (!row)
        return kFailed;
    const jedcodec::DeviceGroups g = jedcodec::Classify(*device);
    // p is the number of bits in the physical row, n the number the text shows; they differ where
    // the mask takes bits away.
    std::uint64_t p = device->GetPhysicalUESLength();
    std::uint64_t n = jedcodec::LogicalUesLength(*device, jtag);
    if (g.fendro)
        p = n = 48;
    const std::size_t bytes = static_cast<std::size_t>((p + 7) / 8);
    std::vector<std::uint8_t> value(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        value[i] = row->ReadData(static_cast<int>(i));
    const std::vector<std::uint8_t> mask = jedcodec::SignatureMask(*device, jtag, p);
    // A set mask bit marks a position that does not belong to the signature.
    auto masked = [&](std::size_t byte, int bit) { return (mask[byte] >> bit) & 1; };
    SignatureDigits digits(static_cast<std::size_t>((n + 7) / 8));
    if (!g.pelmor && p != 32 && p != 16) {
        // The k-th free position, from the top of the first byte, is bit k of the number.
        unsigned out = 0;
        int count = 0;
        for (std::size_t pos = 0; pos < bytes * 8; ++pos) {
            const std::size_t byte = pos / 8;
            const int bit = 7 - static_cast<int>(pos % 8);
            if (masked(byte, bit))
                continue;
            // With nothing masked, a first byte of 0xC0 sets bits 0 and 1 of the number, so the
            // last two digits read "03".
            out |= static_cast<unsigned>((value[byte] >> bit) & 1) << count;
            if (++count == 8) {
                if (!digits.Put(out))
                    break;
                out = 0;
                count = 0;
            }
        }
    } else {
        // Here each physical byte makes one output byte. Going from the last to the first while
        // the text fills from the right keeps the row's byte order.
        for (std::size_t byte = bytes; byte-- > 0;) {
            unsigned out = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (!masked(byte, bit))
                    out = (out >> 1) | (static_cast<unsigned>((value[byte] >> bit) & 1) << 7);
            if (!digits.Put(out))
                break;
        }
    }
    text = digits.Text();
    return kWritten;
}

int SVFPlus2DISPLAYUSERCODE(DeviceInfo* device, int jtag, SvpData* data, std::string& text)
{
    std::string code;
    if (SVFPlus2USERCODE(device, jtag, data, code) != kWritten)
        return kFailed;
    const jedcodec::DeviceGroups g = jedcodec::Classify(*device);
    if (g.fendro && code.size() >= 14) {
        // The third and sixth byte are not the user's.
        code.erase(12, 2);
        code.erase(6, 2);
    }
    // 18 characters are the "0x" and the first 16 digits.
    if (g.v22 && code.size() > 18)
        code.resize(18);
    text = code;
    return kWritten;
}
