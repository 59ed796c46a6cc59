/*
 * Turns the command line into one action: help, version, one of the benches, or the command loop.
 * The first argument picks the branch, and a usage error is reported before any engine is built.
 * Each branch that needs an engine makes its own on the heap with the dialect it requires, and
 * hands it by reference to a bench or to the loop. The bench branches are tested from the most
 * specific to the plain one, so their order matters.
 */
#include "protocol/program.h"

#include <memory>
#include <string>

#include "board/text_stream.h"
#include "platform/platform.h"
#include "protocol/commands.h"
#include "protocol/engine_io.h"
#include "protocol/options.h"
#include "protocol/poll.h"
#include "protocol/tester_commands.h"
#include "search/bench.h"
#include "search/strong_search.h"

namespace {

// Ends without a line break, because help_text puts a blank line and the option list behind it.
const char *const HELP_TEXT = R"(Usage: vaskel [--uci | -h | --help | --version | bench [threads N]]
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
  bench threads N  the strong searches on N threads: time and speed only

Try: uci, position startpos moves e2e4, go depth 5, print, quit)";

// The depth and hash defaults named here are plain text: a change to the bench's own defaults has
// to be repeated by hand.
const char *const UCI_HELP_TEXT =
    R"(Usage: vaskel-uci [-h | --help | --version | bench [DEPTH [HASH]] | bench threads N]

Vaskel is a chess engine. vaskel-uci speaks the standard UCI dialect that chess
programs expect, over standard input and output: moves as e2e4 and e7e8q, every
"go" limit, a time manager, pondering and the options below. (vaskel, the other
program, speaks the engine's own dialect.) You can also type commands at the
console.

  -h, --help         this text
  --version          the name and version
  bench [D [H]]      the Strong search's bench positions, each to depth D (by
                     default its own) from an empty table of H MB (default 16),
                     then "Nodes searched: N" (at the default depths the Strong
                     search's signature) and "Nodes/second: N"
  bench threads N    the strong searches on N threads: time and speed only

Commands besides the standard ones: d (the board and its FEN), eval (the static
score), bench [D [H]], compiler (the build and the network kernel it runs),
go perft N.

Try: uci, position startpos moves e2e4, go depth 10, d, eval, quit)";

// The help text, then the standard dialect's options as "uci" lists them.
std::string help_text(const Dialect &chosen) {
    // The dialect is recognised by its address, so only the standard_dialect object itself selects
    // the UCI text.
    std::string text =
        &chosen == &standard_dialect
            ? std::string(UCI_HELP_TEXT) + "\n\nOptions (setoption name NAME value VALUE):"
            : std::string(HELP_TEXT) +
                  "\n\nOptions of vaskel-uci (setoption name NAME value VALUE):";
    const std::string prefix = "option name ";
    // The cut goes by length alone, so every option line must begin with the prefix: "option name
    // X type check" becomes "X type check".
    for (const std::string &line : option_lines())
        text += "\n  " + line.substr(prefix.size());
    return text;
}

// The label brings its own trailing space, since the sum is joined straight to it: "total nodes "
// and 1200 give "total nodes 1200".
void write_results(const Engine &e, const std::vector<BenchResult> &results,
                   const std::string &total_label) {
    uint64_t total = 0;
    for (const BenchResult &r : results) {
        send_line(e, bench_result_line(r));
        total += r.nodes;
    }
    send_line(e, total_label + std::to_string(total));
}

// Each job's nodes, milliseconds and nodes per second, then the node total; then
// the same for the strong search. The searches poll as the default dialect does.
void run_bench(Engine &e) {
    // Holds a reference to the engine and forwards each poll to its dialect. Only the first set of
    // jobs is given it.
    DialectPoll poll(e);
    write_results(e, run_bench_jobs(e.search, e.position, poll), "total nodes ");
    write_results(e, run_strong_bench_jobs(e.position), "strong total nodes ");
}

// The strong searches on several threads: how many threads visit no set number
// of nodes, so only the time to each depth and the speed mean anything.
void run_threaded_bench(Engine &e, int32_t threads) {
    uint64_t nodes = 0;
    uint64_t ms = 0;
    for (const BenchResult &r : run_strong_bench_jobs(e.position, threads)) {
        // Multiplying before dividing keeps slow runs from rounding to 0: 1500 nodes in 2000 ms
        // give 750. A job too short to measure has 0 ms and reports 0 instead of dividing by zero.
        send_line(e, r.job + ": time " + std::to_string(r.ms) + " nps " +
                         std::to_string(r.ms ? r.nodes * 1000 / r.ms : 0));
        nodes += r.nodes;
        ms += r.ms;
    }
    // The overall speed comes from the sums, not from averaging the jobs: 1000 nodes in 10 ms and
    // 1000 in 40 ms give 40000, not 62500.
    send_line(e, "strong threads " + std::to_string(threads) + ": time " + std::to_string(ms) +
                     " nps " + std::to_string(ms ? nodes * 1000 / ms : 0));
}

// The N of "bench threads N", or 0 when the words are not that.
int32_t bench_threads(int argc, char **argv) {
    // The program's name counts too, so "vaskel bench threads 4" has an argc of 4.
    if (argc != 4 || std::string(argv[2]) != "threads") return 0;
    TextStream in(argv[3]);
    int32_t threads = 0;
    std::string rest;
    // A second word inside the same quoted argument, as in "4 x", also makes the count invalid.
    if (!in.read_int(threads) || in.read_word(rest)) return 0;
    return threads >= 1 && threads <= STRONG_MAX_THREADS ? threads : 0;
}

// The words behind "bench", as one line.
std::string bench_words(int argc, char **argv) {
    std::string words;
    // Starts behind the program's name and "bench": "vaskel-uci bench 10 32" gives " 10 32", and a
    // bare "bench" gives an empty string.
    for (int i = 2; i < argc; ++i)
        words += std::string(" ") + argv[i];
    return words;
}

// Returns the exit status as well, so a caller can report and leave in one statement.
int usage_error(const std::string &text) {
    const std::string message = text + "\n";
    write_output(2, message.data(), message.size());
    return 2;
}

} // namespace

int run_program(int argc, char **argv, const Dialect &chosen) {
    platform_init();
    // With no argument the option stays empty, which passes the check for unknown options and ends
    // in the command loop.
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--help" || option == "-h") {
        // No engine exists yet, so the text goes to a default-made sink.
        send_line(OutputSink(), help_text(chosen));
        return 0;
    }
    if (option == "--version") {
        send_line(OutputSink(), standard_dialect.id_name());
        return 0;
    }
    if (option != "bench" && option != "--uci" && !option.empty())
        return usage_error("unknown option: " + option + " (try --help)");
    // The engine is large (the search's tables): it lives on the heap. The bench
    // polls as the default dialect does, whichever program runs it.
    if (option == "bench" && argc > 2 && std::string(argv[2]) == "threads") {
        const int32_t threads = bench_threads(argc, argv);
        // 0 can mean failure because the smallest valid count is 1.
        if (threads == 0)
            return usage_error("bench takes: threads N (1 to " +
                               std::to_string(STRONG_MAX_THREADS) + ")");
        // The temporary pointer lives until the end of the statement, so the engine outlasts the
        // whole bench and is freed before the return.
        run_threaded_bench(*std::make_unique<Engine>(default_dialect), threads);
        return 0;
    }
    // The standard dialect's bench, for test frameworks: its node total and speed.
    if (option == "bench" && &chosen == &standard_dialect) {
        // "threads" was handled above, so these words can only be a depth and hash, or an error.
        TextStream words(bench_words(argc, argv));
        BenchSettings settings;
        const std::string error = read_bench_settings(words, settings);
        if (!error.empty()) return usage_error(error + ", or threads N");
        run_standard_bench(*std::make_unique<Engine>(standard_dialect), settings);
        return 0;
    }
    // Only a dialect other than the standard one gets here, and its bench takes no depth or hash.
    if (option == "bench" && argc > 2)
        return usage_error("bench takes: threads N (1 to " + std::to_string(STRONG_MAX_THREADS) +
                           ")");
    if (option == "bench") {
        run_bench(*std::make_unique<Engine>(default_dialect));
        return 0;
    }
    // "--uci" overrides the caller's dialect; where that is already the standard one, it changes
    // nothing.
    run_engine(*std::make_unique<Engine>(option == "--uci" ? standard_dialect : chosen));
    return 0;
}

void run_engine(Engine &e) {
    // Has to come before the first command: the standard dialect, for one, sets its line endings,
    // position and option defaults here.
    e.dialect->start(e);
    // The body is empty because handle_command does the work in the condition; the loop ends when
    // it returns false.
    while (handle_command(e)) {
    }
}
