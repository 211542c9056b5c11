#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"

namespace {

// A chain of devices named by letter, positions 1..n.
void Fill(XcfChain& chain, const std::string& names)
{
    for (size_t i = 0; i < names.size(); ++i) {
        XcfChainDev* d = chain.NewDevice();
        d->SetPos(static_cast<uint16_t>(i + 1));
        d->SetName(std::string(1, names[i]).c_str());
    }
}

// "name:pos" of every device in list order.
std::string Layout(const XcfChain& chain)
{
    std::string out;
    for (int i = 0; i < chain.GetDeviceCount(); ++i) {
        const XcfChainDev* d = chain.GetDevice(i);
        if (!out.empty())
            out += ' ';
        out += std::string(d->GetName() ? d->GetName() : "?") + ":" + std::to_string(d->GetPos());
    }
    return out;
}

TEST(ChainOrder, DeleteRenumbersAndHandsTheDeviceToTheCaller)
{
    XcfChain chain;
    Fill(chain, "abc");
    std::unique_ptr<XcfChainDev> cut(chain.DeleteDevice(2));
    ASSERT_TRUE(cut);
    EXPECT_STREQ(cut->GetName(), "b");
    EXPECT_EQ(Layout(chain), "a:1 c:2");

    // The cut device pasted back at the front takes position 1.
    XcfChainDev* pasted = chain.PasteBeforeDevice(1, cut.get());
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted, cut.get());
    EXPECT_EQ(Layout(chain), "b:1 a:2 c:3");
}

TEST(ChainOrder, DeleteOutsideTheChainChangesNothing)
{
    XcfChain chain;
    Fill(chain, "ab");
    EXPECT_EQ(chain.DeleteDevice(0), nullptr);
    EXPECT_EQ(chain.DeleteDevice(3), nullptr);
    EXPECT_EQ(Layout(chain), "a:1 b:2");
}

TEST(ChainOrder, InsertShiftsLaterPositionsAndLeavesTheNewOneForTheCaller)
{
    XcfChain chain;
    Fill(chain, "abc");
    XcfChainDev* d = chain.InsertNewDevice(2);
    d->SetName("n");
    d->SetPos(2);
    EXPECT_EQ(Layout(chain), "a:1 n:2 b:3 c:4");

    XcfChainDev* tail = chain.InsertNewDevice(9); // beyond the end: appended, nothing shifts
    tail->SetName("t");
    tail->SetPos(5);
    EXPECT_EQ(Layout(chain), "a:1 n:2 b:3 c:4 t:5");
}

TEST(ChainOrder, AddNewDeviceUsesAZeroBasedIndex)
{
    XcfChain chain;
    Fill(chain, "ab");
    XcfChainDev* d = chain.AddNewDevice(0);
    d->SetName("n");
    d->SetPos(1);
    EXPECT_EQ(Layout(chain), "n:1 a:2 b:3");
}

TEST(ChainOrder, PasteRenumbersFromTheIndexUnlessBeyondTheEnd)
{
    XcfChain chain;
    Fill(chain, "ab");
    XcfChainDev source;
    source.SetName("p");
    source.SetPos(40);

    chain.PasteDevice(2, &source); // at the end: numbered
    EXPECT_EQ(Layout(chain), "a:1 b:2 p:3");
    chain.PasteDevice(7, &source); // beyond: keeps its own position
    EXPECT_EQ(Layout(chain), "a:1 b:2 p:3 p:40");
}

TEST(ChainOrder, SortIsAnUnstableExchangeSort)
{
    struct Case {
        std::vector<uint16_t> positions;
        std::string expected;
    };
    const Case cases[] = {
        {{3, 1, 2}, "b:1 c:2 a:3"},
        {{2, 2, 1}, "c:1 b:2 a:2"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        XcfChain chain;
        for (size_t i = 0; i < c.positions.size(); ++i) {
            XcfChainDev* d = chain.NewDevice();
            d->SetName(std::string(1, static_cast<char>('a' + i)).c_str());
            d->SetPos(c.positions[i]);
        }
        chain.SortDeviceList();
        EXPECT_EQ(Layout(chain), c.expected);
    }
}

// Whatever positions a chain holds, the list ends as the exchanges leave it
// (one pass per place, the later smaller device swapped in), repeated
// positions included.
TEST(ChainOrder, SortGivesTheExchangesResultForAnyPositions)
{
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int round = 0; round < 400; ++round) {
        const size_t count = next(24);
        // Small ranges repeat positions; some lists repeat only the lowest.
        const unsigned range = 1 + next(30);
        const bool lowestOnly = round % 2 == 0;
        std::vector<uint16_t> positions;
        for (size_t i = 0; i < count; ++i) {
            uint16_t p = static_cast<uint16_t>(next(range));
            if (lowestOnly && p != 0 && std::find(positions.begin(), positions.end(), p) != positions.end())
                p = 0;
            positions.push_back(p);
        }
        std::vector<size_t> expected(count);
        for (size_t i = 0; i < count; ++i)
            expected[i] = i;
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
                if (positions[expected[j]] < positions[expected[i]])
                    std::swap(expected[i], expected[j]);

        XcfChain chain;
        std::vector<const XcfChainDev*> devices;
        for (uint16_t p : positions) {
            XcfChainDev* d = chain.NewDevice();
            d->SetPos(p);
            devices.push_back(d);
        }
        chain.SortDeviceList();
        ASSERT_EQ(chain.GetDeviceCount(), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(chain.GetDevice(static_cast<int>(i)), devices[expected[i]]) << "round " << round << " place " << i;
    }
}

TEST(ChainOrder, FlipReversesAndRenumbers)
{
    XcfChain chain;
    Fill(chain, "abcd");
    chain.FlipDeviceOrder();
    EXPECT_EQ(Layout(chain), "d:1 c:2 b:3 a:4");

    XcfChain single;
    Fill(single, "x");
    single.FlipDeviceOrder();
    EXPECT_EQ(Layout(single), "x:1");
}

TEST(ChainOrder, SetDeviceReplacesWithACopyAndKeepsTheOldOneAlive)
{
    XcfChain chain;
    Fill(chain, "ab");
    XcfChainDev* old = chain.GetDevice(0);
    XcfChainDev source;
    source.SetName("s");
    source.SetPos(1);

    XcfChainDev* placed = chain.SetDevice(0, &source);
    ASSERT_TRUE(placed);
    EXPECT_EQ(Layout(chain), "s:1 b:2");
    EXPECT_STREQ(old->GetName(), "a"); // still readable: the chain keeps it

    // A device may be replaced by a copy of itself.
    XcfChainDev* self = chain.SetLastDevice(chain.GetLastDevice());
    ASSERT_TRUE(self);
    EXPECT_STREQ(self->GetName(), "b");

    EXPECT_EQ(chain.SetDevice(2, &source), nullptr);
    EXPECT_EQ(chain.SetDevice(-1, &source), nullptr);
    XcfChain empty;
    EXPECT_EQ(empty.SetLastDevice(&source), nullptr);
    EXPECT_EQ(empty.GetDeviceCount(), 0);
}

TEST(ChainOrder, IndexGettersRefuseOutsideValues)
{
    XcfChain chain;
    Fill(chain, "ab");
    EXPECT_EQ(chain.GetDevice(-1), nullptr);
    EXPECT_EQ(chain.GetDevice(2), nullptr);
    EXPECT_EQ(chain.GetDevice(static_cast<uint16_t>(2)), nullptr);
    EXPECT_STREQ(chain.GetDevice(static_cast<uint16_t>(1))->GetName(), "b");
    EXPECT_STREQ(chain.GetLastDevice()->GetName(), "b");
}

} // namespace
