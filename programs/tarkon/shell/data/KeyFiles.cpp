/*
 * Loads and saves enciphered key files holding an encryption key or a flash protection key.
 * Loading trims the path, checks the CRC and the header, deciphers the body under the password,
 * then takes the key and its format byte from fixed offsets of the plaintext. Saving runs the
 * other way: key text becomes bytes in a record, which is sealed behind a header and written
 * through an atomic file. The kinds differ in their record layout and share the remaining steps,
 * so a layout change must reach both the saver and the loader of that kind.
 */
#include "programs/tarkon/shell/data/KeyFiles.h"

#include <string.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/BCString.h"
#include "base/BString.h"
#include "base/Blanks.h"
#include "bitstream/KeyFileContainer.h"
#include "bitstream/XFPCRCFactory.h"
#include "chain/Aes128.h"
#include "devicedb/DeviceInfo.h"
#include "platform/filewriter/AtomicFile.h"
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
    // Deleting the copy also leaves no implicit move, so a buffer has one owner and is handed on
    // by reference.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { Wipe(); }
    // explicit_bzero is used because an ordinary memset of memory about to be freed may be
    // optimised away. The size stays as it was; an empty vector is skipped since its data() may be
    // null.
    void Wipe()
    {
        if (!m_bytes.empty())
            ::explicit_bzero(m_bytes.data(), m_bytes.size());
    }
    // For code that sets the length itself, such as the file read and the container calls. A
    // pointer taken from Data() earlier does not survive a reallocation made through it.
    std::vector<unsigned char>& Bytes() { return m_bytes; }
    unsigned char* Data() { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    unsigned char& operator[](std::size_t i) { return m_bytes[i]; }

private:
    std::vector<unsigned char> m_bytes;
};

// The high digit goes first: the byte 0x3F adds 3 and then F.
std::string Hex(const unsigned char* bytes, std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text += util_Hex2HexAnsi(static_cast<unsigned char>(bytes[i] >> 4));
        text += util_Hex2HexAnsi(static_cast<unsigned char>(bytes[i] & 0xF));
    }
    return text;
}

std::string Framed(const std::string& path, const char* text)
{
    return "File " + path + ": " + text + "\r\n";
}

// A key file that cannot be read is said in a box for the window's user and
// in the log, where a run without a window reports.
void Refuse(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
}

// The checks that need no password: the CRC, the opening and the header,
// so that a damaged file is named before anyone is asked for a password.
// The file's bytes in file; false after the message.
bool ReadCheckedKeyFile(tarkon::ShellContext& context, const std::string& path, SecretBytes& file)
{
    XFPCRCFactory crc;
    BCString stored;
    BCString calculated;
    if (crc.CalculateEncryptionFileCRC(path.c_str(), stored, calculated) < 0) {
        Refuse(context, "File " + path + ": The CRC does not match.\r\n The File might be corrupted.\r\n");
        return false;
    }
    const std::string computedText(calculated.c_str());
    const std::string storedText(stored.c_str());
    // The two CRCs are compared as text, so both must come in the same digit form. A calculated
    // "0000" is accepted whatever the file stores.
    if (computedText != "0000" && computedText != storedText) {
        Refuse(context, "File " + path + " The CRC does not match. \r\n File CRC \nExpected: 0x" + computedText +
                                    "  In File: 0x" + storedText + ".\r\n");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Refuse(context, Framed(path, "Error Open File to read"));
        return false;
    }
    // Binary mode and stream-buffer iterators keep the bytes as they are, with no newline
    // translation and no skipped blanks.
    file.Bytes().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::vector<unsigned char>& bytes = file.Bytes();
    // The header stands between two 0xFF marks: FF 41 42 FF passes, FF 41 42 does not. The empty
    // test must come first, since bytes[0] and begin() + 1 need at least one byte.
    if (bytes.empty() || bytes[0] != 0xFF || std::find(bytes.begin() + 1, bytes.end(), 0xFF) == bytes.end()) {
        Refuse(context, Framed(path, "is not valid."));
        return false;
    }
    return true;
}

// Steps shared by both kinds: the checks above, the two cipher passes and
// the password check. The body's plaintext in plain; false after the
// message.
bool ReadKeyRecord(tarkon::ShellContext& context, const std::string& path, const char* password, SecretBytes& plain)
{
    SecretBytes file;
    if (!ReadCheckedKeyFile(context, path, file))
        return false;
    std::string pass = password && *password ? std::string(password) : tarkon::DefaultKeyFilePassword(context);
    // The result is kept in rc so that the local copy of the password is wiped before any of the
    // returns below.
    const int rc = bitstream::OpenKeyFile(file.Bytes(), pass, plain.Bytes());
    ::explicit_bzero(pass.data(), pass.size());
    if (rc == bitstream::kKeyContainerNotValid) {
        Refuse(context, Framed(path, "is not valid."));
        return false;
    }
    // Whatever is neither "not valid" nor OK is reported as a wrong password, so a new result code
    // of the container would need its own branch above.
    if (rc != bitstream::kKeyContainerOk) {
        Refuse(context, Framed(path, "The Password does not match."));
        return false;
    }
    return true;
}

// path must not be null; the public functions return -1 for a null path before they get here.
std::string TrimmedPath(const char* path)
{
    return std::string(bkit::TrimSpace(path));
}

} // namespace

namespace tarkon {

// An entry that is set but empty counts as unset. Once the setting changes, a file sealed under
// the earlier default no longer opens without its password being given.
std::string DefaultKeyFilePassword(ShellContext& context)
{
    const std::string configured = ReadSetting(context, kKeyFileSection, kDefaultPasswordEntry);
    return configured.empty() ? kBuiltInKeyFilePassword : configured;
}

// The first failing test gives the text. With singleEntry the second entry is ignored; otherwise
// the two must be equal, letter case included.
std::string KeyFilePasswordProblem(const std::string& password, const std::string& again, bool singleEntry)
{
    if (password.empty())
        return "Please Enter the Password";
    if (singleEntry)
        return {};
    if (again.empty())
        return "Please Re-enter the Password";
    if (again != password)
        return "The two entered password did not match.";
    return {};
}

// The configured text is returned as it stands, with no test of its length or digits.
std::string DefaultFlashProtectKey(ShellContext& context)
{
    const std::string configured = ReadSetting(context, kKeyFileSection, kDefaultProtectKeyEntry);
    return configured.empty() ? kBuiltInProtectKey : configured;
}

} // namespace tarkon

// The device serves only to tell whether its family is a Dunor one; the overload below does the
// work. A null device gives -1 without a message.
int LoadEncryptionKeyFile(tarkon::ShellContext& context, const char* pathText, const char* password,
                          DeviceInfo* device, std::string& key, std::string& keyCopy, int* mode, int* form)
{
    if (!device)
        return -1;
    return LoadEncryptionKeyFile(context, pathText, password, IsDunorFamily(device->GetFamily()) != 0, key, keyCopy,
                                 mode, form);
}

int LoadEncryptionKeyFile(tarkon::ShellContext& context, const char* pathText, const char* password, bool dunor,
                          std::string& key, std::string& keyCopy, int* mode, int* form)
{
    if (!pathText)
        return -1;
    const std::string path = TrimmedPath(pathText);
    SecretBytes plain;
    if (!ReadKeyRecord(context, path, password, plain))
        return -1;
    // The key is in bytes 16 to 31, the format byte at 32 and the last round key in 48 to 63.
    // keyCopy keeps the key itself even when the Dunor step below replaces key.
    key = Hex(plain.Data() + 16, 16);
    keyCopy = key;
    // The format byte is split in two: 0x41 gives mode 1 and form 1, 0x01 gives mode 1 and form 0.
    if (mode)
        *mode = plain[32] & 0x0F;
    if (form)
        *form = plain[32] >> 6;
    // From 0xC0 on, both top bits are set. key, keyCopy, mode and form are already filled at this
    // point, so a caller must go by the return value and not by the outputs.
    if (plain[32] >= 0xC0) {
        Refuse(context, "File " + path + ": Encryption is not selected (the key format is 11).\r\n");
        return -1;
    }
    if (dunor) {
        // Sixteen 0xFF bytes are no round key: the file was written for a
        // device of another family, and they would be programmed as the key.
        const unsigned char* last = plain.Data() + 48;
        if (std::all_of(last, last + 16, [](unsigned char b) { return b == 0xFF; })) {
            // The round key is computed from the key in bytes 16 to 31, so such a file still
            // yields the form a Dunor device takes.
            SecretBytes derived(16);
            chain::Aes128::LastRoundKey(plain.Data() + 16, derived.Data());
            key = Hex(derived.Data(), 16);
        } else {
            key = Hex(last, 16);
        }
    }
    DisplayMessage(context, "Encryption key loaded from file " + path + ": Successful.\r\n");
    return 0;
}

// Stops before the cipher, so 0 says nothing about the password. The loaders repeat these checks
// on their own read of the file.
int CheckKeyFile(tarkon::ShellContext& context, const char* pathText)
{
    if (!pathText)
        return -1;
    SecretBytes file;
    return ReadCheckedKeyFile(context, TrimmedPath(pathText), file) ? 0 : -1;
}

int LoadFlashProtectionKeyFile(tarkon::ShellContext& context, const char* pathText, const char* password,
                               std::string& key, int* mode, int* form)
{
    if (!pathText)
        return -1;
    const std::string path = TrimmedPath(pathText);
    SecretBytes plain;
    if (!ReadKeyRecord(context, path, password, plain))
        return -1;
    // This record is shorter than the encryption kind: eight key bytes at 16 to 23, then the
    // format byte at 24. A format byte of 0x44 gives mode 4 and form 1, 0x04 gives mode 4 and form
    // 0.
    key = Hex(plain.Data() + 16, 8);
    if (mode)
        *mode = plain[24] & 0x0F;
    if (form)
        *form = plain[24] >> 6;
    // As in the encryption loader, the outputs are already set when this refuses.
    if (plain[24] >= 0xC0) {
        Refuse(context, "File " + path + ": Flash Protect is not selected (the key format is 11).\r\n");
        return -1;
    }
    DisplayMessage(context, "Flash Protection Key loaded from file " + path + ": Successful.\r\n");
    return 0;
}

namespace {

// bytes key bytes of hexadecimal digits taken as a right-aligned number.
bool KeyBytes(const std::string& key, std::size_t bytes, unsigned char* out)
{
    // A short key is padded on the left: "1F" for 2 bytes becomes "001F", that is 00 1F.
    // tarkon::KeyBytes pads on the right instead and would give 1F 00, so the two are not
    // interchangeable.
    const std::size_t digits = bytes * 2;
    if (key.empty() || key.size() > digits)
        return false;
    const std::string full = std::string(digits - key.size(), '0') + key;
    // The whole text is tested before out is touched, so a bad digit leaves out unchanged.
    for (std::size_t i = 0; i < digits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(full[i])))
            return false;
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(util_HexAnsi2Hex(full[2 * i]) << 4 | util_HexAnsi2Hex(full[2 * i + 1]));
    return true;
}

// SealKeyFile gets a bare pointer without a length, so record must already hold the full record.
// Failures are shown in a box; success goes to the box and the log.
int SaveKeyFile(tarkon::ShellContext& context, const std::string& path, SecretBytes& record, const std::string& device,
                const char* password, const std::string& success)
{
    BCString date;
    util_GetTime(date);
    const std::vector<unsigned char> header = bitstream::KeyFileHeader(
        std::string("Tarkon(R) System Version ") + tarkon::kProgramVersion, device, date.c_str());
    std::string pass = password && *password ? std::string(password) : tarkon::DefaultKeyFilePassword(context);
    SecretBytes file;
    file.Bytes() = bitstream::SealKeyFile(header, record.Data(), pass);
    ::explicit_bzero(pass.data(), pass.size());
    platform::AtomicFile out;
    if (!out.Open(path)) {
        // A file in use is refused in the door's words, not as a file that
        // cannot be made.
        const std::string refused = platform::AtomicFile::InUse(path);
        DisplayMessageBox(context, refused.empty() ? Framed(path, "Error Open File to write")
                                                   : "Error:  " + refused + "\r\n");
        return -1;
    }
    // Commit runs only after a complete write, so a short write is discarded instead of replacing
    // the target.
    if (std::fwrite(file.Data(), 1, file.Size(), out.Stream()) != file.Size() || !out.Commit()) {
        out.Discard();
        DisplayMessageBox(context, Framed(path, "Error Open File to write"));
        return -1;
    }
    DisplayMessageBox(context, success);
    DisplayMessage(context, success);
    return 0;
}

} // namespace

bool KeyFileTargetAccepted(tarkon::ShellContext& context, const std::string& path)
{
    if (const std::string refused = platform::AtomicFile::InUse(path); !refused.empty()) {
        DisplayMessageBox(context, "Error:  " + refused + "\r\n");
        return false;
    }
    // With an error code exists() does not throw. A path that cannot be examined counts as absent,
    // so no question is asked and the save itself meets the trouble.
    std::error_code ec;
    return !std::filesystem::exists(path, ec) ||
           DisplayYesNoBox(context, path + " already exists.\r\nDo you want to replace it?");
}

int SaveFlashProtectionKeyFile(tarkon::ShellContext& context, const char* pathText, const std::string& key,
                               int format, const std::string& device, const char* password)
{
    if (!pathText)
        return -1;
    const std::string path = TrimmedPath(pathText);
    // The record starts zeroed, so bytes 0 to 15 and 25 to 31 stay 0. The key "A3" lands in byte
    // 23 with zeros before it, and loads back as 00000000000000A3.
    SecretBytes record(kRecord);
    if (!KeyBytes(key, 8, record.Data() + 16)) {
        DisplayMessageBox(context, "The Flash Protection Key is not a hexadecimal key of at most 16 digits.\r\n");
        return -1;
    }
    record[24] = static_cast<unsigned char>(format);
    // This fill also puts 0xFF where the encryption loader looks for its format byte, so that
    // loader refuses a flash protection file as format 11.
    for (std::size_t i = 32; i < kRecord; ++i)
        record[i] = 0xFF;
    return SaveKeyFile(context, path, record, device, password,
                       "Flash Protection Key saved to file " + path + ": Successful.\r\n");
}

int SaveEncryptionKeyFile(tarkon::ShellContext& context, const char* pathText, const std::string& key, int format,
                          const std::string& device, bool dunor, const char* password)
{
    if (!pathText)
        return -1;
    const std::string path = TrimmedPath(pathText);
    SecretBytes keyBytes(bitstream::kKeyBlock);
    if (!KeyBytes(key, 16, keyBytes.Data())) {
        DisplayMessageBox(context, "The Encryption Key is not a hexadecimal key of at most 32 digits.\r\n");
        return -1;
    }
    SecretBytes record;
    // The loader expects the key at 16, the format byte at 32 and, for dunor, the last round key
    // at 48, so this record and the loader must stay in step.
    record.Bytes() = bitstream::EncryptionKeyRecord(keyBytes.Data(), static_cast<unsigned char>(format), dunor);
    return SaveKeyFile(context, path, record, device, password,
                       "Encryption key saved to file " + path + ": Successful.\r\n");
}
