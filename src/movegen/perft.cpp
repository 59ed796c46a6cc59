/*
 * Walks the legal move tree depth first on one shared position, making and unmaking each move, and
 * sums the leaves; the last ply is counted without listing its moves.
 */
#include "movegen/perft.h"

#include "board/make_move.h"
#include "movegen/move_count.h"
#include "movegen/move_list.h"

namespace {

// Positions counted between two polls: the poll reads the input, a system call.
constexpr uint32_t POLL_INTERVAL = 256;

struct PerftRun {
    MoveStore &store;
    PerftPoll *poll;
    uint32_t until_poll = POLL_INTERVAL;
    bool stopped = false;

    bool stop_now() {
        // Once set, stopped stays true, so every level of the recursion leaves its loop without
        // polling again.
        if (!poll || stopped || --until_poll > 0) return stopped;
        until_poll = POLL_INTERVAL;
        stopped = poll->stop();
        return stopped;
    }

    uint64_t count(Position &pos, int32_t depth) {
        if (depth <= 0) return 1;
        PositionBits pb;
        analyse_position(pos, pb, false);
        // The last ply needs only the number of moves, not the moves.
        if (depth == 1) {
            if (pos.side_to_move != WHITE && pos.side_to_move != BLACK) return 0;
            return static_cast<uint64_t>(count_side_moves(pos, pb, side_index(pos.side_to_move)));
        }
        uint64_t sum = 0;
        // Stays open during the recursion: deeper lists open above it in the store and are given
        // up first.
        const MoveList moves = generate_unordered_moves(store, pos, pb);
        for (const Move &move : moves) {
            // Tested before the move is made, so stopping leaves pos as it was on entry.
            if (stop_now()) break;
            make_move(pos, move);
            sum += count(pos, depth - 1);
            unmake_move(pos, move);
        }
        return sum;
    }
};

} // namespace

uint64_t perft(MoveStore &store, Position &pos, int32_t depth, PerftPoll *poll) {
    PerftRun run{store, poll};
    return run.count(pos, depth);
}
