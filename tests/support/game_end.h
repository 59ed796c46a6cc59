#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "board/move.h"
#include "board/zobrist.h"
#include "movegen/move_list.h"

// How a game played out in a test stands before the next move: "mate", or
// "stalemate", "repetition" or "fifty moves" followed by " after" and the moves
// played; nothing while it goes on. `seen` counts each position's visits and
// takes this one.
std::optional<std::string> game_end(MoveStore &store, Position &position,
                                    const GameHistory &history, std::map<uint64_t, int32_t> &seen,
                                    const std::string &played);
