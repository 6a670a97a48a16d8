// The world a load replaces, as far as the load needs it: its nations, for
// the passwords a document leaves out and the names its news are told with.
#pragma once

#include <kravon/records.h>

// The nation file's records, zero where the file has none.  false when it
// cannot be read, its line printed.
bool read_old_nations(NationRecord (&nations)[country_count]);
