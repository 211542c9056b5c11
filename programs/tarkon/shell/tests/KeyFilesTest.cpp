#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "bitstream/CAES.h"
#include "bitstream/XFPCRCFactory.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/promwright/app/EncryptionKeys.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/tarkon/shell/data/KeyFiles.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"
#include "rules/ConverterRunner.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using shelltest::TestShell;

// A key file as the key editors write it: the header between two 0xFF, four
// blocks enciphered first under the header's CRC and then under the
// password, the file CRC and fourteen zero bytes.
struct KeyFileSpec {
    std::string password = "secret";
    Bytes key = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    std::uint8_t format = 0x41;
    Bytes secondKey = Bytes(16, 0xFF);
    bool flashProtection = false; // 8 key bytes and the format at byte 24
    std::size_t recordBytes = 64;
    bool corruptCrc = false;
    bool fillerNotZero = false;
};

unsigned short Crc(const Bytes& bytes)
{
    XFPCRCFactory crc;
    crc.Reset();
    crc.CalcCRC16(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    return crc.GetCRC(false);
}

Bytes PasswordKey(const std::string& password)
{
    Bytes key(16, 0);
    const std::size_t n = std::min<std::size_t>(password.size(), 16);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(password[i]);
        key[16 - n + i] = c < 32 || c == 127 || c == '.' ? 0 : c;
    }
    return key;
}

Bytes KeyFile(const KeyFileSpec& spec)
{
    Bytes header = {0xFF, 0x00};
    for (const char* text : {"Brenvok", "Bitstream.Version: Tarkon(R) System Version 18.0.2", "Design name: ",
                             "Architecture: ", "Part: TEST", "Date: Tue Mar  5 14:07:09 2024  "}) {
        header.insert(header.end(), text, text + std::strlen(text));
        header.push_back(0x00);
    }
    header.push_back(0xFF);
    const unsigned short headerCrc = Crc(header);
    Bytes check;
    for (int i = 0; i < 8; ++i) {
        check.push_back(static_cast<std::uint8_t>(headerCrc >> 8));
        check.push_back(static_cast<std::uint8_t>(headerCrc & 0xFF));
    }
    Bytes plain = check;
    if (spec.flashProtection) {
        plain.insert(plain.end(), spec.key.begin(), spec.key.begin() + 8);
        plain.push_back(spec.format);
        plain.resize(plain.size() + 7, 0x00);
        plain.resize(plain.size() + 32, 0xFF);
    } else {
        plain.insert(plain.end(), spec.key.begin(), spec.key.end());
        plain.push_back(spec.format);
        plain.resize(plain.size() + 15, 0x00);
        plain.insert(plain.end(), spec.secondKey.begin(), spec.secondKey.end());
    }
    Bytes passwordKey = PasswordKey(spec.password);
    CAES aes;
    for (std::size_t b = 0; b < plain.size(); b += 16) {
        aes.encrypt(check.data(), plain.data() + b, plain.data() + b);
        aes.encrypt(passwordKey.data(), plain.data() + b, plain.data() + b);
    }
    plain.resize(spec.recordBytes);
    Bytes file = header;
    file.insert(file.end(), plain.begin(), plain.end());
    unsigned short fileCrc = Crc(file);
    if (spec.corruptCrc)
        fileCrc ^= 0x0101;
    file.push_back(static_cast<std::uint8_t>(fileCrc >> 8));
    file.push_back(static_cast<std::uint8_t>(fileCrc & 0xFF));
    file.resize(file.size() + 14, 0x00);
    if (spec.fillerNotZero)
        file.back() = 0x01;
    return file;
}

class KeyFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell.context.g_bCommandLineMode = true;
        shell.context.g_bConsoleOutput = true;
        shell.UseLog();
        device = db.NewFamily()->NewDevice();
        device->SetFamily("BrenvokRovip2");
    }
    std::string Write(const KeyFileSpec& spec, const std::string& name = "design.bek")
    {
        const std::string path = shell.folder.File(name);
        const Bytes bytes = KeyFile(spec);
        shelltest::WriteText(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    int Load(const std::string& path, const char* password)
    {
        return LoadEncryptionKeyFile(shell.context, path.c_str(), password, device, key, keyCopy, &mode);
    }

    TestShell shell;
    DeviceList db;
    DeviceInfo* device = nullptr;
    std::string key;
    std::string keyCopy;
    int mode = -1;
};

constexpr const char* kKey = "00112233445566778899AABBCCDDEEFF";

TEST_F(KeyFiles, AKeyIsReadWithItsPasswordAndNeverReachesTheLog)
{
    const std::string path = Write({});
    EXPECT_EQ(Load("  " + path + " ", "secret"), 0);
    EXPECT_EQ(key, kKey);
    EXPECT_EQ(keyCopy, kKey);
    EXPECT_EQ(mode, 1);
    const std::string success = "Encryption key loaded from file " + path + ": Successful.\r\n";
    EXPECT_EQ(shell.Console(), success);
    EXPECT_NE(shell.Log().find(success), std::string::npos);
    EXPECT_EQ(shell.Log().find(kKey), std::string::npos);
}

TEST_F(KeyFiles, ADunorDeviceTakesTheSecondKey)
{
    KeyFileSpec spec;
    spec.secondKey = Bytes(16, 0x5A);
    device->SetFamily("BrenvokDunor2");
    EXPECT_EQ(Load(Write(spec), "secret"), 0);
    EXPECT_EQ(key, "5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A");
    EXPECT_EQ(keyCopy, kKey);
}

// A file written for a device of another family holds no round key: a Dunor
// device takes the one its key expands to (the key of FIPS-197, A.1).
TEST_F(KeyFiles, ADunorDeviceComputesTheLastRoundKeyAFileOfAnotherFamilyLacks)
{
    KeyFileSpec spec;
    spec.key = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6, 0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};
    device->SetFamily("BrenvokDunor2");
    EXPECT_EQ(Load(Write(spec), "secret"), 0);
    EXPECT_EQ(key, "D014F9A8C9EE2589E13F0CC8B6630CA6");
    EXPECT_EQ(keyCopy, "2B7E151628AED2A6ABF7158809CF4F3C");
}

TEST_F(KeyFiles, FailuresAreReportedWithTheirTexts)
{
    struct Case {
        const char* name;
        KeyFileSpec spec;
        const char* password;
        std::string message; // after "File <path>"
    };
    KeyFileSpec badCrc;
    badCrc.corruptCrc = true;
    KeyFileSpec shortBody;
    shortBody.recordBytes = 32; // with the CRC block a body of 48 bytes
    const Bytes good = KeyFile({});
    const Case cases[] = {
        {"wrong password", {}, "Secret", ": The Password does not match.\r\n"},
        {"bad file CRC", badCrc, "secret", ""},
        {"body shorter than a key record", shortBody, "secret", ": is not valid.\r\n"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(c.spec);
        const std::size_t logSize = shell.Log().size();
        EXPECT_EQ(Load(path, c.password), -1) << c.name;
        std::string message = c.message;
        if (message.empty()) {
            const unsigned short crc = Crc(Bytes(good.begin(), good.end() - 16));
            char expected[8];
            char stored[8];
            std::snprintf(expected, sizeof expected, "%.4X", crc);
            std::snprintf(stored, sizeof stored, "%.4X", crc ^ 0x0101);
            message = std::string(" The CRC does not match. \r\n File CRC \nExpected: 0x") + expected +
                      "  In File: 0x" + stored + ".\r\n";
        }
        EXPECT_EQ(shell.Log().substr(logSize), std::string(shelltest::kStamp) + "File " + path + message + "\r\n")
            << c.name;
    }
}

TEST_F(KeyFiles, ContainerFaults)
{
    // No start marker, no end marker (both without a CRC trailer, so that the
    // container is what fails), a name that is no key file kind.
    const std::string noStart = shell.folder.File("nostart.bek");
    KeyFileSpec unchecked;
    unchecked.fillerNotZero = true;
    Bytes bytes = KeyFile(unchecked);
    bytes[0] = 0x00;
    shelltest::WriteText(noStart, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Load(noStart, "secret"), -1);
    EXPECT_NE(shell.Console().find("File " + noStart + ": is not valid.\r\n"), std::string::npos);

    const std::string noEnd = shell.folder.File("noend.bek");
    shelltest::WriteText(noEnd, std::string(1, '\xFF') + std::string(200, 'h') + std::string(15, '\0') + "\x01");
    EXPECT_EQ(Load(noEnd, "secret"), -1);
    EXPECT_NE(shell.Console().find("File " + noEnd + ": is not valid.\r\n"), std::string::npos);

    const std::string text = Write({}, "design.txt");
    EXPECT_EQ(Load(text, "secret"), -1);
    EXPECT_NE(shell.Console().find("File " + text + ": The CRC does not match.\r\n The File might be corrupted.\r\n"),
              std::string::npos);

    EXPECT_EQ(Load(shell.folder.File("missing.bek"), "secret"), -1);
    EXPECT_EQ(LoadEncryptionKeyFile(shell.context, nullptr, "x", device, key, keyCopy, &mode), -1);
    EXPECT_EQ(LoadEncryptionKeyFile(shell.context, noStart.c_str(), "x", nullptr, key, keyCopy, &mode), -1);
}

TEST_F(KeyFiles, AFileWithoutCrcTrailerIsReadUnchecked)
{
    KeyFileSpec spec;
    spec.fillerNotZero = true;
    EXPECT_EQ(Load(Write(spec), "secret"), 0);
    EXPECT_EQ(key, kKey);
}

TEST_F(KeyFiles, FormatElevenIsRefusedAfterTheKeyIsSet)
{
    for (std::uint8_t format : {0x41, 0x01, 0x81}) {
        KeyFileSpec spec;
        spec.format = format;
        EXPECT_EQ(Load(Write(spec), "secret"), 0) << int(format);
    }
    KeyFileSpec spec;
    spec.format = 0xC3;
    const std::string path = Write(spec);
    EXPECT_EQ(Load(path, "secret"), -1);
    EXPECT_EQ(key, kKey);
    EXPECT_EQ(mode, 3);
    EXPECT_NE(shell.Console().find("File " + path + ": Encryption is not selected (the key format is 11).\r\n"),
              std::string::npos);
}

TEST_F(KeyFiles, PasswordRules)
{
    // No password: the default, a setting with its built-in value.
    KeyFileSpec byDefault;
    byDefault.password = "QUOLDRAXPYN";
    const std::string path = Write(byDefault);
    EXPECT_EQ(Load(path, nullptr), 0);
    EXPECT_EQ(Load(path, ""), 0);
    EXPECT_EQ(Load(path, "QUOLDRAXPYM"), -1);
    tarkon::WriteSetting(shell.context, tarkon::kKeyFileSection, tarkon::kDefaultPasswordEntry, "site-wide");
    EXPECT_EQ(Load(path, nullptr), -1);
    KeyFileSpec site;
    site.password = "site-wide";
    EXPECT_EQ(Load(Write(site, "site.bek"), nullptr), 0);

    // Only the first 16 characters count; "." weighs like a control character.
    KeyFileSpec longer;
    longer.password = "0123456789abcdefIGNORED";
    EXPECT_EQ(Load(Write(longer, "long.bek"), "0123456789abcdef"), 0);
    KeyFileSpec dotted;
    dotted.password = "pass.word";
    EXPECT_EQ(Load(Write(dotted, "dot.bek"), "pass\x01word"), 0);
}

TEST_F(KeyFiles, FlashProtectionKey)
{
    KeyFileSpec spec;
    spec.flashProtection = true;
    spec.format = 0x44;
    const std::string path = Write(spec, "protect.key");
    std::string flashKey;
    int flashMode = -1;
    EXPECT_EQ(LoadFlashProtectionKeyFile(shell.context, path.c_str(), "secret", flashKey, &flashMode), 0);
    EXPECT_EQ(flashKey, "0011223344556677");
    EXPECT_EQ(flashMode, 4);
    EXPECT_NE(shell.Console().find("Flash Protection Key loaded from file " + path + ": Successful.\r\n"),
              std::string::npos);

    spec.format = 0xC4;
    const std::string unselected = Write(spec, "unselected.key");
    EXPECT_EQ(LoadFlashProtectionKeyFile(shell.context, unselected.c_str(), "secret", flashKey, &flashMode), -1);
    EXPECT_NE(shell.Console().find("File " + unselected + ": Flash Protect is not selected (the key format is 11).\r\n"),
              std::string::npos);
}

} // namespace

namespace {

std::string Hex16(const Bytes& b, std::size_t at, std::size_t n)
{
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = at; i < at + n; ++i)
        s += d[b[i] >> 4], s += d[b[i] & 0xF];
    return s;
}

Bytes ReadBytes(const std::string& path)
{
    const std::string text = shelltest::ReadText(path);
    return Bytes(text.begin(), text.end());
}

TEST_F(KeyFiles, SavedEncryptionKeyLoadsBackAndAChangedByteIsRefused)
{
    const std::string path = shell.folder.File("saved.bek");
    ASSERT_EQ(SaveEncryptionKeyFile(shell.context, path.c_str(), "ABC", 0x01, "DEV-1", false, "secret"), 0);
    EXPECT_NE(shell.Console().find("Encryption key saved to file " + path + ": Successful.\r\n"), std::string::npos);
    int form = -1;
    ASSERT_EQ(LoadEncryptionKeyFile(shell.context, path.c_str(), "secret", device, key, keyCopy, &mode, &form), 0);
    EXPECT_EQ(key, std::string(29, '0') + "ABC") << "a short key is a right-aligned number";
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(form, tarkon::kKeyFormAscii);

    EXPECT_EQ(LoadEncryptionKeyFile(shell.context, path.c_str(), "Secret", device, key, keyCopy, &mode), -1);
    EXPECT_NE(shell.Console().find("File " + path + ": The Password does not match.\r\n"), std::string::npos);

    Bytes bytes = ReadBytes(path);
    bytes[10] ^= 0x01; // inside the header
    shelltest::WriteText(path, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(LoadEncryptionKeyFile(shell.context, path.c_str(), "secret", device, key, keyCopy, &mode), -1);
    EXPECT_NE(shell.Console().find("The CRC does not match. \r\n File CRC \nExpected: 0x"), std::string::npos);
}

TEST_F(KeyFiles, SavedProtectionKeyAndDunorLastKeyLoadBack)
{
    const std::string key8 = shell.folder.File("protect.key");
    ASSERT_EQ(SaveFlashProtectionKeyFile(shell.context, key8.c_str(), "A3D0917BE62C58F1", 0x44, "DEV-1", nullptr), 0);
    std::string flashKey;
    int flashMode = -1, form = -1;
    ASSERT_EQ(LoadFlashProtectionKeyFile(shell.context, key8.c_str(), nullptr, flashKey, &flashMode, &form), 0);
    EXPECT_EQ(flashKey, "A3D0917BE62C58F1");
    EXPECT_EQ(flashMode, 4);
    EXPECT_EQ(form, tarkon::kKeyFormHex);

    device->SetFamily("BrenvokDunor2");
    const std::string dunor = shell.folder.File("dunor.bek");
    ASSERT_EQ(SaveEncryptionKeyFile(shell.context, dunor.c_str(), kKey, 0x41, "D2", true, "pw"), 0);
    ASSERT_EQ(LoadEncryptionKeyFile(shell.context, dunor.c_str(), "pw", device, key, keyCopy, &mode), 0);
    EXPECT_EQ(keyCopy, kKey);
    Bytes keyBytes(16), last(16);
    for (std::size_t i = 0; i < 16; ++i)
        keyBytes[i] = static_cast<std::uint8_t>(std::stoi(std::string(kKey + 2 * i, 2), nullptr, 16));
    CAES aes;
    aes.get_last_key(keyBytes.data(), last.data(), last.data());
    EXPECT_EQ(key, Hex16(last, 0, 16));
}

TEST_F(KeyFiles, AWriteThatCannotBeMadeLeavesNoFile)
{
    const std::string path = shell.folder.File("no/such/folder/k.key");
    EXPECT_EQ(SaveFlashProtectionKeyFile(shell.context, path.c_str(), "12", 0x44, "", "pw"), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(SaveFlashProtectionKeyFile(shell.context, shell.folder.File("bad.key").c_str(), "12G4", 0x44, "", "pw"),
              -1);
    EXPECT_FALSE(std::filesystem::exists(shell.folder.File("bad.key")));
}

// A protection key file: its header field by field, and the record under
// both layers as OpenSSL deciphers it, the CRC and the zero filler after.
TEST_F(KeyFiles, AProtectionKeyFileHoldsItsHeaderRecordAndCrcAsOpensslReadsThem)
{
    if (::access("/usr/bin/openssl", X_OK) != 0)
        GTEST_SKIP() << "openssl is not installed (scripts/install-deps installs it)";
    const std::string path = shell.folder.File("lock.key");
    ASSERT_EQ(SaveFlashProtectionKeyFile(shell.context, path.c_str(), "2E4142", 0x04, "J2SIM", "pass.1"), 0);
    const Bytes file = ReadBytes(path);
    std::size_t headerEnd = 1;
    while (headerEnd < file.size() && file[headerEnd] != 0xFF)
        ++headerEnd;
    ASSERT_LT(++headerEnd, file.size());
    ASSERT_EQ(file.size(), headerEnd + 64 + 16);
    const std::string header(file.begin() + 1, file.begin() + static_cast<std::ptrdiff_t>(headerEnd) - 1);
    using std::string_literals::operator""s;
    const std::string fields = "\0Brenvok\0Bitstream.Version: Tarkon(R) System Version 18.0.2\0"s +
                               "Design name: \0Architecture: \0Part: J2SIM\0Date: "s;
    EXPECT_EQ(header.substr(0, fields.size()), fields);
    EXPECT_EQ(header.back(), '\0');
    const unsigned short crc = Crc(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(headerEnd)));
    std::string check;
    for (int i = 0; i < 8; ++i)
        check += Hex16({static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc & 0xFF)}, 0, 2);
    // "pass.1": its "." weighs as 0x00, the six bytes at the end.
    const std::string password = std::string(20, '0') + "706173730031";
    const std::string outer = shell.folder.File("outer.bin");
    const std::string inner = shell.folder.File("inner.bin");
    const std::string plainFile = shell.folder.File("plain.bin");
    shelltest::WriteText(outer, std::string(file.begin() + static_cast<std::ptrdiff_t>(headerEnd),
                                            file.begin() + static_cast<std::ptrdiff_t>(headerEnd + 64)));
    std::string out;
    ASSERT_TRUE(rules::RunProcess("/usr/bin/openssl",
                                  {"enc", "-aes-128-ecb", "-d", "-nopad", "-K", password, "-in", outer, "-out", inner},
                                  "", out)
                    .Succeeded())
        << out;
    ASSERT_TRUE(rules::RunProcess("/usr/bin/openssl",
                                  {"enc", "-aes-128-ecb", "-d", "-nopad", "-K", check, "-in", inner, "-out", plainFile},
                                  "", out)
                    .Succeeded())
        << out;
    const Bytes plain = ReadBytes(plainFile);
    ASSERT_EQ(plain.size(), 64u);
    EXPECT_EQ(Hex16(plain, 0, 16), check);
    EXPECT_EQ(Hex16(plain, 16, 8), "00000000002E4142") << "a short key is a right-aligned number";
    EXPECT_EQ(plain[24], 0x04);
    EXPECT_EQ(Hex16(plain, 25, 7), std::string(14, '0'));
    EXPECT_EQ(Hex16(plain, 32, 32), std::string(64, 'F'));
    const unsigned short fileCrc = Crc(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(headerEnd + 64)));
    EXPECT_EQ(file[headerEnd + 64], fileCrc >> 8);
    EXPECT_EQ(file[headerEnd + 65], fileCrc & 0xFF);
    EXPECT_EQ(Bytes(file.end() - 14, file.end()), Bytes(14, 0x00));
}

// OpenSSL takes off both layers of a written file and finds the key.
TEST_F(KeyFiles, OpensslRecoversTheKeyThroughBothLayers)
{
    if (::access("/usr/bin/openssl", X_OK) != 0)
        GTEST_SKIP() << "openssl is not installed (scripts/install-deps installs it)";
    const std::string path = shell.folder.File("lab.bek");
    ASSERT_EQ(SaveEncryptionKeyFile(shell.context, path.c_str(), kKey, 0x41, "LAB", false, "abc"), 0);
    const Bytes file = ReadBytes(path);
    std::size_t headerEnd = 1;
    while (file[headerEnd] != 0xFF)
        ++headerEnd;
    ++headerEnd;
    const Bytes header(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(headerEnd));
    const unsigned short crc = Crc(header);
    std::string check;
    for (int i = 0; i < 8; ++i)
        check += Hex16({static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc & 0xFF)}, 0, 2);
    const std::string password = std::string(26, '0') + "616263";
    const std::string outer = shell.folder.File("outer.bin");
    const std::string inner = shell.folder.File("inner.bin");
    const std::string inner2 = shell.folder.File("plain.bin");
    shelltest::WriteText(outer, std::string(file.begin() + static_cast<std::ptrdiff_t>(headerEnd),
                                            file.begin() + static_cast<std::ptrdiff_t>(headerEnd + 64)));
    std::string out;
    ASSERT_TRUE(rules::RunProcess("/usr/bin/openssl",
                                  {"enc", "-aes-128-ecb", "-d", "-nopad", "-K", password, "-in", outer, "-out", inner},
                                  "", out)
                    .Succeeded())
        << out;
    ASSERT_TRUE(rules::RunProcess("/usr/bin/openssl",
                                  {"enc", "-aes-128-ecb", "-d", "-nopad", "-K", check, "-in", inner, "-out", inner2}, "",
                                  out)
                    .Succeeded())
        << out;
    const Bytes plain = ReadBytes(inner2);
    ASSERT_EQ(plain.size(), 64u);
    EXPECT_EQ(Hex16(plain, 0, 16), check);
    EXPECT_EQ(Hex16(plain, 16, 16), kKey);
    EXPECT_EQ(plain[32], 0x41);
    EXPECT_EQ(Hex16(plain, 48, 16), std::string(32, 'F'));
}

} // namespace

namespace {

TEST(KeyFilePassword, RefusalsInOrder)
{
    struct Case {
        const char *password, *again;
        bool single;
        const char* problem;
    };
    const Case cases[] = {
        {"", "", false, "Please Enter the Password"},
        {"secret", "", false, "Please Re-enter the Password"},
        {"secret", "Secret", false, "The two entered password did not match."},
        {"secret", "secret", false, ""},
        {"secret", "anything", true, ""},
        {"", "", true, "Please Enter the Password"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarkon::KeyFilePasswordProblem(c.password, c.again, c.single), c.problem) << c.password << "/" << c.again;
}

} // namespace

namespace {

struct OnePassword : promwright::KeyFilePrompts {
    std::optional<std::string> AskPassword(bool) override { return std::string("pw"); }
};

// Promwright's key dialog and Tarkon share the file: each reads what the
// other wrote.
TEST_F(KeyFiles, PromwrightsKeyFilesAndTarkonsReadEachOther)
{
    promwright::RecordingUi ui;
    PromwrightMainWindow window(ui);
    window.SetDeviceList(std::make_unique<DeviceList>());
    OnePassword password;
    promwright::EncryptionKeyModel saver(window, password, true);
    saver.editText = kKey;
    const std::string fromPromwright = shell.folder.File("promwright.bek");
    ui.fileAnswers = {fromPromwright};
    ASSERT_TRUE(saver.Ok()) << ui.Texts(promwright::PromwrightUi::Kind::Warning);
    ASSERT_EQ(Load(fromPromwright, "pw"), 0);
    EXPECT_EQ(key, kKey);

    const std::string fromTarkon = shell.folder.File("tarkon.bek");
    ASSERT_EQ(SaveEncryptionKeyFile(shell.context, fromTarkon.c_str(), kKey, 0x41, "DEV-1", false, "pw"), 0);
    promwright::EncryptionKeyModel loader(window, password, true);
    ui.fileAnswers = {fromTarkon};
    loader.Load();
    EXPECT_EQ(loader.editText, kKey) << ui.Texts(promwright::PromwrightUi::Kind::Warning);
    EXPECT_EQ(loader.keyFile, fromTarkon);
}

} // namespace
