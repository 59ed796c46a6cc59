#pragma once

// What the strong search learns while it searches, to order and prune moves and
// to correct its static score: the tables and the rules that update them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/move.h"
#include "board/zobrist.h"

// History scores stay within this distance of zero.
constexpr int32_t HISTORY_LIMIT = 16384;

// A history score moved by delta, less the more it already leans that way.
inline int32_t nudged(int32_t score, int32_t delta) {
    return score + delta - score * std::abs(delta) / HISTORY_LIMIT;
}

// What a cut-off at this depth teaches: the move that cut gains it, the moves
// tried before it lose it. It grows with the depth in a straight line, so that
// the many shallow cut-offs teach too.
inline int32_t history_bonus(int32_t depth) {
    return std::min(170 * depth - 100, 1700);
}

// A piece as the tables index it: side * 6 + type - 1.
inline int32_t piece_index(const Position &pos, const Move &move) {
    const Piece *mover = pos.board.squares[move.from_file][move.from_rank];
    return side_index(pos.side_to_move) * 6 + type_of(mover->code) - 1;
}

// Writes to the statistics can be journaled and taken back for a while: a node
// that searches its table's move before ordering the others orders them on the
// statistics as they stood before that search.
class StatJournal {
  public:
    template <typename T> void write(T &slot, T value) {
        static_assert(sizeof(T) == 2 || sizeof(T) == 4, "a statistic of 16 or 32 bits");
        if (open_ > 0)
            entries_.push_back(
                {&slot, static_cast<int32_t>(slot), static_cast<int32_t>(sizeof(T))});
        slot = value;
    }

    // One node's span of the journal: from the search of its table's move until
    // the others are ordered.
    class Span {
      public:
        Span(StatJournal &journal, bool active);
        Span(const Span &) = delete;
        Span &operator=(const Span &) = delete;
        ~Span() { end(); }
        // Takes the statistics back to where they stood at the start: the first
        // call undoes the writes since, the second redoes them.
        void look_past();
        void end();

      private:
        StatJournal &journal_;
        size_t first_;
        bool active_;
        bool looked_past_ = false;
    };

  private:
    struct Entry {
        void *where;
        int32_t value; // the value it had; while looked past, the one it has
        int32_t bytes;
    };
    static void swap_value(Entry &e);
    std::vector<Entry> entries_;
    int32_t open_ = 0;
};

struct SearchHistory {
    // How quiet moves fared, by side, from and to squares.
    int32_t butterfly[2][64][64] = {};
    // The quiet move that last refuted a move, by that move's from and to squares.
    uint16_t counter_moves[64][64] = {};
    // How quiet moves fared after the move one and two plies before: indexed by
    // that move's piece and square, then this move's piece and square. Kept on
    // the heap: it is a few megabytes.
    static constexpr size_t CONTINUATION_SIZE = 12 * 64 * 12 * 64;
    std::vector<int16_t> continuation = std::vector<int16_t>(CONTINUATION_SIZE);
    // How captures fared, by the capturing piece, the square and the type taken.
    int16_t capture[12][64][8] = {};
    // How far searches found the static score off, by side to move and pawn
    // structure, in 1/256 centipawn: the evaluation's blind spots repeat with the
    // pawns.
    static constexpr size_t CORRECTION_SIZE = 16384;
    int32_t correction[2][CORRECTION_SIZE] = {};

    void clear();

    // The entries of every move after a move of this piece to this square:
    // indexed by piece * 64 + destination.
    int16_t *continuation_row(int32_t piece, int32_t to) {
        return &continuation[(static_cast<size_t>(piece) * 64 + static_cast<size_t>(to)) * 12 * 64];
    }
    // A quiet move's score: its butterfly entry and its entries in the rows of
    // the moves one and two plies before (null where there was none).
    int32_t quiet_score(int32_t side, int32_t from, int32_t to, int32_t piece,
                        const int16_t *const rows[2]) const {
        int32_t score = butterfly[side][from][to];
        for (int32_t back = 0; back < 2; ++back)
            if (rows[back]) score += rows[back][piece * 64 + to];
        return score;
    }
    // Moves a quiet move's entries by delta.
    void adjust_quiet(StatJournal &journal, int32_t side, int32_t from, int32_t to, int32_t piece,
                      int16_t *const rows[2], int32_t delta);
    int16_t &capture_entry(const Position &pos, const Move &move);
    void adjust_capture(StatJournal &journal, const Position &pos, const Move &move, int32_t delta);

    // The correction of the static score for the side to move, in centipawns.
    int32_t correction_of(const Position &pos) const;
    // Moves the correction toward the gap the search found, faster after deeper
    // searches.
    void learn_correction(const Position &pos, int32_t raw_eval, int32_t best, int32_t depth);
};
