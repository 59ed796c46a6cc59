/*
 * Keeps the statistics a search learns and lets some updates be undone for a while. adjust_quiet
 * and adjust_capture write through the journal, which saves old values while a span is open;
 * look_past swaps those in and end swaps the newer ones back. clear and learn_correction write
 * directly, so no span takes their changes back.
 */
#include "search/history.h"

#include <algorithm>

StatJournal::Span::Span(StatJournal &journal, bool active)
    : journal_(journal), first_(journal.entries_.size()), active_(active) {
    if (active_) ++journal_.open_;
}

void StatJournal::Span::look_past() {
    // Newest first, so a slot written twice ends at its oldest value: one that went 0, 5, 9 left
    // entries 0 and 5, is set to 5, then 0, and leaves 5 and 9 for end to replay oldest first.
    for (size_t i = journal_.entries_.size(); i > first_; --i)
        swap_value(journal_.entries_[i - 1]);
    looked_past_ = true;
}

void StatJournal::Span::end() {
    // The destructor calls this again after an explicit end, which must not lower open_ twice.
    if (!active_) return;
    if (looked_past_)
        for (size_t i = first_; i < journal_.entries_.size(); ++i)
            swap_value(journal_.entries_[i]);
    active_ = looked_past_ = false;
    // Older spans still open keep the entries.
    if (--journal_.open_ == 0) journal_.entries_.clear();
}

void StatJournal::swap_value(Entry &e) {
    int32_t now;
    if (e.bytes == 4) {
        int32_t *slot = static_cast<int32_t *>(e.where);
        now = *slot;
        *slot = e.value;
    } else {
        int16_t *slot = static_cast<int16_t *>(e.where);
        now = *slot;
        *slot = static_cast<int16_t>(e.value);
    }
    e.value = now;
}

void SearchHistory::clear() {
    for (auto &side : butterfly)
        for (auto &from : side)
            std::fill(std::begin(from), std::end(from), 0);
    for (auto &from : counter_moves)
        std::fill(std::begin(from), std::end(from), uint16_t{0});
    std::fill(continuation.begin(), continuation.end(), int16_t{0});
    for (auto &piece : capture)
        for (auto &square : piece)
            std::fill(std::begin(square), std::end(square), int16_t{0});
    for (auto &side : correction)
        std::fill(std::begin(side), std::end(side), 0);
}

void SearchHistory::adjust_quiet(StatJournal &journal, int32_t side, int32_t from, int32_t to,
                                 int32_t piece, int16_t *const rows[2], int32_t delta) {
    // From 8192 a delta of 1024 gives 8192 + 1024 - 512 = 8704; from -8192 it gives -6656.
    int32_t &h = butterfly[side][from][to];
    journal.write(h, nudged(h, delta));
    for (int32_t back = 0; back < 2; ++back)
        if (rows[back]) {
            int16_t &entry = rows[back][piece * 64 + to];
            journal.write(entry, static_cast<int16_t>(nudged(entry, delta)));
        }
}

// Needs the position before the move is made, since piece_index finds the mover on its from
// square, and a move whose captured is not null.
int16_t &SearchHistory::capture_entry(const Position &pos, const Move &move) {
    return capture[piece_index(pos, move)][square_of(move.to_file, move.to_rank)]
                  [type_of(move.captured->code)];
}

void SearchHistory::adjust_capture(StatJournal &journal, const Position &pos, const Move &move,
                                   int32_t delta) {
    int16_t &h = capture_entry(pos, move);
    journal.write(h, static_cast<int16_t>(nudged(h, delta)));
}

namespace {

// Different pawn structures can land in the same slot and then share its entry.
size_t correction_slot(const BoardBits &bits) {
    const uint64_t white = bits.type[PAWN] & bits.colour[0];
    const uint64_t black = bits.type[PAWN] & bits.colour[1];
    const uint64_t mixed = white * 0x9E3779B97F4A7C15ull ^ black * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>((mixed >> 40) % SearchHistory::CORRECTION_SIZE);
}

} // namespace

int32_t SearchHistory::correction_of(const Position &pos) const {
    const BoardBits &bits = pos.board.bits;
    if (!bits.type[PAWN]) return 0;
    return correction[side_index(pos.side_to_move)][correction_slot(bits)] / 256;
}

void SearchHistory::learn_correction(const Position &pos, int32_t raw_eval, int32_t best,
                                     int32_t depth) {
    constexpr int32_t LIMIT = 64 * 256;
    int32_t &entry = correction[side_index(pos.side_to_move)][correction_slot(pos.board.bits)];
    // At depth 3 the weight is 4: a gap of 50 centipawns, scaled to 12800, moves an entry from 0
    // to 200, which correction_of still reads as 0. From depth 15 on it moves to 800, read as 3.
    const int32_t weight = std::min(depth + 1, 16);
    const int32_t gap = std::clamp((best - raw_eval) * 256, -LIMIT, LIMIT);
    entry = std::clamp((entry * (256 - weight) + gap * weight) / 256, -LIMIT, LIMIT);
}
