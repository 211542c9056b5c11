#pragma once

#include <cstddef>
#include <string>
#include <vector>

class SvpData;

namespace tarkon {

// count bytes from hexadecimal text, two digits a byte in text order, the
// first digit high; missing digits and characters that are no digit count
// as 0, digits beyond count bytes are not read.
std::vector<unsigned char> KeyBytes(const std::string& text, std::size_t count);

// A key as the security options store it (the device's shift order): count
// bytes of the typed text, for an AES key (count 16) replaced by its last
// AES-128 round key first, then the whole value bit-reversed and written as
// upper-case hexadecimal, two digits a byte.
std::string StoredKeyForm(const std::string& text, std::size_t count, bool aesLastRoundKey);

// Replaces any field of that name with one row of bits holding the key
// bytes of text; false when the row cannot be made or written.
bool WriteKeyField(SvpData& data, const char* name, int bits, const std::string& text);

// A flash protection key as typed or stored: exactly 16 hexadecimal digits
// (a shorter text would be padded with zero bits and lock the device with
// a key nobody typed).
bool IsProtectKeyText(const std::string& text);

// The hexadecimal text of a key typed in ASCII: two upper-case digits per
// character, control characters, DEL and "." counting as 0, left-padded
// with "0" to digits.
std::string AsciiKeyToHex(const std::string& key, std::size_t digits);

// The ASCII form of a hexadecimal key: digit pairs, the first high (a
// character that is no digit counts as 0, a lone last digit is dropped);
// printable bytes as themselves, others as "."; left-padded with "." to
// chars.
std::string HexKeyToAscii(const std::string& hex, std::size_t chars);

} // namespace tarkon
