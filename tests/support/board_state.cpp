/*
 * Copies a position into plain values that can be compared later, and converts between boards, FEN
 * placements and printed rows. A snapshot taken before a change and one taken after it go to
 * differences, which puts into words what did not come back. Boards are indexed by file first and
 * then rank, with rank index 0 standing for the eighth rank, while character rows are indexed by
 * rank first, so the code that crosses between the two swaps the indices.
 */
#include "support/board_state.h"

#include <cctype>
#include <sstream>

BoardState snapshot(const Position &position) {
    BoardState s;
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r) {
            // The record's address is kept next to its values, so a piece replaced by an equal one
            // in other storage still counts as a change. Empty squares get zeros throughout, which
            // makes two of them compare equal.
            const Piece *p = position.board.squares[f][r];
            s.squares[f][r] = p ? BoardState::Record{p, p->code, p->file, p->rank, p->moved}
                                : BoardState::Record{nullptr, 0, 0, 0, 0};
        }
    s.white_king = position.board.white_king;
    s.black_king = position.board.black_king;
    s.ep_file = position.ep_file;
    s.ep_rank = position.ep_rank;
    s.side = position.side_to_move;
    s.halfmove = position.halfmove_clock;
    s.fullmove = position.fullmove_number;
    return s;
}

std::string differences(const BoardState &a, const BoardState &b) {
    std::ostringstream out;
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r) {
            const auto &x = a.squares[f][r], &y = b.squares[f][r];
            // The piece pointers are compared but not followed: the values come from the
            // snapshots, since the live records may have changed after the first one was taken.
            if (x.piece != y.piece || x.code != y.code || x.file != y.file || x.rank != y.rank ||
                x.moved != y.moved)
                out << "square " << char('a' + f) << char('8' - r) << ": code " << x.code << "->"
                    << y.code << " at " << x.file << "," << x.rank << "->" << y.file << ","
                    << y.rank << " moved " << int(x.moved) << "->" << int(y.moved)
                    << (x.piece != y.piece ? " (other record)" : "") << "\n";
        }
    if (a.white_king != b.white_king) out << "white king pointer changed\n";
    if (a.black_king != b.black_king) out << "black king pointer changed\n";
    if (a.ep_file != b.ep_file || a.ep_rank != b.ep_rank)
        out << "ep " << a.ep_file << "," << a.ep_rank << "->" << b.ep_file << "," << b.ep_rank
            << "\n";
    if (a.side != b.side) out << "side " << a.side << "->" << b.side << "\n";
    if (a.halfmove != b.halfmove || a.fullmove != b.fullmove) out << "counters changed\n";
    return out.str();
}

std::vector<std::string> printout(const std::string &placement, int32_t side) {
    // One empty row exists from the start, so the first character has a row to go to. "4k3/8"
    // becomes "....k..." and "........", and the side follows as a last line of its own.
    std::vector<std::string> lines(1);
    for (char c : placement) {
        if (c == '/')
            lines.emplace_back();
        else if (c >= '1' && c <= '8')
            lines.back() += std::string(c - '0', '.');
        else
            lines.back() += c;
    }
    lines.push_back(std::to_string(side));
    return lines;
}

Piece *piece_on(const Position &position, const std::string &square) {
    // The square must be a letter from a to h and a digit from 1 to 8. "e4" gives file 'e' - 'a' =
    // 4 and rank index '8' - '4' = 4.
    return position.board.squares[square[0] - 'a']['8' - square[1]];
}

std::string placement_of(const char rows[8][8]) {
    std::string placement;
    for (int rank = 0; rank < 8; ++rank) {
        // The run of empty squares starts afresh in each row, because a FEN digit may not reach
        // across a slash.
        int gap = 0;
        for (int file = 0; file < 8; ++file) {
            if (rows[rank][file] == '.') {
                ++gap;
                continue;
            }
            if (gap) placement += std::to_string(gap);
            gap = 0;
            placement += rows[rank][file];
        }
        // A run that touches the right edge has no piece after it to write it out. For "....k..."
        // the 4 is written at the king and the 3 here.
        if (gap) placement += std::to_string(gap);
        if (rank < 7) placement += '/';
    }
    return placement;
}

std::string placement_of(const Board &board) {
    char rows[8][8];
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file) {
            const Piece *piece = board.squares[file][rank];
            // The string is indexed by piece type, so it depends on pawn to king being numbered 1
            // to 6 in this order. A type of 0 would show as '?'.
            const char letter = piece ? "?pnbrqk?"[type_of(piece->code)] : '.';
            rows[rank][file] = piece && colour_of(piece->code) == WHITE
                                   ? static_cast<char>(std::toupper(letter))
                                   : letter;
        }
    return placement_of(rows);
}

bool same_move(const Move &a, const Move &b) {
    // Moves between the same squares still differ when their undo fields do, so a generator that
    // stores the wrong previous state is caught even if its moves read correctly.
    return a.from_file == b.from_file && a.from_rank == b.from_rank && a.to_file == b.to_file &&
           a.to_rank == b.to_rank && a.captured == b.captured && a.prev_moved == b.prev_moved &&
           a.is_promotion == b.is_promotion && a.is_en_passant == b.is_en_passant &&
           a.prev_ep_file == b.prev_ep_file && a.prev_ep_rank == b.prev_ep_rank &&
           a.promotion == b.promotion;
}
