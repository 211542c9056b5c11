#include <gtest/gtest.h>

#include <string>

#include "base/BHash.h"

TEST(BHash, CreateKeyFindsAnExistingKeyAndLookupIsCaseSensitive)
{
    BHash hash;
    BHashElement& first = hash.createKey("a");
    first.setValue("1");
    BHashElement& again = hash.createKey("a");
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(hash.getKeyCount(), 1);
    EXPECT_EQ(hash.getKey("A"), nullptr);
    EXPECT_EQ(hash.getKey(static_cast<const char*>(nullptr)), nullptr);
    ASSERT_NE(hash.getKey("a"), nullptr);
    EXPECT_EQ(hash.getKey("a")->getValueCount(), 1);
}

TEST(BHash, ElementValuesRemoveByTextAndByIndex)
{
    BHashElement e("k");
    e.setValue("x");
    e.setValue("y");
    e.setValue(nullptr);
    e.setValue("x");
    ASSERT_EQ(e.getValueCount(), 3);
    e.removeValue(5);
    EXPECT_EQ(e.getValueCount(), 3);
    EXPECT_EQ(e.getValue(3), nullptr);
    EXPECT_EQ(e.getValue(-1), nullptr);
    e.removeValue("x");
    ASSERT_EQ(e.getValueCount(), 1);
    EXPECT_STREQ(e.getValue(0), "y");
    e.removeValue(0);
    EXPECT_EQ(e.getValueCount(), 0);
    e.setValue("z");
    e.clear();
    EXPECT_STREQ(e.getKey(), "");
    EXPECT_EQ(e.getValueCount(), 0);
}

TEST(BHash, FlatIndexRunsOverAllEntriesInOrder)
{
    BHash hash;
    hash.createKey("a").setValue("1");
    hash.createKey("a").setValue("2");
    hash.createKey("empty");
    hash.createKey("b").setValue("3");
    EXPECT_EQ(hash.getValueCount(), 3);
    EXPECT_STREQ(hash[0], "1");
    EXPECT_STREQ(hash[1], "2");
    EXPECT_STREQ(hash[2], "3");
    EXPECT_EQ(hash[3], nullptr);
    EXPECT_EQ(hash[-1], nullptr);
    EXPECT_STREQ(hash.getKey(2)->getKey(), "b");
    EXPECT_EQ(hash.getKey(3), nullptr);
    hash.clear();
    EXPECT_EQ(hash.getKeyCount(), 0);
    EXPECT_EQ(hash[0], nullptr);
}

TEST(BHash, CopyIsIndependentOfItsSource)
{
    BHash source;
    source.createKey("a").setValue("1");
    BHash copy(source);
    copy.createKey("a").setValue("2");
    copy.createKey("b");
    BHash assigned;
    assigned = source;
    source.createKey("a").removeValue("1");
    EXPECT_EQ(source.getValueCount(), 0);
    EXPECT_EQ(source.getKeyCount(), 1);
    EXPECT_EQ(copy.getValueCount(), 2);
    EXPECT_EQ(copy.getKeyCount(), 2);
    EXPECT_STREQ(assigned[0], "1");
}
