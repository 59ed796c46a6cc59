#pragma once

// The strong search: principal-variation search with a transposition table,
// pruning and reductions, draws by repetition, the fifty-move rule and
// insufficient material, several best lines at once, and a time manager.
// It is given limits (strong_limits.h), reports plain records
// (strong_result.h) and polls through the interfaces below; it writes nothing
// itself.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/zobrist.h"
#include "movegen/move_list.h"
#include "search/hash_table.h"
#include "search/history.h"
#include "search/strength_limit.h"
#include "search/strong_limits.h"
#include "search/strong_result.h"
#include "search/thread_pool.h"

constexpr int32_t STRONG_MAX_PLY = 128;

class StrongReporter {
  public:
    virtual ~StrongReporter() = default;
    virtual void iteration_done(const StrongIteration &) {}
    virtual void root_move_started(const StrongRootMove &) {}
    virtual void search_finished(const StrongFinished &) {}
};

enum class PollAnswer {
    GO_ON,     // searching normally
    PONDERING, // searching on the opponent's time: no time limit applies
    STOP,      // end the search now
};

// Called every interval() nodes (and once at the start): input, "stop", "ponderhit".
// Time limits are the search's own; the poll need not look at the clock.
class StrongPoll {
  public:
    virtual ~StrongPoll() = default;
    virtual PollAnswer poll() = 0;
    // A poll that reads input chooses how often; one that only answers may be rare.
    virtual uint32_t interval() const { return 1024; }
};

// What one thread of the strong search keeps between searches: its move
// statistics and the room for its move lists.
struct StrongThreadData {
    // Empties the statistics, as for a new game.
    void clear();

    SearchHistory history;
    MoveStore move_store;
};

// The most threads a search may use. A 32-bit process runs out of address space
// for the stacks and search records of a few hundred threads: it gets 64.
constexpr int32_t STRONG_MAX_THREADS = sizeof(void *) >= 8 ? 256 : 64;

// What the strong search keeps between searches, owned by whoever runs it.
class StrongEngine {
  public:
    explicit StrongEngine(size_t hash_megabytes = 16) : hash(hash_megabytes) {}
    // A new game: the table and the move-ordering statistics are emptied.
    void new_game();
    // The threads a search uses, the caller's among them (1 to
    // STRONG_MAX_THREADS); the others wait in a pool between searches.
    void set_threads(int32_t count);
    int32_t threads() const { return static_cast<int32_t>(helpers.size()) + 1; }

    HashTable hash;
    StrongThreadData main; // the calling thread's
    // Playing below full strength (off: the search is as strong as it can be).
    // A limited search uses one thread: the levels were measured so.
    StrengthSetting strength;
    // The other threads' data, and the threads.
    std::vector<std::unique_ptr<StrongThreadData>> helpers;
    ThreadPool pool;
};

// Searches the position and leaves it as it found it, with the engine's
// threads: they share the table and search the same root, each on its own board
// with its own statistics; the calling thread alone polls, reports and decides
// when to stop and which move to play. The history holds the
// keys of the game's earlier positions and the fifty-move count. On a board the
// search cannot describe soundly (no king, two kings, odd pieces, no side to
// move, the side not to move in check) it plays the first legal move.
StrongResult strong_search(StrongEngine &engine, Position &pos, const GameHistory &history,
                           const StrongLimits &limits, StrongReporter &reporter, StrongPoll &poll);
