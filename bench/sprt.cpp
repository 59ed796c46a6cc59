/*
 * Runs the statistics of a sequential probability ratio test on game pairs, sorted into five
 * classes by engine1's points. Counts come from add or from parse_earlier_results; sprt_llr fits
 * the likeliest law under each of two Elo hypotheses and compares them, and sprt_verdict holds the
 * ratio against the two bounds. Settings are parsed one word at a time, so check_sprt has to run
 * once they are all in. The same counts also give an Elo estimate.
 */
#include "sprt.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// A pair's points for engine1 as a share of the pair: 0, 1/4, 1/2, 3/4, 1.
constexpr double share[5] = {0, 0.25, 0.5, 0.75, 1};

// The law over the five classes that is most likely to give the observed
// frequencies (all above 0) among those whose mean share is s (0 < s < 1).
// With a Lagrange multiplier it is p_k = f_k / (1 + lambda (a_k - s)), where
// lambda makes the p_k sum to 1: that sum minus 1 is lambda times a function
// that falls as lambda grows and is 0 at the one root sought, inside the range
// where every denominator stays above 0.
void most_likely_law(const double frequency[5], double s, double law[5]) {
    auto slope = [&](double lambda) {
        double sum = 0;
        for (int k = 0; k < 5; ++k)
            sum += frequency[k] * (share[k] - s) / (1 + lambda * (share[k] - s));
        return sum;
    };
    // These ends come from the largest and smallest a_k - s, which are 1 - s and -s; for s = 0.5
    // the range is -2 to 2. The slope runs to plus infinity at the low end and minus infinity at
    // the high end, provided both outer classes have a frequency above 0.
    double low = -1 / (1 - s), high = 1 / s;
    for (int step = 0; step < 200; ++step) {
        const double middle = 0.5 * (low + high);
        // Stops once no double lies between the ends, so neither end, where a denominator is 0, is
        // ever evaluated.
        if (middle <= low || middle >= high) break;
        (slope(middle) > 0 ? low : high) = middle;
    }
    const double lambda = 0.5 * (low + high);
    for (int k = 0; k < 5; ++k)
        law[k] = frequency[k] / (1 + lambda * (share[k] - s));
}

} // namespace

long long Pentanomial::pairs() const {
    long long sum = 0;
    for (const long long count : counts)
        sum += count;
    return sum;
}

// Takes engine1's points from the pair's two games, each 0, 0.5 or 1. Twice their sum is the
// class: a win and a draw give 2 * 1.5 = 3.
void Pentanomial::add(double first, double second) {
    ++counts[static_cast<int>(std::lround(2 * (first + second)))];
}

std::string pentanomial_text(const Pentanomial &pairs) {
    const char *points[5] = {"0", "1/2", "1", "3/2", "2"};
    std::string text;
    for (int k = 0; k < 5; ++k)
        text += std::string(k ? ", " : "") + points[k] + ": " + std::to_string(pairs.counts[k]);
    return text;
}

bool parse_sprt_setting(const std::string &word, SprtSettings &settings, std::string &error) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    double *target = name == "elo0"    ? &settings.elo0
                     : name == "elo1"  ? &settings.elo1
                     : name == "alpha" ? &settings.alpha
                     : name == "beta"  ? &settings.beta
                                       : nullptr;
    // Without an equals sign, substr returns the whole word, so a bare "elo0" finds a target and
    // needs the second test.
    if (!target || equals == std::string::npos) {
        error = "\"" + word + "\" is not elo0=, elo1=, alpha= or beta= with a number";
        return false;
    }
    const std::string value = word.substr(equals + 1);
    char *end = nullptr;
    *target = std::strtod(value.c_str(), &end);
    // An empty value also leaves end at the terminator, so it is tested separately. The setting
    // has already been overwritten at this point; after false, the settings should not be used.
    if (value.empty() || *end != '\0') {
        error = "\"" + word + "\" has no number";
        return false;
    }
    return true;
}

// The conditions are written as negations so that a NaN, which strtod accepts, fails them. Rates
// below 0.5 put the lower bound below 0 and the upper bound above it.
bool check_sprt(const SprtSettings &settings, std::string &error) {
    if (!(settings.elo0 < settings.elo1)) {
        error = "elo0 must be below elo1";
        return false;
    }
    for (const double rate : {settings.alpha, settings.beta})
        if (!(rate > 0 && rate < 0.5)) {
            error = "alpha and beta must lie between 0 and 0.5";
            return false;
        }
    return true;
}

// With alpha and beta both 0.05 this is log(0.05 / 0.95), about -2.94, and the upper bound is its
// mirror image, about 2.94.
double sprt_lower_bound(const SprtSettings &settings) {
    return std::log(settings.beta / (1 - settings.alpha));
}

double sprt_upper_bound(const SprtSettings &settings) {
    return std::log((1 - settings.beta) / settings.alpha);
}

// The logistic model: 0 Elo gives 0.5 and 400 Elo gives 1 / 1.1, about 0.909. Finite inputs of
// ordinary size stay strictly between 0 and 1, as most_likely_law needs.
double score_of_elo(double elo) {
    return 1 / (1 + std::pow(10.0, -elo / 400));
}

double sprt_llr(const Pentanomial &pairs, double elo0, double elo1) {
    if (pairs.pairs() == 0) return 0;
    double counts[5], total = 0;
    for (int k = 0; k < 5; ++k) {
        // An empty class gets a tiny count, because most_likely_law needs frequencies above 0 and
        // the logarithm below would otherwise meet 0 / 0.
        counts[k] = pairs.counts[k] > 0 ? static_cast<double>(pairs.counts[k]) : 1e-3;
        total += counts[k];
    }
    double frequency[5];
    for (int k = 0; k < 5; ++k)
        frequency[k] = counts[k] / total;
    double law0[5], law1[5];
    most_likely_law(frequency, score_of_elo(elo0), law0);
    most_likely_law(frequency, score_of_elo(elo1), law1);
    // Each class adds its count times the log of how much likelier it is under elo1 than under
    // elo0, so a positive sum favours elo1.
    double llr = 0;
    for (int k = 0; k < 5; ++k)
        llr += counts[k] * std::log(law1[k] / law0[k]);
    return llr;
}

SprtVerdict sprt_verdict(double llr, const SprtSettings &settings) {
    if (llr >= sprt_upper_bound(settings)) return SprtVerdict::H1;
    if (llr <= sprt_lower_bound(settings)) return SprtVerdict::H0;
    return SprtVerdict::CONTINUE;
}

// The sample is the pair, not the game, so the dependence between a pair's two games is already in
// the variance. One pair with 1 point and one with 2 give a mean of 0.75 and a variance of 0.0625.
EloEstimate estimate_elo_of_pairs(const Pentanomial &pairs) {
    const long long n = pairs.pairs();
    if (n == 0) return EloEstimate{};
    double mean = 0;
    for (int k = 0; k < 5; ++k)
        mean += pairs.counts[k] * share[k];
    mean /= n;
    double variance = 0;
    for (int k = 0; k < 5; ++k)
        variance += pairs.counts[k] * (share[k] - mean) * (share[k] - mean);
    variance /= n;
    return elo_from_mean(mean, variance, n);
}

// Gives the slash-separated form that parse_earlier_results reads for its last five counts.
std::string pentanomial_counts(const Pentanomial &pairs) {
    std::string text;
    for (int k = 0; k < 5; ++k)
        text += (k ? "/" : "") + std::to_string(pairs.counts[k]);
    return text;
}

bool parse_earlier_results(const std::string &text, EarlierResults &results, std::string &error) {
    std::string spaced = text;
    // Slashes and spaces become the same separator, so just the number and order of the counts
    // matter, not how they are grouped.
    for (char &c : spaced)
        if (c == '/') c = ' ';
    std::istringstream words(spaced);
    std::vector<long long> numbers;
    for (std::string word; words >> word;) {
        char *end = nullptr;
        const long long number = std::strtoll(word.c_str(), &end, 10);
        if (*end != '\0' || number < 0) {
            error = "\"" + word + "\" is not a count";
            return false;
        }
        numbers.push_back(number);
    }
    if (numbers.size() != 8) {
        error = "expected W/D/L P0/P1/P2/P3/P4, eight counts";
        return false;
    }
    EarlierResults read;
    read.wins = numbers[0];
    read.draws = numbers[1];
    read.losses = numbers[2];
    long long half_points = 0;
    for (int k = 0; k < 5; ++k) {
        read.pairs.counts[k] = numbers[3 + k];
        half_points += k * read.pairs.counts[k];
    }
    // The two checks catch counts that cannot describe the same games. For example, 3/2/1 with
    // 0/0/1/2/0 passes: 6 games are twice 3 pairs, and 2 * 3 + 2 = 8 half points equal 2 * 1 + 3 *
    // 2.
    if (read.wins + read.draws + read.losses != 2 * read.pairs.pairs()) {
        error = "the games are not twice the pairs";
        return false;
    }
    if (2 * read.wins + read.draws != half_points) {
        error = "the games' points differ from the pairs' points";
        return false;
    }
    // Assigned only after all checks, so a failed parse leaves the caller's results as they were.
    results = read;
    return true;
}
