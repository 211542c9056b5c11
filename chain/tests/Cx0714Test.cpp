#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/tests/NonRegularFiles.h"
#include "chain/cx0714.h"
#include "XcfTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

std::uint32_t Word(const Bytes& b, std::size_t at)
{
    return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24)
        | (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16)
        | (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) | static_cast<unsigned char>(b[at + 3]);
}

class FileCipher : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("cx0714-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // Only the files the test itself left, no temporary ones.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    Bytes Encipher(const Bytes& plain)
    {
        xcftest::Spit(Path("plain"), plain);
        cx0714 cipher;
        EXPECT_EQ(cipher.Chipher(Path("plain").c_str(), Path("enc").c_str()), 0);
        return xcftest::Slurp(Path("enc"));
    }

    fs::path m_dir;
};

TEST_F(FileCipher, EncipheredSizeIsHeaderPlusWholeBlocksAfterTheEndMark)
{
    struct Case {
        std::size_t plain;
        std::size_t enciphered;
    };
    const Case cases[] = {{0, 36}, {1, 36}, {11, 36}, {12, 48}, {23, 48}, {24, 60}, {1000, 24 + 12 * 84}};
    for (const Case& c : cases) {
        const Bytes enc = Encipher(Bytes(c.plain, 'x'));
        EXPECT_EQ(enc.size(), c.enciphered) << c.plain << " plain bytes";
        EXPECT_EQ(enc.substr(0, 8), "__cx0714");
    }
}

TEST_F(FileCipher, EmptyFileCarriesZeroCrcAndTheKeyUnmasked)
{
    cx0714 cipher;
    xcftest::Spit(Path("empty"), "");
    ASSERT_EQ(cipher.Chipher(Path("empty").c_str(), Path("enc").c_str()), 0);
    const Bytes enc = xcftest::Slurp(Path("enc"));
    ASSERT_EQ(enc.size(), 36u);
    EXPECT_EQ(Word(enc, 8), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Word(enc, 12 + 4 * i), static_cast<std::uint32_t>(cipher.GetKeyRegister(i)));

    cx0714 other;
    ASSERT_EQ(other.Dechipher(Path("enc").c_str(), Path("back").c_str(), false), 0);
    EXPECT_TRUE(fs::exists(Path("back")));
    EXPECT_EQ(fs::file_size(Path("back")), 0u);
}

TEST_F(FileCipher, HeaderHoldsCrcAndMaskedKeyAndBlocksAre3WayOfThePackedBytes)
{
    cx0714 cipher;
    xcftest::Spit(Path("p"), "123456789");
    ASSERT_EQ(cipher.Chipher(Path("p").c_str(), Path("enc").c_str()), 0);
    EXPECT_EQ(cipher.GetCRC(), 0x89A1897Fu);
    const Bytes enc = xcftest::Slurp(Path("enc"));
    ASSERT_EQ(enc.size(), 36u);
    EXPECT_EQ(Word(enc, 8), 0x89A1897Fu);
    std::uint32_t key[3];
    for (int i = 0; i < 3; ++i) {
        key[i] = Word(enc, 12 + 4 * i) ^ 0x89A1897Fu;
        EXPECT_EQ(key[i], static_cast<std::uint32_t>(cipher.GetKeyRegister(i)));
    }
    std::uint32_t block[3] = {Word(enc, 24), Word(enc, 28), Word(enc, 32)};
    twy_ctx ctx;
    cipher.twy_key(&ctx, key);
    cipher.decrypt(&ctx, block);
    EXPECT_EQ(block[0], 0x31323334u); // "1234"
    EXPECT_EQ(block[1], 0x35363738u); // "5678"
    EXPECT_EQ(block[2], 0x39FF0000u); // "9", the end mark, zeros
}

// A chain file enciphered by an earlier build with the built-in key: it
// deciphers to the plain fixture, and enciphering that again gives the same
// bytes, so files written before and after stay alike.
TEST_F(FileCipher, AFileEncipheredEarlierIsReadAndWrittenByteForByte)
{
    const std::string stored = std::string(TARKON_SOURCE_DIR) + "/fuzz/seeds/xcf_cipher/bypass_chain.xcf";
    const Bytes plain = xcftest::Slurp(xcftest::DataFile("bypass_chain.xcf"));
    const Bytes enc = xcftest::Slurp(stored);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(enc.size(), cx0714::kHeaderSize + (plain.size() / 12 + 1) * 12);
    cx0714 reader;
    ASSERT_EQ(reader.Dechipher(stored.c_str(), Path("back").c_str(), true), 0);
    EXPECT_EQ(xcftest::Slurp(Path("back")), plain);
    EXPECT_EQ(Encipher(plain), enc);
}

TEST_F(FileCipher, CrcOfAbcMatchesTheCheckValue)
{
    cx0714 cipher;
    xcftest::Spit(Path("abc"), "abc");
    ASSERT_EQ(cipher.Chipher(Path("abc").c_str(), Path("enc").c_str()), 0);
    EXPECT_EQ(cipher.GetCRC(), 0x2C17398Cu);
}

TEST_F(FileCipher, EveryLengthAndEndingSurvivesTheRoundTrip)
{
    std::mt19937 rng(7);
    for (const int ending : {-1, 0x00, 0xFF}) {
        for (std::size_t n = 0; n <= 40; ++n) {
            Bytes plain(n, '\0');
            for (char& c : plain)
                c = static_cast<char>(rng());
            if (ending >= 0) {
                for (std::size_t i = n > 3 ? n - 3 : 0; i < n; ++i)
                    plain[i] = static_cast<char>(ending);
            }
            xcftest::Spit(Path("plain"), plain);
            cx0714 writer;
            ASSERT_EQ(writer.Chipher(Path("plain").c_str(), Path("enc").c_str()), 0);
            cx0714 reader;
            ASSERT_EQ(reader.Dechipher(Path("enc").c_str(), Path("back").c_str(), false), 0) << n;
            EXPECT_EQ(xcftest::Slurp(Path("back")), plain) << n << " bytes ending " << ending;
            EXPECT_EQ(reader.GetCRC(), writer.GetCRC());
        }
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"back", "enc", "plain"}));
}

TEST_F(FileCipher, IsEncryptedOnlyForFilesThatBeginWithTheMarker)
{
    xcftest::Spit(Path("short"), "__cx071");
    xcftest::Spit(Path("other"), "__cx0715 and then some more bytes");
    const Bytes enc = Encipher("chain");
    cx0714 cipher;
    EXPECT_FALSE(cipher.IsEncrypted(Path("short").c_str()));
    EXPECT_FALSE(cipher.IsEncrypted(Path("other").c_str()));
    EXPECT_FALSE(cipher.IsEncrypted(Path("missing").c_str()));
    EXPECT_FALSE(cipher.IsEncrypted(nullptr));
    EXPECT_FALSE(cipher.IsEncrypted((std::string(TARKON_SOURCE_DIR) + "/chain/tests/data/full.xcf").c_str()));
    EXPECT_TRUE(cipher.IsEncrypted(Path("enc").c_str()));
}

TEST_F(FileCipher, FilesWithoutTheMarkerAreCopiedUnchanged)
{
    std::mt19937 rng(3);
    for (const std::size_t n : {0u, 7u, 100u, 250u, 70000u}) {
        Bytes plain(n, '\0');
        for (char& c : plain)
            c = static_cast<char>(rng());
        if (n >= 8)
            plain.replace(0, 8, "__cx0715"); // one character off the marker
        xcftest::Spit(Path("plain"), plain);
        cx0714 cipher;
        ASSERT_EQ(cipher.Dechipher(Path("plain").c_str(), Path("copy").c_str(), true), 0) << n;
        EXPECT_EQ(xcftest::Slurp(Path("copy")), plain) << n;
    }
}

// A device or FIFO as the input is refused at once, neither read without end
// nor waited on, and nothing is written.
TEST_F(FileCipher, OnlyARegularFileIsEncipheredOrDeciphered)
{
    bkittest::NonRegularFiles nonRegular;
    for (const std::string& path : nonRegular.Paths()) {
        cx0714 cipher;
        EXPECT_FALSE(cipher.IsEncrypted(path.c_str())) << path;
        EXPECT_EQ(cipher.Dechipher(path.c_str(), Path("out").c_str(), false), cx0714::kErrFile) << path;
        EXPECT_EQ(cipher.Chipher(path.c_str(), Path("out").c_str()), cx0714::kErrFile) << path;
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileCipher, DamagedFilesGiveANegativeCodeAndNoOutput)
{
    const Bytes enc = Encipher(Bytes(30, 'q')); // 24 + 3 blocks
    ASSERT_EQ(enc.size(), 60u);
    struct Case {
        const char* what;
        Bytes file;
        int rc;
    };
    Bytes flipped = enc;
    flipped[40] = static_cast<char>(flipped[40] ^ 0x01);
    Bytes crcChanged = enc;
    crcChanged[11] = static_cast<char>(crcChanged[11] ^ 0x80); // also unmasks another key
    const Case cases[] = {
        {"marker only", enc.substr(0, 8), cx0714::kErrDamaged},
        {"header without a block", enc.substr(0, 24), cx0714::kErrDamaged},
        {"one byte short of a block", enc.substr(0, 35), cx0714::kErrDamaged},
        {"a block and a byte", enc.substr(0, 37), cx0714::kErrDamaged},
        {"one byte short of the end", enc.substr(0, 59), cx0714::kErrDamaged},
        {"a byte changed in a block", flipped, cx0714::kErrCrc},
        {"the stored CRC changed", crcChanged, cx0714::kErrCrc},
        {"a block missing", enc.substr(0, 48), cx0714::kErrCrc},
    };
    for (const Case& c : cases) {
        xcftest::Spit(Path("damaged"), c.file);
        cx0714 cipher;
        EXPECT_EQ(cipher.Dechipher(Path("damaged").c_str(), Path("out").c_str(), false), c.rc) << c.what;
        EXPECT_FALSE(fs::exists(Path("out"))) << c.what;
    }
    // An existing output stays as it was.
    xcftest::Spit(Path("out"), "keep me");
    xcftest::Spit(Path("damaged"), flipped);
    cx0714 cipher;
    EXPECT_EQ(cipher.Dechipher(Path("damaged").c_str(), Path("out").c_str(), false), cx0714::kErrCrc);
    EXPECT_EQ(xcftest::Slurp(Path("out")), "keep me");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"damaged", "enc", "out", "plain"}));
}

TEST_F(FileCipher, CheckKeyRefusesAFileOfAnotherKey)
{
    xcftest::Spit(Path("plain"), "project text");
    cx0714 writer;
    writer.SetKey("another text");
    ASSERT_EQ(writer.Chipher(Path("plain").c_str(), Path("enc").c_str()), 0);

    cx0714 reader;
    EXPECT_EQ(reader.Dechipher(Path("enc").c_str(), Path("out").c_str(), true), cx0714::kErrKey);
    EXPECT_FALSE(fs::exists(Path("out")));

    EXPECT_EQ(writer.Dechipher(Path("enc").c_str(), Path("out").c_str(), true), 0);
    EXPECT_EQ(xcftest::Slurp(Path("out")), "project text");
}

TEST_F(FileCipher, DecipheringWithoutCheckAdoptsTheFilesKey)
{
    xcftest::Spit(Path("plain"), "text");
    cx0714 writer;
    writer.SetKey("site key");
    ASSERT_EQ(writer.Chipher(Path("plain").c_str(), Path("enc").c_str()), 0);

    cx0714 reader;
    ASSERT_NE(static_cast<std::uint32_t>(reader.GetKeyRegister(0)), static_cast<std::uint32_t>(writer.GetKeyRegister(0)));
    ASSERT_EQ(reader.Dechipher(Path("enc").c_str(), Path("out").c_str(), false), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reader.GetKeyRegister(i), static_cast<std::uint32_t>(writer.GetKeyRegister(i))) << i;
    // A following Chipher enciphers with that key: the same file again.
    ASSERT_EQ(reader.Chipher(Path("plain").c_str(), Path("enc2").c_str()), 0);
    EXPECT_EQ(xcftest::Slurp(Path("enc2")), xcftest::Slurp(Path("enc")));
}

TEST_F(FileCipher, SameInputAndOutputFileWorksInPlace)
{
    const Bytes plain = "in place\r\n";
    xcftest::Spit(Path("file"), plain);
    const std::string other = (m_dir / "." / "file").string(); // another spelling of the same file
    cx0714 cipher;
    ASSERT_EQ(cipher.Chipher(Path("file").c_str(), other.c_str()), 0);
    EXPECT_TRUE(cipher.IsEncrypted(Path("file").c_str()));
    ASSERT_EQ(cipher.Dechipher(other.c_str(), Path("file").c_str(), true), 0);
    EXPECT_EQ(xcftest::Slurp(Path("file")), plain);
    // A plain file "copied" onto itself is left whole.
    ASSERT_EQ(cipher.Dechipher(Path("file").c_str(), other.c_str(), false), 0);
    EXPECT_EQ(xcftest::Slurp(Path("file")), plain);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"file"}));
}

TEST_F(FileCipher, UnreadableInputOrUnwritableOutputIsMinus3)
{
    xcftest::Spit(Path("plain"), "x");
    const Bytes enc = Encipher("y");
    const std::string noDir = Path("no-such-dir/out");
    cx0714 cipher;
    EXPECT_EQ(cipher.Chipher(Path("missing").c_str(), Path("out").c_str()), cx0714::kErrFile);
    EXPECT_EQ(cipher.Dechipher(Path("missing").c_str(), Path("out").c_str(), false), cx0714::kErrFile);
    EXPECT_EQ(cipher.Chipher(Path("plain").c_str(), noDir.c_str()), cx0714::kErrFile);
    EXPECT_EQ(cipher.Dechipher(Path("enc").c_str(), noDir.c_str(), false), cx0714::kErrFile);
    EXPECT_EQ(cipher.Dechipher(Path("plain").c_str(), noDir.c_str(), false), cx0714::kErrFile);
    EXPECT_EQ(cipher.Chipher(Path("plain").c_str(), nullptr), cx0714::kErrFile);
    EXPECT_FALSE(fs::exists(Path("out")));
}

TEST_F(FileCipher, OutputIsNeverMoreWidelyReadableThanItsInput)
{
    const auto mode = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::all; };
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const mode_t old = ::umask(022);
    xcftest::Spit(Path("keys"), "SecurityKey");
    fs::permissions(Path("keys"), ownerOnly);
    xcftest::Spit(Path("open"), "no secret");
    cx0714 cipher;
    EXPECT_EQ(cipher.Chipher(Path("keys").c_str(), Path("enc").c_str()), 0);
    EXPECT_EQ(cipher.Dechipher(Path("enc").c_str(), Path("dec").c_str(), true), 0);
    EXPECT_EQ(cipher.Dechipher(Path("keys").c_str(), Path("copy").c_str(), true), 0);
    EXPECT_EQ(cipher.Chipher(Path("open").c_str(), Path("open.enc").c_str()), 0);
    ::umask(old);
    EXPECT_EQ(mode(Path("enc")), ownerOnly);
    EXPECT_EQ(mode(Path("dec")), ownerOnly);
    EXPECT_EQ(mode(Path("copy")), ownerOnly);
    EXPECT_EQ(mode(Path("open.enc")), ownerOnly | fs::perms::group_read | fs::perms::others_read);
}

TEST(FileCipherKey, SetKeyIsDeterministicAndShiftsEarlierContentsUp)
{
    cx0714 a, b, c;
    a.SetKey("board 1");
    b.SetKey("board 1");
    c.SetKey("board 2");
    bool differs = false;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.GetKeyRegister(i), b.GetKeyRegister(i));
        differs = differs || a.GetKeyRegister(i) != c.GetKeyRegister(i);
    }
    EXPECT_TRUE(differs);

    const std::uint64_t before = a.GetKeyRegister(2);
    a.SetKey("board 1");
    EXPECT_EQ(a.GetKeyRegister(2) >> 32, before & 0xFFFFFFFFu);
    EXPECT_EQ(a.GetKeyRegister(2) & 0xFFFFFFFFu, before & 0xFFFFFFFFu); // same text, same bits
}

TEST(FileCipherKey, SignedCharactersAndLongTextsAreAccepted)
{
    cx0714 a, b;
    a.SetKey("\xE9t\xE9 \xFF\x80");
    b.SetKey("a text much longer than the sixteen registers of the key builder");
    cx0714 empty;
    empty.SetKey(nullptr);
    cx0714 blank;
    blank.SetKey("");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(empty.GetKeyRegister(i), blank.GetKeyRegister(i));
    EXPECT_NE(a.GetKeyRegister(0), b.GetKeyRegister(0));
}

TEST(FileCipherKey, AssignmentCopiesTheKeyAndKeepsTheObjectsApart)
{
    cx0714 source;
    source.SetKey("copied");
    cx0714 target;
    target = source;
    cx0714 copy(source);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(target.GetKeyRegister(i), source.GetKeyRegister(i));
        EXPECT_EQ(copy.GetKeyRegister(i), source.GetKeyRegister(i));
    }
    // The shift registers are the target's own: rebuilding them from the
    // same text in both gives the same key again.
    target.SetKey("next");
    source.SetKey("next");
    EXPECT_EQ(target.GetKeyRegister(0), source.GetKeyRegister(0));
}

TEST(FileCipherMemory, InMemoryFormsMatchTheFileForms)
{
    cx0714 cipher;
    const std::string text = "<qorXCF/>";
    std::vector<unsigned char> enc;
    ASSERT_EQ(cipher.ChipherBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), enc), 0);
    EXPECT_TRUE(cx0714::HasMarker(enc.data(), enc.size()));
    std::vector<unsigned char> plain;
    ASSERT_EQ(cipher.DechipherBytes(enc.data(), enc.size(), plain, true), 0);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), text);
    enc[30] ^= 0x10;
    EXPECT_EQ(cipher.DechipherBytes(enc.data(), enc.size(), plain, true), cx0714::kErrCrc);
    EXPECT_TRUE(plain.empty());
    EXPECT_EQ(cipher.DechipherBytes(enc.data(), 8, plain, true), cx0714::kErrDamaged);
}

} // namespace
