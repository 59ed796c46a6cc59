/*
 * Loads complete, shortened and malformed texts with load_fen, or starts a new game, and compares
 * the resulting Position with literal expectations. The tests look at the printed board, the Piece
 * records, the king pointers and the state fields. Several load an earlier position into the same
 * Position first, so a field that the last text leaves alone shows the earlier value, which
 * differs from the starting one. The expected board is written as a placement text and expanded to
 * the printout form of board_to_text, and a shared helper checks that records and array slots
 * agree.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/piece.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

// The eight printout rows of a placement written with digits for empty runs.
std::string rows(const std::string &placement) {
    // Each digit becomes that many dots, so 4k3 turns into ....k..., and a slash ends the row.
    // Short or long ranks are neither padded nor cut, so the argument must spell out eight full
    // ranks; one test below also indexes the result and relies on that.
    std::string text, row;
    for (char c : placement) {
        if (c == '/') {
            text += row + "\n";
            row.clear();
        } else if (c >= '1' && c <= '8') {
            row += std::string(c - '0', '.');
        } else {
            row += c;
        }
    }
    // No slash follows the last rank, so its row and newline are added here.
    return text + row + "\n";
}

// Every record stands on the square it names.
void expect_records_match_squares(const Position &position) {
    // Rank index 0 is the eighth rank and index 7 the first. Comparing printouts need not notice a
    // record that carries the wrong coordinates, so each occupied slot is compared with its record
    // directly.
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r)
            if (const Piece *p = position.board.squares[f][r]) {
                EXPECT_EQ(p->file, f);
                EXPECT_EQ(p->rank, r);
            }
}

// What a set-up leaves: the board, the game state, the king pointers and which
// pieces may still castle.
struct SetUpCase {
    const char *label;
    std::vector<const char *> fens; // read in turn; nullptr starts a new game
    const char *board;              // a placement text
    struct {
        // The target is given as array indices, with -1 in both for no target. Ranks count down
        // from the eighth, so e3 is file 4 and rank 8 - 3 = 5.
        int32_t side, ep_file, ep_rank, halfmove, fullmove;
    } state;
    struct {
        const char *white, *black; // squares, or "" for none
    } kings;
    // Squares whose record must have moved == 0. Records on other squares must have moved == 1,
    // which includes pawns, knights, bishops and queens that still stand where a game starts.
    std::set<std::string> unmoved;
};

TEST(FenReader, ASetUpGivesEveryFieldItsValue) {
    const char *const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    const char *const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char *const rook_ending = "8/8/3k4/8/8/2K5/8/7R b - - 4 20";
    // Holds the two king squares as well as the four corners: together they are what the letters
    // KQkq cover.
    const std::set<std::string> corners = {"a1", "e1", "h1", "a8", "e8", "h8"};
    const std::vector<SetUpCase> cases = {
        {"all six fields",
         {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
         {BLACK, 4, 5, 0, 1},
         {"e1", "e8"},
         corners},
        {"leading blanks and words after the sixth field are ignored",
         {" \t 4k3/8/8/8/8/8/8/4K3   b  -  -  12   40 extra 99 words"},
         "4k3/8/8/8/8/8/8/4K3",
         {BLACK, -1, -1, 12, 40},
         {"e1", "e8"},
         {}},
        {"a new game grants castling and clears the target",
         {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - e3 9 30", nullptr},
         start,
         {WHITE, -1, -1, 0, 1},
         {"e1", "e8"},
         corners},
        {"a second set-up replaces every record",
         {start_fen, rook_ending},
         "8/8/3k4/8/8/2K5/8/7R",
         {BLACK, -1, -1, 4, 20},
         {"c3", "d6"},
         {}},
        {"a set-up without kings leaves both pointers null",
         {start_fen, rook_ending, "8/8/8/8/8/8/8/8 w - - 0 1"},
         "8/8/8/8/8/8/8/8",
         {WHITE, -1, -1, 0, 1},
         {"", ""},
         {}},
    };
    for (const SetUpCase &c : cases) {
        SCOPED_TRACE(c.label);
        // One Position takes the whole list of set-ups in turn, so anything left over from an
        // earlier one reaches the checks below.
        Position position;
        for (const char *fen : c.fens)
            if (fen)
                load_fen(position, fen);
            else
                new_game(position);
        EXPECT_EQ(board_to_text(position.board), rows(c.board));
        EXPECT_EQ(position.side_to_move, c.state.side);
        EXPECT_EQ(position.ep_file, c.state.ep_file);
        EXPECT_EQ(position.ep_rank, c.state.ep_rank);
        EXPECT_EQ(position.halfmove_clock, c.state.halfmove);
        EXPECT_EQ(position.fullmove_number, c.state.fullmove);
        // An empty string begins with its terminator, which selects the null expectation.
        // Otherwise the pointer must be the very record standing on the named square, not merely
        // an equal one.
        EXPECT_EQ(position.board.white_king,
                  *c.kings.white ? piece_on(position, c.kings.white) : nullptr);
        EXPECT_EQ(position.board.black_king,
                  *c.kings.black ? piece_on(position, c.kings.black) : nullptr);
        // Every record holds the code of its letter, stands where it says and
        // keeps the castling right only where the set-up gave it.
        const std::string letters = rows(c.board);
        for (int32_t f = 0; f < 8; ++f)
            for (int32_t r = 0; r < 8; ++r)
                if (const Piece *p = position.board.squares[f][r]) {
                    const std::string name{char('a' + f), char('8' - r)};
                    // A printed row is eight squares plus a newline, hence the factor 9. For e1, f
                    // is 4 and r is 7, which gives index 67.
                    const char letter = letters[9 * r + f];
                    // The index of the lower-case letter in this string is the piece type; the
                    // leading blank keeps 0 free, so a pawn is 1 and a king 6. The order of the
                    // letters must therefore follow the type codes.
                    const PieceCode type = static_cast<PieceCode>(
                        std::string(" pnbrqk").find(static_cast<char>(std::tolower(letter))));
                    EXPECT_EQ(p->code, (std::isupper(letter) ? WHITE : BLACK) | type) << name;
                    EXPECT_EQ(p->moved, c.unmoved.count(name) ? 0 : 1) << name;
                }
        expect_records_match_squares(position);
    }
}

// A castling word and the squares whose records it leaves with moved == 0.
struct CastlingCase {
    const char *field;
    std::set<std::string> unmoved;
};

TEST(FenReader, CastlingFieldClearsTheMovedFlagOfNamedSquaresOnly) {
    // Each letter clears the king and one rook: K gives e1 and h1, q gives e8 and a8. Repeating a
    // letter changes nothing, and characters outside KQkq are passed over, so xK-z acts like K.
    const std::vector<CastlingCase> cases = {
        {"KQkq", {"a1", "e1", "h1", "a8", "e8", "h8"}},
        {"Kq", {"e1", "h1", "e8", "a8"}},
        {"Q", {"a1", "e1"}},
        {"kk", {"e8", "h8"}},
        {"xK-z", {"e1", "h1"}},
        {"-", {}},
        {"", {}},
    };
    for (const CastlingCase &c : cases) {
        SCOPED_TRACE(std::string("castling field '") + c.field + "'");
        Position position;
        // For the empty field the text stops after the side word. If the remaining fields were
        // still appended, their dash would be read as the castling word and the missing field
        // would go untested.
        load_fen(position, std::string("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w ") + c.field +
                               (*c.field ? " - 0 1" : ""));
        for (int32_t f = 0; f < 8; ++f)
            for (int32_t r = 0; r < 8; ++r)
                if (const Piece *p = position.board.squares[f][r]) {
                    const std::string name{char('a' + f), char('8' - r)};
                    EXPECT_EQ(p->moved, c.unmoved.count(name) ? 0 : 1) << name;
                }
    }
}

TEST(FenReader, CastlingLettersOnEmptySquaresDoNothing) {
    Position position;
    load_fen(position, "8/8/8/8/8/8/8/8 w KQkq - 0 1");
    EXPECT_EQ(board_to_text(position.board), rows("8/8/8/8/8/8/8/8"));
    // The letters are applied square by square: the king on e1 is cleared although neither white
    // rook is there, and the rook on h8 although Black has no king.
    load_fen(position, "7r/8/8/8/8/8/8/4K3 w KQkq - 0 1");
    EXPECT_EQ(board_to_text(position.board), rows("7r/8/8/8/8/8/8/4K3"));
    EXPECT_EQ(piece_on(position, "e1")->moved, 0);
    EXPECT_EQ(piece_on(position, "h8")->moved, 0);
}

TEST(FenReader, OnlyExactSideWordsChangeTheSideToMove) {
    // A 0 marks a word that must leave the side as it was; it works as a marker because neither
    // colour code is 0.
    const std::vector<std::pair<std::string, int32_t>> words = {
        {"w", WHITE}, {"b", BLACK}, {"W", 0}, {"B", 0}, {"white", 0}, {"", 0}};
    // Both earlier sides are tried, because with one alone a rejected word could not be told from
    // a word that sets that same side.
    for (int32_t before : {WHITE, BLACK}) {
        for (const auto &[word, side] : words) {
            SCOPED_TRACE("side word '" + word + "' after side " + std::to_string(before));
            Position position;
            load_fen(position, std::string("4k3/8/8/8/8/8/8/4K3 ") + (before == WHITE ? "w" : "b"));
            // The empty word also drops the later fields, since otherwise the first dash would
            // take its place as the side word.
            load_fen(position, "4k3/8/8/8/8/8/8/4K3 " + word + (word.empty() ? "" : " - - 0 1"));
            EXPECT_EQ(position.side_to_move, side ? side : before);
        }
    }
}

TEST(FenReader, CountersKeepTheirValuesUnlessReadAsNumbers) {
    struct Case {
        const char *tail; // the words behind the en-passant field
        int32_t halfmove, fullmove;
    };
    // The previous position has halfmove clock 7 and fullmove number 42.
    const std::vector<Case> cases = {
        {"", 7, 42},
        {"-", 7, 42},
        {"- 9", 7, 42},
        {"3", 3, 42},
        {"3 x", 3, 42},
        {"3 9", 3, 9},
        {"5x 10", 5, 42},
        {"3 9x", 3, 9},
        {"+3 -9", 3, -9},
        {"99999999999 9", 7, 42},
        {"3 99999999999", 3, 42},
        {"0 2147483647", 0, 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("counter words '") + c.tail + "'");
        Position position;
        load_fen(position, "4k3/8/8/8/8/8/8/4K3 w - - 7 42");
        load_fen(position, std::string("4k3/8/8/8/8/8/8/4K3 b - - ") + c.tail);
        EXPECT_EQ(position.halfmove_clock, c.halfmove);
        EXPECT_EQ(position.fullmove_number, c.fullmove);
    }
}

TEST(FenReader, EnPassantWordGivesATargetOnlyWhenTwoCharactersLong) {
    struct Case {
        const char *fen_tail; // side, castling and en-passant words
        int32_t ep_file, ep_rank;
    };
    // One character gives no target, and characters after the second are ignored, as in e3x. A
    // character outside a to h or 1 to 8 reads as index 0, so z9 and 3e both land on a8. The rank
    // is not limited to the third and sixth: h1 is accepted as 7, 7.
    const std::vector<Case> cases = {
        {"w -", -1, -1},  {"w - -", -1, -1}, {"w - e", -1, -1}, {"w - e3", 4, 5}, {"w - e3x", 4, 5},
        {"w - h1", 7, 7}, {"w - a8", 0, 0},  {"w - z9", 0, 0},  {"w - 3e", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("fields '") + c.fen_tail + "'");
        Position position;
        // Leaves the target at file 3, rank 2, a pair that none of the cases expects, so a stale
        // target cannot pass.
        load_fen(position, "4k3/8/8/8/8/8/8/4K3 b - d6 0 1");
        load_fen(position, std::string("4k3/8/8/8/8/8/8/4K3 ") + c.fen_tail);
        EXPECT_EQ(position.ep_file, c.ep_file);
        EXPECT_EQ(position.ep_rank, c.ep_rank);
    }
}

struct PlacementCase {
    const char *label;
    const char *placement;
    const char *board;      // what stands on the board, as a placement text
    const char *white_king; // square, or "" for none
    const char *black_king;
};

TEST(FenReader, PlacementNeverWritesOffTheBoard) {
    // A piece is stored while its file index is below 8 and its rank is one of the first eight. In
    // 7kq the king takes file 7 and the queen, at file 8, is dropped. In 7k8Q the digit moves the
    // file from 8 to 16, so the queen is dropped too. Missing squares and ranks stay empty.
    const std::vector<PlacementCase> cases = {
        {"empty board", "8/8/8/8/8/8/8/8", "8/8/8/8/8/8/8/8", "", ""},
        {"empty text", "", "8/8/8/8/8/8/8/8", "", ""},
        {"short ranks", "4k/8/8/8/8/8/8/4K", "4k3/8/8/8/8/8/8/4K3", "e1", "e8"},
        {"fewer ranks", "4k3/pppppppp", "4k3/pppppppp/8/8/8/8/8/8", "", "e8"},
        {"ninth square in a rank", "ppppppppk/8/8/8/8/8/8/4K3", "pppppppp/8/8/8/8/8/8/4K3", "e1",
         ""},
        {"ninth square does not spill into the next rank", "pppppppppppp/8/8/8/8/8/8/4K3",
         "pppppppp/8/8/8/8/8/8/4K3", "e1", ""},
        {"digit carries the file past h", "9k/8/8/8/8/8/8/4K3", "8/8/8/8/8/8/8/4K3", "e1", ""},
        {"letter right behind h", "7kq/8/8/8/8/8/8/4K3", "7k/8/8/8/8/8/8/4K3", "e1", "h8"},
        {"digits after a letter at h", "7k8Q/8/8/8/8/8/8/4K3", "7k/8/8/8/8/8/8/4K3", "e1", "h8"},
        {"long run of digits", "99999999999999999999999k/8/8/8/8/8/8/K7", "8/8/8/8/8/8/8/K7", "a1",
         ""},
        {"ninth rank", "4k3/8/8/8/8/8/8/8/K7", "4k3/8/8/8/8/8/8/8", "", "e8"},
        {"many slashes", "k7/8/8/8/8/8/8/K7////////////R/Q", "k7/8/8/8/8/8/8/K7", "a1", "a8"},
        {"junk does not move the file", "4xk3/8/8/8/8/8/8/3?K.3", "4k3/8/8/8/8/8/8/3K4", "d1",
         "e8"},
        {"a zero moves nothing", "0k7/8/8/8/8/8/8/K0", "k7/8/8/8/8/8/8/K7", "a1", "a8"},
        {"last king placed wins", "k6k/8/8/8/8/8/8/K6K", "k6k/8/8/8/8/8/8/K6K", "h1", "h8"},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.label);
        Position position;
        load_fen(position, std::string(c.placement) + " w KQkq - 0 1");
        EXPECT_EQ(board_to_text(position.board), rows(c.board));
        // A king that falls off the board must not set the pointer, as in 9k. With two kings of
        // one colour both stay on the board and the pointer takes the later one in reading order,
        // so k6k gives h8.
        EXPECT_EQ(position.board.white_king,
                  *c.white_king ? piece_on(position, c.white_king) : nullptr);
        EXPECT_EQ(position.board.black_king,
                  *c.black_king ? piece_on(position, c.black_king) : nullptr);
        expect_records_match_squares(position);
    }
}

} // namespace
