#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "chain/Aes128.h"
#include "chain/ThreeWay.h"
#include "chain/cx0714.h"

namespace {

using Block = std::array<unsigned char, 16>;

Block FromHex(const char* hex)
{
    Block b{};
    for (std::size_t i = 0; i < 16; ++i)
        b[i] = static_cast<unsigned char>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
    return b;
}

// FIPS-197 Appendix A.1: the expansion of 2b7e1516 28aed2a6 abf71588 09cf4f3c.
TEST(Aes128, KeyExpansionMatchesTheStandardsExample)
{
    const Block key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    std::uint32_t w[chain::Aes128::kWords];
    chain::Aes128::ExpandKey(key.data(), w);
    struct Case {
        int index;
        std::uint32_t word;
    };
    const Case cases[] = {
        {0, 0x2b7e1516}, {3, 0x09cf4f3c}, {4, 0xa0fafe17}, {5, 0x88542cb1}, {8, 0xf2c295f2},
        {20, 0xd4d1c6f8}, {36, 0xac7766f3}, {37, 0x19fadc21}, {40, 0xd014f9a8}, {41, 0xc9ee2589}, {42, 0xe13f0cc8},
        {43, 0xb6630ca6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w[c.index], c.word) << "w[" << c.index << "]";

    Block last{};
    chain::Aes128::LastRoundKey(key.data(), last.data());
    EXPECT_EQ(last, FromHex("d014f9a8c9ee2589e13f0cc8b6630ca6"));
}

// FIPS-197 Appendix C.1 and Appendix B.
TEST(Aes128, EncryptsAndDecryptsTheStandardsExamples)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
    };
    for (const Case& c : cases) {
        const Block key = FromHex(c.key);
        Block in = FromHex(c.plain);
        Block out{};
        cx0714 cipher;
        cipher.encrypt(key.data(), in.data(), out.data());
        EXPECT_EQ(out, FromHex(c.cipher)) << c.plain;
        Block back{};
        cipher.decrypt(key.data(), out.data(), back.data());
        EXPECT_EQ(back, in);
        // Input and output may be the same bytes.
        cipher.encrypt(key.data(), in.data(), in.data());
        EXPECT_EQ(in, FromHex(c.cipher));
        cipher.decrypt(key.data(), in.data(), in.data());
        EXPECT_EQ(in, FromHex(c.plain));
    }
}

Block OpenSsl(bool encrypt, const Block& key, const Block& in)
{
    Block out{};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, out.data(), &len, in.data(), static_cast<int>(in.size()));
    EXPECT_EQ(len, 16);
    EVP_CipherFinal_ex(ctx, out.data() + len, &len);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

TEST(Aes128, AgreesWithOpenSslOnRandomBlocks)
{
    std::mt19937 rng(1197);
    cx0714 cipher;
    for (int n = 0; n < 500; ++n) {
        Block key{}, in{};
        for (auto& b : key)
            b = static_cast<unsigned char>(rng());
        for (auto& b : in)
            b = static_cast<unsigned char>(rng());
        Block enc{}, dec{};
        cipher.encrypt(key.data(), in.data(), enc.data());
        cipher.decrypt(key.data(), in.data(), dec.data());
        ASSERT_EQ(enc, OpenSsl(true, key, in)) << n;
        ASSERT_EQ(dec, OpenSsl(false, key, in)) << n;
    }
}

// The published 3-Way test vectors; words are listed from the highest, a[2], down.
TEST(ThreeWay, MatchesThePublishedVectors)
{
    struct Case {
        std::uint32_t key[3];
        std::uint32_t plain[3];
        std::uint32_t cipher[3];
    };
    const Case cases[] = {
        {{0x00000000, 0x00000000, 0x00000000}, {0x00000001, 0x00000001, 0x00000001}, {0xad21ecf7, 0x83ae9dc4, 0x4059c76e}},
        {{0x00000004, 0x00000005, 0x00000006}, {0x00000001, 0x00000002, 0x00000003}, {0xcab920cd, 0xd6144138, 0xd2f05b5e}},
        {{0xbcdef012, 0x456789ab, 0xdef01234}, {0x01234567, 0x9abcdef0, 0x23456789}, {0x7cdb76b2, 0x9cdddb6d, 0x0aa55dbb}},
        {{0xcab920cd, 0xd6144138, 0xd2f05b5e}, {0xad21ecf7, 0x83ae9dc4, 0x4059c76e}, {0x15b155ed, 0x6b13f17c, 0x478ea871}},
    };
    cx0714 cipher;
    for (const Case& c : cases) {
        const std::uint32_t key[3] = {c.key[2], c.key[1], c.key[0]};
        std::uint32_t block[3] = {c.plain[2], c.plain[1], c.plain[0]};
        twy_ctx ctx;
        cipher.twy_key(&ctx, key);
        cipher.encrypt(&ctx, block);
        EXPECT_EQ(block[2], c.cipher[0]);
        EXPECT_EQ(block[1], c.cipher[1]);
        EXPECT_EQ(block[0], c.cipher[2]);
        cipher.decrypt(&ctx, block);
        EXPECT_EQ(block[2], c.plain[0]);
        EXPECT_EQ(block[1], c.plain[1]);
        EXPECT_EQ(block[0], c.plain[2]);
        cipher.twy_destroy(&ctx);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ctx.ek[i] | ctx.dk[i], 0u);
    }
}

TEST(ThreeWay, BlockRunsMatchSingleBlocks)
{
    const std::uint32_t key[3] = {0x01020304, 0x05060708, 0x090a0b0c};
    std::uint32_t words[12], single[12];
    for (int i = 0; i < 12; ++i)
        words[i] = single[i] = 0x11111111u * static_cast<std::uint32_t>(i);
    cx0714 cipher;
    twy_ctx ctx;
    cipher.twy_key(&ctx, key);
    cipher.twy_enc(&ctx, words, 4);
    for (int b = 0; b < 4; ++b)
        cipher.encrypt(&ctx, single + 3 * b);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(words[i], single[i]);
    cipher.twy_dec(&ctx, words, 4);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(words[i], 0x11111111u * static_cast<std::uint32_t>(i));
}

TEST(ThreeWay, MuReversesAllNinetySixBits)
{
    std::uint32_t a[3] = {0x00000001, 0x80000000, 0x0000F00F};
    chain::threeway::Mu(a);
    EXPECT_EQ(a[0], 0xF00F0000u);
    EXPECT_EQ(a[1], 0x00000001u);
    EXPECT_EQ(a[2], 0x80000000u);
}

} // namespace
