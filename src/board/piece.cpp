#include "board/piece.h"

Position position;
uint32_t position_changes = 0;

namespace {

// Captured records are reachable only through the board's list, which dies with
// the process: free them all on the way out.
struct FreeAtExit {
    ~FreeAtExit() { clear_board(position.board); }
} free_at_exit;

} // namespace

namespace {

bool is_odd(PieceCode code) {
    const PieceCode colour = colour_of(code), type = type_of(code);
    return (colour != WHITE && colour != BLACK) || type == 0 || type == 7;
}

void add_bits(BoardBits &bits, int32_t square, PieceCode code) {
    if (is_odd(code)) {
        ++bits.odd_pieces;
        return;
    }
    bits.occupied |= bit(square);
    bits.colour[side_index(colour_of(code))] |= bit(square);
    bits.type[type_of(code)] |= bit(square);
    bits.material +=
        colour_of(code) == WHITE ? piece_worth[type_of(code)] : -piece_worth[type_of(code)];
}

void remove_bits(BoardBits &bits, int32_t square, PieceCode code) {
    if (is_odd(code)) {
        --bits.odd_pieces;
        return;
    }
    bits.occupied &= ~bit(square);
    bits.colour[side_index(colour_of(code))] &= ~bit(square);
    bits.type[type_of(code)] &= ~bit(square);
    bits.material -=
        colour_of(code) == WHITE ? piece_worth[type_of(code)] : -piece_worth[type_of(code)];
}

} // namespace

void put_piece(Board &board, int32_t file, int32_t rank, Piece *piece) {
    const int32_t square = square_of(file, rank);
    if (const Piece *old = board.squares[file][rank]) remove_bits(board.bits, square, old->code);
    board.squares[file][rank] = piece;
    if (piece) add_bits(board.bits, square, piece->code);
}

void recode_piece(Board &board, Piece *piece, PieceCode code) {
    const int32_t square = square_of(piece->file, piece->rank);
    remove_bits(board.bits, square, piece->code);
    piece->code = code;
    add_bits(board.bits, square, code);
}

Piece *create_piece(Board &board, PieceCode code, int32_t file, int32_t rank) {
    Piece *piece = new Piece{code, file, rank, HAS_MOVED};
    board.pieces.push_back(piece);
    put_piece(board, file, rank, piece);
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
    board.bits = BoardBits{};
}
