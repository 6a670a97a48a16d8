// What krvmap draws of a cell: the character the country view gives it, the
// designation of its sector for the colour, and the owner ring where the
// country may know the owner.

#include "map_view.h"

#include <kravon/country_view.h>

namespace {

bool knows_owner(int16_t p, uint8_t owner) {
    if (p == 0) return owner != 0 && owner < country_count;
    return owner == p;
}

}  // namespace

void compute_map_view(int16_t p, int16_t origin_x, int16_t origin_y, const SectorRecord (&sectors)[sector_count],
                      MapView& view) {
    static const SectorRecord* by_record[sector_count];
    for (int i = 0; i < sector_count; ++i) by_record[i] = &sectors[i];
    static CountryFrame frame;
    frame_country(origin_x, origin_y, frame);
    view.country = p;
    see_world(p, frame, by_record, view.shown);
    for (int cell = 0; cell < sector_count; ++cell) {
        const SectorRecord& sector = sectors[frame.frame_records[cell]];
        view.designation[cell] = sector.designation;
        view.ring[cell] = view.shown[cell] != ' ' && knows_owner(p, sector.owner) ? sector.owner : no_ring;
        view.record[cell] = frame.frame_records[cell];
    }
}

bool map_tells_of_country(int16_t p, int16_t n, const char* name) {
    return p == 0 ? n != 0 && name[0] != '\0' : n == p;
}
