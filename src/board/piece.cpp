/*
 * Keeps the square array, the piece records and the bit masks of a board in agreement. Placing,
 * removing or recoding a piece goes through add_bits and remove_bits, which look the code up in a
 * table built once. Records are created into board.pieces and freed only by clear_board, so taking
 * a piece off a square does not end its life.
 */
#include "board/piece.h"

namespace {

// What a code adds to the masks and counts, worked out once for each of the 32
// colour and type combinations.
struct CodeEntry {
    bool odd;
    int32_t side;
    PieceCode type;
};

struct CodeTable {
    CodeEntry entry[32];
};

CodeTable make_code_table() {
    CodeTable t{};
    for (PieceCode code = 0; code < 32; ++code) {
        const PieceCode colour = colour_of(code), type = type_of(code);
        CodeEntry &e = t.entry[code];
        // Code 25 (24 | 1) has both colour bits set and so is odd, while 13 (8 | 5) is a White
        // queen.
        e.odd = (colour != WHITE && colour != BLACK) || type == 0 || type == 7;
        if (e.odd) continue;
        e.side = side_index(colour);
        e.type = type;
    }
    return t;
}

const CodeTable code_table = make_code_table();

void add_bits(BoardBits &bits, int32_t square, PieceCode code) {
    const CodeEntry &e = code_table.entry[code & 31];
    if (e.odd) {
        ++bits.odd_pieces;
        return;
    }
    bits.occupied |= bit(square);
    bits.colour[e.side] |= bit(square);
    bits.type[e.type] |= bit(square);
    ++bits.count[code & 31];
}

// The code must be the one the piece was added with, or the wrong masks and count are changed.
void remove_bits(BoardBits &bits, int32_t square, PieceCode code) {
    const CodeEntry &e = code_table.entry[code & 31];
    if (e.odd) {
        --bits.odd_pieces;
        return;
    }
    bits.occupied &= ~bit(square);
    bits.colour[e.side] &= ~bit(square);
    bits.type[e.type] &= ~bit(square);
    --bits.count[code & 31];
}

} // namespace

void put_piece(Board &board, int32_t file, int32_t rank, Piece *piece) {
    const int32_t square = square_of(file, rank);
    // The old piece goes first: both share the square's bit, so removing it later would erase the
    // newcomer's. The file and rank in the record are left to the caller.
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
    // A new piece starts without the castling right; whoever sets up the position must grant it
    // afterwards.
    Piece *piece = new Piece{code, file, rank, HAS_MOVED};
    board.pieces.push_back(piece);
    put_piece(board, file, rank, piece);
    return piece;
}

void clear_board(Board &board) {
    for (Piece *piece : board.pieces)
        delete piece;
    board.pieces.clear();
    // The squares are cleared directly because put_piece would read the code of a record already
    // freed.
    for (auto &file : board.squares)
        for (Piece *&square : file)
            square = nullptr;
    board.white_king = nullptr;
    board.black_king = nullptr;
    board.bits = BoardBits{};
}

void copy_position(const Position &from, Position &to) {
    // The target is emptied first, so the two positions must be different objects. Captured
    // records of the source are not copied.
    clear_board(to.board);
    for (int32_t file = 0; file < 8; ++file)
        for (int32_t rank = 0; rank < 8; ++rank) {
            const Piece *piece = from.board.squares[file][rank];
            if (!piece) continue;
            Piece *copy = create_piece(to.board, piece->code, file, rank);
            copy->moved = piece->moved;
            // The king pointers must lead to the new records, which belong to the target board.
            if (piece == from.board.white_king) to.board.white_king = copy;
            if (piece == from.board.black_king) to.board.black_king = copy;
        }
    to.board.chess960 = from.board.chess960;
    to.ep_file = from.ep_file;
    to.ep_rank = from.ep_rank;
    to.side_to_move = from.side_to_move;
    to.halfmove_clock = from.halfmove_clock;
    to.fullmove_number = from.fullmove_number;
}

Board::~Board() {
    clear_board(*this);
}
