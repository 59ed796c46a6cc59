// The castling field of a Chess960 set-up: read as KQkq (the outermost rook),
// as file letters or as a mix of both, and written as file letters.

#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/zobrist.h"

TEST(Chess960Fen, CastlingFieldReadInEveryStyleAndWrittenAsFileLetters) {
    const struct {
        const char *name, *fen, *written;
    } cases[] = {
        {"KQkq names the corner rooks of the standard set-up",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
        {"file letters", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
         "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"},
        {"K and q name the outermost rook on their side", "rr1k1r1r/8/8/8/8/8/8/1RK2R1R w Kq - 0 1",
         "rr1k1r1r/8/8/8/8/8/8/1RK2R1R w Ha - 0 1"},
        {"a file letter names an inner rook, mixed with Q",
         "r2k1r1r/8/8/8/8/8/8/1RK2R1R b Ffq - 0 1", "r2k1r1r/8/8/8/8/8/8/1RK2R1R b Ffa - 0 1"},
        {"letters naming no rook beside a king on its back rank do nothing",
         "4k3/8/8/8/8/8/4K3/R6R w KQBkq - 0 1", "4k3/8/8/8/8/8/4K3/R6R w - - 0 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
        Position read, again;
        load_fen(read, c.fen, true);
        EXPECT_EQ(position_to_fen(read), c.written);
        // What is written reads back as the same position.
        load_fen(again, c.written, true);
        EXPECT_EQ(position_to_fen(again), c.written);
        EXPECT_EQ(position_key(again), position_key(read));
    }
}

TEST(Chess960Fen, StandardBoardsKeepTheirStyle) {
    Position position;
    load_fen(position, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(position_to_fen(position), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // File letters mean nothing outside Chess960.
    load_fen(position, "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
    EXPECT_EQ(position_to_fen(position), "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    // The standard start keeps KQkq, or writes file letters in Chess960.
    new_game(position);
    EXPECT_EQ(position_to_fen(position),
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    new_game(position, true);
    EXPECT_EQ(position_to_fen(position),
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
}
