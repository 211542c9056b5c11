/*
 * Exercises CRegistryKey against an ini file in a temporary folder, both through its own calls and
 * by looking at the text on disk. A test picks a root, opens or creates a key below it, then sets,
 * reads or deletes values; the value calls work on the key that SetKey or CreateKey left current.
 * A test that sets no root works below HKEY_CURRENT_USER. The fixture is built anew for each test,
 * so no key object carries its state into the next one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/BFile.h"
#include "base/PrivateTempDir.h"
#include "platform/system/RegistryKey.h"

namespace {

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text has left its buffer
    // before a reader opens the file.
    std::ofstream(path, std::ios::binary) << text;
}

struct RegistryFixture : ::testing::Test {
    bkit::PrivateTempDir dir{"regkey"};
    // Uses dir, so it must stay declared after it: members are initialised in the order of their
    // declaration.
    std::string file = dir.Path() + "/Registry.ini";
    CRegistryKey key;
    void SetUp() override { key.SetFile(file); }
    // Reads the file past the key object, so a check sees what a setter has stored by the time it
    // returns.
    std::string Text() const
    {
        std::string text;
        bkit::ReadWholeFile(file, text);
        return text;
    }
};

TEST_F(RegistryFixture, RootsOutsideTheFourLowestAreRefused)
{
    EXPECT_FALSE(key.SetRoot(HKEY_CURRENT_CONFIG));
    EXPECT_FALSE(key.SetRoot(0x1234));
    // A refused root leaves the one before it, here the default.
    EXPECT_EQ(key.GetRoot(), HKEY_CURRENT_USER);
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
        EXPECT_TRUE(key.SetRoot(root));
        EXPECT_EQ(key.GetRoot(), root);
    }
}

TEST_F(RegistryFixture, TheMutexSwitchIsFourRawBytesInTheKeysSection)
{
    ASSERT_TRUE(key.SetRoot(HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(key.SetKey("SOFTWARE\\Brenvok\\Tarkon\\Setting", false)); // not there yet
    EXPECT_EQ(key.GetKey(), "");                                         // the path stays as it was
    ASSERT_TRUE(key.SetKey("SOFTWARE\\Brenvok\\Tarkon\\Setting", true));
    ASSERT_TRUE(key.SetDWORD("Mutex", 0x01020304));
    // The section name is the root and the whole path; the number is stored lowest byte first, so
    // 0x01020304 becomes 04,03,02,01.
    EXPECT_NE(Text().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brenvok\\Tarkon\\Setting]\r\nMutex=hex:04,03,02,01\r\n"),
              std::string::npos);
    EXPECT_EQ(key.GetDataType("Mutex"), REG_BINARY);
    EXPECT_EQ(key.GetDataSize("Mutex"), 4);
    EXPECT_EQ(key.GetDWORD("mutex", 7), 0x01020304u); // names ignore case

    CRegistryKey other;
    // A second object shares nothing with the first but the file, and finds the key by a path in
    // another case.
    other.SetFile(file);
    other.SetRoot(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(other.SetKey("software\\brenvok\\tarkon\\setting", false));
    EXPECT_EQ(other.GetDWORD("Mutex", 7), 0x01020304u);
    // The levels above are keys of their own.
    ASSERT_TRUE(other.SetKey("SOFTWARE\\Brenvok", false));
    // Only direct subkeys count: Tarkon does, Tarkon\Setting below it does not.
    EXPECT_EQ(other.GetSubKeyCount(), 1);
}

TEST_F(RegistryFixture, TypedReadersTakeWhatFitsAndOtherwiseTheDefault)
{
    WriteFile(file,
                         "[HKEY_CURRENT_USER\\K]\r\n"
                         "Big=hex:01,02,03,04,05\r\n"
                         "Small=hex:05\r\n"
                         "Legacy=3\r\n"
                         "Dword=dword:0000002a\r\n"
                         "Text=sz:hello world\r\n"
                         "Path=expand_sz:%HOME%/x\r\n"
                         "Broken=hex:0g\r\n");
    ASSERT_TRUE(key.SetKey("K", false));
    EXPECT_EQ(key.GetDWORD("Big", 9), 9u);     // more than 4 bytes
    EXPECT_EQ(key.GetDWORD("Missing", 9), 9u);
    // The one byte 05 is the lowest; the bytes it lacks count as zero.
    EXPECT_EQ(key.GetDWORD("Small", 9), 5u);   // fewer bytes fit
    EXPECT_EQ(key.GetDWORD("Legacy", 9), 3u);  // a plain decimal
    EXPECT_EQ(key.GetDWORD("Dword", 9), 42u);
    // The g is no hex digit, which voids the whole value: it reads as missing.
    EXPECT_EQ(key.GetDWORD("Broken", 9), 9u);
    EXPECT_FALSE(key.ValueExists("Broken"));
    EXPECT_EQ(key.GetString("Text", "d"), "hello world");
    EXPECT_EQ(key.GetString("Path", "d"), "%HOME%/x"); // never expanded
    EXPECT_EQ(key.GetString("Small", "d"), "d");       // no string type
    // Eleven characters and the terminating zero.
    EXPECT_EQ(key.GetDataSize("Text"), 12);
    EXPECT_EQ(key.GetDataSize("Missing"), -1);
    EXPECT_EQ(key.GetDataType("Missing"), 0);
    // Seven lines less Broken.
    EXPECT_EQ(key.GetValueCount(), 6);
}

TEST_F(RegistryFixture, StringsUpTo254CharactersAndAnyBytesRoundTrip)
{
    ASSERT_TRUE(key.CreateKey("Strings"));
    EXPECT_TRUE(key.SetString("Full", std::string(254, 'x')));
    EXPECT_EQ(key.GetDataSize("Full"), 255);
    EXPECT_FALSE(key.SetString("Long", std::string(255, 'x')));
    EXPECT_FALSE(key.ValueExists("Long"));
    // Outer blanks, line breaks and a byte above 0x7F would not survive as plain ini text, yet
    // must come back unchanged.
    const std::string odd = "  two\r\nlines\t \xae ";
    ASSERT_TRUE(key.SetString("Odd", odd));
    EXPECT_EQ(key.GetString("Odd", ""), odd);
    EXPECT_EQ(key.GetDataType("Odd"), REG_SZ);
    // The empty name is the key's default value, written as @.
    ASSERT_TRUE(key.SetString("", "default"));
    EXPECT_NE(Text().find("@=sz:default"), std::string::npos);

    ASSERT_TRUE(key.SetDouble("Pi", 3.25));
    // 3.25 is exact in binary, so plain equality holds.
    EXPECT_EQ(key.GetDouble("Pi", 0), 3.25);
    ASSERT_TRUE(key.SetRecord12("R", {1, 2, 3}));
    EXPECT_EQ(key.GetRecord12("R", {}), (CRegistryKey::Record12{1, 2, 3}));
    std::array<std::uint8_t, 16> r16{};
    // Only the last byte is set, so a copy cut short would show.
    r16[15] = 0xEE;
    ASSERT_TRUE(key.SetRecord16("R16", r16));
    std::array<std::uint8_t, 16> back{};
    ASSERT_TRUE(key.GetRecord16("R16", back));
    EXPECT_EQ(back, r16);
    CRegistryKey::FontBytes font{};
    font[0] = 1;
    EXPECT_FALSE(key.GetFont("NoFont", font));
    EXPECT_EQ(font[0], 1); // left untouched
}

TEST_F(RegistryFixture, EmptyPathsKeysWithSubkeysAndDeletes)
{
    ASSERT_TRUE(key.CreateKey("A\\B"));
    EXPECT_TRUE(key.SetKey("", false));
    EXPECT_EQ(key.GetKey(), "");
    EXPECT_EQ(key.GetSubKeyCount(), 1); // the root holds A
    ASSERT_TRUE(key.SetDWORD("OnTheRoot", 5));
    EXPECT_EQ(key.GetDWORD("OnTheRoot", 0), 5u);
    EXPECT_FALSE(key.DeleteKey("A"));     // it has a subkey
    EXPECT_TRUE(key.DeleteKey("Nowhere")); // a missing key counts as deleted
    ASSERT_TRUE(key.SetKey("A\\B", false));
    ASSERT_TRUE(key.SetDWORD("V", 1));
    EXPECT_TRUE(key.DeleteValue("V"));
    // Unlike a missing key, a missing value is reported as a failure.
    EXPECT_FALSE(key.DeleteValue("V"));
    EXPECT_TRUE(key.DeleteKey("A\\B"));
    EXPECT_TRUE(key.DeleteKey("A"));
    EXPECT_FALSE(key.KeyExists("A"));
    // Brackets would break the section line, and an equals sign in a name would move the point
    // where the value starts.
    EXPECT_FALSE(key.SetKey("Bad[Name]", true));
    EXPECT_FALSE(key.SetString("a=b", "x"));
}

} // namespace
