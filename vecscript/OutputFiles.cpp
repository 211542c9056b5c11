// The output files: the SVF-like vector file (comments, signal-name
// heading, vector lines, boundary-scan SDR lines), the TKE 2.0 byte file,
// and the read-back file in raw or Intel HEX form.

#include <cstdio>
#include <fstream>
#include <iterator>

#include <algorithm>

#include "base/BString.h"
#include "bsdl/BScanPinMap.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"

namespace vecscript {

namespace {

constexpr int kHeadingLimit = 1200;

// A copy of the file's bytes, or nothing when it does not exist.
bool ReadExisting(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

bool ScriptEngine::fnOpenVectorFile(const std::string& name)
{
    if (name.empty())
        return true;
    if (m_vector.IsOpen())
        return true;
    if (m_vectorFailed)
        return false;
    // A file that exists keeps its content; the new text goes after it.
    std::string existing;
    const bool had = ReadExisting(name, existing);
    if (!m_vector.Open(name)) {
        m_vectorFailed = true;
        return false;
    }
    if (had && !existing.empty() &&
        std::fwrite(existing.data(), 1, existing.size(), m_vector.Stream()) != existing.size())
        m_outputWriteFailed = true;
    return true;
}

void ScriptEngine::WriteVector(const std::string& text)
{
    if (!m_vector.IsOpen() || text.empty())
        return;
    if (std::fwrite(text.data(), 1, text.size(), m_vector.Stream()) != text.size())
        m_outputWriteFailed = true;
}

void ScriptEngine::WriteHeaderLines()
{
    struct Line {
        const char* name;
        int length;
        const std::string* data;
        char fill;
    };
    const int hdr = m_run.extraHeaderBit ? m_run.hdrLength - 1 : m_run.hdrLength;
    const Line lines[] = {{"HDR", hdr, &m_run.hdrData, '0'},
                          {"HIR", m_run.hirLength, &m_run.hirData, 'F'},
                          {"TDR", m_run.tdrLength, &m_run.tdrData, '0'},
                          {"TIR", m_run.tirLength, &m_run.tirData, 'F'}};
    for (const Line& l : lines) {
        if (l.length < 1)
            WriteVector(Format("%s\t%d ;\n", l.name, l.length));
        else if (!l.data->empty())
            WriteVector(Format("%s\t%d  TDI(%s) ;\n", l.name, l.length, l.data->c_str()));
        else
            WriteVector(Format("%s\t%d  TDI(", l.name, l.length) +
                        std::string(static_cast<size_t>((l.length + 3) / 4), l.fill) + ") ;\n");
    }
}

void ScriptEngine::fnWriteComment(const std::string& text)
{
    if (m_run.quiet || m_bitstreamBuffer || !VectorOpen())
        return;
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Every further line of a multi-line text is a comment as well.
        if (text[i] == '\n' && i + 2 < text.size() && text[i + 1] != '/' && text[i + 2] != '/')
            out += "//";
    }
    WriteVector(out);
}

void ScriptEngine::fnWriteSignalHeading()
{
    if (m_run.quiet || m_bitstreamBuffer || !VectorOpen())
        return;
    size_t longest = 0;
    for (const ScriptSignal& s : m_signals)
        longest = std::max(longest, s.name.size());
    std::string out = "//--------------------------------\n// Signal Name and Order\n";
    for (size_t c = 0; c < longest; ++c) {
        out += "// ";
        for (const ScriptSignal& s : m_signals)
            out += c < s.name.size() ? s.name[c] : ' ';
        out += "\n";
    }
    out += "//--------------------------------\n";
    WriteVector(out);
}

void ScriptEngine::WriteHex(std::string& out, BScanPinMap* map)
{
    const int n = map->GetBScanLength();
    const unsigned char* bits = map->GetBScanBitArray();
    const int bytes = (n + 7) / 8;
    for (int k = bytes - 1; k >= 0; --k) {
        const std::string pair = Hex2(ReverseBits(bits ? bits[k] : 0));
        // The last byte of a length that leaves 1 to 4 bits gives one digit.
        if (k == bytes - 1 && n % 8 >= 1 && n % 8 <= 4)
            out += pair[1];
        else
            out += pair;
    }
}

std::string ScriptEngine::SdrLine(bool compare)
{
    BScanPinMap* m1 = m_run.Map(0);
    std::string line = Format("SDR\t%d\tTDI (", m1->GetBScanLength());
    WriteHex(line, m1);
    line += ")";
    if (compare && m_run.Map(1) && m_run.Map(2)) {
        line += "\n\t\tTDO (";
        WriteHex(line, m_run.Map(1));
        line += ")\n\t\tMASK(";
        WriteHex(line, m_run.Map(2));
        line += ")";
    }
    line += ";\n";
    return line;
}

void ScriptEngine::fnWriteVectorLines(int count)
{
    if (!fnOpenVectorFile(m_run.outputPath)) {
        m_error += "Error Opening Vector File : " + m_run.outputPath + "\n";
        return;
    }
    if (!VectorOpen())
        return;
    if (m_headingCounter > kHeadingLimit)
        m_headingCounter = 0;
    if (m_headingCounter == 0)
        fnWriteSignalHeading();
    m_headingCounter += 2;
    if (!m_run.quiet)
        WriteVector("// ");
    for (int v = 0; v < count; ++v) {
        bool compare = false;
        bool read = false;
        ApplyCellRules(false, compare, read);
        if (!m_run.quiet) {
            std::string chars;
            for (const ScriptSignal& s : m_signals) {
                if (s.direction == kDirBuffer)
                    continue;
                const bool flag = compare;
                char c = 'X';
                if (s.direction == kDirIn) {
                    if ((s.value == kValHigh && flag) || s.value == kValExpectHigh)
                        c = 'H';
                    else if ((s.value == kValLow && flag) || s.value == kValExpectLow)
                        c = 'L';
                } else if (s.value == kValHigh) {
                    c = flag ? 'H' : '1';
                } else if (s.value == kValLow) {
                    c = flag ? 'L' : '0';
                } else if (s.value == kValExpectHigh) {
                    c = 'H';
                } else if (s.value == kValExpectLow) {
                    c = 'L';
                }
                chars += c;
            }
            WriteVector(chars + "\n");
        }
        if (m_run.Map(0)) {
            std::string line = SdrLine(compare);
            if (compare && m_run.Map(1) && m_run.Map(2)) {
                m_run.Map(1)->ResetAllPort();
                m_run.Map(2)->ResetAllPort();
            }
            if (m_loopCount > 0 && !m_run.standardSvf)
                line += "ENDLOOP ;\n";
            WriteVector(line);
            if (m_recording)
                m_recordingText += line;
        }
    }
}

void ScriptEngine::fnWriteTkeByte(uint8_t b)
{
    if (!m_tke.IsOpen())
        return;
    if (std::fputc(b, m_tke.Stream()) == EOF)
        m_outputWriteFailed = true;
    ++m_tkeBytes;
}

int ScriptEngine::fnWriteTkeNumber(uint32_t value)
{
    int count = 0;
    do {
        uint8_t group = value & 0x7F;
        value >>= 7;
        if (value != 0)
            group = static_cast<uint8_t>(group | 0x80);
        fnWriteTkeByte(group);
        ++count;
    } while (value != 0);
    return count;
}

void ScriptEngine::WriteTkeHead()
{
    for (char c : std::string("__TKE2.0"))
        fnWriteTkeByte(static_cast<uint8_t>(c));
    const int hdr = m_run.extraHeaderBit ? m_run.hdrLength - 1 : m_run.hdrLength;
    fnWriteTkeByte(0xF2);
    fnWriteTkeByte(0x19);
    fnWriteTkeNumber(1000);
    fnWriteTkeByte(0x56);
    fnWriteTkeByte(0x01);
    fnWriteTkeByte(0x08);
    fnWriteTkeNumber(static_cast<uint32_t>(std::max(0, hdr)));
    fnWriteTkeByte(0x09);
    fnWriteTkeNumber(static_cast<uint32_t>(std::max(0, m_run.tdrLength)));
    fnWriteTkeByte(0x06);
    fnWriteTkeNumber(static_cast<uint32_t>(std::max(0, m_run.hirLength)));
    fnWriteTkeByte(0x07);
    fnWriteTkeNumber(static_cast<uint32_t>(std::max(0, m_run.tirLength)));
    for (uint8_t b : {0x02, 0x01, 0x03, 0x01, 0x0B})
        fnWriteTkeByte(b);
    fnWriteTkeNumber(1000);
    for (uint8_t b : {0x10, 0x01, 0x11})
        fnWriteTkeByte(b);
    fnWriteTkeNumber(8);
    for (uint8_t b : {0x13, 0x00, 0x70, 0x10, 0x01})
        fnWriteTkeByte(b);
}

void ScriptEngine::WriteTkeHeaderCodes()
{
    const int hdr = m_run.extraHeaderBit ? m_run.hdrLength - 1 : m_run.hdrLength;
    fnWriteTkeByte(0x08);
    fnWriteTkeNumber(static_cast<uint32_t>(std::max(0, hdr)));
    fnWriteTkeByte(0x09);
    fnWriteTkeNumber(static_cast<uint32_t>(std::max(0, m_run.tdrLength)));
    fnWriteTkeByte(0x06);
    fnWriteTkeNumber(static_cast<uint32_t>(std::max(0, m_run.hirLength)));
    fnWriteTkeByte(0x07);
    fnWriteTkeNumber(static_cast<uint32_t>(std::max(0, m_run.tirLength)));
    for (uint8_t b : {0x02, 0x01, 0x03, 0x01})
        fnWriteTkeByte(b);
}

void ScriptEngine::WriteTkeTail()
{
    if (!m_tke.IsOpen())
        return;
    for (uint8_t b : {0x10, 0x01, 0x7F, 0xFF})
        fnWriteTkeByte(b);
}

void ScriptEngine::fnWriteTkeVectors(int count)
{
    for (int v = 0; v < count; ++v) {
        bool compare = false;
        bool read = false;
        ApplyCellRules(false, compare, read);
        BScanPinMap* m1 = m_run.Map(0);
        if (!m1)
            continue;
        const int n = m1->GetBScanLength();
        const size_t bytes = static_cast<size_t>((n + 7) / 8);
        fnWriteTkeByte(m_loopCount > 0 ? 0x65 : 0x12);
        fnWriteTkeNumber(static_cast<uint32_t>(n));
        fnWriteTkeByte(0x13);
        const unsigned char* bits = m1->GetBScanBitArray();
        for (size_t k = 0; k < bytes; ++k)
            fnWriteTkeByte(bits ? bits[k] : 0);
        if (compare && m_run.Map(1) && m_run.Map(2)) {
            fnWriteTkeByte(0x14);
            const unsigned char* expected = m_run.Map(1)->GetBScanBitArray();
            for (size_t k = 0; k < bytes; ++k)
                fnWriteTkeByte(expected ? expected[k] : 0);
            fnWriteTkeByte(0x15);
            const unsigned char* mask = m_run.Map(2)->GetBScanBitArray();
            for (size_t k = 0; k < bytes; ++k)
                fnWriteTkeByte(mask ? mask[k] : 0);
            m_run.Map(1)->ResetAllPort();
            m_run.Map(2)->ResetAllPort();
        }
        fnWriteTkeByte(0x70);
    }
}

int ScriptEngine::fnWriteReadBackBits()
{
    if (m_readBack.empty() || !m_readBackFile.IsOpen())
        return -1;
    for (uint8_t b : m_readBack)
        if (std::fputc(ReverseBits(b), m_readBackFile.Stream()) == EOF)
            return -1;
    return 0;
}

int ScriptEngine::fnWriteReadBackHex(int recordSize)
{
    if (m_readBack.empty() || !m_readBackFile.IsOpen() || recordSize < 1)
        return -1;
    std::FILE* f = m_readBackFile.Stream();
    const auto hex = [](unsigned v) {
        return std::string{util_Hex2HexAnsi(static_cast<unsigned char>((v >> 4) & 0xF)),
                           util_Hex2HexAnsi(static_cast<unsigned char>(v & 0xF))};
    };
    std::string out;
    uint32_t segment = 0; // the upper 16 bits of the record addresses
    for (size_t at = 0; at < m_readBack.size(); at += static_cast<size_t>(recordSize)) {
        const size_t n = std::min(static_cast<size_t>(recordSize), m_readBack.size() - at);
        const uint32_t upper = static_cast<uint32_t>(at >> 16);
        if (upper != segment) {
            segment = upper;
            out += ":020000" + std::string("04") + hex(upper >> 8) + hex(upper & 0xFF) +
                   hex((0x100 - ((6 + (upper >> 8) + (upper & 0xFF)) & 0xFF)) & 0xFF) + "\n";
        }
        const uint32_t address = static_cast<uint32_t>(at & 0xFFFF);
        unsigned sum = static_cast<unsigned>(n) + (address >> 8) + (address & 0xFF);
        out += ":" + hex(static_cast<unsigned>(n)) + hex(address >> 8) + hex(address & 0xFF) + "00";
        for (size_t i = 0; i < n; ++i) {
            out += hex(m_readBack[at + i]);
            sum += m_readBack[at + i];
        }
        out += hex((0x100 - (sum & 0xFF)) & 0xFF) + "\n";
    }
    out += ":00000001FF";
    return std::fwrite(out.data(), 1, out.size(), f) == out.size() ? 0 : -1;
}

} // namespace vecscript
