#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "bitstream/CAES.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "platform/system/Settings.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Hex(const std::string& text)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

class AesProbe : public CAES {
public:
    using CAES::bytes2hex;
    using CAES::hex2bytes;
};

TEST(Aes, PublishedExamplesOfTheStandard)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
        const char* lastRoundKey;
    };
    const Case cases[] = {
        // Appendix A.1 (key expansion) with the example vector of Appendix B.
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32",
         "d014f9a8c9ee2589e13f0cc8b6630ca6"},
        // Appendix C.1.
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a",
         "13111d7fe3944a17f307a78b4d2b30c5"},
    };
    for (const Case& c : cases) {
        Bytes key = Hex(c.key);
        Bytes block = Hex(c.plain);
        CAES aes;
        aes.encrypt(key.data(), block.data(), block.data());
        EXPECT_EQ(block, Hex(c.cipher)) << c.key;
        aes.decrypt(key.data(), block.data(), block.data());
        EXPECT_EQ(block, Hex(c.plain)) << c.key;
        Bytes last(16);
        aes.get_last_key(key.data(), last.data(), last.data());
        EXPECT_EQ(last, Hex(c.lastRoundKey)) << c.key;
    }
}

TEST(Aes, HexHelpers)
{
    EXPECT_EQ(AesProbe::hex2bytes('g'), 0);
    EXPECT_EQ(AesProbe::hex2bytes('0'), 0);
    EXPECT_EQ(AesProbe::hex2bytes('b'), 11);
    unsigned char bytes[] = {0x0A, 0xF1};
    char text[5];
    AesProbe::bytes2hex(bytes, 2, text);
    EXPECT_STREQ(text, "0AF1");
}

TEST(KeyHandler, SameKeySameSequenceSameValues)
{
    const Bytes key = Hex("000102030405060708090a0b0c0d0e0f");
    CKHandler a(key);
    CKHandler b(key.data());
    EXPECT_EQ(Bytes(a.getValue(), a.getValue() + 16), key);
    a.begin(3);
    a.begin(2);
    b.begin(5);
    EXPECT_EQ(Bytes(a.getValue(), a.getValue() + 16), Bytes(b.getValue(), b.getValue() + 16));
    EXPECT_NE(Bytes(a.getValue(), a.getValue() + 16), key);
    CKHandler other(Hex("100102030405060708090a0b0c0d0e0f"));
    other.begin(5);
    EXPECT_NE(Bytes(a.getValue(), a.getValue() + 16), Bytes(other.getValue(), other.getValue() + 16));
}

TEST(KeyHandler, SettingsOverrideTheConstants)
{
    platform::Settings settings;
    settings.Parse("[KeyHandler]\nConstant=00112233445566778899AABBCCDDEEFF\nStrongSteps=9\nWeakSteps=x\n");
    const xfp::KeyHandlerConstants c = xfp::ReadKeyHandlerConstants(settings);
    EXPECT_EQ(c.constant[15], 0xFF);
    EXPECT_EQ(c.strongSteps, 9);
    EXPECT_EQ(c.weakSteps, xfp::kDefaultKeyHandlerConstants.weakSteps);
    EXPECT_GT(xfp::kDefaultKeyHandlerConstants.strongSteps, xfp::kDefaultKeyHandlerConstants.weakSteps);
}

TEST(Jump, TheJumpBlockOfAnSpiImage)
{
    Bytes image;
    WriteJUMPCommand(image, 0x012345);
    ASSERT_EQ(image.size(), 50u);
    const Bytes middle(image.begin() + 16, image.begin() + 34);
    EXPECT_EQ(middle, Hex("bdb3c400000000000000fe0000000301" "2345"));
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 16), Bytes(16, 0xFF));
    EXPECT_EQ(Bytes(image.end() - 16, image.end()), Bytes(16, 0xFF));
}

} // namespace
