// The kit's group, and the group a reader installed setgid to it runs with.
//
// On a shared host a world belongs to the kit's group (kravon, unless the
// build names another) and is closed to everyone else, and krvprt and krvmap
// are installed setgid to that group: a player gets at a world only through
// them, and sees of it only what a country's password opens.  Such a program
// starts with the group as its effective group.  It sets the group aside at
// once (the effective group back to the user's own, the saved one keeping
// it), takes it back only across the opens of the world's files, and gives
// it up for good (real, effective and saved group all the user's) before it
// writes anything for its user, so that nothing it makes can land where only
// the group may write.  A program that was not started with a group other
// than its user's has nothing to set aside, and every call here leaves it
// as it is; on Windows nothing ever happens here.
#pragma once

// Sets aside the group the program was started with, when it is not its
// user's: 0, or the error number of the call that failed.  Called first
// thing in main, and again once the files that need the group are open.
int set_program_group_aside();

// The group that was set aside, -1 when there is none (or it is given up).
int program_group();

// Takes the group that was set aside back: whether the program holds it now.
// A program that never set a group aside is left as it is (false).
bool take_program_group();

// Gives the group up for good: 0 (also when there was none), or the error
// number of the call that failed, after which the program must not go on.
int give_up_program_group();

// The kit's group on this host, for the programs that make worlds: its id,
// or -1 when the host has no group of that name.
int kit_group();
