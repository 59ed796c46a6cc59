#include "board/piece.h"

Position position;
uint64_t position_changes = 0;

namespace {

// Captured records are reachable only through the board's list, which dies with
// the process: free them all on the way out.
struct FreeAtExit {
    ~FreeAtExit() { clear_board(position.board); }
} free_at_exit;

} // namespace

Piece *create_piece(Board &board, PieceCode code, int32_t file, int32_t rank) {
    Piece *piece = new Piece{code, file, rank, 1};
    board.pieces.push_back(piece);
    board.squares[file][rank] = piece;
    return piece;
}

void clear_board(Board &board) {
    for (Piece *piece : board.pieces)
        delete piece;
    board.pieces.clear();
    for (auto &file : board.squares)
        for (Piece *&square : file)
            square = nullptr;
    board.white_king = nullptr;
    board.black_king = nullptr;
}
