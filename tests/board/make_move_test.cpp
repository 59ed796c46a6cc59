/*
 * Plays moves with make_move, checks the position they leave, and takes them back with
 * unmake_move, after which a snapshot must show no difference from the one taken before. A table
 * spells out the outcome of single moves; further tests follow the king pointers, a nested line of
 * four moves, and the legal moves and replies of four positions. Records are compared by address,
 * because a move relocates the existing Piece, even when it promotes. A Move is built before it is
 * played, and nested moves are taken back last one first.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/piece.h"
#include "movegen/move_list.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

// Array indices rather than printed coordinates: rank 0 is the eighth rank.
struct Square {
    int32_t file;
    int32_t rank;
};

// Turns e4 into file 4, rank 4 and a1 into file 0, rank 7. The name is not checked, so it must be
// a file letter from a to h followed by a digit from 1 to 8.
Square sq(const std::string &name) {
    return {name[0] - 'a', '8' - name[1]};
}

// Gives the record that stood on the square at snapshot time, or null if it was empty. The pointer
// leads to the live record, so its fields read after a move show the present values, not the
// earlier ones.
const Piece *record_before(const BoardState &s, const std::string &name) {
    const Square q = sq(name);
    return s.squares[q.file][q.rank].piece;
}

// A record that stands somewhere else after the move, and what it looks like there.
struct Relocation {
    const char *from;
    const char *to;
    // Colour plus type: 8 for White or 16 for Black, with 1 for a pawn up to 6 for a king. A white
    // king is 14 and a black rook 20.
    PieceCode code;
    uint8_t moved;
};

struct MakeCase {
    const char *label;
    const char *fen;
    const char *move;
    std::vector<Relocation> relocated;
    // Squares that must hold no record afterwards. En passant lists two, the pawn's origin and the
    // square of the pawn it takes.
    std::vector<const char *> emptied;
    const char *captured_from; // square of the record the move takes, or null
    int32_t ep_file, ep_rank;  // en-passant target after the move
};

// The counters 3 and 17 differ from those of a new game, so a move that reset them would be
// noticed.
const char *const CASTLING_W = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 17";
const char *const CASTLING_B = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 17";

// A double step sets the target to the square passed over: e2e4 gives 4, 5, which is e3, and e7e5
// gives 4, 2, which is e6. Other moves must leave -1, -1. A promotion keeps the record and changes
// its code, so the white pawn 9 becomes the queen 13.
const std::vector<MakeCase> make_cases = {
    {"white king side castling",
     CASTLING_W,
     "e1g1",
     {{"e1", "g1", 14, 1}, {"h1", "f1", 12, 1}},
     {"e1", "h1"},
     nullptr,
     -1,
     -1},
    {"white queen side castling",
     CASTLING_W,
     "e1c1",
     {{"e1", "c1", 14, 1}, {"a1", "d1", 12, 1}},
     {"e1", "a1"},
     nullptr,
     -1,
     -1},
    {"black king side castling",
     CASTLING_B,
     "e8g8",
     {{"e8", "g8", 22, 1}, {"h8", "f8", 20, 1}},
     {"e8", "h8"},
     nullptr,
     -1,
     -1},
    {"black queen side castling",
     CASTLING_B,
     "e8c8",
     {{"e8", "c8", 22, 1}, {"a8", "d8", 20, 1}},
     {"e8", "a8"},
     nullptr,
     -1,
     -1},
    {"unmoved king steps one square",
     CASTLING_W,
     "e1f1",
     {{"e1", "f1", 14, 1}},
     {"e1"},
     nullptr,
     -1,
     -1},
    {"unmoved rook takes rook", CASTLING_W, "h1h8", {{"h1", "h8", 12, 1}}, {"h1"}, "h8", -1, -1},
    {"white en passant",
     "rnbqkbnr/ppppp1pp/8/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
     "e5f6",
     {{"e5", "f6", 9, 1}},
     {"e5", "f5"},
     "f5",
     -1,
     -1},
    {"black en passant",
     "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
     "e4d3",
     {{"e4", "d3", 17, 1}},
     {"e4", "d4"},
     "d4",
     -1,
     -1},
    {"white promotion with capture",
     "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
     "b7a8q",
     {{"b7", "a8", 13, 1}},
     {"b7"},
     "a8",
     -1,
     -1},
    {"white under-promotion",
     "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
     "b7b8n",
     {{"b7", "b8", 10, 1}},
     {"b7"},
     nullptr,
     -1,
     -1},
    {"black promotion with capture",
     "4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1",
     "b2a1q",
     {{"b2", "a1", 21, 1}},
     {"b2"},
     "a1",
     -1,
     -1},
    {"white double step",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "e2e4",
     {{"e2", "e4", 9, 1}},
     {"e2"},
     nullptr,
     4,
     5},
    {"black double step replaces target",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
     "e7e5",
     {{"e7", "e5", 17, 1}},
     {"e7"},
     nullptr,
     4,
     2},
    {"knight move clears target",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
     "g8f6",
     {{"g8", "f6", 18, 1}},
     {"g8"},
     nullptr,
     -1,
     -1},
    {"single pawn step clears target",
     "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
     "e4e5",
     {{"e4", "e5", 9, 1}},
     {"e4"},
     nullptr,
     -1,
     -1},
    {"pawn capture clears target",
     "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
     "e4d5",
     {{"e4", "d5", 9, 1}},
     {"e4"},
     "d5",
     -1,
     -1},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// MakeCase. Failures then show the label instead of the bytes of the struct.
void PrintTo(const MakeCase &c, std::ostream *os) {
    *os << c.label;
}

class BoardMoveCase : public ::testing::TestWithParam<MakeCase> {};

TEST_P(BoardMoveCase, PlaysTheMoveAndTakesItBackExactly) {
    const MakeCase &c = GetParam();
    Position position;
    load_fen(position, c.fen);
    const BoardState before = snapshot(position);
    // The move has to be read before it is played, because it stores what unmake_move needs from
    // the old position: the captured record, the mover's earlier moved flag and the earlier
    // target.
    const Move move = move_from_text(position, c.move);

    make_move(position, move);

    // Collects the squares the case accounts for. The loop further down requires that the
    // remaining ones hold the same record as before, or are still empty.
    std::set<std::string> touched;
    for (const Relocation &r : c.relocated) {
        SCOPED_TRACE(std::string(r.from) + "->" + r.to);
        const Piece *piece = piece_on(position, r.to);
        // Stops the test here, since the checks below read through the pointer.
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece, record_before(before, r.from)) << "not the same record";
        EXPECT_EQ(piece->code, r.code);
        EXPECT_EQ(piece->file, sq(r.to).file);
        EXPECT_EQ(piece->rank, sq(r.to).rank);
        EXPECT_EQ(piece->moved, r.moved);
        touched.insert(r.from);
        touched.insert(r.to);
    }
    for (const char *name : c.emptied) {
        EXPECT_EQ(piece_on(position, name), nullptr) << name << " should be empty";
        touched.insert(name);
    }
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r) {
            const std::string name{char('a' + f), char('8' - r)};
            if (!touched.count(name)) {
                EXPECT_EQ(piece_on(position, name), record_before(before, name))
                    << name << " was touched";
            }
        }
    // For en passant this is the record beside the mover, on f5 when the pawn lands on f6, and not
    // one on the destination square.
    const Piece *taken = c.captured_from ? record_before(before, c.captured_from) : nullptr;
    EXPECT_EQ(move.captured, taken);
    if (taken) {
        // The taken record is off the board but keeps its own square.
        EXPECT_EQ(taken->file, sq(c.captured_from).file);
        EXPECT_EQ(taken->rank, sq(c.captured_from).rank);
    }
    EXPECT_EQ(position.ep_file, c.ep_file);
    EXPECT_EQ(position.ep_rank, c.ep_rank);
    EXPECT_EQ(position.side_to_move, before.side == WHITE ? BLACK : WHITE);
    EXPECT_EQ(position.board.white_king, before.white_king);
    EXPECT_EQ(position.board.black_king, before.black_king);
    // Neither counter is changed by make_move itself, not even for a pawn move or a capture.
    EXPECT_EQ(position.halfmove_clock, before.halfmove);
    EXPECT_EQ(position.fullmove_number, before.fullmove);

    unmake_move(position, move);
    EXPECT_EQ(differences(before, snapshot(position)), "");
}

INSTANTIATE_TEST_SUITE_P(Board, BoardMoveCase, ::testing::ValuesIn(make_cases),
                         [](const ::testing::TestParamInfo<MakeCase> &info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them to be unique. Two labels that differ merely in
                             // blanks or punctuation would collide.
                             std::string name;
                             for (char ch : std::string(info.param.label))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(BoardMakeUnmake, KingPointerFollowsTheCastlingKing) {
    Position position;
    load_fen(position, CASTLING_W);
    // Taken before the move, so the checks show that castling moves this record instead of
    // replacing it.
    Piece *king = position.board.white_king;
    make_move(position, move_from_text(position, "e1g1"));
    EXPECT_EQ(position.board.white_king, king);
    EXPECT_EQ(piece_on(position, "g1"), king);
    EXPECT_EQ(king->file, 6);
    make_move(position, move_from_text(position, "e8c8"));
    EXPECT_EQ(position.board.black_king, piece_on(position, "c8"));
    EXPECT_EQ(position.board.black_king->file, 2);
}

TEST(BoardMakeUnmake, NestedMovesTakenBackInReverseRestoreTheStart) {
    Position position;
    load_fen(position, CASTLING_W);
    const BoardState before = snapshot(position);
    std::vector<Move> made;
    // The white rook castles from h1 to f1 and goes to f8, where it is taken by the black rook
    // that castled from a8 to d8. Several records are thus moved twice, and each text is read in
    // the position left by the moves before it.
    for (const char *text : {"e1g1", "e8c8", "f1f8", "d8f8"}) {
        made.push_back(move_from_text(position, text));
        make_move(position, made.back());
    }
    EXPECT_EQ(board_to_text(position.board), "..k..r.r\n........\n........\n........\n"
                                             "........\n........\n........\nR.....K.\n");
    // Order matters: d8f8 must be undone first to put the white rook back on f8 before f1f8 can
    // return it to f1.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        unmake_move(position, *it);
    EXPECT_EQ(differences(before, snapshot(position)), "");
}

// Every legal move and every reply, in positions full of castling, en passant and
// promotions, is taken back without a trace.
TEST(BoardMakeUnmake, EveryMoveTwoPliesDeepIsTakenBackExactly) {
    // The outer loop is still walking its moves when the inner call uses the same store, so
    // generating replies must leave the outer list intact.
    MoveStore store;
    const char *const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3",
        "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
    };
    for (const char *fen : fens) {
        SCOPED_TRACE(fen);
        Position position;
        load_fen(position, fen);
        const BoardState root = snapshot(position);
        // Counts the pairs checked, because with an empty move list the loops would pass without
        // testing anything.
        size_t pairs = 0;
        for (const Move &move : generate_legal_moves(store, position, nullptr)) {
            make_move(position, move);
            const BoardState child = snapshot(position);
            for (const Move &reply : generate_legal_moves(store, position, nullptr)) {
                make_move(position, reply);
                unmake_move(position, reply);
                const std::string diff = differences(child, snapshot(position));
                // Ends the test at the first difference, as later moves would otherwise start from
                // a damaged position.
                ASSERT_EQ(diff, "") << move_to_text(move) << " " << move_to_text(reply);
                ++pairs;
            }
            unmake_move(position, move);
            ASSERT_EQ(differences(root, snapshot(position)), "") << move_to_text(move);
        }
        EXPECT_GT(pairs, 0u);
    }
}

} // namespace
