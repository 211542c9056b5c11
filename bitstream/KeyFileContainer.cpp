#include "bitstream/KeyFileContainer.h"

#include <string.h>

#include "bitstream/CAES.h"
#include "bitstream/XFPCRCFactory.h"

namespace bitstream {

std::vector<unsigned char> KeyFileHeader(const std::string& versionText, const std::string& part,
                                         const std::string& date)
{
    std::vector<unsigned char> header = {0xFF, 0x00};
    const auto line = [&header](const std::string& text) {
        for (char c : text)
            if (static_cast<unsigned char>(c) != 0xFF)
                header.push_back(static_cast<unsigned char>(c));
        header.push_back(0x00);
    };
    line("Brenvok");
    line("Bitstream.Version: " + versionText);
    line("Design name: ");
    line("Architecture: ");
    line("Part: " + part);
    line("Date: " + date);
    header.push_back(0xFF);
    return header;
}

std::uint16_t KeyFileCrc(const unsigned char* bytes, std::size_t n)
{
    XFPCRCFactory crc;
    crc.Reset();
    crc.CalcCRC16(reinterpret_cast<const char*>(bytes), static_cast<int>(n));
    return crc.GetCRC(false);
}

void KeyFilePasswordKey(const std::string& password, unsigned char key[kKeyBlock])
{
    const std::size_t n = password.size() < kKeyBlock ? password.size() : kKeyBlock;
    for (std::size_t i = 0; i < kKeyBlock; ++i)
        key[i] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(password[i]);
        key[kKeyBlock - n + i] = c < 32 || c >= 127 || c == '.' ? 0 : c;
    }
}

void KeyFileCheckBlock(const unsigned char* header, std::size_t n, unsigned char block[kKeyBlock])
{
    const std::uint16_t crc = KeyFileCrc(header, n);
    for (std::size_t i = 0; i < kKeyBlock; i += 2) {
        block[i] = static_cast<unsigned char>(crc >> 8);
        block[i + 1] = static_cast<unsigned char>(crc & 0xFF);
    }
}

std::vector<unsigned char> SealKeyFile(const std::vector<unsigned char>& header, const unsigned char* record,
                                       const std::string& password)
{
    unsigned char check[kKeyBlock];
    unsigned char pass[kKeyBlock];
    KeyFileCheckBlock(header.data(), header.size(), check);
    KeyFilePasswordKey(password, pass);
    std::vector<unsigned char> file = header;
    file.resize(header.size() + kKeyRecord);
    unsigned char* body = file.data() + header.size();
    for (std::size_t i = 0; i < kKeyRecord; ++i)
        body[i] = i < kKeyBlock ? check[i] : record[i];
    {
        CAES aes;
        for (std::size_t b = 0; b < kKeyRecord; b += kKeyBlock) {
            aes.encrypt(check, body + b, body + b);
            aes.encrypt(pass, body + b, body + b);
        }
    }
    const std::uint16_t crc = KeyFileCrc(file.data(), file.size());
    file.push_back(static_cast<unsigned char>(crc >> 8));
    file.push_back(static_cast<unsigned char>(crc & 0xFF));
    file.insert(file.end(), kKeyTrailer - 2, 0x00);
    ::explicit_bzero(check, sizeof check);
    ::explicit_bzero(pass, sizeof pass);
    return file;
}

int OpenKeyFile(const std::vector<unsigned char>& file, const std::string& password, std::vector<unsigned char>& plain)
{
    std::size_t headerEnd = 0;
    if (!file.empty() && file[0] == 0xFF) {
        for (std::size_t i = 1; i < file.size(); ++i) {
            if (file[i] == 0xFF) {
                headerEnd = i + 1;
                break;
            }
        }
    }
    // A body shorter than the key record cannot hold a key.
    if (headerEnd == 0 || file.size() - headerEnd < kKeyRecord)
        return kKeyContainerNotValid;
    unsigned char check[kKeyBlock];
    unsigned char pass[kKeyBlock];
    KeyFileCheckBlock(file.data(), headerEnd, check);
    KeyFilePasswordKey(password, pass);
    const std::size_t blocks = (file.size() - headerEnd) / kKeyBlock;
    plain.assign(blocks * kKeyBlock, 0);
    {
        CAES aes;
        for (std::size_t b = 0; b < blocks; ++b) {
            unsigned char* out = plain.data() + b * kKeyBlock;
            aes.decrypt(pass, const_cast<unsigned char*>(file.data() + headerEnd + b * kKeyBlock), out);
            aes.decrypt(check, out, out);
        }
    }
    const bool match = ::memcmp(plain.data(), check, kKeyBlock) == 0;
    ::explicit_bzero(check, sizeof check);
    ::explicit_bzero(pass, sizeof pass);
    if (!match) {
        ::explicit_bzero(plain.data(), plain.size());
        plain.clear();
        return kKeyContainerWrongPassword;
    }
    return kKeyContainerOk;
}

std::vector<unsigned char> EncryptionKeyRecord(const unsigned char key[kKeyBlock], unsigned char format,
                                               bool withLastRoundKey)
{
    std::vector<unsigned char> record(kKeyRecord, 0);
    ::memcpy(record.data() + kEncryptionKeyAt, key, kKeyBlock);
    record[kEncryptionFormatAt] = format;
    if (withLastRoundKey) {
        CAES aes;
        aes.get_last_key(record.data() + kEncryptionKeyAt, record.data() + kEncryptionLastKeyAt,
                         record.data() + kEncryptionLastKeyAt);
    } else {
        ::memset(record.data() + kEncryptionLastKeyAt, 0xFF, kKeyBlock);
    }
    return record;
}

bool ReadEncryptionKeyRecord(const std::vector<unsigned char>& plain, unsigned char key[kKeyBlock],
                             unsigned char& format, unsigned char second[kKeyBlock])
{
    if (plain.size() < kKeyRecord)
        return false;
    ::memcpy(key, plain.data() + kEncryptionKeyAt, kKeyBlock);
    format = plain[kEncryptionFormatAt];
    ::memcpy(second, plain.data() + kEncryptionLastKeyAt, kKeyBlock);
    return true;
}

} // namespace bitstream
