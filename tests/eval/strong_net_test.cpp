#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "eval/net_kernels.h"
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

bool castles(const Position &pos, const Move &move) {
    const Piece *mover = pos.board.squares[move.from_file][move.from_rank];
    return move.is_castling ||
           (type_of(mover->code) == KING && std::abs(move.to_file - move.from_file) == 2);
}

// Runs each path the build and processor support, then the start-up one again.
struct PathsInTurn {
    const NetPath start_up = net_path();
    std::vector<NetPath> paths;
    PathsInTurn() {
        for (NetPath path : {NetPath::PLAIN, NetPath::SSE2, NetPath::AVX2})
            if (net_path_supported(path)) paths.push_back(path);
    }
    ~PathsInTurn() { net_use_path(start_up); }
};

// Every x86-64 build, the Windows one too, has the SSE2 kernels and takes the
// AVX2 ones wherever the processor has AVX2.
TEST(StrongNet, X86_64BuildsRunAvx2WhereTheProcessorHasIt) {
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2");
    EXPECT_TRUE(net_path_supported(NetPath::SSE2));
    EXPECT_EQ(net_path_supported(NetPath::AVX2), avx2);
    EXPECT_EQ(net_path(), avx2 ? NetPath::AVX2 : NetPath::SSE2);
#else
    GTEST_SKIP() << "no vector kernels for this processor";
#endif
}

// Along random games from a few positions, with captures, castling, promotions
// and en passant, every path's layer carried from move to move, as the search
// carries it, and its layer filled afresh equal the plain code's fresh one, and
// every path scores that layer as the plain code does, in each bucket for
// either side to move.
TEST(StrongNet, EveryPathCarriesFillsAndScoresTheLayerAsThePlainCode) {
    const PathsInTurn turn;
    // Start-up took the fastest path there is.
    EXPECT_EQ(turn.start_up, turn.paths.back());

    const char *starts[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "r3k2r/pp3ppp/8/8/3pP3/8/PP3PPP/R3K2R b KQ e3 0 1"};
    MoveStore store;
    uint32_t seed = 7;
    int32_t castlings = 0, en_passants = 0, promotions = 0, clipped_low = 0, clipped_high = 0;
    for (const char *fen : starts) {
        Position pos;
        load_fen(pos, fen);
        std::vector<NetAccumulator> carried(turn.paths.size());
        for (size_t i = 0; i < turn.paths.size(); ++i) {
            net_use_path(turn.paths[i]);
            net_refresh(strong_net_weights, pos.board.bits, carried[i]);
        }
        for (int32_t ply = 0; ply < 120; ++ply) {
            const MoveList moves = generate_legal_moves(store, pos, nullptr);
            if (moves.empty()) break;
            // Two moves in three take, promote or castle when one can, so that those are many.
            std::vector<Move> loud, all(moves.begin(), moves.end());
            for (const Move &m : all)
                if (m.captured || m.is_promotion || castles(pos, m)) loud.push_back(m);
            seed = seed * 1103515245u + 12345u;
            const std::vector<Move> &from = loud.empty() || seed % 3 == 0 ? all : loud;
            const Move move = from[(seed >> 8) % from.size()];
            const BoardBits before = pos.board.bits;
            castlings += castles(pos, move);
            en_passants += move.is_en_passant;
            promotions += move.is_promotion;
            make_move(pos, move);

            net_use_path(NetPath::PLAIN);
            NetAccumulator expected;
            net_refresh(strong_net_weights, pos.board.bits, expected);
            for (int32_t side = 0; side < 2; ++side)
                for (int32_t i = 0; i < NET_HIDDEN; ++i) {
                    clipped_low += expected.side[side][i] < 0;
                    clipped_high += expected.side[side][i] > NET_CLIP;
                }
            int32_t scores[NET_BUCKETS][2];
            for (int32_t bucket = 0; bucket < NET_BUCKETS; ++bucket)
                for (int32_t to_move = 0; to_move < 2; ++to_move)
                    scores[bucket][to_move] =
                        net_output(strong_net_weights, expected, to_move, bucket * 4 + 1);

            for (size_t i = 0; i < turn.paths.size(); ++i) {
                const int path = static_cast<int>(turn.paths[i]);
                net_use_path(turn.paths[i]);
                NetAccumulator next, fresh;
                net_update(strong_net_weights, before, pos.board.bits, carried[i], next);
                net_refresh(strong_net_weights, pos.board.bits, fresh);
                ASSERT_TRUE(same_layer(next, expected)) << path << " " << fen << " at ply " << ply;
                ASSERT_TRUE(same_layer(fresh, expected)) << path << " " << fen << " at ply " << ply;
                for (int32_t bucket = 0; bucket < NET_BUCKETS; ++bucket)
                    for (int32_t to_move = 0; to_move < 2; ++to_move)
                        ASSERT_EQ(net_output(strong_net_weights, expected, to_move, bucket * 4 + 1),
                                  scores[bucket][to_move])
                            << path << " " << fen << " at ply " << ply << " bucket " << bucket;
                carried[i] = next;
            }
        }
    }
    // The games held every kind of move, and layers that the output clips at both ends.
    EXPECT_GT(castlings, 0);
    EXPECT_GT(en_passants, 0);
    EXPECT_GT(promotions, 0);
    EXPECT_GT(clipped_low, 0);
    EXPECT_GT(clipped_high, 0);
}

// The kernels of every path take any width, a multiple of 16, as the plain
// code does: the layer's sums wrap as int16, the outputs clip at both ends, and
// the squared output takes (value * weight) as an int16.
TEST(StrongNet, EveryPathsKernelsMatchThePlainCodeAtEveryWidth) {
    const PathsInTurn turn;
    uint32_t seed = 11;
    auto next = [&seed](int32_t low, int32_t high) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int16_t>(low + static_cast<int32_t>((seed >> 8) % (high - low + 1)));
    };
    for (const int32_t width : {16, 128, 144, 256, 512}) {
        std::vector<int16_t> from(width), rows(6 * width), us(width), them(width),
            weights(2 * width), small_weights(2 * width);
        for (int16_t &v : rows)
            v = next(-32768, 32767);
        for (int32_t i = 0; i < width; ++i) {
            from[i] = next(-32768, 32767);
            us[i] = next(-400, 600);
            them[i] = next(-400, 600);
        }
        for (int32_t i = 0; i < 2 * width; ++i) {
            weights[i] = next(-32768, 32767);
            small_weights[i] = next(-NET_SQUARED_WEIGHT_LIMIT, NET_SQUARED_WEIGHT_LIMIT);
        }
        const int16_t *added[] = {&rows[0], &rows[width], &rows[2 * width]};
        const int16_t *removed[] = {&rows[3 * width], &rows[4 * width], &rows[5 * width]};
        std::vector<int16_t> expected(width), got(width);
        NET_PLAIN_KERNELS.accumulate(width, from.data(), expected.data(), added, 3, removed, 2);
        const int32_t plain =
            NET_PLAIN_KERNELS.output(width, us.data(), them.data(), weights.data());
        const int32_t squared =
            NET_PLAIN_KERNELS.output_squared(width, us.data(), them.data(), small_weights.data());
        const int32_t wrapped =
            NET_PLAIN_KERNELS.output_squared(width, us.data(), them.data(), weights.data());
        for (NetPath path : turn.paths) {
            SCOPED_TRACE(testing::Message()
                         << "path " << static_cast<int>(path) << ", width " << width);
            net_use_path(path);
            const NetKernels &k = net_kernels();
            k.accumulate(width, from.data(), got.data(), added, 3, removed, 2);
            EXPECT_EQ(got, expected);
            EXPECT_EQ(k.output(width, us.data(), them.data(), weights.data()), plain);
            EXPECT_EQ(k.output_squared(width, us.data(), them.data(), small_weights.data()),
                      squared);
            EXPECT_EQ(k.output_squared(width, us.data(), them.data(), weights.data()), wrapped);
        }
        // The squared output within the weight limit is the exact sum of c * c * weight.
        int64_t exact = 0;
        for (int32_t i = 0; i < 2 * width; ++i) {
            const int32_t c = std::clamp<int32_t>(i < width ? us[i] : them[i - width], 0, NET_CLIP);
            exact += int64_t{c} * c * small_weights[i];
        }
        EXPECT_EQ(squared, exact);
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
