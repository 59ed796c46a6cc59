/*
 * Answers "bench", "eval" and "compiler" with lines of text sent through send_line. tester_command
 * picks the command by its word and returns false for any other, with nothing written. The bench
 * searches its positions with a position and a StrongEngine of its own; what it shares with the
 * engine's searches is the state in e.search, where the poll sets stop_flag and the bench loop
 * reads it. "eval" compares the network's score with the lone king rule, and "compiler" tells how
 * the program was built and which network kernel runs.
 */
#include "protocol/tester_commands.h"

#include <algorithm>
#include <vector>

#include "board/fen.h"
#include "eval/lone_king.h"
#include "eval/material_checks.h"
#include "eval/strong_net.h"
#include "movegen/bitboard.h"
#include "platform/platform.h"
#include "protocol/dialect.h"
#include "protocol/options.h"
#include "protocol/standard_poll.h"
#include "search/strong_search.h"

namespace {

constexpr int32_t BENCH_MOST_DEPTH = 127;

class QuietReporter : public StrongReporter {};

// The bench hears "stop", "quit" and "isready" as a search does; other lines
// wait for the command loop.
class BenchPoll : public StrongPoll {
  public:
    explicit BenchPoll(Engine &e) : e(e) {}
    // Two answers are enough here: begin_unlimited_poll has cleared pondering before the first
    // search. The flag is read after poll_standard, so a "stop" just read takes effect in the same
    // call.
    PollAnswer poll() override {
        poll_standard(e);
        return e.search.stop_flag ? PollAnswer::STOP : PollAnswer::GO_ON;
    }
    uint32_t interval() const override { return e.search.poll_nodes; }

  private:
    Engine &e;
};

// The Hash option's range, which the bench's table size keeps to.
const EngineOption &hash_option() {
    // Relies on the standard table listing an option named "Hash"; renaming that option means
    // changing the name here too.
    const OptionTable &table = standard_option_table();
    return *std::find_if(table.begin(), table.end(), [](const EngineOption &option) {
        return option.name == std::string("Hash");
    });
}

// "+25 cp", "-130 cp", "0 cp".
std::string centipawns(int32_t score) {
    return (score > 0 ? "+" : "") + std::to_string(score) + " cp";
}

// The side's men at 1, 3, 3, 5 and 9 a pawn, knight, bishop, rook and queen.
int32_t side_material(const BoardBits &bits, PieceCode colour) {
    // Indexed by piece type from PAWN up to the queen, with entry 0 unused. A full starting side
    // counts 8 + 6 + 6 + 10 + 9 = 39.
    constexpr int32_t worth[KING] = {0, 1, 3, 3, 5, 9};
    int32_t total = 0;
    for (PieceCode type = PAWN; type < KING; ++type)
        total += worth[type] * bits.count[colour | type];
    return total;
}

// The network's score from scratch and, where a side has only its king, the
// rule the Strong search scores such boards by instead; both from White's view.
void cmd_eval(Engine &e) {
    if (!e.position_error.empty()) {
        send_line(e, "info string no position to evaluate: " + e.position_error);
        return;
    }
    const Position &pos = e.position;
    const BoardBits &bits = pos.board.bits;
    // The scores below are for the side to move, so they change sign when Black is to move: -40
    // for Black becomes +40 in White's view.
    const int32_t white_sign = pos.side_to_move == WHITE ? 1 : -1;
    const int32_t men = popcount(bits.occupied);
    NetAccumulator layers;
    // Fills the layers from the whole board, which must happen before net_output reads them.
    net_refresh(strong_net_weights, bits, layers);
    const int32_t network =
        white_sign * net_output(strong_net_weights, layers, side_index(pos.side_to_move), men);
    // net_bucket counts from 0 and the line from 1, so the last bucket prints as "N of N".
    send_line(e, "Network: " + centipawns(network) + " (White's view); " + std::to_string(men) +
                     " men, output bucket " + std::to_string(net_bucket(men) + 1) + " of " +
                     std::to_string(NET_BUCKETS));
    const bool lone_king = has_lone_king(bits);
    // The 0 is never printed: both uses of the rule's score below depend on lone_king.
    const int32_t rule = lone_king ? white_sign * lone_king_score(pos) : 0;
    if (lone_king) {
        // A side is bare when masking its men with the kings takes nothing away. With a king and a
        // pawn the mask drops the pawn, so the two sets differ. Since has_lone_king holds here, a
        // board where White is not bare must have a bare Black, which the last choice below relies
        // on.
        const bool white_bare = bits.colour[0] == (bits.colour[0] & bits.type[KING]);
        const bool black_bare = bits.colour[1] == (bits.colour[1] & bits.type[KING]);
        const std::string bare = white_bare && black_bare ? "both sides have only their kings"
                                 : white_bare             ? "White has only its king"
                                                          : "Black has only its king";
        send_line(e, "Lone king rule: " + centipawns(rule) + " (White's view): " + bare);
    } else {
        send_line(e, "Lone king rule: does not apply");
    }
    send_line(e, "Material: White " + std::to_string(side_material(bits, WHITE)) + ", Black " +
                     std::to_string(side_material(bits, BLACK)) +
                     " (pawn 1, knight and bishop 3, rook 5, queen 9)");
    send_line(e, "Strong's static score: " + centipawns(lone_king ? rule : network) +
                     " (White's view), the " + (lone_king ? "lone king rule's" : "network's"));
}

const char *path_name(NetPath path) {
    // There is no default case, so a compiler can warn when a NetPath value is added without a
    // name; until it has one it would print as "AVX2".
    switch (path) {
    case NetPath::PLAIN:
        return "plain";
    case NetPath::SSE2:
        return "SSE2";
    case NetPath::AVX2:
        break;
    }
    return "AVX2";
}

// Clang defines __GNUC__ as well, so it has to be tested first or it would be reported as GCC.
std::string compiler_name() {
#if defined(__clang__)
    std::string name = std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
    std::string name = std::string("GCC ") + __VERSION__;
#else
    std::string name = "an unnamed compiler";
#endif
#if defined(__MINGW64_VERSION_STR)
    name += std::string(", mingw-w64 ") + __MINGW64_VERSION_STR;
#endif
    return name + ", C++ " + std::to_string(__cplusplus);
}

// _WIN32 is defined for 64-bit Windows targets too, so one test covers both.
const char *system_name() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#else
    return "an unnamed system";
#endif
}

const char *processor_name() {
#if defined(__x86_64__)
    return "x86-64";
#elif defined(__i386__)
    return "32-bit x86";
#elif defined(__aarch64__)
    return "ARM64";
#else
    return "an unnamed processor";
#endif
}

// What was built, by what, and which of the network's kernels runs here.
void cmd_compiler(Engine &e) {
#ifdef VASKEL_CHECKS
    const std::string checks = ", the board checked after every move";
#else
    const std::string checks;
#endif
    send_line(e, std::string(standard_dialect.id_name()) + " for " + processor_name() + " " +
                     system_name() + ", " + VASKEL_BUILD_TYPE + " build" + checks);
    send_line(e, "Compiler: " + compiler_name());
    send_line(e, std::string("Network: ") + VASKEL_NET_NAME + ", " + std::to_string(NET_INPUTS) +
                     " inputs, 2 x " + std::to_string(NET_HIDDEN) + " hidden, " +
                     (NET_ACTIVATION == NET_SQUARED_CLIPPED_RELU ? "squared clipped" : "clipped") +
                     " activation, " + std::to_string(NET_BUCKETS) + " output buckets");
    // Each name goes in behind ", " and substr(2) below cuts off the first separator: ", plain,
    // SSE2" prints as "plain, SSE2".
    std::string supported;
    for (NetPath path : {NetPath::PLAIN, NetPath::SSE2, NetPath::AVX2})
        if (net_path_supported(path)) supported += std::string(", ") + path_name(path);
    send_line(e, std::string("Network kernel: ") + path_name(net_path()) +
                     " (this build on this processor has " + supported.substr(2) + ")");
}

} // namespace

std::string bench_result_line(const BenchResult &r) {
    // A job that took less than a clock step has ms 0 and reports 0 nodes per second instead of
    // dividing by zero.
    const uint64_t nps = r.ms ? r.nodes * 1000 / r.ms : 0;
    return r.job + ": nodes " + std::to_string(r.nodes) + " time " + std::to_string(r.ms) +
           " nps " + std::to_string(nps);
}

std::string read_bench_settings(TextStream &args, BenchSettings &settings) {
    const EngineOption &hash = hash_option();
    const std::string usage = "bench takes [depth] [hash]: a depth from 1 to " +
                              std::to_string(BENCH_MOST_DEPTH) + ", a table of " +
                              std::to_string(hash.min) + " to " + std::to_string(hash.max) + " MB";
    std::string word;
    std::vector<int32_t> numbers;
    while (args.read_word(word)) {
        TextStream number_text(word);
        int32_t number = 0;
        std::string rest;
        // Refuses a third word, a word that is no number, and a number with text behind it, such
        // as "12x".
        if (numbers.size() == 2 || !number_text.read_int(number) || number_text.read_word(rest))
            return usage;
        numbers.push_back(number);
    }
    // Collected in a copy, so that the caller's settings stay unchanged when the words are
    // refused.
    BenchSettings read;
    if (!numbers.empty()) read.depth = numbers[0];
    if (numbers.size() == 2) read.hash_mb = numbers[1];
    // Only a typed depth is checked: "bench" alone keeps 0, which means each position's own depth,
    // while "bench 0" gets the usage text.
    if (!numbers.empty() && (read.depth < 1 || read.depth > BENCH_MOST_DEPTH)) return usage;
    if (read.hash_mb < hash.min || read.hash_mb > hash.max) return usage;
    settings = read;
    return "";
}

void run_standard_bench(Engine &e, const BenchSettings &settings) {
    // Clears the limits and the stop_flag an earlier search may have left; with the flag still
    // set, the first poll would answer STOP and the bench would end without a result.
    begin_unlimited_poll(e);
    const SearchState &state = e.search;
    uint64_t nodes = 0, ms = 0;
    // The engine's own position, table and statistics are left as they were.
    Position position;
    for (const StrongBenchPosition &job : strong_bench_positions()) {
        load_fen(position, job.fen);
        const size_t megabytes = static_cast<size_t>(settings.hash_mb);
        // A new engine for each position keeps its node count independent of the positions
        // searched before it.
        StrongEngine engine(megabytes);
        // The size is read back from the table, since node counts from a table of another size
        // could not be compared. The bench then ends without totals.
        if (engine.hash.megabytes() != megabytes) {
            send_line(e, "info string bench: a table of " + std::to_string(megabytes) +
                             " MB cannot be had");
            return;
        }
        StrongLimits limits;
        limits.depth = settings.depth > 0 ? settings.depth : job.depth;
        QuietReporter reporter;
        BenchPoll poll(e);
        // Started after the table has been set up, so the time covers the search alone.
        const uint32_t start = clock_ms();
        const StrongResult r =
            strong_search(engine, position, GameHistory{}, limits, reporter, poll);
        // Stopped: the positions benched in full stay written, nothing more comes.
        if (state.stop_flag) return;
        const BenchResult result{"strong go depth " + std::to_string(limits.depth) + ", " +
                                     job.name,
                                 r.nodes, clock_ms() - start};
        send_line(e, bench_result_line(result));
        nodes += result.nodes;
        ms += result.ms;
    }
    send_line(e, "");
    send_line(e, "Nodes searched: " + std::to_string(nodes));
    // Total nodes over total time, not the mean of the lines' rates: 1000 nodes in 1 ms and 1000
    // in 9 ms give 200000.
    send_line(e, "Nodes/second: " + std::to_string(ms ? nodes * 1000 / ms : 0));
}

bool tester_command(Engine &e, const std::string &word, TextStream &rest) {
    if (word == "bench") {
        BenchSettings settings;
        const std::string error = read_bench_settings(rest, settings);
        if (error.empty())
            run_standard_bench(e, settings);
        else
            send_line(e, "info string " + error);
    } else if (word == "eval")
        cmd_eval(e);
    else if (word == "compiler")
        cmd_compiler(e);
    else
        return false;
    // True means that the word was one of these commands, even if its arguments were refused with
    // an info string.
    return true;
}
