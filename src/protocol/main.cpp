/*
 * Runs the benchmark when the first argument is "bench", and otherwise handles commands until
 * handle_command returns false.
 */
#include "platform/platform.h"
#include "protocol/commands.h"
#include "search/bench.h"

#include <cstring>

int main(int argc, char **argv) {
    platform_init();
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0) {
        run_bench();
        return 0;
    }
    while (handle_command()) {
    }
    return 0;
}
