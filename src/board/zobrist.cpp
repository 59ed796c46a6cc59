/*
 * Draws a fixed table of pseudo-random numbers at compile time and makes a position's key by
 * XORing the entries that describe it. position_key scans the whole board, while key_after_move
 * and key_after_null start from the present key, XOR out what the move ends and XOR in what it
 * brings, reading the board as it stands before the move. Both ways must agree to the bit, so a
 * term added to one belongs in the other too. GameHistory stores keys made by position_key.
 */
#include "board/zobrist.h"

#include "board/castling.h"

namespace {

struct KeyTable {
    uint64_t piece[32][64];
    uint64_t castling[16];
    uint64_t en_passant[8];
    uint64_t black_to_move;
};

// Steps the state by a fixed amount and scrambles a copy of it, so one seed gives the same
// sequence in every build. The unsigned arithmetic is meant to wrap.
constexpr uint64_t next_random(uint64_t &state) {
    state += 0x9e3779b97f4a7c15u;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// The order of the draws decides which number each entry gets: a new draw in the middle changes
// the keys of the entries filled after it.
constexpr KeyTable make_key_table() {
    KeyTable t{};
    uint64_t state = 0x5eed0fc0ffee1234u;
    for (auto &code : t.piece)
        for (uint64_t &key : code)
            key = next_random(state);
    // Each right has its own number; a set of rights is their combination.
    uint64_t right[4] = {};
    for (uint64_t &key : right)
        key = next_random(state);
    // Entry 0 stays 0 and entry 5 becomes right[0] ^ right[2]. XORing the entries of two sets thus
    // leaves the numbers of just those rights in which they differ.
    for (int32_t set = 0; set < 16; ++set)
        for (int32_t i = 0; i < 4; ++i)
            if (set & (1 << i)) t.castling[set] ^= right[i];
    for (uint64_t &key : t.en_passant)
        key = next_random(state);
    t.black_to_move = next_random(state);
    return t;
}

constexpr KeyTable keys = make_key_table();

// The corner of each right, by rank index and file; the king stands on the e-file.
struct Right {
    int32_t rank, rook_file;
};
// An entry's index is its bit in a set of rights. Rank index 7 is White's back rank and 0 is
// Black's.
constexpr Right rights[4] = {{7, 7}, {7, 0}, {0, 7}, {0, 0}};

// The rights a move through the square can take away.
int32_t rights_touched(int32_t file, int32_t rank) {
    // The king's square touches both rights of its rank: on rank index 7 the mask is 1 | 2 = 3. A
    // corner touches one right, and the remaining squares give 0.
    int32_t mask = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (rights[i].rank == rank && (file == CASTLING_KING_FILE || file == rights[i].rook_file))
            mask |= 1 << i;
    return mask;
}

// The mask keeps the index inside the table's 32 rows whatever bits the code holds.
uint64_t piece_key(PieceCode code, int32_t file, int32_t rank) {
    return keys.piece[code & 31][square_of(file, rank)];
}

// En passant counts only where a pawn of the side to move stands beside the
// pawn that just advanced two squares, so that positions alike in every
// respect that matters share a key.
uint64_t en_passant_key(const Board &board, int32_t ep_file, int32_t ep_rank, PieceCode side) {
    if (!on_board(ep_file, ep_rank) || (side != WHITE && side != BLACK)) return 0;
    // The ep square lies behind the advanced pawn. With White to move and ep_rank 2, that pawn
    // stands on rank index 3, so White's capturing pawn must be there too, one file to either
    // side.
    const int32_t rank = ep_rank + (side == WHITE ? 1 : -1);
    for (int32_t file : {ep_file - 1, ep_file + 1}) {
        if (!on_board(file, rank)) continue;
        const Piece *piece = board.squares[file][rank];
        if (piece && piece->code == (side | PAWN)) return keys.en_passant[ep_file];
    }
    return 0;
}

// A side of neither colour comes back unchanged, which is why the key updates leave black_to_move
// alone for it.
PieceCode other_side(PieceCode side) {
    return side == WHITE ? BLACK : side == BLACK ? WHITE : side;
}

// The rights on a standard board.
int32_t standard_rights(const Board &board) {
    int32_t set = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const Piece *king = board.squares[CASTLING_KING_FILE][rights[i].rank];
        const Piece *rook = board.squares[rights[i].rook_file][rights[i].rank];
        if (king && rook && type_of(king->code) == KING && king->moved == MAY_CASTLE &&
            type_of(rook->code) == ROOK && rook->moved == MAY_CASTLE)
            set |= 1 << i;
    }
    return set;
}

// The rights on a Chess960 board, by the side of the king each unmoved rook of
// its colour stands on; the pieces on the two squares given (or -1) count as
// moved, which tells the rights a move leaves.
int32_t chess960_rights(const Board &board, int32_t moved_a, int32_t moved_b) {
    int32_t set = 0;
    for (int32_t side = 0; side < 2; ++side) {
        const PieceCode colour = side == 0 ? WHITE : BLACK;
        const int32_t rank = back_rank(colour);
        const auto unmoved = [&](int32_t file, PieceCode type) {
            const Piece *piece = board.squares[file][rank];
            const int32_t square = square_of(file, rank);
            return piece && piece->code == (colour | type) && piece->moved == MAY_CASTLE &&
                   square != moved_a && square != moved_b;
        };
        // Without an unmoved king on its back rank the colour has no rights, and its rooks are not
        // looked at.
        int32_t king_file = 0;
        while (king_file < 8 && !unmoved(king_file, KING))
            ++king_file;
        if (king_file == 8) continue;
        // Two unmoved rooks on one side of the king set the same bit. A Black rook on file 7 with
        // the king on file 5 sets bit 2 * 1 + 0 = 2.
        for (int32_t file = 0; file < 8; ++file)
            if (unmoved(file, ROOK)) set |= 1 << (2 * side + (file > king_file ? 0 : 1));
    }
    return set;
}

// The key of a Chess960 castling, whose to-square is the rook's.
uint64_t key_after_castling(const Position &pos, uint64_t key, const Move &move) {
    const Board &board = pos.board;
    const int32_t rank = move.from_rank;
    const Piece *king = board.squares[move.from_file][rank];
    const Piece *rook = board.squares[move.to_file][rank];
    const CastlingSide &side = chess960_side(move.from_file, move.to_file);
    // The two squares of a piece may coincide, when the king already stands on its target; its two
    // keys then cancel, as they should.
    key ^= piece_key(king->code, move.from_file, rank) ^ piece_key(king->code, side.king_to, rank);
    key ^= piece_key(rook->code, move.to_file, rank) ^ piece_key(rook->code, side.rook_to, rank);
    key ^= keys.castling[castling_rights(board)] ^
           keys.castling[chess960_rights(board, square_of(move.from_file, rank),
                                         square_of(move.to_file, rank))];
    // Castling makes no new en-passant chance, so the old one is only taken out.
    key ^= en_passant_key(board, pos.ep_file, pos.ep_rank, pos.side_to_move);
    if (pos.side_to_move == WHITE || pos.side_to_move == BLACK) key ^= keys.black_to_move;
    return key;
}

} // namespace

int32_t castling_rights(const Board &board) {
    return board.chess960 ? chess960_rights(board, -1, -1) : standard_rights(board);
}

uint64_t position_key(const Position &pos) {
    uint64_t key = 0;
    // XOR does not depend on order, so neither the scan's direction nor the path by which a
    // position arose affects the key.
    for (int32_t file = 0; file < 8; ++file)
        for (int32_t rank = 0; rank < 8; ++rank)
            if (const Piece *piece = pos.board.squares[file][rank])
                key ^= piece_key(piece->code, file, rank);
    key ^= keys.castling[castling_rights(pos.board)];
    key ^= en_passant_key(pos.board, pos.ep_file, pos.ep_rank, pos.side_to_move);
    if (pos.side_to_move == BLACK) key ^= keys.black_to_move;
    return key;
}

namespace {

// One body for both rule sets: the standard one carries nothing of Chess960.
template <bool Chess960> uint64_t key_after(const Position &pos, uint64_t key, const Move &move) {
    const Board &board = pos.board;
    const Piece *mover = board.squares[move.from_file][move.from_rank];
    // With no piece on the from-square there is nothing to update, not even the turn.
    if (!mover) return key;
    if constexpr (Chess960)
        if (move.is_castling) return key_after_castling(pos, key, move);
    const PieceCode side = pos.side_to_move;
    key ^= piece_key(mover->code, move.from_file, move.from_rank);
    key ^= piece_key(move.is_promotion ? move.promotion : mover->code, move.to_file, move.to_rank);
    // The captured piece's own square is used, not the move's to-square, because in an en-passant
    // capture the two differ.
    if (move.captured)
        key ^= piece_key(move.captured->code, move.captured->file, move.captured->rank);
    // A standard castling move names only the king's squares, so the rook's step has to be added
    // here.
    if (!Chess960 && type_of(mover->code) == KING)
        if (const CastlingSide *castle = castling_toward(move.from_file, move.to_file))
            if (const Piece *rook = board.squares[castle->rook_file][move.to_rank])
                key ^= piece_key(rook->code, castle->rook_file, move.to_rank) ^
                       piece_key(rook->code, castle->rook_to, move.to_rank);

    int32_t before, after;
    if constexpr (Chess960) {
        before = chess960_rights(board, -1, -1);
        // Moving pieces can only lose rights, so an empty set needs no second scan. Naming the
        // to-square drops the right of a rook captured there.
        after = before ? chess960_rights(board, square_of(move.from_file, move.from_rank),
                                         square_of(move.to_file, move.to_rank))
                       : 0;
    } else {
        before = standard_rights(board);
        // The to-square counts as well, since a capture in a corner ends that right. From 15, a
        // White king leaving its e-file square gives 15 & ~3 = 12.
        after = before & ~rights_touched(move.from_file, move.from_rank) &
                ~rights_touched(move.to_file, move.to_rank);
    }
    key ^= keys.castling[before] ^ keys.castling[after];

    key ^= en_passant_key(board, pos.ep_file, pos.ep_rank, side);
    if (type_of(mover->code) == PAWN) {
        const int32_t step = move.to_rank - move.from_rank;
        const PieceCode colour = colour_of(mover->code);
        // White's pawns move toward lower rank indices, so its double step is -2: from 6 to 4,
        // with the ep square on 5.
        if ((colour == WHITE && step == -2) || (colour == BLACK && step == 2)) {
            const int32_t ep_rank = move.to_rank + (colour == WHITE ? 1 : -1);
            // The unmoved board serves here, since a double step displaces no pawn of the side
            // that may capture.
            key ^= en_passant_key(board, move.to_file, ep_rank, other_side(side));
        }
    }
    if (side == WHITE || side == BLACK) key ^= keys.black_to_move;
    return key;
}

} // namespace

uint64_t key_after_move(const Position &pos, uint64_t key, const Move &move) {
    return pos.board.chess960 ? key_after<true>(pos, key, move) : key_after<false>(pos, key, move);
}

uint64_t key_after_null(const Position &pos, uint64_t key) {
    // The old en-passant term depends on the side to move, so it is taken out for the side that is
    // passing.
    key ^= en_passant_key(pos.board, pos.ep_file, pos.ep_rank, pos.side_to_move);
    if (pos.side_to_move == WHITE || pos.side_to_move == BLACK) key ^= keys.black_to_move;
    return key;
}

void GameHistory::reset(int32_t halfmove_clock) {
    // Inside these methods `keys` is the member list, which hides the random table of that name.
    // After a set-up the clock may exceed the number of keys, as the earlier positions are not
    // known.
    keys.clear();
    fifty_count = halfmove_clock > 0 ? halfmove_clock : 0;
}

void GameHistory::record(const Position &before, const Move &move) {
    const Piece *mover = before.board.squares[move.from_file][move.from_rank];
    // Positions before a capture or pawn move cannot come back, so their keys are dropped, and the
    // one before this move is not stored either.
    if (move.captured || (mover && type_of(mover->code) == PAWN)) {
        keys.clear();
        fifty_count = 0;
        return;
    }
    keys.push_back(position_key(before));
    // The count stops at 1000, so a very long game cannot overflow it.
    if (fifty_count < 1000) ++fifty_count;
}
