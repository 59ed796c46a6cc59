/*
 * Works out from the 64 squares what the board's masks, totals and king pointers ought to be, and
 * describes each disagreement in a line of text. One pass over the squares checks every piece
 * record it meets and builds the expected figures; tables of kept against expected values are then
 * compared. The shared position is only read, never changed. An empty text means agreement, and
 * the second function turns any other text into an abort.
 */
#include "board_check.h"

#include <cstdio>
#include <cstdlib>
#include <ios>
#include <set>
#include <sstream>

#include "board/piece.h"

// The one function that reads the board's internals directly.
std::string board_faults() {
    std::ostringstream out;
    const Board &board = position.board;
    const std::set<const Piece *> records(board.pieces.begin(), board.pieces.end());
    std::set<const Piece *> seen;
    // The masks and totals the board keeps, worked out afresh from the records.
    BoardBits expected;
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r) {
            const Piece *p = board.squares[f][r];
            if (!p) continue;
            // Rank index 0 is the board's eighth rank: f = 4, r = 7 gives "e1".
            const std::string square{char('a' + f), char('8' - r)};
            if (!records.count(p)) out << square << ": record not of this set-up\n";
            if (!seen.insert(p).second) out << square << ": record stands on two squares\n";
            if (p->file != f || p->rank != r)
                out << square << ": record says " << p->file << "," << p->rank << "\n";
            const PieceCode colour = colour_of(p->code), type = type_of(p->code);
            // Comparing with colour | type also catches stray bits that neither part accounts for.
            if (p->code != (colour | type) || (colour != WHITE && colour != BLACK) || type < PAWN ||
                type > KING)
                out << square << ": bad piece code " << p->code << "\n";
            // Such a piece has no valid slot in the colour and type arrays, so it is only counted;
            // the kept masks must leave it out too. A code with nothing but stray bits wrong still
            // goes into the masks.
            if ((colour != WHITE && colour != BLACK) || type < PAWN || type > KING) {
                ++expected.odd_pieces;
                continue;
            }
            const int32_t side = side_index(colour);
            const Bitboard b = bit(square_of(f, r));
            expected.occupied |= b;
            expected.colour[side] |= b;
            expected.type[type] |= b;
            // Signed, White minus Black, whereas the most-moves totals are kept per side.
            expected.material += colour == WHITE ? piece_worth[type] : -piece_worth[type];
            expected.most_moves[side] += most_moves[type];
        }
    const BoardBits &bits = board.bits;
    // Type slots 0 and 7 belong to no piece, so any bit there is a fault.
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
    // std::hex stays set on the stream, hence std::dec after each mask: the totals below must
    // print in decimal.
    for (const auto &m : masks)
        if (m.kept != m.found)
            out << m.name << " mask " << std::hex << m.kept << " where the records give " << m.found
                << std::dec << "\n";
    const struct {
        const char *name;
        int32_t kept, found;
    } totals[] = {{"odd pieces", bits.odd_pieces, expected.odd_pieces},
                  {"material", bits.material, expected.material},
                  {"White's most moves", bits.most_moves[0], expected.most_moves[0]},
                  {"Black's most moves", bits.most_moves[1], expected.most_moves[1]}};
    for (const auto &t : totals)
        if (t.kept != t.found)
            out << t.name << " " << t.kept << " where the records give " << t.found << "\n";
    // A king pointer may name a king taken by a hand-made move, but never a stranger.
    const struct {
        const Piece *king;
        PieceCode code;
    } kings[] = {{board.white_king, WHITE | KING}, {board.black_king, BLACK | KING}};
    // A null king pointer passes. Membership is tested first, so a pointer to an unknown record is
    // never followed.
    for (const auto &k : kings)
        if (k.king && (!records.count(k.king) || k.king->code != k.code))
            out << "king pointer to a wrong record\n";
    if (position.side_to_move != 0 && position.side_to_move != WHITE &&
        position.side_to_move != BLACK)
        out << "side to move " << position.side_to_move << "\n";
    // Only -1,-1 means no en-passant square; a half-set pair such as -1,5 goes on to the board
    // test.
    if (!(position.ep_file == -1 && position.ep_rank == -1) &&
        !on_board(position.ep_file, position.ep_rank))
        out << "en-passant square " << position.ep_file << "," << position.ep_rank << "\n";
    return out.str();
}

void require_sound_board(const char *context) {
    const std::string faults = board_faults();
    if (faults.empty()) return;
    std::fprintf(stderr, "board fault after %s:\n%s", context, faults.c_str());
    std::abort();
}
