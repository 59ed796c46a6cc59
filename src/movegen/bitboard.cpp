/*
 * Builds, during static initialisation, the attack geometry and the slider lookup tables that the
 * inline functions of the header read. The geometry comes first, by stepping from each square; the
 * slider tables are then filled by walking its rays once for each possible set of blockers, so
 * that a later query costs one multiplication and one load. The order of the two definitions at
 * the end matters: variables of one source file are initialised from top to bottom, and the second
 * reads the first.
 */
#include "movegen/bitboard.h"

#include <cstddef>

namespace {

// An off-board step must give the empty set here: file 3, rank 8 would otherwise be numbered 32,
// which is file 4, rank 0.
Bitboard square_if_on_board(int32_t file, int32_t rank) {
    return on_board(file, rank) ? bit(square_of(file, rank)) : 0;
}

Geometry make_geometry() {
    Geometry g{};
    for (int32_t square = 0; square < 64; ++square) {
        const int32_t f = file_of(square), r = rank_of(square);
        for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
            const Step s = line_steps[d];
            // A king step is the first step of each line direction, so the king needs no step list
            // of its own.
            g.king[square] |= square_if_on_board(f + s.file, r + s.rank);
            Bitboard &lines = d < 4 ? g.straight[square] : g.diagonal[square];
            // Starts at 1, so a square is never part of its own rays.
            for (int32_t n = 1; on_board(f + n * s.file, r + n * s.rank); ++n)
                g.ray[d][square] |= bit(square_of(f + n * s.file, r + n * s.rank));
            lines |= g.ray[d][square];
        }
        for (Step s : knight_steps)
            g.knight[square] |= square_if_on_board(f + s.file, r + s.rank);
        // White pawns capture toward lower rank indices, Black pawns toward higher ones.
        g.pawn_attacks[0][square] =
            square_if_on_board(f - 1, r - 1) | square_if_on_board(f + 1, r - 1);
        // The index is the pawn's colour: a Black pawn on file 4, rank 1 (square 33) attacks
        // squares 26 and 42. On an edge file one of the two terms is 0.
        g.pawn_attacks[1][square] =
            square_if_on_board(f - 1, r + 1) | square_if_on_board(f + 1, r + 1);
    }
    for (int32_t from = 0; from < 64; ++from)
        for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
            // Holds the squares already walked. From square 0 along rising files the walk meets 8,
            // 16, 24, so between[0][24] becomes {8, 16}. Neighbours get an empty set, and pairs on
            // no common line keep the 0 they started with.
            Bitboard passed = 0;
            for (Bitboard ray = g.ray[d][from]; ray;) {
                // The nearest square has the lowest number only where the direction's step is
                // positive: (1, -1) moves by +7, (-1, 1) by -7.
                const int32_t to = walks_upward(d) ? lowest_square(ray) : highest_square(ray);
                ray ^= bit(to);
                g.between[from][to] = passed;
                passed |= bit(to);
            }
        }
    return g;
}

// What a slider reaches from the square along the directions, found by walking
// each ray: what the tables are filled with.
Bitboard walked_attacks(const Geometry &g, int32_t square, int32_t first, Bitboard occupied) {
    Bitboard attacks = 0;
    for (int32_t d = first; d < first + 4; ++d)
        for (Bitboard ray = g.ray[d][square]; ray;) {
            const int32_t to = walks_upward(d) ? lowest_square(ray) : highest_square(ray);
            ray ^= bit(to);
            // Added before the test, so the first occupied square counts as reached whatever its
            // colour; callers remove their own pieces.
            attacks |= bit(to);
            if (occupied & bit(to)) break;
        }
    return attacks;
}

// The squares whose occupancy changes what the slider reaches: its rays, less
// the last square of each, which stops nothing beyond it.
Bitboard blocker_mask(const Geometry &g, int32_t square, int32_t first) {
    Bitboard mask = 0;
    // A ray is empty when the square lies on that edge, and must be skipped because the bit
    // searches have no defined result for 0.
    for (int32_t d = first; d < first + 4; ++d)
        if (const Bitboard ray = g.ray[d][square])
            mask |= ray ^ bit(walks_upward(d) ? highest_square(ray) : lowest_square(ray));
    return mask;
}

// For each square, a factor that sends every occupancy of the mask to a slot
// that holds its own attack set (occupancies that share a slot reach the same
// squares). Found by trying random numbers with few bits set; the tests check
// every occupancy of every square against a walk along the rays.
constexpr Bitboard straight_factors[64] = {
    0x0080001020804000u, 0x0140011000200040u, 0x2080081000200081u, 0x0480100080842801u,
    0x0080080080040002u, 0x0100020400080100u, 0x5280220031000080u, 0x0200008203284D04u,
    0x0048800040068021u, 0x0002400040201000u, 0x0086801000A00080u, 0x1000808008001000u,
    0x0240800402800801u, 0x0100800200040080u, 0x004A000200048108u, 0x2002000100805402u,
    0x42A0208000804000u, 0x2A00404000201001u, 0x0040410020010812u, 0x2010808010000801u,
    0x1010818004002800u, 0x0002008004000280u, 0x8000040082011008u, 0x2A001A0001054384u,
    0x8404400380022090u, 0xE0100040C0112000u, 0x0110088080102000u, 0x2408080080801000u,
    0x0000108500080100u, 0x0002000200041008u, 0x0000820400010890u, 0x0000004200010084u,
    0x0000400082800023u, 0x001000E003400240u, 0x1002001042002081u, 0x0088100080800801u,
    0x0428010881801400u, 0x0082000400800280u, 0x009A000100404080u, 0x0410006C02000091u,
    0x808000412000C000u, 0x0040008420028040u, 0x0400208600460010u, 0x4340080010008080u,
    0x0A21000802110004u, 0x0094040002008080u, 0x0012006881020004u, 0x2101000040810002u,
    0xC00100800C412900u, 0x0000400021009300u, 0x6020050020441100u, 0x4012080090008380u,
    0x0112040008028080u, 0x4022001008040200u, 0x2808480201900400u, 0x0000210040940200u,
    0x0000800102146041u, 0x08410030844202A2u, 0x0840200041002AD3u, 0x045101A030006409u,
    0x100200082090540Eu, 0x0226000130046842u, 0x0008008841021004u, 0x4200064021041482u,
};
// Like the straight factors, these fit only this square numbering, these masks and a shift taken
// from the mask's size; a change to any of them calls for new factors.
constexpr Bitboard diagonal_factors[64] = {
    0xBE2029450A048200u, 0x14481000C0810200u, 0x0822008902000005u, 0x0011041084142008u,
    0x822C0520080C0024u, 0x2000901008000202u, 0x1044088210121008u, 0x0080240400984800u,
    0x0094041002084100u, 0x0020028829040180u, 0x048610810E102008u, 0x800004104A020106u,
    0x20100E06100000C2u, 0x8000409004200020u, 0x9021020802821020u, 0x02000500909C2012u,
    0xC008084420080A04u, 0x0002800424040400u, 0x190810040044000Cu, 0x000411A201220000u,
    0x0104006A11200025u, 0x1482422200422000u, 0x0889000841101052u, 0xD000458A01108810u,
    0x0028C24034240800u, 0x0010090882980101u, 0x0000280450008020u, 0x0411080224004010u,
    0x2010840100802000u, 0x000A060040889000u, 0xC492040008411880u, 0x42484204208A0100u,
    0x8001484000081008u, 0x10C1086004028424u, 0x00C1402080300501u, 0x8000020080080080u,
    0x0050120020220082u, 0x2860440100102082u, 0x91A1010900020808u, 0x02080A8380842202u,
    0x8002020240502080u, 0x0016013002002800u, 0x0002101088001001u, 0x8020014208008080u,
    0x0A8140A810410200u, 0x0008010800200200u, 0x000210A400863108u, 0x0002080208800030u,
    0x8000820820850081u, 0x5220440084101000u, 0x0037010051100208u, 0x0000040020880280u,
    0x4100000420820002u, 0x08101020090D0C00u, 0x0021A40908010C0Au, 0xA210501480819002u,
    0x0805028750023000u, 0x006C020052021020u, 0x0080012894008802u, 0xC000943101048800u,
    0x0800084024A50400u, 0x02A2080421040102u, 0x0460410801010200u, 0x8108600404003020u,
};

// Fills the square's slots from the next free one on, and says where it looks.
Bitboard *fill_lookup(const Geometry &g, int32_t square, int32_t first, Bitboard factor,
                      Bitboard *slots, SliderLookup &lookup) {
    const Bitboard mask = blocker_mask(g, square, first);
    // Leaves as many index bits as the mask has squares. A rook on square 0 has 6 + 6 of them:
    // shift 52 and 4096 slots. The smallest mask, a bishop's on some edge squares, has 5, so the
    // shift stays below 64.
    const int32_t shift = 64 - popcount(mask);
    lookup = {mask, factor, slots, shift};
    Bitboard subset = 0;
    do {
        // The product wraps at 64 bits on purpose; only its top bits form the index.
        slots[(subset * factor) >> shift] = walked_attacks(g, square, first, subset);
        // Steps to the next larger subset of the mask and back to 0 after the full mask. For mask
        // 101 the order is 000, 001, 100, 101; the do loop is needed because the empty subset
        // comes first.
        subset = (subset - mask) & mask;
    } while (subset);
    return slots + (size_t{1} << (64 - shift));
}

SliderTables make_slider_tables(const Geometry &g) {
    SliderTables t{};
    // The exact sum of all block sizes, needed before filling because the lookups keep raw
    // pointers into the vector: growing it later would leave them dangling.
    size_t total = 0;
    for (int32_t square = 0; square < 64; ++square)
        total += (size_t{1} << popcount(blocker_mask(g, square, 0))) +
                 (size_t{1} << popcount(blocker_mask(g, square, FIRST_DIAGONAL)));
    t.slots.resize(total);
    Bitboard *next = t.slots.data();
    for (int32_t square = 0; square < 64; ++square) {
        next = fill_lookup(g, square, 0, straight_factors[square], next, t.straight[square]);
        next = fill_lookup(g, square, FIRST_DIAGONAL, diagonal_factors[square], next,
                           t.diagonal[square]);
    }
    // Returned by move or built in place, either of which keeps the vector's buffer and so the
    // pointers into it. A copy of the tables would still point into the original's slots.
    return t;
}

} // namespace

const Geometry geometry = make_geometry();
const SliderTables slider_tables = make_slider_tables(geometry);
