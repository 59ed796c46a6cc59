#pragma once

#include "protocol/dialect.h"

// The whole program: reads the command-line option, then runs the command loop
// in the given dialect until "quit" or the end of input. Returns the exit status.
int run_program(int argc, char **argv, const Dialect &chosen);
