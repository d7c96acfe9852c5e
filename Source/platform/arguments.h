// Platform seam of the command line: the program's arguments as they were
// typed, where the platform hands them on in an encoding that cannot hold
// them. One implementation per platform.
#pragma once

// argv, with each argument that the program's encoding cannot hold given a
// '?' for every character it lacks, so that no name leads to a file other
// than the one typed. The texts last for the run.
char** TypedArguments(int argc, char** argv);
