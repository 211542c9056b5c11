#include <gtest/gtest.h>

#include <random>

#include "base/BRNG.h"

TEST(BRNG, TenThousandthOutputForTheDefaultSeed)
{
    BRNG rng(5489u);
    unsigned int v = 0;
    for (int i = 0; i < 10000; ++i)
        v = rng.GetRandom();
    EXPECT_EQ(v, 4123659995u);
}

TEST(BRNG, MatchesTheReferenceGeneratorForSeveralSeeds)
{
    for (unsigned int seed : {0u, 1u, 5489u, 0x12345678u, 0xFFFFFFFFu}) {
        BRNG rng(seed);
        std::mt19937 reference(seed);
        // Past two regenerations of the state.
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ(rng.GetRandom(), reference()) << "seed " << seed << " output " << i;
    }
}

TEST(BRNG, CopyContinuesTheSameSequence)
{
    BRNG source(42u);
    source.GetRandom();
    source.GetRandom();
    BRNG copy(source);
    EXPECT_EQ(copy.GetRandom(), source.GetRandom());
    EXPECT_EQ(copy.GetRandom(), source.GetRandom());
}
