#include <algorithm>
#include <optional>
#include <vector>

#include "board/piece.h"
#include "protocol/commands.h"
#include "protocol/standard_poll.h"
#include "protocol/strong_switch.h"
#include "search/limits.h"
#include "search/think.h"

namespace {

// The numbers of a "go" line; a parameter that was not given stays empty.
struct GoParameters {
    std::optional<int32_t> wtime, btime, winc, binc, movestogo, depth, nodes, mate, movetime;
    bool infinite = false;
};

// A decimal number with an optional sign; values beyond 32 bits are held at the edge.
std::optional<int32_t> number_of(const std::string &word) {
    size_t i = word.size() > 1 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (i == word.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return std::nullopt;
        value = std::min<int64_t>(value * 10 + (word[i] - '0'), int64_t{1} << 32);
    }
    if (word[0] == '-') value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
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
        {"movetime", &GoParameters::movetime}};
    // Any other word ("ponder", "searchmoves" and its moves) is passed over.
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "infinite") go.infinite = true;
        for (const auto &[name, field] : numbered) {
            if (words[i] != name || i + 1 >= words.size()) continue;
            if (const auto value = number_of(words[i + 1])) {
                go.*field = value;
                ++i;
            }
            break;
        }
    }
    return go;
}

SearchLimits limits_of(const GoParameters &go) {
    SearchLimits limits;
    if (go.depth) limits.depth = std::min(limits.depth, *go.depth);
    if (go.mate) {
        // A mate in N moves lies at most 2N - 1 plies deep.
        const int64_t plies = std::max<int64_t>(2 * int64_t{*go.mate} - 1, 1);
        limits.depth = static_cast<int32_t>(std::min<int64_t>(limits.depth, plies));
        limits.until_mate = true;
    }
    if (go.nodes) limits.nodes = std::max<int64_t>(*go.nodes, 1);

    const bool white = position.side_to_move == WHITE;
    const std::optional<int32_t> own = white ? go.wtime : go.btime;
    const std::optional<int32_t> increment = white ? go.winc : go.binc;
    const bool has_side = position.side_to_move == WHITE || position.side_to_move == BLACK;
    if (own && has_side && !go.infinite) {
        const MoveTime planned =
            plan_move_time(*own, increment.value_or(0), go.movestogo.value_or(0));
        limits.timed = true;
        limits.hard_ms = planned.hard_ms;
        limits.start_before_ms = planned.start_before_ms;
    }
    if (go.movetime) {
        const int32_t movetime = std::max(*go.movetime, 0);
        limits.hard_ms = limits.timed ? std::min(limits.hard_ms, movetime) : movetime;
        limits.start_before_ms =
            limits.timed ? std::min(limits.start_before_ms, movetime) : movetime;
        limits.timed = true;
    }
    limits.open_ended = !go.depth && !go.mate && !go.nodes && !limits.timed;
    return limits;
}

} // namespace

void cmd_go_standard(const std::string &line) {
    if (strong_chosen()) {
        strong_go(line);
        return;
    }
    begin_standard_poll();
    think_with_limits(limits_of(read_parameters(line)));
}
