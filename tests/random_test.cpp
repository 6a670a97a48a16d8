/*
 * Checks the generator's draws against known values, their 15-bit range and the wrap of the 32-bit
 * state.
 */
#include <gtest/gtest.h>

#include <kit/random.h>

TEST(Random, SeedOneGivesTheKnownSequence) {
    RandomGenerator generator{};
    seed_random(generator, 1);
    const int16_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (int16_t value : expected) EXPECT_EQ(next_random(generator), value);
}

TEST(Random, StateWrapsModulo2To32AndDrawsStayIn15Bits) {
    RandomGenerator generator{};
    seed_random(generator, 65535);
    for (int i = 0; i < 100000; ++i) {
        const int16_t r = next_random(generator);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
    RandomGenerator again{};
    seed_random(again, 65535);
    // One step from 65535 gives 14027872966, which wraps to 1142971078; its upper half is 17440,
    // the draw expected.
    EXPECT_EQ(next_random(again), static_cast<int16_t>(((65535u * 214013u + 2531011u) >> 16) & 0x7FFF));
}
