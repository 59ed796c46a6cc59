// The UCI_Chess960 option: set-ups, move texts, "d", "go perft" and both searches.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/dialect.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// A new engine for each script keeps an option set in one case from reaching the next.
Lines run_standard(const std::string &script) {
    const auto engine = make_engine(standard_dialect);
    return run_session(*engine, script);
}

bool has_line(const Lines &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Returns the first "Fen: " line without its five-character label, or "" when there is none, which
// then fails the comparison instead of throwing.
std::string fen_line(const Lines &lines) {
    for (const std::string &line : lines)
        if (line.rfind("Fen: ", 0) == 0) return line.substr(5);
    return "";
}

// Both end in a newline, so a script can be put straight behind them.
const char *const ON = "setoption name UCI_Chess960 value true\n";
const char *const OFF = "setoption name UCI_Chess960 value false\n";

} // namespace

// "go perft 1" prints each root move with its count, here 1, so the list shows how castling is
// written. The absent lines make sure that the other style is not printed as well. In the last
// case the king castles from g1 to g1, a move that only the rook's square can express.
TEST(Chess960Uci, CastlingIsTheKingTakingItsRookOnlyWithTheOptionOn) {
    const std::string corners = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\ngo perft 1\n";
    const struct {
        const char *name;
        std::string script;
        std::vector<const char *> listed, absent;
    } cases[] = {
        {"off by default", corners, {"e1g1: 1", "e1c1: 1"}, {"e1h1: 1", "e1a1: 1"}},
        {"on", ON + corners, {"e1h1: 1", "e1a1: 1"}, {"e1g1: 1", "e1c1: 1"}},
        {"on, then off again", ON + std::string(OFF) + corners, {"e1g1: 1"}, {"e1h1: 1"}},
        {"king on g1 stays there or goes to c1",
         ON + std::string("position fen 4k3/8/8/8/8/8/8/R5KR w HA - 0 1\ngo perft 1\n"),
         {"g1h1: 1", "g1a1: 1"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Lines lines = run_standard(c.script);
        for (const char *line : c.listed)
            EXPECT_TRUE(has_line(lines, line)) << line;
        for (const char *line : c.absent)
            EXPECT_FALSE(has_line(lines, line)) << line;
    }
}

// A castling move in the wrong style must not be played: the expected FEN then still has White to
// move with all the rights. The rights follow the option too, as HAha with it and KQkq without.
TEST(Chess960Uci, MovesAreReadInTheOptionsStyleAndDShowsTheRightsAlike) {
    // White can castle king side at once, as f1 and g1 are empty; the trailing space lets a case
    // append its move.
    const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 ";
    const struct {
        const char *name;
        std::string script;
        const char *fen_start;
    } cases[] = {
        {"the start position keeps its set-up, written with file letters",
         ON + std::string("position startpos\nd\n"),
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - "},
        {"king takes rook castles", ON + italian + "e1h1\nd\n",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b ha - "},
        {"the king's two-square step is no move in Chess960", ON + italian + "e1g1\nd\n",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w HAha - "},
        {"nor is king takes rook outside it", italian + "e1h1\nd\n",
         "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - "},
        {"a Chess960 set-up",
         ON + std::string("position fen 1r2k1r1/8/8/8/8/8/8/4K3 b gb - 0 1 moves e8b8\nd\n"),
         "2kr2r1/8/8/8/8/8/8/4K3 w - - "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fen = fen_line(run_standard(c.script));
        // Only the length of fen_start is compared, which leaves the move counters out.
        EXPECT_EQ(fen.substr(0, std::string(c.fen_start).size()), c.fen_start);
    }
}

// The kings stand on the g-file between rooks on f and h, hence the rights HFhf; the total counts
// the positions three plies deep.
TEST(Chess960Uci, GoPerftCountsAChess960Position) {
    const Lines lines = run_standard(
        ON + std::string("position fen bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1\n"
                         "go perft 3\n"));
    EXPECT_TRUE(has_line(lines, "Nodes searched: 9006"));
}

// Castling queen side from b1 is the only mate: both searches must find it and write it
// as the king taking its rook.
TEST(Chess960Uci, BothSearchesPlayCastling) {
    for (const char *search : {"Classic", "Strong"}) {
        SCOPED_TRACE(search);
        const Lines lines = run_standard(ON + std::string("setoption name Search value ") + search +
                                         "\nposition fen 8/8/8/8/8/4N3/PPP4p/RK5k w A - 0 1\n"
                                         "go depth 3\n");
        ASSERT_FALSE(lines.empty());
        // The king cannot step onto its own rook, so b1a1 can only mean castling, while b1c1 could
        // also be a plain king step.
        EXPECT_EQ(lines.back(), "bestmove b1a1");
    }
}
