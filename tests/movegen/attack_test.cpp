/*
 * Checks the attack code in two ways. The slider lookups are compared, for every square and
 * blocker set, with a slow walk that stops at the first piece it meets. Attacks on a single piece
 * and checks on a king are tested on small boards, written as words, which become a FEN and then a
 * loaded position. Each set-up loads over the same Position object within a test, so cases run in
 * sequence and nothing is expected to carry over from the one before.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/fen.h"
#include "board/piece.h"
#include "movegen/attack.h"
#include "movegen/bitboard.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

int32_t file_of(const std::string &square) {
    return square[0] - 'a';
}
// Index 0 is the eighth rank and 7 the first, so "d4" gives file 3 and rank 4. White pawns
// therefore move toward lower rank indices.
int32_t rank_of(const std::string &square) {
    return '8' - square[1];
}

// Sets up a board from words like "Rd4 ne6": a piece letter and its square.
void set_up(Position &position, const std::string &pieces) {
    // The grid is indexed rank first, in the order a FEN lists its rows, whereas the board's own
    // squares array is indexed file first.
    char grid[8][8];
    for (auto &row : grid)
        for (char &c : row)
            c = '.';
    std::istringstream words(pieces);
    std::string word;
    // The words are not checked: each needs one piece letter and a square on the board, or the
    // write lands outside the grid. A later word on the same square replaces the earlier piece.
    while (words >> word)
        grid[rank_of(word.substr(1))][file_of(word.substr(1))] = word[0];
    load_fen(position, placement_of(grid) + " w - - 0 1");
}

// The upper or lower case of the first letter also sets which side counts as the enemy, as in "Rd4
// ne6", where a White rook is tested against a Black knight.
struct AttackCase {
    const char *pieces; // the first word names the piece under test
    bool attacked;
    const char *why;
};

const AttackCase attack_cases[] = {
    {"Rd4 ne6", true, "enemy knight a jump away"},
    {"Rd4 ne5", false, "enemy knight on a neighbouring square"},
    {"Rd4 Ne6", false, "own knight"},
    {"Rd4 bb5", false, "bishop a knight's jump away"},
    {"Rd4 rd8", true, "rook down an open file"},
    {"Rd4 ra4", true, "rook along an open rank"},
    {"Rd4 rd8 Pd6", false, "file blocked by an own piece"},
    {"Rd4 rd8 pd6", false, "file blocked by an enemy that does not attack"},
    {"Rd4 rh4 nf4", false, "rank blocked by an enemy knight"},
    {"Rd4 rg7", false, "rook on a diagonal"},
    {"Rd4 qd1", true, "queen on the file"},
    {"Rd4 qa7", true, "queen on the diagonal"},
    {"Rd4 Qd8", false, "own queen on an open file"},
    {"Rd4 ba7", true, "bishop on an open diagonal"},
    {"Rd4 ba7 Pc5", false, "diagonal blocked"},
    {"Rd4 bd7", false, "bishop on the file"},
    {"Rd4 pe5", true, "black pawn in front to the right of a white piece"},
    {"Rd4 pc5", true, "black pawn in front to the left of a white piece"},
    {"Rd4 pe3", false, "black pawn behind a white piece"},
    {"Rd4 pd5", false, "black pawn straight ahead"},
    {"rd4 Pe3", true, "white pawn diagonally below a black piece"},
    {"rd4 Pc3", true, "white pawn diagonally below on the other side"},
    {"rd4 Pe5", false, "white pawn diagonally above a black piece"},
    {"Rd4 ke5", true, "enemy king next to it"},
    {"Rd4 kd3", true, "enemy king below it"},
    {"Rd4 kf6", false, "enemy king two squares away"},
    // Off-board neighbours of edge squares are skipped, not read from the next file or rank
    // of the board's storage: each piece below stands where such a read would find it.
    {"Kb8 pb1", false, "nothing captures toward a White piece on the eighth rank"},
    {"kh1 Ph8", false, "nothing captures toward a Black piece on the first rank"},
    {"kg8 Nh1 Ng2", false, "knight jumps that leave the board"},
    {"Ka1 rb8", false, "file walk past the first rank"},
    {"Ka1 bc8", false, "diagonal walk past the first rank"},
    {"Ka1 kb8", false, "king step past the first rank"},
    {"Kh8 kg1", false, "king step past the eighth rank"},
    {"Kh8 ra1", false, "rook at the far end of the long diagonal"},
    {"Kh8 qa1", true, "queen at the far end of the long diagonal"},
    {"Kh8 rh1", true, "rook at the far end of the h-file"},
};

// What a slider on the square reaches by the steps given, walked square by square.
Bitboard walked(int32_t square, const int32_t (*steps)[2], Bitboard occupied) {
    // Squares are numbered 8 * file + rank index, so d4 is 8 * 3 + 4 = 28. This numbering must
    // match the one the tables use, or every comparison fails.
    Bitboard reached = 0;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t f = square / 8 + steps[i][0], r = square % 8 + steps[i][1]; on_board(f, r);
             f += steps[i][0], r += steps[i][1]) {
            reached |= Bitboard{1} << (8 * f + r);
            // The test comes after the square is added, so the blocker's own square counts as
            // reached, whichever side it belongs to.
            if (occupied & (Bitboard{1} << (8 * f + r))) break;
        }
    return reached;
}

} // namespace

// Every set of blockers on a slider's lines, with the board's edges filled or
// empty, reaches what a walk along the lines reaches.
TEST(Attack, SliderTablesMatchAWalkForEveryBlockerSet) {
    constexpr int32_t straight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    constexpr int32_t diagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int32_t square = 0; square < 64; ++square)
        for (const bool by_straight : {true, false}) {
            // The mask holds the squares whose occupancy the lookup has to tell apart. Filling
            // everything outside it, in the second round below, must not make the lookup differ
            // from the walk.
            const Bitboard mask = by_straight ? slider_tables.straight[square].mask
                                              : slider_tables.diagonal[square].mask;
            Bitboard blockers = 0;
            do {
                for (const Bitboard around : {Bitboard{0}, ~mask}) {
                    // The slider's own square lies outside the mask, so the filled variant would
                    // set it; it is cleared to give the lookup the same kind of input both times.
                    const Bitboard occupied = (blockers | around) & ~(Bitboard{1} << square);
                    if (by_straight)
                        ASSERT_EQ(straight_attacks(square, occupied),
                                  walked(square, straight, occupied))
                            << square;
                    else
                        ASSERT_EQ(diagonal_attacks(square, occupied),
                                  walked(square, diagonal, occupied))
                            << square;
                }
                // This steps through every subset of the mask. With mask 101 in binary, 0 becomes
                // 001, then 100, then 101, then 0 again. Since the empty set is both the first and
                // the end mark, the loop has to test at the bottom.
                blockers = (blockers - mask) & mask;
            } while (blockers);
        }
}

TEST(Attack, EnemyAttackersByKind) {
    Position position;
    for (const AttackCase &c : attack_cases) {
        SCOPED_TRACE(std::string(c.pieces) + ": " + c.why);
        set_up(position, c.pieces);
        std::string target = std::string(c.pieces).substr(1, 2);
        // A null piece is expected to count as not attacked, so without this stop a badly written
        // case that expects false would pass without testing anything.
        ASSERT_NE(piece_on(position, target), nullptr);
        EXPECT_EQ(is_attacked(position.board, piece_on(position, target)), c.attacked);
    }
}

TEST(Attack, CheckTestPicksTheKingByColour) {
    Position position;
    // The White king shares the first rank with its own rook, so the test also shows that a
    // friendly slider gives no check.
    set_up(position, "ke8 Re1 Ka1");
    EXPECT_TRUE(in_check(position.board, BLACK));
    EXPECT_FALSE(in_check(position.board, WHITE));
    // Any colour value other than White's asks about Black's king.
    EXPECT_TRUE(in_check(position.board, 0));
    EXPECT_TRUE(in_check(position.board, 24));

    // The roles are swapped: the e-file check now falls on White, and the Black king stands on the
    // eighth rank beside its own rook.
    set_up(position, "Ke1 re8 kh8");
    EXPECT_TRUE(in_check(position.board, WHITE));
    EXPECT_FALSE(in_check(position.board, BLACK));
}

TEST(Attack, AnAbsentKingIsNeverInCheck) {
    // The position must stay unloaded until the first three checks are done, as they rely on both
    // kings being absent.
    Position position;
    EXPECT_FALSE(is_attacked(position.board, nullptr));
    // Before any set-up there are no kings at all.
    EXPECT_FALSE(in_check(position.board, WHITE));
    EXPECT_FALSE(in_check(position.board, BLACK));

    // Only White has a king here. The queen's check must be reported for White and must not spill
    // over to the side without one.
    set_up(position, "Ke1 qe8");
    EXPECT_TRUE(in_check(position.board, WHITE));
    EXPECT_FALSE(in_check(position.board, BLACK));
}
