#include "board/tables.h"

std::map<int32_t, char> char_of_file;
std::map<char, int32_t> file_of_char;
std::map<int32_t, char> char_of_rank;
std::map<char, int32_t> rank_of_char;
std::map<PieceCode, char> char_of_piece;
std::map<char, PieceCode> piece_of_char;
std::map<PieceCode, int32_t> piece_value;

namespace {

struct PieceEntry {
    char letter;
    PieceCode code;
    int32_t value;
};

const PieceEntry piece_entries[] = {
    {'P', WHITE | PAWN, 1000},  {'N', WHITE | KNIGHT, 3000},  {'B', WHITE | BISHOP, 3000},
    {'R', WHITE | ROOK, 5000},  {'Q', WHITE | QUEEN, 9000},   {'K', WHITE | KING, 0},
    {'p', BLACK | PAWN, -1000}, {'n', BLACK | KNIGHT, -3000}, {'b', BLACK | BISHOP, -3000},
    {'r', BLACK | ROOK, -5000}, {'q', BLACK | QUEEN, -9000},  {'k', BLACK | KING, 0},
};

} // namespace

void init_tables() {
    for (const PieceEntry &e : piece_entries)
        piece_of_char[e.letter] = e.code;
    for (const PieceEntry &e : piece_entries)
        char_of_piece[e.code] = e.letter;
    for (int32_t i = 0; i < 8; ++i)
        char_of_file[i] = static_cast<char>('a' + i);
    for (int32_t i = 0; i < 8; ++i)
        char_of_rank[i] = static_cast<char>('8' - i);
    for (int32_t i = 0; i < 8; ++i)
        file_of_char[static_cast<char>('a' + i)] = i;
    for (int32_t i = 0; i < 8; ++i)
        rank_of_char[static_cast<char>('8' - i)] = i;
    for (const PieceEntry &e : piece_entries)
        piece_value[e.code] = e.value;
}
