// Plays games between two UCI engines and reports the result with an Elo
// estimate, optionally as a sequential test that stops once it is decided.
// Each engine runs as a child process on pipes (match_engine), the engine's own
// move generator referees every game (match_game), and game pairs feed the
// test (sprt) and the summary (match_report).

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "match_engine.h"
#include "match_game.h"
#include "match_report.h"
#include "match_rules.h"
#include "sprt.h"

namespace {

// The date is taken in UTC, so it does not depend on the machine's time zone. Four digits, two
// dots and two pairs of digits make 10 characters, which fit in text with their terminator.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", &parts);
    return text;
}

// The given name, else the engine's own, with the options set; two engines of
// one name are told apart by their place on the command line.
void name_engines(Engine engines[2]) {
    // Both names are finished here before either display_name is set, because the clash check
    // below needs the pair complete.
    std::string names[2];
    for (int e = 0; e < 2; ++e) {
        const Engine &engine = engines[e];
        names[e] = !engine.launch.name.empty() ? engine.launch.name
                   : !engine.id_name.empty()   ? engine.id_name
                                               : engine.launch.program;
        // Options {Hash, 64} and {Ponder, ""} become " [Hash=64 Ponder]": an empty value, as a
        // button has, leaves out the equals sign.
        std::string options;
        for (const auto &option : engine.launch.options)
            options += (options.empty() ? "" : " ") + option.first +
                       (option.second.empty() ? "" : "=" + option.second);
        if (!options.empty()) names[e] += " [" + options + "]";
    }
    // The comparison includes the options, so one program run with two different settings needs no
    // suffix. Two equal names X become "X (engine1)" and "X (engine2)".
    for (int e = 0; e < 2; ++e)
        engines[e].display_name =
            names[0] == names[1] ? names[e] + " (" + engines[e].label + ")" : names[e];
}

// Splits at white space, so no single word can contain a space. The first bare word is the program
// unless cmd= came before it, and later bare words are arguments: "./a -x name=A" gives program
// ./a, argument -x and name A. An argument that itself starts with name= or cmd= has to be written
// with arg= in front. Fails when no program was named.
bool parse_engine(const std::string &text, EngineLaunch &launch) {
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        if (word.rfind("cmd=", 0) == 0)
            launch.program = word.substr(4);
        else if (word.rfind("name=", 0) == 0)
            launch.name = word.substr(5);
        else if (word.rfind("arg=", 0) == 0)
            launch.args.push_back(word.substr(4));
        else if (launch.program.empty())
            launch.program = word;
        else
            launch.args.push_back(word);
    }
    return !launch.program.empty();
}

// A list of processors, "3,4,7" or "2-5" or both mixed.
bool parse_cpus(const std::string &text, std::vector<int> &cpus) {
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        // For "2-5" first is 2 and last becomes 5; without a dash last stays equal to first, so a
        // single number is a range of one.
        const size_t dash = item.find('-');
        char *end = nullptr;
        const long first = std::strtol(item.c_str(), &end, 10);
        long last = first;
        if (dash != std::string::npos) {
            // The first number must end right at the dash. This turns away "3x-5", and also "-5",
            // which strtol reads whole as a negative number and so stops past the dash.
            if (end != item.c_str() + dash) return false;
            last = std::strtol(item.c_str() + dash + 1, &end, 10);
        }
        // By now end points behind the last number read, so a character left over there fails the
        // item, as do a range that runs backwards and an empty item between two commas. The upper
        // bound also limits how far the loop below can run.
        if (item.empty() || *end != '\0' || first < 0 || last < first || last > 4095) return false;
        // The order given is kept and a repeated number is kept too, since a processor's position
        // in the list decides which slot gets it.
        for (long cpu = first; cpu <= last; ++cpu)
            cpus.push_back(static_cast<int>(cpu));
    }
    return !cpus.empty();
}

// The order in which the openings are played: as in the file, or shuffled by a
// generator of our own (splitmix64), so that a seed gives one order everywhere.
std::vector<size_t> opening_order(size_t count, unsigned long long seed, bool shuffle) {
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    if (!shuffle) return order;
    std::uint64_t state = seed;
    // Each call advances state by a fixed step and then mixes a copy of it. The arithmetic is on
    // unsigned 64-bit values, so overflow wraps by definition and gives the same numbers on each
    // platform.
    auto next = [&state]() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    // Fisher-Yates from the back: position i - 1 is swapped with one of the positions 0 to i - 1
    // and is then final. Three openings take two draws, with i = 3 and i = 2; none or one take no
    // draw, so the remainder is never taken by zero.
    for (size_t i = count; i > 1; --i)
        std::swap(order[i - 1], order[next() % i]);
    return order;
}

// Filled by main from the command line and completed there once all options are read. Match keeps
// a reference to it that the game threads read without a lock, so it must not change after they
// start.
struct Settings {
    EngineLaunch engines[2];
    long long games = 2; // with a test: the most it may play
    // Tells a given number from the default, because a test without --games gets a different
    // limit.
    bool games_given = false;
    GameLimits limits;
    // Same purpose for the hang time, whose default depends on whether --nodes was given, possibly
    // later on the command line.
    bool hang_given = false;
    int concurrency = 1;
    bool sprt = false;
    SprtSettings sprt_settings;
    std::vector<int> cpus; // one per game played at once, for both of its engines
    bool shuffle = false;
    unsigned long long seed = 0;
    std::string pgn, log, openings = VASKEL_OPENINGS, event = "Vaskel match";
    bool strict = false;
    EarlierResults earlier; // a match stopped earlier that this one carries on
};

// What the games played side by side share: the next pair to play, the totals,
// the PGN file and the test. Game pair k is games 2k+1 and 2k+2, on one opening
// and one pair of processes, engine1 White in the first.
class Match {
  public:
    // Keeps references to settings and openings and the bare pgn pointer, so all three must
    // outlast the match. The date is taken once, so the games of a match that runs past midnight
    // still carry the same one.
    Match(const Settings &settings, const std::vector<Opening> &openings, std::FILE *pgn)
        : settings_(settings), openings_(openings),
          order_(opening_order(openings.size(), settings.seed, settings.shuffle)), pgn_(pgn),
          date_(today()) {
        // Carrying on a stopped match: its totals count, and the openings go on
        // where it left off.
        const EarlierResults &earlier = settings.earlier;
        totals_.wins = static_cast<int>(earlier.wins);
        totals_.draws = static_cast<int>(earlier.draws);
        totals_.losses = static_cast<int>(earlier.losses);
        totals_.pairs = earlier.pairs;
        // Pairs count from 0, so the number already played is the index of the next. After 10
        // earlier pairs play goes on with pair 10, games 21 and 22, on order_[10] if the file has
        // that many openings; this matches the earlier run only with the same openings and seed.
        next_pair_ = earlier.pairs.pairs();
        // The verdict is worked out again from the earlier pairs. If they already settle the test,
        // decided_ is true from the start and play() returns without a game.
        if (settings.sprt && next_pair_ > 0) {
            llr_ =
                sprt_llr(totals_.pairs, settings.sprt_settings.elo0, settings.sprt_settings.elo1);
            verdict_ = sprt_verdict(llr_, settings.sprt_settings);
            decided_ = verdict_ != SprtVerdict::CONTINUE;
        }
    }

    // Plays pairs on these processes until none is left or the test is decided.
    void play(Engine engines[2]) {
        // Run by several threads at once, each with an engine pair of its own. They meet only in
        // the shared members, and the lock is not held while a game is being played.
        for (;;) {
            long long pair = 0;
            {
                // Check and increment happen under one lock, so no two threads get the same pair.
                // With 5 games, pairs 0, 1 and 2 are handed out, the last with one game in it; the
                // inner block frees the lock before play begins.
                const std::lock_guard<std::mutex> hold(lock_);
                if (decided_ || 2 * next_pair_ >= settings_.games) return;
                pair = next_pair_++;
            }
            // The remainder starts the openings over when the pairs outnumber them. It needs at
            // least one opening, as the size is the divisor.
            const size_t opening_index = order_[static_cast<size_t>(pair) % order_.size()];
            const Opening &opening = openings_[opening_index];
            // Engine1's scores in the two games. It has Black in the second, so there "0-1" is its
            // win: the result is not "1-0" and g is not 0, the two tests agree, and the score is
            // 1.
            double points[2] = {0, 0};
            for (int g = 0; g < 2; ++g) {
                // Game numbers start at 1: pair 3 plays games 7 and 8. An odd limit ends the pair
                // after its first game.
                const long long number = 2 * pair + g + 1;
                if (number > settings_.games) break;
                // Seat 0 is White. Swapping the seats by g gives engine1 White in the first game
                // and Black in the second.
                Engine *seats[2] = {&engines[g], &engines[1 - g]};
                // The opening is replayed on a new board for both games of the pair, so they start
                // from the same position.
                Game game(opening.fen, opening.chess960);
                for (const std::string &move : opening.moves)
                    game.play(move);
                // decided_ goes along so that a running game can be given up when another thread
                // settles the test.
                const GameResult result =
                    play_game(seats, game, settings_.limits, static_cast<int>(number), decided_);
                // An abandoned game has no score and never reaches record(). If it was the second
                // of its pair, the first is already in the wins, draws and losses, so it is
                // counted as unpaired; if it was the first, there is nothing to account for.
                if (result.abandoned) {
                    std::printf("Game %lld: stopped, the test is decided\n", number);
                    std::fflush(stdout);
                    if (g == 1) {
                        const std::lock_guard<std::mutex> hold(lock_);
                        ++totals_.unpaired;
                    }
                    return;
                }
                // loser is a seat, not an engine number, so the fault is booked through seats to
                // reach the right engine. A game lost for some other reason adds 0 to all four
                // counters. No lock is needed, since these engines belong to this thread.
                if (result.loser >= 0) {
                    Faults &faults = seats[result.loser]->faults;
                    faults.illegal += result.fault == GameResult::ILLEGAL;
                    faults.flags += result.fault == GameResult::FLAG;
                    faults.crashes += result.fault == GameResult::CRASH;
                    faults.hangs += result.fault == GameResult::HANG;
                }
                // From engine1's view.
                points[g] = result.result == "1/2-1/2"             ? 0.5
                            : (result.result == "1-0") == (g == 0) ? 1.0
                                                                   : 0.0;
                record(number, points[g], seats, game, result, opening, opening_index);
            }
            // True for the last pair of an odd limit: with 5 games, pair 2 gives 6 > 5. Its one
            // game counts in the totals but must not enter the pair statistics, and no later pair
            // can exist.
            if (2 * pair + 2 > settings_.games) {
                const std::lock_guard<std::mutex> hold(lock_);
                ++totals_.unpaired;
                return;
            }
            finish_pair(pair, points);
        }
    }

    // This and sprt() read without the lock, so they are to be called after the game threads have
    // been joined.
    const MatchTotals &totals() const { return totals_; }
    SprtOutcome sprt() const {
        SprtOutcome outcome;
        // Points into the caller's Settings, so the outcome must not be used longer than those
        // live.
        if (settings_.sprt) outcome.settings = &settings_.sprt_settings;
        outcome.llr = llr_;
        outcome.verdict = verdict_;
        return outcome;
    }

  private:
    void record(long long number, double points, Engine *seats[2], const Game &game,
                const GameResult &result, const Opening &opening, size_t opening_index) {
        // Uses the position in the file, counted from 1, and not the place in the shuffled order:
        // an unnamed opening at index 4 is "opening 5" under any seed.
        const std::string name =
            opening.name.empty() ? "opening " + std::to_string(opening_index + 1) : opening.name;
        // One lock covers the totals, the printed line and the PGN entry, so output of parallel
        // games does not mix and the totals shown include exactly the games printed so far.
        const std::lock_guard<std::mutex> hold(lock_);
        // Exact comparison works here, because 0, 0.5 and 1 have exact binary forms and are
        // assigned, not computed.
        totals_.wins += points == 1.0;
        totals_.draws += points == 0.5;
        totals_.losses += points == 0.0;
        // Without --games a test's limit is LLONG_MAX, which would say nothing in the line.
        const std::string of =
            settings_.games_given ? "/" + std::to_string(settings_.games) : std::string();
        std::printf("Game %lld%s: %s - %s (%s): %s %s, %zu plies  [+%d =%d -%d]\n", number,
                    of.c_str(), seats[0]->display_name.c_str(), seats[1]->display_name.c_str(),
                    name.c_str(), result.result.c_str(), result.termination.c_str(),
                    game.moves().size(), totals_.wins, totals_.draws, totals_.losses);
        std::fflush(stdout);
        if (!pgn_) return;
        PgnGame info;
        info.event = settings_.event;
        info.date = date_;
        info.round = static_cast<int>(number);
        info.white = seats[0]->display_name;
        info.black = seats[1]->display_name;
        info.result = result.result;
        info.termination = result.termination;
        info.opening = opening.name;
        info.comments = result.comments;
        std::fputs(pgn_text(info, game).c_str(), pgn_);
        // Flushed after each game, so that a match broken off still leaves its finished games in
        // the file.
        std::fflush(pgn_);
    }

    // Under a test, a pair that ends after the decision is left out of the
    // pairs, so that they are the ones the decision was made on.
    void finish_pair(long long pair, const double points[2]) {
        const std::lock_guard<std::mutex> hold(lock_);
        // Both games of this pair were recorded before it got here, so both are added to the
        // unpaired ones. Returning here also keeps llr_ and verdict_ as they were at the decision.
        if (decided_) {
            totals_.unpaired += 2;
            return;
        }
        totals_.pairs.add(points[0], points[1]);
        if (!settings_.sprt) return;
        const SprtSettings &sprt = settings_.sprt_settings;
        // Computed anew from all pairs so far, including those of a resumed match, and not added
        // up pair by pair.
        llr_ = sprt_llr(totals_.pairs, sprt.elo0, sprt.elo1);
        verdict_ = sprt_verdict(llr_, sprt);
        // The bracket at the end carries the totals that --resume takes, so a change to its format
        // has to be matched in parse_earlier_results.
        std::printf("Pair %lld (games %lld, %lld): %g points, pairs %lld  %s%s  [%d/%d/%d %s]\n",
                    pair + 1, 2 * pair + 1, 2 * pair + 2, points[0] + points[1],
                    totals_.pairs.pairs(), llr_text(llr_, sprt).c_str(),
                    verdict_ == SprtVerdict::H1   ? "  H1 accepted"
                    : verdict_ == SprtVerdict::H0 ? "  H0 accepted"
                                                  : "",
                    totals_.wins, totals_.draws, totals_.losses,
                    pentanomial_counts(totals_.pairs).c_str());
        std::fflush(stdout);
        // Set under the lock, so a single pair makes the decision. From then on play() hands out
        // no pair and running games can stop.
        if (verdict_ != SprtVerdict::CONTINUE) decided_ = true;
    }

    const Settings &settings_;
    const std::vector<Opening> &openings_;
    // Never changes after construction, so threads read it without the lock.
    const std::vector<size_t> order_;
    // Null when no PGN is wanted. The file is opened and closed by main, not here.
    std::FILE *pgn_;
    const std::string date_;
    // Guards next_pair_, totals_, llr_ and verdict_, and keeps the printed lines and PGN entries
    // whole.
    std::mutex lock_;
    long long next_pair_ = 0;
    // Atomic because it is also handed to running games, which do not hold the lock.
    std::atomic<bool> decided_{false};
    MatchTotals totals_;
    double llr_ = 0;
    SprtVerdict verdict_ = SprtVerdict::CONTINUE;
};

const char *USAGE =
    "usage: vaskel_match --engine1 \"cmd=PROGRAM [ARG...] [name=NAME]\" --engine2 \"...\"\n"
    "         [--option1 NAME=VALUE]... [--option2 NAME=VALUE]... [--games N]\n"
    "         [--tc [MOVES/]BASE[+INC] | --nodes N] [--concurrency K] [--cpus LIST]\n"
    "         [--sprt [elo0=E] [elo1=E] [alpha=A] [beta=B]] [--openings FILE] [--seed S]\n"
    "         [--pgn FILE] [--log FILE] [--resume \"W/D/L P0/P1/P2/P3/P4\"] [--hang-ms MS]\n"
    "         [--event TEXT] [--strict]\n"
    "  --tc 10+0.1       seconds per game plus seconds added after each move (default 10+0.1);\n"
    "                    10 or 10+0 is sudden death; 40/10 gives 10 seconds for each 40 moves\n"
    "                    of a side, repeating (`movestogo` counts down to the next 40), and\n"
    "                    40/10+0.1 adds 0.1 after every move besides\n"
    "  --nodes N         every move is `go nodes N`, with no clock\n"
    "  --games N         games to play (default 2; with --sprt, the most to play, default\n"
    "                    no limit); games 2k-1 and 2k play opening k (cycling through the\n"
    "                    file), engine1 White in the first\n"
    "  --concurrency K   games played at once, each by a pair of processes of its own\n"
    "                    (default 1; on a clock keep K at half the cores or less)\n"
    "  --cpus LIST       the processors the games run on, one per game played at once\n"
    "                    (\"3,4,5\" or \"3-5\"): both engines of the k-th game on the k-th one\n"
    "  --sprt ...        a sequential test on game pairs in logistic Elo (defaults elo0=0\n"
    "                    elo1=5 alpha=0.05 beta=0.05): the log-likelihood ratio after each\n"
    "                    pair, and the match stops when it accepts H0 (engine1 elo0 stronger)\n"
    "                    or H1 (elo1 stronger)\n"
    "  --seed S          play the openings in an order shuffled by S instead of the file's\n"
    "  --resume \"W/D/L P0/P1/P2/P3/P4\"\n"
    "                    carry on a match stopped earlier (the same engines, openings and\n"
    "                    seed): its totals as each pair's line ends them (engine1's wins,\n"
    "                    draws and losses, then the pairs by its points 0, 1/2, 1, 3/2, 2);\n"
    "                    the openings go on from the next pair and --games counts them all\n"
    "  --option1 N=V     setoption name N value V for engine1 (N alone: a button)\n"
    "                    (UCI_Chess960=true for either: the games follow the Chess960 rules)\n"
    "  --hang-ms MS      silence that counts as a hang: past the flag (default 5000), or\n"
    "                    with --nodes after `go` (default 60000)\n"
    "  --log FILE        every line sent (<) and read (>), with milliseconds since the start\n"
    "  --strict          exit with status 1 if any game ended by an illegal move, a flag,\n"
    "                    a crash or a hang, or any engine wrote a stray line\n";

// Must run after the whole command line is read, because the engines' options decide how the
// openings are parsed.
bool read_openings(const Settings &settings, std::vector<Opening> &openings) {
    std::ifstream file(settings.openings);
    if (!file) {
        std::fprintf(stderr, "match: cannot read %s\n", settings.openings.c_str());
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    // One engine with the Chess960 option on is enough to switch the rules for the openings, and
    // so for both engines.
    bool chess960 = false;
    for (const EngineLaunch &launch : settings.engines)
        for (const auto &option : launch.options)
            chess960 = chess960 || is_chess960_option(option.first, option.second);
    if (!parse_openings(text.str(), openings, error, chess960)) {
        std::fprintf(stderr, "match: %s: %s\n", settings.openings.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

// Returns 2 for bad arguments, an unreadable or unwritable file or an engine that does not start,
// 1 for faults under --strict, and otherwise 0.
int main(int argc, char **argv) {
    // Writing to the pipe of an engine that has died would by default kill the whole match with
    // this signal. Ignored, it turns into a failed write that can be handled as an engine crash.
    signal(SIGPIPE, SIG_IGN);
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the value, so the loop does not take it for an option. It must therefore be
        // called once per option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "match: %s needs a value\n%s", arg.c_str(), USAGE);
                std::exit(2);
            }
            return argv[++i];
        };
        auto option = [&](EngineLaunch &launch) {
            const std::string text = value();
            // Splits at the first equals sign, so "Path=a=b" sets Path to "a=b". Without one the
            // whole text is the name and the value stays empty.
            const size_t equals = text.find('=');
            launch.options.emplace_back(text.substr(0, equals),
                                        equals == std::string::npos ? "" : text.substr(equals + 1));
        };
        bool ok = true;
        if (arg == "--engine1")
            ok = parse_engine(value(), settings.engines[0]);
        else if (arg == "--engine2")
            ok = parse_engine(value(), settings.engines[1]);
        else if (arg == "--option1")
            option(settings.engines[0]);
        else if (arg == "--option2")
            option(settings.engines[1]);
        else if (arg == "--games") {
            // atoll gives 0 for text that does not start with a number, so the test for a positive
            // value rejects that too.
            ok = (settings.games = std::atoll(value().c_str())) > 0;
            settings.games_given = true;
        } else if (arg == "--tc")
            ok = parse_time_control(value(), settings.limits.control);
        else if (arg == "--cpus")
            ok = parse_cpus(value(), settings.cpus);
        else if (arg == "--nodes")
            ok = (settings.limits.nodes = std::atoll(value().c_str())) > 0;
        else if (arg == "--concurrency")
            ok = (settings.concurrency = std::atoi(value().c_str())) > 0;
        else if (arg == "--sprt") {
            settings.sprt = true;
            // The settings are the words that follow, each NAME=VALUE, or one word
            // holding them all.
            std::string error;
            // Takes words that contain an equals sign and do not start with "--": in "--sprt
            // elo1=3 --games 100" it stops at --games. With none, the defaults stand.
            while (ok && i + 1 < argc && std::string(argv[i + 1]).find('=') != std::string::npos &&
                   std::string(argv[i + 1]).rfind("--", 0) != 0) {
                std::istringstream words(argv[++i]);
                for (std::string word; ok && words >> word;)
                    ok = parse_sprt_setting(word, settings.sprt_settings, error);
            }
            // Checked after the last word, when the settings are complete, and skipped after a
            // failure so that the first error message is kept.
            if (ok) ok = check_sprt(settings.sprt_settings, error);
            if (!ok) std::fprintf(stderr, "match: --sprt: %s\n", error.c_str());
        } else if (arg == "--seed") {
            const std::string text = value();
            char *end = nullptr;
            settings.seed = std::strtoull(text.c_str(), &end, 10);
            ok = !text.empty() && *end == '\0';
            // Giving a seed is what turns shuffling on, so seed 0 shuffles as well.
            settings.shuffle = true;
        } else if (arg == "--resume") {
            std::string error;
            ok = parse_earlier_results(value(), settings.earlier, error);
            if (!ok) std::fprintf(stderr, "match: --resume: %s\n", error.c_str());
        } else if (arg == "--openings")
            settings.openings = value();
        else if (arg == "--pgn")
            settings.pgn = value();
        else if (arg == "--hang-ms") {
            ok = (settings.limits.hang_ms = std::atoll(value().c_str())) > 0;
            settings.hang_given = true;
        } else if (arg == "--event")
            settings.event = value();
        else if (arg == "--log")
            settings.log = value();
        else if (arg == "--strict")
            settings.strict = true;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "match: bad argument %s\n%s", arg.c_str(), USAGE);
            return 2;
        }
    }
    // Checks and defaults that depend on several options wait until here, so options may come in
    // any order.
    if (settings.engines[0].program.empty() || settings.engines[1].program.empty()) {
        std::fprintf(stderr, "match: both engines are needed\n%s", USAGE);
        return 2;
    }
    // Slot s runs on cpus[s], so there must be at least one entry per slot; further entries go
    // unused.
    if (!settings.cpus.empty() &&
        settings.cpus.size() < static_cast<size_t>(settings.concurrency)) {
        std::fprintf(stderr, "match: --cpus names %zu processors for %d games at once\n",
                     settings.cpus.size(), settings.concurrency);
        return 2;
    }
    if (settings.sprt && !settings.games_given) settings.games = LLONG_MAX;
    if (settings.limits.nodes > 0 && !settings.hang_given) settings.limits.hang_ms = 60000;
    // hardware_concurrency may return 0 when the number is unknown, and then no warning is given.
    // With 8 cores, 4 games pass and 5 bring the warning, but the match runs either way.
    const unsigned cores = std::thread::hardware_concurrency();
    if (settings.limits.nodes <= 0 && cores > 0 &&
        static_cast<unsigned>(settings.concurrency) > cores / 2)
        std::fprintf(stderr,
                     "match: warning: %d games at once on a clock with %u cores: engines that "
                     "share a core play weaker and may lose on time\n",
                     settings.concurrency, cores);

    std::vector<Opening> openings;
    if (!read_openings(settings, openings)) return 2;
    std::FILE *pgn = nullptr;
    // Opening with "w" empties an existing file, so this comes after the openings have been read
    // without error.
    if (!settings.pgn.empty() && !(pgn = std::fopen(settings.pgn.c_str(), "w"))) {
        std::fprintf(stderr, "match: cannot write %s\n", settings.pgn.c_str());
        return 2;
    }
    // Declared before the engine pairs, which hold pointers to it, so that it is destroyed after
    // them.
    TrafficLog log;
    if (!settings.log.empty() && !(log.file = std::fopen(settings.log.c_str(), "w"))) {
        std::fprintf(stderr, "match: cannot write %s\n", settings.log.c_str());
        return 2;
    }

    // One pair of processes for each game played at once; the first is started
    // here, to learn the engines' names and fail early.
    const int slots = settings.concurrency;
    // The arrays are allocated separately, so engines keep their addresses while the vector grows.
    std::vector<std::unique_ptr<Engine[]>> pairs;
    for (int s = 0; s < slots; ++s) {
        pairs.emplace_back(new Engine[2]);
        for (int e = 0; e < 2; ++e) {
            Engine &engine = pairs.back()[e];
            engine.launch = settings.engines[e];
            if (!settings.cpus.empty()) engine.launch.cpu = settings.cpus[static_cast<size_t>(s)];
            engine.label = "engine" + std::to_string(e + 1);
            // Slots are numbered from 1 when there are several; 0 stands for a single one.
            engine.slot = slots > 1 ? s + 1 : 0;
            engine.log = &log;
        }
    }
    for (int e = 0; e < 2; ++e) {
        Engine &engine = pairs[0][e];
        // An empty string means the engine is ready; otherwise it holds the reason for the
        // failure.
        const std::string failed = ready_engine(engine, 0);
        if (!failed.empty()) {
            std::fprintf(stderr, "match: %s (%s): %s\n", engine.label.c_str(),
                         engine.launch.program.c_str(), failed.c_str());
            return 2;
        }
    }
    // Has to follow ready_engine, which gets the name the engine reports. The other slots copy the
    // result, as their engines have not been started yet.
    name_engines(pairs[0].get());
    for (int s = 1; s < slots; ++s)
        for (int e = 0; e < 2; ++e)
            pairs[s][e].display_name = pairs[0][e].display_name;

    const std::string games_text =
        settings.games_given ? std::to_string(settings.games) + " games" : "games";
    const std::string limit_text = settings.limits.nodes > 0
                                       ? std::to_string(settings.limits.nodes) + " nodes a move"
                                       : time_control_text(settings.limits.control);
    std::printf(
        "%s (engine1) vs %s (engine2), %s at %s, %d at once, openings from %s (%zu%s)\n",
        pairs[0][0].display_name.c_str(), pairs[0][1].display_name.c_str(), games_text.c_str(),
        limit_text.c_str(), slots, settings.openings.c_str(), openings.size(),
        (settings.shuffle ? ", shuffled by seed " + std::to_string(settings.seed) : std::string())
            .c_str());
    if (settings.sprt) {
        const SprtSettings &s = settings.sprt_settings;
        std::printf("SPRT in logistic Elo: H0 elo0=%g, H1 elo1=%g, alpha=%g, beta=%g\n", s.elo0,
                    s.elo1, s.alpha, s.beta);
    }
    std::fflush(stdout);

    // Built after the last change to settings and openings, since it reads them at once and keeps
    // references to both.
    Match match(settings, openings, pgn);
    std::vector<std::thread> threads;
    for (int s = 0; s < slots; ++s)
        threads.emplace_back([&match, &pairs, s]() {
            Engine *engines = pairs[s].get();
            match.play(engines);
            for (int e = 0; e < 2; ++e) {
                drain(engines[e], -1);
                stop_process(engines[e], true);
            }
        });
    // The totals may be read and the files closed only after this, because the threads write to
    // them until they end.
    for (std::thread &thread : threads)
        thread.join();
    if (pgn) std::fclose(pgn);
    if (log.file) std::fclose(log.file);

    // Faults are counted per process, so the summary needs the engines of all slots, grouped by
    // side.
    std::vector<const Engine *> engine1, engine2;
    for (const auto &pair : pairs) {
        engine1.push_back(&pair[0]);
        engine2.push_back(&pair[1]);
    }
    const bool faulty = print_summary(match.totals(), match.sprt(), engine1, engine2);
    if (pgn) std::printf("PGN: %s\n", settings.pgn.c_str());
    return settings.strict && faulty ? 1 : 0;
}
