/*
 * Tests the commands that print the board ("print"), play a move by hand ("mm") and take it back
 * ("um"). Scripts run through an engine in this process, and the board printout at the end of
 * their output is compared with the expected one. Where a printout would show too little, the
 * position's records are written out as text before and after, so that a take-back has to restore
 * every field covered. An engine keeps its position between scripts, so a test can play, look and
 * take back in separate steps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/piece.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// A printout is taken as nine lines. Shorter output is returned whole, so the comparison fails
// instead of reaching before the beginning.
Lines last_printout(const Lines &out) {
    return out.size() < 9 ? out : Lines(out.end() - 9, out.end());
}

// Runs a script from a fresh engine and returns the printout it ends with.
Lines board_after(const std::string &script) {
    // "print" is simply appended, so the script must end with a newline.
    return last_printout(run_session(script + "print\n"));
}

// Every record on the board with all its fields, the king pointers and the game state.
std::string state(const Position &position) {
    // Each record's address is part of the text: a take-back that put an equal but different
    // record on a square would be noticed. It also means that texts can be compared only within
    // one engine. Ranks are stored from the top, so r = 0 is written as rank 8 and r = 7 as rank
    // 1.
    std::ostringstream out;
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r)
            if (const Piece *p = position.board.squares[f][r])
                out << char('a' + f) << char('8' - r) << " record " << p << " code " << p->code
                    << " at " << p->file << "," << p->rank << " moved " << int(p->moved) << "\n";
    out << "kings " << position.board.white_king << " " << position.board.black_king << "\n"
        << "ep " << position.ep_file << "," << position.ep_rank << " side " << position.side_to_move
        << " counters " << position.halfmove_clock << " " << position.fullmove_number << "\n";
    return out.str();
}

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
const char *const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
const char *const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR";

TEST(DiagnosticPrint, BeforeAnySetUpShowsAnEmptyBoardAndSideZero) {
    // Side 0 stands for no side to move yet. The expected output is just two printouts, so the
    // three commands between them must also print nothing.
    const Lines empty = printout("8/8/8/8/8/8/8/8", 0);
    Lines twice = empty;
    twice.insert(twice.end(), empty.begin(), empty.end());
    // Moving or taking back on the empty board does nothing.
    EXPECT_EQ(run_session("print\nmm e2e4\num\nmm\nprint\n"), twice);
}

TEST(DiagnosticPrint, ShowsThePositionAndLeavesItAsItWas) {
    const auto engine = make_engine();
    Lines expected = printout(START, WHITE);
    const Lines after = printout(AFTER_E4, BLACK);
    expected.insert(expected.end(), after.begin(), after.end());
    // Added twice because the script prints twice after the move: the first "print" must not
    // change what the second one shows.
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(run_session(*engine,
                          "position startpos\nprint\nposition startpos moves e2e4\nprint\nprint\n"),
              expected);
}

TEST(DiagnosticMakeMove, MoveByHandThenTakeItBack) {
    const auto engine = make_engine();
    // Refers to the engine's own position, so it shows the effect of each later script without
    // being fetched again.
    Position &position = engine->position;
    run_session(*engine, "position startpos\n");
    const std::string start = state(position);
    EXPECT_EQ(last_printout(run_session(*engine, "mm e2e4\nprint\n")), printout(AFTER_E4, BLACK));
    // Moves by hand leave the move counters alone.
    EXPECT_EQ(position.fullmove_number, 1);
    EXPECT_EQ(position.ep_file, 4);
    // Ranks count down from the eighth, so 5 is the third rank: with file 4 this is e3, the square
    // the pawn skipped.
    EXPECT_EQ(position.ep_rank, 5);
    EXPECT_EQ(last_printout(run_session(*engine, "um\nprint\n")), printout(START, WHITE));
    // Stricter than the printout above, since it also compares the records, their moved flags and
    // the en passant square.
    EXPECT_EQ(state(position), start);
}

// One move is remembered, not a history: after e2e4 and e7e5 the first "um" removes e7e5 and the
// second finds nothing, so e2e4 stays.
TEST(DiagnosticMakeMove, TakeBackWorksOnlyOnce) {
    EXPECT_EQ(board_after("position startpos\nmm e2e4\num\num\n"), printout(START, WHITE));
    EXPECT_EQ(board_after("position startpos\nmm e2e4\nmm e7e5\num\num\n"),
              printout(AFTER_E4, BLACK));
    // After a take-back a new move by hand can be taken back again.
    EXPECT_EQ(board_after("position startpos\nmm e2e4\num\nmm d2d4\num\n"), printout(START, WHITE));
}

TEST(DiagnosticMakeMove, TakeBackOnlyWhileTheMoveIsTheLastChange) {
    struct Case {
        const char *between;
        const char *placement;
        int32_t side;
    };
    // Each entry runs between "mm e2e4" and "um". Where the take-back is void, the placement is
    // what the entry itself left; otherwise it is START. "position xyz" sets nothing up, but its
    // moves are still tried on the current board: e7e5 can be played there, while e2e4 finds e2
    // empty, changes nothing and so leaves the take-back alive.
    const std::vector<Case> cases = {
        // Set-ups and moves from a move list in between: the take-back does nothing.
        {"position startpos\n", START, WHITE},
        {"ucinewgame\n", START, WHITE},
        {"position fen 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\n", "4k3/8/8/8/8/8/4P3/4K3", BLACK},
        {"position startpos moves e2e4\n", AFTER_E4, BLACK},
        {"position xyz moves e7e5\n", AFTER_E4_E5, WHITE},
        {"um\nposition xyz moves e2e4\n", AFTER_E4, BLACK},
        // Nothing changed the position: the take-back still works.
        {"position xyz\n", START, WHITE},
        {"position xyz moves e2e4\n", START, WHITE},
        {"print\nev\n", START, WHITE},
        {"mm e2e5\nmm zz\n", START, WHITE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.between);
        EXPECT_EQ(board_after(std::string("position startpos\nmm e2e4\n") + c.between + "um\n"),
                  printout(c.placement, c.side));
    }
}

// One board for most cases: the pawn on b7 can reach a8, b8 and c8, White lacks the queen-side
// right, and a knight on b8 blocks Black's queen-side castling.
const char *const BASE = "rn2k2r/1P5p/8/8/8/8/6P1/RN2K2R w Kkq - 0 1";

struct PlayedCase {
    const char *fen;
    const char *word;
    const char *placement; // after the move
};

// The rules of chess are mostly not asked for: a knight goes from b1 to e4, a pawn captures
// straight ahead on b8 and stays a pawn, Black moves on White's turn, and a king even takes the
// other king. What counts is that "um" restores the exact state, king pointers included.
TEST(DiagnosticMakeMove, AnyMoveThatCanBeTakenBackIsPlayed) {
    const std::vector<PlayedCase> cases = {
        {BASE, "e1g1", "rn2k2r/1P5p/8/8/8/8/6P1/RN3RK1"},
        {BASE, "e8g8", "rn3rk1/1P5p/8/8/8/8/6P1/RN2K2R"},
        {BASE, "b7b8q", "rQ2k2r/7p/8/8/8/8/6P1/RN2K2R"},
        {BASE, "b7a8N", "Nn2k2r/7p/8/8/8/8/6P1/RN2K2R"},
        {BASE, "b7c8r", "rnR1k2r/7p/8/8/8/8/6P1/RN2K2R"},
        {BASE, "b7b8", "rP2k2r/7p/8/8/8/8/6P1/RN2K2R"},
        {BASE, "b1e4", "rn2k2r/1P5p/8/8/4N3/8/6P1/R3K2R"},
        {BASE, "g2g4", "rn2k2r/1P5p/8/8/6P1/8/8/RN2K2R"},
        {BASE, "h7h5", "rn2k2r/1P6/8/7p/8/8/6P1/RN2K2R"},
        {BASE, "e1e2", "rn2k2r/1P5p/8/8/8/8/4K1P1/RN5R"},
        {BASE, "h1h7", "rn2k2r/1P5R/8/8/8/8/6P1/RN2K3"},
        {BASE, "a8a1", "1n2k2r/1P5p/8/8/8/8/6P1/rN2K2R"},
        {BASE, "e1e8", "rn2K2r/1P5p/8/8/8/8/6P1/RN5R"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R"},
        {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", "e5f6", "4k3/8/5P2/8/8/8/8/4K3"},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1q", "4k3/8/8/8/8/8/8/q3K3"},
    };
    for (const PlayedCase &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " mm " + c.word);
        // A new engine for each case, so that no move by hand from an earlier one is remembered.
        const auto engine = make_engine();
        Position &position = engine->position;
        run_session(*engine, std::string("position fen ") + c.fen + "\n");
        const std::string before = state(position);
        // The turn passes on from the side that had it, whichever side's piece moved: e8g8 with
        // White to move leaves Black to move.
        const int32_t side = position.side_to_move == WHITE ? BLACK : WHITE;
        EXPECT_EQ(last_printout(run_session(*engine, std::string("mm ") + c.word + "\nprint\n")),
                  printout(c.placement, side));
        run_session(*engine, "um\n");
        EXPECT_EQ(state(position), before);
    }
}

// The last field only labels a failure; the test does not check any reason given by the engine.
struct RefusedCase {
    const char *fen;
    const char *word;
    const char *why;
};

// Plays h7h6 first, so that there is a take-back to lose. The refused move must then leave the
// state as h7h6 made it, and "um" must still lead back to the set-up. Every FEN in the table
// therefore needs a black pawn on h7 and an empty h6.
TEST(DiagnosticMakeMove, RefusedMoveChangesNothingAndKeepsTheTakeBack) {
    // The castling cases at the end each have a single obstacle: for e1c1 the path is clear and
    // the rook is at home, and just the right is missing.
    const std::vector<RefusedCase> cases = {
        {BASE, "", "no word"},
        {BASE, "e1", "too short"},
        {BASE, "e1e", "too short"},
        {BASE, "i1i2", "file off the board"},
        {BASE, "e1e9", "rank off the board"},
        {BASE, "e0e1", "rank off the board"},
        {BASE, "E1E2", "upper-case file"},
        {BASE, "d4d5", "empty from-square"},
        {BASE, "h1e1", "onto an own piece"},
        {BASE, "a8b8", "onto an own piece"},
        {BASE, "e1e1", "same square"},
        {BASE, "b7b8x", "not a promotion letter"},
        {BASE, "b7b8k", "promotion to a king"},
        {BASE, "b7b8p", "promotion to a pawn"},
        {BASE, "g2g3q", "pawn not reaching the last rank"},
        {BASE, "a1a8q", "promotion letter on a rook"},
        {BASE, "e8c8", "a piece between king and rook"},
        {BASE, "e1g3", "two files and a change of rank"},
        {"4k3/7p/8/8/8/8/8/R3K2R w K - 0 1", "e1c1", "rook without its castling right"},
        {"4k3/7p/8/8/8/8/8/4KB1R w K - 0 1", "e1g1", "a piece between king and rook"},
        {"4k3/7p/8/8/8/8/8/4K2N w K - 0 1", "e1g1", "no rook in the corner"},
        {"4k3/7p/8/8/8/8/8/4K2r w K - 0 1", "e1g1", "enemy rook in the corner"},
        {"4k3/7p/8/8/8/8/8/3K3R w K - 0 1", "d1f1", "king not on file e"},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " mm '" + c.word + "': " + c.why);
        const auto engine = make_engine();
        Position &position = engine->position;
        run_session(*engine, std::string("position fen ") + c.fen + "\n");
        const std::string before = state(position);
        run_session(*engine, "mm h7h6\n");
        const std::string played = state(position);
        // If h7h6 were not played, the comparisons below would hold without proving anything.
        ASSERT_NE(played, before);
        run_session(*engine, std::string("mm ") + c.word + "\n");
        EXPECT_EQ(state(position), played);
        run_session(*engine, "um\n");
        EXPECT_EQ(state(position), before);
    }
}

} // namespace
