#pragma once

#include "protocol/dialect.h"
#include "protocol/engine.h"

// The whole program: reads the command-line option, then runs the command loop
// in the given dialect until "quit" or the end of input. Returns the exit status.
int run_program(int argc, char **argv, const Dialect &chosen);

// Starts the engine's dialect, then runs the command loop until "quit" or the
// end of input.
void run_engine(Engine &e);
