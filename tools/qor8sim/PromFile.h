#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pelto8 {

// Reads the simulator's files, one value a line: in the hexadecimal form the
// first run of hexadecimal digits, in the binary form the first run of
// decimal digits (all of them 0 or 1). A line without digits is -1.
class ValueReader {
public:
    ValueReader(std::FILE* file, bool binary) : m_file(file), m_binary(binary) {}

    // The next line's value; false at the end of the file or at an error
    // (then error() says which, and line() is the line it is in).
    bool Next(std::uint32_t& value);
    int line() const { return m_line; }
    const std::string& error() const { return m_error; }

private:
    std::FILE* m_file;
    bool m_binary;
    int m_line = 0;
    std::string m_error;
};

// The PROM of size words from a file: false with the message of the first
// error (a bad digit, more lines than words).
bool load_prom(ValueReader& reader, int size, std::vector<std::uint32_t>& prom, std::string& error);
// Bytes of the scratchpad from address 0.
bool load_data(ValueReader& reader, std::vector<std::uint8_t>& xsp, std::string& error);

} // namespace pelto8
