#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "eval/strong_net.h"
#include "movegen/bitboard.h"
#include "movegen/move_list.h"

namespace {

bool same_layer(const NetAccumulator &a, const NetAccumulator &b) {
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t i = 0; i < NET_HIDDEN; ++i)
            if (a.side[side][i] != b.side[side][i]) return false;
    return true;
}

int32_t score_of(const Position &pos) {
    NetAccumulator acc;
    net_refresh(strong_net_weights, pos.board.bits, acc);
    return net_output(strong_net_weights, acc, side_index(pos.side_to_move),
                      popcount(pos.board.bits.occupied));
}

// The hidden layer carried from move to move, as the search carries it, equals
// the one filled afresh, whatever the move.
TEST(StrongNet, LayerCarriedThroughMovesEqualsAFreshOne) {
    const char *starts[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"};
    MoveStore store;
    uint32_t seed = 7;
    for (const char *fen : starts) {
        Position pos;
        load_fen(pos, fen);
        NetAccumulator carried;
        net_refresh(strong_net_weights, pos.board.bits, carried);
        for (int32_t ply = 0; ply < 120; ++ply) {
            const MoveList moves = generate_legal_moves(store, pos, nullptr);
            if (moves.empty()) break;
            // Two moves in three take or promote when one can, so that those are many.
            std::vector<Move> loud, all(moves.begin(), moves.end());
            for (const Move &m : all)
                if (m.captured || m.is_promotion) loud.push_back(m);
            seed = seed * 1103515245u + 12345u;
            const std::vector<Move> &from = loud.empty() || seed % 3 == 0 ? all : loud;
            const Move move = from[(seed >> 8) % from.size()];
            const BoardBits before = pos.board.bits;
            make_move(pos, move);
            NetAccumulator next, fresh;
            net_update(strong_net_weights, before, pos.board.bits, carried, next);
            net_refresh(strong_net_weights, pos.board.bits, fresh);
            ASSERT_TRUE(same_layer(next, fresh)) << fen << " at ply " << ply;
            carried = next;
        }
    }
}

// The same position with the colours exchanged and the board turned over.
std::string mirrored(const std::string &fen) {
    const size_t space = fen.find(' ');
    std::string placement = fen.substr(0, space), out;
    size_t end = placement.size();
    while (true) {
        const size_t slash = placement.rfind('/', end - 1);
        const size_t begin = slash == std::string::npos ? 0 : slash + 1;
        for (size_t i = begin; i < end; ++i) {
            const char c = placement[i];
            out += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                               : static_cast<char>(std::toupper(c));
        }
        if (slash == std::string::npos) break;
        out += '/';
        end = slash;
    }
    return out + (fen[space + 1] == 'w' ? " b - - 0 1" : " w - - 0 1");
}

// The score is the side to move's: the same position with the colours
// exchanged gets the same one.
TEST(StrongNet, ScoresAlikeForEitherColour) {
    Position pos;
    for (const char *fen : {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w - - 4 4",
                            "8/5pk1/6p1/8/3R4/6P1/5PK1/1r6 b - - 0 40",
                            "2kr3r/ppp2ppp/2n5/2b1q3/8/2N2N2/PPPQ1PPP/R3KB1R w - - 0 12"}) {
        load_fen(pos, fen);
        const int32_t score = score_of(pos);
        load_fen(pos, mirrored(fen));
        EXPECT_EQ(score_of(pos), score) << fen << " / " << mirrored(fen);
    }
}

} // namespace
