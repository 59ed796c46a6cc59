// The strong search from the outside: exact mate distances, draws by repetition
// and the fifty-move rule, several lines at once, the table, odd boards, and
// lone-king endings won against a real opponent.

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/zobrist.h"
#include "movegen/apply_moves.h"
#include "movegen/attack.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "search/strong_search.h"
#include "support/child_process.h"
#include "support/game_end.h"
#include "support/mate_positions.h"
#include "support/programs.h"
#include "support/session.h"

namespace {

class Recorder : public StrongReporter {
  public:
    void iteration_done(const StrongIteration &it) override { iterations.push_back(it); }
    void search_finished(const StrongFinished &f) override {
        finished = f;
        ++finish_count;
    }
    std::vector<StrongIteration> iterations;
    StrongFinished finished;
    int finish_count = 0;
};

class NeverStop : public StrongPoll {
  public:
    PollAnswer poll() override { return PollAnswer::GO_ON; }
};

std::string text(const Move &move) {
    return standard_move_text(move);
}

// Sets the position up from the FEN and searches it.
StrongResult search_fen(Position &position, StrongEngine &engine, const std::string &fen,
                        const StrongLimits &limits, const GameHistory &history = {},
                        Recorder *recorder = nullptr) {
    load_fen(position, fen);
    Recorder local;
    NeverStop poll;
    return strong_search(engine, position, history, limits, recorder ? *recorder : local, poll);
}

StrongLimits to_depth(int32_t depth) {
    StrongLimits limits;
    limits.depth = depth;
    return limits;
}

} // namespace

TEST(StrongSearch, FindsMatesWithTheirExactDistance) {
    Position position;
    for (const MatePosition &c : MATE_POSITIONS) {
        StrongEngine engine(1);
        const StrongResult r = search_fen(position, engine, c.fen, to_depth(10));
        EXPECT_TRUE(r.score.mate) << c.fen;
        EXPECT_EQ(r.score.value, c.moves) << c.fen;
        if (c.moves == 1) continue;
        // The side being mated, one move later, sees the same mate, negated.
        make_move(position, r.best);
        Recorder recorder;
        NeverStop poll;
        const StrongResult reply =
            strong_search(engine, position, {}, to_depth(10), recorder, poll);
        EXPECT_TRUE(reply.score.mate) << c.fen;
        EXPECT_EQ(reply.score.value, -(c.moves - 1)) << c.fen;
    }
}

// A mate found deep in one search and met again nearer the root in the next
// must keep its distance from the node where it was stored.
TEST(StrongSearch, HashKeepsMateDistancesRelativeToTheNode) {
    HashTable table(1);
    const uint64_t key = 0x123456789abcdefu;
    // Mate in 3 plies from a node at ply 4: the root sees MATE - 7.
    table.store(key, score_to_hash(MATE_VALUE - 7, 4), 0, 0, 5, Bound::EXACT);
    const std::optional<HashEntry> e = table.probe(key);
    ASSERT_TRUE(e);
    EXPECT_EQ(score_from_hash(e->score, 4), MATE_VALUE - 7);
    EXPECT_EQ(score_from_hash(e->score, 0), MATE_VALUE - 3);
    EXPECT_EQ(score_from_hash(e->score, 2), MATE_VALUE - 5);
    table.store(key, score_to_hash(-MATE_VALUE + 6, 2), 0, 0, 5, Bound::EXACT);
    EXPECT_EQ(score_from_hash(table.probe(key)->score, 5), -MATE_VALUE + 9);
    table.store(key, score_to_hash(-150, 9), 0, 0, 5, Bound::EXACT);
    EXPECT_EQ(score_from_hash(table.probe(key)->score, 1), -150);

    // The same through the search: after the first move of a mate in 3 and the
    // reply, a warm table still reports mate in 2.
    StrongEngine engine(4);
    const char *fen = "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1";
    Position position;
    MoveStore store;
    const StrongResult first = search_fen(position, engine, fen, to_depth(10));
    ASSERT_TRUE(first.has_best && first.has_ponder);
    load_fen(position, fen);
    apply_move_text(store, position, text(first.best) + " " + text(first.ponder));
    Recorder recorder;
    NeverStop poll;
    const StrongResult second = strong_search(engine, position, {}, to_depth(6), recorder, poll);
    EXPECT_TRUE(second.score.mate);
    EXPECT_EQ(second.score.value, 2);
}

TEST(StrongSearch, IncrementalKeysMatchKeysFromScratch) {
    MoveStore store;
    // Castling, en passant and promotions all happen within a few random moves.
    const char *fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    uint32_t seed = 12345;
    for (const char *fen : fens) {
        for (int game = 0; game < 20; ++game) {
            Position position;
            load_fen(position, fen);
            uint64_t key = position_key(position);
            for (int ply = 0; ply < 40; ++ply) {
                const MoveList moves = generate_legal_moves(store, position, nullptr);
                if (moves.empty()) break;
                seed = seed * 1103515245u + 12345u;
                const Move move = moves[static_cast<int32_t>((seed >> 8) % moves.size())];
                key = key_after_move(position, key, move);
                make_move(position, move);
                ASSERT_EQ(key, position_key(position)) << fen << " after " << text(move);
            }
        }
    }
}

// Black is lost unless it repeats; White is winning and must not repeat. The
// history holds the position the tested move leads to, four plies back.
TEST(StrongSearch, RepeatsWhenBehindAndNotWhenAhead) {
    Position position;
    // A rook and pawns up: the search's own choice is shown to repeat, then must change.
    const char *ahead = "6k1/5ppp/8/8/8/8/R4PPP/6K1 w - - 0 1";
    StrongEngine engine(4);
    const StrongResult free_choice = search_fen(position, engine, ahead, to_depth(8));
    ASSERT_TRUE(free_choice.has_best);
    make_move(position, free_choice.best);
    GameHistory history;
    history.keys = {position_key(position), 1, 2};
    history.fifty_count = 3;
    engine.new_game();
    const StrongResult avoided = search_fen(position, engine, ahead, to_depth(8), history);
    ASSERT_TRUE(avoided.has_best);
    EXPECT_NE(text(avoided.best), text(free_choice.best));
    EXPECT_GT(avoided.score.value, 200);

    // A rook down with a perpetual check: the draw is taken.
    const char *behind = "6k1/6p1/8/4Q3/8/8/qr4PP/7K w - - 0 1";
    engine.new_game();
    const StrongResult perpetual = search_fen(position, engine, behind, to_depth(12));
    ASSERT_TRUE(perpetual.has_best);
    EXPECT_FALSE(perpetual.score.mate);
    EXPECT_EQ(perpetual.score.value, 0);
    make_move(position, perpetual.best);
    EXPECT_TRUE(in_check(position.board, position.side_to_move));
}

// Everything a search learns (the table, move ordering, the static score's
// corrections) is forgotten by a new game: it plays as a fresh engine would.
TEST(StrongSearch, NewGameForgetsWhatEarlierSearchesLearned) {
    const char *game = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8";
    Position position;
    StrongEngine fresh(4), used(4);
    const StrongResult expected = search_fen(position, fresh, game, to_depth(9));
    for (const char *earlier :
         {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
          "8/2k5/3p4/p2P1p2/P2P1P2/8/8/3K4 w - - 0 1", game})
        search_fen(position, used, earlier, to_depth(9));
    used.new_game();
    const StrongResult again = search_fen(position, used, game, to_depth(9));
    EXPECT_EQ(again.nodes, expected.nodes);
    EXPECT_EQ(text(again.best), text(expected.best));
    EXPECT_EQ(again.score.value, expected.score.value);
}

TEST(StrongSearch, FiftyMoveRuleCountsFromTheFenClock) {
    Position position;
    // A queen up with no mate in one: drawn once the clock reaches 100 plies.
    const char *queen_up = "8/8/8/4k3/8/8/8/3QK3 w - - %d 1";
    const struct {
        int32_t clock;
        bool drawn;
    } cases[] = {{0, false}, {60, false}, {99, true}};
    for (const auto &c : cases) {
        char fen[80];
        std::snprintf(fen, sizeof fen, queen_up, c.clock);
        StrongEngine engine(1);
        GameHistory history;
        history.reset(c.clock);
        const StrongResult r = search_fen(position, engine, fen, to_depth(8), history);
        if (c.drawn)
            EXPECT_TRUE(!r.score.mate && r.score.value == 0) << fen;
        else
            EXPECT_GT(r.score.value, 500) << fen;
    }
    // A mate on the hundredth ply still counts.
    StrongEngine engine(1);
    GameHistory history;
    history.reset(99);
    const StrongResult mate = search_fen(position, engine, "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 99 1",
                                         to_depth(6), history);
    EXPECT_TRUE(mate.score.mate && mate.score.value == 1);
}

TEST(StrongSearch, MultiPvLinesAreDistinctAndOrdered) {
    Position position;
    StrongEngine engine(4);
    StrongLimits limits = to_depth(7);
    limits.multipv = 4;
    Recorder recorder;
    search_fen(position, engine, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
               limits, {}, &recorder);
    std::vector<StrongIteration> last;
    for (const StrongIteration &it : recorder.iterations)
        if (it.depth == 7) last.push_back(it);
    ASSERT_EQ(last.size(), 4u);
    std::set<std::string> firsts;
    for (size_t i = 0; i < last.size(); ++i) {
        EXPECT_EQ(last[i].multipv, static_cast<int32_t>(i) + 1);
        ASSERT_FALSE(last[i].pv.empty());
        firsts.insert(text(last[i].pv.front()));
        if (i > 0) {
            EXPECT_LE(last[i].score.value, last[i - 1].score.value);
        }
    }
    EXPECT_EQ(firsts.size(), 4u);
    EXPECT_EQ(text(recorder.finished.best), text(last[0].pv.front()));

    // Only the moves asked for are searched.
    StrongLimits only = to_depth(5);
    load_fen(position, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    only.only = {move_from_text(position, "a2a3"), move_from_text(position, "h2h3")};
    const StrongResult r = search_fen(
        position, engine, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", only);
    EXPECT_TRUE(text(r.best) == "a2a3" || text(r.best) == "h2h3") << text(r.best);
}

TEST(StrongSearch, HashResizesKeepsTheOldTableOnFailureAndClears) {
    Position position;
    HashTable table(2);
    EXPECT_EQ(table.megabytes(), 2u);
    table.store(42, 77, 0, 0, 3, Bound::EXACT);
    std::string error;
    // More than a table may have (or a 32-bit process can): refused, and the old
    // table stays whole.
    const size_t too_much = sizeof(size_t) == 8 ? size_t{1} << 40 : size_t{4000};
    EXPECT_FALSE(table.resize(too_much, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(table.resize(HashTable::MOST_MEGABYTES + 1, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(table.megabytes(), 2u);
    ASSERT_TRUE(table.probe(42));
    EXPECT_EQ(table.probe(42)->score, 77);
    EXPECT_FALSE(table.resize(0, error));
    table.clear();
    EXPECT_FALSE(table.probe(42));
    EXPECT_EQ(table.hashfull(), 0);
    ASSERT_TRUE(table.resize(8, error));
    EXPECT_EQ(table.megabytes(), 8u);
    EXPECT_FALSE(table.probe(42));
    // A search fills it; hashfull shows it.
    StrongEngine engine(1);
    Recorder recorder;
    search_fen(position, engine, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
               to_depth(9), {}, &recorder);
    EXPECT_GT(recorder.iterations.back().hashfull, 0);
}

TEST(StrongSearch, OddBoardsGetALegalMoveOrNone) {
    MoveStore store;
    const char *fens[] = {
        "8/8/8/8/8/8/8/R7 w - - 0 1",   // no kings
        "k7/8/8/8/8/8/8/KK6 w - - 0 1", // two White kings
        "k7/8/8/8/8/8/8/K6R x - - 0 1", // no side to move
        "k6R/8/8/8/8/8/8/K7 w - - 0 1", // the side not to move in check
        "k7/8/8/8/8/8/8/K6R w - - 0 1", // sound, for comparison
        "kq6/8/8/8/8/8/8/K7 w - - 0 1", // sound, White has one move
    };
    for (const char *fen : fens) {
        StrongEngine engine(1);
        Recorder recorder;
        StrongLimits limits = to_depth(4);
        Position position;
        const StrongResult r = search_fen(position, engine, fen, limits, {}, &recorder);
        EXPECT_EQ(recorder.finish_count, 1) << fen;
        load_fen(position, fen);
        const MoveList legal = generate_legal_moves(store, position, nullptr);
        EXPECT_EQ(r.has_best, !legal.empty()) << fen;
        bool found = false;
        for (const Move &m : legal)
            found = found || text(m) == text(r.best);
        if (r.has_best) {
            EXPECT_TRUE(found) << fen;
        }
    }
}

namespace {

// Plays one game from the position, the strong search (at the strength given)
// as White against stockfish at full strength as Black; the result as White's points.
std::string play_out(const std::string &fen, const std::string &stockfish,
                     const StrengthSetting &strength = {}) {
    ChildProcess opponent({stockfish});
    opponent.send_line("uci");
    opponent.read_until("uciok");
    opponent.send_line("isready");
    opponent.read_until("readyok");
    Position position;
    MoveStore store;
    load_fen(position, fen);
    GameHistory history;
    history.reset(position.halfmove_clock);
    StrongEngine engine(8);
    engine.strength = strength;
    std::string moves;
    std::map<uint64_t, int32_t> seen;
    for (int ply = 0; ply < 200; ++ply) {
        if (const auto end = game_end(store, position, history, seen, moves)) return *end;
        std::string move;
        if (position.side_to_move == WHITE) {
            StrongLimits limits;
            // A node budget rather than a clock, so that slow (sanitized) builds
            // think as much as fast ones.
            limits.nodes = 20000;
            Recorder recorder;
            NeverStop poll;
            const StrongResult r = strong_search(engine, position, history, limits, recorder, poll);
            move = text(r.best);
        } else {
            opponent.send_line("position fen " + fen + (moves.empty() ? "" : " moves" + moves));
            opponent.send_line("go movetime 30");
            const std::vector<std::string> lines = opponent.read_until("bestmove");
            if (lines.empty() || lines.back().rfind("bestmove ", 0) != 0) return "no reply";
            std::istringstream in(lines.back());
            in >> move >> move;
        }
        moves += " " + move;
        apply_move_text(store, position, move, &history);
    }
    return "too long:" + moves;
}

} // namespace

TEST(StrongSearch, MatesALoneKingWithQueenOrRookAgainstStockfish) {
    const std::string stockfish = find_program("stockfish");
    if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
    const char *fens[] = {
        "8/8/8/4k3/8/8/8/3QK3 w - - 0 1",
        "8/8/8/4k3/8/8/8/4K2R w - - 0 1",
        "7K/8/8/3k4/8/8/8/R7 w - - 0 1",
    };
    for (const char *fen : fens)
        EXPECT_EQ(play_out(fen, stockfish), "mate") << fen;
}

TEST(StrongSearch, MatesWithQueenAgainstALoneKingAtEveryStrength) {
    const std::string stockfish = find_program("stockfish");
    if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
    for (int32_t elo : {STRENGTH_ELO_MIN, 1800, STRENGTH_ELO_MAX})
        EXPECT_EQ(play_out("8/8/8/4k3/8/8/8/3QK3 w - - 0 1", stockfish, {true, elo, 0}), "mate")
            << elo;
}

namespace {

// Says "pondering" for the first polls, then lets the search run on its clock.
class PonderThenGo : public StrongPoll {
  public:
    explicit PonderThenGo(int pondering_polls) : left_(pondering_polls) {}
    PollAnswer poll() override {
        ++polls;
        return left_-- > 0 ? PollAnswer::PONDERING : PollAnswer::GO_ON;
    }
    int polls = 0;

  private:
    int left_;
};

} // namespace

// While pondering no clock applies: a 1 ms budget starts only when the poll
// stops saying so.
TEST(StrongSearch, PonderingSuspendsTheClock) {
    StrongEngine engine(4);
    Position position;
    load_fen(position, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    StrongLimits limits;
    limits.movetime_ms = 1;
    limits.move_overhead_ms = 0;
    PonderThenGo poll(300);
    Recorder recorder;
    const StrongResult r = strong_search(engine, position, {}, limits, recorder, poll);
    EXPECT_TRUE(r.has_best);
    EXPECT_GT(poll.polls, 300);
    // Once the clock runs, the search ends within a few polls.
    EXPECT_LT(poll.polls, 400);
}

namespace {

struct DeepSearch {
    int32_t depth = 0;
    bool has_best = false;
};

// A depth-16 search from a middle game, with the engine's state on the heap as the
// dialect keeps it.
void *deep_search(void *out) {
    auto engine = std::make_unique<StrongEngine>(16);
    Position position;
    load_fen(position, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8");
    Recorder recorder;
    NeverStop poll;
    const StrongResult r = strong_search(*engine, position, {}, to_depth(16), recorder, poll);
    *static_cast<DeepSearch *>(out) = {r.depth, r.has_best};
    return nullptr;
}

} // namespace

// A thread's stack is often far smaller than the main thread's (and a Windows
// program's main stack is small too): a deep search must fit in half a megabyte.
TEST(StrongSearch, ADeepSearchFitsInASmallStack) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    DeepSearch result;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, deep_search, &result), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
    EXPECT_TRUE(result.has_best);
    EXPECT_EQ(result.depth, 16);
}

namespace {

class CountingPoll : public StrongPoll {
  public:
    explicit CountingPoll(uint32_t every) : every_(every) {}
    PollAnswer poll() override {
        ++polls;
        return PollAnswer::GO_ON;
    }
    uint32_t interval() const override { return every_; }
    int64_t polls = 0;

  private:
    uint32_t every_;
};

} // namespace

// The search polls as often as its poll asks: a dialect reading input where nodes
// are slow asks often.
TEST(StrongSearch, PollsAtThePollsInterval) {
    for (const uint32_t every : {128u, 1024u}) {
        StrongEngine engine(4);
        Position position;
        load_fen(position, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
        StrongLimits limits;
        limits.nodes = 51200;
        CountingPoll poll(every);
        Recorder recorder;
        const StrongResult r = strong_search(engine, position, {}, limits, recorder, poll);
        EXPECT_GE(r.nodes, 51200u);
        // Once at the start, then every `every` nodes.
        EXPECT_EQ(poll.polls, 1 + static_cast<int64_t>(r.nodes / every)) << every;
    }
}
