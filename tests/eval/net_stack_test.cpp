#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "eval/net_stack.h"
#include "movegen/move_list.h"

namespace {

bool same_as_fresh(const NetAccumulator &layer, const BoardBits &board) {
    NetAccumulator fresh;
    net_refresh(strong_net_weights, board, fresh);
    return std::memcmp(&layer, &fresh, sizeof fresh) == 0;
}

// The legal move `text` names ("e7e8q"), if there is one.
bool legal_move(MoveStore &store, Position &pos, const char *text, Move &out) {
    const Move named = move_from_text(pos, text);
    for (const Move &m : generate_legal_moves(store, pos, nullptr))
        if (m.from_file == named.from_file && m.from_rank == named.from_rank &&
            m.to_file == named.to_file && m.to_rank == named.to_rank &&
            m.is_promotion == named.is_promotion && m.promotion == named.promotion) {
            out = m;
            return true;
        }
    return false;
}

// A search's path through the stack: each step goes back to `ply`, then plays
// `move` there (none: stays), then asks for the layer at the ply it stands on
// if `ask`. The plies between two asks are skipped, and going back leaves
// layers above the path that must not be taken for the new moves' layers.
struct Step {
    int32_t ply;
    const char *move;
    bool ask;
};

TEST(NetStack, EveryLayerAlongSkippedAndRetracedPathsIsTheFreshOne) {
    const Step steps[] = {
        {0, nullptr, true},  // the root, from nothing
        {0, "e2e4", false},  // a double step
        {1, "f4e3", true},   // en passant; ply 1 skipped
        {2, "e1c1", false},  // castling long
        {3, "e8g8", false},  // castling short
        {4, "b7a8q", false}, // a promotion that captures
        {5, "f8a8", true},   // a capture; plies 3 to 5 skipped
        {3, "e3e2", true},   // back under the layers of plies 4 to 6, onto another move
        {2, nullptr, true},  // back to a known ply
        {2, "b7a8n", false}, // another promotion, from a known ply
        {3, "e3e2", false},  // a pawn step
        {4, "e1e2", true},   // the king captures
    };
    Position pos;
    load_fen(pos, "r3k2r/1P6/8/8/5p2/8/4P3/R3K2R w KQkq - 0 1");
    MoveStore store;
    NetStack stack(8);
    std::vector<Move> path;
    int32_t captures = 0, castlings = 0, en_passants = 0, promotions = 0;
    for (const Step &step : steps) {
        while (static_cast<int32_t>(path.size()) > step.ply) {
            unmake_move(pos, path.back());
            path.pop_back();
        }
        if (step.move) {
            Move legal;
            ASSERT_TRUE(legal_move(store, pos, step.move, legal)) << step.move;
            const Piece *mover = pos.board.squares[legal.from_file][legal.from_rank];
            captures += legal.captured != nullptr;
            castlings +=
                type_of(mover->code) == KING && std::abs(legal.to_file - legal.from_file) == 2;
            en_passants += legal.is_en_passant;
            promotions += legal.is_promotion;
            stack.leave_board(step.ply, pos.board.bits);
            path.push_back(legal);
            make_move(pos, legal);
        }
        const int32_t ply = static_cast<int32_t>(path.size());
        if (step.ask) {
            EXPECT_TRUE(same_as_fresh(stack.layer_at(ply, pos.board.bits), pos.board.bits))
                << "ply " << ply << " after " << (step.move ? step.move : "going back");
        }
    }
    EXPECT_EQ(captures, 5);
    EXPECT_EQ(castlings, 2);
    EXPECT_EQ(en_passants, 1);
    EXPECT_EQ(promotions, 2);

    // The game moves on: the board after e2e4 becomes the root, and no layer of
    // the old path holds for it. The first ask is above the new root.
    while (path.size() > 1) {
        unmake_move(pos, path.back());
        path.pop_back();
    }
    stack.forget_all();
    Move reply;
    ASSERT_TRUE(legal_move(store, pos, "f4e3", reply));
    stack.leave_board(0, pos.board.bits);
    make_move(pos, reply);
    EXPECT_TRUE(same_as_fresh(stack.layer_at(1, pos.board.bits), pos.board.bits));
    unmake_move(pos, reply);
    EXPECT_TRUE(same_as_fresh(stack.layer_at(0, pos.board.bits), pos.board.bits));
}

} // namespace
