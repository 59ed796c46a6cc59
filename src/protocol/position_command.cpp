#include "board/fen.h"
#include "board/move.h"
#include "board/zobrist.h"
#include "movegen/apply_moves.h"
#include "protocol/commands.h"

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
        // The FEN is every word up to "moves" or the end of the line.
        std::string fen, word;
        while (word != "moves" && !in.eof())
            if (in.read_word(word) && word != "moves") fen += " " + word;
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
