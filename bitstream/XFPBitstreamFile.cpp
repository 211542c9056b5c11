#include "bitstream/XFPBitstreamFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/BObject.h"
#include "base/BString.h"
#include "bitstream/XFPNames.h"
#include "platform/xmlwalker/XmlWalker.h"

XFPBitstreamSource::~XFPBitstreamSource() = default;

int XFPBitstreamVector::GetByte()
{
    if (m_position >= m_bytes.size())
        return -1;
    return m_bytes[m_position++];
}

namespace {

struct Extension {
    const char* text;
    bool raw;
    bool bitDigits;
    BITSTREAM_TYPE kind;
};

constexpr Extension kExtensions[] = {
    {".bit", true, true, BITSTREAM_CONFIGURATION},
    {".rbt", false, true, BITSTREAM_CONFIGURATION},
    {".pcm", true, false, BITSTREAM_CONFIGURATION},
    {".key", true, true, BITSTREAM_CONFIGURATION},
    {".bek", true, true, BITSTREAM_CONFIGURATION},
    {".rbk", true, true, BITSTREAM_READBACK},
    {".rbka", false, true, BITSTREAM_READBACK},
    {".msk", true, true, BITSTREAM_MASK},
    {".mska", false, true, BITSTREAM_MASK},
};

bool IsTerminator(int b)
{
    return b == 0xFF || b == 0xFE || b == 0xFD;
}

// True when some byte of the file has its bit 7 set.
bool HasHighByte(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return false;
    int c;
    bool high = false;
    while ((c = getc_unlocked(f)) != EOF) {
        if (c & 0x80) {
            high = true;
            break;
        }
    }
    std::fclose(f);
    return high;
}

} // namespace

XFPBitstreamFile::~XFPBitstreamFile()
{
    CloseFile();
    std::free(m_line);
}

int XFPBitstreamFile::OpenFile(const char* path)
{
    CloseFile();
    if (path == nullptr)
        return kErrOpen;
    // The extension is the file name's: a dot in a folder's name is none.
    const char* slash = std::strrchr(path, '/');
    const char* dot = std::strrchr(slash != nullptr ? slash + 1 : path, '.');
    if (dot == nullptr)
        return kErrOpen;
    const Extension* ext = nullptr;
    for (const Extension& e : kExtensions) {
        if (xfp::EqualsNoCase(dot, e.text))
            ext = &e;
    }
    if (ext == nullptr)
        return kErrExtension;
    m_kind = ext->kind;
    m_bitDigits = ext->bitDigits;
    m_raw = ext->raw;
    if (xfp::EqualsNoCase(dot, ".pcm"))
        m_raw = HasHighByte(path);
    // Text and binary files read alike here: m_raw tells the readers apart.
    m_file = std::fopen(path, "rb");
    return m_file != nullptr ? 0 : kErrOpen;
}

void XFPBitstreamFile::CloseFile()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool XFPBitstreamFile::IsEOF() const
{
    return m_file == nullptr || std::feof(m_file) != 0;
}

void XFPBitstreamFile::Rewind()
{
    if (m_file != nullptr)
        std::rewind(m_file);
}

int XFPBitstreamFile::NextDigit()
{
    int c;
    while ((c = getc_unlocked(m_file)) != EOF) {
        if (!XmlWalker::IsWhiteSpace(static_cast<char>(c)))
            return c;
    }
    return EOF;
}

int XFPBitstreamFile::GetByte()
{
    if (m_file == nullptr)
        return -1;
    if (m_raw) {
        const int c = getc_unlocked(m_file);
        return c == EOF ? -1 : c;
    }
    int value = 0;
    if (m_bitDigits) {
        for (int i = 0; i < 8; ++i) {
            const int c = NextDigit();
            if (c == EOF)
                return -1;
            value = (value << 1) | (c == '1' ? 1 : 0);
        }
        return value;
    }
    for (int i = 0; i < 2; ++i) {
        const int c = NextDigit();
        if (c == EOF)
            return -1;
        value = (value << 4) | util_HexAnsi2Hex(static_cast<char>(c));
    }
    return value;
}

std::size_t XFPBitstreamFile::ReadData(unsigned char* out, std::size_t n)
{
    if (m_file == nullptr)
        return 0;
    // Raw data is the file's bytes as they stand: read a block at once.
    if (m_raw)
        return std::fread(out, 1, n, m_file);
    std::size_t got = 0;
    int b;
    while (got < n && (b = GetByte()) >= 0)
        out[got++] = static_cast<unsigned char>(b);
    return got;
}

bool XFPBitstreamFile::ReadLine(std::string& line)
{
    // The C library reads the line into a buffer kept for the next one.
    const ssize_t n = ::getdelim(&m_line, &m_lineRoom, '\n', m_file);
    if (n > 0)
        line.assign(m_line, static_cast<std::size_t>(n));
    else
        line.clear();
    return !line.empty();
}

bool XFPBitstreamFile::IsDataLine(const std::string& line)
{
    bool digit = false;
    for (char c : line) {
        if (XmlWalker::IsWhiteSpace(c))
            continue;
        if (!BObject::IsHexDigit(c))
            return false;
        digit = true;
    }
    return digit;
}

bool XFPBitstreamFile::SetToFirstBinaryLine()
{
    if (m_file == nullptr || m_raw)
        return false;
    std::rewind(m_file);
    std::string line;
    for (;;) {
        const long start = std::ftell(m_file);
        if (!ReadLine(line))
            return false;
        if (IsDataLine(line)) {
            std::fseek(m_file, start, SEEK_SET);
            return true;
        }
    }
}

void XFPBitstreamFile::CopyUpToFirstBinaryLine(std::string& out)
{
    out.clear();
    if (m_file == nullptr || m_raw)
        return;
    std::rewind(m_file);
    std::string line;
    for (;;) {
        const long start = std::ftell(m_file);
        if (!ReadLine(line))
            return;
        if (IsDataLine(line)) {
            std::fseek(m_file, start, SEEK_SET);
            return;
        }
        out += line;
    }
}

void XFPBitstreamFile::SetToBeginningOfData()
{
    if (m_file == nullptr)
        return;
    if (!m_raw) {
        SetToFirstBinaryLine();
        return;
    }
    std::rewind(m_file);
    if (getc_unlocked(m_file) == EOF)
        return;
    int c;
    while ((c = getc_unlocked(m_file)) != EOF) {
        if (IsTerminator(c))
            return;
    }
}

void XFPBitstreamFile::GetComment(std::string& text, std::vector<unsigned char>* bytes)
{
    text.clear();
    if (bytes != nullptr)
        bytes->clear();
    if (m_file == nullptr)
        return;
    if (!m_raw) {
        CopyUpToFirstBinaryLine(text);
        if (bytes != nullptr)
            bytes->assign(text.begin(), text.end());
        return;
    }
    int c = getc_unlocked(m_file);
    if (c == EOF)
        return;
    if (bytes != nullptr)
        bytes->push_back(static_cast<unsigned char>(c));
    while ((c = getc_unlocked(m_file)) != EOF) {
        if (bytes != nullptr)
            bytes->push_back(static_cast<unsigned char>(c));
        if (IsTerminator(c))
            return;
        text.push_back(c == 0 ? '\n' : static_cast<char>(c));
    }
}

void XFPBitstreamFile::GetComment(std::string& text, std::vector<char>* bytes)
{
    std::vector<unsigned char> raw;
    GetComment(text, bytes != nullptr ? &raw : nullptr);
    if (bytes != nullptr)
        bytes->assign(raw.begin(), raw.end());
}

int XFPBitstreamFile::SetFileLocation(const char* pattern, int length)
{
    if (m_file == nullptr || pattern == nullptr || length <= 0)
        return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    if (!m_raw) {
        if (!SetToFirstBinaryLine())
            return -1;
        for (int i = 0; i < length; ++i) {
            if (GetByte() != p[i])
                return -1;
        }
        return 0;
    }
    // A search that also finds the pattern inside a partial match (the
    // failure table of Knuth, Morris and Pratt).
    std::vector<int> fail(static_cast<std::size_t>(length), 0);
    for (int i = 1, k = 0; i < length; ++i) {
        while (k > 0 && p[i] != p[k])
            k = fail[static_cast<std::size_t>(k - 1)];
        if (p[i] == p[k])
            ++k;
        fail[static_cast<std::size_t>(i)] = k;
    }
    int matched = 0;
    int c;
    while ((c = getc_unlocked(m_file)) != EOF) {
        while (matched > 0 && c != p[matched])
            matched = fail[static_cast<std::size_t>(matched - 1)];
        if (c == p[matched])
            ++matched;
        if (matched == length)
            return 0;
    }
    return -1;
}

void XFPBitstreamFile::SkipBytes(int n)
{
    for (int i = 0; i < n; ++i)
        GetByte();
}

int XFPBitstreamFile::GetSize(const char* path)
{
    const int rc = OpenFile(path);
    if (rc < 0)
        return rc;
    std::string text;
    std::vector<unsigned char> header;
    GetComment(text, &header);
    long size = static_cast<long>(header.size());
    while (GetByte() >= 0)
        ++size;
    CloseFile();
    return size > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<int>(size);
}
