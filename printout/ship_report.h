// The ship report and the ship selector it reads the ship file with.
#pragma once

#include <cstdint>
#include <cstdio>

#include <kravon/records.h>

#include "ship_lines.h"  // the lines' rules, which the report's tests check

// The ship the selector read last, its position relative to the current origin.
extern ShipRecord current_ship;

constexpr int ship_selected = 0;
constexpr int ship_filtered_out = -1;
constexpr int ship_file_ended = -2;

// Filter values that switch a filter off.
constexpr int64_t any_ship_number = -1;
constexpr int16_t any_place = -99;
constexpr char any_fleet = '0';
constexpr int16_t any_owner = -1;

// Reads ship n into current_ship: ship_file_ended when the record cannot be
// read whole, ship_filtered_out when the ship fails a filter that is on,
// ship_selected otherwise.  The owner filter is also off for o = 0.
// Ship numbers are 64-bit: a ship file is not bounded by any smaller counter.
int ship_selector(int64_t s, int16_t fx, int16_t fy, char f, int16_t o, int64_t n);

// Warns once about the first ship record that is damaged or cut short.
// exit_record_unreadable when the file cannot be read, else exit_done.
int check_ship_file();

// The report of country p's ships; the deity's lists every record.
// exit_record_unreadable when the file cannot be read, else exit_done.
int print_ship_report(std::FILE* out, int16_t p);
