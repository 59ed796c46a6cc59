/*
 * Turns move text into a Move built against the position, and a Move back into text, using the
 * lookup tables for each character.
 */
#include "board/move.h"

#include <cctype>

#include "board/tables.h"

std::string square_to_text(int32_t file, int32_t rank) {
    return {lookup(char_of_file, file), lookup(char_of_rank, rank)};
}

Move move_from_text(const Position &pos, const std::string &text) {
    // Short text reads as '\0', which the tables do not hold, so the missing coordinate becomes 0.
    auto at = [&text](size_t i) { return i < text.size() ? text[i] : '\0'; };
    Move move = build_move(pos, lookup(file_of_char, at(0)), lookup(rank_of_char, at(1)),
                           lookup(file_of_char, at(2)), lookup(rank_of_char, at(3)), 0);
    if (text.size() > 4) {
        // The letter gives only the type; the colour is the mover's, already set by build_move.
        // For White, 'q' gives 8 | 5 = 13.
        move.promotion = colour_of(move.promotion) | type_of(lookup(piece_of_char, text[4]));
        move.is_promotion = 1;
    }
    return move;
}

std::string move_to_text(const Move &move) {
    std::string text = square_to_text(move.from_file, move.from_rank) + "-" +
                       square_to_text(move.to_file, move.to_rank);
    if (move.is_promotion)
        text += static_cast<char>(
            std::toupper(static_cast<unsigned char>(lookup(char_of_piece, move.promotion))));
    return text;
}
