#include "protocol/program.h"

#include <string>

#include "platform/platform.h"
#include "protocol/commands.h"
#include "protocol/io.h"
#include "search/bench.h"

namespace {

const char *const HELP_TEXT = R"(Usage: vaskel [--uci | --help | --version | bench]
       vaskel-uci

Vaskel is a chess engine. A chess program starts it and talks to it in UCI over
standard input and output; you can also type commands at the console.

  vaskel           the engine's own dialect: moves written as e2-e4, e7-e8Q
  vaskel --uci     the standard UCI dialect that chess programs expect:
  vaskel-uci       moves as e2e4, e7e8q, every "go" limit, a time manager
  --help           this text
  --version        the name and version
  bench            fixed perfts and searches: nodes, time and speed of each,
                   then the node total

Try: uci, position startpos moves e2e4, go depth 5, print, quit)";

} // namespace

int run_program(int argc, char **argv, const Dialect &chosen) {
    platform_init();
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--help") {
        send_line(HELP_TEXT);
        return 0;
    }
    if (option == "--version") {
        send_line(standard_dialect.id_name);
        return 0;
    }
    if (option == "bench") {
        run_bench();
        return 0;
    }
    if (option == "--uci") {
        use_dialect(standard_dialect);
    } else if (!option.empty()) {
        const std::string message = "unknown option: " + option + " (try --help)\n";
        write_output(2, message.data(), message.size());
        return 2;
    } else {
        use_dialect(chosen);
    }
    if (dialect().start) dialect().start();
    while (handle_command()) {
    }
    return 0;
}
