// Reference figures computed independently of this code: the seed-777 world
// and its deity printout, and every country's printout of the eight-country
// world in tests/worlds/w4242.  Kept in one place; the tests compare with them.
#pragma once

#include <cstddef>

// krvcre 777, answers "Highland", "Warden", "tide5".
constexpr char world_777_sector_sha256[] = "25fd70e2893d9061e93223402c346c6d100adf0a9d586116f6fb1db7820880b8";
// printf '0tide5\n' | krvprt on that world.
constexpr std::size_t world_777_printout_size = 574084;
constexpr std::size_t world_777_printout_lines = 7855;
constexpr char world_777_printout_sha256[] = "9ef564786db212eb5e4811be1b799745ad2f747903ffd083ffdc6b0f54dbb62e";

// The eight-country world was made with the password mask 13: its stored
// passwords match only in a build with that mask.
constexpr int world_4242_password_mask = 13;

struct CountryPrintout {
    int country;
    const char* keys;
    std::size_t size;
    std::size_t lines;
    const char* sha256;
};

constexpr CountryPrintout world_4242_printouts[] = {
    {0, "\x30", 588514, 7894, "cd2c652ba18be27ecfbaea7399402f611455558f7857d56589f8011d514db12e"},
    {1, "\x31", 13349, 174, "e94cf394c81f9b91a64e763f64d1b601411c9722bfa5e8072f7fdcdd07a4783a"},
    {2, "\x32\x3b\x77\x58\x0d", 11846, 153, "e0fa87cd06f2a71777b67fb12d75aeb64137a79a9a59c4aea1eb668ea8dcf1ee"},
    {3, "\x33", 15595, 204, "88bffce6304385d4b154df2310db3b9c4b299874f7981359cca774931586e094"},
    {4, "\x34\x27\x67\x6c\x54\x0d", 13144, 171, "286dd6baa55f56ea2959df687c73fb49251584b68e3fdca7c59d2a4f1d2c56b7"},
    {5, "\x35", 15867, 208, "a969e9cb40aea46128d7937d0f7e06e8c1ca394d0082be83a02489e1da784026"},
    {6, "\x36\x67\x76\x38\x0d", 20358, 268, "68d216e2d296372354ec55ee60a9a55e2e26bbfc9a27917da49de65552645857"},
    {7, "\x37\x54\x7c\x5d\x70\x22\x0d", 12758, 165, "40328c11d9a21a2c4ba952861127c0dd3b2c7be4b6d8d92df47c7f92f01a7825"},
};

// krvmap at the default size (8 pixels), printf '0tide5\n' | krvmap on the
// seed-777 world (729 x 748 pixels, with the coordinates on both axes, the
// title and the colours of map/palette.cpp): the sha256 of "WIDTHxHEIGHT\n"
// followed by the decoded RGB pixels.  Computed by this code base (the
// picture was checked by eye), so it guards against changes, not for
// correctness on its own.
constexpr char world_777_deity_picture_sha256[] = "dad21d80bf5c90849c407722951c2ca0709ec75840be3b249d2798185a60a147";
