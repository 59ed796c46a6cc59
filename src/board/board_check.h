#pragma once

#include <string>

#include "board/piece.h"

// Empty when the board agrees with its piece records; otherwise one line per fault.
// Checked: each record stands on the square it names and belongs to the set-up,
// the masks and piece counts match the records, the king pointers
// name kings of the set-up, and the side to move and en-passant square are sane.
std::string board_faults(const Position &pos);

// Reports the faults with a context line on standard error and aborts.
void require_sound_board(const Position &pos, const char *context);

// Debug and sanitizer builds check the board after every make and unmake;
// elsewhere the check compiles to nothing.
#ifdef VASKEL_CHECKS
#define VASKEL_CHECK_BOARD(pos, context) require_sound_board(pos, context)
#else
#define VASKEL_CHECK_BOARD(pos, context) static_cast<void>(0)
#endif
