// Playing below full strength: what each rating gives up, and the choice among
// the best lines, which never strays to a line far behind or to a mated one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "search/hash_table.h"
#include "search/strength_limit.h"

TEST(StrengthLimit, OffIsFullStrength) {
    StrengthSetting setting;
    setting.elo = STRENGTH_ELO_MIN;
    const StrengthPlan plan = plan_strength(setting, 1);
    EXPECT_FALSE(plan.limited);
    EXPECT_EQ(plan.nodes, 0);
    EXPECT_EQ(plan.lines, 1);
    EXPECT_EQ(strength_eval_noise(plan, 12345), 0);
    EXPECT_EQ(choose_line(plan, {0, 0, 0, 0}), 0);
}

TEST(StrengthLimit, EachRatingStepGivesUpLess) {
    StrengthSetting setting;
    setting.limited = true;
    StrengthPlan lower;
    for (int32_t elo = STRENGTH_ELO_MIN; elo < STRENGTH_ELO_MAX; elo += 100) {
        setting.elo = elo;
        const StrengthPlan plan = plan_strength(setting, 1);
        EXPECT_TRUE(plan.limited);
        EXPECT_EQ(plan.lines, 4) << elo;
        EXPECT_GT(plan.temperature, 0) << elo;
        EXPECT_EQ(plan.margin, 3 * plan.temperature) << elo;
        if (elo > STRENGTH_ELO_MIN) {
            EXPECT_GT(plan.nodes, lower.nodes) << elo;
            EXPECT_LT(plan.temperature, lower.temperature) << elo;
            EXPECT_LE(plan.eval_noise, lower.eval_noise) << elo;
        }
        lower = plan;
    }
    // The lowest rating still finishes three plies, whatever its budget; the top
    // gives nothing up.
    setting.elo = STRENGTH_ELO_MIN;
    const StrengthPlan bottom = plan_strength(setting, 1);
    EXPECT_GT(bottom.nodes, 0);
    EXPECT_EQ(bottom.min_depth, 3);
    setting.elo = STRENGTH_ELO_MAX;
    const StrengthPlan top = plan_strength(setting, 1);
    EXPECT_FALSE(top.limited);
    EXPECT_EQ(top.nodes, 0);
    EXPECT_EQ(top.lines, 1);
    EXPECT_EQ(top.eval_noise, 0);
}

TEST(StrengthLimit, MisjudgementIsBoundedAndTheSameForAPosition) {
    StrengthSetting setting{true, STRENGTH_ELO_MIN, 0};
    const StrengthPlan plan = plan_strength(setting, 1);
    ASSERT_GT(plan.eval_noise, 0);
    std::set<int32_t> seen;
    for (uint64_t key = 0; key < 2000; ++key) {
        const int32_t noise = strength_eval_noise(plan, key * 0x9E3779B97F4A7C15ull);
        EXPECT_LE(std::abs(noise), plan.eval_noise);
        EXPECT_EQ(noise, strength_eval_noise(plan, key * 0x9E3779B97F4A7C15ull));
        seen.insert(noise);
    }
    EXPECT_GT(seen.size(), 10u);
}

TEST(StrengthLimit, ChoiceStaysWithinTheMarginAndVariesFromSearchToSearch) {
    const struct {
        int32_t elo;
        std::vector<int32_t> scores;
        std::set<int32_t> allowed; // the lines that may be chosen
        bool varies;               // whether more than one of them is
    } cases[] = {
        // Close lines at the lowest rating: any of them.
        {STRENGTH_ELO_MIN, {30, 20, 10, 0}, {0, 1, 2, 3}, true},
        // A line a piece behind is never chosen, however low the rating.
        {STRENGTH_ELO_MIN, {50, 40, -250, -260}, {0, 1}, true},
        // A mated line is never chosen; a mate is always taken.
        {STRENGTH_ELO_MIN, {0, -MATE_VALUE + 5, -MATE_VALUE + 3}, {0}, false},
        {STRENGTH_ELO_MIN, {MATE_VALUE - 3, 200, 190}, {0}, false},
        // Near the top, a line 60 centipawns behind is outside the margin.
        {2200, {60, 0, -10}, {0}, false},
    };
    for (const auto &c : cases) {
        StrengthSetting setting{true, c.elo, 0};
        std::set<int32_t> chosen;
        for (int32_t search = 0; search < 200; ++search) {
            const StrengthPlan plan = plan_strength(setting, 42);
            chosen.insert(choose_line(plan, c.scores));
        }
        for (int32_t line : chosen)
            EXPECT_TRUE(c.allowed.count(line)) << c.elo << ": line " << line;
        EXPECT_EQ(chosen.size() > 1, c.varies) << c.elo;
        // The best line is the likeliest, and so always among those chosen.
        EXPECT_TRUE(chosen.count(0)) << c.elo;
    }
}

TEST(StrengthLimit, TheSameSearchesChooseTheSameLines) {
    StrengthSetting first{true, 1200, 0}, second{true, 1200, 0};
    for (uint64_t key = 1; key < 50; ++key)
        EXPECT_EQ(choose_line(plan_strength(first, key), {10, 5, 0, -5}),
                  choose_line(plan_strength(second, key), {10, 5, 0, -5}));
}
