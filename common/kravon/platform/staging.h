// A world being made aside: the creator writes every file of a new world
// into a staging folder and moves them into place only when the whole
// creation has succeeded.
#pragma once

// Removes whatever has been staged and not yet moved into place.  Safe to
// call from a signal handler: it only unlinks names it already knows.
void remove_staging_now();
