#include "board/fen.h"

#include <algorithm>

#include "board/castling.h"
#include "board/tables.h"
#include "board/text_stream.h"

const char *const START_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

void place_pieces(Board &board, const std::string &placement) {
    clear_board(board);
    // Indices stop at 8 (off the board): nothing is placed there, and long runs of
    // digits or slashes cannot overflow.
    int32_t file = 0, rank = 0;
    for (char c : placement) {
        if (c >= '0' && c <= '9') {
            file = std::min(file + (c - '0'), 8);
        } else if (c == '/') {
            rank = std::min(rank + 1, 8);
            file = 0;
        } else {
            PieceCode code = lookup(piece_of_char, c);
            if (code == 0) continue;
            if (on_board(file, rank)) {
                Piece *piece = create_piece(board, code, file, rank);
                if (type_of(code) == KING) {
                    if (colour_of(code) == WHITE)
                        board.white_king = piece;
                    else
                        board.black_king = piece;
                }
            }
            file = std::min(file + 1, 8);
        }
    }
}

namespace {

void grant_castling(Board &board, int32_t file, int32_t rank) {
    if (Piece *piece = board.squares[file][rank]) piece->moved = MAY_CASTLE;
}

} // namespace

void apply_castling_field(Board &board, const std::string &castling) {
    for (char c : castling)
        for (const CastlingLetter &right : castling_letters)
            if (c == right.letter) {
                grant_castling(board, right.rook_file, right.rank);
                grant_castling(board, CASTLING_KING_FILE, right.rank);
            }
}

void new_game(Position &pos) {
    place_pieces(pos.board, START_PLACEMENT);
    pos.halfmove_clock = 0;
    pos.side_to_move = WHITE;
    pos.fullmove_number = 1;
    apply_castling_field(pos.board, "KQkq");
    pos.ep_file = -1;
    pos.ep_rank = -1;
}

void load_fen(Position &pos, std::string fen) {
    TextStream in(std::move(fen));
    std::string placement, side, castling, en_passant;
    in.read_word(placement) && in.read_word(side) && in.read_word(castling) &&
        in.read_word(en_passant);

    place_pieces(pos.board, placement);
    if (side == "w")
        pos.side_to_move = WHITE;
    else if (side == "b")
        pos.side_to_move = BLACK;
    apply_castling_field(pos.board, castling);
    if (en_passant.size() < 2 || en_passant == "-") {
        pos.ep_file = -1;
        pos.ep_rank = -1;
    } else {
        pos.ep_file = lookup(file_of_char, en_passant[0]);
        pos.ep_rank = lookup(rank_of_char, en_passant[1]);
    }
    // Both counters come from the same stream: once one read fails, the rest fail too.
    in.read_int(pos.halfmove_clock) && in.read_int(pos.fullmove_number);
}

namespace {

const char FEN_LETTERS[] = " PNBRQK";

char fen_letter(PieceCode code) {
    const PieceCode type = type_of(code);
    const char letter = type >= PAWN && type <= KING ? FEN_LETTERS[type] : '?';
    return colour_of(code) == BLACK ? static_cast<char>(letter - 'A' + 'a') : letter;
}

bool may_castle(const Piece *piece, PieceCode code) {
    return piece && piece->code == code && piece->moved == MAY_CASTLE;
}

} // namespace

std::string position_to_fen(const Position &pos) {
    const Board &board = pos.board;
    std::string fen;
    for (int32_t rank = 0; rank < 8; ++rank) {
        int32_t empty = 0;
        for (int32_t file = 0; file < 8; ++file) {
            const Piece *piece = board.squares[file][rank];
            if (!piece) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += fen_letter(piece->code);
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank < 7) fen += '/';
    }
    fen += pos.side_to_move == BLACK ? " b " : " w ";
    std::string castling;
    for (const CastlingLetter &right : castling_letters) {
        const PieceCode colour = right.rank == 7 ? WHITE : BLACK;
        if (may_castle(board.squares[CASTLING_KING_FILE][right.rank], colour | KING) &&
            may_castle(board.squares[right.rook_file][right.rank], colour | ROOK))
            castling += right.letter;
    }
    fen += castling.empty() ? "-" : castling;
    const bool en_passant = on_board(pos.ep_file, pos.ep_rank);
    fen += " " + (en_passant ? std::string{static_cast<char>('a' + pos.ep_file),
                                           static_cast<char>('8' - pos.ep_rank)}
                             : std::string("-"));
    return fen + " " + std::to_string(pos.halfmove_clock) + " " +
           std::to_string(pos.fullmove_number);
}

std::string board_to_text(const Board &board) {
    std::string text;
    for (int32_t rank = 0; rank < 8; ++rank) {
        for (int32_t file = 0; file < 8; ++file) {
            const Piece *piece = board.squares[file][rank];
            text += piece ? lookup(char_of_piece, piece->code) : '.';
        }
        text += '\n';
    }
    return text;
}
