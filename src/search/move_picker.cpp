/*
 * Turns a node's moves into scores that pick can draw from, highest first. Widely spaced powers of
 * two keep the classes of moves apart, and the learned statistics order moves within a class. The
 * constructor generates and scores at once unless it has a staged move; then next() does so on its
 * second call, after that move has been searched.
 */
#include "search/move_picker.h"

#include <algorithm>

#include "eval/piece_values.h"
#include "search/exchange.h"
#include "search/move_code.h"

void score_moves(const Position &pos, const MoveList &moves, ScoredMove *scored,
                 uint16_t table_move, const OrderingHints &hints) {
    const SearchHistory &history = *hints.history;
    // A code of 0 matches no real move, whose from and to squares differ.
    const uint16_t counter = hints.counter ? *hints.counter : 0;
    const int32_t side = side_index(pos.side_to_move);
    // Read once: the scores written below could, for all the compiler knows,
    // change the list's bounds.
    const Move *const list = moves.begin();
    const int32_t count = std::min(moves.size(), PICKER_MOST_MOVES);
    for (int32_t i = 0; i < count; ++i) {
        const Move &m = list[i];
        const uint16_t code = encode_move(m);
        int32_t score;
        if (code == table_move) {
            score = 1 << 30;
        } else if (m.captured) {
            const Piece *mover = pos.board.squares[m.from_file][m.from_rank];
            const int32_t victim = strong_piece_value[type_of(m.captured->code)];
            const int32_t attacker = type_of(mover->code);
            const int32_t learned =
                history.capture[side * 6 + attacker - 1][square_of(m.to_file, m.to_rank)]
                               [type_of(m.captured->code)];
            // The victim's value dominates: a capture history of 16384 adds 1024, as much as 64
            // points of victim value, and the attacker's type mostly breaks ties.
            score = victim * 16 - attacker + learned / 16;
            // Captures that lose material wait behind the quiet moves.
            if (victim < strong_piece_value[attacker] && static_exchange(pos, m) < 0)
                score += -(1 << 28);
            else
                score += 1 << 28;
        } else if (m.is_promotion) {
            // Only promotions that capture nothing get here; the others were scored as captures,
            // whatever piece they become. The 900 weighs like a victim worth about 56, so the
            // queen promotion sorts among the good captures.
            score = type_of(m.promotion) == QUEEN ? (1 << 28) + 900 : -(1 << 29);
        } else if (code == hints.killers[0]) {
            score = (1 << 27) + 2;
        } else if (code == hints.killers[1]) {
            score = (1 << 27) + 1;
        } else if (code == counter) {
            score = 1 << 27;
        } else {
            // This sum can be negative too, so a score below zero does not by itself mark a losing
            // capture or an underpromotion.
            score = history.quiet_score(side, square_of(m.from_file, m.from_rank),
                                        square_of(m.to_file, m.to_rank), piece_index(pos, m),
                                        hints.rows);
        }
        scored[i] = {score, i};
    }
}

MovePicker::MovePicker(MoveStore &store, Position &pos, const PositionBits &pb, Kind kind,
                       ScoredMove *room, uint16_t table_move, const OrderingHints &hints,
                       const Move *staged, StatJournal::Span *span)
    : store_(store), pos_(pos), pb_(pb), kind_(kind), room_(room), table_move_(table_move),
      hints_(hints), staged_(staged), span_(span) {
    if (!staged_) generate();
}

void MovePicker::generate() {
    moves_.emplace(kind_ == Kind::ALL ? generate_legal_moves(store_, pos_, pb_, nullptr)
                                      : generate_captures(store_, pos_, pb_));
    count_ = std::min(moves_->size(), PICKER_MOST_MOVES);
    // Scoring must stay between these two span calls: look_past brings back the older statistics,
    // and end restores the current ones and closes the span.
    if (span_) span_->look_past();
    score_moves(pos_, *moves_, room_, table_move_, hints_);
    if (span_) span_->end();
}
