#pragma once

// How the legality of one side's moves is told without playing them: the
// checkers and pinned pieces of the side's king, worked out once per position.

#include "movegen/bitboard.h"

struct SideRules {
    enum Kind {
        NO_KING, // the side has no king: every move that follows the piece rules is legal
        MASKS,   // the masks below decide
        PLAYED,  // no masks (not worked out, or the king pointer does not match the
                 // board): play every move to see
    } kind = NO_KING;
    int32_t side = 0; // 0 White, 1 Black
    int32_t king_square = -1;
    Bitboard evasions = ~Bitboard{0}; // where a move of another piece must land
    Bitboard pinned = 0;
    int32_t pins = 0;
    int8_t pin_square[8] = {};
    Bitboard pin_line[8] = {}; // the pinned piece stays between its king and the pinner
    // Squares next to the king on the far side from a slider that checks it.
    Bitboard behind_king = 0;
};

// Everything a position's move generation and mobility count share.
struct PositionBits {
    bool usable = false; // false: masks cannot describe the board; play every move
    BoardBits bits;
    int32_t ep_square = -1;
    SideRules rules[2];
};

// Works out the masks for both sides of the position, or only for the side to
// move (Black's when the side is neither colour); the other side is then left
// to the played generators.
void analyse_position(const Position &pos, PositionBits &out, bool both_sides = true);

// Whether the side to move's king is attacked (Black's when the side is neither colour).
bool side_in_check(const Position &pos, const PositionBits &pb);

// The squares the piece on the square may reach by the pin and check masks alone
// (every square when it is not pinned and its king is not in check).
inline Bitboard allowed_targets(const SideRules &rules, int32_t square) {
    Bitboard allowed = rules.evasions;
    if (rules.pinned & bit(square))
        for (int32_t i = 0; i < rules.pins; ++i)
            if (rules.pin_square[i] == square) allowed &= rules.pin_line[i];
    return allowed;
}

// The squares next to the en-passant target and two ranks off it on its file:
// every pawn that could step onto the target stands there.
inline Bitboard en_passant_zone(const PositionBits &pb) {
    if (pb.ep_square < 0 || (pb.bits.occupied & bit(pb.ep_square))) return 0;
    Bitboard zone = geometry.king[pb.ep_square];
    const int32_t r = rank_of(pb.ep_square);
    if (r >= 2) zone |= bit(pb.ep_square - 2);
    if (r <= 5) zone |= bit(pb.ep_square + 2);
    return zone;
}

// Whether the side's king, standing on its square, may step to the target.
bool king_step_is_safe(const PositionBits &pb, const SideRules &rules, int32_t to);

// Whether a pawn move onto the empty en-passant target leaves its king safe:
// the piece behind the target from the mover's view leaves the board with it.
bool en_passant_is_safe(const PositionBits &pb, const SideRules &rules, int32_t from, int32_t to);

// Whether the king on the square may castle toward the rook's corner: the
// corner, king-file and in-between rules, then the king and the square it
// crosses tested with both pieces moved. The king's own check and moved flag
// are the caller's.
bool castling_is_safe(const PositionBits &pb, int32_t king_square, int32_t king_side,
                      int32_t rook_square, int32_t rook_side, int32_t king_to, int32_t rook_to);

// The squares of the rooks the king on the square may castle with on a Chess960
// board (castling.h): no square from the king's to its destination attacked as
// the board stands, nor the destination once king and rook have moved. The
// king's own check and moved flag are the caller's.
Bitboard chess960_castlings(const Position &pos, const PositionBits &pb, const Piece *king,
                            int32_t king_square, int32_t side);
