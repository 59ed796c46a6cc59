// The engine in the standard UCI dialect, for chess programs that start an
// engine from one file with no arguments.
#include "protocol/program.h"

int main(int argc, char **argv) {
    return run_program(argc, argv, standard_dialect);
}
