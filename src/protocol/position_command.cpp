#include <string_view>
#include <vector>

#include "board/fen.h"
#include "board/fen_check.h"
#include "board/move.h"
#include "board/zobrist.h"
#include "movegen/apply_moves.h"
#include "movegen/attack.h"
#include "protocol/commands.h"

namespace {

// The FEN is every word up to "moves" or the end of the line; `word` is left
// holding the last word read, "moves" when the move list follows.
std::string read_fen_words(TextStream &in, std::string &word) {
    std::string fen;
    while (word != "moves" && !in.eof())
        if (in.read_word(word) && word != "moves") fen += " " + word;
    return fen;
}

// Sets the engine's position up from the FEN when the standard dialect accepts
// it; otherwise leaves it alone and tells what is wrong.
std::string set_up_checked_fen(Engine &e, const std::string &fen) {
    const CheckedFen checked = check_fen_text(fen);
    if (!checked.error.empty()) return checked.error;
    Position read;
    load_fen(read, checked.fen, e.options.chess960);
    const std::string error = placement_error(read.board);
    if (!error.empty()) return error;
    const bool white = read.side_to_move == WHITE;
    if (in_check(read.board, white ? BLACK : WHITE))
        return white ? "Black is in check with White to move"
                     : "White is in check with Black to move";
    clear_impossible_en_passant(read);
    copy_position(read, e.position);
    return "";
}

// Whether the word is written as the standard dialect writes moves: two squares
// and, for a promotion, the piece's letter ("e2e4", "e7e8q").
bool well_formed_move(const std::string &word) {
    const auto square = [&word](size_t at) {
        return word[at] >= 'a' && word[at] <= 'h' && word[at + 1] >= '1' && word[at + 1] <= '8';
    };
    if (word.size() != 4 && word.size() != 5) return false;
    return square(0) && square(2) &&
           (word.size() == 4 || std::string_view("qrbn").find(word[4]) != std::string_view::npos);
}

// Plays the move list up to its first word that is no legal move written as the
// standard dialect writes moves, and names that word.
void play_checked_moves(Engine &e, const std::string &moves) {
    TextStream list(moves);
    std::vector<std::string> words;
    std::string word;
    while (list.read_word(word))
        words.push_back(word);
    std::string written;
    for (size_t i = 0; i < words.size() && well_formed_move(words[i]); ++i)
        written += " " + words[i];
    const int32_t played = apply_move_text(e.move_store, e.position, written, &e.strong.history);
    e.position_changes += played;
    const size_t stopped_at = static_cast<size_t>(played);
    if (stopped_at < words.size())
        send_line(e, "info string illegal move '" + words[stopped_at] +
                         "': the moves from there on are not played");
}

} // namespace

void cmd_position(Engine &e, TextStream &in) {
    Position &pos = e.position;
    GameHistory &history = e.strong.history;
    std::string setup;
    in.read_word(setup);
    if (setup == "startpos") {
        new_game(pos, e.options.chess960);
        ++e.position_changes;
        history.reset(0);
    }
    if (setup == "fen") {
        std::string word;
        const std::string fen = read_fen_words(in, word);
        load_fen(pos, fen, e.options.chess960);
        ++e.position_changes;
        history.reset(pos.halfmove_clock);
        if (word == "moves")
            e.position_changes += apply_move_text(e.move_store, pos, in.rest(), &history);
    }
    // Only the word right behind the set-up word may start the move list.
    std::string word;
    if (in.read_word(word) && word == "moves")
        e.position_changes += apply_move_text(e.move_store, pos, in.rest(), &history);
}

void cmd_position_standard(Engine &e, TextStream &in) {
    std::string setup, word, error;
    in.read_word(setup);
    if (setup == "startpos") {
        if (in.read_word(word) && word != "moves")
            error = "startpos is followed by '" + word + "', not by moves";
        else
            new_game(e.position, e.options.chess960);
    } else if (setup == "fen") {
        error = set_up_checked_fen(e, read_fen_words(in, word));
    } else {
        error = "position takes startpos or fen" + (setup.empty() ? "" : ", not '" + setup + "'");
    }
    e.position_error = error;
    if (!error.empty()) {
        send_line(e, "info string position not set: " + error);
        return;
    }
    ++e.position_changes;
    e.strong.history.reset(e.position.halfmove_clock);
    if (word == "moves") play_checked_moves(e, in.rest());
}
