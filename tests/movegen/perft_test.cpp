/*
 * Compares perft's leaf counts with fixed reference numbers and checks that the walk restores the
 * position it is given. Each table entry is loaded from FEN, optionally advanced by a few played
 * moves, then counted at each listed depth. Depth 0, boards without moves and repeated walks over
 * one position are covered separately. Positions and stores are reused between cases, so a walk
 * that left something behind could spoil the counts that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/piece.h"
#include "movegen/apply_moves.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

// One position with its expected results. The number of leaf counts also sets how deep the case is
// walked: {20, 400, 8902, 197281} means depths 1 to 4.
struct PerftCase {
    const char *name;
    const char *fen;
    const char *moves;                 // played after the set-up, may be empty
    std::vector<uint64_t> leaf_counts; // depth 1, 2, ...
};

// Reference counts, each checked against an independent move generator.
const PerftCase perft_cases[] = {
    {"start position",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "",
     {20, 400, 8902, 197281}},
    {"castling both ways, pins and en passant in the tree",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     "",
     {48, 2039, 97862}},
    {"en passant that would bare the king to a rook along the rank",
     "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
     "",
     {14, 191, 2812, 43238}},
    {"promotions by advance and capture, under-promotions, castling only for Black",
     "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     "",
     {6, 264, 9467}},
    {"the same position with the colours exchanged",
     "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
     "",
     {6, 264, 9467}},
    {"capture-promotion onto a back rank piece",
     "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
     "",
     {44, 1486, 62379}},
    {"three pawns of each side one step from promoting",
     "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
     "",
     {24, 496, 9483}},
    {"White's en passant capture uncovers a rook on the king's rank",
     "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
     "",
     {6, 78, 528}},
    {"Black's en passant capture uncovers a queen on the king's rank",
     "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
     "",
     {6, 136, 863}},
    {"a double step that allows an en passant capture only later in the tree",
     "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1",
     "",
     {18, 92, 1670, 10138}},
    {"en passant by a pawn in front of a bishop's pin line",
     "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
     "",
     {15, 126, 1928, 13931}},
    {"no castling through an attacked square on either side",
     "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1",
     "",
     {44, 1494, 50509}},
    {"castling next to bishops and queen on long diagonals",
     "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1",
     "",
     {26, 1141, 27826}},
    {"no castling out of check", "4k3/8/8/8/4r3/8/8/R3K2R w KQ - 0 1", "", {4, 72, 1736}},
    {"queen-side castling while the rook's neighbour square is attacked",
     "1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
     "",
     {26, 357, 9198}},
    {"a rook pinned on a file moves along it, capture of the pinner included",
     "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1",
     "",
     {9, 65, 759}},
    {"a pinned knight has no moves", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "", {4, 64, 650}},
    {"promotion by advance and by capture of a knight",
     "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
     "",
     {13, 81, 1071}},
    {"en passant target left by a double step played on the board",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "e2e4 d7d5 e4e5 f7f5",
     {31, 707, 21637}},
    {"kings that stepped away and back have lost castling",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     "e1d1 e8d8 d1e1 d8e8",
     {46, 1866, 86677}},
    {"a rook that stepped away and back has lost its side's castling",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     "a1b1 h8g8 b1a1 g8h8",
     {47, 1951, 92287}},
    {"checkmated side to move",
     "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
     "",
     {0, 0}},
    {"stalemated side to move", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", {0, 0}},
};

// Brings the position to the state a case starts from. Playing the moves instead of writing the
// resulting FEN makes the lost castling rights or the en passant target come from the move code:
// after "e2e4 d7d5 e4e5 f7f5" White can take on f6 because Black's last double step was played,
// not because the FEN named a target.
void set_up(Position &position, const PerftCase &c) {
    MoveStore store;
    load_fen(position, c.fen);
    // The text is tested by its first character, so the pointer itself must not be null; cases
    // without moves use an empty string.
    if (*c.moves) apply_move_text(store, position, c.moves);
}

} // namespace

// Walks every case from shallow to deep without reloading between depths, so depth 2 already
// relies on depth 1 having restored the position. The expectations don't stop the test, and the
// first depth that fails shows how near the root the counts part.
TEST(Perft, KnownLeafCounts) {
    Position position;
    MoveStore store;
    for (const PerftCase &c : perft_cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.fen + (*c.moves ? " moves " : "") + c.moves);
        set_up(position, c);
        // Depth 1 is stored at index 0, hence the depth - 1 below. For the checkmated and
        // stalemated entries both depths expect 0, since a side without moves contributes no
        // leaves.
        for (size_t depth = 1; depth <= c.leaf_counts.size(); ++depth)
            EXPECT_EQ(perft(store, position, static_cast<int32_t>(depth)), c.leaf_counts[depth - 1])
                << "depth " << depth;
    }
}

// At depth 0 the root itself is the single leaf, so the count is 1 even for a stalemate or a board
// with no kings.
TEST(Perft, DepthZeroCountsTheRootWhateverItHolds) {
    Position position;
    MoveStore store;
    for (const char *fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "8/8/8/8/8/8/8/8 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        // The loop ends with the empty board loaded, and the check after it uses that position;
        // another FEN added at the end of the list would change what it tests.
        load_fen(position, fen);
        EXPECT_EQ(perft(store, position, 0), 1u);
    }
    // A board without pieces has no moves.
    EXPECT_EQ(perft(store, position, 1), 0u);
}

// Correct counts alone would not reveal a field left changed after the last move was undone, so
// the whole state is also compared before and after the walk.
TEST(Perft, LeavesThePositionAsItFoundIt) {
    Position position;
    MoveStore store;
    // Castling rights, an en passant target, promotions and captures all occur in the tree.
    const std::pair<const char *, uint64_t> cases[] = {
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 9467},
        {"r3k2r/pp1p1ppp/8/2pPp3/8/8/PPP2PPP/R3K2R w KQkq e6 5 9", 13837}};
    for (const auto &[fen, leaves] : cases) {
        SCOPED_TRACE(fen);
        load_fen(position, fen);
        // Must be taken after loading and before the first walk, as it is the reference for the
        // comparison below.
        const BoardState before = snapshot(position);
        EXPECT_EQ(perft(store, position, 3), leaves);
        // The differences come back as text, so a failure prints what changed and not merely that
        // something did.
        EXPECT_EQ(differences(before, snapshot(position)), "");
        // A second walk from the restored position finds the same tree.
        EXPECT_EQ(perft(store, position, 3), leaves);
    }
}
