// The standard dialect's checks of a FEN: the text written out in full with its
// counters held, the set-ups no game reaches, and the en-passant squares no pawn
// can just have stepped past. The reasons for refusing each FEN are tested
// through the position command (tests/protocol/position_command_test.cpp).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/fen_check.h"

namespace {

// Placement field alone, with both kings and nothing else. Each case appends the side to move and
// whatever fields it tests, so the result depends on those fields and not on the pieces.
const char *const KINGS = "4k3/8/8/8/8/8/8/4K3";

// Missing fields are filled from the right with "- - 0 1", so a FEN that ends after "w" is still
// accepted. The halfmove clock is held to 0..1000 and the fullmove number to 1..10000: "-5 0"
// comes out as "0 1", and "2147483647 2147483647" as "1000 10000". An en-passant word that names
// no square in lower case turns into "-" and is no error. Castling letters pass through even where
// no rook stands, because this step settles the text and not the rights.
TEST(FenCheck, AcceptedTextIsWrittenOutInFullWithItsCountersHeld) {
    const struct {
        const char *label;
        // Owned strings, since most cases are joined from KINGS at run time.
        std::string fen, written;
    } cases[] = {
        {"all six fields", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"blanks around the fields", std::string(" \t") + KINGS + "  b  -  -  3  7 ",
         std::string(KINGS) + " b - - 3 7"},
        {"side alone", std::string(KINGS) + " w", std::string(KINGS) + " w - - 0 1"},
        {"castling without the rest", std::string(KINGS) + " b Kq",
         std::string(KINGS) + " b Kq - 0 1"},
        {"halfmove clock without the fullmove number", std::string(KINGS) + " w - - 12",
         std::string(KINGS) + " w - - 12 1"},
        {"file letters and unmatched letters are castling letters",
         std::string(KINGS) + " w HAhaKQBkq - 0 1", std::string(KINGS) + " w HAhaKQBkq - 0 1"},
        {"two digits in a row", "4k3/8/8/8/8/8/44/4K3 w", "4k3/8/8/8/8/8/44/4K3 w - - 0 1"},
        {"counters at the top of the 32-bit range",
         std::string(KINGS) + " w - - 2147483647 2147483647",
         std::string(KINGS) + " w - - 1000 10000"},
        {"counters past the 32-bit range", std::string(KINGS) + " w - - 99999999999 99999999999",
         std::string(KINGS) + " w - - 1000 10000"},
        {"counters just inside the bounds", std::string(KINGS) + " w - - 1000 10000",
         std::string(KINGS) + " w - - 1000 10000"},
        {"negative counters and fullmove 0", std::string(KINGS) + " w - - -5 0",
         std::string(KINGS) + " w - - 0 1"},
        {"signed counters", std::string(KINGS) + " w - - +4 -2147483648",
         std::string(KINGS) + " w - - 4 1"},
        {"an en-passant word past the h-file", std::string(KINGS) + " w - i6 0 1",
         std::string(KINGS) + " w - - 0 1"},
        {"an en-passant word past the eighth rank", std::string(KINGS) + " w - e9 0 1",
         std::string(KINGS) + " w - - 0 1"},
        {"an en-passant word of neither", std::string(KINGS) + " w - z9 0 1",
         std::string(KINGS) + " w - - 0 1"},
        {"an en-passant word too long", std::string(KINGS) + " w - e6x 0 1",
         std::string(KINGS) + " w - - 0 1"},
        {"an en-passant square in capitals", std::string(KINGS) + " w - E6 0 1",
         std::string(KINGS) + " w - - 0 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const CheckedFen checked = check_fen_text(c.fen);
        // An empty error means the FEN was accepted. Comparing it first puts the reason for an
        // unexpected refusal in the test output.
        EXPECT_EQ(checked.error, "");
        EXPECT_EQ(checked.fen, c.written);
    }
}

// An empty string means the set-up is allowed. Extra pieces are weighed against missing pawns: a
// second queen needs one pawn gone, so it passes beside seven pawns and is refused beside eight.
// Where several rules are broken, one message is expected: nine pawns among 17 men are reported as
// the pawn count, and a third knight beside eight pawns as 17 men, not as a promotion too many.
TEST(FenCheck, PlacementErrorRefusesOnlyWhatNoGameReaches) {
    const struct {
        const char *placement, *error;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", ""},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", ""},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR", ""}, // Chess960
        {"4k3/8/8/8/8/8/8/4K3", ""},
        {"4k3/8/4K3/8/8/8/8/8", ""},          // kings two ranks apart
        {"4k3/8/8/8/8/8/PPPPPPP1/QQ2K3", ""}, // a second queen for a missing pawn
        {"4k3/8/8/8/8/8/PPPPPPPP/QQ2K3", "White has more promoted men than missing pawns"},
        {"nnnnk3/8/8/8/8/8/8/4K3", ""}, // two promoted knights, no pawns
        {"4k3/pppppppp/8/8/8/8/8/RNBQKBNR", ""},
        {"4k3/pppppppp/p7/8/8/8/8/4K3", "Black has 9 pawns"},
        {"4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR", ""}, // 16 men
        {"4k3/8/8/8/8/P7/PPPPPPPP/RNBQKBNR", "White has 9 pawns"},
        {"4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR", "White has 17 men"},
        {"8/8/8/8/8/8/8/4K3", "Black has no king"},
        {"4k3/8/8/8/8/8/8/8", "White has no king"},
        {"4k2k/8/8/8/8/8/8/4K3", "Black has 2 kings"},
        {"4k3/8/8/8/8/8/8/K3K2K", "White has 3 kings"},
        {"8/8/8/8/8/4k3/3K4/8", "the kings stand next to each other"},
        {"8/8/8/8/8/8/8/3kK3", "the kings stand next to each other"},
        {"7k/8/8/8/8/8/8/K6p", "a pawn stands on h1"},
        {"P6k/8/8/8/8/8/8/K7", "a pawn stands on a8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.placement);
        Position position;
        // Boards without a king or with three of them have to load here, because the check reads
        // the finished board and not the text. The other fields are fixed, as only the board is
        // passed on.
        load_fen(position, std::string(c.placement) + " w - - 0 1");
        EXPECT_EQ(placement_error(position.board), c.error);
    }
}

// With White to move, e6 stays only if e6 and e7 are empty and a black pawn stands on e5, which is
// what e7-e5 leaves behind. Whether a white pawn could capture there plays no part.
TEST(FenCheck, EnPassantSquareStaysOnlyWhereAPawnJustSteppedPast) {
    const struct {
        const char *label, *fen;
        // True if the square must survive the call, false if it must be cleared.
        bool kept;
    } cases[] = {
        {"White to move, Black's pawn beyond e6", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", true},
        {"Black to move, White's pawn beyond e3", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", true},
        {"kept without a pawn to take it", "4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", true},
        {"on the a-file", "4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", true},
        {"the third rank with White to move", "4k3/8/8/8/3pP3/8/8/4K3 w - e3 0 1", false},
        {"the sixth rank with Black to move", "4k3/8/8/3Pp3/8/8/8/4K3 b - e6 0 1", false},
        {"the eighth rank", "4k3/pP6/8/8/8/8/8/4K3 w - a8 0 1", false},
        {"the fifth rank", "4k3/8/8/3Pp3/8/8/8/4K3 w - e5 0 1", false},
        {"no pawn beyond", "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", false},
        {"the mover's own pawn beyond", "4k3/8/8/3PP3/8/8/8/4K3 w - e6 0 1", false},
        {"a knight beyond", "4k3/8/8/3Pn3/8/8/8/4K3 w - e6 0 1", false},
        {"White's own knight beyond", "4k3/8/8/3PN3/8/8/8/4K3 w - e6 0 1", false},
        {"the square itself taken", "4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", false},
        {"the pawn's start square taken", "4k3/4n3/8/3Pp3/8/8/8/4K3 w - e6 0 1", false},
        {"a pawn on its start square too", "4k3/4p3/8/3Pp3/8/8/8/4K3 w - e6 0 1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Position position;
        load_fen(position, c.fen);
        // Taken before the call, which changes the position in place.
        const int32_t file = position.ep_file, rank = position.ep_rank;
        clear_impossible_en_passant(position);
        // File and rank are cleared together; -1 in both stands for no square.
        EXPECT_EQ(position.ep_file, c.kept ? file : -1);
        EXPECT_EQ(position.ep_rank, c.kept ? rank : -1);
    }
    // The same board as the first case but with no square given, so the call has to leave both
    // values at -1 even though a pawn stands where a double step would end.
    Position none;
    load_fen(none, "4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1");
    clear_impossible_en_passant(none);
    EXPECT_EQ(none.ep_file, -1);
    EXPECT_EQ(none.ep_rank, -1);
}

} // namespace
