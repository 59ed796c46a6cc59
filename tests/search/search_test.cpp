// The recursive search on its own: node counting, mate and stalemate scores,
// fail-hard bounds, the capture search's peculiar alpha, and stopping.

#include <gtest/gtest.h>
#include <unistd.h>

#include "board/fen.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "movegen/attack.h"
#include "movegen/move_list.h"
#include "platform/platform.h"
#include "protocol/default_dialect.h"
#include "protocol/engine_io.h"
#include "protocol/poll.h"
#include "search/search.h"
#include "search/think.h"
#include "support/session.h"

namespace {

const char *const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"; // a1-a8 mates
const char *const BLACK_MATED = "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";    // queen g7, guarded
const char *const BLACK_STALEMATED = "7k/8/6QK/8/8/8/8/8 b - - 0 1"; // no move, no check
const char *const ROOK_TAKES_INTO_STALEMATE = "7k/5K1p/7P/8/8/R7/8/n7 w - - 0 1"; // Ra3xa1
const char *const ONE_CAPTURE_EACH = "3r2k1/pp3ppp/2n1b3/8/8/2N1B3/PP3PPP/3R2K1 w - - 0 1";

// Every test runs with an empty pipe as input and a deadline far ahead, so the
// polls inside the search find nothing to read and never stop it.
class SearchCore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(fds_), 0);
        set_input_fd(engine_->input, fds_[0]);
        s.deadline_ms = clock_ms() + 600000;
        clear_pv(s.pv_table);
    }
    void TearDown() override {
        close(fds_[0]);
        close(fds_[1]);
    }
    // The best root move's text after one iteration, "ERROR" when none raised the score.
    std::string root_text(int32_t depth) {
        Move best{};
        return search_root(s, position, depth, hooks_, best) ? move_to_text(best) : "ERROR";
    }
    // The default dialect's poll; no reports.
    class PollOnly : public ClassicHooks {
      public:
        explicit PollOnly(Engine &e) : e(e) {}
        void poll() override { poll_stop(e); }

      private:
        Engine &e;
    };
    const std::unique_ptr<Engine> engine_ = make_engine();
    Position &position = engine_->position;
    SearchState &s = engine_->search;
    PollOnly hooks_{*engine_};
    int fds_[2] = {-1, -1};
};

TEST_F(SearchCore, DepthOneCostsTwoNodesPerQuietRootMoveAndPerReSearch) {
    MoveStore store;
    // From the start position no Black reply captures or checks, so every root
    // move costs its horizon node plus one capture-search node. A later move is
    // first tried with a null window and searched again only when it beats the
    // best so far, which happens exactly when its static score is a new record.
    new_game(position);
    const MoveList moves = generate_legal_moves(store, position, nullptr);
    ASSERT_EQ(moves.size(), 20u);
    int32_t best = -MATE_SCORE;
    std::string best_text;
    int records = 0;
    bool first = true;
    for (const Move &move : moves) {
        make_move(position, move);
        for (const Move &reply : generate_legal_moves(store, position, nullptr))
            ASSERT_EQ(reply.captured, nullptr);
        ASSERT_FALSE(in_check(position.board, position.side_to_move));
        const int32_t score = -evaluate(position);
        unmake_move(position, move);
        if (score > best) {
            if (!first) ++records;
            best = score;
            best_text = move_to_text(move);
        }
        first = false;
    }
    EXPECT_EQ(records, 6);

    EXPECT_EQ(root_text(1), best_text);
    EXPECT_EQ(best_text, "e2-e4"); // e2-e3 scores the same but comes later in the list
    EXPECT_EQ(s.best_score, best);
    EXPECT_EQ(s.node_count, 2 * (20 + records));
    EXPECT_EQ(s.node_count, 52);
}

TEST_F(SearchCore, HorizonEntersTheCaptureSearchAndCountsOneNodeMore) {
    load_fen(position, ONE_CAPTURE_EACH);
    s.root_depth = 3;
    for (auto [alpha, beta] : {std::pair{-MATE_SCORE, MATE_SCORE}, {-50, 50}, {2000, 3000}}) {
        SCOPED_TRACE(std::to_string(alpha) + " " + std::to_string(beta));
        s.node_count = 0;
        const int32_t expected =
            quiescence(s, position, alpha, beta, QUIESCENCE_EVASIONS, s.root_depth, hooks_);
        const int32_t capture_nodes = s.node_count;
        s.node_count = 0;
        EXPECT_EQ(alpha_beta(s, position, 0, alpha, beta, hooks_), expected);
        EXPECT_EQ(s.node_count, capture_nodes + 1);
        EXPECT_EQ(s.pv_table.length[3], 3); // the line from the horizon is empty
    }
    // With the whole window the rook capture on d8 is looked at: more than one node.
    s.node_count = 0;
    alpha_beta(s, position, 0, -MATE_SCORE, MATE_SCORE, hooks_);
    EXPECT_GT(s.node_count, 2);
}

TEST_F(SearchCore, MateAndStalemateInsideTheTreeDependOnThePly) {
    load_fen(position, BLACK_MATED);
    s.root_depth = 3;
    EXPECT_EQ(alpha_beta(s, position, 1, -MATE_SCORE, MATE_SCORE, hooks_), 2 - MATE_SCORE); // ply 2
    s.root_depth = 1;
    EXPECT_EQ(alpha_beta(s, position, 1, -MATE_SCORE, MATE_SCORE, hooks_), -MATE_SCORE); // ply 0
    EXPECT_EQ(s.node_count, 0);

    load_fen(position, BLACK_STALEMATED);
    s.root_depth = 3;
    EXPECT_EQ(alpha_beta(s, position, 1, -MATE_SCORE, MATE_SCORE, hooks_), 0);
    EXPECT_EQ(s.node_count, 0);
}

TEST_F(SearchCore, CaptureSearchMateScoreStandPatAndExhaustedAllowance) {
    load_fen(position, BLACK_MATED);
    s.root_depth = 4;
    const int32_t static_score = evaluate(position);
    ASSERT_LT(static_score, 0);
    EXPECT_EQ(quiescence(s, position, -MATE_SCORE, MATE_SCORE, 5, s.root_depth, hooks_),
              4 + 5 - MATE_SCORE);
    EXPECT_EQ(quiescence(s, position, -MATE_SCORE, MATE_SCORE, 2, s.root_depth, hooks_),
              4 + 2 - MATE_SCORE);
    // A static score at or above beta cuts off before the missing moves are seen.
    EXPECT_EQ(quiescence(s, position, -MATE_SCORE, static_score, 5, s.root_depth, hooks_),
              static_score);
    EXPECT_EQ(quiescence(s, position, -MATE_SCORE, static_score - 7, 5, s.root_depth, hooks_),
              static_score - 7);
    // With the allowance used up the static score comes back, outside the window too.
    EXPECT_EQ(quiescence(s, position, 0, 10, 0, s.root_depth, hooks_), static_score);
    EXPECT_EQ(s.node_count, 5);

    load_fen(position, BLACK_STALEMATED);
    EXPECT_EQ(quiescence(s, position, -MATE_SCORE, MATE_SCORE, 5, s.root_depth, hooks_), 0);
}

TEST_F(SearchCore, CaptureSearchWithoutCapturesIsTheStaticScoreInsideTheWindow) {
    new_game(position); // White has no capture and is not in check
    s.root_depth = 1;
    const int32_t e = evaluate(position);
    EXPECT_EQ(quiescence(s, position, e - 10, e + 10, 5, s.root_depth, hooks_), e);
    EXPECT_EQ(quiescence(s, position, e + 5, e + 10, 5, s.root_depth, hooks_),
              e + 5); // below alpha: alpha
    EXPECT_EQ(quiescence(s, position, e - 10, e - 5, 5, s.root_depth, hooks_),
              e - 5); // at or above beta: beta
    EXPECT_EQ(quiescence(s, position, e - 10, e, 5, s.root_depth, hooks_), e);
    EXPECT_EQ(s.node_count, 4);
}

TEST_F(SearchCore, CaptureIntoStalemateReplacesAHigherAlpha) {
    // Ra3xa1 is White's only capture and leaves Black without a move and not in
    // check. Black's static score is far below the window, so it stands no pat
    // and scores the stalemate 0, which replaces White's better static score.
    load_fen(position, ROOK_TAKES_INTO_STALEMATE);
    s.root_depth = 1;
    ASSERT_GT(evaluate(position), 1000);
    EXPECT_EQ(quiescence(s, position, -MATE_SCORE, MATE_SCORE, 5, s.root_depth, hooks_), 0);
    EXPECT_EQ(s.node_count, 2);
}

TEST_F(SearchCore, FailHardBoundsAndThePrincipalVariation) {
    load_fen(position, MATE_IN_ONE);
    s.root_depth = 2;
    EXPECT_EQ(alpha_beta(s, position, 2, -MATE_SCORE, MATE_SCORE, hooks_), MATE_SCORE - 1);
    ASSERT_EQ(s.pv_table.length[0], 1);
    EXPECT_EQ(move_to_text(s.pv_table.moves[0][0]), "a1-a8");

    // A cutoff returns beta itself, never the better score behind it.
    EXPECT_EQ(alpha_beta(s, position, 2, 0, 100, hooks_), 100);
    // Nothing beats a mate at ply 1: the alpha given comes back and no line is kept.
    EXPECT_EQ(alpha_beta(s, position, 2, MATE_SCORE - 1, MATE_SCORE, hooks_), MATE_SCORE - 1);
    EXPECT_EQ(s.pv_table.length[0], 0);
}

TEST_F(SearchCore, SetStopFlagTriesNoMove) {
    new_game(position);
    s.root_depth = 3;
    s.stop_flag = true;
    EXPECT_EQ(alpha_beta(s, position, 2, -77, 55, hooks_), -77);
    EXPECT_EQ(alpha_beta(s, position, 3, 12, 13, hooks_), 12);
    EXPECT_EQ(s.node_count, 0);
    EXPECT_EQ(s.pv_table.length[0], 0);

    // Without moves the mate and stalemate scores still come back.
    load_fen(position, BLACK_MATED);
    EXPECT_EQ(alpha_beta(s, position, 1, -MATE_SCORE, MATE_SCORE, hooks_), 2 - MATE_SCORE);
    load_fen(position, BLACK_STALEMATED);
    EXPECT_EQ(alpha_beta(s, position, 1, -5, 5, hooks_), 0);
    EXPECT_TRUE(s.stop_flag);
}

TEST_F(SearchCore, MateInOneFromTheCaptureSearchAtDepthOneAndFromTheTreeAtDepthTwo) {
    load_fen(position, MATE_IN_ONE);
    EXPECT_EQ(root_text(1), "a1-a8");
    EXPECT_EQ(s.best_score, MATE_SCORE - 1 - QUIESCENCE_EVASIONS); // root depth 1 + allowance 5
    EXPECT_EQ(root_text(2), "a1-a8");
    EXPECT_EQ(s.best_score, MATE_SCORE - 1);
}

TEST_F(SearchCore, ThinkReturnsTheMoveItReportsAndForgetsAnEarlierStop) {
    std::vector<std::string> lines;
    engine_->output = [&lines](const std::string &line) { lines.push_back(line); };
    load_fen(position, MATE_IN_ONE);
    s.stop_flag = true; // left over from a stopped search
    EXPECT_EQ(run_default_search(*engine_, 2, 600000), "a1-a8");
    EXPECT_FALSE(s.stop_flag);
    EXPECT_EQ(run_default_search(*engine_, 0, 600000), "");
    EXPECT_EQ(run_default_search(*engine_, 3, -1),
              ""); // the deadline has passed before the first root move
    EXPECT_TRUE(s.stop_flag);
    engine_->output = nullptr;
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "bestmove a1-a8");
    EXPECT_EQ(lines[3], "bestmove ");
    EXPECT_EQ(lines[4], "bestmove ");
}

} // namespace
