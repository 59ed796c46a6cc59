#include "search/strength_limit.h"

#include <algorithm>
#include <cmath>

#include "search/hash_table.h"

namespace {

// The curves below run from the lowest rating to this one, where they would
// give nothing up; the top rating cuts them short at full strength.
constexpr int32_t CURVE_END = 2600;
// Below this rating the network plays a budget better than the curves were
// fitted for: a rating reads them lower by 3/5 of its distance to it, and the
// lowest ratings read them extended below their start.
constexpr int32_t CURVE_TRUE_FROM = 2000;
// The budget at the lowest rating and at the curves' end; between them it
// grows geometrically with the rating.
constexpr double NODES_AT_MIN = 300;
constexpr double NODES_AT_MAX = 1200000;
// The lines' temperature and the largest misjudgement at the lowest rating.
constexpr double TEMPERATURE_AT_MIN = 50;
constexpr double NOISE_AT_MIN = 36;
constexpr int32_t CHOICE_LINES = 4;
// Three plies see a piece left en prise and a stalemate at any budget.
constexpr int32_t MIN_DEPTH = 3;
// No line further behind the best than this many temperatures.
constexpr int32_t MARGIN_TEMPERATURES = 3;

uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

StrengthPlan plan_strength(StrengthSetting &setting, uint64_t root_key) {
    StrengthPlan plan;
    if (!setting.limited) return plan;
    const int32_t elo = std::clamp(setting.elo, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX);
    if (elo >= STRENGTH_ELO_MAX) return plan;
    // 0 at the curves' start, 1 at their end.
    const int32_t read_at = elo - std::max(CURVE_TRUE_FROM - elo, 0) * 3 / 5;
    const double t = static_cast<double>(read_at - STRENGTH_ELO_MIN) /
                     static_cast<double>(CURVE_END - STRENGTH_ELO_MIN);
    plan.limited = true;
    plan.min_depth = MIN_DEPTH;
    plan.nodes = static_cast<int64_t>(NODES_AT_MIN * std::pow(NODES_AT_MAX / NODES_AT_MIN, t));
    plan.temperature = static_cast<int32_t>(std::lround(TEMPERATURE_AT_MIN * (1 - t)));
    plan.lines = plan.temperature > 0 ? CHOICE_LINES : 1;
    plan.margin = MARGIN_TEMPERATURES * plan.temperature;
    plan.eval_noise = static_cast<int32_t>(std::lround(NOISE_AT_MIN * (1 - t) * (1 - t)));
    plan.draw = mix(mix(setting.searches) ^ root_key);
    ++setting.searches;
    return plan;
}

int32_t strength_eval_noise(const StrengthPlan &plan, uint64_t key) {
    if (plan.eval_noise <= 0) return 0;
    const uint64_t span = 2 * static_cast<uint64_t>(plan.eval_noise) + 1;
    return static_cast<int32_t>(mix(key) % span) - plan.eval_noise;
}

int32_t choose_line(const StrengthPlan &plan, const std::vector<int32_t> &scores) {
    if (scores.size() < 2 || plan.temperature <= 0) return 0;
    const int32_t best = scores[0];
    if (best >= MATE_BOUND || best <= -MATE_BOUND) return 0;
    // Each line within the margin weighs exp(-behind / temperature); the draw
    // picks one in proportion to the weights.
    std::vector<double> weights;
    double total = 0;
    for (int32_t score : scores) {
        const int32_t behind = best - score;
        if (score <= -MATE_BOUND || behind > plan.margin) break;
        weights.push_back(std::exp(-static_cast<double>(behind) / plan.temperature));
        total += weights.back();
    }
    const double point =
        static_cast<double>(plan.draw >> 11) * (1.0 / 9007199254740992.0) * total; // [0, total)
    double sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i];
        if (point < sum) return static_cast<int32_t>(i);
    }
    return 0;
}
