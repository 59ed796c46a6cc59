#pragma once

// The order in which the strong search tries a node's moves: the table's move,
// captures that win or trade material (by victim, attacker and capture
// history), the queen promotion, killers and the counter move, the other quiet
// moves by their history and by whether they take a man out of a lesser man's
// reach or into it, captures that lose material, and underpromotions.

#include <cstdint>
#include <optional>
#include <utility>

#include "movegen/move_list.h"
#include "search/history.h"

// A node's ordering looks at no more than this many moves.
constexpr int32_t PICKER_MOST_MOVES = 256;

struct ScoredMove {
    int32_t score;
    int32_t index;
};

// What the ordering reads besides the board. The killers and the counter move
// are read through pointers when the moves are scored, not when this is made.
struct OrderingHints {
    const SearchHistory *history = nullptr;
    const uint16_t *killers = nullptr; // two
    const uint16_t *counter = nullptr; // null: no move before this one
    const int16_t *rows[2] = {nullptr, nullptr};
};

// Scores the moves for pick. Captures that lose material, and underpromotions,
// score below zero.
void score_moves(const Position &pos, const MoveList &moves, ScoredMove *scored,
                 uint16_t table_move, const OrderingHints &hints);

// Takes the best of the moves not yet tried to position n; the first of equal
// scores wins.
inline const Move &pick(const Move *moves, ScoredMove *scored, int32_t n, int32_t count) {
    // Written without branches, which the scores would mostly mispredict.
    int32_t best = n, best_score = scored[n].score;
    for (int32_t i = n + 1; i < count; ++i) {
        const bool higher = scored[i].score > best_score;
        best = higher ? i : best;
        best_score = higher ? scored[i].score : best_score;
    }
    std::swap(scored[n], scored[best]);
    return moves[scored[n].index];
}

// Hands out a node's moves best first. A table's move known to be legal is
// handed out before the others are generated: when it cuts the node off, they
// never are. The others are then scored on the statistics as they stood before
// its search, which the journal's span looks past.
class MovePicker {
  public:
    enum class Kind { ALL, CAPTURES };

    MovePicker(MoveStore &store, Position &pos, const PositionBits &pb, Kind kind, ScoredMove *room,
               uint16_t table_move, const OrderingHints &hints, const Move *staged = nullptr,
               StatJournal::Span *span = nullptr);

    // The next move, or null when none is left.
    const Move *next();
    // Whether the position has no move of the kind (known only once generated:
    // not while a staged move waits).
    bool none() const { return moves_ && moves_->empty(); }
    // The ordering score of the move next() gave last.
    int32_t score() const { return room_[current_].score; }
    // The moves handed out before the last one.
    int32_t tried_count() const { return current_; }
    const Move &tried(int32_t i) const { return moves_->begin()[room_[i].index]; }

  private:
    void generate();

    MoveStore &store_;
    Position &pos_;
    const PositionBits &pb_;
    Kind kind_;
    ScoredMove *room_;
    uint16_t table_move_;
    OrderingHints hints_;
    const Move *staged_;
    StatJournal::Span *span_;
    std::optional<MoveList> moves_;
    int32_t count_ = PICKER_MOST_MOVES; // while staged, until the others are generated
    int32_t current_ = -1;
};

inline const Move *MovePicker::next() {
    const int32_t n = ++current_;
    const Move *move;
    if (staged_ && n == 0) {
        room_[0] = {1 << 30, -1};
        move = staged_;
    } else {
        if (staged_ && n == 1) {
            generate();
            // The staged move stands first, as it was tried.
            pick(moves_->begin(), room_, 0, count_);
        }
        if (n >= count_) return nullptr;
        move = &pick(moves_->begin(), room_, n, count_);
    }
    return move;
}
