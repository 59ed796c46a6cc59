// Sets up a FEN from the first line of the input, then walks a line of moves the
// remaining bytes choose. Every move tried is made and unmade, and the position
// must come back exactly as it was, and the position key and the network's hidden
// layer carried across it (and the key across a passed move) must equal those
// worked out afresh. At every position on the way the fast move generation,
// mobility, evaluation and perft must give the plain path's answers.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "board/board_check.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/text_stream.h"
#include "board/zobrist.h"
#include "eval/strong_net.h"
#include "movegen/move_list.h"
#include "protocol/commands.h"
#include "support/board_state.h"
#include "support/fast_path.h"
#include "support/session.h"

namespace {

// Step bytes from here on make a move by hand, as "mm" does, from the next two bytes.
constexpr uint8_t HAND_MOVE = 0xC0;
// The fifth character of a hand-made move; '\0' leaves it out.
constexpr char PROMOTION_TEXT[] = {'\0', 'q', 'r', 'b', 'n', 'Q', 'R', 'B',
                                   'N',  'k', 'K', 'p', 'x', '1', ' ', '-'};

// "what" names the step that should have left the position as it was.
void require_same(const Position &position, const BoardState &before, const std::string &what) {
    const std::string diff = differences(before, snapshot(position));
    if (diff.empty()) return;
    std::fprintf(stderr, "%s changed the position:\n%s", what.c_str(), diff.c_str());
    std::abort();
}

// Past this many of the moves times the replies a position gets perft 1 only,
// so that a walk of a thousand steps among many queens still takes seconds, not tens.
constexpr int32_t PERFT_2_BUDGET = 2500;

void require_fast_path_agrees(MoveStore &store, Position &position, uint8_t choice) {
    const BoardState before = snapshot(position);
    // The choice byte picks the preferred move among the legal ones.
    const auto prefer = [choice](const std::vector<Move> &plain) {
        return plain.empty() ? nullptr : &plain[choice % plain.size()];
    };
    const std::string found = fast_path_differences(store, position, prefer, PERFT_2_BUDGET);
    require_same(position, before, "comparing the fast path with the plain one");
    if (found.empty()) return;
    std::fprintf(stderr, "the fast path differs from the plain one on\n%sside %d ep %d,%d\n%s",
                 board_to_text(position.board).c_str(), position.side_to_move, position.ep_file,
                 position.ep_rank, found.c_str());
    std::abort();
}

[[noreturn]] void fail_on(const Position &position, const std::string &what) {
    std::fprintf(stderr, "%s on\n%sside %d ep %d,%d\n", what.c_str(),
                 board_to_text(position.board).c_str(), position.side_to_move, position.ep_file,
                 position.ep_rank);
    std::abort();
}

void try_each_move(Position &position, const MoveList &legal) {
    const uint64_t key = position_key(position);
    NetAccumulator layer;
    net_refresh(strong_net_weights, position.board.bits, layer);
    for (const Move &move : legal) {
        const BoardState before = snapshot(position);
        const uint64_t carried_key = key_after_move(position, key, move);
        const BoardBits bits_before = position.board.bits;
        // The fuzz build checks the board inside make and unmake.
        make_move(position, move);
        // A FEN may name an en-passant square a pawn can walk onto; the move then
        // counts as taking en passant, and no key follows it.
        const bool walks_onto_ep = move.is_en_passant && move.from_file == move.to_file;
        if (!walks_onto_ep && carried_key != position_key(position))
            fail_on(position, "the key carried across " + move_to_text(move) + " differs");
        NetAccumulator carried, fresh;
        net_update(strong_net_weights, bits_before, position.board.bits, layer, carried);
        net_refresh(strong_net_weights, position.board.bits, fresh);
        if (std::memcmp(&carried, &fresh, sizeof fresh) != 0)
            fail_on(position, "the layer carried across " + move_to_text(move) + " differs");
        unmake_move(position, move);
        require_same(position, before, "making and unmaking " + move_to_text(move));
    }
    // A passed move, as the search makes it: the other side to move, no en passant.
    if (position.side_to_move != WHITE && position.side_to_move != BLACK) return;
    const uint64_t carried_key = key_after_null(position, key);
    const int32_t ep_file = position.ep_file, ep_rank = position.ep_rank;
    const PieceCode side = position.side_to_move;
    position.side_to_move = side == WHITE ? BLACK : WHITE;
    position.ep_file = position.ep_rank = -1;
    if (carried_key != position_key(position))
        fail_on(position, "the key carried across a passed move differs");
    position.side_to_move = side;
    position.ep_file = ep_file;
    position.ep_rank = ep_rank;
}

std::string hand_move_text(uint8_t from, uint8_t to) {
    std::string text{char('a' + (from & 7)), char('1' + ((from >> 3) & 7)), char('a' + (to & 7)),
                     char('1' + ((to >> 3) & 7))};
    const char promotion = PROMOTION_TEXT[(from >> 6) * 4 + (to >> 6)];
    if (promotion) text += promotion;
    return text;
}

// Plays the move as "mm" would; an odd step byte keeps it on the board, an even one
// takes it back with "um" and expects the position as it was. A refused move is
// not taken back: "um" would take back an earlier one that was kept.
void hand_move(Engine &e, uint8_t step, uint8_t from, uint8_t to) {
    Position &position = e.position;
    const std::string text = hand_move_text(from, to);
    const BoardState before = snapshot(position);
    TextStream in(text);
    cmd_make_move(e, in);
    require_sound_board(position, "mm");
    if (step & 1 || differences(before, snapshot(position)).empty()) return;
    cmd_unmake_move(e);
    require_sound_board(position, "um");
    require_same(position, before, "mm and um of " + text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(data, data + size);
    const size_t line_end = std::min(input.find('\n'), input.size());
    const auto engine = make_engine();
    Position &position = engine->position;
    load_fen(position, input.substr(0, line_end));
    require_sound_board(position, "load_fen");

    for (size_t i = line_end + 1; i < input.size(); ++i) {
        const uint8_t step = static_cast<uint8_t>(input[i]);
        const MoveList legal = generate_legal_moves(engine->move_store, position, nullptr);
        try_each_move(position, legal);
        require_fast_path_agrees(engine->move_store, position, step);
        if (step >= HAND_MOVE) {
            if (i + 2 >= input.size()) break;
            hand_move(*engine, step, static_cast<uint8_t>(input[i + 1]),
                      static_cast<uint8_t>(input[i + 2]));
            i += 2;
        } else if (!legal.empty()) {
            auto move = legal.begin();
            std::advance(move, step % legal.size());
            make_move(position, *move);
        }
    }
    // The position after the last step too, preferring its first legal move.
    require_fast_path_agrees(engine->move_store, position, 0);
    return 0;
}
