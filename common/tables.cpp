/*
 * Holds the game's constant tables and word lists, which other code looks up by position. Sector
 * designations and ship types are kept in the world's files as row numbers, so moving a row
 * changes the meaning of existing worlds. The designation, commodity, ship type and news verb
 * tables end in a row with a null name or text, one place past their count. Nothing here checks an
 * index; callers such as ship_type_name compare it with the count first.
 */
#include <kravon/tables.h>

// clang-format off
const DesignationEntry designation_table[designation_count + 1] = {
    // map_char product value_1 storage_class value_2 value_3 value_4 name
    {'.', 0,  0, 0, 0,  0,   0, "sea"},
    {'^', 0, 64, 0, 2, 16,  10, "mountain"},
    {'s', 0,  2, 0, 0, 99, 127, "sanctuary"},
    {'-', 0,  3, 0, 2,  2,   5, "wilderness"},
    {'c', 0,  2, 0, 2,  4, 127, "capital"},
    {'u', 0,  2, 2, 2,  2,  10, "urban area"},
    {'d', 3,  2, 0, 2,  2,  10, "defense plant"},
    {'i', 2,  2, 0, 2,  2,  10, "shell industry"},
    {'m', 5,  2, 0, 2,  2,  20, "mine"},
    {'g', 6,  2, 0, 2,  2,  20, "gold mine"},
    {'h', 0,  2, 0, 2,  2,  20, "harbor"},
    {'w', 0,  2, 1, 2,  2,  10, "warehouse"},
    {'*', 4,  2, 0, 2,  2,  10, "airfield"},
    {'a', 9,  2, 0, 2,  2,  15, "agribusiness"},
    {'t', 7,  2, 0, 2,  2,  10, "technical center"},
    {'f', 0,  2, 0, 4,  8,  20, "fortress"},
    {'r', 8,  2, 0, 2,  2,  10, "research lab"},
    {'+', 0,  1, 0, 2,  2,  10, "highway"},
    {')', 0,  2, 0, 2,  2,  20, "radar station"},
    {'!', 0,  2, 0, 2,  2,  10, "weather station"},
    {'#', 0,  2, 0, 2,  2,  15, "bridge head"},
    {'=', 0,  1, 0, 1,  1,  15, "bridge span"},
    {'b', 0,  2, 3, 2,  2,  10, "bank"},
    {'x', 0,  2, 0, 2,  2,  10, "exchange"},
    {'e', 0,  2, 0, 2,  2,  10, "enlistment center"},
    {'v', 0,  3, 0, 2,  2,  30, "excavation site"},
    {0, 0, 0, 0, 0, 0, 0, nullptr},
};

// The map_char column of designation_table as one string, in the same order: position 4 is 'c' in
// both, the capital. A change to a row's character or place has to be made here as well. The
// terminating zero falls where the table has its end row.
const char designation_characters[designation_count + 1] = ".^s-cudimghw*atfr+)!#=bxev";

// The product numbers in designation_table match row positions here: the mine's 5 is ore, the gold
// mine's 6 bars of gold, the agribusiness's 9 food harvests. Rows therefore cannot move without
// changing those numbers. The multiplier is chosen by the sector's storage_class: shells have 10
// in class 1, the warehouse, civilians 10 in class 2, the urban area, and gold 4 in class 3, the
// bank. The last three named rows have no letter and zero multipliers.
const CommodityEntry commodity_table[commodity_count + 1] = {
    // letter value_1..value_4  multiplier by storage class 0..3  name
    {'c',  0,  0,   1,  1, { 1,  1, 10, 1}, "civilians"},
    {'m',  0,  0,   1,  2, { 1,  1,  1, 1}, "military"},
    {'s',  2,  3,   2,  2, { 1, 10,  1, 1}, "shells"},
    {'g', 10,  3,  10,  5, { 1, 10,  1, 1}, "guns"},
    {'p', 25,  3,  25, 20, { 1,  1,  1, 1}, "planes"},
    {'o',  0,  2,   1,  2, { 1, 10,  1, 1}, "ore"},
    {'b',  5, 33, 100, 50, { 1,  1,  1, 4}, "bars of gold"},
    {0,   25,  3,  25,  0, { 0,  0,  0, 0}, "technological breakthroughs"},
    {0,   25,  3,  25,  0, { 0,  0,  0, 0}, "medical discoveries"},
    {0,   20,  3,  20,  0, { 0,  0,  0, 0}, "food harvests"},
    {0, 0, 0, 0, 0, {0, 0, 0, 0}, nullptr},
};

// The type number in a ship record is the row: type 2 is the Destroyer, with range 3 in column 4.
// A new type belongs just before the null row, with ship_type_count raised, so that ships already
// in the file keep their type.
const ShipTypeEntry ship_type_table[ship_type_count + 1] = {
    //   0   1   2  3  4(range) 5   6    7    8   9  10   11
    {{ 30, 50, 10, 4, 1,   0,  10,  10,   1,   0,   0,   0}, "Pt boat"},
    {{ 50, 20, 20, 3, 1,   0,  25,  10,   1,   0,   0,   0}, "Minesweeper"},
    {{ 60, 35, 15, 4, 3,   0,  80,  40,   2,   0,   0,   0}, "Destroyer"},
    {{ 70, 40,  2, 3, 2,   0,  25,  25,   2,   0,   0,   0}, "Submarine"},
    {{ 80, 20, 20, 3, 0, 127,   0, 127, 127,   0, 127, 127}, "Freighter"},
    {{100, 30, 20, 3, 1,   0, 100, 127,  30,   0,   0,   0}, "Tender"},
    {{127, 25, 25, 6, 8,   0, 127, 127,   4,   0,   0,   0}, "Battleship"},
    {{127, 25, 25, 4, 2,   0,  60,  40,   2, 127,   0,   0}, "Carrier"},
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr},
};

// The numbers are single bits, so a set of activities fits in one sum: 5 is 1 + 4, attacks on
// ships and sector attacks. The eight rows use up all the bits of a byte. There is no end row, so
// a loop has to stop at activity_count.
const ActivityEntry activity_table[activity_count] = {
    {1, "attacks on ships"}, {2, "shelling ships"}, {4, "sector attacks"}, {8, "shelling land"},
    {16, "peeking"},         {32, "enlistments"},   {64, "radar"},         {128, "building"},
};

// Each text has at most one %s and no other conversion, so a single country name serves as the
// argument for any row; printf ignores it where the text has no %s, as in "lost a ship". That row
// is at position 37 counted from 0, and a row inserted above it would shift it.
const NewsVerbEntry news_verb_table[news_verb_count + 1] = {
    { 0, 3, "did nothing in particular to %s"},
    {-3, 1, "won a sector from %s"},
    {-3, 1, "was repulsed by %s"},
    {-1, 2, "had a spy shot by %s"},
    { 1, 2, "sent a telegram to %s"},
    { 3, 3, "signed a treaty with %s"},
    { 2, 3, "made a loan to %s"},
    { 1, 3, "repaid a loan from %s"},
    { 0, 3, "made a sale to %s"},
    { 2, 2, "granted land to %s"},
    {-2, 1, "Shelled land owned by %s"},
    {-2, 1, "Shelled a ship owned by %s"},
    { 0, 2, "took over unoccupied land"},
    { 0, 1, "had a ship torpedoed"},
    { 0, 1, "fired on %s in self-defense"},
    { 0, 2, "broke sanctuary"},
    {-2, 1, "bombed one of %s's sectors"},
    {-2, 1, "bombed a ship flying the flag of %s"},
    {-2, 1, "boarded a(n) %s ship"},
    {-3, 1, "was repelled by %s while attempting to board a ship"},
    {-1, 1, "fired on %s aircraft"},
    {-2, 3, "seized a sector from %s in collecting on a loan"},
    {-1, 2, "almost did something to violate a treaty with %s"},
    {-4, 1, "violated a treaty with %s"},
    { 0, 1, "dissolved its government"},
    { 0, 1, "ship hit a mine"},
    { 5, 1, "announced an alliance with %s"},
    { 0, 1, "declared their neutrality toward %s"},
    {-5, 1, "declared WAR on %s"},
    {-5, 1, "disavowed former alliance with %s"},
    { 5, 1, "disavowed former war with %s"},
    { 0, 2, "sector damaged by hurricane"},
    { 0, 2, "navy suffered hurricane damages"},
    { 0, 1, "reports outbreak of PLAGUE"},
    { 0, 1, "citizens killed by PLAGUE"},
    { 0, 2, "went through a name change"},
    { 0, 1, "citizens died of HUNGER"},
    { 0, 1, "lost a ship"},
    {0, 0, nullptr},
};
// clang-format on

const char* const efficiency_words[4] = {"minimally", "partially", "moderately", "completely"};

// The index is the number itself, so number_words[13] is "thirteen". The list covers 0 to 20 and
// has no end marker, so a caller must keep larger and negative numbers away from it.
const char* const number_words[21] = {
    "zero",   "one",     "two",       "three",    "four",     "five",    "six",
    "seven",  "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty",
};

// The paths of the world's files are kept with the world's folder, in
// world_reading.cpp.
const char info_directory_prefix[] = ".\\INFO\\";
