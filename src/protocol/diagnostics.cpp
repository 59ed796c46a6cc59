#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "platform/platform.h"
#include "protocol/commands.h"
#include "protocol/dialect.h"
#include "protocol/engine_io.h"

namespace {

constexpr int32_t MAX_PERFT_DEPTH = 127;

// The move of the last "mm", and whether "um" may still take it back: only
// while nothing else has changed the position since.
Move debug_move;
bool debug_move_on_board = false;
uint64_t debug_move_changes = 0;

bool square_text(char file, char rank) {
    return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8';
}

// Whether unmake_move could take the word's move back exactly. The move itself
// need not be legal.
bool can_take_back(const std::string &word) {
    if (word.size() < 4 || !square_text(word[0], word[1]) || !square_text(word[2], word[3]))
        return false;
    const Board &board = position.board;
    const int32_t ff = word[0] - 'a', fr = '8' - word[1], tf = word[2] - 'a', tr = '8' - word[3];
    const Piece *mover = board.squares[ff][fr];
    if (!mover || (ff == tf && fr == tr)) return false;
    const PieceCode colour = colour_of(mover->code);
    const Piece *target = board.squares[tf][tr];
    if (target && colour_of(target->code) == colour) return false;
    if (word.size() > 4) {
        const std::string letters = "qrbnQRBN";
        const int32_t last_rank = colour == WHITE ? 0 : 7;
        if (letters.find(word[4]) == std::string::npos || type_of(mover->code) != PAWN ||
            tr != last_rank)
            return false;
    }
    if (type_of(mover->code) == KING && std::abs(tf - ff) == 2) {
        // Only a castling: the king on e, an unmoved rook of its colour in the corner.
        const int32_t rook_file = tf > ff ? 7 : 0;
        const Piece *rook = board.squares[rook_file][fr];
        if (ff != 4 || tr != fr || !rook || rook->code != (colour | ROOK) || rook->moved != 0)
            return false;
        for (int32_t f = std::min(rook_file, ff) + 1; f < std::max(rook_file, ff); ++f)
            if (board.squares[f][fr]) return false;
    }
    return true;
}

} // namespace

void cmd_make_move(TextStream &in) {
    std::string word;
    in.read_word(word);
    if (!can_take_back(word)) return;
    debug_move = move_from_text(word);
    make_move(position, debug_move);
    debug_move_on_board = true;
    debug_move_changes = position_changes;
}

void cmd_unmake_move() {
    if (!debug_move_on_board || debug_move_changes != position_changes) return;
    unmake_move(position, debug_move);
    debug_move_on_board = false;
}

void cmd_perfit(TextStream &in) {
    int32_t depth = -1;
    if (!in.read_int(depth) || depth < 0 || depth > MAX_PERFT_DEPTH) return;
    const uint32_t start = clock_ms();
    const uint64_t count = perft(depth);
    const uint32_t end = clock_ms();
    send_line("perfit result for depth " + std::to_string(depth) + " is:" + std::to_string(count));
    const double elapsed = static_cast<int32_t>(end - start);
    std::ostringstream rate;
    rate << static_cast<double>(count) * 1000.0 / elapsed;
    send_line("nodes per sec: " + rate.str());
}

void cmd_display() {
    send_line(board_to_text(position.board) + "Fen: " + position_to_fen(position));
}

void cmd_go_perft(int32_t depth) {
    if (depth < 0 || depth > MAX_PERFT_DEPTH) {
        send_line("info string perft takes a depth from 0 to " + std::to_string(MAX_PERFT_DEPTH));
        return;
    }
    uint64_t total = depth == 0 ? 1 : 0;
    if (depth > 0) {
        PositionBits pb;
        analyse_position(position, pb, false);
        const MoveList moves = generate_unordered_moves(position, pb);
        for (const Move &move : moves) {
            make_move(position, move);
            const uint64_t count = perft(depth - 1);
            unmake_move(position, move);
            send_line(standard_move_text(move) + ": " + std::to_string(count));
            total += count;
        }
    }
    send_line("");
    send_line("Nodes searched: " + std::to_string(total));
}

void cmd_evaluate() {
    send_line(std::to_string(evaluate()));
}
