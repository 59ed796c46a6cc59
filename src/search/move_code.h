#pragma once

// A move as 16 bits, as the strong search keeps it in its table, its killers
// and its counter moves: the from square in bits 0-5, the to square in bits
// 6-11 (squares as square_of numbers them), the promotion's piece type above;
// 0 for no move.

#include <cstdint>

#include "board/move.h"

inline uint16_t encode_move(const Move &move) {
    const int32_t from = square_of(move.from_file, move.from_rank);
    const int32_t to = square_of(move.to_file, move.to_rank);
    const int32_t promotion = move.is_promotion ? type_of(move.promotion) : 0;
    return static_cast<uint16_t>(from | (to << 6) | (promotion << 12));
}

inline int32_t code_from(uint16_t code) {
    return code & 63;
}
inline int32_t code_to(uint16_t code) {
    return (code >> 6) & 63;
}
// The promotion's piece type; 0 for none.
inline PieceCode code_promotion(uint16_t code) {
    return code >> 12;
}
