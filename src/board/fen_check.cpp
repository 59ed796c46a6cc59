/*
 * Turns FEN text into either one error sentence or a complete six-field FEN, then judges the board
 * that is set up from it. The text pass touches no board: it splits the text into words, tests
 * them in a fixed order and rebuilds them in a normal form. The board passes read piece counts,
 * king pointers and squares, so the pieces must be placed first. Error functions here return an
 * empty string for no fault, and their callers hand on the first one that is not empty.
 */
#include "board/fen_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "board/text_stream.h"

namespace {

const char *const PIECE_LETTERS = "PNBRQKpnbrqk";

// strchr also finds the terminating null of its list, so without the first test a null character
// would count as a listed letter.
bool is_one_of(char c, const char *letters) {
    return c != '\0' && std::strchr(letters, c) != nullptr;
}

std::string quoted(const std::string &text) {
    return "'" + text + "'";
}

// The first rank written is the eighth.
std::string rank_count_error(int32_t rank, int32_t squares) {
    // Ranks are counted from 1 in the order written, so the third one is reported as rank 6. The
    // caller stops as soon as a rank passes 8 squares, so its full length is not known here.
    return "rank " + std::to_string(9 - rank) + " of the placement holds " +
           (squares > 8 ? "more than 8" : std::to_string(squares)) + " squares, not 8";
}

// A digit adds that many empty squares and a letter adds one: "4P3" gives 4 + 1 + 3 = 8. A slash
// closes a rank and starts the next count at zero, so "//" reports a rank of 0 squares.
std::string placement_text_error(const std::string &placement) {
    int32_t rank = 1, squares = 0;
    for (const char c : placement) {
        if (c == '/') {
            if (squares != 8) return rank_count_error(rank, squares);
            if (++rank > 8) return "the placement has more than 8 ranks";
            squares = 0;
            continue;
        }
        if (c >= '1' && c <= '8')
            squares += c - '0';
        else if (is_one_of(c, PIECE_LETTERS))
            ++squares;
        else
            return "the placement holds " + quoted(std::string(1, c));
        // Stops a long rank before its count can grow large.
        if (squares > 8) return rank_count_error(rank, squares);
    }
    // No slash closes the last rank, so its length is tested here.
    if (squares != 8) return rank_count_error(rank, squares);
    if (rank != 8) return "the placement has " + std::to_string(rank) + " ranks, not 8";
    return "";
}

// Order and repeats are not checked. A dash is accepted only as the whole field, so "K-" is
// refused.
std::string castling_text_error(const std::string &castling) {
    if (castling == "-") return "";
    for (const char c : castling)
        if (!is_one_of(c, "KQkq") && !(c >= 'A' && c <= 'H') && !(c >= 'a' && c <= 'h'))
            return "the castling field " + quoted(castling) + " holds " + quoted(std::string(1, c));
    return "";
}

bool names_a_square(const std::string &word) {
    return word.size() == 2 && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8';
}

// A counter's word as a number within [low, high]; false when it is none.
bool read_counter(const std::string &word, int32_t low, int32_t high, int32_t &value) {
    // The number must fill the whole word, so "12x" is refused. One out of range is pulled to the
    // nearest bound instead: a halfmove clock of 1500 becomes 1000.
    const DecimalNumber number = read_decimal(word, 0);
    if (!number.digits || number.length != word.size()) return false;
    value = std::clamp(number.value, low, high);
    return true;
}

int32_t count_of(const Board &board, PieceCode code) {
    return board.bits.count[code];
}

// The men of a colour beyond the set a game starts with, each standing for a
// pawn that was promoted.
int32_t promoted_men(const Board &board, PieceCode colour) {
    const struct {
        PieceCode type;
        int32_t at_start;
    } sets[] = {{QUEEN, 1}, {ROOK, 2}, {BISHOP, 2}, {KNIGHT, 2}};
    // Each type is held at zero or above, so a missing rook cannot hide an extra queen: three
    // queens and one rook give 2 + 0 = 2.
    int32_t promoted = 0;
    for (const auto &set : sets)
        promoted += std::max(count_of(board, colour | set.type) - set.at_start, 0);
    return promoted;
}

std::string side_error(const Board &board, PieceCode colour) {
    const std::string side = colour == WHITE ? "White" : "Black";
    const int32_t kings = count_of(board, colour | KING);
    if (kings == 0) return side + " has no king";
    if (kings > 1) return side + " has " + std::to_string(kings) + " kings";
    const int32_t pawns = count_of(board, colour | PAWN);
    if (pawns > 8) return side + " has " + std::to_string(pawns) + " pawns";
    int32_t men = 0;
    for (PieceCode type = PAWN; type <= KING; ++type)
        men += count_of(board, colour | type);
    // With one king and at most 8 pawns, a 17th man would also break the promotion test below;
    // testing here first gives the plainer message.
    if (men > 16) return side + " has " + std::to_string(men) + " men";
    if (promoted_men(board, colour) > 8 - pawns)
        return side + " has more promoted men than missing pawns";
    return "";
}

// The fields of a FEN as words; the ones left out are empty.
struct FenWords {
    std::string placement, side, castling, en_passant, halfmove, fullmove, extra;
};

// The two counters are written only when their words are present and numeric, so the caller must
// set the defaults. The en-passant word never causes an error.
std::string fen_words_error(const FenWords &words, int32_t &halfmove_clock,
                            int32_t &fullmove_number) {
    if (words.placement.empty()) return "no FEN";
    const std::string placement = placement_text_error(words.placement);
    if (!placement.empty()) return placement;
    if (words.side.empty()) return "the FEN has no side to move";
    if (words.side != "w" && words.side != "b")
        return "the side to move is " + quoted(words.side) + ", not w or b";
    const std::string castling = castling_text_error(words.castling);
    if (!castling.empty()) return castling;
    if (!words.halfmove.empty() &&
        !read_counter(words.halfmove, 0, MAX_HALFMOVE_CLOCK, halfmove_clock))
        return "the halfmove clock " + quoted(words.halfmove) + " is not a number";
    if (!words.fullmove.empty() &&
        !read_counter(words.fullmove, 1, MAX_FULLMOVE_NUMBER, fullmove_number))
        return "the fullmove number " + quoted(words.fullmove) + " is not a number";
    if (!words.extra.empty()) return "the FEN goes on past its six fields: " + quoted(words.extra);
    return "";
}

} // namespace

CheckedFen check_fen_text(const std::string &fen) {
    TextStream in(fen);
    FenWords words{"", "", "-", "-", "", "", ""};
    // The chain stops at the first word it cannot read, so the fields after that one keep their
    // initial values.
    in.read_word(words.placement) && in.read_word(words.side) && in.read_word(words.castling) &&
        in.read_word(words.en_passant) && in.read_word(words.halfmove) &&
        in.read_word(words.fullmove) && in.read_word(words.extra);
    int32_t halfmove_clock = 0, fullmove_number = 1;
    CheckedFen checked;
    checked.error = fen_words_error(words, halfmove_clock, fullmove_number);
    if (!checked.error.empty()) return checked;
    // Words ending in "w KQkq z9 1500 3" come out as "w KQkq - 1000 3".
    checked.fen = words.placement + " " + words.side + " " + words.castling + " " +
                  (names_a_square(words.en_passant) ? words.en_passant : "-") + " " +
                  std::to_string(halfmove_clock) + " " + std::to_string(fullmove_number);
    return checked;
}

std::string placement_error(const Board &board) {
    for (const PieceCode colour : {WHITE, BLACK}) {
        const std::string error = side_error(board, colour);
        if (!error.empty()) return error;
    }
    // Both sides have passed the test for exactly one king, which is why these pointers are used
    // without a null test.
    const Piece *white = board.white_king, *black = board.black_king;
    if (std::abs(white->file - black->file) <= 1 && std::abs(white->rank - black->rank) <= 1)
        return "the kings stand next to each other";
    for (const int32_t rank : {0, 7})
        for (int32_t file = 0; file < 8; ++file) {
            const Piece *piece = board.squares[file][rank];
            if (piece && type_of(piece->code) == PAWN)
                return std::string("a pawn stands on ") + static_cast<char>('a' + file) +
                       (rank == 0 ? "8" : "1");
        }
    return "";
}

void clear_impossible_en_passant(Position &pos) {
    // Only a square with both parts negative counts as already clear; one with a single negative
    // part goes on and is cleared below.
    if (pos.ep_file < 0 && pos.ep_rank < 0) return;
    const bool white = pos.side_to_move == WHITE;
    // Rank indices count from the eighth rank: White's target stands on index 2.
    const int32_t step = white ? 1 : -1;
    const int32_t target = white ? 2 : 5;
    const Board &board = pos.board;
    // Indexes the board by the en-passant file unchecked, so it may run only after on_board has
    // passed; the null pawn test below keeps that order.
    const auto stands = [&board, &pos](int32_t rank) { return board.squares[pos.ep_file][rank]; };
    const Piece *pawn = on_board(pos.ep_file, pos.ep_rank) && pos.ep_rank == target
                            ? stands(target + step)
                            : nullptr;
    const PieceCode mover = white ? BLACK : WHITE;
    // With White to move and e6 as target (index 2), a black pawn must stand on e5 (index 3), with
    // e6 and e7 (index 1) empty.
    if (!pawn || pawn->code != (mover | PAWN) || stands(target) || stands(target - step)) {
        pos.ep_file = -1;
        pos.ep_rank = -1;
    }
}
