#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "sprt.h"

namespace {

Pentanomial pentanomial(long long ll, long long ld, long long even, long long wd, long long ww) {
    Pentanomial pairs;
    const long long counts[5] = {ll, ld, even, wd, ww};
    for (int k = 0; k < 5; ++k)
        pairs.counts[k] = counts[k];
    return pairs;
}

Pentanomial mirrored(const Pentanomial &pairs) {
    Pentanomial out;
    for (int k = 0; k < 5; ++k)
        out.counts[k] = pairs.counts[4 - k];
    return out;
}

} // namespace

TEST(Sprt, BoundsAndVerdicts) {
    // log(beta / (1 - alpha)) and log((1 - beta) / alpha).
    SprtSettings even;
    EXPECT_NEAR(sprt_lower_bound(even), -2.944439, 1e-6);
    EXPECT_NEAR(sprt_upper_bound(even), 2.944439, 1e-6);
    SprtSettings lopsided;
    lopsided.beta = 0.1;
    EXPECT_NEAR(sprt_lower_bound(lopsided), -2.251292, 1e-6);
    EXPECT_NEAR(sprt_upper_bound(lopsided), 2.890372, 1e-6);

    EXPECT_EQ(sprt_verdict(2.95, even), SprtVerdict::H1);
    EXPECT_EQ(sprt_verdict(2.94, even), SprtVerdict::CONTINUE);
    EXPECT_EQ(sprt_verdict(-2.94, even), SprtVerdict::CONTINUE);
    EXPECT_EQ(sprt_verdict(-2.95, even), SprtVerdict::H0);
}

TEST(Sprt, ScoreOfLogisticElo) {
    EXPECT_DOUBLE_EQ(score_of_elo(0), 0.5);
    EXPECT_NEAR(score_of_elo(400), 10.0 / 11, 1e-12);
    EXPECT_NEAR(score_of_elo(-400), 1.0 / 11, 1e-12);
    EXPECT_NEAR(score_of_elo(5), 0.5071951, 1e-7);
    EXPECT_NEAR(elo_of_score(score_of_elo(37.5)), 37.5, 1e-9);
}

TEST(Sprt, PairsAreCountedByEngine1sPoints) {
    Pentanomial pairs;
    pairs.add(0, 0);
    pairs.add(0.5, 0);
    pairs.add(1, 0);
    pairs.add(0.5, 0.5);
    pairs.add(0.5, 1);
    pairs.add(1, 1);
    EXPECT_EQ(pairs.counts[0], 1);
    EXPECT_EQ(pairs.counts[1], 1);
    EXPECT_EQ(pairs.counts[2], 2);
    EXPECT_EQ(pairs.counts[3], 1);
    EXPECT_EQ(pairs.counts[4], 1);
    EXPECT_EQ(pairs.pairs(), 6);
}

TEST(Sprt, LogLikelihoodRatioMatchesWorkedFigures) {
    // The figures came from a separate maximisation of the constrained
    // likelihood (a nested search over the five classes' shares, unseen classes
    // at 0.001 pairs), not from this code's multiplier.
    struct Case {
        Pentanomial pairs;
        double elo0, elo1, llr;
    };
    const Case cases[] = {
        {pentanomial(10, 20, 40, 25, 5), 0, 5, -0.178564},
        {pentanomial(1, 3, 5, 3, 1), 0, 10, -0.019973},
        {pentanomial(0, 2, 6, 3, 1), 0, 10, 0.236996},
        {pentanomial(30, 100, 300, 120, 25), 0, 5, 0.064690},
        {pentanomial(5, 10, 30, 8, 2), -5, 0, -0.252638},
        {pentanomial(0, 0, 4, 0, 0), 0, 5, -0.053377},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(pentanomial_text(c.pairs));
        EXPECT_NEAR(sprt_llr(c.pairs, c.elo0, c.elo1), c.llr, 1e-5);
        // Swapping the engines turns every class around and each hypothesis
        // into its opposite: the ratio changes sign.
        EXPECT_NEAR(sprt_llr(mirrored(c.pairs), -c.elo1, -c.elo0), -c.llr, 1e-5);
    }
    EXPECT_EQ(sprt_llr(Pentanomial(), 0, 5), 0);
}

TEST(Sprt, LogLikelihoodRatioAgreesWithClosedFormsWhereTheyHold) {
    // Only lost and won pairs: the law with mean s has no choice but (1-s, s),
    // so LLR = WW log(s1/s0) + LL log((1-s1)/(1-s0)) (the 0.001 pairs of the
    // unseen classes move it by far less than the tolerance).
    EXPECT_NEAR(sprt_llr(pentanomial(10, 0, 0, 0, 12), 0, 20), 0.078699, 2e-3);
    // Many pairs and a small step: the normal approximation
    // LLR = N (s1 - s0) (2 m - s0 - s1) / (2 var) of the mean m and variance var
    // of the pairs' shares holds within a few percent.
    const Pentanomial many = pentanomial(300, 1000, 3000, 1200, 250);
    const double n = 5750;
    const double mean = (1000 * 0.25 + 3000 * 0.5 + 1200 * 0.75 + 250) / n;
    double variance = 0;
    const double counts[5] = {300, 1000, 3000, 1200, 250};
    for (int k = 0; k < 5; ++k)
        variance += counts[k] * (0.25 * k - mean) * (0.25 * k - mean) / n;
    const double s0 = score_of_elo(0), s1 = score_of_elo(5);
    const double normal = n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * variance);
    EXPECT_NEAR(sprt_llr(many, 0, 5), normal, 0.03 * std::fabs(normal));
}

TEST(Sprt, EloOfPairsWorkedByHand) {
    // Share m = mean of points/2, variance of the shares, ends m -+ 1.96 sqrt(var / N).
    const EloEstimate even = estimate_elo_of_pairs(pentanomial(1, 2, 4, 2, 1)); // var 0.075
    EXPECT_NEAR(even.score, 0.5, 1e-12);
    EXPECT_NEAR(even.elo, 0, 1e-9);
    EXPECT_NEAR(even.low, -122.82, 0.01);
    EXPECT_NEAR(even.high, 122.82, 0.01);
    const EloEstimate ahead = estimate_elo_of_pairs(pentanomial(0, 1, 2, 5, 2)); // var 0.0475
    EXPECT_NEAR(ahead.score, 0.7, 1e-12);
    EXPECT_NEAR(ahead.elo, 147.19, 0.01);
    EXPECT_NEAR(ahead.low, 45.37, 0.01);
    EXPECT_NEAR(ahead.high, 281.78, 0.01);
}

TEST(Sprt, Settings) {
    SprtSettings settings;
    std::string error;
    for (const char *word : {"elo0=-1.5", "elo1=3", "alpha=0.1", "beta=0.2"})
        EXPECT_TRUE(parse_sprt_setting(word, settings, error)) << word;
    EXPECT_EQ(settings.elo0, -1.5);
    EXPECT_EQ(settings.elo1, 3);
    EXPECT_EQ(settings.alpha, 0.1);
    EXPECT_EQ(settings.beta, 0.2);
    EXPECT_TRUE(check_sprt(settings, error));
    for (const char *word : {"elo2=1", "elo0", "elo0=", "elo0=1x", "alpha=.05.1"})
        EXPECT_FALSE(parse_sprt_setting(word, settings, error)) << word;

    struct Bad {
        double elo0, elo1, alpha, beta;
    };
    for (const Bad &bad : {Bad{5, 5, 0.05, 0.05}, Bad{0, 5, 0, 0.05}, Bad{0, 5, 0.05, 0.5}}) {
        const SprtSettings wrong{bad.elo0, bad.elo1, bad.alpha, bad.beta};
        EXPECT_FALSE(check_sprt(wrong, error)) << bad.elo0 << " " << bad.elo1;
    }
}

TEST(Sprt, EarlierResultsAreReadOnlyWhenGamesAndPairsAgree) {
    EarlierResults results;
    std::string error;
    ASSERT_TRUE(parse_earlier_results("72/136/66 4/33/62/29/9", results, error)) << error;
    EXPECT_EQ(results.wins, 72);
    EXPECT_EQ(results.draws, 136);
    EXPECT_EQ(results.losses, 66);
    EXPECT_EQ(pentanomial_counts(results.pairs), "4/33/62/29/9");

    for (const char *bad :
         {"72/136/66 4/33/62/29", "72/136/66 4/33/62/29/9/1", "72/136/65 4/33/62/29/9",
          "73/136/65 4/33/62/29/9", "72/136/66 4/33/-62/29/9", "72/136/66 4/33/6x/29/9", ""}) {
        EarlierResults untouched;
        EXPECT_FALSE(parse_earlier_results(bad, untouched, error)) << bad;
        EXPECT_EQ(untouched.pairs.pairs(), 0) << bad;
    }
}
