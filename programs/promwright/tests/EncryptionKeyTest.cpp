// The key texts' conversions and the key dialog's steps without its form:
// saving and loading ".bek" files, their refusals and the password prompt.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

#include "bitstream/KeyFileContainer.h"
#include "devicedb/DeviceList.h"
#include "programs/promwright/app/EncryptionKeys.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using promwright::EncryptionKeyModel;
using prwtest::Scratch;
using Kind = promwright::PromwrightUi::Kind;

TEST(KeyText, ConversionsBetweenAsciiAndHexadecimal)
{
    struct Case {
        const char* name;
        std::string text;
        bool fromAscii;
        std::string expected; // bytes as digits, or the text shown
    };
    // A key has 16 bytes and a shorter text is filled up on the left. "ABC" gives 13 zero bytes,
    // which are 26 digits, and then 41 42 43. The other way, a byte without a printable form shows
    // as a dot, so "7F41" becomes 14 dots of filling, one for 7F, and "A".
    const Case cases[] = {
        {"AsciiRightAligned", "ABC", true, std::string(26, '0') + "414243"},
        {"DotIsZero", "A.B", true, std::string(26, '0') + "410042"},
        {"HighBytesAreZero", "\xE9Z", true, std::string(28, '0') + "005A"},
        {"HexShownAsAscii", std::string(26, '0') + "414243", false, std::string(13, '.') + "ABC"},
        {"UnprintableShownAsDot", "7F41", false, std::string(15, '.') + "A"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> out;
        promwright::ConvertKeyText(c.text, out, c.fromAscii);
        const std::string got = c.fromAscii ? promwright::HexDigits(out) : std::string(out.begin(), out.end());
        EXPECT_EQ(got, c.expected) << c.name;
    }
    std::vector<unsigned char> bytes;
    // Digits are taken in pairs and in either case: "a5" gives 0xA5 and the "F" left over has no
    // partner.
    promwright::HexKeyToBytes("a5F", bytes);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0xA5})) << "a last single digit is dropped";
    EXPECT_TRUE(promwright::IsHexKeyText("00aaFF"));
    EXPECT_FALSE(promwright::IsHexKeyText("00G"));
}

// Stands in for the password form. Answers are handed out in the order they were queued, and an
// empty queue acts like a form closed without a password, which the refusal test relies on.
struct Passwords : promwright::KeyFilePrompts {
    std::optional<std::string> AskPassword(bool saving) override
    {
        asked.push_back(saving);
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::optional<std::string>> answers;
    // Holds for each prompt whether it was for saving (true) or loading (false).
    std::vector<bool> asked;
};

class KeyDialog : public ::testing::Test {
protected:
    KeyDialog() { window.SetDeviceList(std::make_unique<DeviceList>(&prwtest::Database())); }
    Scratch dir;
    promwright::RecordingUi ui;
    // Declared after ui because its constructor takes ui; members are destroyed in reverse order,
    // so ui also outlives the window.
    PromwrightMainWindow window{ui};
    Passwords passwords;
};

TEST_F(KeyDialog, ATypedKeyIsSavedBeforeOkAndLoadsBackInItsForm)
{
    EncryptionKeyModel typed(window, passwords, false);
    EXPECT_EQ(typed.keyText, ".....QUOLDRAXPYN") << "the default key of promwright.ini";
    typed.editText = "ABC";
    // Ok asks for the file and the password while it runs, so both answers have to be queued
    // before the call. The name has no extension, and ".bek" is added to it.
    ui.fileAnswers = {dir.File("key")};
    passwords.answers = {std::string("secret")};
    EXPECT_TRUE(typed.Ok());
    EXPECT_EQ(typed.keyFile, dir.File("key.bek"));
    EXPECT_TRUE(typed.asciiAfterOk);
    EXPECT_TRUE(ui.Has(Kind::Warning, "Encryption key saved to file " + dir.File("key.bek") + ": Successful."));
    EXPECT_EQ(prwtest::ReadText(dir.File("key.bek")).find("ABC"), std::string::npos) << "the key is enciphered";

    // This model starts in the hexadecimal form, so the ASCII form seen after Load comes from the
    // file.
    EncryptionKeyModel loaded(window, passwords, true);
    ui.fileAnswers = {dir.File("key.bek")};
    passwords.answers = {std::string("secret")};
    loaded.Load();
    EXPECT_EQ(loaded.editText, std::string(13, '.') + "ABC") << "shown in the ASCII form it was saved in";
    EXPECT_TRUE(loaded.asciiChosen);
    EXPECT_FALSE(loaded.hexForm);
    EXPECT_TRUE(loaded.Ok()) << "a loaded key closes without saving again";
    // One request came from saving and one from loading. A second save by the last Ok would have
    // made it three.
    EXPECT_EQ(ui.fileRequests.size(), 2u);
    // The form switched back shows the digits.
    loaded.ChangeFormat(false);
    // Each dot turns back into a zero byte: 13 dots give 26 zeros, followed by the digits of
    // "ABC".
    EXPECT_EQ(loaded.editText, std::string(26, '0') + "414243");
}

// The key the settings item encrypts with is the key its dialog saved to
// the key file, also for characters the ASCII form makes zero bytes.
TEST_F(KeyDialog, TheKeyItemEncryptsWithTheKeyItsFileHolds)
{
    CSettings root(nullptr, "root");
    CSettingEncryptionKey item(&root);
    // The keys cover a dot, bytes beyond ASCII with a control character, a key of full length, and
    // a short hexadecimal one. In the first two, characters become zero bytes, and the dialog and
    // the settings item must agree on which.
    const std::pair<std::string, bool> keys[] = {
        {"A.B", false}, {"K\xC3\xA4y\x01", false}, {"ABCDEFGHIJKLMNOP", false}, {"1F", true}};
    for (const auto& [text, hex] : keys) {
        EncryptionKeyModel saver(window, passwords, hex);
        saver.editText = text;
        const std::string path = dir.File("item.bek");
        // The same path serves each key, so the former file is removed first; otherwise Save would
        // meet an existing file.
        std::filesystem::remove(path);
        ui.fileAnswers = {path};
        passwords.answers = {std::string("pw")};
        saver.Save();
        ASSERT_EQ(saver.keyFile, path) << text << ": " << ui.Texts(Kind::Warning);
        std::vector<unsigned char> plain;
        ASSERT_EQ(bitstream::OpenKeyFile(prwtest::ReadBytes(path), "pw", plain), bitstream::kKeyContainerOk);
        item.SetKeyText(text, hex);
        // In the opened record the key occupies bytes 16 to 31. That range is compared with the
        // key the settings item made from the same text.
        EXPECT_EQ(promwright::HexDigits(item.GetKey()), promwright::HexDigits({plain.begin() + 16, plain.begin() + 32}))
            << text;
    }
}

// A key file saved for a Dunor part carries the key's last AES-128 round
// key; for any other part those bytes are 0xFF.
TEST_F(KeyDialog, ADunorPartsKeyFileHoldsTheLastRoundKey)
{
    // The key and round-10 key of the AES-128 key expansion example.
    const std::string key = "2B7E151628AED2A6ABF7158809CF4F3C";
    const std::string lastRoundKey = "D014F9A8C9EE2589E13F0CC8B6630CA6";
    for (const auto& [part, expected] : {std::pair<std::string, std::string>{"dn256", lastRoundKey},
                                         std::pair<std::string, std::string>{"sf256", std::string(32, 'F')},
                                         std::pair<std::string, std::string>{"", std::string(32, 'F')}}) {
        EncryptionKeyModel saver(window, passwords, true);
        saver.partText = part;
        saver.editText = key;
        // A name for each part keeps the saves from meeting a file of an earlier round.
        const std::string path = dir.File("k" + part + ".bek");
        ui.fileAnswers = {path};
        passwords.answers = {std::string("pw")};
        saver.Save();
        ASSERT_EQ(saver.keyFile, path) << part << ": " << ui.Texts(Kind::Warning);
        const prwtest::Bytes file = prwtest::ReadBytes(path);
        std::vector<unsigned char> plain;
        ASSERT_EQ(bitstream::OpenKeyFile(file, "pw", plain), bitstream::kKeyContainerOk) << part;
        // The ranges below reach up to byte 64, so a shorter record has to stop the test before
        // the iterators run past its end.
        ASSERT_GE(plain.size(), 64u);
        EXPECT_EQ(promwright::HexDigits({plain.begin() + 16, plain.begin() + 32}), key) << part;
        // Bytes 48 to 63 hold the last round key, or 0xFF throughout for a part outside the Dunor
        // family and for an empty part name. The key itself, at bytes 16 to 31, is the same in the
        // three cases.
        EXPECT_EQ(promwright::HexDigits({plain.begin() + 48, plain.begin() + 64}), expected) << part;
    }
}

TEST_F(KeyDialog, RefusalsLeaveTheKeyAndTheFiles)
{
    EncryptionKeyModel saver(window, passwords, true);
    saver.editText = "00112233445566778899AABBCCDDEEFF";
    // A missing extension is completed, as the first dialog test shows, but a different one is
    // refused before a file is recorded.
    ui.fileAnswers = {dir.File("key.txt")};
    saver.Save();
    EXPECT_TRUE(ui.Has(Kind::Warning, "The file " + dir.File("key.txt") + " must be of the type .BEK."));
    EXPECT_TRUE(saver.keyFile.empty());

    ui.fileAnswers = {dir.File("good.bek")};
    passwords.answers = {std::string("pw")};
    saver.Save();
    ASSERT_EQ(saver.keyFile, dir.File("good.bek"));
    const std::string before = prwtest::ReadText(dir.File("good.bek"));
    // Over the existing file without a password: nothing is written.
    saver.editText = "FF";
    // The password queue is empty again, since the first save used up its one answer. The prompt
    // therefore returns nothing, and the old file must keep its bytes.
    ui.fileAnswers = {dir.File("good.bek")};
    ui.answer = 1;
    saver.Save();
    EXPECT_TRUE(ui.Has(Kind::Warning, "Password is required to save the encryption Key."));
    EXPECT_EQ(prwtest::ReadText(dir.File("good.bek")), before);

    EncryptionKeyModel loader(window, passwords, true);
    loader.editText = "77";
    ui.fileAnswers = {dir.File("good.bek")};
    passwords.answers = {std::string("wrong")};
    loader.Load();
    EXPECT_TRUE(ui.Has(Kind::Warning, "File " + dir.File("good.bek") + ": The Password does not match."));
    EXPECT_EQ(loader.editText, "77");

    // A changed CRC byte is refused with both values.
    std::string bytes = before;
    // Flipping one bit here makes the stored CRC disagree with the contents. No password is queued
    // for this load, so the CRC warning has to appear without one.
    bytes[bytes.size() - 16] ^= 0x01;
    std::ofstream(dir.File("bad.bek"), std::ios::binary) << bytes;
    ui.fileAnswers = {dir.File("bad.bek")};
    loader.Load();
    EXPECT_TRUE(ui.Has(Kind::Warning, "The CRC does not match. \r\n File CRC \nExpected: 0x")) << ui.Texts(Kind::Warning);
    EXPECT_TRUE(ui.Has(Kind::Warning, "  In File: 0x"));
    EXPECT_EQ(loader.editText, "77");

    // A file whose record holds no key (format byte 0xC0 or more).
    const unsigned char zeros[16] = {};
    // The record is sealed properly and opened with its right password, so the format byte is the
    // sole cause of the refusal.
    const std::vector<unsigned char> noKey = bitstream::EncryptionKeyRecord(zeros, 0xC0, false);
    prwtest::WriteBytes(dir.File("nokey.bek"),
                        bitstream::SealKeyFile(bitstream::KeyFileHeader("test", "", "today"), noKey.data(), "pw"));
    ui.fileAnswers = {dir.File("nokey.bek")};
    passwords.answers = {std::string("pw")};
    loader.Load();
    EXPECT_TRUE(ui.Has(Kind::Warning, "Encryption not selected on file " + dir.File("nokey.bek")))
        << ui.Texts(Kind::Warning);
    EXPECT_EQ(loader.editText, "77");
    // None of the refused loads may leave a file name behind, just as the typed text "77" stayed.
    EXPECT_TRUE(loader.keyFile.empty());

    EncryptionKeyModel empty(window, passwords, true);
    // A new model can start with a default key, so the text is cleared to reach the refusal of an
    // empty one.
    empty.editText.clear();
    EXPECT_FALSE(empty.Ok());
    EXPECT_TRUE(ui.Has(Kind::Warning, "Please enter the encryption key."));
}

} // namespace
