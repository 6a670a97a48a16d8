// krvmap's page: one HTML file, to open in any browser from the disk, that
// shows what one country sees, as its printout does and no more: the map's
// character for every cell, the census of the sectors its census lists and
// its ship report, with the owners it may know and the names its legend
// gives.
//
// The page's frame, style and script are the files of map/page/, built
// into krvmap (page_template.h); krvmap writes only the data between them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <kravon/records.h>

#include "map_view.h"

// What the page says besides the view: whose it is and how it opens.
struct PageWords {
    std::string world;         // the creation number, or "-" when there is none
    const std::string* names;  // names[n], country n's name as the legend shows it
    bool owners;               // opens in the owners' layer (-w)
    int z;                     // opens at this many pixels a sector; 0: the largest that fits the window
};

enum class PageWriting {
    done,
    ships_unreadable,  // the ship file could not be read to its end; its line is printed
};

// Writes the page of view (sectors by absolute record number, the ship file
// open at ship_handle, -1 for none) to out through the kit's output buffer
// and flushes it; whether every write arrived is output_error()'s and the
// stream's to say.  The current origin must be the country's.
PageWriting write_world_page(const MapView& view, const SectorRecord (&sectors)[sector_count], int ship_handle,
                             const PageWords& words, std::FILE* out);

// The inside of a JSON string for count Latin-1 bytes of a data file, safe
// anywhere in the page: a control byte shown as "?" as on a terminal, and
// every byte but letters, digits and harmless punctuation written as its
// code point's escape (\u00e9), so that no text can end the data or become
// markup.  At most page_chars_per_byte characters per byte.
constexpr std::size_t page_chars_per_byte = 6;
char* page_text_at(char* at, const char* bytes, std::size_t count);
