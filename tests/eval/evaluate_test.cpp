#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/piece.h"
#include "eval/evaluate.h"
#include "movegen/apply_moves.h"
#include "movegen/move_list.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

struct EvalCase {
    const char *fen;
    int32_t score;
    const char *why;
};

const EvalCase eval_cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, "balanced, 20 moves each"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 0, "the same, Black to move"},
    // White's d2 and f2 pawns may step onto the en passant target: 32 moves against 20.
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -12, "after e2-e4"},
    // King 4 and queen 17 moves against a king that may not go to d8 or d7.
    {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 9018, "queen up, White to move"},
    {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", -9018, "queen up, Black to move"},
    // Kings weigh nothing: the a1 king has 3 moves, the e8 king 5.
    {"4k3/8/8/8/8/8/8/K7 w - - 0 1", -2, "bare kings, White to move"},
    {"4k3/8/8/8/8/8/8/K7 b - - 0 1", 2, "bare kings, Black to move"},
    // Black is checkmated and has no moves; White's queen has 17 (the king capture on h8
    // among them) and its king 6.
    {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -9023, "checkmate"},
    // Black is stalemated; White's queen has 21 moves and its king 5.
    {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", -9026, "stalemate"},
    // White's rook on b2, pinned to its king by the rook on b8, moves only along the file
    // (b3..b7 and the capture on b8) and its king has 4 moves: 10. Black's rook has 5 moves
    // along the eighth rank and 6 down the file, its king 5: 16.
    {"1r4k1/8/8/8/8/8/1R6/1K6 w - - 0 1", -6, "pinned rook"},
};

} // namespace

TEST(Evaluate, MaterialPlusBothSidesMobility) {
    Position position;
    for (const EvalCase &c : eval_cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.fen);
        load_fen(position, c.fen);
        EXPECT_EQ(evaluate(position), c.score);
    }
}

TEST(Evaluate, SameScoreWhetherTheMoveWasPlayedOrSetUp) {
    Position position;
    MoveStore store;
    new_game(position);
    apply_move_text(store, position, "e2e4");
    EXPECT_EQ(evaluate(position), -12);
    // The evaluation starts afresh every time.
    EXPECT_EQ(evaluate(position), -12);
}

TEST(Evaluate, LeavesThePositionAsItFoundIt) {
    Position position;
    // Castling rights, an en passant target, pawns one step from promoting.
    for (const char *fen : {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "r3k2r/pp1p1ppp/8/2pPp3/8/8/PPP2PPP/R3K2R w KQkq e6 5 9"}) {
        SCOPED_TRACE(fen);
        load_fen(position, fen);
        const BoardState before = snapshot(position);
        const int32_t score = evaluate(position);
        EXPECT_EQ(differences(before, snapshot(position)), "");
        EXPECT_EQ(evaluate(position), score);
    }
}

TEST(Evaluate, EmptyBoardScoresZero) {
    Position position;
    EXPECT_EQ(evaluate(position), 0);
}
