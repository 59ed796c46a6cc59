// Static exchange: what a capture wins once both sides have taken on its square
// with their cheapest pieces while it pays.

#include <gtest/gtest.h>

#include "board/fen.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "search/exchange.h"

TEST(StaticExchange, TableOfExchanges) {
    const struct {
        const char *fen, *move;
        int32_t value;
    } cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},
        // A knight for a pawn defended by a pawn.
        {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -220},
        // Rooks doubled on the file: the one behind each joins once the front one has taken.
        {"4k3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},
        {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -400},
        // A bishop behind the capturing pawn takes back last.
        {"4k3/8/4p3/3p4/2P5/1B6/8/4K3 w - - 0 1", "c4d5", 100},
        {"4k3/8/4p3/3p4/2P5/8/8/4K3 w - - 0 1", "c4d5", 0},
        // En passant takes a pawn that is not on the square, and opens the file behind it.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
        {"3rk3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
        {"3rk3/8/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 100},
        // The king may take last, but not onto a square still defended.
        {"4k3/8/2p5/3pK3/2P5/8/8/8 w - - 0 1", "c4d5", 100},
        {"4k3/8/1np5/3pK3/2P5/8/8/8 w - - 0 1", "c4d5", 0},
        {"8/8/8/3k4/4P3/8/8/K7 b - - 0 1", "d5e4", 100},
        // A promotion taken back: the pawn is what is lost.
        {"8/2Pk4/8/8/8/8/8/4K3 w - - 0 1", "c7c8q", -100},
        // Black's view is the same.
        {"4k3/8/2n5/8/3P4/8/8/4K3 b - - 0 1", "c6d4", 100},
        {"4k3/8/2n5/8/3P4/2P5/8/4K3 b - - 0 1", "c6d4", -220},
    };
    MoveStore store;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Position position;
        load_fen(position, c.fen);
        bool found = false;
        for (const Move &move : generate_legal_moves(store, position, nullptr)) {
            if (standard_move_text(move) != c.move) continue;
            found = true;
            EXPECT_EQ(static_exchange(position, move), c.value);
        }
        EXPECT_TRUE(found);
    }
}
