#pragma once

// What the match tool prints: the running totals, the line after each game
// pair under a test, and the summary at the end.

#include <string>
#include <vector>

#include "match_engine.h"
#include "sprt.h"

// engine1's results so far.
struct MatchTotals {
    int wins = 0, draws = 0, losses = 0;
    int unpaired = 0; // games counted whose pair was not finished
    Pentanomial pairs;
};

// "LLR +1.23 [-2.94, +2.94]".
std::string llr_text(double llr, const SprtSettings &settings);

// What the SPRT did, for the summary.
struct SprtOutcome {
    const SprtSettings *settings = nullptr; // null: no test
    double llr = 0;
    SprtVerdict verdict = SprtVerdict::CONTINUE;
};

// The summary: wins, draws and losses, the pairs, score, Elo with its interval,
// the test's result and each engine's faults. Each engine's faults are summed
// over every process that played as it (one per game played side by side).
// True when any engine made a fault.
bool print_summary(const MatchTotals &totals, const SprtOutcome &sprt,
                   const std::vector<const Engine *> &engine1,
                   const std::vector<const Engine *> &engine2);
