// Platform seam of the output files: a file created for this run alone, so
// that two runs in one folder never share one, a file put in the place of
// another in one step, and a stream of the program's own standard output or
// error. One implementation per platform.
#pragma once
#include <cstdio>

// Creates the file for writing, in binary or text mode, only when no file of
// that name is there. Null when it cannot be created; errno says why (EEXIST
// for a name taken, ENOMEM for no memory).
FILE* CreateNewFile(const char* name, bool binary);

// Renames from to to, replacing a file of that name; a reader sees the old
// file or the new one, never neither. False when that fails.
bool MoveFileOver(const char* from, const char* to);

// Gives the file at path a second name, to, so that it outlives a file put in
// its place; where the file system has no such names, to is a copy. False
// when that fails; errno says why (EEXIST for a name taken).
bool KeepUnderName(const char* path, const char* to);

// A stream of its own onto the standard output (1) or error (2), written
// where they write, after what they wrote, never emptied. Null when it
// cannot be had.
FILE* OpenStandardStream(int stream, bool binary);
