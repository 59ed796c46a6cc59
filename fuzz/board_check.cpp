#include "board_check.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "board/piece.h"

// The one function that reads the board's internals directly.
std::string board_faults() {
    std::ostringstream out;
    const Board &board = position.board;
    const std::set<const Piece *> records(board.pieces.begin(), board.pieces.end());
    std::set<const Piece *> seen;
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r) {
            const Piece *p = board.squares[f][r];
            if (!p) continue;
            const std::string square{char('a' + f), char('8' - r)};
            if (!records.count(p)) out << square << ": record not of this set-up\n";
            if (!seen.insert(p).second) out << square << ": record stands on two squares\n";
            if (p->file != f || p->rank != r)
                out << square << ": record says " << p->file << "," << p->rank << "\n";
            const PieceCode colour = colour_of(p->code), type = type_of(p->code);
            if (p->code != (colour | type) || (colour != WHITE && colour != BLACK) || type < PAWN ||
                type > KING)
                out << square << ": bad piece code " << p->code << "\n";
        }
    // A king pointer may name a king taken by a hand-made move, but never a stranger.
    const struct {
        const Piece *king;
        PieceCode code;
    } kings[] = {{board.white_king, WHITE | KING}, {board.black_king, BLACK | KING}};
    for (const auto &k : kings)
        if (k.king && (!records.count(k.king) || k.king->code != k.code))
            out << "king pointer to a wrong record\n";
    if (position.side_to_move != 0 && position.side_to_move != WHITE &&
        position.side_to_move != BLACK)
        out << "side to move " << position.side_to_move << "\n";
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
