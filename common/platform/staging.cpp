#include <kravon/platform/staging.h>

void remove_staging_now() {}
