#pragma once

#include <cstdint>
#include <string>

#include "board/piece.h"

// One move with everything needed to take it back. Move{} is all zeros; the
// fields carry no initialisers of their own, so that large tables of moves cost
// nothing until they are used.
struct Move {
    int32_t from_file;
    int32_t from_rank;
    int32_t to_file;
    int32_t to_rank;
    Piece *captured;
    uint8_t prev_moved;
    uint8_t is_promotion;
    uint8_t is_en_passant;
    // A Chess960 castling: the to-square is the rook's, and nothing is captured.
    uint8_t is_castling;
    int32_t prev_ep_file;
    int32_t prev_ep_rank;
    PieceCode promotion;
};

// Given as the promotion, makes build_move build a Chess960 castling: the king
// from the from-square with the rook on the to-square. No promotion has this value.
constexpr PieceCode CASTLING_MARK = KING;

// Fills a move against the position; the from-square holds the mover.
// Only the type bits of the promotion argument count (0: no promotion), apart
// from CASTLING_MARK.
// Inline: the generators call it for every move they list.
inline Move build_move(const Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                       int32_t to_rank, PieceCode promotion) {
    const Board &board = pos.board;
    const Piece *mover = board.squares[from_file][from_rank];
    const PieceCode mover_colour = mover ? colour_of(mover->code) : 0;

    Move move{};
    move.from_file = from_file;
    move.from_rank = from_rank;
    move.to_file = to_file;
    move.to_rank = to_rank;
    move.captured = board.squares[to_file][to_rank];
    move.prev_moved = mover ? mover->moved : 0;
    // En passant only onto an empty target square.
    move.is_en_passant = mover && type_of(mover->code) == PAWN && to_file == pos.ep_file &&
                         to_rank == pos.ep_rank && move.captured == nullptr;
    if (promotion == CASTLING_MARK) {
        move.captured = nullptr;
        move.is_castling = 1;
        promotion = 0;
    }
    move.promotion = mover_colour | type_of(promotion);
    move.is_promotion = promotion != 0;
    move.prev_ep_file = pos.ep_file;
    move.prev_ep_rank = pos.ep_rank;
    if (move.is_en_passant) {
        // The pawn taken stands beside the target, on the mover's side of it.
        int32_t rank = pos.ep_rank + (mover_colour == WHITE ? 1 : -1);
        move.captured = on_board(pos.ep_file, rank) ? board.squares[pos.ep_file][rank] : nullptr;
    }
    return move;
}

std::string square_to_text(int32_t file, int32_t rank);

// Reads "e2e4" or "e7e8q" leniently: unknown characters count as file a or rank 8.
Move move_from_text(const Position &pos, const std::string &text);

// Writes "e2-e4", or "e7-e8Q" for a promotion.
std::string move_to_text(const Move &move);
