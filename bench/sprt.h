#pragma once

// The sequential probability ratio test of a match, on game pairs: each opening
// is played twice, each engine White once, and the pair's points (0, 1/2, 1,
// 3/2 or 2 for engine1) fall in one of five classes (the pentanomial counts).
//
// Elo here is logistic Elo: a score s means 400 log10(s / (1 - s)). The test
// weighs H0 "engine1 is elo0 stronger" against H1 "elo1 stronger" with the
// generalised log-likelihood ratio: for each hypothesis, the law over the five
// classes nearest the observed one (most likely) whose mean score is that
// hypothesis's score, and the log of the ratio of the two laws' likelihoods of
// the observed pairs.

#include <string>

#include "match_rules.h"

struct Pentanomial {
    // counts[k]: the pairs in which engine1 made k/2 points.
    long long counts[5] = {};
    long long pairs() const;
    // Adds a pair from engine1's points in its two games (each 0, 0.5 or 1).
    void add(double first, double second);
};

// "0: 3, 1/2: 10, 1: 40, 3/2: 12, 2: 2" (pairs by engine1's points).
std::string pentanomial_text(const Pentanomial &pairs);

// "3/10/40/12/2": the counts alone, as --resume takes them.
std::string pentanomial_counts(const Pentanomial &pairs);

// engine1's results in games and pairs, as a test stopped earlier left them.
struct EarlierResults {
    long long wins = 0, draws = 0, losses = 0;
    Pentanomial pairs;
};

// Reads "W/D/L P0/P1/P2/P3/P4" (engine1's wins, draws and losses, then the
// pairs in which it made 0, 1/2, 1, 3/2 and 2 points). False, with the reason,
// unless the games are exactly those of the pairs and their points agree.
bool parse_earlier_results(const std::string &text, EarlierResults &results, std::string &error);

struct SprtSettings {
    double elo0 = 0, elo1 = 5, alpha = 0.05, beta = 0.05;
};

// Reads "elo0=0 elo1=5 alpha=0.05 beta=0.05" (any of them, in any order; the
// rest keep their defaults). False, with the reason, for anything else or
// for elo0 >= elo1 or an error rate outside (0, 0.5).
bool parse_sprt_setting(const std::string &word, SprtSettings &settings, std::string &error);
bool check_sprt(const SprtSettings &settings, std::string &error);

// The bounds of the log-likelihood ratio: H0 is accepted at or below the
// lower, log(beta / (1 - alpha)); H1 at or above the upper, log((1 - beta) / alpha).
double sprt_lower_bound(const SprtSettings &settings);
double sprt_upper_bound(const SprtSettings &settings);

// The expected score of a side that much logistic Elo stronger.
double score_of_elo(double elo);

// The generalised log-likelihood ratio of H1 (elo1) against H0 (elo0). A class
// not yet seen counts as 0.001 pairs, so that a most likely law exists for
// every hypothesis; no pairs give 0.
double sprt_llr(const Pentanomial &pairs, double elo0, double elo1);

enum class SprtVerdict { CONTINUE, H0, H1 };
SprtVerdict sprt_verdict(double llr, const SprtSettings &settings);

// The score and Elo with its 95% interval from the pairs' points: the interval
// is the mean pair score (halved) plus or minus 1.96 standard errors of the
// pairs' spread, each end turned into Elo.
EloEstimate estimate_elo_of_pairs(const Pentanomial &pairs);
