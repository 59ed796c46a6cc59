#include "protocol/commands.h"

#include "board/fen.h"
#include "protocol/dialect.h"
#include "protocol/engine_io.h"

const char *const engine_author = "Quillworth";

namespace {

// Commands a standard client may send that this engine has no use for.
bool is_quiet_extra(const std::string &command) {
    return command.empty() || command == "setoption" || command == "debug" ||
           command == "register" || command == "ponderhit";
}

} // namespace

void send_id() {
    send_line(std::string("id name ") + dialect().id_name);
    send_line(std::string("id author ") + engine_author);
    for (const std::string &line : dialect().option_lines())
        send_line(line);
    send_line("uciok");
}

bool handle_command() {
    std::string line;
    if (!read_line(line)) return false;
    TextStream in(line);
    std::string command;
    in.read_word(command);

    if (dialect().command && dialect().command(command, in)) return true;
    if (command == "uci")
        send_id();
    else if (command == "isready")
        send_line("readyok");
    else if (command == "ucinewgame")
        new_game();
    else if (command == "position")
        cmd_position(in);
    else if (command == "go")
        dialect().go(line);
    else if (command == "mm")
        cmd_make_move(in);
    else if (command == "um")
        cmd_unmake_move();
    else if (command == "print")
        send_line(board_to_text(position.board) + std::to_string(position.side_to_move));
    else if (command == "perfit")
        cmd_perfit(in);
    else if (command == "quit")
        return false;
    else if (command == "ev")
        cmd_evaluate();
    else if (command == "stop")
        ; // No search runs while commands are read; a search reads its own "stop".
    else if (dialect().quiet_extras && is_quiet_extra(command))
        ;
    else
        send_line(dialect().unknown_command + command);
    return true;
}
