/*
 * Turns one input line into one action. The dialect is offered the command first and may take it
 * over; otherwise the shared names are tried, and what is left goes back to the dialect as
 * unknown.
 */
#include "protocol/commands.h"

#include "board/fen.h"
#include "protocol/dialect.h"
#include "protocol/engine_io.h"

const char *const engine_author = "Quillworth";

// The closing "uciok" must come last, since a UCI interface takes it as the end of the id and
// option lines.
void send_id(Engine &e) {
    send_line(e, std::string("id name ") + e.dialect->id_name());
    send_line(e, std::string("id author ") + engine_author);
    for (const std::string &line : e.dialect->option_lines())
        send_line(e, line);
    send_line(e, "uciok");
}

bool handle_command(Engine &e) {
    std::string line;
    if (!read_line(e.input, line)) return false;
    TextStream in(line);
    std::string command;
    in.read_word(command);

    // The stream already stands behind the command word, so handlers read only arguments; "go"
    // instead gets the whole line and parses it afresh.
    if (e.dialect->command(e, command, in)) return true;
    if (command == "uci")
        send_id(e);
    else if (command == "isready")
        send_line(e, "readyok");
    else if (command == "ucinewgame") {
        new_game(e.position);
        ++e.position_changes;
    } else if (command == "position")
        cmd_position(e, in);
    else if (command == "go")
        e.dialect->go(e, line);
    else if (command == "mm")
        cmd_make_move(e, in);
    else if (command == "um")
        cmd_unmake_move(e);
    else if (command == "print")
        send_line(e, board_to_text(e.position.board) + std::to_string(e.position.side_to_move));
    else if (command == "perfit")
        cmd_perfit(e, in);
    else if (command == "quit")
        return false;
    else if (command == "ev")
        cmd_evaluate(e);
    else if (command == "stop")
        ; // No search runs while commands are read; a search reads its own "stop".
    else
        e.dialect->unknown_command(e, command);
    // Unknown commands also end up here, so a mistyped line does not stop the engine.
    return true;
}
