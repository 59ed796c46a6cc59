/*
 * Checks the fast move generation, check detection, mobility, evaluation and perft against slow
 * plain versions on one position. Each mismatch adds text to one stream, so an empty result means
 * full agreement. The plain move list is made first and serves as the reference for the later
 * lists and counts. The masks and attack sets worked out along the way are passed on to later
 * checks, so the order of the steps matters.
 */
#include "support/fast_path.h"

#include <algorithm>
#include <sstream>

#include "board/piece.h"
#include "eval/evaluate.h"
#include "movegen/attack.h"
#include "movegen/legality.h"
#include "movegen/move_count.h"
#include "movegen/move_list.h"
#include "movegen/perft.h"
#include "oracle/plain.h"
#include "support/board_state.h"

namespace {

// Captures are marked with an x, so two lists that differ just in that flag also read differently.
std::string texts(const Move *first, const Move *last) {
    std::string out;
    for (; first != last; ++first)
        out += move_to_text(*first) + (first->captured ? "x " : " ");
    return out;
}

void compare_lists(std::ostringstream &out, const std::string &what, const std::vector<Move> &plain,
                   const MoveList &fast) {
    // The sizes are compared first because std::equal is given no end for the fast list and would
    // read past it if that were shorter. Order counts: the same moves in another sequence are a
    // difference.
    const bool same = plain.size() == static_cast<size_t>(fast.end() - fast.begin()) &&
                      std::equal(plain.begin(), plain.end(), fast.begin(), same_move);
    if (same) return;
    out << what << " differ\n  plain: " << texts(plain.data(), plain.data() + plain.size())
        << "\n  fast:  " << texts(fast.begin(), fast.end()) << "\n";
}

template <typename T>
void compare_values(std::ostringstream &out, const std::string &what, T plain, T fast) {
    // Both values share one type, so a caller has to convert first, as is done with the size of
    // the move list below.
    if (plain != fast) out << what << ": plain " << plain << ", fast " << fast << "\n";
}

} // namespace

std::string fast_path_differences(MoveStore &store, Position &position, const PreferMove &prefer,
                                  int32_t perft_2_budget) {
    std::ostringstream out;
    const std::vector<Move> plain = plain_legal_moves(position, nullptr);
    compare_lists(out, "move lists", plain, generate_legal_moves(store, position, nullptr));
    // The callback picks a move to be put forward from the plain list. When it returns null, the
    // comparisons with a preferred move are left out.
    const Move *preferred = prefer(plain);
    const std::vector<Move> expected = preferred ? plain_legal_moves(position, preferred) : plain;
    const std::string preferring = preferred ? " preferring " + move_to_text(*preferred) : "";
    if (preferred)
        compare_lists(out, "move lists" + preferring, expected,
                      generate_legal_moves(store, position, preferred));

    PositionBits pb;
    analyse_position(position, pb);
    // Filtering keeps the plain order, so the capture generators must yield captures in the same
    // sequence as the full list.
    std::vector<Move> plain_captures;
    for (const Move &move : plain)
        if (move.captured) plain_captures.push_back(move);
    compare_lists(out, "captures", plain_captures, generate_captures(store, position, pb));
    SideAttacks attacks[2];
    // This has to run before the second capture comparison, which takes the attack sets handed to
    // evaluate here.
    const Evaluation both = evaluate(position, pb, attacks);
    compare_lists(out, "captures from the attack sets", plain_captures,
                  generate_captures(store, position, pb, attacks));
    compare_values(out, "moves to play", static_cast<int32_t>(plain.size()), both.moves_to_play);
    const bool check = in_check(position.board, position.side_to_move);
    compare_values(out, "check", check, side_in_check(position, pb));
    // The search and perft work out the side to move's masks only.
    PositionBits own;
    // A separate set of masks is used, so the full set in pb stays available for the mobility
    // counts below.
    analyse_position(position, own, false);
    compare_lists(out, "move lists from the side to move's masks", plain,
                  generate_legal_moves(store, position, own, nullptr));
    if (preferred)
        compare_lists(out, "move lists from the side to move's masks" + preferring, expected,
                      generate_legal_moves(store, position, own, preferred));
    compare_values(out, "check from the side to move's masks", check, side_in_check(position, own));

    int32_t mobility[2];
    for (int32_t side = 0; side < 2; ++side) {
        // The plain counts are kept for both sides, since the perft depth is chosen from them
        // further down.
        mobility[side] = plain_side_moves(position, side);
        compare_values(out, "mobility of side " + std::to_string(side), mobility[side],
                       count_side_moves(position, pb, side));
    }
    // This score also tests the material shortcut: at a score of 35, a claim to reach 36 is
    // reported.
    const int32_t score = plain_evaluate(position);
    compare_values(out, "evaluation", score, evaluate(position));
    // The material shortcut may only claim bounds the score really reaches.
    if (material_reaches(position, score + 1))
        out << "material claims more than the score " << score << "\n";

    // The other side's mobility in the current position stands in for the number of replies to
    // each move. It is an estimate, as a move can change it.
    const int32_t replies = position.side_to_move == WHITE ? mobility[1] : mobility[0];
    // With 20 moves and 20 replies the estimate is 20 * 21 = 420, so depth 2 is searched if the
    // budget is at least 420. Otherwise the slow plain perft stops at depth 1.
    const int32_t depth =
        static_cast<int32_t>(plain.size()) * (replies + 1) <= perft_2_budget ? 2 : 1;
    for (int32_t d = 1; d <= depth; ++d)
        compare_values(out, "perft " + std::to_string(d), plain_perft(position, d),
                       perft(store, position, d));
    return out.str();
}
