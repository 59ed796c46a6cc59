#include "board/fen.h"
#include "board/move.h"
#include "board/zobrist.h"
#include "movegen/apply_moves.h"
#include "protocol/commands.h"
#include "protocol/strong_go.h"

void cmd_position(TextStream &in) {
    GameHistory &history = game_history();
    std::string setup;
    in.read_word(setup);
    if (setup == "startpos") {
        new_game();
        history.reset(0);
    }
    if (setup == "fen") {
        // The FEN is every word up to "moves" or the end of the line.
        std::string fen, word;
        while (word != "moves" && !in.eof())
            if (in.read_word(word) && word != "moves") fen += " " + word;
        load_fen(fen);
        history.reset(position.halfmove_clock);
        if (word == "moves") apply_move_text(in.rest(), &history);
    }
    // Only the word right behind the set-up word may start the move list.
    std::string word;
    if (in.read_word(word) && word == "moves") apply_move_text(in.rest(), &history);
}
