#pragma once

#include <string>

#include "board/move.h"

struct GameHistory;
class MoveStore;

// Plays the moves of a blank-separated list; stops at the first word that names
// no legal move of the side to move. Each move played raises the fullmove number
// and, when a history is given, is recorded in it. Returns how many were played.
int32_t apply_move_text(MoveStore &store, Position &pos, const std::string &text,
                        GameHistory *history = nullptr);
