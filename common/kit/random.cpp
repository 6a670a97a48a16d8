/*
 * Sets the generator's whole state, so earlier draws leave no trace.
 */
#include <kit/random.h>

void seed_random(RandomGenerator& generator, uint16_t seed) { generator.state = seed; }

