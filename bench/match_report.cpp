/*
 * Formats the result of a match and prints it to standard output, seen from engine1's side.
 * print_summary derives the score and Elo from the totals, adds the SPRT line when there was a
 * test, and calls print_faults for each engine, which merges the counters of that engine's
 * processes. Both lists must hold at least one engine, because names and labels are taken from the
 * front element.
 */
#include "match_report.h"

#include <cstdio>

std::string llr_text(double llr, const SprtSettings &settings) {
    char text[96];
    std::snprintf(text, sizeof text, "LLR %+.3f [%+.3f, %+.3f]", llr, sprt_lower_bound(settings),
                  sprt_upper_bound(settings));
    return text;
}

namespace {

// One engine's faults over all its processes; false when it made none.
bool print_faults(const std::vector<const Engine *> &processes) {
    Faults sum;
    long long least = -1;
    ClockUse use;
    for (const Engine *engine : processes) {
        use.merge(engine->clock_use);
        const Faults &f = engine->faults;
        sum.illegal += f.illegal;
        sum.flags += f.flags;
        sum.crashes += f.crashes;
        sum.hangs += f.hangs;
        sum.stray += f.stray;
        // -1 marks a process without a timed move; taken into the minimum, it would hide the real
        // values of the others.
        if (engine->least_left_ms >= 0 && (least < 0 || engine->least_left_ms < least))
            least = engine->least_left_ms;
    }
    const Engine &first = *processes.front();
    const std::string least_text = least < 0 ? "none measured" : std::to_string(least) + " ms";
    std::printf("%s (%s): illegal moves %d, losses on time %d, crashes %d, hangs %d, stray "
                "lines %d, least time left %s\n",
                first.label.c_str(), first.display_name.c_str(), sum.illegal, sum.flags,
                sum.crashes, sum.hangs, sum.stray, least_text.c_str());
    const std::string use_text = clock_use_text(use);
    // Without clocked moves, as in games by nodes, the text is empty and the heading is left out.
    if (!use_text.empty())
        std::printf("%s's clock by the game's move numbers:\n%s", first.label.c_str(),
                    use_text.c_str());
    // The least time left is shown for information and does not count as a fault, however small it
    // is.
    return sum.illegal + sum.flags + sum.crashes + sum.hangs + sum.stray > 0;
}

} // namespace

bool print_summary(const MatchTotals &totals, const SprtOutcome &sprt,
                   const std::vector<const Engine *> &engine1,
                   const std::vector<const Engine *> &engine2) {
    const std::string &name1 = engine1.front()->display_name;
    const std::string &name2 = engine2.front()->display_name;
    const int games = totals.wins + totals.draws + totals.losses;
    const long long pairs = totals.pairs.pairs();
    std::printf("\n%s vs %s: +%d =%d -%d (wins/draws/losses of %s)\n", name1.c_str(), name2.c_str(),
                totals.wins, totals.draws, totals.losses, name1.c_str());
    std::printf("Pairs by %s's points: %s (%lld pairs", name1.c_str(),
                pentanomial_text(totals.pairs).c_str(), pairs);
    if (totals.unpaired > 0) std::printf("; games outside a pair: %d", totals.unpaired);
    std::printf(")\n");
    const EloEstimate of_games = estimate_elo(totals.wins, totals.draws, totals.losses);
    // With 10 wins, 20 draws and 10 losses the points are 10 + 0.5 * 20 = 20 of 40, printed as
    // 50.0%.
    std::printf("Score: %.1f/%d = %.1f%%\n", totals.wins + 0.5 * totals.draws, games,
                100 * of_games.score);
    // Pairs measure the spread better: the opening's lean cancels within a pair.
    if (pairs > 0)
        std::printf("Elo difference (95%% interval, from the pairs): %s\n",
                    elo_text(estimate_elo_of_pairs(totals.pairs)).c_str());
    else
        std::printf("Elo difference (95%% interval, from the games): %s\n",
                    elo_text(of_games).c_str());
    if (sprt.settings) {
        const SprtSettings &s = *sprt.settings;
        // A verdict other than H1 or H0, such as the default CONTINUE, reads as no decision.
        const char *verdict = sprt.verdict == SprtVerdict::H1   ? "H1 accepted"
                              : sprt.verdict == SprtVerdict::H0 ? "H0 accepted"
                                                                : "no decision";
        std::printf("SPRT (logistic Elo) elo0=%g elo1=%g alpha=%g beta=%g: %s, %s\n", s.elo0,
                    s.elo1, s.alpha, s.beta, llr_text(sprt.llr, s).c_str(), verdict);
    }
    // Two separate calls: joined in one || expression, a fault of engine1 would skip the printing
    // for engine2.
    const bool faulty1 = print_faults(engine1);
    const bool faulty2 = print_faults(engine2);
    return faulty1 || faulty2;
}
