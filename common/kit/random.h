// The creator's random generator: a linear congruential generator with a
// 32-bit state.  Seeding sets the state to the 16-bit world creation number;
// each draw steps the state and yields its bits 16..30, a number 0..32767.
// The same seed always gives the same sequence on every machine, which is
// what makes a world creation number reproduce its world.
#pragma once

#include <cstdint>

struct RandomGenerator {
    uint32_t state;
};

void seed_random(RandomGenerator& generator, uint16_t seed);

// The next draw, R in the creator's formulas: 0..32767.  Inline: the
// creator draws about 630,000 times per world.
inline int16_t next_random(RandomGenerator& generator) {
    generator.state = generator.state * 214013u + 2531011u;  // wraps modulo 2^32
    return static_cast<int16_t>((generator.state >> 16) & 0x7FFF);
}
