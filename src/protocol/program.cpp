#include "protocol/program.h"

#include <memory>
#include <string>

#include "platform/platform.h"
#include "protocol/commands.h"
#include "protocol/engine_io.h"
#include "protocol/options.h"
#include "protocol/poll.h"
#include "search/bench.h"

namespace {

const char *const HELP_TEXT = R"(Usage: vaskel [--uci | -h | --help | --version | bench]
       vaskel-uci

Vaskel is a chess engine. A chess program starts it and talks to it in UCI over
standard input and output; you can also type commands at the console.

  vaskel           the engine's own dialect: moves written as e2-e4, e7-e8Q
  vaskel --uci     the standard UCI dialect that chess programs expect:
  vaskel-uci       moves as e2e4, e7e8q, every "go" limit, a time manager
  -h, --help       this text
  --version        the name and version
  bench            fixed perfts and searches: nodes, time and speed of each,
                   then the node total

Try: uci, position startpos moves e2e4, go depth 5, print, quit)";

// The help text, then the standard dialect's options as "uci" lists them.
std::string help_text() {
    std::string text =
        std::string(HELP_TEXT) + "\n\nOptions of vaskel-uci (setoption name NAME value VALUE):";
    const std::string prefix = "option name ";
    for (const std::string &line : option_lines())
        text += "\n  " + line.substr(prefix.size());
    return text;
}

void write_results(const Engine &e, const std::vector<BenchResult> &results,
                   const std::string &total_label) {
    uint64_t total = 0;
    for (const BenchResult &r : results) {
        const uint64_t nps = r.ms ? r.nodes * 1000 / r.ms : 0;
        send_line(e, r.job + ": nodes " + std::to_string(r.nodes) + " time " +
                         std::to_string(r.ms) + " nps " + std::to_string(nps));
        total += r.nodes;
    }
    send_line(e, total_label + std::to_string(total));
}

// Each job's nodes, milliseconds and nodes per second, then the node total; then
// the same for the strong search. The searches poll as the default dialect does.
void run_bench(Engine &e) {
    DialectPoll poll(e);
    write_results(e, run_bench_jobs(e.search, e.position, poll), "total nodes ");
    write_results(e, run_strong_bench_jobs(e.position), "strong total nodes ");
}

} // namespace

int run_program(int argc, char **argv, const Dialect &chosen) {
    platform_init();
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
        send_line(OutputSink(), help_text());
        return 0;
    }
    if (option == "--version") {
        send_line(OutputSink(), standard_dialect.id_name());
        return 0;
    }
    if (option != "bench" && option != "--uci" && !option.empty()) {
        const std::string message = "unknown option: " + option + " (try --help)\n";
        write_output(2, message.data(), message.size());
        return 2;
    }
    // The engine is large (the search's tables): it lives on the heap. The bench
    // polls as the default dialect does, whichever program runs it.
    if (option == "bench") {
        run_bench(*std::make_unique<Engine>(default_dialect));
        return 0;
    }
    run_engine(*std::make_unique<Engine>(option == "--uci" ? standard_dialect : chosen));
    return 0;
}

void run_engine(Engine &e) {
    e.dialect->start(e);
    while (handle_command(e)) {
    }
}
