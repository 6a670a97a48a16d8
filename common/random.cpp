/*
 * Yields a repeatable sequence of numbers in 0..32767 from a state the caller owns.
 */
#include <kravon/random.h>

void seed_random(RandomGenerator& generator, uint16_t seed) { generator.state = seed; }

int16_t next_random(RandomGenerator& generator) {
    generator.state = generator.state * 214013u + 2531011u;  // wraps modulo 2^32
    // Seed 1 steps the state to 2745024, whose bits 16 to 30 give 41.
    return static_cast<int16_t>((generator.state >> 16) & 0x7FFF);
}
