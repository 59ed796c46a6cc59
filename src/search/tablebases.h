#pragma once

// Syzygy endgame tables, read through libfathom where the build has it
// (VASKEL_TABLEBASES); without it nothing is ever loaded and every probe fails.
// The tables are the program's: one set is loaded at a time. WDL probes are
// safe from every thread; a root probe reads the DTZ tables, which are not, so
// only one thread at a time may make one.

#include <cstdint>
#include <string>
#include <vector>

#include "board/piece.h"

// Whether this build can read tables at all.
bool tablebases_built();

// The folder separator of a path of several folders.
#ifdef _WIN32
constexpr char TABLEBASE_PATH_SEPARATOR = ';';
#else
constexpr char TABLEBASE_PATH_SEPARATOR = ':';
#endif

// What loading a path found: the table files (WDL and DTZ each count) in its
// folders, the most men they cover, and the folders that do not exist.
struct TablebaseLoad {
    int32_t files = 0;
    int32_t most_men = 0;
    std::vector<std::string> missing_folders;
};

// Loads the tables in the path's folders in place of those loaded before; an
// empty path unloads them. A path whose folders hold no table changes nothing.
TablebaseLoad load_tablebases(const std::string &path);
// The most men of the loaded tables, 0 when none are.
int32_t tablebase_men();

// A result with best play for the side to move. With the fifty-move rule a
// cursed win and a blessed loss are draws: the win comes too late.
enum class TableResult : int8_t { LOSS = -2, BLESSED_LOSS = -1, DRAW = 0, CURSED_WIN = 1, WIN = 2 };

// Whether the tables can answer for the position: few enough men, no castling
// right left, and the men of the two colours and six types alone.
bool within_tables(const Position &pos);

// The position's result by the WDL tables, as if the fifty-move count were 0.
bool probe_wdl(const Position &pos, TableResult &result);

// The position's result and its distance in plies to the next capture or pawn
// move that keeps it (0 for a draw), by the DTZ tables, for a fifty-move count.
bool probe_dtz(const Position &pos, int32_t fifty, TableResult &result, int32_t &dtz);

// A root move and how the tables rank it: a higher rank is a better result for
// the mover (a win sooner within the fifty-move rule, a loss later).
struct TableRootMove {
    int32_t from_file, from_rank, to_file, to_rank;
    PieceCode promotion; // the type, or 0
    int32_t rank;
};

// Ranks the legal moves of the position by the DTZ tables, or by the WDL tables
// where DTZ tables are missing. `repeated`: a position since the last capture or
// pawn move came twice, so a win must make progress now. `fifty_rule`: a win the
// fifty-move rule takes away counts as a draw.
bool rank_root_moves(const Position &pos, int32_t fifty, bool repeated, bool fifty_rule,
                     std::vector<TableRootMove> &moves);

// Probes that found the position in the tables, since the count was last reset.
uint64_t tablebase_hits();
void reset_tablebase_hits();
void count_tablebase_hit();
