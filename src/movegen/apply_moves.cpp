/*
 * Plays a list of moves given as text on a position. Each word is read against the current
 * position and matched with a freshly generated legal move, and it is that generated move, not the
 * parsed one, that is recorded and made. Moves played before a failing word stay played.
 */
#include "movegen/apply_moves.h"

#include "board/make_move.h"
#include "board/text_stream.h"
#include "board/zobrist.h"
#include "movegen/move_list.h"

namespace {

// Promotions are compared by piece type alone, so the colour in the promotion code does not
// matter.
bool names_same_move(const Move &a, const Move &b) {
    return a.from_file == b.from_file && a.from_rank == b.from_rank && a.to_file == b.to_file &&
           a.to_rank == b.to_rank && (a.is_promotion != 0) == (b.is_promotion != 0) &&
           (!a.is_promotion || type_of(a.promotion) == type_of(b.promotion));
}

} // namespace

int32_t apply_move_text(MoveStore &store, Position &pos, const std::string &text,
                        GameHistory *history) {
    TextStream in(text);
    std::string word;
    int32_t played = 0;
    while (in.read_word(word)) {
        const Move wanted = move_from_text(pos, word);
        MoveList legal = generate_legal_moves(store, pos, nullptr);
        const Move *found = nullptr;
        for (const Move &move : legal)
            if (names_same_move(move, wanted)) {
                found = &move;
                break;
            }
        if (!found) break;
        // The history must be given the position as it stands before the move, so this comes ahead
        // of make_move.
        if (history) history->record(pos, *found);
        make_move(pos, *found);
        pos.fullmove_number = wrapping_add(pos.fullmove_number, 1);
        ++played;
    }
    return played;
}
