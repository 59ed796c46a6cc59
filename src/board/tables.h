#pragma once

#include <cstdint>
#include <map>

#include "board/piece.h"

// Translation tables between text and numbers. They start empty and are
// filled again at every set-up.
extern std::map<int32_t, char> char_of_file;
extern std::map<char, int32_t> file_of_char;
extern std::map<int32_t, char> char_of_rank;
extern std::map<char, int32_t> rank_of_char;
extern std::map<PieceCode, char> char_of_piece;
extern std::map<char, PieceCode> piece_of_char;

void init_tables();

// A key the table does not hold yields zero and leaves the table as it is.
template <typename Key, typename Value> Value lookup(const std::map<Key, Value> &table, Key key) {
    auto it = table.find(key);
    return it == table.end() ? Value{} : it->second;
}
