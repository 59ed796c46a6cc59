/*
 * Tests repetition first, then the fifty-move count, then the lack of legal moves, so a mate
 * reached with fifty_count at 100 is reported as fifty moves.
 */
#include "support/game_end.h"

#include "movegen/attack.h"

std::optional<std::string> game_end(MoveStore &store, Position &position,
                                    const GameHistory &history, std::map<uint64_t, int32_t> &seen,
                                    const std::string &played) {
    // Counts this visit before testing, so the third one returns.
    if (++seen[position_key(position)] >= 3) return "repetition after" + played;
    if (history.fifty_count >= 100) return "fifty moves after" + played;
    if (generate_legal_moves(store, position, nullptr).empty())
        return in_check(position.board, position.side_to_move) ? "mate"
                                                               : "stalemate after" + played;
    return std::nullopt;
}
