#pragma once

// Test machinery of the embedded-bitstream tests: a bitstream model of
// named frames and components behind the generator's view, and a decoder of
// the command stream written from the format's description (the loader on
// the microprocessor is outside the suite).

#include <strings.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitstream/embedded/EmbeddedModel.h"

namespace xfptest {

struct TestComponent {
    std::string name;
    std::vector<unsigned char> bytes;
};

struct TestFrame {
    std::string name;
    int index = -1;
    std::vector<TestComponent> components;
};

class TestModel final : public xfp::EmbeddedModel {
public:
    std::vector<TestFrame> frames;
    bool encrypted = false;

    // A model of the synthetic Rovip family: header, control register 0,
    // rows data frames of rowBytes bytes each, padding.
    static TestModel Rovip(int rows, std::size_t rowBytes, unsigned seed = 1)
    {
        TestModel m;
        m.frames.push_back({"Header Frame", -1, {{"Preamble", {0xFF, 0xFF, 0xBD, 0xB3}}}});
        m.frames.push_back({"Control Register 0 Frame", -1,
                            {{"Command", {0x22}}, {"Control Register 0", {0x00, 0x00, 0x00, 0x10}}}});
        uint32_t x = seed;
        for (int r = 0; r < rows; ++r) {
            TestFrame f{"Data Frame", r, {{"Data", {}}, {"CRC", {0x12, 0x34}}}};
            for (std::size_t i = 0; i < rowBytes; ++i) {
                x = x * 1103515245u + 12345u;
                // Long runs of zeros and ones with some noise, as bitstreams have.
                const unsigned kind = (x >> 16) % 8;
                f.components[0].bytes.push_back(kind < 3 ? 0x00 : kind < 5 ? 0xFF : static_cast<unsigned char>(x >> 24));
            }
            m.frames.push_back(f);
        }
        m.frames.push_back({"Padding Frame", -1, {{"Padding", std::vector<unsigned char>(8, 0xFF)}}});
        return m;
    }

    std::vector<unsigned char> Bytes(int frame) const
    {
        std::vector<unsigned char> out;
        AppendFrameBytes(frame, out);
        return out;
    }

    int GetFrameCount() const override { return static_cast<int>(frames.size()); }
    std::string GetFrameName(int frame) const override { return frames[static_cast<std::size_t>(frame)].name; }
    int GetFrameIndex(int frame) const override { return frames[static_cast<std::size_t>(frame)].index; }
    void AppendFrameBytes(int frame, std::vector<unsigned char>& out) const override
    {
        for (const TestComponent& c : frames[static_cast<std::size_t>(frame)].components)
            out.insert(out.end(), c.bytes.begin(), c.bytes.end());
    }
    int FindFrame(const std::string& name) const override
    {
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (strcasecmp(frames[i].name.c_str(), name.c_str()) == 0)
                return static_cast<int>(i);
        return -1;
    }
    bool GetComponentBytes(int frame, const std::string& component, std::vector<unsigned char>& out) const override
    {
        for (const TestComponent& c : frames[static_cast<std::size_t>(frame)].components) {
            if (strcasecmp(c.name.c_str(), component.c_str()) == 0) {
                out = c.bytes;
                return true;
            }
        }
        return false;
    }
    bool IsEncrypted() const override { return encrypted; }
    void BlankEncryptedPreamble() override
    {
        const int header = FindFrame("Header Frame");
        if (header < 0)
            return;
        for (TestComponent& c : frames[static_cast<std::size_t>(header)].components)
            if (c.name == "Encrypted Preamble")
                c.bytes.assign(c.bytes.size(), 0xFF);
    }
    bool AddReadIncrementFrame(uint32_t commandInfo) override
    {
        if (FindFrame("Control Register 0 Frame") < 0)
            return false;
        TestFrame f{"Read Increment Frame", -1,
                    {{"Command", {0x01}},
                     {"CommandInfo",
                      {static_cast<unsigned char>(commandInfo >> 16), static_cast<unsigned char>(commandInfo >> 8),
                       static_cast<unsigned char>(commandInfo)}}}};
        const int padding = FindFrame("Padding Frame");
        frames.insert(padding < 0 ? frames.end() : frames.begin() + padding, f);
        return true;
    }
};

// One decoded command: its opcode and operands, data blocks expanded.
struct DecodedCommand {
    unsigned char op = 0;
    std::string text;                  // comment or version
    std::vector<unsigned char> data;   // data block, register bytes, pins
    std::vector<unsigned char> mask;
    long number = 0;                   // count, delay or clock number
    long repetitions = 0;
    bool milliseconds = false;
};

struct DecodeOptions {
    bool readRegisterRaw = false;   // 0x0A carries a parameter's bytes, not a data block
    std::size_t clockBytes = 4;     // bytes of the high-speed clock parameter
};

class StreamDecoder {
public:
    StreamDecoder(const std::vector<unsigned char>& image, DecodeOptions options) : m_image(image), m_options(options) {}

    // False with a reason when the stream is not well formed.
    bool Decode(std::vector<DecodedCommand>& out, std::string& error)
    {
        if (m_image.size() < 4 || m_image[0] != 0x08)
            return Fail(error, "no CRC command first");
        const unsigned stored = (m_image[1] << 8) | m_image[2];
        if (stored != ReflectedUmts(m_image.data() + 3, m_image.size() - 3))
            return Fail(error, "CRC mismatch");
        m_pos = 3;
        while (m_pos < m_image.size()) {
            DecodedCommand c;
            c.op = m_image[m_pos++];
            if (!Operands(c))
                return Fail(error, "truncated or unknown command " + std::to_string(c.op) + " at " +
                                       std::to_string(m_pos));
            out.push_back(c);
            if (c.op == 0x04)
                return m_pos == m_image.size() ? true : Fail(error, "bytes after the end command");
        }
        return Fail(error, "no end command");
    }

    // CRC-16/UMTS of the bytes, bit-reversed as the stream carries it.
    static unsigned ReflectedUmts(const unsigned char* data, std::size_t n)
    {
        unsigned crc = 0;
        for (std::size_t i = 0; i < n; ++i) {
            crc ^= static_cast<unsigned>(data[i]) << 8;
            for (int b = 0; b < 8; ++b)
                crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) & 0xFFFF : (crc << 1) & 0xFFFF;
        }
        unsigned reflected = 0;
        for (int b = 0; b < 16; ++b)
            if (crc & (1u << b))
                reflected |= 1u << (15 - b);
        return reflected;
    }

private:
    static bool Fail(std::string& error, const std::string& why)
    {
        error = why;
        return false;
    }
    bool Byte(unsigned char& b)
    {
        if (m_pos >= m_image.size())
            return false;
        b = m_image[m_pos++];
        return true;
    }
    bool Number(long& value)
    {
        value = 0;
        for (int shift = 0; shift <= 14; shift += 7) {
            unsigned char b = 0;
            if (!Byte(b))
                return false;
            value |= static_cast<long>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return value <= 65535;
        }
        return false;
    }
    bool Raw(std::size_t n, std::vector<unsigned char>& out)
    {
        if (m_image.size() - m_pos < n)
            return false;
        out.assign(m_image.begin() + static_cast<long>(m_pos), m_image.begin() + static_cast<long>(m_pos + n));
        m_pos += n;
        return true;
    }
    bool Block(std::size_t n, std::vector<unsigned char>& out)
    {
        if (!m_compressed)
            return Raw(n, out);
        unsigned char code = 0;
        if (!Byte(code))
            return false;
        out.clear();
        if (code == 0x00)
            return Raw(n, out);
        if (code == 0x01 || code == 0x02) {
            const unsigned char run = code == 0x01 ? 0x00 : 0xFF;
            while (out.size() < n) {
                unsigned char b = 0;
                if (!Byte(b))
                    return false;
                out.push_back(b);
                if (b != run)
                    continue;
                long count = 0;
                if (!Number(count))
                    return false;
                for (long i = 0; i < count && out.size() < n; ++i)
                    out.push_back(run);
            }
            return true;
        }
        if (code == 0xFF) {
            unsigned char most = 0, acc = 0;
            int bits = 0;
            if (!Byte(most))
                return false;
            const auto bit = [&](unsigned& v) {
                if (bits == 0) {
                    if (!Byte(acc))
                        return false;
                    bits = 8;
                }
                v = (acc >> --bits) & 1u;
                return true;
            };
            while (out.size() < n) {
                unsigned flag = 0;
                if (!bit(flag))
                    return false;
                if (flag == 0) {
                    out.push_back(most);
                    continue;
                }
                unsigned value = 0;
                for (int i = 0; i < 8; ++i) {
                    unsigned v = 0;
                    if (!bit(v))
                        return false;
                    value = (value << 1) | v;
                }
                out.push_back(static_cast<unsigned char>(value));
            }
            return true;
        }
        if (code < 3 || code > 0x7F)
            return false;
        std::vector<unsigned char> pattern;
        if (!Raw((code + 1u) / 2, pattern))
            return false;
        const auto nibble = [&](std::size_t i) -> unsigned {
            const std::size_t j = i % code;
            return j % 2 == 0 ? pattern[j / 2] >> 4 : pattern[j / 2] & 0xF;
        };
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(static_cast<unsigned char>((nibble(2 * i) << 4) | nibble(2 * i + 1)));
        return true;
    }
    bool Text(DecodedCommand& c)
    {
        long n = 0;
        std::vector<unsigned char> bytes;
        if (!Number(n) || !Raw(static_cast<std::size_t>(n), bytes))
            return false;
        c.text.assign(bytes.begin(), bytes.end());
        return true;
    }
    bool Operands(DecodedCommand& c)
    {
        unsigned char a = 0, b = 0;
        switch (c.op) {
        case 0x01:
        case 0x03:
            return Text(c);
        case 0x02:
        case 0x0D:
            return Number(c.number) && Block(static_cast<std::size_t>(c.number), c.data);
        case 0x04:
        case 0x07:
            return true;
        case 0x05:
            return Raw(2, c.data);
        case 0x06:
            if (!Raw(2, c.data) || !Number(c.number))
                return false;
            if (m_pos < m_image.size() && m_image[m_pos] == 0x01) {
                c.milliseconds = true;
                ++m_pos;
            }
            return Number(c.repetitions);
        case 0x09:
            return Number(c.number) && Raw(1, c.data);
        case 0x0A:
            if (!Number(c.number))
                return false;
            return m_options.readRegisterRaw ? Raw(static_cast<std::size_t>(c.number), c.data)
                                             : Block(static_cast<std::size_t>(c.number), c.data);
        case 0x0B:
            return Raw(m_options.clockBytes, c.data) && Number(c.number);
        case 0x0C:
            if (!Byte(a) || a != 0x01)
                return false;
            m_compressed = true;
            return true;
        case 0x0E:
            return Number(c.number) && Block(static_cast<std::size_t>(c.number), c.data) &&
                   Block(static_cast<std::size_t>(c.number), c.mask);
        default:
            (void)b;
            return false;
        }
    }

    const std::vector<unsigned char>& m_image;
    DecodeOptions m_options;
    std::size_t m_pos = 0;
    bool m_compressed = false;
};

// A stream of the commands between a CRC command and the end command.
inline std::vector<unsigned char> SealStream(std::vector<unsigned char> commands)
{
    commands.insert(commands.begin(), 3, 0x08);
    commands.push_back(0x04);
    std::vector<unsigned char> image = std::move(commands);
    const unsigned crc = StreamDecoder::ReflectedUmts(image.data() + 3, image.size() - 3);
    image[1] = static_cast<unsigned char>(crc >> 8);
    image[2] = static_cast<unsigned char>(crc);
    return image;
}

} // namespace xfptest
