#include <gtest/gtest.h>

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
    return text + row + "\n";
}

// Every record stands on the square it names.
void expect_records_match_squares() {
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r)
            if (const Piece *p = position.board.squares[f][r]) {
                EXPECT_EQ(p->file, f);
                EXPECT_EQ(p->rank, r);
            }
}

TEST(FenReader, ReadsAllSixFields) {
    reset_engine_state();
    load_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(board_to_text(position.board), rows("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"));
    EXPECT_EQ(position.side_to_move, BLACK);
    EXPECT_EQ(position.ep_file, 4);
    EXPECT_EQ(position.ep_rank, 5);
    EXPECT_EQ(position.halfmove_clock, 0);
    EXPECT_EQ(position.fullmove_number, 1);
    EXPECT_EQ(position.board.white_king, piece_on("e1"));
    EXPECT_EQ(position.board.black_king, piece_on("e8"));
    EXPECT_EQ(piece_on("e4")->code, WHITE | PAWN);
    EXPECT_EQ(piece_on("d8")->code, BLACK | QUEEN);
    expect_records_match_squares();
}

TEST(FenReader, LeadingBlanksAndWordsAfterTheSixthFieldAreIgnored) {
    reset_engine_state();
    load_fen(" \t 4k3/8/8/8/8/8/8/4K3   b  -  -  12   40 extra 99 words");
    EXPECT_EQ(board_to_text(position.board), rows("4k3/8/8/8/8/8/8/4K3"));
    EXPECT_EQ(position.side_to_move, BLACK);
    EXPECT_EQ(position.halfmove_clock, 12);
    EXPECT_EQ(position.fullmove_number, 40);
}

TEST(FenReader, StartPositionGrantsCastlingAndClearsTheTarget) {
    reset_engine_state();
    load_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - e3 9 30");
    new_game();
    EXPECT_EQ(board_to_text(position.board), rows("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"));
    EXPECT_EQ(position.side_to_move, WHITE);
    EXPECT_EQ(position.ep_file, -1);
    EXPECT_EQ(position.ep_rank, -1);
    EXPECT_EQ(position.halfmove_clock, 0);
    EXPECT_EQ(position.fullmove_number, 1);
    const std::set<std::string> unmoved = {"a1", "e1", "h1", "a8", "e8", "h8"};
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r)
            if (const Piece *p = position.board.squares[f][r]) {
                const std::string name{char('a' + f), char('8' - r)};
                EXPECT_EQ(p->moved, unmoved.count(name) ? 0 : 1) << name;
            }
}

struct CastlingCase {
    const char *field;
    std::set<std::string> unmoved;
};

TEST(FenReader, CastlingFieldClearsTheMovedFlagOfNamedSquaresOnly) {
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
        reset_engine_state();
        load_fen(std::string("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w ") + c.field +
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
    reset_engine_state();
    load_fen("8/8/8/8/8/8/8/8 w KQkq - 0 1");
    EXPECT_EQ(board_to_text(position.board), rows("8/8/8/8/8/8/8/8"));
    load_fen("7r/8/8/8/8/8/8/4K3 w KQkq - 0 1");
    EXPECT_EQ(board_to_text(position.board), rows("7r/8/8/8/8/8/8/4K3"));
    EXPECT_EQ(piece_on("e1")->moved, 0);
    EXPECT_EQ(piece_on("h8")->moved, 0);
}

TEST(FenReader, OnlyExactSideWordsChangeTheSideToMove) {
    const std::vector<std::pair<std::string, int32_t>> words = {
        {"w", WHITE}, {"b", BLACK}, {"W", 0}, {"B", 0}, {"white", 0}, {"", 0}};
    for (int32_t before : {WHITE, BLACK}) {
        for (const auto &[word, side] : words) {
            SCOPED_TRACE("side word '" + word + "' after side " + std::to_string(before));
            reset_engine_state();
            load_fen(std::string("4k3/8/8/8/8/8/8/4K3 ") + (before == WHITE ? "w" : "b"));
            load_fen("4k3/8/8/8/8/8/8/4K3 " + word + (word.empty() ? "" : " - - 0 1"));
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
        reset_engine_state();
        load_fen("4k3/8/8/8/8/8/8/4K3 w - - 7 42");
        load_fen(std::string("4k3/8/8/8/8/8/8/4K3 b - - ") + c.tail);
        EXPECT_EQ(position.halfmove_clock, c.halfmove);
        EXPECT_EQ(position.fullmove_number, c.fullmove);
    }
}

TEST(FenReader, EnPassantWordGivesATargetOnlyWhenTwoCharactersLong) {
    struct Case {
        const char *fen_tail; // side, castling and en-passant words
        int32_t ep_file, ep_rank;
    };
    const std::vector<Case> cases = {
        {"w -", -1, -1},  {"w - -", -1, -1}, {"w - e", -1, -1}, {"w - e3", 4, 5}, {"w - e3x", 4, 5},
        {"w - h1", 7, 7}, {"w - a8", 0, 0},  {"w - z9", 0, 0},  {"w - 3e", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("fields '") + c.fen_tail + "'");
        reset_engine_state();
        load_fen("4k3/8/8/8/8/8/8/4K3 b - d6 0 1");
        load_fen(std::string("4k3/8/8/8/8/8/8/4K3 ") + c.fen_tail);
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
        reset_engine_state();
        load_fen(std::string(c.placement) + " w KQkq - 0 1");
        EXPECT_EQ(board_to_text(position.board), rows(c.board));
        EXPECT_EQ(position.board.white_king, *c.white_king ? piece_on(c.white_king) : nullptr);
        EXPECT_EQ(position.board.black_king, *c.black_king ? piece_on(c.black_king) : nullptr);
        expect_records_match_squares();
    }
}

TEST(FenReader, ASecondSetUpReplacesEveryRecord) {
    reset_engine_state();
    load_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    load_fen("8/8/3k4/8/8/2K5/8/7R b - - 4 20");
    EXPECT_EQ(board_to_text(position.board), rows("8/8/3k4/8/8/2K5/8/7R"));
    EXPECT_EQ(position.board.white_king, piece_on("c3"));
    EXPECT_EQ(position.board.black_king, piece_on("d6"));
    EXPECT_EQ(position.board.white_king->code, WHITE | KING);
    EXPECT_EQ(position.board.black_king->code, BLACK | KING);
    EXPECT_EQ(piece_on("h1")->code, WHITE | ROOK);
    EXPECT_EQ(piece_on("h1")->moved, 1);
    expect_records_match_squares();

    // A set-up without kings leaves both pointers null.
    load_fen("8/8/8/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(position.board.white_king, nullptr);
    EXPECT_EQ(position.board.black_king, nullptr);
    EXPECT_EQ(board_to_text(position.board), rows("8/8/8/8/8/8/8/8"));
}

} // namespace
