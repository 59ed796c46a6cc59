// Endings against a bare king played out by the strong search on both sides, at a
// fixed node count per move: the side with the men must mate, and soon. At
// 20,000 nodes a move two bishops from the corners take longer than the bound.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "board/fen.h"
#include "board/move.h"
#include "board/zobrist.h"
#include "movegen/apply_moves.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "search/strong_search.h"
#include "support/game_end.h"

namespace {

class Quiet : public StrongReporter {};

class NeverStop : public StrongPoll {
  public:
    PollAnswer poll() override { return PollAnswer::GO_ON; }
};

// Plays the game from the position, each side with an engine of its own, until
// it ends or the side with the men has made `moves` moves; "mate" when it ends
// in mate, otherwise how it ended, with the moves.
std::string play_out(const std::string &fen, int32_t moves, int64_t nodes) {
    Position position;
    MoveStore store;
    load_fen(position, fen);
    GameHistory history;
    history.reset(position.halfmove_clock);
    StrongEngine engines[2] = {StrongEngine(4), StrongEngine(4)};
    const PieceCode attacker =
        position.board.bits.colour[0] & ~position.board.bits.type[KING] ? WHITE : BLACK;
    std::map<uint64_t, int32_t> seen;
    std::string played;
    for (int32_t made = 0;;) {
        if (const auto end = game_end(store, position, history, seen, played)) return *end;
        if (position.side_to_move == attacker && made++ == moves)
            return "no mate in " + std::to_string(moves) + " moves:" + played;
        StrongLimits limits;
        limits.nodes = nodes;
        Quiet reporter;
        NeverStop poll;
        const StrongResult r = strong_search(engines[side_index(position.side_to_move)], position,
                                             history, limits, reporter, poll);
        const std::string move = standard_move_text(r.best);
        played += " " + move;
        if (apply_move_text(store, position, move, &history) != 1) return "bad move" + played;
    }
}

} // namespace

// The men start apart from their king or in corners, the bare king in the
// centre; in half the cases the bare king moves first. The bounds leave room
// over the longest mates of these endings with best play (10 moves with a
// queen, 16 with a rook, 19 with two bishops, 33 with bishop and knight).
TEST(LoneKingEndings, StrongMatesABareKingWithinTheBound) {
    struct Ending {
        const char *fen;
        int32_t moves;
    };
    const Ending endings[] = {
        {"8/8/8/8/3k4/8/8/Q6K b - - 0 1", 20},    // KQ-K
        {"7K/8/8/3k4/8/8/8/7q w - - 0 1", 20},    // KQ-K, Black mating
        {"K7/8/8/4k3/8/8/8/7R b - - 0 1", 30},    // KR-K
        {"8/8/8/3k4/8/8/8/R6K w - - 0 1", 30},    // KR-K
        {"8/8/3k4/8/8/8/8/B3K2B b - - 0 1", 40},  // KBB-K, the bishops in corners
        {"8/8/8/4k3/8/8/8/2B1KB2 w - - 0 1", 40}, // KBB-K
        {"8/8/8/3k4/8/8/8/1N2KB2 w - - 0 1", 50}, // KBN-K
        {"2b1kn2/8/8/8/3K4/8/8/8 b - - 0 1", 50}, // KBN-K, Black mating
    };
    for (const Ending &e : endings)
        EXPECT_EQ(play_out(e.fen, e.moves, 40000), "mate") << e.fen;
}
