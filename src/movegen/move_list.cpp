#include "movegen/move_list.h"

#include <algorithm>
#include <stdexcept>

#include "movegen/fast_moves.h"

using namespace movegen_detail;

namespace {

// The shared store. A path of the search holds one list per ply, capture search
// included, and a list rarely holds more than a hundred moves.
constexpr int32_t STORE_SIZE = 1 << 17;
Move store[STORE_SIZE];
int32_t store_top = 0;
int32_t live_lists = 0;

// More than one side's legal moves in any placement of pieces: on each target
// square at most 17 moves along the eight lines (promotions counted four times)
// and 8 knight jumps, plus four castlings.
constexpr int32_t MOST_MOVES = 2048;
// Ordering room: the front group grows down from the middle, the rest up.
Move order_buffer[2 * MOST_MOVES];

void reserve(int32_t count) {
    if (store_top + count > STORE_SIZE) throw std::length_error("move store full");
}

// Two moves have the same text exactly when neither promotes and their squares
// agree: a promotion's text is longer than any quiet move's.
bool same_text_as_quiet(const Move &preferred, const Move &quiet) {
    return !preferred.is_promotion && preferred.from_file == quiet.from_file &&
           preferred.from_rank == quiet.from_rank && preferred.to_file == quiet.to_file &&
           preferred.to_rank == quiet.to_rank;
}

struct OrderingSink {
    const Position &pos;
    const Move *preferred;
    Move *front;
    Move *back;
    void operator()(int32_t ff, int32_t fr, int32_t tf, int32_t tr, PieceCode promotion) {
        if (front == order_buffer || back == order_buffer + 2 * MOST_MOVES)
            throw std::length_error("too many moves");
        const Move move = build_move(pos, ff, fr, tf, tr, promotion);
        if (move.captured || move.is_promotion ||
            (preferred && same_text_as_quiet(*preferred, move)))
            *--front = move;
        else
            *back++ = move;
    }
};

struct AppendSink {
    const Position &pos;
    MoveList &list;
    bool captures_only;
    void operator()(int32_t ff, int32_t fr, int32_t tf, int32_t tr, PieceCode promotion) {
        const Move move = build_move(pos, ff, fr, tf, tr, promotion);
        if (!captures_only || move.captured) list.push_back(move);
    }
};

// Every piece of the colour in board order, each through its played generator.
template <typename Sink> void played_side_moves(Position &pos, PieceCode colour, Sink &sink) {
    for (int32_t square = 0; square < 64; ++square) {
        const Piece *piece = pos.board.squares[file_of(square)][rank_of(square)];
        if (piece && colour_of(piece->code) == colour) played_piece_moves(pos, piece, sink);
    }
}

// The same by the masks, for a side (0 White, 1 Black) whose masks can be trusted.
template <bool CapturesOnly, typename Sink>
void fast_side_moves(const Position &pos, const PositionBits &pb, int32_t side, Sink &sink) {
    for (Bitboard own = pb.bits.colour[side]; own; own &= own - 1) {
        const int32_t square = lowest_square(own);
        fast_piece_moves<CapturesOnly>(pos, pb, pos.board.squares[file_of(square)][rank_of(square)],
                                       square, sink);
    }
}

// Every piece of the side to move, by the masks where they can be trusted.
template <bool CapturesOnly, typename Sink>
void side_moves(Position &pos, const PositionBits &pb, Sink &sink) {
    const PieceCode side = pos.side_to_move;
    if (side != WHITE && side != BLACK) return;
    if (!pb.usable || pb.rules[side_index(side)].kind == SideRules::PLAYED)
        played_side_moves(pos, side, sink);
    else
        fast_side_moves<CapturesOnly>(pos, pb, side_index(side), sink);
}

// The captures of a side to move whose masks can be trusted, from the attack sets.
MoveList fast_captures(const Position &pos, const PositionBits &pb, const SideAttacks attacks[2]) {
    const int32_t side = side_index(pos.side_to_move);
    const SideRules &rules = pb.rules[side];
    const BoardBits &bits = pb.bits;
    const Bitboard enemy = bits.colour[1 - side];
    const bool masked = rules.kind == SideRules::MASKS;
    const Bitboard near_target = en_passant_zone(pb);
    MoveList list = MoveList::open();
    // Nothing attacks an enemy piece and no pawn can reach the en-passant target.
    if (!(attacks[side].all & enemy) && !(near_target & bits.colour[side] & bits.type[PAWN]))
        return list;
    AppendSink sink{pos, list, true};
    for (Bitboard own = bits.colour[side]; own; own &= own - 1) {
        const int32_t from = lowest_square(own);
        const Bitboard allowed = masked ? allowed_targets(rules, from) : ~Bitboard{0};
        if (attacks[side].reaching & bit(from)) {
            const Bitboard targets = attacks[side].reach[from] & enemy & allowed;
            if (!targets) continue;
            if (bits.type[KNIGHT] & bit(from)) {
                emit_all(from, targets, true, sink);
                continue;
            }
            // Along each line only its first piece can be taken.
            const int32_t first = bits.type[BISHOP] & bit(from) ? 4 : 0;
            const int32_t last = bits.type[ROOK] & bit(from) ? 4 : LINE_DIRECTIONS;
            for (int32_t d = first; d < last; ++d)
                if (const Bitboard t = targets & geometry.ray[d][from])
                    emit(from, lowest_square(t), 0, sink);
        } else if (bits.type[KING] & bit(from)) {
            Bitboard steps = geometry.king[from] & enemy;
            if (masked && from == rules.king_square)
                steps &= ~(attacks[1 - side].all | rules.behind_king);
            else
                steps &= allowed;
            emit_all(from, steps, true, sink);
        } else if ((geometry.pawn_attacks[side][from] & enemy) || (near_target & bit(from))) {
            pawn_moves_masked<true>(pb, rules, from, sink);
        }
    }
    std::reverse(store + (list.begin() - store), store + (list.end() - store));
    return list;
}

} // namespace

MoveList::MoveList(int32_t first, int32_t last) : first_(first), last_(last), owns_(true) {
    ++live_lists;
}

MoveList::MoveList(MoveList &&other) noexcept
    : first_(other.first_), last_(other.last_), owns_(other.owns_) {
    other.owns_ = false;
}

MoveList::~MoveList() {
    if (!owns_) return;
    --live_lists;
    // Give the room back when this is the newest list; once no list is left,
    // whatever was left behind out of order is free again.
    if (last_ == store_top) store_top = first_;
    if (live_lists == 0) store_top = 0;
}

const Move *MoveList::begin() const {
    return store + first_;
}

const Move *MoveList::end() const {
    return store + last_;
}

void MoveList::push_back(const Move &move) {
    reserve(1);
    store[store_top++] = move;
    last_ = store_top;
}

MoveList MoveList::open() {
    return MoveList(store_top, store_top);
}

MoveList generate_piece_moves(Position &pos, const Piece *piece) {
    MoveList list = MoveList::open();
    ListSink sink{pos, list};
    played_piece_moves(pos, piece, sink);
    return list;
}

MoveList generate_legal_moves(Position &pos, const Move *preferred) {
    PositionBits pb;
    analyse_position(pos, pb);
    return generate_legal_moves(pos, pb, preferred);
}

MoveList generate_legal_moves(Position &pos, const PositionBits &pb, const Move *preferred) {
    OrderingSink sink{pos, preferred, order_buffer + MOST_MOVES, order_buffer + MOST_MOVES};
    side_moves<false>(pos, pb, sink);
    const int32_t count = static_cast<int32_t>(sink.back - sink.front);
    reserve(count);
    std::copy(sink.front, sink.back, store + store_top);
    const int32_t first = store_top;
    store_top += count;
    return MoveList(first, store_top);
}

MoveList generate_captures(Position &pos, const PositionBits &pb) {
    MoveList list = MoveList::open();
    AppendSink sink{pos, list, true};
    side_moves<true>(pos, pb, sink);
    // The full list puts each capture in front of those generated before it.
    std::reverse(store + (list.begin() - store), store + (list.end() - store));
    return list;
}

MoveList generate_captures(Position &pos, const PositionBits &pb, const SideAttacks attacks[2]) {
    if (pos.side_to_move != WHITE && pos.side_to_move != BLACK) return MoveList::open();
    if (pb.rules[side_index(pos.side_to_move)].kind == SideRules::PLAYED)
        return generate_captures(pos, pb);
    return fast_captures(pos, pb, attacks);
}

MoveList generate_unordered_moves(Position &pos, const PositionBits &pb) {
    MoveList list = MoveList::open();
    AppendSink sink{pos, list, false};
    side_moves<false>(pos, pb, sink);
    return list;
}
