/*
 * Counts each side's moves by masks, or by playing them where that side's rules ask for it.
 */
#include "eval/mobility.h"

void count_both_sides(Position &pos, const PositionBits &pb, SideAttacks attacks[2],
                      int32_t counts[2]) {
    if (pb.usable) {
        // Both sides' attacks come before either count, because each count also reads the
        // opponent's.
        find_attacks(pb.bits, 0, attacks[0]);
        find_attacks(pb.bits, 1, attacks[1]);
    }
    for (int32_t side = 0; side < 2; ++side)
        counts[side] = pb.rules[side].kind == SideRules::PLAYED
                           ? count_played_side_moves(pos, side)
                           : count_moves_by_masks(pos, pb, side, attacks[side], &attacks[1 - side]);
}
