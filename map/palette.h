// krvmap's colours: one per designation, the unseen and the unknown cell,
// one per country, and the paper and inks of the picture.
//
// The 28 square colours (26 designations, unseen, unknown) differ pairwise
// by at least 10 in CIEDE2000, the size of difference that is easy to see;
// the 8 country colours differ from each other by at least 20 and from
// every square colour by at least 20, so that a ring or an owner's fill
// shows on whatever square it meets, and from the rings' dark inner edge by
// at least 20.  The tests compute the distances.
#pragma once

#include <kravon/records.h>
#include <kravon/tables.h>

#include "pixels.h"

// One fixed colour per designation, in designation order.
extern const Colour designation_colours[designation_count];
// A cell the country does not see, and a cell it sees as "?".
extern const Colour unseen_colour;
extern const Colour unknown_colour;
// The owner rings and the owners' map, by country number.  Country 0's is
// never drawn on a map (owner 0 is also what every unclaimed sector holds).
extern const Colour country_colours[country_count];
// The dark edge inside a ring, between it and the square's own colour.
extern const Colour ring_edge_colour;
// The ground and the ink of the margins, the strip, the title and the legend.
extern const Colour paper_colour;
extern const Colour ink_colour;
