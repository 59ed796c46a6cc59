#pragma once

// The hand-set evaluation, which the strong search uses only where a side has
// nothing but its king (its network scores every other board): material and
// piece-square values tapered from the middlegame to the endgame, mobility,
// pawn structure, king safety, the bishop pair, rooks on open files, and what
// it takes to mate a lone king. Scores are in centipawns. Only for boards with
// one king of each colour, White or Black to move, and no odd pieces.

#include <cstdint>

#include "board/piece.h"

// Every weight of the evaluation, in centipawns unless said otherwise. Arrays of
// 8 are indexed by piece type; `advance` counts ranks from the side's own first
// rank (a pawn at home has advance 1).
struct EvalParams {
    int32_t value_mg[8], value_eg[8];
    // By piece type, from White's point of view, the eighth rank first, files a to h.
    int32_t pst_mg[8][64], pst_eg[8][64];
    int32_t passed_mg[8], passed_eg[8];     // by advance
    int32_t passed_free_mg, passed_free_eg; // times advance, when the way ahead is empty
    int32_t passed_king_race;               // times advance and the kings' distance gap
    int32_t unstoppable;                    // a passer the lone king cannot catch
    int32_t isolated_mg, isolated_eg;
    int32_t doubled_mg, doubled_eg;
    int32_t rook_open_mg, rook_open_eg, rook_half_open_mg, rook_half_open_eg;
    int32_t mobility_mg[8], mobility_eg[8]; // per safe square reached past mobility_mid
    int32_t mobility_mid[8];                // not tuned: the typical count
    int32_t king_attack_weight[8];          // per attacked square next to the enemy king
    int32_t king_attack_cap;
    int32_t bishop_pair_mg, bishop_pair_eg;
    int32_t shelter_mg;                          // per own pawn in front of the king, at most 3
    int32_t king_open_file, king_half_open_file; // no own pawn on a file next to the king
    int32_t tempo;
    int32_t connected_mg[8], connected_eg[8]; // by advance: guarded, or a pawn beside it
    int32_t outpost_mg[8], outpost_eg[8];     // by piece type: a minor no pawn can drive off
    int32_t rook_seventh_mg, rook_seventh_eg; // with enemy pawns there or the king behind
    int32_t safe_check[8]; // king attack units, by piece type, for a check on an unguarded square
    int32_t hanging_mg, hanging_eg; // per man attacked and not defended
};

extern const EvalParams strong_eval_params;

// The score from the side to move's point of view.
int32_t strong_evaluate(const Position &pos);
