// Sectors by position and nations by number.
//
// Positions handed to sector access are relative to the current origin; the
// record of a position is found by one rule in both programs.  The creator
// reads and writes single sector records in the file; the printout loads the
// whole world into the sector store once and then works on memory.  Each kind
// of record has one shared buffer that every fetch overwrites.
#pragma once

#include <cstdint>

#include <kravon/records.h>

constexpr int exit_record_unreadable = 3;

extern SectorRecord sector_buffer;
extern NationRecord nation_buffer;
extern NationRecord nation_array[country_count];
// One heap block per sector, block i holding the sector whose index is i.
extern SectorRecord* sector_store[sector_count];

extern int16_t current_origin_x;
extern int16_t current_origin_y;

// Handles of the open sector, nation and ship files; the drivers own them.
extern int sector_file;
extern int nation_file;
extern int ship_file;

// The record number of the position (x, y) relative to the current origin.
// Every position, however far outside the frame, yields a record of the world.
int16_t sector_index(int16_t x, int16_t y);

// Creator: the record of (x, y) from the sector file into the sector buffer;
// a record that cannot be read whole ends the program.
int16_t read_sector(int16_t x, int16_t y);
// Creator: the sector buffer to the record of (x, y); the byte count written.
long write_sector(int16_t x, int16_t y);

// Printout: between the sector store and the sector buffer.
int16_t fetch_sector(int16_t x, int16_t y);
int16_t store_sector(int16_t x, int16_t y);
// Printout: between the sector file and the store.
int16_t gsect(int16_t x, int16_t y);
int16_t psect(int16_t x, int16_t y);

// Nation n between the nation file and the nation buffer: 0, or -1 for a
// number that names no country.  A failed transfer ends the program.
int16_t read_nation(int16_t n);
int16_t write_nation(int16_t n);
void read_all_nations();
int16_t write_all_nations();
