// Sets up a FEN from the first line of the input, then walks a line of moves the
// remaining bytes choose. Every move tried is made and unmade, and the position
// must come back exactly as it was. At every position on the way the fast move
// generation, mobility, evaluation and perft must give the plain path's answers.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/text_stream.h"
#include "board_check.h"
#include "eval/evaluate.h"
#include "movegen/attack.h"
#include "movegen/mobility.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "movegen/plain.h"
#include "protocol/commands.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

// Step bytes from here on make a move by hand, as "mm" does, from the next two bytes.
constexpr uint8_t HAND_MOVE = 0xC0;
// The fifth character of a hand-made move; '\0' leaves it out.
constexpr char PROMOTION_TEXT[] = {'\0', 'q', 'r', 'b', 'n', 'Q', 'R', 'B',
                                   'N',  'k', 'K', 'p', 'x', '1', ' ', '-'};

// "what" names the step that should have left the position as it was.
void require_same(const BoardState &before, const std::string &what) {
    const std::string diff = differences(before, snapshot());
    if (diff.empty()) return;
    std::fprintf(stderr, "%s changed the position:\n%s", what.c_str(), diff.c_str());
    std::abort();
}

// Perft 2 plays every reply to every move: past this many (the moves times the
// other side's mobility, as an estimate) a position gets perft 1 only, so that a
// walk of a thousand steps among many queens still takes seconds, not tens.
constexpr int32_t PERFT_2_BUDGET = 2500;

bool same_moves(const std::vector<Move> &plain, const Move *first, const Move *last) {
    return plain.size() == static_cast<size_t>(last - first) &&
           std::equal(plain.begin(), plain.end(), first, same_move);
}

std::string texts(const Move *first, const Move *last) {
    std::string out;
    for (; first != last; ++first)
        out += move_to_text(*first) + (first->captured ? "x " : " ");
    return out;
}

void compare_lists(std::ostringstream &out, const std::string &what, const std::vector<Move> &plain,
                   const MoveList &fast) {
    if (same_moves(plain, fast.begin(), fast.end())) return;
    out << what << " differ\n  plain: " << texts(plain.data(), plain.data() + plain.size())
        << "\n  fast:  " << texts(fast.begin(), fast.end()) << "\n";
}

template <typename T>
void compare_values(std::ostringstream &out, const std::string &what, T plain, T fast) {
    if (plain != fast) out << what << ": plain " << plain << ", fast " << fast << "\n";
}

// The fast path against the plain one on the current position: empty when they
// agree, otherwise one line per difference. The choice byte picks the preferred
// move among the legal ones.
std::string fast_path_differences(uint8_t choice) {
    std::ostringstream out;
    const std::vector<Move> plain = plain_legal_moves(nullptr);
    compare_lists(out, "move lists", plain, generate_legal_moves(position, nullptr));
    if (!plain.empty()) {
        const Move &preferred = plain[choice % plain.size()];
        compare_lists(out, "move lists preferring " + move_to_text(preferred),
                      plain_legal_moves(&preferred), generate_legal_moves(position, &preferred));
    }

    PositionBits pb;
    analyse_position(position, pb);
    std::vector<Move> plain_captures;
    for (const Move &move : plain)
        if (move.captured) plain_captures.push_back(move);
    compare_lists(out, "captures", plain_captures, generate_captures(position, pb));
    // The search and perft work out the side to move's masks only.
    PositionBits own;
    analyse_position(position, own, false);
    compare_lists(out, "move lists from the side to move's masks", plain,
                  generate_legal_moves(position, own, nullptr));
    compare_values(out, "check", in_check(position.board, position.side_to_move),
                   side_in_check(position, own));

    int32_t mobility[2];
    for (int32_t side = 0; side < 2; ++side) {
        mobility[side] = plain_side_moves(side);
        compare_values(out, "mobility of side " + std::to_string(side), mobility[side],
                       count_side_moves(position, pb, side));
    }
    const int32_t score = plain_evaluate();
    compare_values(out, "evaluation", score, evaluate());
    // The material shortcut may only claim bounds the score really reaches.
    if (material_reaches(position, score + 1))
        out << "material claims more than the score " << score << "\n";

    const int32_t replies = position.side_to_move == WHITE ? mobility[1] : mobility[0];
    const int32_t depth =
        static_cast<int32_t>(plain.size()) * (replies + 1) <= PERFT_2_BUDGET ? 2 : 1;
    compare_values(out, "perft " + std::to_string(depth), plain_perft(depth), perft(depth));
    return out.str();
}

void require_fast_path_agrees(uint8_t choice) {
    const BoardState before = snapshot();
    const std::string found = fast_path_differences(choice);
    require_same(before, "comparing the fast path with the plain one");
    if (found.empty()) return;
    std::fprintf(stderr, "the fast path differs from the plain one on\n%sside %d ep %d,%d\n%s",
                 board_to_text(position.board).c_str(), position.side_to_move, position.ep_file,
                 position.ep_rank, found.c_str());
    std::abort();
}

void try_each_move(const MoveList &legal) {
    for (const Move &move : legal) {
        const BoardState before = snapshot();
        make_move(position, move);
        require_sound_board("make_move");
        unmake_move(position, move);
        require_sound_board("unmake_move");
        require_same(before, "making and unmaking " + move_to_text(move));
    }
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
void hand_move(uint8_t step, uint8_t from, uint8_t to) {
    const std::string text = hand_move_text(from, to);
    const BoardState before = snapshot();
    TextStream in(text);
    cmd_make_move(in);
    require_sound_board("mm");
    if (step & 1 || differences(before, snapshot()).empty()) return;
    cmd_unmake_move();
    require_sound_board("um");
    require_same(before, "mm and um of " + text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(data, data + size);
    const size_t line_end = std::min(input.find('\n'), input.size());
    reset_engine_state();
    load_fen(input.substr(0, line_end));
    require_sound_board("load_fen");

    for (size_t i = line_end + 1; i < input.size(); ++i) {
        const uint8_t step = static_cast<uint8_t>(input[i]);
        const MoveList legal = generate_legal_moves(position, nullptr);
        try_each_move(legal);
        require_fast_path_agrees(step);
        if (step >= HAND_MOVE) {
            if (i + 2 >= input.size()) break;
            hand_move(step, static_cast<uint8_t>(input[i + 1]), static_cast<uint8_t>(input[i + 2]));
            i += 2;
        } else if (!legal.empty()) {
            auto move = legal.begin();
            std::advance(move, step % legal.size());
            make_move(position, *move);
            require_sound_board("make_move");
        }
    }
    // The position after the last step too, preferring its first legal move.
    require_fast_path_agrees(0);
    return 0;
}
