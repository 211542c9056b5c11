// The loaders that fill a data buffer from a bitstream file: binary,
// ASCII (lines of "0" and "1") and ASCII with rearranged lines.

#include <cstdio>
#include <fstream>
#include <memory>

#include <algorithm>
#include <cctype>

#include "dataconv/bitstream/BitstreamCodec.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"

namespace vecscript {

namespace {

// No bitstream comes near this; it keeps a wrong size from exhausting memory.
constexpr unsigned long kMaxImageBits = 1ul << 31;
constexpr size_t kMrbtLine = 5306;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Bits into the rows one after another, each up to its width.
class RowFiller {
public:
    RowFiller(ScriptEngine& engine, ScriptDataBuffer& buffer, int rows, int width)
        : m_engine(engine), m_buffer(buffer), m_rows(rows), m_width(width)
    {
    }
    // False when a row cannot be made.
    bool Push(int bit)
    {
        if (m_done >= m_rows)
            return true; // bits beyond the last row are not stored
        if (!m_row) {
            m_row = ScriptEngine::AppendRow(m_buffer, m_width);
            if (!m_row)
                return false;
            m_at = 0;
        }
        if (m_width > 0) {
            const size_t byte = static_cast<size_t>(m_at / 8);
            const uint8_t mask = static_cast<uint8_t>(0x80u >> (m_at % 8));
            m_row->bytes[byte] = bit ? static_cast<uint8_t>(m_row->bytes[byte] | mask)
                                     : static_cast<uint8_t>(m_row->bytes[byte] & ~mask);
        }
        if (++m_at >= m_width) {
            m_row = nullptr;
            ++m_done;
        }
        return true;
    }
    // Rows not reached keep the fill byte.
    bool Finish()
    {
        if (m_row) {
            m_row = nullptr;
            ++m_done;
        }
        for (; m_done < m_rows; ++m_done)
            if (!ScriptEngine::AppendRow(m_buffer, m_width))
                return false;
        return true;
    }

private:
    ScriptEngine& m_engine;
    ScriptDataBuffer& m_buffer;
    int m_rows;
    int m_width;
    int m_done = 0;
    int m_at = 0;
    ScriptDataRow* m_row = nullptr;
};

// Row count and width from the declaration and the file's size: false with
// "Bit Count mismatch." when a given count does not fit.
bool Geometry(unsigned long bits, int& rows, int& width, std::string& error)
{
    if (bits > kMaxImageBits) {
        error += "Bit Count mismatch.";
        return false;
    }
    if (rows >= 1 &&
        static_cast<unsigned long long>(rows) * static_cast<unsigned long long>(std::max(width, 0)) != bits) {
        error += "Bit Count mismatch.";
        return false;
    }
    if (width < 1)
        width = static_cast<int>(bits);
    if (rows < 1)
        rows =
            width > 0
                ? static_cast<int>((bits + static_cast<unsigned long>(width) - 1) / static_cast<unsigned long>(width))
                : 0;
    return true;
}

// A binary bitstream file begins with the header its tools wrote; a raw
// flash image (".bin" and any other file) is data from its first byte on,
// and so is an image the suite converted itself.
bool HasBitstreamHeader(const std::string& file)
{
    if (Contains(file, "tmpBitstream"))
        return false;
    const size_t dot = file.rfind('.');
    const size_t slash = file.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = file.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bit" || ext == ".rbk" || ext == ".msk";
}

} // namespace

bool ScriptEngine::fnLoadBitFile(const std::string& file, ScriptDataBuffer& buffer, int rows, int width)
{
    unsigned long bits = 0;
    if (::BITCheck(file.c_str(), bits) < 0) {
        m_error += "Failed to Read File : " + file;
        return false;
    }
    if (!Geometry(bits, rows, width, m_error))
        return false;
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        m_error += "Failed to open File : " + file;
        return false;
    }
    // The header bytes become dummy bytes: all ones up to the first 0xFF.
    bool header = HasBitstreamHeader(file);
    RowFiller rowsOut(*this, buffer, rows, width);
    int c = 0;
    while ((c = std::fgetc(in.get())) != EOF) {
        uint8_t byte = static_cast<uint8_t>(c);
        if (header) {
            header = byte != 0xFF;
            byte = 0xFF;
        }
        for (int j = 7; j >= 0; --j)
            if (!rowsOut.Push((byte >> j) & 1))
                return false;
    }
    return rowsOut.Finish();
}

bool ScriptEngine::fnLoadRbtFile(const std::string& file, ScriptDataBuffer& buffer, int rows, int width)
{
    unsigned long bits = 0;
    if (::RBTCheck(file.c_str(), bits) < 0) {
        m_error += "Failed to Read File : " + file;
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        m_error += "Failed to Open File : " + file;
        return false;
    }
    if (!Geometry(bits, rows, width, m_error))
        return false;
    RowFiller rowsOut(*this, buffer, rows, width);
    std::string line;
    // Lines of any length; the bits run on from line to line.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comment lines are no part of the image, as the size check has it.
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        const bool data = line[0] == '0' || line[0] == '1';
        for (char ch : line) {
            if (static_cast<unsigned char>(ch) == 0xFF)
                break;
            if (ch == ' ' || ch == '\t')
                continue;
            if (data) {
                if (!rowsOut.Push(ch == '1'))
                    return false;
            } else {
                for (int j = 0; j < 8; ++j)
                    if (!rowsOut.Push(1))
                        return false;
            }
        }
    }
    return rowsOut.Finish();
}

void ScriptEngine::fnReorderLine(std::string& line)
{
    static const int kRanges[][2] = {{0, 9},       {5300, 5300}, {5301, 5301}, {5305, 5305},
                                     {5304, 5304}, {5302, 5302}, {5303, 5303}, {5300, 10}};
    std::string out;
    out.reserve(line.size());
    for (const auto& r : kRanges) {
        const int step = r[1] >= r[0] ? 1 : -1;
        for (int i = r[0];; i += step) {
            if (out.size() < line.size() && static_cast<size_t>(i) < line.size())
                out += line[static_cast<size_t>(i)];
            if (i == r[1])
                break;
        }
    }
    line = out;
}

bool ScriptEngine::fnLoadMrbtFile(const std::string& file, ScriptDataBuffer& buffer, int rows, int width)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        m_error += "Failed to Open File : " + file;
        return false;
    }
    if (rows < 1 || width < 1) {
        m_error += "Missing Parameter: row count and width required for " + file + "\n";
        return false;
    }
    std::string line;
    for (int r = 0; r < rows; ++r) {
        if (!std::getline(in, line))
            break;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The rearranged positions reach to the line's last character.
        if (line.size() < kMrbtLine) {
            m_error += "Line too short in File : " + file + Format(" (line %d)\n", r + 1);
            return false;
        }
        ScriptDataRow* row = AppendRow(buffer, width);
        if (!row) {
            m_error += "Error Allocating Memory";
            return false;
        }
        fnReorderLine(line);
        int at = 0;
        const int capacity = static_cast<int>(8 * row->bytes.size());
        const auto push = [&](int bit) {
            if (at >= capacity)
                return;
            const size_t byte = static_cast<size_t>(at / 8);
            const uint8_t mask = static_cast<uint8_t>(0x80u >> (at % 8));
            row->bytes[byte] =
                bit ? static_cast<uint8_t>(row->bytes[byte] | mask) : static_cast<uint8_t>(row->bytes[byte] & ~mask);
            ++at;
        };
        if (width % 8 != 0)
            for (int k = 0; k < 8 - width % 8; ++k)
                push(1);
        for (char ch : line)
            push(ch == '1');
    }
    return true;
}

} // namespace vecscript
