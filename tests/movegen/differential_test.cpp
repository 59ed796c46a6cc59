// Compares perft counts with an independent move generator (Debian's stockfish package) over
// positions reached by random legal play.

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/piece.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "support/board_state.h"
#include "support/child_process.h"
#include "support/programs.h"
#include "support/session.h"

namespace {

// Works out one castling right from the pieces themselves: king and rook must stand on their
// standard home squares with a moved value of 0. A rook that reached the corner later does not
// count as long as its moved value is nonzero. Ranks are indexed from the eighth, so callers pass
// 7 for White and 0 for Black.
bool can_castle_with(const Position &position, const Piece *king, PieceCode colour,
                     int32_t rook_file, int32_t rank) {
    const Piece *rook = position.board.squares[rook_file][rank];
    // The null tests come before the fields they guard: a king may be absent, and the corner
    // square may be empty.
    return king && king->code == (colour | KING) && king->moved == 0 && king->file == 4 &&
           king->rank == rank && rook && rook->code == (colour | ROOK) && rook->moved == 0;
}

// The FEN of the current position; the move counters play no part in move generation.
std::string current_fen(const Position &position) {
    const Board &board = position.board;
    std::string fen = placement_of(board);
    fen += position.side_to_move == WHITE ? " w " : " b ";
    std::string castling;
    // The letters are added in the order K, Q, k, q that FEN uses; file 7 is the king's side and
    // file 0 the queen's.
    if (can_castle_with(position, board.white_king, WHITE, 7, 7)) castling += 'K';
    if (can_castle_with(position, board.white_king, WHITE, 0, 7)) castling += 'Q';
    if (can_castle_with(position, board.black_king, BLACK, 7, 0)) castling += 'k';
    if (can_castle_with(position, board.black_king, BLACK, 0, 0)) castling += 'q';
    fen += castling.empty() ? "-" : castling;
    fen += ' ';
    // A negative file means there is no en-passant target. File 4 with rank index 2 gives "e6".
    if (position.ep_file >= 0)
        fen += std::string{static_cast<char>('a' + position.ep_file),
                           static_cast<char>('8' - position.ep_rank)};
    else
        fen += '-';
    return fen + " 0 1";
}

// Positions met along random legal games (fixed seed, so every run sees the same ones).
std::vector<std::string> playout_positions() {
    const char *const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1",
        // Pawns side by side on both fourth and fifth ranks: double steps open en passant.
        "4k3/p1p1p1p1/8/1P1P1P1P/1p1p1p1p/8/P1P1P1P1/4K3 w - - 0 1",
    };
    // A game that lasts all 48 plies gives 12 positions, from plies 0, 4 and so on up to 44. With
    // 8 starts and 5 games each that makes 480 if none ends early.
    const int games_per_start = 5, plies_per_game = 48, keep_every = 4;
    // One generator runs through all the games, so changing a start or a game length changes every
    // later game too. Taking the remainder of its raw output avoids the standard distributions,
    // whose results may differ between libraries.
    std::mt19937 rng(20240611);
    std::vector<std::string> fens;
    Position position;
    MoveStore store;
    for (const char *start : starts)
        for (int game = 0; game < games_per_start; ++game) {
            load_fen(position, start);
            for (int ply = 0; ply < plies_per_game; ++ply) {
                if (ply % keep_every == 0) fens.push_back(current_fen(position));
                const MoveList moves = generate_legal_moves(store, position, nullptr);
                if (moves.empty()) {
                    // The final position, with no legal move left, is kept as well, since a count
                    // of zero is worth comparing. The condition avoids adding it twice when the
                    // line above has just done so.
                    if (ply % keep_every != 0) fens.push_back(current_fen(position));
                    break;
                }
                auto it = moves.begin();
                // The break above guarantees a nonempty list, so the remainder never divides by
                // zero.
                std::advance(it, rng() % moves.size());
                make_move(position, *it);
            }
        }
    return fens;
}

// The reference program's leaf count, or nothing when it did not answer.
std::optional<uint64_t> reference_perft(ChildProcess &reference, const std::string &fen,
                                        int depth) {
    reference.send_line("position fen " + fen);
    reference.send_line("go perft " + std::to_string(depth));
    const std::vector<std::string> lines = reference.read_until("Nodes searched: ", 20000);
    const std::string prefix = "Nodes searched: ";
    // Reading may also end without the wanted line, so the last line must really begin with the
    // prefix before a number is taken from it. Searching backwards from position 0 can match only
    // at the start of the line.
    if (lines.empty() || lines.back().rfind(prefix, 0) != 0) return std::nullopt;
    return std::stoull(lines.back().substr(prefix.size()));
}

} // namespace

TEST(Differential, PerftAgreesWithAnIndependentGeneratorOnRandomPositions) {
    REQUIRE_PROGRAM(program, "stockfish");
    Position position;
    MoveStore store;
    const std::vector<std::string> fens = playout_positions();
    // Guards against games that end too soon and would leave the comparison with little to test.
    ASSERT_GE(fens.size(), 200u);

    ChildProcess reference({program});
    reference.send_line("uci");
    // The greeting has to be answered before any position is sent; otherwise a program that failed
    // to start would look like a wrong count.
    const std::vector<std::string> hello = reference.read_until("uciok", 10000);
    ASSERT_TRUE(!hello.empty() && hello.back() == "uciok") << "the reference does not answer";

    size_t compared = 0;
    for (const std::string &fen : fens) {
        // Our side loads the same text that the reference is sent, not the position as it was
        // played, so both count from identical input.
        load_fen(position, fen);
        // Going from shallow to deep makes the first failure the smallest depth at which the two
        // disagree, which is the easiest to trace by hand.
        for (int depth = 1; depth <= 3; ++depth) {
            const uint64_t ours = perft(store, position, depth);
            const std::optional<uint64_t> theirs = reference_perft(reference, fen, depth);
            ASSERT_TRUE(theirs.has_value()) << "no answer from the reference for " << fen;
            ASSERT_EQ(ours, *theirs) << "first mismatch: perft " << depth << " of " << fen
                                     << " after " << compared << " positions agreed";
        }
        ++compared;
    }
    reference.send_line("quit");
}
