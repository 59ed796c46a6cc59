/*
 * Computes legal moves, move counts, an evaluation and perft by scanning all 64 squares, on top of
 * the played generators. Those report each move to a sink as squares plus a promotion code, and
 * the sink turns it into a Move and decides where it goes.
 */
#include "oracle/plain.h"

#include <list>

#include "board/make_move.h"
#include "eval/piece_values.h"
#include "movegen/played_moves.h"

using namespace movegen_detail;

namespace {

// Keeps moves in the order the generator reports them. It holds references, so the position and
// the vector must outlive it.
struct VectorSink {
    const Position &pos;
    std::vector<Move> &moves;
    void operator()(int32_t ff, int32_t fr, int32_t tf, int32_t tr, PieceCode promotion) {
        moves.push_back(build_move(pos, ff, fr, tf, tr, promotion));
    }
};

// Captures, promotions and the move whose text equals the preferred move's go to
// the front, everything else to the back.
struct FrontBackSink {
    const Position &pos;
    std::list<Move> &list;
    const Move *preferred;
    void operator()(int32_t ff, int32_t fr, int32_t tf, int32_t tr, PieceCode promotion) {
        const Move move = build_move(pos, ff, fr, tf, tr, promotion);
        // Pushing to the front reverses the order: promotions reported as queen, rook, bishop,
        // knight end up knight, bishop, rook, queen. The null test must come before preferred is
        // read.
        if (move.captured || move.is_promotion ||
            (preferred && move_to_text(*preferred) == move_to_text(move)))
            list.push_front(move);
        else
            list.push_back(move);
    }
};

} // namespace

std::vector<Move> plain_legal_moves(Position &pos, const Move *preferred) {
    std::list<Move> list;
    FrontBackSink sink{pos, list, preferred};
    // Files run outside and ranks inside, so pieces are visited a1, a2 and so on to h8; the
    // resulting move order depends on it.
    for (int32_t file = 0; file < 8; ++file)
        for (int32_t rank = 0; rank < 8; ++rank) {
            const Piece *piece = pos.board.squares[file][rank];
            if (piece && colour_of(piece->code) == pos.side_to_move)
                played_piece_moves(pos, piece, sink);
        }
    return {list.begin(), list.end()};
}

std::vector<Move> plain_piece_moves(Position &pos, const Piece *piece) {
    std::vector<Move> moves;
    VectorSink sink{pos, moves};
    played_piece_moves(pos, piece, sink);
    return moves;
}

// Side 0 means White and any other value Black, whoever is to move.
int32_t plain_side_moves(Position &pos, int32_t side) {
    const PieceCode colour = side == 0 ? WHITE : BLACK;
    int32_t count = 0;
    for (int32_t file = 0; file < 8; ++file)
        for (int32_t rank = 0; rank < 8; ++rank) {
            const Piece *piece = pos.board.squares[file][rank];
            if (piece && colour_of(piece->code) == colour) count += count_played_moves(pos, piece);
        }
    return count;
}

int32_t plain_evaluate(Position &pos) {
    int32_t material = 0;
    for (int32_t file = 0; file < 8; ++file)
        for (int32_t rank = 0; rank < 8; ++rank) {
            const Piece *piece = pos.board.squares[file][rank];
            if (!piece) continue;
            material += signed_worth(piece->code);
            // Mobility is counted for both colours, one point per move, added for White and
            // subtracted for Black.
            const int32_t mobility = count_played_moves(pos, piece);
            material += colour_of(piece->code) == WHITE ? mobility : -mobility;
        }
    // The sum is from White's view; with Black to move, +30 becomes -30.
    return pos.side_to_move == BLACK ? -material : material;
}

uint64_t plain_perft(Position &pos, int32_t depth) {
    if (depth <= 0) return 1;
    uint64_t sum = 0;
    for (const Move &move : plain_legal_moves(pos, nullptr)) {
        make_move(pos, move);
        sum += plain_perft(pos, depth - 1);
        // Each move was built for this position, so it must be undone before the next is made.
        unmake_move(pos, move);
    }
    return sum;
}
