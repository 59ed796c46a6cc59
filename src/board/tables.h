/*
 * Builds small constant arrays of key and value pairs that translate files, ranks and piece codes
 * to characters and back. Each pair of directions comes from one source, a letter function or the
 * piece list, so they cannot disagree. Callers read them through lookup, and nothing has to be
 * filled at run time.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/piece.h"

// Translation tables between text and numbers, fixed when the program is built.
template <typename Key, typename Value, std::size_t Size> struct TextTable {
    struct Entry {
        Key key;
        Value value;
    };
    Entry entries[Size];
};

// A key the table does not hold yields zero.
template <typename Key, typename Value, std::size_t Size>
constexpr Value lookup(const TextTable<Key, Value, Size> &table, Key key) {
    // A plain scan is enough for 8 or 12 entries. Key is deduced from both arguments, so the
    // caller must pass exactly the table's key type.
    for (const auto &entry : table.entries)
        if (entry.key == key) return entry.value;
    // For files and ranks zero is also a real index, so a miss looks the same as 'a' or '8'. For
    // piece codes zero is no piece.
    return Value{};
}

namespace table_detail {

struct PieceLetter {
    char letter;
    PieceCode code;
};

// The case of the letter carries the colour: 'Q' is 8 | 5 = 13 and 'q' is 16 | 5 = 21.
constexpr PieceLetter piece_letters[] = {
    {'P', WHITE | PAWN},   {'N', WHITE | KNIGHT}, {'B', WHITE | BISHOP}, {'R', WHITE | ROOK},
    {'Q', WHITE | QUEEN},  {'K', WHITE | KING},   {'p', BLACK | PAWN},   {'n', BLACK | KNIGHT},
    {'b', BLACK | BISHOP}, {'r', BLACK | ROOK},   {'q', BLACK | QUEEN},  {'k', BLACK | KING},
};
constexpr std::size_t PIECE_LETTERS = sizeof(piece_letters) / sizeof(piece_letters[0]);

// Files run a to h from index 0; rank index 0 is the eighth rank.
constexpr char file_letter(int32_t i) {
    return static_cast<char>('a' + i);
}
constexpr char rank_digit(int32_t i) {
    return static_cast<char>('8' - i);
}

// ToText picks which side is the key. With file_letter, index 4 gives the entry {4, 'e'} when true
// and {'e', 4} when false.
template <bool ToText, typename Key, typename Value>
constexpr TextTable<Key, Value, 8> board_lines(char (*text)(int32_t)) {
    TextTable<Key, Value, 8> table{};
    for (int32_t i = 0; i < 8; ++i) {
        if constexpr (ToText)
            table.entries[i] = {i, text(i)};
        else
            table.entries[i] = {text(i), i};
    }
    return table;
}

constexpr TextTable<PieceCode, char, PIECE_LETTERS> char_of_piece() {
    TextTable<PieceCode, char, PIECE_LETTERS> table{};
    for (std::size_t i = 0; i < PIECE_LETTERS; ++i)
        table.entries[i] = {piece_letters[i].code, piece_letters[i].letter};
    return table;
}

constexpr TextTable<char, PieceCode, PIECE_LETTERS> piece_of_char() {
    TextTable<char, PieceCode, PIECE_LETTERS> table{};
    for (std::size_t i = 0; i < PIECE_LETTERS; ++i)
        table.entries[i] = {piece_letters[i].letter, piece_letters[i].code};
    return table;
}

} // namespace table_detail

constexpr auto char_of_file =
    table_detail::board_lines<true, int32_t, char>(table_detail::file_letter);
constexpr auto file_of_char =
    table_detail::board_lines<false, char, int32_t>(table_detail::file_letter);
constexpr auto char_of_rank =
    table_detail::board_lines<true, int32_t, char>(table_detail::rank_digit);
constexpr auto rank_of_char =
    table_detail::board_lines<false, char, int32_t>(table_detail::rank_digit);
// The function of the same name sits in table_detail, which keeps it apart from this table.
constexpr auto char_of_piece = table_detail::char_of_piece();
constexpr auto piece_of_char = table_detail::piece_of_char();
