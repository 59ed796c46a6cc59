/*
 * Feeds "position" commands to a fresh engine and compares the board it ends with against an
 * expected placement and side to move. The scripts go through board_after, which adds a final
 * "print" and cuts off the last nine lines; the expected text comes from printout. Because the
 * printout does not show the fullmove number, that is read straight from the engine. It goes up by
 * one for each single move played, so it also tells how many moves of a list were accepted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/piece.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// Runs a script from a fresh engine and returns the printout it ends with.
// The printout a script from a fresh engine ends with; the fullmove number it
// ends with goes to `fullmove` when asked for.
Lines board_after(const std::string &script, int32_t *fullmove = nullptr) {
    // The engine is created here and not inside run_session, so that its position can still be
    // read after the session has ended.
    const auto engine = make_engine();
    const Lines out = run_session(*engine, script + "print\n");
    if (fullmove) *fullmove = engine->position.fullmove_number;
    // Output too short to hold a board is returned whole, so a failed comparison shows what the
    // engine did print.
    if (out.size() < 9) return out;
    return Lines(out.end() - 9, out.end());
}

// These hold only the placement field of a FEN; the side to move is given separately to printout.
const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
const char *const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
const char *const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR";
const char *const KINGS_PAWN = "4k3/8/8/8/8/8/4P3/4K3";

// Each script must end with a line feed, since "print" is appended directly to it.
struct ScriptCase {
    const char *label;
    std::string script;
    const char *placement;
    int32_t side;
};

TEST(PositionCommand, SetUpWordsAndMoveLists) {
    // One word is taken as the set-up, and moves are played only if the very next word is "moves".
    // So "xyz moves e7e5" plays e7e5 on the kept position, while in "moves e7e5" the first word is
    // used up as the set-up and e7e5 is not the word "moves". A FEN is different in that its
    // fields come between "fen" and "moves".
    const std::vector<ScriptCase> cases = {
        {"start position", "position startpos\n", START, WHITE},
        {"start position and moves", "position startpos moves e2e4 e7e5\n", AFTER_E4_E5, WHITE},
        {"moves need the word moves", "position startpos e2e4\n", START, WHITE},
        {"moves word with nothing behind it", "position startpos moves\n", START, WHITE},
        {"moves only right behind startpos", "position startpos xyz moves e2e4\n", START, WHITE},
        {"fen", "position fen 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\n", KINGS_PAWN, BLACK},
        {"fen and moves", "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 e8d7\n",
         "8/3k4/8/8/4P3/8/8/4K3", WHITE},
        {"fen and empty move list", "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves\n",
         KINGS_PAWN, WHITE},
        {"word behind a fen without moves", "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 e2e4\n",
         KINGS_PAWN, WHITE},
        {"extra blanks everywhere",
         "position   fen \t 4k3/8/8/8/8/8/4P3/4K3   w  -  -  0  1   moves   e2e4  \t e8d7  \n",
         "8/3k4/8/8/4P3/8/8/4K3", WHITE},
        {"fen alone gives an empty board", "position startpos\nposition fen\n", "8/8/8/8/8/8/8/8",
         WHITE},
        {"position alone keeps the position", "position startpos moves e2e4\nposition\n", AFTER_E4,
         BLACK},
        {"unknown set-up word keeps the position", "position startpos moves e2e4\nposition xyz\n",
         AFTER_E4, BLACK},
        {"set-up words are case-sensitive", "position startpos moves e2e4\nposition Startpos\n",
         AFTER_E4, BLACK},
        {"unknown set-up word then moves plays on",
         "position startpos moves e2e4\nposition xyz moves e7e5\n", AFTER_E4_E5, WHITE},
        {"moves as the set-up word plays nothing",
         "position startpos moves e2e4\nposition moves e7e5\n", AFTER_E4, BLACK},
        {"a new set-up replaces the old one", "position startpos moves e2e4\nposition startpos\n",
         START, WHITE},
        {"trailing blanks", "position startpos moves e2e4 e7e5 \t  \n", AFTER_E4_E5, WHITE},
        {"carriage return before the line feed", "position startpos moves e2e4 e7e5\r\n",
         AFTER_E4_E5, WHITE},
        {"carriage return behind a fen", "position fen 4k3/8/8/8/8/8/4P3/4K3 b\r\n", KINGS_PAWN,
         BLACK},
        {"castling in a move list",
         "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8\n",
         "2kr3r/8/8/8/8/8/8/R4RK1", WHITE},
        {"en passant in a move list", "position startpos moves e2e4 d7d5 e4e5 f7f5 e5f6\n",
         "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR", BLACK},
        {"unknown characters read as file a", "position startpos moves i2i4\n",
         "rnbqkbnr/pppppppp/8/8/P7/8/1PPPPPPP/RNBQKBNR", BLACK},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Every case gets its own engine, so a case that needs an earlier position has to set it
        // up in its own script.
        EXPECT_EQ(board_after(c.script), printout(c.placement, c.side));
    }
}

TEST(PositionCommand, MoveListStopsAtTheFirstWordNamingNoLegalMove) {
    const char *const after_d4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR";
    const std::vector<std::string> words = {
        "d4d5",  // a piece of the side not to move
        "e7e4",  // a pawn cannot go three squares
        "e6e5",  // empty from-square
        "g8e7",  // onto an own piece
        "e8g8",  // castling through pieces
        "e7e7",  // same square
        "e7e5q", // promotion letter on a move that does not promote
        "e7",    // too short
        "xyz",
    };
    // Each bad word stands between a legal d2d4 and two moves that would be legal if the word were
    // merely skipped. A board that still shows only d2d4 therefore proves that the rest of the
    // list was dropped.
    for (const std::string &word : words) {
        SCOPED_TRACE(word);
        int32_t fullmove = 0;
        EXPECT_EQ(board_after("position startpos moves d2d4 " + word + " g8f6 c2c4\n", &fullmove),
                  printout(after_d4, BLACK));
        // The number starts at 1 and d2d4 raises it to 2; g8f6 and c2c4 would have made it 4.
        EXPECT_EQ(fullmove, 2);
    }
}

TEST(PositionCommand, PromotionInAMoveListNeedsALegalPieceLetter) {
    const char *const fen = "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves ";
    // Letters of either case are accepted for queen, rook, bishop and knight. A missing letter, a
    // king, a pawn or an unknown letter makes the word no legal move, and the pawn stays on a7.
    const std::vector<std::pair<std::string, const char *>> cases = {
        {"a7a8q e8e7", "Q7/4k3/8/8/8/8/8/4K3"}, {"a7a8N e8e7", "N7/4k3/8/8/8/8/8/4K3"},
        {"a7a8r e8e7", "R7/4k3/8/8/8/8/8/4K3"}, {"a7a8B e8e7", "B7/4k3/8/8/8/8/8/4K3"},
        {"a7a8 e8e7", "4k3/P7/8/8/8/8/8/4K3"},  {"a7a8k e8e7", "4k3/P7/8/8/8/8/8/4K3"},
        {"a7a8p e8e7", "4k3/P7/8/8/8/8/8/4K3"}, {"a7a8x e8e7", "4k3/P7/8/8/8/8/8/4K3"},
    };
    for (const auto &[moves, placement] : cases) {
        SCOPED_TRACE(moves);
        // A refused promotion leaves the black king's rank first, which begins with '4'; a played
        // one begins with the new piece on a8.
        const bool played = placement[0] != '4';
        int32_t fullmove = 0;
        // White is to move in both outcomes, after two moves or after none, so the side alone
        // cannot tell them apart.
        EXPECT_EQ(board_after(fen + moves + "\n", &fullmove), printout(placement, WHITE));
        EXPECT_EQ(fullmove, played ? 3 : 1);
    }
}

TEST(PositionCommand, EachMoveOfTheListRaisesTheFullmoveNumber) {
    int32_t fullmove = 0;
    board_after("position startpos moves e2e4 e7e5\n", &fullmove);
    // Counting starts at 1 and Black's and White's moves both add one, so two moves give 3. This
    // differs from standard FEN counting, where only Black's move adds one.
    EXPECT_EQ(fullmove, 3);
    board_after("position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 10 moves e2e4 e8d7 e1d2\n", &fullmove);
    EXPECT_EQ(fullmove, 13);
    // An unknown set-up word keeps the number, and the moves behind it still count.
    board_after("position startpos moves e2e4\nposition xyz moves e7e5 g1f3\n", &fullmove);
    // e2e4 makes it 2, and e7e5 and g1f3 bring it to 4. A set-up that reset the number would give
    // 3.
    EXPECT_EQ(fullmove, 4);
}

TEST(PositionCommand, FullmoveNumberWrapsAtTheTopOfItsRange) {
    int32_t fullmove = 0;
    board_after("position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 2147483646 moves e2e4 e8d7 e1d2\n",
                &fullmove);
    // The first move reaches 2147483647, the second wraps to INT32_MIN and the third adds one
    // more.
    EXPECT_EQ(fullmove, INT32_MIN + 1);
}

TEST(PositionCommand, CapturedPiecesGoWithTheNextSetUp) {
    // Captures by moves never taken back, then new set-ups: the board is whole each time
    // (the sanitizer build also sees that the captured records are freed).
    EXPECT_EQ(board_after("position startpos moves e2e4 d7d5 e4d5 d8d5 b1c3 d5a2 a1a2\n"
                          "position startpos moves d2d4\n"
                          "ucinewgame\n"),
              printout(START, WHITE));
    // Here the set-up that follows a capture is a FEN, where the script above used "startpos" and
    // "ucinewgame" after four captures.
    EXPECT_EQ(board_after("position startpos moves e2e4 d7d5 e4d5\n"
                          "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n"),
              printout(KINGS_PAWN, WHITE));
}

} // namespace
