// The output forms of an embedded bitstream: binary, C source, Intel hex
// and the debug listing. Text forms end their lines with "\r\n".
#include <cstdio>
#include <ctime>
#include <strings.h>

#include "base/BString.h"
#include "bitstream/embedded/EmbeddedStream.h"
#include "bitstream/scripts/XfpCodec.h"
#include "platform/system/Clock.h"
#include "platform/filewriter/AtomicFile.h"

using namespace xfp;

namespace {

constexpr const char* kEol = "\r\n";

void AppendHex2(std::string& out, unsigned value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.push_back(kDigits[(value >> 4) & 0xF]);
    out.push_back(kDigits[value & 0xF]);
}


std::string LocalTimeStamp()
{
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    return base::AscTimeStamp(local);
}

constexpr const char* kLegend[] = {
    "\tCPU_COMMAND_COMMENT\t\t0x01",      "\tCPU_COMMAND_BYTE_DATA\t0x02",    "\tCPU_COMMAND_VERSION\t\t0x03",
    "\tCPU_COMMAND_END_BYTE\t0x04",       "\tCPU_COMMAND_SET_PIN\t\t0x05",    "\tCPU_COMMAND_CHECK_PIN\t0x06",
    "\tCPU_COMMAND_SEND_REGISTER\t0x07",  "\tCPU_COMMAND_CRC\t\t\t0x08",      "\tCPU_COMMAND_SET_CFG_REGISTER\t0x09",
    "\tCPU_COMMAND_READ_REGISTER\t0x0A",  "\tCPU_COMMAND_HIGH_SPEED_CLK 0x0B", "\tCPU_COMMAND_COMPRESSION 0x0C",
    "\tCPU_COMMAND_BIT_DATA 0x0D",        "\tCPU_COMMAND_VERIFY_REGISTER 0x0E", "\tCPU_PROG_PIN\t\t0x50",
    "\tCPU_INIT_PIN\t\t0x51",             "\tCPU_DONE_PIN\t\t0x52",           "\tCPU_CS_PIN\t\t\t0x53",
    "\tCPU_CS1_PIN\t\t\t0x54",            "\tCPU_WRITE_EN_PIN\t0x55",         "\tCPU_CCLK_PIN\t\t0x56",
    "\tCPU_D0_PIN\t\t\t0x57",             "\tCPU_D1_PIN\t\t\t0x58",           "\tCPU_D2_PIN\t\t\t0x59",
    "\tCPU_D3_PIN\t\t\t0x5A",             "\tCPU_D4_PIN\t\t\t0x5B",           "\tCPU_D5_PIN\t\t\t0x5C",
    "\tCPU_D6_PIN\t\t\t0x5D",             "\tCPU_D7_PIN\t\t\t0x5E",           "\tCPU_BUSY_PIN\t\t0x5F",
};

// The debug listing of a stream whose data blocks are uncompressed.
class DebugListing {
public:
    explicit DebugListing(const std::vector<unsigned char>& image) : m_image(image) {}

    std::string Run()
    {
        while (m_pos < m_image.size()) {
            const unsigned char opcode = m_image[m_pos++];
            if (!Command(opcode))
                break;
        }
        return m_out;
    }

private:
    void Mark()
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.6d  ", m_line++);
        m_out += text;
    }
    void Eol() { m_out += kEol; }
    bool Byte(unsigned& value)
    {
        if (m_pos >= m_image.size())
            return false;
        value = m_image[m_pos++];
        return true;
    }
    bool Number(long& value)
    {
        value = 0;
        for (int shift = 0; shift < 21; shift += 7) {
            unsigned b = 0;
            if (!Byte(b))
                return false;
            value |= static_cast<long>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return true;
        }
        return true;
    }
    bool NumberText(long& value, const char* format = "%ld ")
    {
        if (!Number(value))
            return false;
        char text[32];
        std::snprintf(text, sizeof text, format, value);
        m_out += text;
        return true;
    }
    // n bytes in hex, a break after every 80th (marked unless bare).
    bool HexBytes(long n, bool markBreaks)
    {
        for (long i = 0; i < n; ++i) {
            unsigned b = 0;
            if (!Byte(b))
                return false;
            AppendHex2(m_out, b);
            if ((i + 1) % 80 == 0) {
                Eol();
                if (markBreaks)
                    Mark();
            }
        }
        return true;
    }

    // The command's name on a line of its own, then a line mark.
    void Head(const char* name)
    {
        m_out += name;
        Eol();
        Mark();
    }
    bool EndLine()
    {
        Eol();
        Mark();
        return true;
    }
    bool HexOfBytes(int count)
    {
        for (int i = 0; i < count; ++i) {
            unsigned b = 0;
            if (!Byte(b))
                return false;
            AppendHex2(m_out, b);
        }
        return true;
    }

    bool Command(unsigned char opcode)
    {
        long n = 0;
        switch (opcode) {
        case CPU_COMMAND_COMMENT:
            m_out += "COMMAND_COMMENT: 0x01 ";
            if (!NumberText(n))
                return false;
            for (long i = 0; i < n; ++i) {
                unsigned c = 0;
                if (!Byte(c))
                    return false;
                m_out.push_back(static_cast<char>(c));
            }
            return EndLine();
        case CPU_COMMAND_BYTE_DATA:
            m_out += "COMMAND_BYTE_DATA: 0x02 ";
            return NumberText(n) && HexBytes(n, true) && EndLine();
        case CPU_COMMAND_VERSION:
            Head("COMMAND_VERSION: 0x03");
            return NumberText(n) && HexBytes(n, true) && EndLine();
        case CPU_COMMAND_END_BYTE:
            Head("COMMAND_END_BYTE: 0x04");
            return false;
        case CPU_COMMAND_SET_PIN:
            Head("COMMAND_SET_PIN: 0x05");
            return HexOfBytes(2) && EndLine();
        case CPU_COMMAND_CHECK_PIN:
            Head("COMMAND_CHECK_PIN: 0x06");
            if (!HexOfBytes(2) || !NumberText(n, " DELAY: %ld "))
                return false;
            if (m_pos < m_image.size() && m_image[m_pos] == 0x01) {
                ++m_pos;
                m_out += "milliseconds ";
            } else {
                m_out += "microseconds ";
            }
            return NumberText(n, "LOOP: %ld ") && EndLine();
        case CPU_COMMAND_SEND_REGISTER:
            Head("COMMAND_SEND_REGISTER: 0x07");
            return true;
        case CPU_COMMAND_CRC:
            if (m_line == 0)
                Mark();
            Head("COMMAND_CRC: 0x08");
            return HexOfBytes(2) && EndLine();
        case CPU_COMMAND_SET_CFG_REGISTER:
            Head("COMMAND_SET_CFG_REGISTER: 0x09");
            return NumberText(n) && HexOfBytes(1) && EndLine();
        case CPU_COMMAND_READ_REGISTER:
            Head("COMMAND_READ_REGISTER: 0x0A");
            return NumberText(n) && HexBytes(n, true) && EndLine();
        case CPU_COMMAND_HIGH_SPEED_CLK:
            Head("COMMAND_SET_HIGH_SPEED_CLK: 0x0B");
            return HexOfBytes(1) && NumberText(n) && EndLine();
        case CPU_COMMAND_BIT_DATA:
            m_out += "COMMAND_BIT_DATA: 0x0D ";
            if (!NumberText(n, "%ld"))
                return false;
            Eol();
            return HexBytes(n, false) && EndLine();
        case CPU_COMMAND_VERIFY_REGISTER: {
            Head("COMMAND_VERIFY_REGISTER: 0x0E");
            if (!NumberText(n) || !HexBytes(n, true))
                return false;
            Eol();
            char text[32];
            std::snprintf(text, sizeof text, "%.6d  MASK Data", m_line++);
            m_out += text;
            Eol();
            return HexBytes(n, true) && EndLine();
        }
        default:
            AppendHex2(m_out, opcode);
            return true;
        }
    }

    const std::vector<unsigned char>& m_image;
    std::size_t m_pos = 0;
    int m_line = 0;
    std::string m_out;
};

bool WriteText(const std::string& fileName, const std::string& text, std::string& error)
{
    platform::AtomicFile file;
    if (!file.Open(fileName) || std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size() ||
        !file.Commit()) {
        error = file.GetError();
        return false;
    }
    return true;
}

} // namespace

std::string XfpCodec::EmbeddedHeaderBox(const char* createdBy, const char* version, const char* deviceName,
                                        bool legend) const
{
    const std::string blanks(88, ' ');
    std::string box = "/" + std::string(87, '*') + kEol + blanks + kEol;
    box += std::string("     CPU Embedded Bitstream File v") + (version != nullptr ? version : "") + kEol;
    box += blanks + kEol;
    box += std::string("     DEVICE:        ") + (deviceName != nullptr ? deviceName : "") + kEol;
    box += std::string("     CREATED BY:    ") + (createdBy != nullptr ? createdBy : "") + kEol;
    box += "     CREATION DATE: " + LocalTimeStamp() + kEol;
    if (legend) {
        for (const char* line : kLegend)
            box += std::string(line) + kEol;
    }
    box += blanks + kEol;
    box += std::string(87, '*') + "/" + kEol + kEol;
    return box;
}

int XfpCodec::WriteEmbeddedImage(const char* format, const char* fileName, const char* createdBy,
                                 const char* version, const char* deviceName, bool keepBitOrder, bool compressed)
{
    const std::string name = fileName != nullptr ? fileName : "";
    const auto is = [format](const char* form) { return format != nullptr && strcasecmp(format, form) == 0; };
    if (is("Intel Hex")) {
        if (!keepBitOrder)
            for (unsigned char& b : m_dataImage)
                b = BObject::Flip(b);
        return GenerateIntelHex(BCString(name), 16, HexFileParameters::eIntelExtendedSegment, 0, nullptr);
    }
    std::string text;
    if (is("C-Code")) {
        text = EmbeddedHeaderBox(createdBy, version, deviceName, false);
        const std::string size = std::to_string(m_dataImage.size());
        text += "const unsigned long g_ulDataSize = " + size + ";" + kEol;
        text += "const unsigned char g_pucDataArray[ " + size + "L ] = {" + kEol;
        text.reserve(text.size() + m_dataImage.size() * 6 + m_dataImage.size() / 15 * 2 + 8);
        for (std::size_t i = 0; i < m_dataImage.size(); ++i) {
            if (i != 0 && i % 15 == 0)
                text += kEol;
            text += "0x";
            AppendHex2(text, m_dataImage[i]);
            text += i + 1 == m_dataImage.size() ? " };" : ", ";
        }
    } else if (is("Text (Debug Only)")) {
        // The listing reads data blocks as plain bytes.
        if (compressed) {
            LogMessage("XFP Error: the debug text lists uncompressed embedded bitstreams only.\n");
            return kErrFile;
        }
        text = EmbeddedHeaderBox(createdBy, version, deviceName, true) + DebugListing(m_dataImage).Run();
    } else {
        text.assign(m_dataImage.begin(), m_dataImage.end());
    }
    std::string error;
    if (!WriteText(name, text, error)) {
        LogMessage("XFP Error: cannot write file " + name + ": " + error + ".\n");
        return kErrFile;
    }
    return 0;
}
