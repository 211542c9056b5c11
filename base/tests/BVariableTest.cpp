/*
 * Pins down how a variant value compares, copies and hands out its contents. Comparisons give a
 * meaningful answer only between two values of the same kind; otherwise even == and != are both
 * false. The remaining tests separate the three things a variable carries, its kind with the
 * value, its string and its name, and show which of them each constructor, assignment, copy or
 * setter touches.
 */
#include "base/BVariable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Relations {
    bool eq, ne, lt, gt, le, ge;
};

// Runs all six operators separately, because a false == does not imply a true != for this type.
Relations Relate(const BVariable& a, const BVariable& b)
{
    return {a == b, a != b, a < b, a > b, a <= b, a >= b};
}

TEST(BVariableTest, DifferentKindsAreNeitherEqualNorUnequal)
{
    // The numbers match but int and long are different kinds, so no relation holds.
    const Relations r = Relate(BVariable(5), BVariable(5L));
    EXPECT_FALSE(r.eq || r.ne || r.lt || r.gt || r.le || r.ge);
    const Relations s = Relate(BVariable(1), BVariable(BCString("1")));
    EXPECT_FALSE(s.eq || s.ne);
    const Relations d = Relate(BVariable(), BVariable());
    EXPECT_FALSE(d.eq || d.ne);
}

TEST(BVariableTest, OrderFollowsTheCommonKind)
{
    EXPECT_TRUE(BVariable(-1) < BVariable(1));
    // The cast gives the largest unsigned long; a signed comparison would put it below 1.
    EXPECT_TRUE(BVariable(static_cast<unsigned long>(-1)) > BVariable(1UL));
    // The byte 0x80 counts as -128, so it sorts before 1.
    EXPECT_TRUE(BVariable(static_cast<char>(0x80)) < BVariable(static_cast<char>(0x01)));
    // Strings compare by character code: 'B' is 66 and 'a' is 97.
    EXPECT_TRUE(BVariable("B") < BVariable("a"));
    EXPECT_TRUE(BVariable(2.5) == BVariable(2.5));
    EXPECT_TRUE(BVariable(1.5f) <= BVariable(2.5f));
    EXPECT_TRUE(BVariable(-3L) >= BVariable(-3L));
    // Zero divided by zero is a NaN, for which != is the one true relation of these three.
    const Relations nan = Relate(BVariable(0.0 / 0.0), BVariable(1.0));
    EXPECT_TRUE(nan.ne);
    EXPECT_FALSE(nan.eq || nan.lt || nan.gt);
}

TEST(BVariableTest, CStringConstructorKeepsOneCharacterUnlessNamed)
{
    const BVariable bare("hello");
    EXPECT_STREQ(bare.GetString().c_str(), "h");
    EXPECT_EQ(bare.GetBVariableType(), BVariable::BV_STRING);
    const BVariable named(BCString("greeting"), "hello");
    EXPECT_STREQ(named.GetString().c_str(), "hello");
    EXPECT_STREQ(named.GetName().c_str(), "greeting");
    EXPECT_STREQ(static_cast<const char*>(named), "hello");
    // The cast selects the const char* constructor, and null becomes an empty string.
    const BVariable fromNull(BCString("n"), static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.GetString().GetLength(), 0);
    EXPECT_EQ(BVariable(static_cast<const char*>(nullptr)).GetString().GetLength(), 0);
}

TEST(BVariableTest, AssignmentKeepsTheNameAndCopyTakesIt)
{
    const BVariable source(BCString("src"), 42);
    BVariable target(BCString("dst"), BCString("text"));
    // Kind, value and string are all taken over, so the old "text" is gone; only the name "dst"
    // survives.
    target = source;
    EXPECT_STREQ(target.GetName().c_str(), "dst");
    EXPECT_EQ(target.GetInteger(), 42);
    EXPECT_EQ(target.GetBVariableType(), BVariable::BV_INT);
    EXPECT_EQ(target.GetString().GetLength(), 0);

    target.copy(source);
    EXPECT_STREQ(target.GetName().c_str(), "src");
    // Copying onto itself must not lose the name.
    target.copy(target);
    EXPECT_STREQ(target.GetName().c_str(), "src");

    const BVariable copied(source);
    EXPECT_TRUE(copied == source);
    EXPECT_STREQ(copied.GetName().c_str(), "src");
}

TEST(BVariableTest, SetStringLeavesTheKind)
{
    BVariable v(7);
    v.SetString(BCString("seven"));
    EXPECT_EQ(v.GetBVariableType(), BVariable::BV_INT);
    // Equality of two ints ignores the attached string.
    EXPECT_TRUE(v == BVariable(7));
    EXPECT_STREQ(v.GetString().c_str(), "seven");
    v.ClearString();
    EXPECT_EQ(v.GetString().GetLength(), 0);
    EXPECT_EQ(v.GetBVariableType(), BVariable::BV_INT);
}

TEST(BVariableTest, GettersReadTheStorageWithoutConversion)
{
    EXPECT_EQ(BVariable(2.5).GetDouble(), 2.5);
    const BVariable f(2.5f);
    EXPECT_EQ(f.GetFloat(), 2.5f);
    int pattern = 0;
    const float value = 2.5f;
    // The int conversion returns the raw bits of the stored float, not 2. Copying the bytes gives
    // the expected pattern without an invalid pointer cast.
    std::memcpy(&pattern, &value, sizeof pattern);
    EXPECT_EQ(static_cast<int>(f), pattern);
    EXPECT_EQ(BVariable('q').GetChar(), 'q');
    EXPECT_EQ(BVariable(BCString("n"), 9UL).GetUnsignedLong(), 9UL);
    EXPECT_EQ(static_cast<long>(BVariable(-4L)), -4L);
}

} // namespace
