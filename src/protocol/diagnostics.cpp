/*
 * Runs the commands for looking inside the engine: playing and taking back one move, counting move
 * trees, showing the board and printing the evaluation. The take-back pair works through
 * e.debug_move, which keeps the move and the position counter read when it was played. Both
 * counting commands work on e.position itself and hand e.move_store to perft, so the position must
 * be as before when they end. Bad arguments are dropped silently or, for the per-move count,
 * answered with an info line.
 */
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "board/castling.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "platform/platform.h"
#include "protocol/commands.h"
#include "protocol/dialect.h"
#include "protocol/engine_io.h"
#include "search/tablebases.h"

namespace {

constexpr int32_t MAX_PERFT_DEPTH = 127;

bool square_text(char file, char rank) {
    return file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8';
}

// Whether unmake_move could take the word's move back exactly. The move itself
// need not be legal.
bool can_take_back(const Position &pos, const std::string &word) {
    // The length test comes first, as the four characters read after it must exist.
    if (word.size() < 4 || !square_text(word[0], word[1]) || !square_text(word[2], word[3]))
        return false;
    const Board &board = pos.board;
    // Files count from a as 0 and ranks downwards from 8 as 0, so "e2e4" gives ff 4, fr 6, tf 4,
    // tr 4.
    const int32_t ff = word[0] - 'a', fr = '8' - word[1], tf = word[2] - 'a', tr = '8' - word[3];
    const Piece *mover = board.squares[ff][fr];
    if (!mover || (ff == tf && fr == tr)) return false;
    const PieceCode colour = colour_of(mover->code);
    const Piece *target = board.squares[tf][tr];
    if (target && colour_of(target->code) == colour) return false;
    if (word.size() > 4) {
        const std::string letters = "qrbnQRBN";
        // Index 0 is the eighth rank, where White promotes: "e7e8q" has tr 0 and passes for a
        // white pawn, while "e2e4q" is refused.
        const int32_t last_rank = colour == WHITE ? 0 : 7;
        if (letters.find(word[4]) == std::string::npos || type_of(mover->code) != PAWN ||
            tr != last_rank)
            return false;
    }
    if (type_of(mover->code) == KING)
        if (const CastlingSide *side = castling_toward(ff, tf)) {
            // Only a castling along the king's rank, with a rook of its own colour.
            const Piece *rook = castling_rook(board, ff, fr, *side);
            // Colour and type share one piece code, so colour | ROOK matches a rook of the king's
            // own colour and nothing else.
            if (tr != fr || !rook || rook->code != (colour | ROOK)) return false;
        }
    return true;
}

} // namespace

void cmd_make_move(Engine &e, TextStream &in) {
    std::string word;
    in.read_word(word);
    if (!can_take_back(e.position, word)) return;
    DebugMove &debug = e.debug_move;
    // The move is read before make_move changes the board, and the same Move object is kept for
    // unmake_move. A second move overwrites the record, so one step at most can be taken back.
    debug.move = move_from_text(e.position, word);
    make_move(e.position, debug.move);
    debug.on_board = true;
    debug.changes = e.position_changes;
}

void cmd_unmake_move(Engine &e) {
    DebugMove &debug = e.debug_move;
    // A differing counter means the position has changed since, and undoing the kept move there
    // would corrupt the board.
    if (!debug.on_board || debug.changes != e.position_changes) return;
    unmake_move(e.position, debug.move);
    debug.on_board = false;
}

void cmd_perfit(Engine &e, TextStream &in) {
    int32_t depth = -1;
    if (!in.read_int(depth) || depth < 0 || depth > MAX_PERFT_DEPTH) return;
    const uint32_t start = clock_ms();
    const uint64_t count = perft(e.move_store, e.position, depth);
    const uint32_t end = clock_ms();
    send_line(e,
              "perfit result for depth " + std::to_string(depth) + " is:" + std::to_string(count));
    // Unsigned subtraction stays right when the clock wraps: from 4294967290 to 10 is 16 ms.
    const double elapsed = static_cast<int32_t>(end - start);
    std::ostringstream rate;
    rate << static_cast<double>(count) * 1000.0 / elapsed;
    send_line(e, "nodes per sec: " + rate.str());
}

namespace {

const char *result_name(TableResult result) {
    switch (result) {
    case TableResult::LOSS:
        return "loss";
    case TableResult::BLESSED_LOSS:
        return "blessed loss";
    case TableResult::DRAW:
        return "draw";
    case TableResult::CURSED_WIN:
        return "cursed win";
    case TableResult::WIN:
        break;
    }
    return "win";
}

} // namespace

void cmd_display(Engine &e) {
    send_line(e, board_to_text(e.position.board) + "Fen: " + position_to_fen(e.position));
    // With tables loaded: the position's result with best play and its distance
    // to the next capture or pawn move, or that the tables do not hold it.
    if (tablebase_men() == 0) return;
    // Filled by whichever probe succeeds; the second is a fallback that gives the result without a
    // distance.
    TableResult result;
    int32_t dtz = 0;
    // The game's fifty-move count: the position's own field stays as the FEN gave it.
    if (probe_dtz(e.position, e.strong.history.fifty_count, result, dtz))
        send_line(e, std::string("Tablebases: ") + result_name(result) + ", DTZ " +
                         std::to_string(dtz));
    else if (probe_wdl(e.position, result))
        send_line(e, std::string("Tablebases: ") + result_name(result) + ", no DTZ");
    else
        send_line(e, "Tablebases: not within the tables");
}

void cmd_go_perft(Engine &e, int32_t depth, PerftPoll &poll) {
    if (depth < 0 || depth > MAX_PERFT_DEPTH) {
        send_line(e,
                  "info string perft takes a depth from 0 to " + std::to_string(MAX_PERFT_DEPTH));
        return;
    }
    // Depth 0 counts the position itself as one node and lists no moves.
    uint64_t total = depth == 0 ? 1 : 0;
    if (depth > 0) {
        PositionBits pb;
        analyse_position(e.position, pb, false);
        const MoveList moves = generate_unordered_moves(e.move_store, e.position, pb);
        for (const Move &move : moves) {
            make_move(e.position, move);
            const uint64_t count = perft(e.move_store, e.position, depth - 1, &poll);
            // The move comes off before the stop test, so a stopped count still leaves the
            // position as it was.
            unmake_move(e.position, move);
            // Stopped: the moves counted in full stay written, nothing more comes.
            if (poll.stop()) return;
            send_line(e, standard_move_text(move) + ": " + std::to_string(count));
            total += count;
        }
    }
    send_line(e, "");
    send_line(e, "Nodes searched: " + std::to_string(total));
}

void cmd_evaluate(Engine &e) {
    send_line(e, std::to_string(evaluate(e.position)));
}
