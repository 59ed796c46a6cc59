#pragma once

// The plain move generation, the yardstick the tests and fuzz targets hold the
// fast one to; the engine itself never links it:
// every candidate move is made, the own king tested and the move taken back,
// lists are joined piece by piece, and the evaluation runs every piece's
// generator. All of it works on the position given and leaves it as it was.
//
// The fast counterparts, which must give the very same answers:
//   plain_legal_moves  - generate_legal_moves (movegen/move_list.h)
//   plain_piece_moves  - generate_piece_moves (movegen/move_list.h)
//   plain_side_moves   - count_side_moves (movegen/move_count.h)
//   plain_evaluate     - evaluate (eval/evaluate.h)
//   plain_perft        - perft (movegen/perft.h)

#include <cstdint>
#include <vector>

#include "board/move.h"

std::vector<Move> plain_legal_moves(Position &pos, const Move *preferred);
std::vector<Move> plain_piece_moves(Position &pos, const Piece *piece);
// side: 0 White, 1 Black.
int32_t plain_side_moves(Position &pos, int32_t side);
int32_t plain_evaluate(Position &pos);
uint64_t plain_perft(Position &pos, int32_t depth);
