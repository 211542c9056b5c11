/*
 * Reads number files one line at a time, a line giving one value, and stores the values at
 * consecutive addresses from 0. The loaders share one reader, which reports both the end of the
 * file and a failure as false; its error text tells them apart.
 */
#include "tools/qor8sim/PromFile.h"

#include "tools/pelto8/Pelto8.h"

namespace pelto8 {

namespace {

int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Streams the line, so that memory stays the same whatever its length. Only
// the low bits of a long run count (the PROM takes 18, the scratchpad 8),
// so the value keeps 32 and wraps.
bool ValueReader::Next(std::uint32_t& value)
{
    int c = std::getc(m_file);
    if (c == EOF) {
        // A file that cannot be read is no empty file.
        if (std::ferror(m_file))
            m_error = "cannot read the file";
        return false;
    }
    ++m_line;
    bool inRun = false, done = false, any = false;
    std::uint32_t v = 0;
    for (; c != EOF && c != '\n'; c = std::getc(m_file)) {
        if (done)
            continue;
        const bool decimal = c >= '0' && c <= '9';
        const bool digit = m_binary ? decimal : HexValue(c) >= 0;
        if (!digit) {
            // Text before the number is skipped and the first other character after it ends it: in
            // hex, "@12 34" gives 0x12.
            done = inRun;
            continue;
        }
        if (m_binary && c != '0' && c != '1') {
            m_error = Format("invalid binary character '%c'", c);
            return false;
        }
        inRun = any = true;
        v = m_binary ? (v << 1) | static_cast<std::uint32_t>(c - '0') : (v << 4) | static_cast<std::uint32_t>(HexValue(c));
    }
    if (std::ferror(m_file)) {
        m_error = "cannot read the file";
        return false;
    }
    // A line without digits still takes an address and fills it with ones.
    value = any ? v : 0xFFFFFFFFu;
    return true;
}

bool load_prom(ValueReader& reader, int size, std::vector<std::uint32_t>& prom, std::string& error)
{
    prom.assign(static_cast<std::size_t>(size), 0);
    int count = 0;
    std::uint32_t value = 0;
    // The count is checked after reading, so a file of exactly `size` values fits and one more
    // fails.
    while (reader.Next(value)) {
        if (count >= size) {
            error = Format("prom full, increase promsize %d, %d", count, size);
            return false;
        }
        prom[static_cast<std::size_t>(count++)] = value;
    }
    error = reader.error();
    return error.empty();
}

bool load_data(ValueReader& reader, std::vector<std::uint8_t>& xsp, std::string& error)
{
    std::size_t count = 0;
    std::uint32_t value = 0;
    while (reader.Next(value)) {
        if (count >= xsp.size()) {
            error = "scratchpad full, increase scratchpad size (i.e., page pointer)";
            return false;
        }
        // Keeps the low byte: 0x1234 is stored as 0x34.
        xsp[count++] = static_cast<std::uint8_t>(value);
    }
    error = reader.error();
    return error.empty();
}

} // namespace pelto8
