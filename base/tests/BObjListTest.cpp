#include "base/BObjList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts its destructions, to show that lists never delete what they hold.
struct Tracked : BObject {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

class BObjListTest : public ::testing::Test {
protected:
    std::vector<BObject*> Elements(const BObjList& list)
    {
        std::vector<BObject*> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetAt(i));
        return out;
    }
    BObject a, b, c, x;
};

TEST_F(BObjListTest, NewListIsEmpty)
{
    BObjList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.RemoveTail(), nullptr);
}

TEST_F(BObjListTest, InsertPlacesBeforeTheIndexOrAppends)
{
    struct Case {
        int index;
        std::vector<BObject*> want;
    };
    const Case cases[] = {
        {0, {&x, &a, &b}}, {1, {&a, &x, &b}}, {2, {&a, &b, &x}}, {5, {&a, &b, &x}}, {-1, {&a, &b, &x}},
    };
    for (const auto& cs : cases) {
        BObjList list;
        list.AddTail(&a);
        list.AddTail(&b);
        EXPECT_EQ(list.Insert(cs.index, &x), 0);
        EXPECT_EQ(Elements(list), cs.want) << "index " << cs.index;
    }
}

TEST_F(BObjListTest, OutOfRangeIndexesChangeNothing)
{
    BObjList list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.SetAt(2, &x);
    list.SetAt(-1, &x);
    EXPECT_EQ(Elements(list), (std::vector<BObject*>{&a, &b}));
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    list.SetAt(1, &x);
    EXPECT_EQ(list.GetAt(1), &x);
}

TEST_F(BObjListTest, DeleteRemovesOnlyANonNullElementInRange)
{
    BObjList list;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    EXPECT_EQ(list.Delete(1), &b);
    EXPECT_EQ(Elements(list), (std::vector<BObject*>{&a, &c}));
    EXPECT_EQ(list.Delete(3), nullptr);
    EXPECT_EQ(list.Delete(-1), nullptr);
    EXPECT_EQ(list.GetCount(), 2);

    BObjList withNull;
    withNull.AddTail(nullptr);
    withNull.AddTail(&a);
    EXPECT_EQ(withNull.Delete(0), nullptr);
    EXPECT_EQ(withNull.GetCount(), 2);
    EXPECT_EQ(withNull.RemoveTail(), &a);
    EXPECT_EQ(withNull.RemoveTail(), nullptr);
    EXPECT_TRUE(withNull.IsEmpty());
}

TEST_F(BObjListTest, ListsNeverDeleteTheirElements)
{
    int deaths = 0;
    Tracked* t = new Tracked(&deaths);
    {
        BObjList list;
        list.AddTail(t);
        BObjList copy(list);
        copy.AddTail(&a);
        EXPECT_EQ(list.GetCount(), 1);
        EXPECT_EQ(copy.GetAt(0), t);
        BObjList assigned;
        assigned = copy;
        EXPECT_EQ(Elements(assigned), Elements(copy));
    }
    EXPECT_EQ(deaths, 0);
    BObject* base = t;
    delete base; // through the virtual destructor
    EXPECT_EQ(deaths, 1);
}

TEST_F(BObjListTest, StackIsLastInFirstOut)
{
    BStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.IsEmpty(), 1);
    stack.Push(&a);
    stack.Push(&b);
    stack.Push(&c);
    EXPECT_EQ(stack.GetStackElement(), 3);
    EXPECT_EQ(stack.IsEmpty(), 0);
    EXPECT_EQ(stack.Pop(), &c);
    EXPECT_EQ(stack.Pop(), &b);
    EXPECT_EQ(stack.Pop(), &a);
    EXPECT_EQ(stack.GetStackElement(), 0);
    EXPECT_EQ(stack.IsEmpty(), 1);
}

} // namespace
