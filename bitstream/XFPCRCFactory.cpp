#include "bitstream/XFPCRCFactory.h"

#include <cctype>
#include <string>

#include "base/BCString.h"
#include "base/BObject.h"
#include "base/Crc.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPNames.h"

XFPCRCFactory::~XFPCRCFactory() = default;
XFPChecksum8Factory::~XFPChecksum8Factory() = default;

unsigned short XFPCRCFactory::CalcCRC16(unsigned char b)
{
    m_crc = bkit::Crc16Byte(m_crc, b, true);
    return m_crc;
}

unsigned short XFPCRCFactory::CalcCRC16(const std::vector<unsigned char>& bytes)
{
    m_crc = bkit::Crc16Bytes(m_crc, bytes.data(), bytes.size(), true);
    return m_crc;
}

unsigned short XFPCRCFactory::CalcCRC16(const char* data, int length)
{
    if (data != nullptr && length > 0)
        m_crc = bkit::Crc16Bytes(m_crc, reinterpret_cast<const unsigned char*>(data),
                                 static_cast<std::size_t>(length), true);
    return m_crc;
}

unsigned short XFPCRCFactory::CalcCRC16(const XFPFrameComponentModel& component)
{
    return CalcCRC16(component.GetData());
}

unsigned short XFPCRCFactory::CalcCRC16(const XFPFrameModel& frame)
{
    for (int i = 0; i < frame.GetComponentCount(); ++i)
        CalcCRC16(*frame.GetComponent(i));
    return m_crc;
}

unsigned short XFPCRCFactory::get_crc_16(int crc, long position, int length, const unsigned char* data)
{
    auto reg = static_cast<unsigned short>(crc);
    if (data == nullptr || length <= 0 || position < 0)
        return reg;
    return bkit::Crc16Bytes(reg, data + position, static_cast<std::size_t>(length), true);
}

unsigned short XFPCRCFactory::GetCRC(bool reverse)
{
    if (reverse) {
        unsigned short r = 0;
        unsigned short v = m_crc;
        for (int i = 0; i < 16; ++i) {
            r = static_cast<unsigned short>((r << 1) | (v & 1));
            v = static_cast<unsigned short>(v >> 1);
        }
        m_crc = r;
    }
    return m_crc;
}

bool XFPCRCFactory::CompareCRC(unsigned short value, bool reverse)
{
    return GetCRC(reverse) == value;
}

void XFPCRCFactory::Flip(char& b)
{
    b = static_cast<char>(BObject::Flip(static_cast<unsigned char>(b)));
}

void XFPCRCFactory::Flip(unsigned char& b)
{
    b = BObject::Flip(b);
}

int XFPCRCFactory::CalculateFileCRC(BCString& out, const char* path, char first, char second)
{
    XFPBitstreamFile file;
    const int rc = file.OpenFile(path);
    if (rc < 0)
        return rc;
    return CalculateFileCRC(out, file, first, second);
}

int XFPCRCFactory::FindFileData(XFPBitstreamFile& file, char first, char second)
{
    file.Rewind();
    if (file.IsBinary()) {
        if (file.SetFileLocation(&first, 1) < 0 || file.SetFileLocation(&second, 1) < 0)
            return kErrNoMarker;
    } else if (!file.SetToFirstBinaryLine()) {
        return kErrNoDataLine;
    }
    return 0;
}

int XFPCRCFactory::CalculateFileCRC(BCString& out, XFPBitstreamFile& file, char first, char second)
{
    Reset();
    if (const int rc = FindFileData(file, first, second); rc < 0)
        return rc;
    // The CRC runs on from block to block: a small block on the stack serves
    // a file of any size, and a short file clears no large buffer.
    unsigned char chunk[4096];
    std::size_t held;
    while ((held = file.ReadData(chunk, sizeof chunk)) > 0)
        m_crc = bkit::Crc16Bytes(m_crc, chunk, held, true);
    out = BCString(xfp::Format("0x%.4X", m_crc).c_str());
    Reset();
    return 0;
}

namespace {

void Trim(std::string& s)
{
    std::size_t a = 0;
    while (a < s.size() && (static_cast<unsigned char>(s[a]) < 33 || s[a] == 127))
        ++a;
    std::size_t b = s.size();
    while (b > a && (static_cast<unsigned char>(s[b - 1]) < 33 || s[b - 1] == 127))
        --b;
    // In place: a line of the file is trimmed on every turn.
    s.erase(b);
    s.erase(0, a);
}

} // namespace

int XFPCRCFactory::ExtractFileCRC(BCString& out, const char* path)
{
    XFPBitstreamFile file;
    const int rc = file.OpenFile(path);
    if (rc < 0)
        return rc;
    return ExtractFileCRC(out, file);
}

int XFPCRCFactory::ExtractFileCRC(BCString& out, XFPBitstreamFile& file)
{
    file.Rewind();
    out = BCString("");
    if (file.IsBinary()) {
        if (file.SetFileLocation("CRC:", 4) == 0) {
            std::string text;
            int b;
            while ((b = file.GetByte()) > 0)
                text.push_back(static_cast<char>(b));
            Trim(text);
            out = BCString(text.c_str());
            return 0;
        }
    } else {
        std::FILE* f = file.GetFilePointer();
        std::string line;
        int c = 0;
        while (c != EOF) {
            line.clear();
            while ((c = getc_unlocked(f)) != EOF && c != '\n')
                line.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
            Trim(line);
            const std::size_t at = line.find("BITSTREAM CRC:");
            if (at == std::string::npos)
                continue;
            std::string value = line.substr(at + 14);
            const std::size_t x = value.find('X');
            if (x != std::string::npos)
                value = value.substr(x + 1);
            Trim(value);
            out = BCString(("0x" + value).c_str());
            return 0;
        }
    }
    out = BCString("0x0000");
    return 0;
}

int XFPCRCFactory::CalculateEncryptionFileCRC(const char* path, BCString& stored, BCString& calculated)
{
    XFPBitstreamFile file;
    const int rc = file.OpenFile(path);
    if (rc < 0)
        return rc;
    if (!file.IsBinary())
        return -1;
    std::vector<unsigned char> bytes;
    int b;
    while ((b = file.GetByte()) >= 0)
        bytes.push_back(static_cast<unsigned char>(b));
    // The key, its two CRC bytes and the zero bytes behind them.
    if (bytes.size() < 18) {
        xfp::Wipe(bytes.data(), bytes.size());
        return -1;
    }
    Reset();
    const std::size_t keyEnd = bytes.size() - 16;
    CalcCRC16(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(keyEnd));
    std::string calc = xfp::Format("%.4X", m_crc);
    std::string store = xfp::Format("%.2X%.2X", bytes[keyEnd], bytes[keyEnd + 1]);
    for (std::size_t i = keyEnd + 2; i < bytes.size(); ++i) {
        if (bytes[i] != 0) {
            calc = "0000";
            store = "0000";
            break;
        }
    }
    calculated = BCString(calc.c_str());
    stored = BCString(store.c_str());
    xfp::Wipe(bytes.data(), bytes.size());
    Reset();
    return 0;
}
