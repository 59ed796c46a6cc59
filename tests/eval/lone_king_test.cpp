// The rule for boards where a side has only its king: it sees both colours
// alike, prefers what leads to mate or a queen, and calls a force that cannot
// mate nearly even.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/piece.h"
#include "eval/lone_king.h"

namespace {

// The same position with the colours exchanged and the board turned over.
std::string mirrored(const std::string &fen) {
    std::istringstream in(fen);
    std::string placement, side;
    in >> placement >> side;
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : placement + "/") {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            const auto u = static_cast<unsigned char>(c);
            rank += static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
        }
    }
    std::string out;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it)
        out += (out.empty() ? "" : "/") + *it;
    return out + (side == "w" ? " b" : " w") + " - - 0 1";
}

int32_t score_of(const std::string &fen) {
    Position position;
    load_fen(position, fen);
    return lone_king_score(position);
}

} // namespace

TEST(LoneKing, SeesBothColoursAlikeAndFromTheSideToMove) {
    const char *fens[] = {
        "8/8/8/3k4/8/8/8/R3K3 b - - 0 1",        "8/8/8/4k3/8/8/8/3QK3 w - - 0 1",
        "7k/8/5K2/8/8/8/8/2B1N3 w - - 0 1",      "8/8/1P6/8/8/3k4/2K5/8 w - - 0 1",
        "4k3/R7/8/3N4/2P5/8/5PP1/6K1 b - - 0 1", "8/8/8/8/8/2k5/8/KB6 w - - 0 1",
    };
    for (const char *fen : fens) {
        const int32_t score = score_of(fen);
        EXPECT_NE(score, 0) << fen;
        EXPECT_EQ(score_of(mirrored(fen)), score) << fen << " / " << mirrored(fen);
        // The same board with the other side to move.
        std::string other = fen;
        const size_t at = other.find(' ');
        other[at + 1] = other[at + 1] == 'w' ? 'b' : 'w';
        EXPECT_NE(score > 0, score_of(other) > 0) << fen;
    }
    EXPECT_EQ(score_of("8/8/8/3k4/8/8/8/4K3 w - - 0 1"), 0);
}

// Each pair: the first board is nearer the win than the second, White to move.
TEST(LoneKing, PrefersWhatLeadsToMateOrAQueen) {
    struct Case {
        const char *better, *worse, *why;
    };
    const Case cases[] = {
        {"k7/8/8/8/8/8/8/3QK3 w - - 0 1", "8/8/8/4k3/8/8/8/3QK3 w - - 0 1", "king on the edge"},
        {"8/8/8/8/4k3/8/4K3/R7 w - - 0 1", "8/8/8/8/4k3/8/8/R3K3 w - - 0 1", "kings near"},
        // The bishop is on a dark square: a1 and h8 are the corners to mate in.
        {"8/8/8/8/8/8/2K5/k1B1N3 w - - 0 1", "k7/8/2K5/8/8/8/8/2B1N3 w - - 0 1",
         "the bishop's corner"},
        // The king on f4 cannot catch the pawn on b5; on c4 it can.
        {"8/8/8/1P6/5k2/8/8/7K w - - 0 1", "8/8/8/1P6/2k5/8/8/7K w - - 0 1",
         "a pawn the king cannot catch"},
        {"8/1P6/8/8/2k5/8/8/1K6 w - - 0 1", "8/8/8/8/1P6/2k5/8/1K6 w - - 0 1", "a pawn further on"},
        {"8/8/8/8/8/8/8/k1K1Q3 w - - 0 1", "8/8/8/8/8/8/8/k1K1N3 w - - 0 1",
         "a queen, not a knight"},
    };
    for (const Case &c : cases)
        EXPECT_GT(score_of(c.better), score_of(c.worse)) << c.why;
}

TEST(LoneKing, AForceThatCannotMateIsNearlyEven) {
    const char *fens[] = {
        "8/8/8/3k4/8/8/8/2N1K3 w - - 0 1",  // a knight
        "8/8/8/3k4/8/8/8/2B1K3 w - - 0 1",  // a bishop
        "8/8/8/3k4/8/8/8/1NN1K3 w - - 0 1", // two knights
        "8/8/8/3k4/8/8/B7/1B2K3 w - - 0 1", // two bishops of one colour
    };
    for (const char *fen : fens)
        EXPECT_LT(std::abs(score_of(fen)), 100) << fen;
    EXPECT_GT(score_of("8/8/8/3k4/8/8/8/1BB1K3 w - - 0 1"), 500) << "bishops of both colours";
}
