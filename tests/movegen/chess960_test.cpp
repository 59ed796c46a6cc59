// Chess960 castling in the move generators: perft against published and
// independently computed counts, and which castlings each rule lets through.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/zobrist.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "protocol/dialect.h"
#include "support/board_state.h"

namespace {

// Entry depth - 1 of the counts belongs to that depth, so a case may list as many depths as its
// running time allows.
struct PerftCase {
    const char *name;
    const char *fen;
    std::vector<uint64_t> leaf_counts; // depth 1, 2, ...
};

// The middlegames are published Chess960 perft figures; the start positions were
// checked against another engine's perft in Chess960 mode.
const PerftCase perft_cases[] = {
    {"start position 0",
     "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
     {20, 400, 9006, 201143}},
    {"start position 959",
     "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1",
     {20, 400, 9006, 201143}},
    {"start position 226",
     "bnrqkbnr/pppppppp/8/8/8/8/PPPPPPPP/BNRQKBNR w KQkq - 0 1",
     {20, 400, 8860, 195322}},
    {"standard start position (518)",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
     {20, 400, 8902, 197281}},
    {"middlegame 1",
     "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
     {21, 528, 12189, 326672}},
    {"middlegame 2",
     "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9",
     {21, 807, 18002, 667366}},
    {"middlegame 3",
     "b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9",
     {20, 479, 10471, 273318}},
    {"middlegame 4, Black's rights only",
     "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9",
     {22, 593, 13440, 382958}},
    {"middlegame 5",
     "1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9",
     {28, 1120, 31058, 1171749}},
    {"king already on g1, rooks in both corners",
     "4k3/8/8/8/8/8/8/R5KR w HA - 0 1",
     {25, 106, 2929, 16219}},
    {"king and rook trade squares", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", {13, 58, 1033, 5689}},
    {"attacked squares on the king's and the rook's paths",
     "4kr2/8/8/8/8/8/8/RK5R w HA - 0 1",
     {24, 274, 6825, 101978}},
};

// The expected castlings must be listed in text order, since they are compared with a sorted list;
// "g1a1" comes before "g1h1".
struct CastlingCase {
    const char *name;
    const char *fen;
    std::vector<std::string> castlings; // as the king taking its rook
};

// Each case isolates one rule about the squares between and the squares attacked. In "rR4K1" the
// king would go from g1 to c1 and the rook from b1 to d1. While the rook stands on b1 it shields
// c1 from the Black rook on a1, but once it has left, the king would be in check, so the list is
// empty. By contrast, in "R4K2" the attacked square b1 is crossed by the rook alone, so f1a1 stays
// legal.
const CastlingCase castling_cases[] = {
    {"the king stays on g1 or goes to c1", "4k3/8/8/8/8/8/8/R5KR w HA - 0 1", {"g1a1", "g1h1"}},
    {"the rook already stands on d1, and a rook stands on the king's destination g1",
     "4k3/8/8/8/8/8/8/1N1RK1R1 w GD - 0 1",
     {"e1d1", "e1g1"}},
    {"king and rook trade squares", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", {"f1g1"}},
    {"a piece on the rook's destination", "4k3/8/8/8/8/8/8/RK1B4 w A - 0 1", {}},
    {"the king may not cross f1, but the short way to c1 is free",
     "4kr2/8/8/8/8/8/8/RK5R w HA - 0 1",
     {"b1a1"}},
    {"an attack on a square only the rook crosses", "1r2k3/8/8/8/8/8/8/R4K2 w A - 0 1", {"f1a1"}},
    {"the king's destination is attacked once the rook leaves",
     "4k3/8/8/8/8/8/8/rR4K1 w B - 0 1",
     {}},
    {"Black castles both ways", "1r2k1r1/8/8/8/8/8/8/4K3 b gb - 0 1", {"e8b8", "e8g8"}},
    {"a rook without the right", "4k3/8/8/8/8/8/8/R5KR w H - 0 1", {"g1h1"}},
};

// Keeps only the castlings and drops every other move, so a case need not list ordinary king or
// rook moves. Sorting makes the result independent of the order in which a generator finds them.
std::vector<std::string> castling_texts(const MoveList &moves) {
    std::vector<std::string> texts;
    for (const Move &move : moves)
        if (move.is_castling) texts.push_back(standard_move_text(move));
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

TEST(Chess960, PerftLeafCounts) {
    Position position;
    MoveStore store;
    for (const PerftCase &c : perft_cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
        load_fen(position, c.fen, true);
        // One snapshot serves all depths: perft runs on this same position, so a move it failed to
        // take back would spoil the deeper counts and show in the comparison after the loop.
        const BoardState before = snapshot(position);
        for (size_t depth = 1; depth <= c.leaf_counts.size(); ++depth)
            EXPECT_EQ(perft(store, position, static_cast<int32_t>(depth)), c.leaf_counts[depth - 1])
                << "depth " << depth;
        EXPECT_EQ(differences(before, snapshot(position)), "");
    }
}

// The mask generator (the full list) and the generator that plays each move
// (one piece's list) both follow the rules.
TEST(Chess960, CastlingFollowsTheRules) {
    Position position;
    MoveStore store;
    for (const CastlingCase &c : castling_cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
        load_fen(position, c.fen, true);
        EXPECT_EQ(castling_texts(generate_legal_moves(store, position, nullptr)), c.castlings);
        // The single-piece generator needs the piece itself, so each FEN must hold a king for the
        // side to move.
        const Piece *king =
            position.side_to_move == WHITE ? position.board.white_king : position.board.black_king;
        // Both generators are held to the same expected list, so a rule that only one of them
        // applies fails on one of these two lines.
        EXPECT_EQ(castling_texts(generate_piece_moves(store, position, king)), c.castlings);
    }
}

// Every move, castlings included, keeps the incremental key equal to the key
// from scratch and is taken back exactly.
TEST(Chess960, MovesUpdateKeysAndAreTakenBackExactly) {
    Position position;
    MoveStore store;
    for (const CastlingCase &c : castling_cases) {
        SCOPED_TRACE(c.fen);
        load_fen(position, c.fen, true);
        const BoardState before = snapshot(position);
        const uint64_t key = position_key(position);
        // The list is made once and its moves are played in turn, which works only because each is
        // taken back before the next. The list holds ordinary moves as well as castlings.
        const MoveList moves = generate_legal_moves(store, position, nullptr);
        for (const Move &move : moves) {
            // The new key is worked out from the position as it stands before the move, so this
            // must come before make_move.
            const uint64_t expected = key_after_move(position, key, move);
            make_move(position, move);
            EXPECT_EQ(position_key(position), expected) << standard_move_text(move);
            unmake_move(position, move);
            // Comparing after each move, not once at the end, lets the failure name the move that
            // was not undone.
            EXPECT_EQ(differences(before, snapshot(position)), "") << standard_move_text(move);
        }
    }
}

TEST(Chess960, CastlingPutsKingAndRookOnTheirSquaresAndTakesTheRights) {
    Position position;
    MoveStore store;
    // In the first case the king stays on g1 and the h1 rook goes to f1; in the second the king
    // goes to c1, the a1 rook to d1, and the h1 rook stays. One castling clears both of the side's
    // rights, hence the dash. The expected counters read 0 1 after a White and a Black castling
    // alike.
    const struct {
        const char *fen, *castling, *after;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R5KR w HA - 0 1", "g1h1", "4k3/8/8/8/8/8/8/R4RK1 b - - 0 1"},
        {"4k3/8/8/8/8/8/8/R5KR w HA - 0 1", "g1a1", "4k3/8/8/8/8/8/8/2KR3R b - - 0 1"},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 0 1"},
        {"1r2k1r1/8/8/8/8/8/8/4K3 b gb - 0 1", "e8g8", "1r3rk1/8/8/8/8/8/8/4K3 w - - 0 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.castling);
        load_fen(position, c.fen, true);
        const MoveList moves = generate_legal_moves(store, position, nullptr);
        const auto found = std::find_if(moves.begin(), moves.end(), [&](const Move &m) {
            return standard_move_text(m) == c.castling;
        });
        // The iterator is dereferenced below, so a missing castling has to end the test here.
        ASSERT_NE(found, moves.end());
        // The move's text names the rook's square as its target, yet the rook there must not be
        // recorded as captured.
        EXPECT_EQ(found->captured, nullptr);
        make_move(position, *found);
        EXPECT_EQ(position_to_fen(position), c.after);
    }
}
