/*
 * Converts key text between its typed, byte, stored and ASCII forms, and writes keys into fuse
 * data and security options. StoredKeyForm, WriteKeyField and HexKeyToAscii rest on KeyBytes,
 * which rejects nothing, so malformed text has to be caught before it gets there.
 * StoreEncryptionKeyEntry passes a dialog's key, in stored form, and its settings to the option.
 */
#include "programs/tarkon/shell/data/KeyForm.h"

#include "programs/tarkon/shell/data/KeyEntries.h"

#include <cctype>
#include <cstdio>

#include "chain/Aes128.h"
#include "chain/XcfDevOption.h"
#include "fusedata/SvpData.h"

namespace tarkon {

// Short text is filled up on the right: "A5F" with count 2 gives A5 F0.
std::vector<unsigned char> KeyBytes(const std::string& text, std::size_t count)
{
    std::vector<unsigned char> bytes(count, 0);
    for (std::size_t i = 0; i < count * 2 && i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int digit = std::isdigit(c) ? c - '0' : std::isxdigit(c) ? std::toupper(c) - 'A' + 10 : 0;
        bytes[i / 2] = static_cast<unsigned char>(bytes[i / 2] | (i % 2 == 0 ? digit << 4 : digit));
    }
    return bytes;
}

std::string StoredKeyForm(const std::string& text, std::size_t count, bool aesLastRoundKey)
{
    std::vector<unsigned char> bytes = KeyBytes(text, count);
    // The round key exists for a 16-byte key; with any other count the flag has no effect.
    if (aesLastRoundKey && count == 16) {
        unsigned char last[16] = {};
        chain::Aes128::LastRoundKey(bytes.data(), last);
        bytes.assign(last, last + 16);
    }
    std::string stored;
    // Bytes are taken last to first and each is mirrored, which reverses the whole value: "1234"
    // with count 2 gives 2C (from 34), then 48 (from 12), so "2C48".
    for (std::size_t i = count; i-- > 0;) {
        const unsigned char b = bytes[i];
        unsigned char r = 0;
        for (int k = 0; k < 8; ++k)
            r = static_cast<unsigned char>(r | (((b >> k) & 1u) << (7 - k)));
        char hex[3];
        std::snprintf(hex, sizeof hex, "%.2X", r);
        stored += hex;
    }
    return stored;
}

bool WriteKeyField(SvpData& data, const char* name, int bits, const std::string& text)
{
    data.DeleteDataField(name);
    SVFDataField* field = data.AddDataField();
    if (field == nullptr)
        return false;
    field->SetFieldName(name);
    BByteBuffer* row = field->AddRow(bits);
    if (row == nullptr)
        return false;
    // Only whole bytes are written, so bits should be a multiple of 8; 128 gives 16 bytes.
    for (unsigned char b : KeyBytes(text, static_cast<std::size_t>(bits / 8))) {
        if (row->WriteData(b) == 0)
            return false;
    }
    return true;
}

bool IsProtectKeyText(const std::string& text)
{
    if (text.size() != 16)
        return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string AsciiKeyToHex(const std::string& key, std::size_t digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : key) {
        // "." counts as 0 because HexKeyToAscii shows unprintable bytes that way. "A1" with 8
        // digits gives "00004131"; a longer key is not cut.
        if (c < 32 || c == 127 || c == '.')
            c = 0;
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    if (hex.size() < digits)
        hex.insert(0, digits - hex.size(), '0');
    return hex;
}

std::string HexKeyToAscii(const std::string& hex, std::size_t chars)
{
    std::string text;
    for (unsigned char b : KeyBytes(hex, hex.size() / 2))
        text += b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
    if (text.size() < chars)
        text.insert(0, chars - text.size(), '.');
    return text;
}

std::string StoreEncryptionKeyEntry(SecurityOption& option, const EncryptionKeyEntry& entry, bool dunorFamily)
{
    constexpr std::size_t kSecurityKeyBytes = 16;
    // The last round key replaces the typed key in the stored form, which is why the typed one is
    // kept separately here.
    const bool lastRoundKey = dunorFamily && entry.version == 0;
    if (lastRoundKey && entry.keyFile.empty())
        option.SetOriginalSecurityKey(entry.key.c_str());
    const std::string stored = StoredKeyForm(entry.key, kSecurityKeyBytes, lastRoundKey);
    option.SetSecurityKey(stored.c_str());
    option.SetSecurityKeyVersion(entry.version);
    option.SetSecurityKeyDisplay(entry.display);
    option.SetSecurityLock(entry.lock != 0);
    // The password is stored only along with a file name; an empty one leaves the option's
    // password as it was.
    if (!entry.keyFile.empty()) {
        option.SetBEKFileName(entry.keyFile.c_str());
        if (!entry.keyFilePassword.empty())
            option.SetBEKFilePassword(entry.keyFilePassword.c_str());
    }
    return stored;
}

} // namespace tarkon
