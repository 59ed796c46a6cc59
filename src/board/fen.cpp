/*
 * Translates between FEN text and a position, and prints a board as plain text. Castling rights
 * are not held in a field of their own: they are marks on the king and rook records, so the pieces
 * have to be placed before the castling field is applied, and writing a FEN reads the rights back
 * from those marks. The board's chess960 flag selects how the castling letters are read and
 * written, and therefore has to be set before either happens.
 */
#include "board/fen.h"

#include <algorithm>

#include "board/castling.h"
#include "board/tables.h"
#include "board/text_stream.h"

const char *const START_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Text runs from the eighth rank down and from the a-file across, so "3k" on the first rank puts a
// king on file 3, rank 0, which is d8. A character that names no piece is skipped without moving
// on a file. If a colour has several kings, its pointer ends on the last one placed.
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
            // The file advances even when the piece fell off the board, so a ninth piece on a rank
            // is dropped and the next slash starts afresh.
            file = std::min(file + 1, 8);
        }
    }
}

namespace {

// Marks whatever stands on the square, without a look at its type or colour; an empty square is
// passed over. Readers of the mark test the piece themselves, as may_castle does.
void grant_castling(Board &board, int32_t file, int32_t rank) {
    if (Piece *piece = board.squares[file][rank]) piece->moved = MAY_CASTLE;
}

// The king of the colour on its back rank, if one stands there.
Piece *back_rank_king(Board &board, PieceCode colour) {
    // With several kings on the rank, the one nearest the a-file is taken.
    for (int32_t file = 0; file < 8; ++file) {
        Piece *piece = board.squares[file][back_rank(colour)];
        if (piece && piece->code == (colour | KING)) return piece;
    }
    return nullptr;
}

bool is_rook_of(const Piece *piece, PieceCode colour) {
    return piece && piece->code == (colour | ROOK);
}

// The rook a Chess960 castling letter names: K and Q the outermost rook on that
// side of the king, a file letter the rook on that file; -1 for none.
int32_t named_rook_file(const Board &board, const Piece *king, char letter) {
    // Both scans start at the corner and move toward the king, so the first rook met is the
    // outermost. With the king on f1 and rooks on a1 and c1, 'q' gives file 0, while the letter
    // 'c' reaches the inner rook on file 2.
    const PieceCode colour = colour_of(king->code);
    const int32_t rank = king->rank;
    if (letter == 'k') {
        for (int32_t file = 7; file > king->file; --file)
            if (is_rook_of(board.squares[file][rank], colour)) return file;
    } else if (letter == 'q') {
        for (int32_t file = 0; file < king->file; ++file)
            if (is_rook_of(board.squares[file][rank], colour)) return file;
    } else if (letter >= 'a' && letter <= 'h') {
        const int32_t file = letter - 'a';
        if (file != king->file && is_rook_of(board.squares[file][rank], colour)) return file;
    }
    return -1;
}

// Upper case means White and everything else is tried for Black; a '-' then names no rook and
// changes nothing. The king is marked only once a rook has been found, so a letter without a
// matching rook leaves no half-granted right.
void apply_chess960_castling_field(Board &board, const std::string &castling) {
    for (char c : castling) {
        const bool white = c >= 'A' && c <= 'Z';
        Piece *king = back_rank_king(board, white ? WHITE : BLACK);
        if (!king) continue;
        const char letter = white ? static_cast<char>(c - 'A' + 'a') : c;
        const int32_t rook_file = named_rook_file(board, king, letter);
        if (rook_file < 0) continue;
        king->moved = MAY_CASTLE;
        board.squares[rook_file][king->rank]->moved = MAY_CASTLE;
    }
}

} // namespace

// Marks are only added, never removed, so this relies on freshly placed pieces. Outside Chess960,
// 'K' and 'Q' both mark the same e-file square, and characters other than the four letters are
// ignored.
void apply_castling_field(Board &board, const std::string &castling) {
    if (board.chess960) {
        apply_chess960_castling_field(board, castling);
        return;
    }
    for (char c : castling)
        for (const CastlingLetter &right : castling_letters)
            if (c == right.letter) {
                grant_castling(board, right.rook_file, right.rank);
                grant_castling(board, CASTLING_KING_FILE, right.rank);
            }
}

void new_game(Position &pos, bool chess960) {
    pos.board.chess960 = chess960;
    place_pieces(pos.board, START_PLACEMENT);
    pos.halfmove_clock = 0;
    pos.side_to_move = WHITE;
    pos.fullmove_number = 1;
    // These letters serve both modes: in Chess960 they pick the outermost rooks, which in this
    // placement are the corner ones.
    apply_castling_field(pos.board, "KQkq");
    pos.ep_file = -1;
    pos.ep_rank = -1;
}

void load_fen(Position &pos, std::string fen, bool chess960) {
    pos.board.chess960 = chess960;
    TextStream in(std::move(fen));
    std::string placement, side, castling, en_passant;
    // The chain stops at the first field that is missing, and the remaining strings stay empty. A
    // FEN holding only a placement and a side thus gets no castling rights and no en-passant
    // square.
    in.read_word(placement) && in.read_word(side) && in.read_word(castling) &&
        in.read_word(en_passant);

    place_pieces(pos.board, placement);
    // Any other text, or none, leaves the side to move as it was before the call.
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

// Indexed by piece type; the blank fills slot 0, which fen_letter does not read.
const char FEN_LETTERS[] = " PNBRQK";

// A type outside pawn to king gets a placeholder, so the square still takes up one character and
// the files after it keep their places.
char fen_letter(PieceCode code) {
    const PieceCode type = type_of(code);
    const char letter = type >= PAWN && type <= KING ? FEN_LETTERS[type] : '?';
    return colour_of(code) == BLACK ? static_cast<char>(letter - 'A' + 'a') : letter;
}

// The mark alone is not enough, since grant_castling can put it on any piece: the code must match
// too.
bool may_castle(const Piece *piece, PieceCode code) {
    return piece && piece->code == code && piece->moved == MAY_CASTLE;
}

// The file letters of the unmoved rooks beside an unmoved king on its back rank,
// White's first, each side's from the h-file down: "HAha".
std::string chess960_castling_field(const Board &board) {
    std::string field;
    for (const PieceCode colour : {WHITE, BLACK}) {
        const int32_t rank = back_rank(colour);
        bool king = false;
        for (int32_t file = 0; file < 8; ++file)
            king = king || may_castle(board.squares[file][rank], colour | KING);
        if (!king) continue;
        // Lists every unmoved rook, inner ones included, by file letter rather than K or Q, so
        // named_rook_file finds the same rooks when the text is loaded again.
        for (int32_t file = 7; file >= 0; --file)
            if (may_castle(board.squares[file][rank], colour | ROOK))
                field += static_cast<char>((colour == WHITE ? 'A' : 'a') + file);
    }
    return field;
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
            // A run of empty squares is written when a piece ends it, or after the loop when the
            // rank does. A lone white pawn on file 4 gives "4P3", and an empty rank gives "8".
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += fen_letter(piece->code);
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank < 7) fen += '/';
    }
    // A side to move that is neither colour is written as White's.
    fen += pos.side_to_move == BLACK ? " b " : " w ";
    std::string castling = board.chess960 ? chess960_castling_field(board) : "";
    for (const CastlingLetter &right : castling_letters) {
        if (board.chess960) break;
        const PieceCode colour = right.rank == 7 ? WHITE : BLACK;
        // The king and rook must both be marked and of the colour the letter stands for, which is
        // stricter than the loader. The table's order produces the usual "KQkq".
        if (may_castle(board.squares[CASTLING_KING_FILE][right.rank], colour | KING) &&
            may_castle(board.squares[right.rook_file][right.rank], colour | ROOK))
            castling += right.letter;
    }
    fen += castling.empty() ? "-" : castling;
    // Only a square on the board is written, so file 4 with rank 5 becomes "e3" and the -1 pair
    // becomes "-".
    const bool en_passant = on_board(pos.ep_file, pos.ep_rank);
    fen += " " + (en_passant ? std::string{static_cast<char>('a' + pos.ep_file),
                                           static_cast<char>('8' - pos.ep_rank)}
                             : std::string("-"));
    return fen + " " + std::to_string(pos.halfmove_clock) + " " +
           std::to_string(pos.fullmove_number);
}

// Gives eight lines of eight characters, Black's back rank first, with a line end after the last
// line too.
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
