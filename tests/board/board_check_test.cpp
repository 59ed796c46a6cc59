// The board's consistency check: silent on sound boards, and each kind of
// damage is named.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/board_check.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/move.h"
#include "movegen/apply_moves.h"
#include "movegen/move_list.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

constexpr const char *KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST(BoardCheck, SoundAfterSetUpsAndMoves) {
    Position position;
    MoveStore store;
    // Odd pieces, missing kings and a taken king are sound as long as the
    // records and what the board keeps beside them agree.
    for (const char *fen :
         {KIWIPETE, "8/8/8/8/8/8/8/8 w - - 0 1", "kK6/8/8/8/8/8/8/7Q w - - 0 1"}) {
        SCOPED_TRACE(fen);
        load_fen(position, fen);
        EXPECT_EQ(board_faults(position), "");
    }
    load_fen(position, KIWIPETE);
    apply_move_text(store, position, "e1g1 h3g2 a1b1 g2f1q");
    ASSERT_EQ(piece_on(position, "f1")->code, BLACK | QUEEN);
    EXPECT_EQ(board_faults(position), "");
    load_fen(position, "k7/8/8/8/8/8/8/K6q b - - 0 1");
    const Move takes_king = move_from_text(position, "h1a1");
    make_move(position, takes_king);
    EXPECT_EQ(board_faults(position), "");
    unmake_move(position, takes_king);
    EXPECT_EQ(board_faults(position), "");
}

TEST(BoardCheck, NamesEachKindOfDamage) {
    struct Case {
        const char *label;
        std::function<void(Position &)> damage;
        const char *fault; // one of the lines reported
    };
    const std::vector<Case> cases = {
        {"record moved by hand", [](Position &position) { piece_on(position, "e1")->file = 3; },
         "e1: record says 3,7\n"},
        {"record on two squares",
         [](Position &position) { position.board.squares[4][4] = piece_on(position, "e1"); },
         "e4: record says 4,7, where it stands too\n"},
        {"stranger on the board",
         [](Position &position) {
             static Piece stranger{WHITE | ROOK, 4, 4, HAS_MOVED};
             position.board.squares[4][4] = &stranger;
         },
         "e4: record not of this set-up\n"},
        {"bad colour", [](Position &position) { piece_on(position, "d2")->code = PAWN; },
         "d2: bad piece code 1\n"},
        {"mask out of step", [](Position &position) { position.board.bits.type[QUEEN] = 0; },
         "queen mask 0 where the records give 81000000\n"},
        {"count out of step",
         [](Position &position) { position.board.bits.count[BLACK | KNIGHT] += 1; },
         "Black's knights 3 where the records give 2\n"},
        {"king pointer to a rook",
         [](Position &position) { position.board.white_king = piece_on(position, "a1"); },
         "king pointer to a wrong record\n"},
        {"side to move", [](Position &position) { position.side_to_move = 3; }, "side to move 3\n"},
        {"en-passant square", [](Position &position) { position.ep_file = 8; },
         "en-passant square 8,-1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Position position;
        load_fen(position, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        c.damage(position);
        // Damage done by hand may throw more than one record out of step.
        const std::string faults = board_faults(position);
        EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
        // Put the board back in order before the next set-up frees its records.
        position.board.squares[4][4] = nullptr;
    }
}

#ifdef VASKEL_CHECKS
// Debug and sanitizer builds stop at the first make or unmake that leaves a
// damaged board; Release builds have no such check to test.
TEST(BoardCheckDeathTest, MakeAndUnmakeStopOnADamagedBoard) {
    Position position;
    load_fen(position, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Move move = move_from_text(position, "e2e4");
    make_move(position, move);
    ++position.board.bits.count[WHITE | PAWN];
    EXPECT_DEATH(unmake_move(position, move), "board fault after unmake_move");
    EXPECT_DEATH(make_move(position, move_from_text(position, "e7e5")),
                 "board fault after make_move");
    --position.board.bits.count[WHITE | PAWN];
}
#endif

} // namespace
