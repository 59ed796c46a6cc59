#include "search/move_picker.h"

#include <algorithm>
#include <optional>

#include "eval/piece_values.h"
#include "movegen/bitboard.h"
#include "search/exchange.h"
#include "search/move_code.h"

namespace {

// The squares where a man of the side to move can be taken by a lesser man of
// the other side: by a pawn, by a pawn or minor piece, by anything below a queen.
struct Threats {
    Bitboard by_pawns = 0;
    Bitboard by_minors = 0;
    Bitboard by_rooks = 0;
};

Threats find_threats(const BoardBits &bits, int32_t side) {
    const int32_t them = 1 - side;
    const Bitboard enemy = bits.colour[them];
    Threats t;
    for (Bitboard b = enemy & bits.type[PAWN]; b; b &= b - 1)
        t.by_pawns |= geometry.pawn_attacks[them][lowest_square(b)];
    t.by_minors = t.by_pawns;
    for (Bitboard b = enemy & bits.type[KNIGHT]; b; b &= b - 1)
        t.by_minors |= geometry.knight[lowest_square(b)];
    for (Bitboard b = enemy & bits.type[BISHOP]; b; b &= b - 1)
        t.by_minors |= diagonal_attacks(lowest_square(b), bits.occupied);
    t.by_rooks = t.by_minors;
    for (Bitboard b = enemy & bits.type[ROOK]; b; b &= b - 1)
        t.by_rooks |= straight_attacks(lowest_square(b), bits.occupied);
    return t;
}

// A quiet move that takes a man out of reach of a lesser attacker is worth
// trying early; one that puts it there, late.
int32_t threat_score(const Threats &t, int32_t type, int32_t from, int32_t to) {
    Bitboard danger;
    int32_t weight;
    switch (type) {
    case QUEEN:
        danger = t.by_rooks, weight = 16000;
        break;
    case ROOK:
        danger = t.by_minors, weight = 12000;
        break;
    case KNIGHT:
    case BISHOP:
        danger = t.by_pawns, weight = 8000;
        break;
    default:
        return 0;
    }
    return ((danger & bit(from)) ? weight : 0) - ((danger & bit(to)) ? weight : 0);
}

} // namespace

void score_moves(const Position &pos, const MoveList &moves, ScoredMove *scored,
                 uint16_t table_move, const OrderingHints &hints) {
    const SearchHistory &history = *hints.history;
    const uint16_t counter = hints.counter ? *hints.counter : 0;
    const int32_t side = side_index(pos.side_to_move);
    // Read once: the scores written below could, for all the compiler knows,
    // change the list's bounds.
    const Move *const list = moves.begin();
    const int32_t count = std::min(moves.size(), PICKER_MOST_MOVES);
    // Worked out at the first quiet move: lists of captures alone need none.
    std::optional<Threats> threats;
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
            score = victim * 16 - attacker + learned / 16;
            // Captures that lose material wait behind the quiet moves.
            if (victim < strong_piece_value[attacker] && static_exchange(pos, m) < 0)
                score += -(1 << 28);
            else
                score += 1 << 28;
        } else if (m.is_promotion) {
            score = type_of(m.promotion) == QUEEN ? (1 << 28) + 900 : -(1 << 29);
        } else if (code == hints.killers[0]) {
            score = (1 << 27) + 2;
        } else if (code == hints.killers[1]) {
            score = (1 << 27) + 1;
        } else if (code == counter) {
            score = 1 << 27;
        } else {
            const int32_t from = square_of(m.from_file, m.from_rank);
            const int32_t to = square_of(m.to_file, m.to_rank);
            const int32_t piece = piece_index(pos, m);
            score = history.quiet_score(side, from, to, piece, hints.rows);
            if (!threats) threats = find_threats(pos.board.bits, side);
            score += threat_score(*threats, piece % 6 + 1, from, to);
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
