#include "movegen/move_list.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "movegen/fast_moves.h"

using namespace movegen_detail;

namespace {

// A path of the search holds one list per ply, capture search included, and a
// list rarely holds more than a hundred moves.
constexpr int32_t STORE_SIZE = 1 << 17;
constexpr int32_t ORDERING_SIZE = 2 * MoveStore::MOST_MOVES;

// new Move[] must leave the moves uninitialised.
static_assert(std::is_trivially_default_constructible<Move>::value,
              "a move must not need initialising");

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
    const Move *room;
    Move *front;
    Move *back;
    void operator()(int32_t ff, int32_t fr, int32_t tf, int32_t tr, PieceCode promotion) {
        if (front == room || back == room + ORDERING_SIZE)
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

// Keeps the one move that matches, built as the other sinks build it.
struct MatchSink {
    const Position &pos;
    int32_t to;
    PieceCode promotion;
    Move &out;
    bool found = false;
    void operator()(int32_t ff, int32_t fr, int32_t tf, int32_t tr, PieceCode p) {
        if (square_of(tf, tr) != to || (p == CASTLING_MARK ? 0 : type_of(p)) != promotion) return;
        out = build_move(pos, ff, fr, tf, tr, p);
        found = true;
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
    // For captures, a pawn that attacks no enemy piece and stands away from the
    // en-passant target has none.
    const Bitboard enemy = pb.bits.colour[1 - side];
    const Bitboard idle_pawns =
        CapturesOnly ? pb.bits.type[PAWN] & ~en_passant_zone(pb) : Bitboard{0};
    for (Bitboard own = pb.bits.colour[side]; own; own &= own - 1) {
        const int32_t square = lowest_square(own);
        if (CapturesOnly && (idle_pawns & bit(square)) &&
            !(geometry.pawn_attacks[side][square] & enemy))
            continue;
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
MoveList fast_captures(MoveStore &store, const Position &pos, const PositionBits &pb,
                       const SideAttacks attacks[2]) {
    const int32_t side = side_index(pos.side_to_move);
    const SideRules &rules = pb.rules[side];
    const BoardBits &bits = pb.bits;
    const Bitboard enemy = bits.colour[1 - side];
    const bool masked = rules.kind == SideRules::MASKS;
    const Bitboard near_target = en_passant_zone(pb);
    MoveList list = MoveList::open(store);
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
    list.reverse();
    return list;
}

} // namespace

MoveStore::MoveStore() : moves_(new Move[STORE_SIZE]), ordering_(new Move[ORDERING_SIZE]) {}

MoveList::MoveList(MoveStore &store, int32_t first, int32_t last)
    : store_(&store), first_(first), last_(last), owns_(true) {
    ++store.live_lists_;
}

MoveList::MoveList(MoveList &&other) noexcept
    : store_(other.store_), first_(other.first_), last_(other.last_), owns_(other.owns_) {
    other.owns_ = false;
}

MoveList::~MoveList() {
    if (!owns_) return;
    --store_->live_lists_;
    // Give the room back when this is the newest list; once no list is left,
    // whatever was left behind out of order is free again.
    if (last_ == store_->top_) store_->top_ = first_;
    if (store_->live_lists_ == 0) store_->top_ = 0;
}

void MoveList::push_back(const Move &move) {
    if (store_->top_ + 1 > STORE_SIZE) throw std::length_error("move store full");
    store_->moves_[store_->top_++] = move;
    last_ = store_->top_;
}

void MoveList::append(const Move *first, const Move *last) {
    const int32_t count = static_cast<int32_t>(last - first);
    if (store_->top_ + count > STORE_SIZE) throw std::length_error("move store full");
    std::copy(first, last, store_->moves_.get() + store_->top_);
    store_->top_ += count;
    last_ = store_->top_;
}

void MoveList::reverse() {
    std::reverse(store_->moves_.get() + first_, store_->moves_.get() + last_);
}

MoveList MoveList::open(MoveStore &store) {
    return MoveList(store, store.top_, store.top_);
}

MoveList generate_piece_moves(MoveStore &store, Position &pos, const Piece *piece) {
    MoveList list = MoveList::open(store);
    ListSink sink{pos, list};
    played_piece_moves(pos, piece, sink);
    return list;
}

MoveList generate_legal_moves(MoveStore &store, Position &pos, const Move *preferred) {
    PositionBits pb;
    analyse_position(pos, pb);
    return generate_legal_moves(store, pos, pb, preferred);
}

MoveList generate_legal_moves(MoveStore &store, Position &pos, const PositionBits &pb,
                              const Move *preferred) {
    Move *middle = store.ordering_room() + MoveStore::MOST_MOVES;
    OrderingSink sink{pos, preferred, store.ordering_room(), middle, middle};
    side_moves<false>(pos, pb, sink);
    MoveList list = MoveList::open(store);
    list.append(sink.front, sink.back);
    return list;
}

MoveList generate_captures(MoveStore &store, Position &pos, const PositionBits &pb) {
    MoveList list = MoveList::open(store);
    AppendSink sink{pos, list, true};
    side_moves<true>(pos, pb, sink);
    // The full list puts each capture in front of those generated before it.
    list.reverse();
    return list;
}

MoveList generate_captures(MoveStore &store, Position &pos, const PositionBits &pb,
                           const SideAttacks attacks[2]) {
    if (pos.side_to_move != WHITE && pos.side_to_move != BLACK) return MoveList::open(store);
    if (pb.rules[side_index(pos.side_to_move)].kind == SideRules::PLAYED)
        return generate_captures(store, pos, pb);
    return fast_captures(store, pos, pb, attacks);
}

bool find_legal_move(Position &pos, const PositionBits &pb, int32_t from, int32_t to,
                     PieceCode promotion, Move &out) {
    const PieceCode side = pos.side_to_move;
    if (side != WHITE && side != BLACK) return false;
    if (from < 0 || from > 63 || to < 0 || to > 63) return false;
    const Piece *piece = pos.board.squares[file_of(from)][rank_of(from)];
    MatchSink sink{pos, to, promotion, out};
    // The piece and its generator as side_moves would take them.
    if (!pb.usable || pb.rules[side_index(side)].kind == SideRules::PLAYED) {
        if (!piece || colour_of(piece->code) != side) return false;
        played_piece_moves(pos, piece, sink);
    } else {
        if (!(pb.bits.colour[side_index(side)] & bit(from))) return false;
        fast_piece_moves<false>(pos, pb, piece, from, sink);
    }
    return sink.found;
}

MoveList generate_unordered_moves(MoveStore &store, Position &pos, const PositionBits &pb) {
    MoveList list = MoveList::open(store);
    AppendSink sink{pos, list, false};
    side_moves<false>(pos, pb, sink);
    return list;
}
