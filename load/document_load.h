// A document in krvdump's form, read as it streams in and checked value by
// value, its files written as they come (loaded_files.h).  Nothing that the
// document is wrong about goes unsaid: a value of the wrong type, a number
// outside its field's range, a missing or unknown member, a wrong record
// count, a sector that is not at its place, a member for people that does
// not agree with the number beside it.  Each error is one line naming the
// document's line and column and the member's path:
//
//     krvload: world.json:4021:17: sectors[4021].designation: 300 is outside 0 … 255
//
// and the reading stops at the tenth.  The caller puts the files in place
// only when there was none.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <kravon/records.h>

#include "document_input.h"
#include "loaded_files.h"

constexpr int most_errors_shown = 10;

struct LoadSetting {
    // No world here: the document must give nations and sectors, and every
    // other file is made empty unless the document gives it.
    bool new_world;
    // The replaced world's nations (zero where its file has none), for the
    // passwords a document leaves out and the names of its news.
    const NationRecord* old_nations;
    std::FILE* messages;  // the errors, one line each
    const char* program;  // in front of every line
};

struct LoadOutcome {
    int errors;         // errors in the document (the lines printed, at most most_errors_shown)
    bool input_failed;  // the document could not be read (input.error)
    bool write_failed;  // a file could not be written (files.failure)
    // Countries that got the empty password for want of one in the document.
    bool passwordless[country_count];
    std::string passwordless_names[country_count];
};

LoadOutcome load_document(DocumentInput& input, const LoadSetting& setting, LoadedFiles& files);
