// World geometry and the four record layouts of the data files.
//
// Every record is bytes on disk first: the other programs of the game read the
// same files, so each layout below is fixed to the byte.  The structures are
// packed, and every offset and size is checked at compile time, so the
// compiler's padding never decides a byte.  Multi-byte fields are stored
// little-endian; the records are read and written whole, as raw memory, which
// is why a little-endian host is required.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the data files hold little-endian records that are read as raw memory");

// The world is 88 x 88 sectors and wraps around in both directions.
constexpr int16_t world_width = 88;
constexpr int16_t world_height = 88;
constexpr int16_t country_count = 8;

// The creator computes the area as a 16-bit product and keeps one row of
// records in a buffer of 128.
static_assert(int32_t{world_width} * world_height <= INT16_MAX);
static_assert(world_width <= 128);

// The number of sectors, and of records of the sector file.
constexpr int sector_count = world_width * world_height;

#ifndef KRV_PASSWORD_MASK
#define KRV_PASSWORD_MASK 13
#endif
// Every password character is stored combined with this byte by exclusive or.
constexpr uint8_t password_mask = KRV_PASSWORD_MASK;
static_assert(KRV_PASSWORD_MASK > 0 && KRV_PASSWORD_MASK < 256);

#pragma pack(push, 1)

// One sector of the world: 32 bytes, record y * world_width + x of the sector file.
struct SectorRecord {
    uint8_t owner;           // owning country
    uint8_t designation;     // index into the designation table, 0..25
    uint8_t efficiency;      // percent
    uint8_t mineral;         // iron ore content
    uint8_t gold;            // gold content
    uint8_t production;
    uint8_t mobility;
    uint8_t star_flag;       // a mark: an asterisk in the census
    uint8_t dollar_flag;     // a mark: "$" in the census
    uint8_t commodities[7];  // stored units: civilians, military, shells, guns, planes, ore, bars
    uint8_t deliveries[7];   // bit 0: delivery set; bits 1..3: direction digit
    uint8_t line_mark;       // 1..3 print "-*-" at the end of the census line
    uint8_t reserved_24;
    uint8_t spare_25;
    int16_t elevation;       // the creator's working value; 0 in a finished world
    uint8_t ships_here;
    uint8_t spare_29;
    int16_t reserved_30;
};

// One country: 142 bytes, record n of the nation file.
struct NationRecord {
    char name[19];            // zero-terminated, at most 18 characters
    char representative[17];  // zero-terminated, at most 15 characters
    int16_t news_tag;
    char password[6];         // masked, zero-terminated, at most 5 characters
    uint8_t flags;            // bit 0: active
    uint8_t telegram_count;
    uint8_t status;           // 2..7: in play
    uint8_t spare_47;
    int16_t origin_x;
    int16_t origin_y;
    uint8_t unused_52[20];
    int32_t long_72;
    uint8_t unused_76[2];
    float range_base;
    uint8_t unused_82[8];
    float float_90;
    uint8_t unused_94[4];
    int16_t word_98;
    int16_t word_100;
    int16_t word_102;
    uint8_t unused_104[24];
    uint16_t ships_owned;
    uint8_t unused_130[12];
};

// One ship: 22 bytes, record n of the ship file.
struct ShipRecord {
    int8_t owner;  // 255 (-1) marks a lost ship
    int8_t type;   // index into the ship type table, 0..7
    int8_t efficiency;
    char fleet;
    int16_t x;  // absolute in the file, relative to the current origin in memory
    int16_t y;
    uint8_t cm;
    uint8_t shells;
    uint8_t guns;
    uint8_t planes;
    uint8_t ore;
    uint8_t gold;
    uint8_t dollar_flag;
    uint8_t reserved_15;
    int16_t mobility;
    uint16_t time_stamp;
    uint16_t reserved_20;
};

// One news item: 12 bytes, a slot of the news file.
struct NewsRecord {
    int16_t actor;
    int16_t verb;
    int16_t victim;
    int16_t tag;
    int32_t stamp;  // seconds since 1970
};

#pragma pack(pop)

static_assert(sizeof(SectorRecord) == 32);
static_assert(offsetof(SectorRecord, owner) == 0);
static_assert(offsetof(SectorRecord, designation) == 1);
static_assert(offsetof(SectorRecord, efficiency) == 2);
static_assert(offsetof(SectorRecord, mineral) == 3);
static_assert(offsetof(SectorRecord, gold) == 4);
static_assert(offsetof(SectorRecord, production) == 5);
static_assert(offsetof(SectorRecord, mobility) == 6);
static_assert(offsetof(SectorRecord, star_flag) == 7);
static_assert(offsetof(SectorRecord, dollar_flag) == 8);
static_assert(offsetof(SectorRecord, commodities) == 9);
static_assert(offsetof(SectorRecord, deliveries) == 16);
static_assert(offsetof(SectorRecord, line_mark) == 23);
static_assert(offsetof(SectorRecord, reserved_24) == 24);
static_assert(offsetof(SectorRecord, spare_25) == 25);
static_assert(offsetof(SectorRecord, elevation) == 26);
static_assert(offsetof(SectorRecord, ships_here) == 28);
static_assert(offsetof(SectorRecord, spare_29) == 29);
static_assert(offsetof(SectorRecord, reserved_30) == 30);

static_assert(sizeof(NationRecord) == 142);
static_assert(offsetof(NationRecord, name) == 0);
static_assert(offsetof(NationRecord, representative) == 19);
static_assert(offsetof(NationRecord, news_tag) == 36);
static_assert(offsetof(NationRecord, password) == 38);
static_assert(offsetof(NationRecord, flags) == 44);
static_assert(offsetof(NationRecord, telegram_count) == 45);
static_assert(offsetof(NationRecord, status) == 46);
static_assert(offsetof(NationRecord, origin_x) == 48);
static_assert(offsetof(NationRecord, origin_y) == 50);
static_assert(offsetof(NationRecord, long_72) == 72);
static_assert(offsetof(NationRecord, range_base) == 78);
static_assert(offsetof(NationRecord, float_90) == 90);
static_assert(offsetof(NationRecord, word_98) == 98);
static_assert(offsetof(NationRecord, word_100) == 100);
static_assert(offsetof(NationRecord, word_102) == 102);
static_assert(offsetof(NationRecord, ships_owned) == 128);

static_assert(sizeof(ShipRecord) == 22);
static_assert(offsetof(ShipRecord, owner) == 0);
static_assert(offsetof(ShipRecord, type) == 1);
static_assert(offsetof(ShipRecord, efficiency) == 2);
static_assert(offsetof(ShipRecord, fleet) == 3);
static_assert(offsetof(ShipRecord, x) == 4);
static_assert(offsetof(ShipRecord, y) == 6);
static_assert(offsetof(ShipRecord, cm) == 8);
static_assert(offsetof(ShipRecord, shells) == 9);
static_assert(offsetof(ShipRecord, guns) == 10);
static_assert(offsetof(ShipRecord, planes) == 11);
static_assert(offsetof(ShipRecord, ore) == 12);
static_assert(offsetof(ShipRecord, gold) == 13);
static_assert(offsetof(ShipRecord, dollar_flag) == 14);
static_assert(offsetof(ShipRecord, reserved_15) == 15);
static_assert(offsetof(ShipRecord, mobility) == 16);
static_assert(offsetof(ShipRecord, time_stamp) == 18);
static_assert(offsetof(ShipRecord, reserved_20) == 20);

static_assert(sizeof(NewsRecord) == 12);
static_assert(offsetof(NewsRecord, actor) == 0);
static_assert(offsetof(NewsRecord, verb) == 2);
static_assert(offsetof(NewsRecord, victim) == 4);
static_assert(offsetof(NewsRecord, tag) == 6);
static_assert(offsetof(NewsRecord, stamp) == 8);

// The country on whose behalf positions are shown and news is written.
// Both programs leave it at 0.
extern int16_t current_country;
