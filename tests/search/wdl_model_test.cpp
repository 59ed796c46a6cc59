#include <gtest/gtest.h>

#include "board/fen.h"
#include "search/wdl_model.h"
#include "support/session.h"

namespace {

int32_t material_of(const char *fen) {
    const auto engine = make_engine();
    load_fen(engine->position, fen);
    return wdl_material(engine->position.board.bits);
}

} // namespace

TEST(WdlModel, MaterialCountsBothSidesMen) {
    EXPECT_EQ(material_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 78);
    EXPECT_EQ(material_of("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 0);
    EXPECT_EQ(material_of("4k3/1q6/8/8/3n4/8/1P6/R3K3 b - - 0 1"), 1 + 5 + 3 + 9);
}

TEST(WdlModel, MatesAreCertain) {
    for (int32_t moves : {1, 7, 120}) {
        const Wdl win = wdl_of_mate(moves), loss = wdl_of_mate(-moves);
        EXPECT_EQ(std::make_tuple(win.win, win.draw, win.loss), std::make_tuple(1000, 0, 0));
        EXPECT_EQ(std::make_tuple(loss.win, loss.draw, loss.loss), std::make_tuple(0, 0, 1000));
    }
    const Wdl mated = wdl_of_mate(0); // "mate 0": the side to move is mated
    EXPECT_EQ(mated.loss, 1000);
}

// Over a grid of scores and materials (past both ends of the fitted range): the
// shares are per mille and sum to 1000, the other side sees the mirror image,
// wins never fall and losses never rise as the score goes up, and a level score
// is an even game.
TEST(WdlModel, SharesSumMirrorAndFollowTheScore) {
    for (int32_t material = 0; material <= 100; material += 4) {
        SCOPED_TRACE(material);
        Wdl previous = wdl_of_score(-30000, material);
        EXPECT_EQ(previous.loss, 1000);
        for (int32_t score = -3000; score <= 3000; score += 7) {
            const Wdl wdl = wdl_of_score(score, material);
            const Wdl other = wdl_of_score(-score, material);
            ASSERT_GE(std::min({wdl.win, wdl.draw, wdl.loss}), 0) << score;
            ASSERT_EQ(wdl.win + wdl.draw + wdl.loss, 1000) << score;
            ASSERT_EQ(std::make_tuple(wdl.win, wdl.draw, wdl.loss),
                      std::make_tuple(other.loss, other.draw, other.win))
                << score;
            ASSERT_GE(wdl.win, previous.win) << score;
            ASSERT_LE(wdl.loss, previous.loss) << score;
            previous = wdl;
        }
        EXPECT_EQ(wdl_of_score(30000, material).win, 1000);
        const Wdl level = wdl_of_score(0, material);
        EXPECT_EQ(level.win, level.loss);
    }
}
