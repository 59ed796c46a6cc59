#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move.h"
#include "board/piece.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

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
    if (a.is_promotion) {
        EXPECT_EQ(a.promotion, b.promotion);
    }
}

TEST(MoveText, DoubleStepFromTheStartPosition) {
    reset_engine_state();
    new_game();
    const Move move = move_from_text("e2e4");
    EXPECT_EQ(move.from_file, 4);
    EXPECT_EQ(move.from_rank, 6);
    EXPECT_EQ(move.to_file, 4);
    EXPECT_EQ(move.to_rank, 4);
    EXPECT_EQ(move.captured, nullptr);
    EXPECT_EQ(move.prev_moved, 1);
    EXPECT_EQ(move.is_promotion, 0);
    EXPECT_EQ(move.is_en_passant, 0);
    EXPECT_EQ(move.prev_ep_file, -1);
    EXPECT_EQ(move.prev_ep_rank, -1);
    EXPECT_EQ(move_to_text(move), "e2-e4");
}

TEST(MoveText, SquareText) {
    reset_engine_state();
    new_game();
    EXPECT_EQ(square_to_text(4, 6), "e2");
    EXPECT_EQ(square_to_text(0, 0), "a8");
    EXPECT_EQ(square_to_text(7, 7), "h1");
}

TEST(MoveText, DiagonalStepOntoTheTargetTakesThePawnBesideIt) {
    reset_engine_state();
    new_game();
    apply_move_text("e2e4 d7d5 e4e5 f7f5");
    ASSERT_EQ(position.ep_file, 5);
    ASSERT_EQ(position.ep_rank, 2);
    const Move move = move_from_text("e5f6");
    EXPECT_EQ(move.is_en_passant, 1);
    ASSERT_NE(move.captured, nullptr);
    EXPECT_EQ(move.captured, piece_on("f5"));
    EXPECT_EQ(move.captured->code, BLACK | PAWN);
    EXPECT_EQ(move.captured->file, 5);
    EXPECT_EQ(move.captured->rank, 3);
    EXPECT_EQ(move.prev_ep_file, 5);
    EXPECT_EQ(move.prev_ep_rank, 2);
    EXPECT_EQ(move_to_text(move), "e5-f6");
}

TEST(MoveText, OnlyAPawnStepOntoAnEmptyTargetIsEnPassant) {
    struct Case {
        const char *fen, *move, *captured_square;
    };
    const std::vector<Case> cases = {
        // A piece on the target square is taken as an ordinary capture.
        {"4k3/8/5n2/4Pp2/8/8/8/4K3 w - f6 0 1", "e5f6", "f6"},
        // A knight landing on the target takes nothing.
        {"4k3/8/8/8/4P3/8/6n1/4K3 b - e3 0 1", "g2e3", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        reset_engine_state();
        load_fen(c.fen);
        const Move move = move_from_text(c.move);
        EXPECT_EQ(move.is_en_passant, 0);
        EXPECT_EQ(move.captured, c.captured_square ? piece_on(c.captured_square) : nullptr);
    }
}

TEST(MoveText, PromotionLetterInEitherCase) {
    struct Case {
        const char *text;
        PieceCode promotion;
        const char *written;
    };
    const std::vector<Case> cases = {
        {"e7e8q", WHITE | QUEEN, "e7-e8Q"},  {"e7e8Q", WHITE | QUEEN, "e7-e8Q"},
        {"e7e8r", WHITE | ROOK, "e7-e8R"},   {"e7e8B", WHITE | BISHOP, "e7-e8B"},
        {"e7e8n", WHITE | KNIGHT, "e7-e8N"}, {"e7e8qxyz", WHITE | QUEEN, "e7-e8Q"},
        {"e2e1q", BLACK | QUEEN, "e2-e1Q"},  {"e2e1Q", BLACK | QUEEN, "e2-e1Q"},
        {"e2e1n", BLACK | KNIGHT, "e2-e1N"},
    };
    reset_engine_state();
    load_fen("k7/4P3/8/8/8/8/4p3/K7 w - - 0 1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Move move = move_from_text(c.text);
        EXPECT_EQ(move.is_promotion, 1);
        EXPECT_EQ(move.promotion, c.promotion);
        EXPECT_EQ(move_to_text(move), c.written);
    }
    expect_same_move(move_from_text("e7e8q"), move_from_text("e7e8Q"));
    EXPECT_EQ(move_from_text("e7e8").is_promotion, 0);
    EXPECT_EQ(move_to_text(move_from_text("e7e8")), "e7-e8");
}

TEST(MoveText, UnknownCharactersReadAsFileAOrRankEight) {
    reset_engine_state();
    new_game();
    expect_same_move(move_from_text("i2i4"), move_from_text("a2a4"));
    expect_same_move(move_from_text("e9e0"), move_from_text("e8e8"));
    // A short text reads its missing characters the same way, without reading past its end.
    const Move shorter = move_from_text("e2");
    EXPECT_EQ(shorter.from_file, 4);
    EXPECT_EQ(shorter.from_rank, 6);
    EXPECT_EQ(shorter.to_file, 0);
    EXPECT_EQ(shorter.to_rank, 0);
    EXPECT_EQ(shorter.is_promotion, 0);
}

TEST(MoveText, CastlingReadsAsAPlainKingMove) {
    reset_engine_state();
    load_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const Move move = move_from_text("e1g1");
    EXPECT_EQ(move.from_file, 4);
    EXPECT_EQ(move.to_file, 6);
    EXPECT_EQ(move.from_rank, 7);
    EXPECT_EQ(move.to_rank, 7);
    EXPECT_EQ(move.captured, nullptr);
    EXPECT_EQ(move.prev_moved, 0);
    EXPECT_EQ(move.is_promotion, 0);
    EXPECT_EQ(move.is_en_passant, 0);
    EXPECT_EQ(move_to_text(move), "e1-g1");
    EXPECT_EQ(move_from_text("a1a8").captured, piece_on("a8"));
}

TEST(MoveText, MoveListSkipsBlanksAndCountsEachMove) {
    reset_engine_state();
    new_game();
    apply_move_text(" \t e2e4  \t e7e5   ");
    EXPECT_EQ(board_to_text(position.board), "rnbqkbnr\npppp.ppp\n........\n....p...\n"
                                             "....P...\n........\nPPPP.PPP\nRNBQKBNR\n");
    EXPECT_EQ(position.side_to_move, WHITE);
    EXPECT_EQ(position.fullmove_number, 3);
    EXPECT_EQ(position.ep_file, 4);
    EXPECT_EQ(position.ep_rank, 2);

    const std::string before = board_to_text(position.board);
    for (const char *empty : {"", "   ", "\t \t"}) {
        apply_move_text(empty);
        EXPECT_EQ(board_to_text(position.board), before);
        EXPECT_EQ(position.side_to_move, WHITE);
        EXPECT_EQ(position.fullmove_number, 3);
        EXPECT_EQ(position.ep_file, 4);
    }
}

} // namespace
