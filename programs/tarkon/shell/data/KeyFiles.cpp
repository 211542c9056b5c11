#include "programs/tarkon/shell/data/KeyFiles.h"

#include <string.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/BCString.h"
#include "base/BString.h"
#include "base/Blanks.h"
#include "bitstream/CAES.h"
#include "bitstream/XFPCRCFactory.h"
#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"

namespace {

constexpr std::size_t kBlock = 16;
// The key record every key file carries: four enciphered blocks.
constexpr std::size_t kRecord = 64;

// Bytes that are wiped when they go.
class SecretBytes {
public:
    explicit SecretBytes(std::size_t n = 0) : m_bytes(n, 0) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { Wipe(); }
    void Wipe()
    {
        if (!m_bytes.empty())
            ::explicit_bzero(m_bytes.data(), m_bytes.size());
    }
    std::vector<unsigned char>& Bytes() { return m_bytes; }
    unsigned char* Data() { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    unsigned char& operator[](std::size_t i) { return m_bytes[i]; }

private:
    std::vector<unsigned char> m_bytes;
};

std::string Hex(const unsigned char* bytes, std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text += util_Hex2HexAnsi(static_cast<unsigned char>(bytes[i] >> 4));
        text += util_Hex2HexAnsi(static_cast<unsigned char>(bytes[i] & 0xF));
    }
    return text;
}

// Two characters a byte of the password; controls, 127 and "." weigh as 0.
void PasswordKey(const std::string& password, unsigned char* key)
{
    const std::size_t n = password.size() < kBlock ? password.size() : kBlock;
    for (std::size_t i = 0; i < kBlock; ++i)
        key[i] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(password[i]);
        key[kBlock - n + i] = c < 32 || c == 127 || c == '.' ? 0 : c;
    }
}

std::string Framed(const std::string& path, const char* text)
{
    return "File " + path + ": " + text + "\r\n";
}

// Steps shared by both kinds: CRC, container, the two cipher passes and the
// password check. The body's plaintext in plain; false after the message.
bool ReadKeyRecord(tarkon::ShellContext& context, const std::string& path, const char* password, SecretBytes& plain)
{
    XFPCRCFactory crc;
    BCString stored;
    BCString calculated;
    if (crc.CalculateEncryptionFileCRC(path.c_str(), stored, calculated) < 0) {
        DisplayMessage(context, "File " + path + ": The CRC does not match.\r\n The File might be corrupted.\r\n");
        return false;
    }
    const std::string computedText(calculated.c_str());
    const std::string storedText(stored.c_str());
    if (computedText != "0000" && computedText != storedText) {
        DisplayMessage(context, "File " + path + " The CRC does not match. \r\n File CRC \nExpected: 0x" + computedText +
                                    "  In File: 0x" + storedText + ".\r\n");
        return false;
    }

    SecretBytes file;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            DisplayMessage(context, Framed(path, "Error Open File to read"));
            return false;
        }
        file.Bytes().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t headerEnd = 0;
    if (file.Size() > 0 && file[0] == 0xFF) {
        for (std::size_t i = 1; i < file.Size(); ++i) {
            if (file[i] == 0xFF) {
                headerEnd = i + 1;
                break;
            }
        }
    }
    // A body shorter than the key record cannot hold a key.
    if (headerEnd == 0 || file.Size() - headerEnd < kRecord) {
        DisplayMessage(context, Framed(path, "is not valid."));
        return false;
    }

    SecretBytes passwordKey(kBlock);
    std::string pass = password && *password ? std::string(password) : tarkon::DefaultKeyFilePassword(context);
    PasswordKey(pass, passwordKey.Data());
    ::explicit_bzero(pass.data(), pass.size());
    crc.Reset();
    crc.CalcCRC16(reinterpret_cast<const char*>(file.Data()), static_cast<int>(headerEnd));
    const unsigned short headerCrc = crc.GetCRC(false);
    SecretBytes checkKey(kBlock);
    for (std::size_t i = 0; i < kBlock; i += 2) {
        checkKey[i] = static_cast<unsigned char>(headerCrc >> 8);
        checkKey[i + 1] = static_cast<unsigned char>(headerCrc & 0xFF);
    }

    const std::size_t blocks = (file.Size() - headerEnd) / kBlock;
    plain.Bytes().assign(blocks * kBlock, 0);
    {
        CAES aes;
        for (std::size_t b = 0; b < blocks; ++b) {
            unsigned char* out = plain.Data() + b * kBlock;
            aes.decrypt(passwordKey.Data(), file.Data() + headerEnd + b * kBlock, out);
            aes.decrypt(checkKey.Data(), out, out);
        }
    }
    for (std::size_t i = 0; i < kBlock; ++i) {
        if (plain[i] != checkKey[i]) {
            DisplayMessage(context, Framed(path, "The Password does not match."));
            return false;
        }
    }
    return true;
}

std::string TrimmedPath(const char* path)
{
    return std::string(bkit::TrimSpace(path));
}

} // namespace

namespace tarkon {

std::string DefaultKeyFilePassword(ShellContext& context)
{
    const std::string configured = ReadSetting(context, kKeyFileSection, kDefaultPasswordEntry);
    return configured.empty() ? kBuiltInKeyFilePassword : configured;
}

} // namespace tarkon

int LoadEncryptionKeyFile(tarkon::ShellContext& context, const char* pathText, const char* password,
                          DeviceInfo* device, std::string& key, std::string& keyCopy, int* mode)
{
    if (!pathText || !device)
        return -1;
    const std::string path = TrimmedPath(pathText);
    SecretBytes plain;
    if (!ReadKeyRecord(context, path, password, plain))
        return -1;
    key = Hex(plain.Data() + 16, 16);
    keyCopy = key;
    if (mode)
        *mode = plain[32] & 0x0F;
    if (plain[32] >= 0xC0) {
        DisplayMessage(context, "File " + path + ": Encryption is not selected (the key format is 11).\r\n");
        return -1;
    }
    if (IsDunorFamily(device->GetFamily()))
        key = Hex(plain.Data() + 48, 16);
    DisplayMessage(context, "Encryption key loaded from file " + path + ": Successful.\r\n");
    return 0;
}

int LoadFlashProtectionKeyFile(tarkon::ShellContext& context, const char* pathText, const char* password,
                               std::string& key, int* mode)
{
    if (!pathText)
        return -1;
    const std::string path = TrimmedPath(pathText);
    SecretBytes plain;
    if (!ReadKeyRecord(context, path, password, plain))
        return -1;
    key = Hex(plain.Data() + 16, 8);
    if (mode)
        *mode = plain[24] & 0x0F;
    if (plain[24] >= 0xC0) {
        DisplayMessage(context, "File " + path + ": Flash Protect is not selected (the key format is 11).\r\n");
        return -1;
    }
    DisplayMessage(context, "Flash Protection Key loaded from file " + path + ": Successful.\r\n");
    return 0;
}
