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
    int32_t prev_ep_file;
    int32_t prev_ep_rank;
    PieceCode promotion;
};

// Fills a move against the position; the from-square holds the mover.
// Only the type bits of the promotion argument count (0: no promotion).
Move build_move(const Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                int32_t to_rank, PieceCode promotion);

std::string square_to_text(int32_t file, int32_t rank);

// Reads "e2e4" or "e7e8q" leniently: unknown characters count as file a or rank 8.
Move move_from_text(const Position &pos, const std::string &text);

// Writes "e2-e4", or "e7-e8Q" for a promotion.
std::string move_to_text(const Move &move);
