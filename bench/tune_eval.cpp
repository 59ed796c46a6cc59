// Fits the strong evaluation's weights to reference scores of quiet positions.
//
//   vaskel_tune positions OUT PGN...   quiet positions of the games: "FEN;RESULT" lines
//   vaskel_tune fit DATA [ROUNDS [RESULT_SHARE [FROZEN]]]
//       DATA lines "FEN;RESULT;SCORE": the game's result and a reference score in
//       pawns, both from White's side; prints src/eval/strong_eval_params.cpp.
//       FROZEN names weights, comma-separated, that keep their values.
//
// The fit minimises the squared gap between the expected scores the two
// evaluations imply (a logistic curve each), plus a small pull toward the
// weights it started from. The evaluation is not linear in all its weights
// (the king attack is squared, endings are scaled), so each round measures how
// every weight moves every position's score at the current weights, fits that
// linear model, and the next round measures again.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/strong_eval.h"
#include "match_rules.h"

namespace {

struct Field {
    const char *name;
    size_t offset; // in weights
    int count;
    // The step by which the fit measures a weight's slope (0: not tuned). A step
    // of 24 makes the tapered sum exact for linear terms; the king attack's
    // small, squared weights are stepped by one.
    int step;
};

#define WEIGHTS(member, step)                                                                      \
    Field {                                                                                        \
#member, offsetof(EvalParams, member) / sizeof(int32_t),                                   \
            static_cast < int>(sizeof(EvalParams::member) / sizeof(int32_t)), step                 \
    }

const Field fields[] = {
    WEIGHTS(value_mg, 24),
    WEIGHTS(value_eg, 24),
    WEIGHTS(pst_mg, 24),
    WEIGHTS(pst_eg, 24),
    WEIGHTS(passed_mg, 24),
    WEIGHTS(passed_eg, 24),
    WEIGHTS(passed_free_mg, 24),
    WEIGHTS(passed_free_eg, 24),
    WEIGHTS(passed_king_race, 24),
    WEIGHTS(unstoppable, 0),
    WEIGHTS(isolated_mg, 24),
    WEIGHTS(isolated_eg, 24),
    WEIGHTS(doubled_mg, 24),
    WEIGHTS(doubled_eg, 24),
    WEIGHTS(rook_open_mg, 24),
    WEIGHTS(rook_open_eg, 24),
    WEIGHTS(rook_half_open_mg, 24),
    WEIGHTS(rook_half_open_eg, 24),
    WEIGHTS(mobility_mg, 24),
    WEIGHTS(mobility_eg, 24),
    WEIGHTS(mobility_mid, 0),
    WEIGHTS(king_attack_weight, 1),
    WEIGHTS(king_attack_cap, 24),
    WEIGHTS(bishop_pair_mg, 24),
    WEIGHTS(bishop_pair_eg, 24),
    WEIGHTS(shelter_mg, 24),
    WEIGHTS(king_open_file, 24),
    WEIGHTS(king_half_open_file, 24),
    WEIGHTS(tempo, 24),
    WEIGHTS(connected_mg, 24),
    WEIGHTS(connected_eg, 24),
    WEIGHTS(outpost_mg, 24),
    WEIGHTS(outpost_eg, 24),
    WEIGHTS(rook_seventh_mg, 24),
    WEIGHTS(rook_seventh_eg, 24),
    WEIGHTS(safe_check, 1),
    WEIGHTS(threat_pawn_mg, 24),
    WEIGHTS(threat_pawn_eg, 24),
    WEIGHTS(threat_minor_mg, 24),
    WEIGHTS(threat_minor_eg, 24),
    WEIGHTS(threat_rook_mg, 24),
    WEIGHTS(threat_rook_eg, 24),
    WEIGHTS(hanging_mg, 24),
    WEIGHTS(hanging_eg, 24),
};

constexpr int WEIGHT_COUNT = sizeof(EvalParams) / sizeof(int32_t);

using Weights = std::vector<int32_t>;

Weights weights_of(const EvalParams &params) {
    Weights w(WEIGHT_COUNT);
    std::memcpy(w.data(), &params, sizeof params);
    return w;
}

EvalParams params_of(const Weights &w) {
    EvalParams params;
    std::memcpy(&params, w.data(), sizeof params);
    return params;
}

// ---- positions ----

struct PgnGame {
    std::vector<std::string> moves; // in SAN
    const char *result = "0.5";     // White's score
};

// The games of a PGN file with a decided or drawn result, tags and comments
// left out.
std::vector<PgnGame> read_pgn_games(const std::string &path) {
    std::ifstream in(path);
    std::vector<PgnGame> games;
    PgnGame game;
    std::string line;
    bool in_comment = false;
    auto finish = [&]() {
        if (!game.moves.empty()) games.push_back(game);
        game = PgnGame{};
    };
    while (std::getline(in, line)) {
        if (!in_comment && !line.empty() && line[0] == '[') {
            if (!game.moves.empty()) finish();
            if (line.rfind("[Result \"1-0\"", 0) == 0) game.result = "1";
            if (line.rfind("[Result \"0-1\"", 0) == 0) game.result = "0";
            continue;
        }
        std::string text;
        for (char c : line) {
            if (c == '{') in_comment = true;
            if (!in_comment) text += c;
            if (c == '}') in_comment = false;
        }
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            if (word.find('.') != std::string::npos || word == "1-0" || word == "0-1" ||
                word == "1/2-1/2" || word == "*")
                continue;
            game.moves.push_back(word);
        }
    }
    finish();
    return games;
}

// Writes "FEN;RESULT" lines, the game's result from White's side (1, 0.5, 0).
// A position is kept when nobody is in check, the move played from it takes
// nothing and promotes nothing, and the opening is behind: its static score then
// says most of what a search would.
int write_positions(const std::string &out_path, const std::vector<std::string> &pgn_paths) {
    constexpr size_t FIRST_PLY = 12;
    std::set<std::string> seen;
    std::ofstream out(out_path);
    size_t games = 0, skipped = 0;
    for (const std::string &path : pgn_paths)
        for (const PgnGame &record : read_pgn_games(path)) {
            const std::vector<std::string> &moves = record.moves;
            Game game;
            ++games;
            bool in_check = false;
            for (size_t ply = 0; ply < moves.size(); ++ply) {
                std::string uci;
                for (const std::string &candidate : game.legal_moves())
                    if (game.san(candidate) == moves[ply]) uci = candidate;
                if (uci.empty()) {
                    ++skipped;
                    break;
                }
                const bool loud = moves[ply].find_first_of("x=") != std::string::npos;
                if (ply >= FIRST_PLY && !in_check && !loud) {
                    std::string fen = game.fen();
                    // The move counters do not change the score: one copy per placement.
                    const std::string key = fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1));
                    if (seen.insert(key).second) out << fen << ';' << record.result << '\n';
                }
                in_check = moves[ply].find_first_of("+#") != std::string::npos;
                game.play(uci);
            }
        }
    std::cerr << games << " games, " << seen.size() << " positions, " << skipped
              << " games cut short by an unreadable move\n";
    return 0;
}

// ---- fit ----

struct Sample {
    std::string fen;
    double target; // expected score for White, 0..1
};

double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// The reference scores are in pawns, scaled so that one pawn is about an even
// chance of a win: an expected score of 3/4.
double expected_from_reference(double pawns) {
    return sigmoid(std::log(3.0) * pawns);
}

// Lines "FEN;RESULT;SCORE": the target is a blend of the game's result and the
// reference score, `result_share` of the former.
std::vector<Sample> read_samples(const std::string &path, double result_share) {
    std::ifstream in(path);
    std::vector<Sample> samples;
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find(';'), second = line.find(';', first + 1);
        if (second == std::string::npos) continue;
        const double result = std::atof(line.c_str() + first + 1);
        char *end = nullptr;
        const double pawns = std::strtod(line.c_str() + second + 1, &end);
        if (end == line.c_str() + second + 1 || std::fabs(pawns) > 10) continue;
        samples.push_back(
            {line.substr(0, first),
             result_share * result + (1 - result_share) * expected_from_reference(pawns)});
    }
    return samples;
}

// The score from White's side.
int32_t white_score(const Position &pos, const EvalParams &params) {
    const int32_t score = strong_evaluate(pos, params);
    return pos.side_to_move == WHITE ? score : -score;
}

// One position's score at the current weights and how each weight moves it.
struct Row {
    double base;
    std::vector<std::pair<int, float>> slopes;
};

// The tuned weights' indices and steps.
std::vector<std::pair<int, int>> tuned_weights(const std::set<std::string> &frozen) {
    std::vector<std::pair<int, int>> tuned;
    for (const Field &f : fields)
        if (f.step && !frozen.count(f.name))
            for (int i = 0; i < f.count; ++i)
                tuned.emplace_back(static_cast<int>(f.offset) + i, f.step);
    return tuned;
}

// The slope of each weight: the score's change for a step, divided by the step.
std::vector<Row> measure(const std::vector<Sample> &samples, const Weights &w,
                         const std::set<std::string> &frozen) {
    const std::vector<std::pair<int, int>> tuned = tuned_weights(frozen);
    std::vector<Row> rows(samples.size());
    Position pos;
    EvalParams params = params_of(w);
    int32_t *raw = reinterpret_cast<int32_t *>(&params);
    for (size_t n = 0; n < samples.size(); ++n) {
        load_fen(pos, samples[n].fen);
        const int32_t base = white_score(pos, params);
        rows[n].base = base;
        for (const auto &[j, step] : tuned) {
            raw[j] += step;
            const int32_t moved = white_score(pos, params);
            raw[j] -= step;
            if (moved != base)
                rows[n].slopes.emplace_back(j, static_cast<float>(moved - base) / step);
        }
    }
    return rows;
}

double loss_of(const std::vector<Sample> &samples, size_t first, size_t last, const Weights &w,
               double k) {
    Position pos;
    const EvalParams params = params_of(w);
    double total = 0;
    for (size_t n = first; n < last; ++n) {
        load_fen(pos, samples[n].fen);
        const double d = sigmoid(k * white_score(pos, params)) - samples[n].target;
        total += d * d;
    }
    return total / static_cast<double>(last - first);
}

// The curve's scale that fits the starting weights best (golden-section search).
double fit_scale(const std::vector<Sample> &samples, size_t count, const Weights &w) {
    double lo = 0.0005, hi = 0.02;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 30; ++i) {
        const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (loss_of(samples, 0, count, w, a) < loss_of(samples, 0, count, w, b))
            hi = b;
        else
            lo = a;
    }
    return (lo + hi) / 2;
}

// Adam on the linear model of the rows around the current weights.
Weights fit_linear(const std::vector<Row> &rows, const std::vector<Sample> &samples,
                   const Weights &current, const Weights &start, double k, double pull, int steps) {
    std::vector<double> w(current.begin(), current.end()), m(WEIGHT_COUNT), v(WEIGHT_COUNT);
    std::vector<double> grad(WEIGHT_COUNT);
    const double rate = 1.0, beta1 = 0.9, beta2 = 0.999;
    for (int t = 1; t <= steps; ++t) {
        std::fill(grad.begin(), grad.end(), 0.0);
        for (size_t n = 0; n < rows.size(); ++n) {
            double score = rows[n].base;
            for (const auto &[j, slope] : rows[n].slopes)
                score += slope * (w[j] - current[j]);
            const double p = sigmoid(k * score);
            const double g = 2 * (p - samples[n].target) * p * (1 - p) * k;
            for (const auto &[j, slope] : rows[n].slopes)
                grad[j] += g * slope;
        }
        for (int j = 0; j < WEIGHT_COUNT; ++j) {
            const double g =
                grad[j] / static_cast<double>(rows.size()) + 2 * pull * (w[j] - start[j]);
            m[j] = beta1 * m[j] + (1 - beta1) * g;
            v[j] = beta2 * v[j] + (1 - beta2) * g * g;
            const double mh = m[j] / (1 - std::pow(beta1, t)), vh = v[j] / (1 - std::pow(beta2, t));
            w[j] -= rate * mh / (std::sqrt(vh) + 1e-12);
        }
    }
    Weights result(WEIGHT_COUNT);
    for (int j = 0; j < WEIGHT_COUNT; ++j)
        result[j] = static_cast<int32_t>(std::lround(w[j]));
    return result;
}

void print_list(std::ostream &out, const Weights &w, size_t offset, int count) {
    out << '{';
    for (int i = 0; i < count; ++i)
        out << (i ? ", " : "") << w[offset + i];
    out << '}';
}

const char *const piece_names[8] = {"", "pawn", "knight", "bishop", "rook", "queen", "king", ""};

void print_tables(std::ostream &out, const Weights &w, size_t offset) {
    out << "    {\n        {},\n";
    for (int piece = 1; piece <= 6; ++piece) {
        out << "        {   // " << piece_names[piece] << '\n';
        for (int rank = 0; rank < 8; ++rank) {
            out << "        ";
            for (int file = 0; file < 8; ++file) {
                char cell[16];
                std::snprintf(cell, sizeof cell, " %4d,", w[offset + piece * 64 + rank * 8 + file]);
                out << cell;
            }
            out << '\n';
        }
        out << "        },\n";
    }
    out << "        {},\n    },\n";
}

void print_params(std::ostream &out, const Weights &w) {
    out << "// The evaluation's weights. The numbers are written by the tuner\n"
           "// (bench/tune_eval.cpp, `vaskel_tune fit`), which prints this whole file.\n\n"
           "#include \"eval/strong_eval.h\"\n\n"
           "// clang-format off\n"
           "const EvalParams strong_eval_params = {\n";
    for (const Field &f : fields) {
        if (f.count == 512) {
            out << "    // " << f.name << '\n';
            print_tables(out, w, f.offset);
            continue;
        }
        out << "    ";
        if (f.count == 1)
            out << w[f.offset];
        else
            print_list(out, w, f.offset, f.count);
        out << ", // " << f.name << '\n';
    }
    out << "};\n// clang-format on\n";
}

int fit(const std::string &data_path, int rounds, double result_share,
        const std::set<std::string> &frozen) {
    std::vector<Sample> samples = read_samples(data_path, result_share);
    std::mt19937 random(1);
    std::shuffle(samples.begin(), samples.end(), random);
    const size_t train = samples.size() * 9 / 10;
    const Weights start = weights_of(strong_eval_params);
    const double k = fit_scale(samples, train, start);
    std::cerr << samples.size() << " positions (" << train << " to fit), scale " << k << "\n";
    std::cerr << "start: fit " << loss_of(samples, 0, train, start, k) << ", held out "
              << loss_of(samples, train, samples.size(), start, k) << "\n";
    const std::vector<Sample> fitted(samples.begin(), samples.begin() + static_cast<long>(train));
    Weights w = start;
    for (int round = 1; round <= rounds; ++round) {
        const std::vector<Row> rows = measure(fitted, w, frozen);
        w = fit_linear(rows, fitted, w, start, k, 1e-7, 300);
        std::cerr << "round " << round << ": fit " << loss_of(samples, 0, train, w, k)
                  << ", held out " << loss_of(samples, train, samples.size(), w, k) << "\n";
    }
    print_params(std::cout, w);
    return 0;
}

// The weights a comma-separated list names; false, with a message, for a name
// no weight has.
bool read_frozen(const std::string &list, std::set<std::string> &frozen) {
    std::istringstream names(list);
    for (std::string name; std::getline(names, name, ',');) {
        bool known = false;
        for (const Field &f : fields)
            known = known || name == f.name;
        if (!known) {
            std::cerr << "no weight is called " << name << "\n";
            return false;
        }
        frozen.insert(name);
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    static_assert(sizeof(EvalParams) % sizeof(int32_t) == 0, "weights only");
    int covered = 0;
    for (const Field &f : fields)
        covered += f.count;
    if (covered != WEIGHT_COUNT) {
        std::cerr << "the field list does not cover EvalParams\n";
        return 2;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "positions" && argc >= 4)
        return write_positions(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (command == "fit" && argc >= 3) {
        std::set<std::string> frozen;
        if (!read_frozen(argc >= 6 ? argv[5] : "", frozen)) return 2;
        return fit(argv[2], argc >= 4 ? std::atoi(argv[3]) : 2,
                   argc >= 5 ? std::atof(argv[4]) : 0.5, frozen);
    }
    std::cerr << "usage: vaskel_tune positions OUT PGN... | vaskel_tune fit DATA [ROUNDS "
                 "[RESULT_SHARE [FROZEN]]]\n";
    return 2;
}
