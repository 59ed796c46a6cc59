#pragma once

#include <string>

#include "board/text_stream.h"
#include "movegen/perft.h"
#include "protocol/engine.h"

extern const char *const engine_author;

// Reads one line and runs its command. False once the engine should end:
// after "quit", or when the input has ended.
bool handle_command(Engine &e);

void send_id(Engine &e);

// "position startpos|fen <FEN> [moves ...]", read from behind the word "position".
void cmd_position(Engine &e, TextStream &in);
// The same for the standard dialect, which sets up only what a game can reach
// (board/fen_check.h): anything else, or a line with neither set-up word, gets an
// "info string", sets no position and leaves Engine::position_error saying why.
// A move list stops at its first illegal move, which an "info string" names.
void cmd_position_standard(Engine &e, TextStream &in);

// "go" of the standard dialect: every limit in any order, the first reached ends it.
void cmd_go_standard(Engine &e, const std::string &line);

// Diagnostic commands typed by hand.
void cmd_make_move(Engine &e, TextStream &in);
void cmd_unmake_move(Engine &e);
void cmd_perfit(Engine &e, TextStream &in);
void cmd_evaluate(Engine &e);
// "d": the board, then "Fen: " and the position's FEN.
void cmd_display(Engine &e);
// "go perft N": "e2e4: 20" per root move in generation order, an empty line,
// then "Nodes searched: N". Once the poll says stop, nothing more is written.
void cmd_go_perft(Engine &e, int32_t depth, PerftPoll &poll);
