#include "board/move.h"

#include <cctype>

#include "board/tables.h"

Move build_move(const Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                int32_t to_rank, PieceCode promotion) {
    const Board &board = pos.board;
    const Piece *mover = board.squares[from_file][from_rank];
    const PieceCode mover_colour = mover ? colour_of(mover->code) : 0;

    Move move{};
    move.from_file = from_file;
    move.from_rank = from_rank;
    move.to_file = to_file;
    move.to_rank = to_rank;
    move.captured = board.squares[to_file][to_rank];
    move.prev_moved = mover ? mover->moved : 0;
    // En passant only onto an empty target square.
    move.is_en_passant = mover && type_of(mover->code) == PAWN && to_file == pos.ep_file &&
                         to_rank == pos.ep_rank && move.captured == nullptr;
    move.promotion = mover_colour | type_of(promotion);
    move.is_promotion = promotion != 0;
    move.prev_ep_file = pos.ep_file;
    move.prev_ep_rank = pos.ep_rank;
    if (move.is_en_passant) {
        // The pawn taken stands beside the target, on the mover's side of it.
        int32_t rank = pos.ep_rank + (mover_colour == WHITE ? 1 : -1);
        move.captured = on_board(pos.ep_file, rank) ? board.squares[pos.ep_file][rank] : nullptr;
    }
    return move;
}

std::string square_to_text(int32_t file, int32_t rank) {
    return {lookup(char_of_file, file), lookup(char_of_rank, rank)};
}

Move move_from_text(const Position &pos, const std::string &text) {
    auto at = [&text](size_t i) { return i < text.size() ? text[i] : '\0'; };
    Move move = build_move(pos, lookup(file_of_char, at(0)), lookup(rank_of_char, at(1)),
                           lookup(file_of_char, at(2)), lookup(rank_of_char, at(3)), 0);
    if (text.size() > 4) {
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
