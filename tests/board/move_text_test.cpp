/*
 * Checks how move_from_text turns a text into a Move, how move_to_text and square_to_text write
 * one, and how apply_move_text plays a list of moves. Reading depends on the position, which
 * supplies the captured record, the mover's flag, the current target and the colour of a promoted
 * piece. Each test therefore sets up its board first. Reading does not play the move, so one
 * position can serve several texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/piece.h"
#include "movegen/apply_moves.h"
#include "movegen/move_list.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

// Compares captured by address, so both moves must have been read from the same Position.
void expect_same_move(const Move &a, const Move &b) {
    EXPECT_EQ(a.from_file, b.from_file);
    EXPECT_EQ(a.from_rank, b.from_rank);
    EXPECT_EQ(a.to_file, b.to_file);
    EXPECT_EQ(a.to_rank, b.to_rank);
    EXPECT_EQ(a.captured, b.captured);
    EXPECT_EQ(a.prev_moved, b.prev_moved);
    EXPECT_EQ(a.is_promotion, b.is_promotion);
    EXPECT_EQ(a.is_en_passant, b.is_en_passant);
    EXPECT_EQ(a.prev_ep_file, b.prev_ep_file);
    EXPECT_EQ(a.prev_ep_rank, b.prev_ep_rank);
    // The promotion piece counts only when the flag is set, so for other moves it is left out of
    // the comparison.
    if (a.is_promotion) {
        EXPECT_EQ(a.promotion, b.promotion);
    }
}

// What reading a move's text gives, field by field, and how the move is written.
struct ReadCase {
    const char *label;
    const char *fen; // nullptr: the start position
    // Moves played before the text is read; an empty string plays none.
    const char *played;
    const char *text;
    int32_t from_file, from_rank, to_file, to_rank;
    const char *captured; // the square of the piece taken, or nullptr
    PieceCode captured_code;
    // prev_moved is the mover's flag before the move: 0 for the king on e1 with castling rights, 1
    // for a pawn even on its first square, since set-ups mark pawns as moved.
    uint8_t prev_moved, is_en_passant;
    int32_t prev_ep_file, prev_ep_rank;
    const char *written;
};

TEST(MoveText, ReadsEveryFieldOfTheMove) {
    MoveStore store;
    const char *const castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    // In the en passant case f7f5 leaves the target f6, file 5 and rank 2. The move e5f6 lands
    // there, yet its captured record is the pawn on f5.
    const ReadCase cases[] = {
        {"double step from the start position", nullptr, "", "e2e4", 4, 6, 4, 4, nullptr, 0, 1, 0,
         -1, -1, "e2-e4"},
        // The diagonal step onto the target takes the pawn beside it.
        {"en passant", nullptr, "e2e4 d7d5 e4e5 f7f5", "e5f6", 4, 3, 5, 2, "f5", BLACK | PAWN, 1, 1,
         5, 2, "e5-f6"},
        {"castling reads as a plain king move", castling, "", "e1g1", 4, 7, 6, 7, nullptr, 0, 0, 0,
         -1, -1, "e1-g1"},
        {"rook takes rook", castling, "", "a1a8", 0, 7, 0, 0, "a8", BLACK | ROOK, 0, 0, -1, -1,
         "a1-a8"},
        // A short text reads its missing characters as file a and rank 8, without
        // reading past its end.
        {"short text", nullptr, "", "e2", 4, 6, 0, 0, "a8", BLACK | ROOK, 1, 0, -1, -1, "e2-a8"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.label);
        Position position;
        if (c.fen)
            load_fen(position, c.fen);
        else
            new_game(position);
        apply_move_text(store, position, c.played);
        const Move move = move_from_text(position, c.text);
        EXPECT_EQ(move.from_file, c.from_file);
        EXPECT_EQ(move.from_rank, c.from_rank);
        EXPECT_EQ(move.to_file, c.to_file);
        EXPECT_EQ(move.to_rank, c.to_rank);
        if (c.captured) {
            // Must hold before the lines below read through the pointer.
            ASSERT_NE(move.captured, nullptr);
            EXPECT_EQ(move.captured, piece_on(position, c.captured));
            EXPECT_EQ(move.captured->code, c.captured_code);
            EXPECT_EQ(square_to_text(move.captured->file, move.captured->rank), c.captured);
        } else {
            EXPECT_EQ(move.captured, nullptr);
        }
        EXPECT_EQ(move.prev_moved, c.prev_moved);
        EXPECT_EQ(move.is_promotion, 0);
        EXPECT_EQ(move.is_en_passant, c.is_en_passant);
        EXPECT_EQ(move.prev_ep_file, c.prev_ep_file);
        EXPECT_EQ(move.prev_ep_rank, c.prev_ep_rank);
        EXPECT_EQ(move_to_text(move), c.written);
    }
}

TEST(MoveText, SquareText) {
    Position position;
    new_game(position);
    // File 4 counts on from a to e, and rank 6 becomes 8 - 6 = 2.
    EXPECT_EQ(square_to_text(4, 6), "e2");
    EXPECT_EQ(square_to_text(0, 0), "a8");
    EXPECT_EQ(square_to_text(7, 7), "h1");
}

TEST(MoveText, OnlyAPawnStepOntoAnEmptyTargetIsEnPassant) {
    struct Case {
        const char *fen, *move, *captured_square;
    };
    // Both moves land on the target square, and each breaks one other condition: in the first the
    // square is occupied, in the second the mover is not a pawn.
    const std::vector<Case> cases = {
        // A piece on the target square is taken as an ordinary capture.
        {"4k3/8/5n2/4Pp2/8/8/8/4K3 w - f6 0 1", "e5f6", "f6"},
        // A knight landing on the target takes nothing.
        {"4k3/8/8/8/4P3/8/6n1/4K3 b - e3 0 1", "g2e3", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Position position;
        load_fen(position, c.fen);
        const Move move = move_from_text(position, c.move);
        EXPECT_EQ(move.is_en_passant, 0);
        EXPECT_EQ(move.captured,
                  c.captured_square ? piece_on(position, c.captured_square) : nullptr);
    }
}

TEST(MoveText, PromotionLetterInEitherCase) {
    struct Case {
        const char *text;
        PieceCode promotion;
        const char *written;
    };
    // The colour comes from the pawn, not from the case of the letter or the side to move: White
    // is to move here, yet e2e1Q gives a black queen. Text after the fifth character is ignored,
    // and the letter is written in upper case.
    const std::vector<Case> cases = {
        {"e7e8q", WHITE | QUEEN, "e7-e8Q"},  {"e7e8Q", WHITE | QUEEN, "e7-e8Q"},
        {"e7e8r", WHITE | ROOK, "e7-e8R"},   {"e7e8B", WHITE | BISHOP, "e7-e8B"},
        {"e7e8n", WHITE | KNIGHT, "e7-e8N"}, {"e7e8qxyz", WHITE | QUEEN, "e7-e8Q"},
        {"e2e1q", BLACK | QUEEN, "e2-e1Q"},  {"e2e1Q", BLACK | QUEEN, "e2-e1Q"},
        {"e2e1n", BLACK | KNIGHT, "e2-e1N"},
    };
    Position position;
    load_fen(position, "k7/4P3/8/8/8/8/4p3/K7 w - - 0 1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Move move = move_from_text(position, c.text);
        EXPECT_EQ(move.is_promotion, 1);
        EXPECT_EQ(move.promotion, c.promotion);
        EXPECT_EQ(move_to_text(move), c.written);
    }
    expect_same_move(move_from_text(position, "e7e8q"), move_from_text(position, "e7e8Q"));
    // Without a fifth character there is no promotion, even though the pawn reaches the last rank.
    EXPECT_EQ(move_from_text(position, "e7e8").is_promotion, 0);
    EXPECT_EQ(move_to_text(move_from_text(position, "e7e8")), "e7-e8");
}

TEST(MoveText, UnknownCharactersReadAsFileAOrRankEight) {
    Position position;
    new_game(position);
    expect_same_move(move_from_text(position, "i2i4"), move_from_text(position, "a2a4"));
    expect_same_move(move_from_text(position, "e9e0"), move_from_text(position, "e8e8"));
}

TEST(MoveText, MoveListSkipsBlanksAndCountsEachMove) {
    Position position;
    MoveStore store;
    new_game(position);
    apply_move_text(store, position, " \t e2e4  \t e7e5   ");
    EXPECT_EQ(board_to_text(position.board), "rnbqkbnr\npppp.ppp\n........\n....p...\n"
                                             "....P...\n........\nPPPP.PPP\nRNBQKBNR\n");
    EXPECT_EQ(position.side_to_move, WHITE);
    // The number rises with each single move, not after Black's reply: it goes from 1 to 2 with
    // e2e4 and to 3 with e7e5.
    EXPECT_EQ(position.fullmove_number, 3);
    EXPECT_EQ(position.ep_file, 4);
    EXPECT_EQ(position.ep_rank, 2);

    const std::string before = board_to_text(position.board);
    // Texts made up of blanks contain no move. The target left by e7e5 must survive them, along
    // with the side and the number, so a blank counted as a move would show.
    for (const char *empty : {"", "   ", "\t \t"}) {
        apply_move_text(store, position, empty);
        EXPECT_EQ(board_to_text(position.board), before);
        EXPECT_EQ(position.side_to_move, WHITE);
        EXPECT_EQ(position.fullmove_number, 3);
        EXPECT_EQ(position.ep_file, 4);
    }
}

} // namespace
