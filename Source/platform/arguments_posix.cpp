#ifndef _WIN32
#include "platform/arguments.h"

// Arguments are bytes here, passed on as they are.
char** TypedArguments(int, char** argv) { return argv; }
#endif
