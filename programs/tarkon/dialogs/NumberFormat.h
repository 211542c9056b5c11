#pragma once

#include <cstdint>
#include <string>

// A 32-bit register value (an ID code, a USERCODE, a status word) as the
// text a dialog shows it in.
class CNumberFormat {
public:
    explicit CNumberFormat(std::uint32_t value) : m_value(value) {}

    // 0 decimal, 1 hexadecimal in capitals, 2 octal with a leading zero, 3
    // the 32 bits (most significant first), 4 all four (bits, hexadecimal,
    // decimal, octal, each followed by a blank); any other mode: empty.
    std::string Format(int mode) const;

private:
    std::uint32_t m_value;
};
