#include "base/BObject.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<unsigned char>;

TEST(BObjectTest, FlipReversesBitOrder)
{
    EXPECT_EQ(BObject::Flip(0x01), 0x80);
    EXPECT_EQ(BObject::Flip(0xA0), 0x05);
    EXPECT_EQ(BObject::Flip(0x12), 0x48);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(BObject::Flip(BObject::Flip(static_cast<unsigned char>(b))), b);
}

TEST(BObjectTest, CharacterClassesAreAsciiOnly)
{
    EXPECT_TRUE(BObject::IsHexDigit('f'));
    EXPECT_TRUE(BObject::IsHexDigit('A'));
    EXPECT_FALSE(BObject::IsHexDigit('g'));
    EXPECT_FALSE(BObject::IsHexDigit(' '));
    EXPECT_FALSE(BObject::IsHexDigit(static_cast<char>(0xE9)));
    EXPECT_TRUE(BObject::IsWhiteSpace('\t'));
    EXPECT_TRUE(BObject::IsWhiteSpace('\r'));
    EXPECT_FALSE(BObject::IsWhiteSpace(11));
    EXPECT_FALSE(BObject::IsWhiteSpace(12));
}

TEST(BObjectTest, PushBitsMoveTheWholeString)
{
    struct Case { bool left; bool bit; Bytes in; Bytes out; };
    const Case cases[] = {
        {true, true, {0x01}, {0x80, 0xFF}},
        {true, false, {0x80}, {0x40, 0x7F}},
        {true, true, {0x12, 0x34}, {0x89, 0x1A, 0x7F}},
        {true, true, {}, {0xFF}},
        {true, false, {}, {0x7F}},
        {false, false, {0x80}, {0xFF, 0x00}},
        {false, true, {0x12, 0x34}, {0xFE, 0x24, 0x69}},
        {false, true, {}, {0xFF}},
        {false, false, {}, {0xFE}},
    };
    for (const auto& c : cases) {
        Bytes v = c.in;
        if (c.left)
            BObject::PushBitLeft(c.bit, v);
        else
            BObject::PushBitRight(c.bit, v);
        EXPECT_EQ(v, c.out);
    }
}

namespace {
struct Derived : BObject {
    explicit Derived(bool& flag) : destroyed(flag) {}
    ~Derived() override { destroyed = true; }
    bool& destroyed;
};
}

TEST(BObjectTest, DeleteThroughBaseRunsDerivedDestructor)
{
    bool destroyed = false;
    BObject* o = new Derived(destroyed);
    delete o;
    EXPECT_TRUE(destroyed);
}
