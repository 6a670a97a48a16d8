// News items: one 12-byte record per deed in the news file, which the game
// shows to every player.
#pragma once

#include <cstdint>

// An item older than this (3.5 days, in seconds) is news no longer; its slot
// is taken by the next item written.
constexpr int32_t news_age_limit = 302400;

// Records that actor did verb (an index into the news verb table) to victim,
// 0 for no other country, on behalf of current_country.  Returns 0, or -1
// without touching the news file when actor, or a victim other than 0,
// names no country.
int16_t add_news(int16_t actor, int16_t verb, int16_t victim);
