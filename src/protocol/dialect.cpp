/*
 * Defines the two dialects as tables of texts, functions and a poll interval. The default table
 * leaves the poll, start and command entries null, while the standard one fills them with
 * functions that set up a game and handle its extra words. Every new game started here also raises
 * position_changes.
 */
#include "protocol/dialect.h"

#include <algorithm>
#include <cctype>

#include "board/fen.h"
#include "protocol/commands.h"
#include "protocol/engine.h"
#include "protocol/engine_io.h"
#include "protocol/options.h"
#include "protocol/standard_poll.h"
#include "protocol/strong_go.h"

namespace {

void start_standard(Engine &e) {
    new_game(e.position);
    // Without this, a move recorded by cmd_make_move could be taken back from a position it was
    // never played in.
    ++e.position_changes;
    reset_options(e);
}

bool standard_command(Engine &e, const std::string &word, TextStream &rest) {
    if (word == "setoption") {
        // An empty reason means there is nothing to report. The word counts as handled either way,
        // so a refused option is not also reported as an unknown command.
        const std::string reason = set_option(rest, e);
        if (!reason.empty()) send_line(e, "info string " + reason);
        return true;
    }
    // Unlike start_standard, this does not call reset_options.
    if (word == "ucinewgame") {
        new_game(e.position);
        ++e.position_changes;
        strong_new_game(e);
        return true;
    }
    if (word == "d") {
        cmd_display(e);
        return true;
    }
    return false;
}

std::vector<std::string> no_option_lines() {
    return {};
}

std::vector<std::string> standard_option_lines() {
    return option_lines();
}

} // namespace

const Dialect default_dialect = {
    "Vaskel", move_to_text, "unknown command: ", false, cmd_go, nullptr, 1024,
    nullptr,  nullptr,      no_option_lines};

// Where nodes are slow (a large capture search evaluates every one of them) 1024
// nodes can take 10 ms or more; a clock in a game needs the deadline kept closer.
const Dialect standard_dialect = {"Vaskel 0.1",
                                  standard_move_text,
                                  "info string unknown command: ",
                                  true,
                                  cmd_go_standard,
                                  poll_standard,
                                  128,
                                  start_standard,
                                  standard_command,
                                  standard_option_lines};

std::string standard_move_text(const Move &move) {
    // Derived from the default notation by dropping hyphens and lowering letters, so e2-e4 becomes
    // e2e4.
    std::string text = move_to_text(move);
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    // tolower is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
