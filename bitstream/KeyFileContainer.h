#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bitstream {

// The container that protection key (".key") and encryption key (".bek")
// files share: a header from one 0xFF byte to the next, a 64-byte key
// record whose 16-byte blocks are enciphered with AES-128 first under a key
// made of the header's CRC and then under a key made of the user's
// password, the file CRC and 14 zero bytes.
inline constexpr std::size_t kKeyBlock = 16;
inline constexpr std::size_t kKeyRecord = 64;
inline constexpr std::size_t kKeyTrailer = 16;

enum KeyContainerResult : int {
    kKeyContainerOk = 0,
    kKeyContainerNotValid = -1,     // no header, or a body shorter than the key record
    kKeyContainerWrongPassword = -2 // the check block does not come back
};

// The header the programs write: company, version, design, architecture,
// part and date lines between 0xFF 0x00 and 0x00 0xFF. A 0xFF byte of a
// text is left out (it would end the header).
std::vector<unsigned char> KeyFileHeader(const std::string& versionText, const std::string& part,
                                         const std::string& date);

// The CRC-16 both CRCs of the file use (mirrored bytes into the reflected
// 0xA001 register, no final flip).
std::uint16_t KeyFileCrc(const unsigned char* bytes, std::size_t n);

// The 16-byte key of a password: its characters right-aligned, controls,
// 127 and "." as 0x00; at most 16 characters count.
void KeyFilePasswordKey(const std::string& password, unsigned char key[kKeyBlock]);

// The check block of a header: its CRC, high byte first, eight times.
void KeyFileCheckBlock(const unsigned char* header, std::size_t n, unsigned char block[kKeyBlock]);

// The whole file: header, the record (kKeyRecord bytes; its first block is
// replaced by the check block) enciphered, the file CRC and the zeros.
std::vector<unsigned char> SealKeyFile(const std::vector<unsigned char>& header, const unsigned char* record,
                                       const std::string& password);

// The deciphered body of a file's bytes (every whole block after the
// header) into plain, once its first block is the header's check block.
int OpenKeyFile(const std::vector<unsigned char>& file, const std::string& password, std::vector<unsigned char>& plain);

// The record of an encryption key file (".bek"): the key in bytes 16-31,
// its format byte at 32 (top two bits: 01 or 10 typed as hexadecimal, 00 as
// ASCII, 11 no key), and in bytes 48-63 the last round key of the key's
// AES-128 expansion when the caller's device wants it (else 0xFF).
inline constexpr std::size_t kEncryptionKeyAt = 16;
inline constexpr std::size_t kEncryptionFormatAt = 32;
inline constexpr std::size_t kEncryptionLastKeyAt = 48;
std::vector<unsigned char> EncryptionKeyRecord(const unsigned char key[kKeyBlock], unsigned char format,
                                               bool withLastRoundKey);

// The key, format byte and the record's second key (bytes 48-63) of an
// opened file's plain body; false when the body is shorter than a record.
bool ReadEncryptionKeyRecord(const std::vector<unsigned char>& plain, unsigned char key[kKeyBlock],
                             unsigned char& format, unsigned char second[kKeyBlock]);

} // namespace bitstream
