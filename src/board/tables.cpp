/*
 * Holds six maps between characters and board numbers, which stay empty until init_tables fills
 * them. Both piece maps come from one list, so the two directions agree; running the function
 * again writes the same entries.
 */
#include "board/tables.h"

std::map<int32_t, char> char_of_file;
std::map<char, int32_t> file_of_char;
std::map<int32_t, char> char_of_rank;
std::map<char, int32_t> rank_of_char;
std::map<PieceCode, char> char_of_piece;
std::map<char, PieceCode> piece_of_char;

namespace {

struct PieceEntry {
    char letter;
    PieceCode code;
};

const PieceEntry piece_entries[] = {
    {'P', WHITE | PAWN},   {'N', WHITE | KNIGHT}, {'B', WHITE | BISHOP}, {'R', WHITE | ROOK},
    {'Q', WHITE | QUEEN},  {'K', WHITE | KING},   {'p', BLACK | PAWN},   {'n', BLACK | KNIGHT},
    {'b', BLACK | BISHOP}, {'r', BLACK | ROOK},   {'q', BLACK | QUEEN},  {'k', BLACK | KING},
};

} // namespace

void init_tables() {
    for (const PieceEntry &e : piece_entries)
        piece_of_char[e.letter] = e.code;
    for (const PieceEntry &e : piece_entries)
        char_of_piece[e.code] = e.letter;
    for (int32_t i = 0; i < 8; ++i)
        char_of_file[i] = static_cast<char>('a' + i);
    // Rank digits run against the index: index 0 is '8' and index 6 is '2'.
    for (int32_t i = 0; i < 8; ++i)
        char_of_rank[i] = static_cast<char>('8' - i);
    for (int32_t i = 0; i < 8; ++i)
        file_of_char[static_cast<char>('a' + i)] = i;
    for (int32_t i = 0; i < 8; ++i)
        rank_of_char[static_cast<char>('8' - i)] = i;
}
