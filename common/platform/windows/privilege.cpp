// Windows installs no program setgid and has no groups in the POSIX sense:
// who may open a world's files is the business of their access lists, which
// the administrator sets.  Nothing here changes anything.

#include <platform/privilege.h>

#include <platform/seams.h>

int set_program_group_aside() { return 0; }

int program_group() { return -1; }

bool take_program_group() { return false; }

int give_up_program_group() { return 0; }

int kit_group() { return -1; }

void privilege_use_group_name(const char*) {}
