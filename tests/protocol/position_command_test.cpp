/*
 * Feeds scripts of command lines to an engine in process and checks its output, and in places its
 * state, after a position command. The first tests go through board_after, which adds print to a
 * script and keeps the board shown at the end. The StandardPosition tests start an engine of
 * standard_dialect and pick the FEN out of the answer to d with fen_shown. The first dialect takes
 * a position as given; the standard one names a reason, keeps the old position and searches
 * nothing until a good set-up comes. Each case runs on a new engine, so no state passes between
 * cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/piece.h"
#include "protocol/dialect.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// Runs a script from a fresh engine and returns the printout it ends with.
// The printout a script from a fresh engine ends with; the fullmove number it
// ends with goes to `fullmove` when asked for.
Lines board_after(const std::string &script, int32_t *fullmove = nullptr) {
    const auto engine = make_engine();
    // The script must end in a line feed, or print would join its last command and show no board.
    const Lines out = run_session(*engine, script + "print\n");
    if (fullmove) *fullmove = engine->position.fullmove_number;
    // A printout is nine lines long. Shorter output is returned whole, because end() - 9 would lie
    // before its start, and the failed comparison then shows what came instead.
    if (out.size() < 9) return out;
    return Lines(out.end() - 9, out.end());
}

// These are the first field of a FEN: rank 8 comes first, capitals are White's men and digits
// count empty squares. The side to move is given apart from them.
const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
const char *const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
const char *const AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR";
const char *const KINGS_PAWN = "4k3/8/8/8/8/8/4P3/4K3";

// One script and the board it must end in. The script carries its own line feeds, since some cases
// need two commands or a carriage return before the line feed.
struct ScriptCase {
    const char *label;
    std::string script;
    const char *placement;
    int32_t side;
};

// Moves are played only behind the word moves, and only where that word is expected: right behind
// startpos, behind a FEN, or behind an unknown set-up word. In "position moves e7e5" the word is
// used up as the set-up word, so e7e5 is not played, while "position xyz moves e7e5" plays it on
// the position that was kept.
TEST(PositionCommand, SetUpWordsAndMoveLists) {
    // Cases about keeping the position play e2e4 first. The kept board, with Black to move, then
    // differs from both the start position and the empty board, so a reset cannot pass for a kept
    // position. In the same way "fen alone" begins with startpos, so the empty board must come
    // from the second command.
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
        // What the standard dialect refuses (StandardPosition below) is read as given.
        {"two kings and a pawn on the last rank",
         "position fen 4k2P/8/8/8/8/8/8/3KK3 w - a8 0 1 moves d1c2\n", "4k2P/8/8/8/8/8/2K5/4K3",
         BLACK},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(board_after(c.script), printout(c.placement, c.side));
    }
}

// The list ends at the bad word instead of skipping it. Behind each word stand g8f6 and c2c4,
// which are both legal after d2d4, so an engine that went on past the word would show another
// board.
TEST(PositionCommand, MoveListStopsAtTheFirstWordNamingNoLegalMove) {
    const char *const after_d4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR";
    // The words fail for different reasons. e7e5q is the narrowest case: e7e5 alone would be legal
    // here, and only the extra letter spoils it.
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
    for (const std::string &word : words) {
        SCOPED_TRACE(word);
        int32_t fullmove = 0;
        EXPECT_EQ(board_after("position startpos moves d2d4 " + word + " g8f6 c2c4\n", &fullmove),
                  printout(after_d4, BLACK));
        // The count starts at 1 and d2d4 adds one. A bad word that was counted although not played
        // would give 3.
        EXPECT_EQ(fullmove, 2);
    }
}

// The letter may be a capital or not, but it must be q, r, b or n. A bare a7a8 does not become a
// queen: it names no legal move, so the list ends there and e8e7 is not played either.
TEST(PositionCommand, PromotionInAMoveListNeedsALegalPieceLetter) {
    const char *const fen = "position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves ";
    const std::vector<std::pair<std::string, const char *>> cases = {
        {"a7a8q e8e7", "Q7/4k3/8/8/8/8/8/4K3"}, {"a7a8N e8e7", "N7/4k3/8/8/8/8/8/4K3"},
        {"a7a8r e8e7", "R7/4k3/8/8/8/8/8/4K3"}, {"a7a8B e8e7", "B7/4k3/8/8/8/8/8/4K3"},
        {"a7a8 e8e7", "4k3/P7/8/8/8/8/8/4K3"},  {"a7a8k e8e7", "4k3/P7/8/8/8/8/8/4K3"},
        {"a7a8p e8e7", "4k3/P7/8/8/8/8/8/4K3"}, {"a7a8x e8e7", "4k3/P7/8/8/8/8/8/4K3"},
    };
    for (const auto &[moves, placement] : cases) {
        SCOPED_TRACE(moves);
        // An unplayed list leaves the placement starting with 4k3, and a played one starts with
        // the promoted piece. White is to move after two moves as well as after none, so the side
        // tells nothing, but the fullmove number does: 1 + 2 = 3 against 1.
        const bool played = placement[0] != '4';
        int32_t fullmove = 0;
        EXPECT_EQ(board_after(fen + moves + "\n", &fullmove), printout(placement, WHITE));
        EXPECT_EQ(fullmove, played ? 3 : 1);
    }
}

// In this dialect the number goes up by one with each single move, not after Black's move only as
// in a standard FEN. From 1, e2e4 and e7e5 give 3; from 10, three moves give 13.
TEST(PositionCommand, EachMoveOfTheListRaisesTheFullmoveNumber) {
    int32_t fullmove = 0;
    board_after("position startpos moves e2e4 e7e5\n", &fullmove);
    EXPECT_EQ(fullmove, 3);
    board_after("position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 10 moves e2e4 e8d7 e1d2\n", &fullmove);
    EXPECT_EQ(fullmove, 13);
    // An unknown set-up word keeps the number, and the moves behind it still count.
    board_after("position startpos moves e2e4\nposition xyz moves e7e5 g1f3\n", &fullmove);
    // e2e4 makes it 2; the second command keeps that, and e7e5 and g1f3 raise it to 4.
    EXPECT_EQ(fullmove, 4);
}

// The number must wrap as a 32-bit value and not stop at the top.
TEST(PositionCommand, FullmoveNumberWrapsAtTheTopOfItsRange) {
    int32_t fullmove = 0;
    board_after("position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 2147483646 moves e2e4 e8d7 e1d2\n",
                &fullmove);
    // The first move reaches 2147483647, the second wraps to INT32_MIN and the third adds one
    // more.
    EXPECT_EQ(fullmove, INT32_MIN + 1);
}

// The first list takes three pawns and a queen (e4d5, d8d5, d5a2, a1a2), so men from both sides
// are off the board when the next set-up arrives.
TEST(PositionCommand, CapturedPiecesGoWithTheNextSetUp) {
    // Captures by moves never taken back, then new set-ups: the board is whole each time
    // (the sanitizer build also sees that the captured records are freed).
    EXPECT_EQ(board_after("position startpos moves e2e4 d7d5 e4d5 d8d5 b1c3 d5a2 a1a2\n"
                          "position startpos moves d2d4\n"
                          "ucinewgame\n"),
              printout(START, WHITE));
    // Here the captured pawn is followed by a FEN with only three men, so the new board must not
    // depend on what the old one held.
    EXPECT_EQ(board_after("position startpos moves e2e4 d7d5 e4d5\n"
                          "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n"),
              printout(KINGS_PAWN, WHITE));
}

// The standard dialect sets up only what a game can reach, and says what it refuses.

// An engine of the standard dialect as a new process starts it.
std::unique_ptr<Engine> standard_engine() {
    auto engine = make_engine(standard_dialect);
    standard_dialect.start(*engine);
    return engine;
}

// The engine lives only until the session ends. Tests that look at its state afterwards hold one
// from standard_engine themselves.
Lines run_standard(const std::string &script) {
    return run_session(*standard_engine(), script);
}

// The FEN of the "d" printout among the lines, or empty; without the counters
// when asked (the move list's own count is not what these tests are about).
std::string fen_shown(const Lines &lines, bool counters = true) {
    for (const std::string &line : lines)
        if (line.rfind("Fen: ", 0) == 0) {
            // "Fen: " is five characters long. Cutting at the last blank twice turns "... KQkq e3
            // 0 1" into "... KQkq e3". The FEN must hold at least two blanks, or rfind gives npos
            // and erase throws.
            std::string fen = line.substr(5);
            if (!counters)
                for (int i = 0; i < 2; ++i)
                    fen.erase(fen.rfind(' '));
            return fen;
        }
    // No expected FEN is empty, so a missing printout fails the caller's comparison.
    return "";
}

// Each case plays e2e4, sends a bad position command, and then asks for the board, a search and a
// perft. The reason must come back three times in the same words: at the refusal, at the search
// and at the perft.
TEST(StandardPosition, RefusesWhatNoGameReachesAndSearchesNothing) {
    // `line` is what follows "position ", and `reason` is the exact text expected. Ranks are named
    // from White's side, so the seventh group of a placement is rank 2. A digit can overrun a rank
    // too: 4K4 makes 4 + 1 + 4 = 9 squares. Some positions break more than one rule, and the case
    // then fixes which reason is given: with seventeen men there is also a third knight and no
    // pawn missing, but the number of men is named.
    const struct {
        const char *label, *line, *reason;
    } cases[] = {
        {"seven ranks", "fen 8/8/8/8/8/8/4K2k w - - 0 1", "the placement has 7 ranks, not 8"},
        {"nine ranks", "fen 4k3/8/8/8/8/8/8/8/4K3 w - - 0 1",
         "the placement has more than 8 ranks"},
        {"a short rank", "fen 4k3/8/8/8/8/8/7/4K3 w - - 0 1",
         "rank 2 of the placement holds 7 squares, not 8"},
        {"a long rank", "fen 4k3/ppppppppp/8/8/8/8/8/4K3 w - - 0 1",
         "rank 7 of the placement holds more than 8 squares, not 8"},
        {"a digit carrying past h", "fen 4k3/8/8/8/8/8/8/4K4 w - - 0 1",
         "rank 1 of the placement holds more than 8 squares, not 8"},
        {"an unknown letter", "fen 4k3/8/8/8/8/8/8/4K2X w - - 0 1", "the placement holds 'X'"},
        {"a zero", "fen 4k3/8/8/8/8/8/08/4K3 w - - 0 1", "the placement holds '0'"},
        {"an empty fen", "fen", "no FEN"},
        {"an empty fen before moves", "fen moves e2e4", "no FEN"},
        {"no side to move", "fen 4k3/8/8/8/8/8/8/4K3", "the FEN has no side to move"},
        {"a side in capitals", "fen 4k3/8/8/8/8/8/8/4K3 W - - 0 1",
         "the side to move is 'W', not w or b"},
        {"a side spelt out", "fen 4k3/8/8/8/8/8/8/4K3 white - - 0 1",
         "the side to move is 'white', not w or b"},
        {"an unknown castling letter", "fen r3k2r/8/8/8/8/8/8/R3K2R w KQkx - 0 1",
         "the castling field 'KQkx' holds 'x'"},
        {"a dash among castling letters", "fen r3k2r/8/8/8/8/8/8/R3K2R w K-q - 0 1",
         "the castling field 'K-q' holds '-'"},
        {"a halfmove clock of words", "fen 4k3/8/8/8/8/8/8/4K3 w - - none 1",
         "the halfmove clock 'none' is not a number"},
        {"a fullmove number with letters", "fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1x",
         "the fullmove number '1x' is not a number"},
        {"a seventh field, the word moves left out", "fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 e2e4",
         "the FEN goes on past its six fields: 'e2e4'"},
        {"no kings", "fen 8/8/8/8/8/8/8/8 w - - 0 1", "White has no king"},
        {"no Black king", "fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has no king"},
        {"two White kings", "fen 4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "White has 2 kings"},
        {"kings side by side", "fen 8/8/8/8/8/8/8/3kK3 b - - 0 1",
         "the kings stand next to each other"},
        {"the king to be taken", "fen 4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1",
         "Black is in check with White to move"},
        {"White's king to be taken", "fen 4k3/8/8/8/8/8/8/r3K3 b - - 0 1",
         "White is in check with Black to move"},
        {"a pawn on the first rank", "fen 4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "a pawn stands on a1"},
        {"a pawn on the eighth rank", "fen 4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on h8"},
        {"seventeen men", "fen 4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - - 0 1", "White has 17 men"},
        {"nine pawns", "fen 4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "Black has 9 pawns"},
        {"a promotion without a missing pawn", "fen 4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - - 0 1",
         "White has more promoted men than missing pawns"},
        {"no set-up word", "", "position takes startpos or fen"},
        {"an unknown set-up word", "xyz moves e2e4", "position takes startpos or fen, not 'xyz'"},
        {"moves as the set-up word", "moves e2e4", "position takes startpos or fen, not 'moves'"},
        {"a word behind startpos", "startpos e2e4", "startpos is followed by 'e2e4', not by moves"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The position before stays, but nothing is searched or counted.
        const Lines lines = run_standard("position startpos moves e2e4\nposition " +
                                         std::string(c.line) + "\nd\ngo depth 3\ngo perft 1\n");
        const std::string reason = c.reason;
        // One refusal, nine lines for d, two for go depth 3 and one for go perft 1 make 13. An
        // info line from a real search would change the count.
        ASSERT_EQ(lines.size(), 13u);
        EXPECT_EQ(lines[0], "info string position not set: " + reason);
        EXPECT_EQ(fen_shown(lines, false),
                  "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
        // The search still answers with a bestmove, so a program waiting for one does not hang;
        // perft gives the reason alone.
        const Lines refusals = {"info string no position to search: " + reason, "bestmove (none)",
                                "info string no position to search: " + reason};
        EXPECT_EQ(Lines(lines.end() - 3, lines.end()), refusals);
    }
}

// The refusal lasts until a set-up succeeds, and ucinewgame ends it as well. Both are seen from
// outside, by a real move, and inside, by position_error being empty again.
TEST(StandardPosition, AGoodSetUpOrANewGameEndsTheRefusal) {
    for (const char *good :
         {"position startpos\n", "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1\n", "ucinewgame\n"}) {
        SCOPED_TRACE(good);
        const auto engine = standard_engine();
        const Lines lines = run_session(*engine, "position fen 4k3/8/8/8/8/8/8/8 w - - 0 1\n" +
                                                     std::string(good) + "go depth 2\n");
        EXPECT_EQ(engine->position_error, "");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "info string position not set: White has no king");
        EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
        // The check for "bestmove " above would also accept "bestmove (none)", the answer of an
        // engine that still refuses.
        EXPECT_NE(lines.back(), "bestmove (none)");
    }
}

// The en passant field is checked against the board, and a square that does not fit is dropped
// while the rest of the position is kept. It must not give a pawn a capture that does not exist.
TEST(StandardPosition, EnPassantSquareOnlyWhereAPawnJustSteppedPast) {
    // The promoting pawn takes nothing on a8: 4 promotions and 5 king moves.
    const Lines promotions = run_standard("position fen 4k3/pP6/8/8/8/8/8/4K3 w - a8 0 1\n"
                                          "go perft 1\n");
    // Black's pawn on a7 does not matter to the count. Were a8 believed, b7a8 would add promotions
    // to the 9.
    ASSERT_FALSE(promotions.empty());
    EXPECT_EQ(promotions.back(), "Nodes searched: 9");
    for (const char *capture : {"b7a8q: 1", "b7a8n: 1"})
        EXPECT_EQ(std::count(promotions.begin(), promotions.end(), capture), 0) << capture;

    // `shown` is the FEN without counters after the moves, and `refused` is the move that must be
    // rejected, or null if there is none. With White to move, e6 stays only because a black pawn
    // stands on e5; with a white knight there it goes, and d5e6 is illegal. For Black the same
    // holds on the third rank, with e3 behind a white pawn on e4.
    const struct {
        const char *label, *script, *shown, *refused;
    } cases[] = {
        {"White's own knight stays", "4k3/8/8/3PN3/8/8/8/4K3 w - e6 0 1 moves d5e6",
         "4k3/8/8/3PN3/8/8/8/4K3 w - -", "d5e6"},
        {"a word past the h-file", "4k3/8/8/3Pp3/8/8/8/4K3 w - i6 0 1",
         "4k3/8/8/3Pp3/8/8/8/4K3 w - -", nullptr},
        {"a word past the eighth rank", "4k3/8/8/3Pp3/8/8/8/4K3 w - e9 0 1",
         "4k3/8/8/3Pp3/8/8/8/4K3 w - -", nullptr},
        {"a word off the board", "4k3/8/8/3Pp3/8/8/8/4K3 w - z9 0 1",
         "4k3/8/8/3Pp3/8/8/8/4K3 w - -", nullptr},
        {"the third rank with White to move", "4k3/8/8/3Pp3/8/8/8/4K3 w - e3 0 1 moves d5e6",
         "4k3/8/8/3Pp3/8/8/8/4K3 w - -", "d5e6"},
        {"kept where the pawn just stepped past", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1",
         "4k3/8/8/3Pp3/8/8/8/4K3 w - e6", nullptr},
        {"and taken there", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1 moves d5e6",
         "4k3/8/4P3/8/8/8/8/4K3 b - -", nullptr},
        {"Black's capture on the third rank", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1 moves d4e3",
         "4k3/8/8/8/8/4p3/8/4K3 w - -", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Lines lines = run_standard("position fen " + std::string(c.script) + "\nd\n");
        EXPECT_EQ(fen_shown(lines, false), c.shown);
        ASSERT_FALSE(lines.empty());
        // The notice about a move comes before the board because position runs before d. Without a
        // refused move the nine lines of the board are all there is, so an unusable square is
        // dropped without a message.
        if (c.refused)
            EXPECT_EQ(lines.front(), "info string illegal move '" + std::string(c.refused) +
                                         "': the moves from there on are not played");
        else
            EXPECT_EQ(lines.size(), 9u) << lines.front();
    }
}

// The halfmove clock is held within 0 to 1000 and the fullmove number within 1 to 10000. Numbers
// too large for 32 bits end at the upper bound, and a counter left out becomes 0 or 1: "37" reads
// as "37 1".
TEST(StandardPosition, CountersAreHeldWithinBounds) {
    const struct {
        const char *counters, *shown;
        int32_t fifty;
    } cases[] = {
        {"2147483647 1", "1000 1", 1000},
        {"99999999999 99999999999", "1000 10000", 1000},
        {"1000 10000", "1000 10000", 1000},
        {"-1 0", "0 1", 0},
        {"-2147483648 -2147483648", "0 1", 0},
        {"37", "37 1", 37},
        {"", "0 1", 0},
    };
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ";
    // The limits belong to the set-up, so they must hold whichever search is chosen.
    for (const char *search : {"Classic", "Strong"})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(search) + ": " + c.counters);
            const auto engine = standard_engine();
            // Each search counts on from the fifty-move count (the sanitizer build
            // sees that nothing overflows).
            const Lines lines = run_session(
                *engine, "setoption name Search value " + std::string(search) + "\nposition fen " +
                             start + c.counters + "\nd\ngo nodes 100\n");
            EXPECT_EQ(fen_shown(lines), start + c.shown);
            // This is read after the search, so the count must also be back at its value from the
            // set-up. It is expected in strong.history with Classic chosen too.
            EXPECT_EQ(engine->strong.history.fifty_count, c.fifty);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
            EXPECT_NE(lines.back(), "bestmove (none)");
        }
}

// The legal moves before the bad word stay played, and the position they reach can be searched,
// unlike after a refused set-up.
TEST(StandardPosition, AMoveListStopsAtItsFirstIllegalMoveAndSaysSo) {
    // The en passant square is shown after any double step, even if no pawn can take there, as e6
    // after e2e4 e7e5. The x7x5 case matters because reading unknown letters as file a, as i2i4 is
    // read in the tests above, would make it a7a5, a legal move.
    const struct {
        const char *moves, *shown, *refused;
    } cases[] = {
        {"e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", nullptr},
        {"e2e4 e2e4 e7e5", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "e2e4"},
        {"e2e5 e7e5", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e5"},
        {"g1f3 e7e5 e1g1", "rnbqkbnr/pppp1ppp/8/4p3/8/5N2/PPPPPPPP/RNBQKB1R w KQkq e6", "e1g1"},
        // Words that name no square are no moves, whatever the letters would be read as.
        {"e2e4 x7x5", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "x7x5"},
        {"E2E4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "E2E4"},
        {"e2e4 e7e5 g1f3x", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "g1f3x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.moves);
        const Lines lines =
            run_standard("position startpos moves " + std::string(c.moves) + "\nd\ngo depth 1\n");
        EXPECT_EQ(fen_shown(lines, false), c.shown);
        ASSERT_FALSE(lines.empty());
        // Only the first bad word is reported. In "e2e4 e2e4 e7e5" the second e2e4 finds its
        // square empty, and e7e5 behind it is neither played nor mentioned.
        if (c.refused)
            EXPECT_EQ(lines.front(), "info string illegal move '" + std::string(c.refused) +
                                         "': the moves from there on are not played");
        else
            EXPECT_EQ(lines.front().rfind("info string", 0), std::string::npos) << lines.front();
        // The position up to there is searched.
        EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
        EXPECT_NE(lines.back(), "bestmove (none)");
    }
}

} // namespace
