#include "bitstream/XFPCRCFactory.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The header scans read blocks and lines with the C library, whose searches
// find a label in them at once, rather than byte by byte.

// The bytes after the first "CRC:" of the rest of a raw file, up to a zero
// byte or the end; false when there is no "CRC:".
bool TextAfterCrcLabel(std::FILE* f, std::string& text)
{
    constexpr std::size_t kLabel = 4;
    char block[4096];
    std::size_t held = 0;
    for (;;) {
        const std::size_t n = std::fread(block + held, 1, sizeof block - held, f);
        if (n == 0)
            return false;
        held += n;
        if (const void* at = ::memmem(block, held, "CRC:", kLabel)) {
            const char* from = static_cast<const char*>(at) + kLabel;
            const char* end = block + held;
            const char* zero = static_cast<const char*>(std::memchr(from, 0, static_cast<std::size_t>(end - from)));
            text.assign(from, zero != nullptr ? zero : end);
            int c;
            while (zero == nullptr && (c = getc_unlocked(f)) != EOF && c != 0)
                text.push_back(static_cast<char>(c));
            return true;
        }
        // A label cut by the block's end starts in its last three bytes.
        if (held >= kLabel) {
            std::memmove(block, block + held - (kLabel - 1), kLabel - 1);
            held = kLabel - 1;
        }
    }
}

// The value of the first line of a text file that states "BITSTREAM CRC:"
// (in any case), as "0x" and the digits after an 'X'; false when none does.
bool StatedTextCrc(std::FILE* f, std::string& value)
{
    char* raw = nullptr;
    std::size_t room = 0;
    bool found = false;
    ssize_t length;
    while (!found && (length = ::getdelim(&raw, &room, '\n', f)) > 0) {
        std::size_t n = static_cast<std::size_t>(length);
        if (raw[n - 1] == '\n')
            --n;
        // Only a line with a colon can state it.
        if (std::memchr(raw, ':', n) == nullptr)
            continue;
        std::string line(raw, n);
        for (char& c : line)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        Trim(line);
        const std::size_t at = line.find("BITSTREAM CRC:");
        if (at == std::string::npos)
            continue;
        value = line.substr(at + 14);
        const std::size_t x = value.find('X');
        if (x != std::string::npos)
            value = value.substr(x + 1);
        Trim(value);
        found = true;
    }
    std::free(raw);
    return found;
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
    std::FILE* f = file.GetFilePointer();
    if (f == nullptr) {
        out = BCString("0x0000");
        return 0;
    }
    if (file.IsBinary()) {
        std::string text;
        if (TextAfterCrcLabel(f, text)) {
            Trim(text);
            out = BCString(text.c_str());
            return 0;
        }
    } else {
        std::string value;
        if (StatedTextCrc(f, value)) {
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
