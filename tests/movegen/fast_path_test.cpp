// The fast move generation, mobility count, evaluation and perft against the
// plain played path, on positions from random legal games and on random odd
// set-ups: stray en-passant targets, missing and extra kings, castling letters
// on odd pieces, pawns on the back ranks, kings left in check. The generator is
// seeded, so a failure names a position that can be replayed.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "oracle/plain.h"
#include "support/board_state.h"
#include "support/fast_path.h"
#include "support/session.h"

namespace {

// A preferred move as the search holds it: one of the legal moves, or none.
const Move *random_preference(std::mt19937 &rng, const std::vector<Move> &plain) {
    return plain.empty() || rng() % 4 == 0 ? nullptr : &plain[rng() % plain.size()];
}

// Plays random legal moves from the current position, comparing at every ply.
// With kings_first, a move that takes a king is played whenever there is one:
// the king's record then names a square that another piece holds.
void play_out(Position &position, std::mt19937 &rng, const std::string &start, int plies,
              int &compared, bool kings_first = false) {
    MoveStore store;
    for (int ply = 0; ply < plies; ++ply) {
        const std::string found = fast_path_differences(
            store, position,
            [&rng](const std::vector<Move> &plain) { return random_preference(rng, plain); },
            ALWAYS_PERFT_2);
        ++compared;
        ASSERT_EQ(found, "") << "from " << start << " after " << ply << " random plies\n"
                             << board_to_text(position.board) << "side " << position.side_to_move
                             << " ep " << position.ep_file << "," << position.ep_rank;
        const std::vector<Move> moves = plain_legal_moves(position, nullptr);
        if (moves.empty()) return;
        const Move *chosen = &moves[rng() % moves.size()];
        for (const Move &move : moves)
            if (kings_first && move.captured && type_of(move.captured->code) == KING)
                chosen = &move;
        make_move(position, *chosen);
    }
}

// Any mix of pieces on any squares, with odd castling letters and en-passant
// targets, so that every rule the masks must follow meets its odd cases.
std::string odd_fen(std::mt19937 &rng) {
    char board[8][8];
    for (auto &rank : board)
        for (char &square : rank)
            square = '.';
    const char common[] = "PPPPpppNnBbRrQq";
    const int pieces = 2 + static_cast<int>(rng() % 20);
    for (int i = 0; i < pieces; ++i)
        board[rng() % 8][rng() % 8] = common[rng() % (sizeof common - 1)];
    // Usually one king each; sometimes none, sometimes two.
    for (char king : {'K', 'k'}) {
        const int count = rng() % 8 == 0 ? 0 : rng() % 8 == 0 ? 2 : 1;
        for (int i = 0; i < count; ++i)
            board[rng() % 8][rng() % 8] = king;
    }
    // Often set up the castling corners, whatever the letters will say.
    if (rng() % 2) {
        board[7][4] = rng() % 4 ? 'K' : 'k';
        board[7][0] = rng() % 4 ? 'R' : 'r';
        board[7][7] = rng() % 4 ? 'R' : 'q';
    }
    if (rng() % 2) {
        board[0][4] = rng() % 4 ? 'k' : 'K';
        board[0][0] = rng() % 4 ? 'r' : 'R';
        board[0][7] = rng() % 4 ? 'r' : 'n';
    }
    std::string fen = placement_of(board);
    fen += rng() % 2 ? " w " : " b ";
    std::string castling;
    for (char letter : {'K', 'Q', 'k', 'q'})
        if (rng() % 2) castling += letter;
    fen += castling.empty() ? "-" : castling;
    if (rng() % 2) {
        fen += " -";
    } else {
        // Mostly the ranks a double step passes, sometimes any square.
        const char rank = rng() % 3 ? "36"[rng() % 2] : static_cast<char>('1' + rng() % 8);
        fen += std::string(" ") + static_cast<char>('a' + rng() % 8) + rank;
    }
    return fen + " 0 1";
}

} // namespace

TEST(FastPath, AgreesWithThePlayedPathAlongRandomGames) {
    Position position;
    const char *const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "4k3/p1p1p1p1/8/1P1P1P1P/1p1p1p1p/8/P1P1P1P1/4K3 w - - 0 1",
    };
    std::mt19937 rng(7051);
    int compared = 0;
    for (const char *start : starts)
        for (int game = 0; game < 8; ++game) {
            load_fen(position, start);
            play_out(position, rng, start, 60, compared);
            if (HasFatalFailure()) return;
        }
    EXPECT_GE(compared, 2000);
}

TEST(FastPath, AgreesWithThePlayedPathOnOddSetUps) {
    Position position;
    std::mt19937 rng(90210);
    int compared = 0;
    for (int i = 0; i < 1500; ++i) {
        const std::string fen = odd_fen(rng);
        load_fen(position, fen);
        play_out(position, rng, fen, 4, compared);
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(compared, 3000);
}

TEST(FastPath, AgreesWithThePlayedPathAfterAKingIsTaken) {
    Position position;
    std::mt19937 rng(1234);
    int compared = 0, taken = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string fen = odd_fen(rng);
        load_fen(position, fen);
        // Only set-ups where the side to move can take a king.
        bool can_take = false;
        for (const Move &move : plain_legal_moves(position, nullptr))
            can_take = can_take || (move.captured && type_of(move.captured->code) == KING);
        if (!can_take) continue;
        ++taken;
        play_out(position, rng, fen, 10, compared, true);
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(taken, 50);
}

TEST(FastPath, PerftToDepthThreeAgreesOnOddSetUps) {
    Position position;
    MoveStore store;
    std::mt19937 rng(4711);
    for (int i = 0; i < 150; ++i) {
        const std::string fen = odd_fen(rng);
        load_fen(position, fen);
        ASSERT_EQ(perft(store, position, 3), plain_perft(position, 3)) << fen;
    }
}

namespace {

bool same_fields(const Move &a, const Move &b) {
    return a.from_file == b.from_file && a.from_rank == b.from_rank && a.to_file == b.to_file &&
           a.to_rank == b.to_rank && a.captured == b.captured && a.prev_moved == b.prev_moved &&
           a.is_promotion == b.is_promotion && a.is_en_passant == b.is_en_passant &&
           a.prev_ep_file == b.prev_ep_file && a.prev_ep_rank == b.prev_ep_rank &&
           a.promotion == b.promotion;
}

// Every from, to and promotion type: find_legal_move finds exactly the moves of
// the full list, built alike. Returns a description of the first difference.
std::string single_move_differences(MoveStore &store, Position &position, bool both_sides) {
    PositionBits pb;
    analyse_position(position, pb, both_sides);
    const MoveList list = generate_legal_moves(store, position, pb, nullptr);
    for (int32_t from = 0; from < 64; ++from)
        for (int32_t to = 0; to < 64; ++to)
            for (PieceCode promotion : {0, KNIGHT, BISHOP, ROOK, QUEEN}) {
                const Move *listed = nullptr;
                for (const Move &m : list)
                    if (square_of(m.from_file, m.from_rank) == from &&
                        square_of(m.to_file, m.to_rank) == to &&
                        (m.is_promotion ? type_of(m.promotion) : 0) == promotion)
                        listed = &m;
                Move found{};
                const bool legal = find_legal_move(position, pb, from, to, promotion, found);
                if (legal != (listed != nullptr) || (legal && !same_fields(found, *listed)))
                    return "from " + std::to_string(from) + " to " + std::to_string(to) +
                           " promotion " + std::to_string(promotion) +
                           (legal ? " found" : " not found");
            }
    return "";
}

} // namespace

TEST(FastPath, OneMoveIsFoundExactlyAsTheFullListHasIt) {
    Position position;
    MoveStore store;
    std::mt19937 rng(2718);
    const char *const starts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    std::vector<std::string> fens(std::begin(starts), std::end(starts));
    for (int i = 0; i < 120; ++i)
        fens.push_back(odd_fen(rng));
    for (const std::string &fen : fens) {
        load_fen(position, fen);
        // Along a few random plies, so that en-passant targets and pins come up.
        for (int ply = 0; ply < 6; ++ply) {
            for (bool both_sides : {true, false})
                ASSERT_EQ(single_move_differences(store, position, both_sides), "")
                    << fen << " after " << ply << " plies";
            const std::vector<Move> moves = plain_legal_moves(position, nullptr);
            if (moves.empty()) break;
            make_move(position, moves[rng() % moves.size()]);
        }
    }
}
