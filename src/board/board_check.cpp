/*
 * Works out the occupancy masks and piece counts a second time from the 8x8 array of piece
 * pointers, then compares them with the ones the board keeps up to date. Each disagreement becomes
 * one line of text, so an empty string is the verdict for a consistent board. The walk over the
 * squares comes first because the later comparisons need its totals; the king pointers, side to
 * move and en-passant square are tested last. The aborting wrapper turns a non-empty report into a
 * crash that carries the text.
 */
#include "board/board_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Rank index 0 is the eighth rank, so (4, 7) gives "e1".
std::string square_name(int32_t file, int32_t rank) {
    return {char('a' + file), char('8' - rank)};
}

// Takes the lowest four bits first and puts each digit in front, so 0x1c yields "c" and then "1c".
// The do-while lets an empty mask print as "0".
std::string hex(Bitboard bits) {
    std::string text;
    do {
        text.insert(text.begin(), "0123456789abcdef"[bits & 15]);
        bits >>= 4;
    } while (bits);
    return text;
}

} // namespace

// Cheap while the board is sound (no allocation, no sets), as debug builds run
// it after every make and unmake.
std::string board_faults(const Position &pos) {
    std::string out;
    const Board &board = pos.board;
    // Compares addresses only, so it can be asked about a pointer before anything behind it is
    // read.
    const auto of_this_set_up = [&board](const Piece *p) {
        return std::find(board.pieces.begin(), board.pieces.end(), p) != board.pieces.end();
    };
    // The masks and totals the board keeps, worked out afresh from the records.
    BoardBits expected;
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r) {
            const Piece *p = board.squares[f][r];
            if (!p) continue;
            if (!of_this_set_up(p)) out += square_name(f, r) + ": record not of this set-up\n";
            // A record standing on two squares names at most one of them.
            if (p->file != f || p->rank != r) {
                out += square_name(f, r) + ": record says " + std::to_string(p->file) + "," +
                       std::to_string(p->rank);
                // The record's own coordinates may be out of range here, so they are tested before
                // they index the array.
                if (on_board(p->file, p->rank) && board.squares[p->file][p->rank] == p)
                    out += ", where it stands too";
                out += "\n";
            }
            const PieceCode colour = colour_of(p->code), type = type_of(p->code);
            const bool odd = (colour != WHITE && colour != BLACK) || type < PAWN || type > KING;
            // The code must be exactly its colour and type combined: stray bits are reported even
            // when both parts are valid.
            if (p->code != (colour | type) || odd)
                out += square_name(f, r) + ": bad piece code " + std::to_string(p->code) + "\n";
            // An odd piece belongs to no mask, not even the occupied one; it is only counted.
            // Leaving here also keeps its colour and type from being used as indices below.
            if (odd) {
                ++expected.odd_pieces;
                continue;
            }
            const int32_t side = side_index(colour);
            const Bitboard b = bit(square_of(f, r));
            expected.occupied |= b;
            expected.colour[side] |= b;
            expected.type[type] |= b;
            ++expected.count[colour | type];
        }
    const BoardBits &bits = board.bits;
    // Types 0 and 7 stand for no piece, so their masks are expected to stay zero.
    const struct {
        const char *name;
        Bitboard kept, found;
    } masks[] = {{"occupied", bits.occupied, expected.occupied},
                 {"White", bits.colour[0], expected.colour[0]},
                 {"Black", bits.colour[1], expected.colour[1]},
                 {"no type", bits.type[0], 0},
                 {"pawn", bits.type[PAWN], expected.type[PAWN]},
                 {"knight", bits.type[KNIGHT], expected.type[KNIGHT]},
                 {"bishop", bits.type[BISHOP], expected.type[BISHOP]},
                 {"rook", bits.type[ROOK], expected.type[ROOK]},
                 {"queen", bits.type[QUEEN], expected.type[QUEEN]},
                 {"king", bits.type[KING], expected.type[KING]},
                 {"type 7", bits.type[7], 0}};
    for (const auto &m : masks)
        if (m.kept != m.found)
            out += std::string(m.name) + " mask " + hex(m.kept) + " where the records give " +
                   hex(m.found) + "\n";
    auto compare_total = [&out](const std::string &name, int32_t kept, int32_t found) {
        if (kept != found)
            out += name + " " + std::to_string(kept) + " where the records give " +
                   std::to_string(found) + "\n";
    };
    compare_total("odd pieces", bits.odd_pieces, expected.odd_pieces);
    const char *const sides[2] = {"White's ", "Black's "};
    const char *const types[8] = {"",      "pawns",  "knights", "bishops",
                                  "rooks", "queens", "kings",   ""};
    for (int32_t side = 0; side < 2; ++side)
        for (PieceCode type = PAWN; type <= KING; ++type)
            compare_total(std::string(sides[side]) + types[type],
                          bits.count[(side == 0 ? WHITE : BLACK) | type],
                          expected.count[(side == 0 ? WHITE : BLACK) | type]);
    // A king pointer may name a king taken by a hand-made move, but never a stranger.
    const struct {
        const Piece *king;
        PieceCode code;
    } kings[] = {{board.white_king, WHITE | KING}, {board.black_king, BLACK | KING}};
    // The membership test must come first: the code is read only from a record known to be in the
    // set-up. A null pointer is accepted, as a board may lack a king.
    for (const auto &k : kings)
        if (k.king && (!of_this_set_up(k.king) || k.king->code != k.code))
            out += "king pointer to a wrong record\n";
    // Zero is accepted beside the two colours.
    if (pos.side_to_move != 0 && pos.side_to_move != WHITE && pos.side_to_move != BLACK)
        out += "side to move " + std::to_string(pos.side_to_move) + "\n";
    // No en-passant square is written as -1 in both fields; a single -1, such as (-1, 5), is a
    // fault.
    if (!(pos.ep_file == -1 && pos.ep_rank == -1) && !on_board(pos.ep_file, pos.ep_rank))
        out += "en-passant square " + std::to_string(pos.ep_file) + "," +
               std::to_string(pos.ep_rank) + "\n";
    return out;
}

void require_sound_board(const Position &pos, const char *context) {
    const std::string faults = board_faults(pos);
    if (faults.empty()) return;
    std::fprintf(stderr, "board fault after %s:\n%s", context, faults.c_str());
    std::abort();
}
