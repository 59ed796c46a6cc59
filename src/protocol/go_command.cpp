#include "board/piece.h"
#include "protocol/commands.h"
#include "protocol/default_search.h"
#include "protocol/engine.h"
#include "protocol/engine_io.h"

namespace {

constexpr int32_t DEFAULT_DEPTH = 100;
constexpr int32_t DEFAULT_BUDGET_MS = 360000;
constexpr int32_t INFINITE_BUDGET_MS = 3600000;

// The side to move's clock time shared out over the moves still to come.
int32_t clock_budget(const Position &pos, TextStream &in, std::string word) {
    const char *own = pos.side_to_move == WHITE   ? "wtime"
                      : pos.side_to_move == BLACK ? "btime"
                                                  : "";
    while (word != own)
        if (!in.read_word(word)) break;
    int32_t budget = DEFAULT_BUDGET_MS;
    in.read_int(budget);
    const int32_t n = pos.fullmove_number;
    // 40 - n wraps rather than overflows; below 40 it is never 0 or -1.
    const int32_t moves_left = n >= 40 ? 30 : static_cast<int32_t>(40u - static_cast<uint32_t>(n));
    return budget / moves_left;
}

} // namespace

void cmd_go(Engine &e, const std::string &line) {
    TextStream in(line);
    std::string word;
    in.read_word(word);
    in.read_word(word);

    int32_t depth = DEFAULT_DEPTH;
    int32_t budget = DEFAULT_BUDGET_MS;
    if (word == "depth") {
        in.read_int(depth);
    } else if (word == "movetime") {
        in.read_int(budget);
    } else if (word == "infinite") {
        budget = INFINITE_BUDGET_MS;
    } else if (word == "wtime" || word == "btime") {
        budget = clock_budget(e.position, in, word);
        send_line(e, std::to_string(budget));
    }
    // Only "go infinite" waits for "stop" alone; the end of input stops it too.
    e.search.limits = SearchLimits{};
    e.search.limits.open_ended = word == "infinite";
    run_default_search(e, depth, budget);
}
