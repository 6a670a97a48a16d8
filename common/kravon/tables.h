// The constant game tables shared by both programs.  The numbers stored in
// sector, ship and news records are indexes into them.  Every table with an
// end entry closes with one whose fields are all zero and whose name is absent.
#pragma once

#include <cstdint>

struct DesignationEntry {
    char map_char;
    uint8_t product;  // commodity index this designation makes; 0 also means nothing in particular
    int16_t value_1;
    int16_t storage_class;  // 0 ordinary, 1 warehouse, 2 urban area, 3 bank
    int16_t value_2;
    int16_t value_3;
    int16_t value_4;
    const char* name;
};

struct CommodityEntry {
    char letter;  // 0 for the products that are made but not stored
    int16_t value_1;
    int16_t value_2;
    int16_t value_3;
    int16_t value_4;
    int16_t multiplier[4];  // quantity one stored unit stands for, by storage class
    const char* name;
};

struct ShipTypeEntry {
    uint8_t values[12];  // value 4 is the range factor
    const char* name;
};

struct ActivityEntry {
    int16_t bit;
    const char* name;
};

struct NewsVerbEntry {
    int16_t value_1;
    int16_t value_2;
    const char* text;  // a phrase about the actor; "%s" stands for the victim's name
};

constexpr int designation_count = 26;
constexpr int commodity_count = 10;
constexpr int stored_commodity_count = 7;
constexpr int ship_type_count = 8;
constexpr int activity_count = 8;
constexpr int news_verb_count = 38;
constexpr int range_factor_index = 4;

// Designation numbers the programs refer to by name.
constexpr uint8_t designation_sea = 0;
constexpr uint8_t designation_mountain = 1;
constexpr uint8_t designation_sanctuary = 2;
constexpr uint8_t designation_wilderness = 3;
constexpr uint8_t designation_mine = 8;
constexpr uint8_t designation_gold_mine = 9;
constexpr uint8_t designation_radar_station = 18;

// News verbs the library writes.
constexpr int16_t verb_won_sector = 1;
constexpr int16_t verb_took_unoccupied_land = 12;
constexpr int16_t verb_lost_ship = 37;

extern const DesignationEntry designation_table[designation_count + 1];
extern const char designation_characters[designation_count + 1];
extern const CommodityEntry commodity_table[commodity_count + 1];
extern const ShipTypeEntry ship_type_table[ship_type_count + 1];
extern const ActivityEntry activity_table[activity_count];
extern const NewsVerbEntry news_verb_table[news_verb_count + 1];
extern const char* const efficiency_words[4];
extern const char* const number_words[21];

// Data file paths, as the game names them (relative, backslash separated).
extern const char sector_file_path[];
extern const char nation_file_path[];
extern const char news_file_path[];
extern const char ship_file_path[];
extern const char telegram_file_prefix[];
extern const char treaty_file_path[];
extern const char loan_file_path[];
extern const char info_directory_prefix[];
extern const char creation_log_path[];
