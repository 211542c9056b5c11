#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "rules/CharFileUtil.h"

namespace fs = std::filesystem;

namespace {

TEST(HexCharacters, DigitsMapBothWaysAndEverythingElseIsZero)
{
    struct Case {
        unsigned char value;
        char digit;
    };
    const Case cases[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {15, 'F'}};
    for (const Case& c : cases) {
        EXPECT_EQ(Hex2HexAnsi(c.value), c.digit);
        EXPECT_EQ(HexAnsi2Hex(c.digit), c.value);
        EXPECT_EQ(_CharToHex(c.digit), c.value);
    }
    EXPECT_EQ(Hex2HexAnsi(16), '\0');
    EXPECT_EQ(Hex2HexAnsi(255), '\0');
    EXPECT_EQ(HexAnsi2Hex('a'), 10);
    EXPECT_EQ(HexAnsi2Hex('f'), 15);
    EXPECT_EQ(HexAnsi2Hex('g'), 0);
    EXPECT_EQ(HexAnsi2Hex('G'), 0);
    EXPECT_EQ(_CharToHex('/'), 0);
}

TEST(CharacterClasses, BlankTabDigitsAndHexDigits)
{
    EXPECT_TRUE(IsWhiteSpace(' '));
    EXPECT_TRUE(IsWhiteSpace('\t'));
    EXPECT_FALSE(IsWhiteSpace('\n'));
    EXPECT_FALSE(IsWhiteSpace('\r'));
    for (char c : std::string("0123456789abcdefABCDEF"))
        EXPECT_TRUE(IsHexDigit(c)) << c;
    for (char c : std::string("gG/:@`\x80"))
        EXPECT_FALSE(IsHexDigit(c)) << c;
    EXPECT_TRUE(_IsDigit('0'));
    EXPECT_TRUE(_IsDigit('9'));
    EXPECT_FALSE(_IsDigit('a'));
    EXPECT_FALSE(_IsDigit('\xB2')); // superscript two is no digit here
}

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("rules_files_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(FileTest, ReadableOnlyForAnExistingRegularFile)
{
    const fs::path file = dir / "a.svf";
    std::ofstream(file) << "TRST OFF;\n";
    EXPECT_TRUE(IsFileReadable(file.c_str()));
    EXPECT_FALSE(IsFileReadable((dir / "missing.svf").c_str()));
    EXPECT_FALSE(IsFileReadable(dir.c_str()));
    const fs::path fifo = dir / "nobody-writes.svf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(IsFileReadable(fifo.c_str())) << "answered at once, without a writer";
    EXPECT_FALSE(IsFileReadable("/dev/zero"));
    EXPECT_FALSE(IsFileReadable(""));
    EXPECT_FALSE(IsFileReadable(nullptr));
}

TEST_F(FileTest, WriteableTestLeavesAnExistingFileUnchanged)
{
    const fs::path file = dir / "keep.tke";
    std::ofstream(file) << "data";
    EXPECT_TRUE(IsFileWriteable(file.c_str()));
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "data");
}

TEST_F(FileTest, WriteableTestOfAMissingFileRemovesItAgain)
{
    const fs::path file = dir / "new.tke";
    EXPECT_TRUE(IsFileWriteable(file.c_str()));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileTest, NotWriteableInAMissingFolderAndNothingIsCreated)
{
    const fs::path file = dir / "nofolder" / "x.tke";
    EXPECT_FALSE(IsFileWriteable(file.c_str()));
    EXPECT_FALSE(fs::exists(dir / "nofolder"));
    EXPECT_FALSE(IsFileWriteable(""));
    EXPECT_FALSE(IsFileWriteable(nullptr));
}

TEST_F(FileTest, DanglingLinkIsNotFollowedToCreateItsTarget)
{
    const fs::path link = dir / "link.tke";
    fs::create_symlink(dir / "target.tke", link);
    EXPECT_FALSE(IsFileWriteable(link.c_str()));
    EXPECT_FALSE(fs::exists(dir / "target.tke"));
    EXPECT_TRUE(fs::is_symlink(link));
}

} // namespace
