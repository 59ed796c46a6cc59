#include "eval/evaluate.h"

#include "movegen/mobility.h"
#include "movegen/plain.h"

namespace {

// No piece of the type can have more legal moves: a queen in the centre of an
// empty board, a king with both castlings, a pawn taking both ways onto the last
// rank as well as advancing, each move as four promotions.
constexpr int32_t most_moves[8] = {0, 12, 8, 13, 14, 27, 10, 0};

} // namespace

bool material_reaches(const Position &pos, int32_t bound) {
    const BoardBits &bits = pos.board.bits;
    if (bits.odd_pieces != 0 || (pos.side_to_move != WHITE && pos.side_to_move != BLACK))
        return false;
    const int32_t side = side_index(pos.side_to_move);
    const int32_t own_material = side == 0 ? bits.material : -bits.material;
    if (own_material < bound) return false;
    int32_t most = 0;
    for (PieceCode type = PAWN; type <= KING; ++type)
        most += most_moves[type] * popcount(bits.type[type] & bits.colour[1 - side]);
    return own_material - most >= bound;
}

Evaluation evaluate(const Position &pos, const PositionBits &pb, SideAttacks attacks[2]) {
    if (!pb.usable) {
        const int32_t side = pos.side_to_move == WHITE ? 0 : 1;
        const int32_t moves =
            pos.side_to_move == WHITE || pos.side_to_move == BLACK ? plain_side_moves(side) : 0;
        return {plain_evaluate(), moves};
    }
    int32_t counts[2];
    count_both_sides(pos, pb, attacks, counts);
    const int32_t white = counts[0], black = counts[1];
    const int32_t score = pb.bits.material + white - black;
    const int32_t moves = pos.side_to_move == WHITE ? white : pos.side_to_move == BLACK ? black : 0;
    return {pos.side_to_move == BLACK ? -score : score, moves};
}

int32_t evaluate() {
    PositionBits pb;
    analyse_position(position, pb);
    SideAttacks attacks[2];
    return evaluate(position, pb, attacks).score;
}
