#include <algorithm>
#include <optional>
#include <vector>

#include <cctype>

#include "board/piece.h"
#include "movegen/move_list.h"
#include "protocol/commands.h"
#include "protocol/dialect.h"
#include "protocol/standard_poll.h"
#include "protocol/standard_search.h"
#include "protocol/strong_go.h"
#include "search/limits.h"

namespace {

// The numbers of a "go" line; a parameter that was not given stays empty.
struct GoParameters {
    std::optional<int32_t> wtime, btime, winc, binc, movestogo, depth, nodes, mate, movetime, perft;
    bool infinite = false;
    bool ponder = false;
    std::vector<std::string> searchmoves; // every other word behind "searchmoves"
    std::vector<std::string> ignored;     // what could not be read, and why
};

// A word that is a decimal number with an optional sign; values beyond 32 bits
// are held at the edge.
std::optional<int32_t> number_of(const std::string &word) {
    const DecimalNumber number = read_decimal(word, 0);
    // The number must fill the whole word, so "12x" is refused rather than read as 12.
    if (!number.digits || number.length != word.size()) return std::nullopt;
    return number.value;
}

GoParameters read_parameters(const std::string &line) {
    std::vector<std::string> words;
    TextStream in(line);
    std::string word;
    while (in.read_word(word))
        words.push_back(word);

    GoParameters go;
    const std::pair<const char *, std::optional<int32_t> GoParameters::*> numbered[] = {
        {"wtime", &GoParameters::wtime},         {"btime", &GoParameters::btime},
        {"winc", &GoParameters::winc},           {"binc", &GoParameters::binc},
        {"movestogo", &GoParameters::movestogo}, {"depth", &GoParameters::depth},
        {"nodes", &GoParameters::nodes},         {"mate", &GoParameters::mate},
        {"movetime", &GoParameters::movetime},   {"perft", &GoParameters::perft}};
    bool moves_follow = false;
    size_t named_value = 0; // a word already named as the unreadable value of the one before
    for (size_t i = 1; i < words.size(); ++i) {
        bool keyword = words[i] == "infinite" || words[i] == "ponder" || words[i] == "searchmoves";
        go.infinite = go.infinite || words[i] == "infinite";
        go.ponder = go.ponder || words[i] == "ponder";
        moves_follow = moves_follow || words[i] == "searchmoves";
        for (const auto &[name, field] : numbered) {
            if (words[i] != name) continue;
            keyword = true;
            if (i + 1 >= words.size()) {
                go.ignored.push_back(words[i] + " (no value)");
            } else if (const auto value = number_of(words[i + 1])) {
                go.*field = value;
                ++i;
            } else {
                // The word may be the next parameter: it is read as one.
                go.ignored.push_back(words[i] + " " + words[i + 1] + " (not a number)");
                named_value = i + 1;
            }
            break;
        }
        // Behind "searchmoves" every other word is a move to look for.
        if (!keyword && moves_follow)
            go.searchmoves.push_back(words[i]);
        else if (!keyword && i != named_value)
            go.ignored.push_back(words[i] + " (no such parameter)");
    }
    return go;
}

// The legal moves the words name; words that name none are passed over.
std::vector<Move> legal_moves_named(MoveStore &store, Position &pos,
                                    const std::vector<std::string> &words) {
    std::vector<Move> named;
    const MoveList legal = generate_legal_moves(store, pos, nullptr);
    // Each word is copied so it can be lowered to match standard_move_text, which writes "e7e8q".
    // The result follows the order of the words, not that of the move generator.
    for (std::string word : words) {
        for (char &c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const Move &move : legal)
            if (standard_move_text(move) == word) named.push_back(move);
    }
    return named;
}

SearchLimits limits_of(MoveStore &store, Position &pos, const GoParameters &go,
                       const StandardOptions &options) {
    SearchLimits limits;
    // The default depth is a ceiling: a request can lower it but not raise it.
    if (go.depth) limits.depth = std::min(limits.depth, *go.depth);
    if (go.mate) {
        // For "mate 0" this gives a mate limit of 1, and the line below cuts the depth to 1.
        limits.mate = std::max(*go.mate, 1);
        // No mate lies in fewer than one move: a single ply answers such a request.
        if (*go.mate < 1) limits.depth = std::min(limits.depth, 1);
    }
    // The poll takes a node limit of 0 as no limit, so "nodes 0" has to become 1 to end the
    // search.
    if (go.nodes) limits.nodes = std::max<int64_t>(*go.nodes, 1);
    limits.searchmoves = legal_moves_named(store, pos, go.searchmoves);
    limits.ponder = go.ponder;
    limits.infinite = go.infinite;
    limits.move_overhead_ms = options.move_overhead_ms;

    const bool white = pos.side_to_move == WHITE;
    const std::optional<int32_t> own = white ? go.wtime : go.btime;
    const std::optional<int32_t> increment = white ? go.winc : go.binc;
    const bool has_side = pos.side_to_move == WHITE || pos.side_to_move == BLACK;
    // "infinite" overrides the clock: "go infinite wtime 60000" runs without one and counts as
    // open-ended below.
    limits.clock = own && has_side && !go.infinite;
    limits.own_ms = own.value_or(0);
    limits.increment_ms = increment.value_or(0);
    limits.moves_to_go = go.movestogo.value_or(0);
    if (go.movetime) limits.movetime_ms = std::max(*go.movetime, 0);
    // True when nothing given here would end the search by itself. The poll then stops it once the
    // input has ended, as no "stop" could arrive. "go infinite depth 5" is not open-ended, because
    // the depth ends it.
    limits.open_ended = !go.depth && !go.mate && !go.nodes && !limits.clock && !go.movetime;
    return limits;
}

// A count hears "stop", "quit" and "isready" as a search does.
class PerftDialectPoll : public PerftPoll {
  public:
    explicit PerftDialectPoll(Engine &e) : e(e) {}
    bool stop() override {
        poll_standard(e);
        return e.search.stop_flag;
    }

  private:
    Engine &e;
};

void run_perft(Engine &e, int32_t depth) {
    begin_unlimited_poll(e);
    PerftDialectPoll poll(e);
    cmd_go_perft(e, depth, poll);
}

} // namespace

void cmd_go_standard(Engine &e, const std::string &line) {
    const GoParameters go = read_parameters(line);
    for (const std::string &ignored : go.ignored)
        send_line(e, "info string ignored: " + ignored);
    // No move or count of another position may reach the GUI.
    if (!e.position_error.empty()) {
        send_line(e, "info string no position to search: " + e.position_error);
        if (!go.perft) send_line(e, "bestmove (none)");
        return;
    }
    if (go.perft) {
        run_perft(e, *go.perft);
        return;
    }
    begin_standard_poll(e);
    run_standard_search(e, limits_of(e.move_store, e.position, go, e.options),
                        e.options.strong ? strong_search_entry : classic_search_entry);
}
