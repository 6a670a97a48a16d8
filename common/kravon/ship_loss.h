// Bringing a ship up to date by the game time that has passed since it was
// last handled, and losing a ship whose efficiency has fallen too low.
//
// The routines work on the caller's copy of a ship record, whose position is
// relative to the current origin while it is in memory, and on the ship file
// through the shared handle ship_file, which must be open for reading and
// writing.  A loss also changes the nation array and the sector store.
#pragma once

#include <cstdint>

#include <kravon/records.h>

// The program's game time, in the units of a ship's time_stamp.  The program
// that uses these routines keeps it up to date before fetching ships.
extern uint16_t current_stamp;

constexpr int loss_message_capacity = 32;
// The telegram of the latest loss ("Destroyer #3 sunk!\n"); empty after a
// check that found no loss.
extern char loss_message[loss_message_capacity];

// A ship at or below this efficiency (percent) is lost.
constexpr int8_t sinking_efficiency = 15;
// Fewer units of game time than this bring a ship no gain.
constexpr int16_t least_update = 3;
constexpr int8_t full_efficiency = 100;

// v, but at most 127.
int16_t cap_127(int16_t v);

// Reads ship n into ship, with its position made relative, and brings it up
// to date by current_stamp.  -1 when record n cannot be read whole, else 0.
int16_t fetch_ship(int16_t n, ShipRecord& ship);

// Sinks ship n if it has an owner and its efficiency is 15 or less, then
// writes the record back in absolute coordinates; the caller's copy stays
// relative.  1 when the ship was lost by this call, else 0.
int16_t ship_loss(int16_t n, ShipRecord& ship);
