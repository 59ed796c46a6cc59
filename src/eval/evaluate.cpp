/*
 * Scores a position as material plus mobility, first from White's side and then turned to the side
 * to move. When the masks are usable, the counts come from count_both_sides; otherwise each
 * piece's moves are played out on the board. material_reaches answers from material alone, before
 * any moves are counted.
 */
#include "eval/evaluate.h"

#include "eval/mobility.h"
#include "eval/piece_values.h"
#include "movegen/played_steps.h"

namespace {

// Every piece's generator played on a board that the masks cannot describe.
Evaluation played_evaluation(Position &pos) {
    int32_t material = 0, moves = 0;
    for (int32_t file = 0; file < 8; ++file)
        for (int32_t rank = 0; rank < 8; ++rank) {
            const Piece *piece = pos.board.squares[file][rank];
            if (!piece) continue;
            const int32_t mobility = count_played_moves(pos, piece);
            // Only mobility of the side to move enters `moves`, while the score takes both sides'
            // with opposite signs.
            material += signed_worth(piece->code);
            material += colour_of(piece->code) == WHITE ? mobility : -mobility;
            if (colour_of(piece->code) == pos.side_to_move) moves += mobility;
        }
    return {pos.side_to_move == BLACK ? -material : material, moves};
}

} // namespace

bool material_reaches(const Position &pos, int32_t bound) {
    const BoardBits &bits = pos.board.bits;
    if (bits.odd_pieces != 0 || (pos.side_to_move != WHITE && pos.side_to_move != BLACK))
        return false;
    const int32_t side = side_index(pos.side_to_move);
    const int32_t own_material = side == 0 ? material(bits) : -material(bits);
    // Own mobility can only add to the score, so it is left out. With 3000 of material and at most
    // 100 enemy moves, bounds up to 2900 are sure to be reached.
    return own_material - most_side_moves(bits, 1 - side) >= bound;
}

Evaluation evaluate(Position &pos, const PositionBits &pb, SideAttacks attacks[2]) {
    if (!pb.usable) return played_evaluation(pos);
    int32_t counts[2];
    count_both_sides(pos, pb, attacks, counts);
    const int32_t white = counts[0], black = counts[1];
    const int32_t score = material(pb.bits) + white - black;
    const int32_t moves = pos.side_to_move == WHITE ? white : pos.side_to_move == BLACK ? black : 0;
    return {pos.side_to_move == BLACK ? -score : score, moves};
}

int32_t evaluate(Position &pos) {
    PositionBits pb;
    analyse_position(pos, pb);
    SideAttacks attacks[2];
    return evaluate(pos, pb, attacks).score;
}
