#pragma once

#include <string>

// Empty when the board and its piece records agree; otherwise one line per fault.
std::string board_faults();

// Reports the faults with a context line and aborts, so the fuzzer keeps the input.
void require_sound_board(const char *context);
