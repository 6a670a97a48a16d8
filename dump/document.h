// krvdump's document: which files a part reads, and the document written as
// they are read.  The program opens the world and asks for the deity's
// password; the fuzz targets write documents in process.
#pragma once

#include <kravon/records.h>
#include <kravon/world_reading.h>

enum Part { part_all, part_nations, part_sectors, part_ships, part_news, part_telegrams, no_part };

// The words of the parts, in the order of Part.
extern const char* const dump_part_words[no_part];

struct DumpRequest {
    Part part;
    bool secrets;  // the stored password bytes too
};

// Who reads, and where its lines go: krvdump's name, standard error.
extern const WorldReader dump_reader;

// Which files a part reads; a file it does not read need not be readable.
bool dump_reads(const DumpRequest& request, int kind);

// How the writing of the document went: a file that could not be read (its
// line printed), or the output that failed; the document is then not
// finished.
enum class Written { done, unreadable, output_failed };

// The document, through the output buffer (output_start names its stream),
// with the reader's warnings about damaged files.
Written write_world_document(const DumpRequest& request, const OpenWorld& world, const WorldReader& reader);

// The deity's record as the nation file holds it (zero where it does not).
WorldReading read_deity(const OpenWorld& world, NationRecord& deity);
