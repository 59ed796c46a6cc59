// The played generators, the fallback for boards the masks cannot describe,
// against answers worked out by hand: a piece of an odd code on the board, and a
// king record left naming the square of the piece that took it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "eval/evaluate.h"
#include "movegen/apply_moves.h"
#include "movegen/move_list.h"
#include "support/board_state.h"
#include "support/session.h"

TEST(PlayedMoves, OddBoardsListAndCountTheMovesTheRulesAllow) {
    MoveStore store;
    struct Case {
        const char *name, *fen;
        std::function<void(Position &)> make_odd;
        std::vector<std::string> moves;
        int32_t score; // from the side to move's view
    };
    const Case cases[] = {
#ifndef VASKEL_CHECKS
        // Checked builds stop at a board that holds a piece of an odd code.
        // The stray piece on e2 has no moves and no worth, but still blocks the king.
        {"a piece of no type",
         "4k3/8/8/8/8/8/4P3/4K2R w K - 0 1",
         [](Position &position) {
             recode_piece(position.board, piece_on(position, "e2"), WHITE | 7);
         },
         {"e1-d2", "e1-d1", "e1-f2", "e1-f1", "e1-g1", "h1-g1", "h1-f1", "h1-h2", "h1-h3", "h1-h4",
          "h1-h5", "h1-h6", "h1-h7", "h1-h8"},
         5000 + 14 - 5},
#endif
        // Black's king record still names e8, where the rook now stands: Black's
        // moves are judged against that square, which nothing attacks.
        {"a king taken",
         "4k2R/p7/8/8/8/8/8/4K3 w - - 0 1",
         [&store](Position &position) { apply_move_text(store, position, "h8e8"); },
         {"a7-a6", "a7-a5"},
         -(5000 - 1000 + 18 - 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Position position;
        load_fen(position, c.fen);
        c.make_odd(position);
        std::vector<std::string> moves;
        for (const Move &move : generate_legal_moves(store, position, nullptr))
            moves.push_back(move_to_text(move));
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(evaluate(position), c.score);
    }
}
