// Trains the strong evaluation's network on scored positions and writes its
// weights as a source file.
//
//   vaskel_train_net OUT.cpp EPOCHS DATA...
//
// Each line of DATA is "FEN;SCORE", the score in centipawns for the side to move.
// The loss is the squared gap between the win chances the two imply, so that a
// pawn in an equal position counts more than in a won one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "eval/strong_net.h"
#include "movegen/bitboard.h"

namespace {

constexpr int32_t MOST_MEN = 32;
constexpr int32_t BATCH = 16384;
constexpr int32_t THREADS = 2;
constexpr double SCALE = NET_CENTIPAWNS;

struct Sample {
    int16_t score;
    uint8_t to_move;
    uint8_t count;
    uint16_t input[MOST_MEN]; // as White sees the board
};

int32_t as_black_sees(int32_t input) {
    const int32_t own = input < 384 ? 384 : 0;
    const int32_t rest = input % 384;
    return own + (rest & ~63) + ((rest & 63) ^ 7);
}

bool parse(const std::string &line, Sample &s) {
    const size_t semi = line.find(';');
    if (semi == std::string::npos) return false;
    Position pos;
    load_fen(pos, line.substr(0, semi));
    const BoardBits &bits = pos.board.bits;
    if (popcount(bits.occupied) > MOST_MEN) return false;
    s.count = 0;
    for (int32_t colour = 0; colour < 2; ++colour)
        for (PieceCode type = PAWN; type <= KING; ++type)
            for (Bitboard b = bits.colour[colour] & bits.type[type]; b; b &= b - 1)
                s.input[s.count++] =
                    static_cast<uint16_t>(net_input(0, colour, type, lowest_square(b)));
    s.to_move = static_cast<uint8_t>(side_index(pos.side_to_move));
    s.score = static_cast<int16_t>(std::clamp(std::stoi(line.substr(semi + 1)), -3000, 3000));
    return true;
}

double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

struct Model {
    std::vector<float> w1 = std::vector<float>(NET_INPUTS * NET_HIDDEN);
    std::vector<float> b1 = std::vector<float>(NET_HIDDEN);
    std::vector<float> w2 = std::vector<float>(NET_BUCKETS * 2 * NET_HIDDEN);
    std::vector<float> b2 = std::vector<float>(NET_BUCKETS);
    size_t size() const { return w1.size() + b1.size() + w2.size() + b2.size(); }
    float &at(size_t i) {
        if (i < w1.size()) return w1[i];
        i -= w1.size();
        if (i < b1.size()) return b1[i];
        i -= b1.size();
        if (i < w2.size()) return w2[i];
        return b2[i - w2.size()];
    }
};

// The same input with the board's files turned a to h: the network does not see
// castling rights, so a position and its mirror image score alike, which
// doubles the positions it learns from.
int32_t mirrored(int32_t input) {
    return (input & ~63) | ((input & 63) ^ 56);
}

// The network's output and, with `grad`, the gradient of the loss added to it.
double run(const Model &m, const Sample &s, Model *grad, bool mirror = false) {
    float hidden[2][NET_HIDDEN];
    for (int32_t side = 0; side < 2; ++side) {
        std::copy(m.b1.begin(), m.b1.end(), hidden[side]);
        for (int32_t k = 0; k < s.count; ++k) {
            const int32_t seen = mirror ? mirrored(s.input[k]) : s.input[k];
            const int32_t in = side == 0 ? seen : as_black_sees(seen);
            const float *row = &m.w1[static_cast<size_t>(in) * NET_HIDDEN];
            for (int32_t i = 0; i < NET_HIDDEN; ++i)
                hidden[side][i] += row[i];
        }
    }
    const int32_t bucket = net_bucket(s.count);
    const float *w2 = &m.w2[static_cast<size_t>(bucket) * 2 * NET_HIDDEN];
    double out = m.b2[bucket];
    for (int32_t half = 0; half < 2; ++half) {
        const float *h = hidden[half == 0 ? s.to_move : 1 - s.to_move];
        for (int32_t i = 0; i < NET_HIDDEN; ++i)
            out += std::clamp(h[i], 0.0f, 1.0f) * w2[half * NET_HIDDEN + i];
    }
    const double p = sigmoid(out), t = sigmoid(s.score / SCALE);
    if (!grad) return (p - t) * (p - t);
    const float d = static_cast<float>(2 * (p - t) * p * (1 - p));
    grad->b2[bucket] += d;
    float *g2 = &grad->w2[static_cast<size_t>(bucket) * 2 * NET_HIDDEN];
    for (int32_t half = 0; half < 2; ++half) {
        const int32_t side = half == 0 ? s.to_move : 1 - s.to_move;
        const float *h = hidden[side];
        float back[NET_HIDDEN];
        for (int32_t i = 0; i < NET_HIDDEN; ++i) {
            g2[half * NET_HIDDEN + i] += d * std::clamp(h[i], 0.0f, 1.0f);
            back[i] = h[i] > 0 && h[i] < 1 ? d * w2[half * NET_HIDDEN + i] : 0.0f;
            grad->b1[i] += back[i];
        }
        for (int32_t k = 0; k < s.count; ++k) {
            const int32_t seen = mirror ? mirrored(s.input[k]) : s.input[k];
            const int32_t in = side == 0 ? seen : as_black_sees(seen);
            float *row = &grad->w1[static_cast<size_t>(in) * NET_HIDDEN];
            for (int32_t i = 0; i < NET_HIDDEN; ++i)
                row[i] += back[i];
        }
    }
    return (p - t) * (p - t);
}

double mean_loss(const Model &m, const std::vector<Sample> &data, size_t from, size_t to) {
    double total = 0;
    for (size_t i = from; i < to; ++i)
        total += run(m, data[i], nullptr);
    return total / static_cast<double>(std::max<size_t>(to - from, 1));
}

int16_t quantised(double x, double scale) {
    return static_cast<int16_t>(std::clamp(std::lround(x * scale), -32767l, 32767l));
}

void write_weights(const Model &m, const std::string &path) {
    std::ofstream out(path);
    out << "// The strong evaluation's network, written by vaskel_train_net.\n"
           "// clang-format off\n"
           "#include \"eval/strong_net.h\"\n\n"
           "const NetWeights strong_net_weights = {\n{";
    for (int32_t in = 0; in < NET_INPUTS; ++in) {
        out << (in ? ",\n{" : "{");
        for (int32_t i = 0; i < NET_HIDDEN; ++i)
            out << (i ? "," : "") << quantised(m.w1[in * NET_HIDDEN + i], NET_CLIP);
        out << "}";
    }
    out << "},\n{";
    for (int32_t i = 0; i < NET_HIDDEN; ++i)
        out << (i ? "," : "") << quantised(m.b1[i], NET_CLIP);
    out << "},\n{";
    for (int32_t b = 0; b < NET_BUCKETS; ++b) {
        out << (b ? ",\n{" : "{");
        for (int32_t i = 0; i < 2 * NET_HIDDEN; ++i)
            out << (i ? "," : "") << quantised(m.w2[b * 2 * NET_HIDDEN + i], NET_OUTPUT_SCALE);
        out << "}";
    }
    out << "},\n{";
    for (int32_t b = 0; b < NET_BUCKETS; ++b)
        out << (b ? "," : "") << std::lround(m.b2[b] * NET_CLIP * NET_OUTPUT_SCALE);
    out << "}};\n";
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::cerr << "usage: vaskel_train_net OUT.cpp EPOCHS DATA...\n";
        return 2;
    }
    const std::string out_path = argv[1];
    const int32_t epochs = std::stoi(argv[2]);
    std::vector<Sample> data;
    for (int32_t a = 3; a < argc; ++a) {
        std::ifstream in(argv[a]);
        std::string line;
        Sample s;
        while (std::getline(in, line))
            if (parse(line, s)) data.push_back(s);
    }
    std::mt19937_64 rng(12345);
    std::shuffle(data.begin(), data.end(), rng);
    const size_t held = data.size() / 50; // kept out of training, to watch for overfitting
    std::cerr << data.size() << " positions, " << held << " held out\n";

    Model m, first, second;
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float &w : m.w1)
        w = uniform(rng) * 0.15f;
    for (float &b : m.b1)
        b = 0.2f + uniform(rng) * 0.1f;
    for (float &w : m.w2)
        w = uniform(rng) * 0.1f;
    const size_t n = m.size();
    const double beta1 = 0.9, beta2 = 0.999;
    double step = 1;
    const size_t train_end = data.size() - held;
    for (int32_t epoch = 0; epoch < epochs; ++epoch) {
        const double rate = 0.002 * std::pow(0.3, epoch * 3 / std::max(epochs, 1));
        std::shuffle(data.begin(), data.begin() + static_cast<long>(train_end), rng);
        double train_loss = 0;
        for (size_t start = 0; start + BATCH <= train_end; start += BATCH) {
            std::vector<Model> grads(THREADS);
            std::vector<double> losses(THREADS);
            std::vector<std::thread> workers;
            for (int32_t t = 0; t < THREADS; ++t)
                workers.emplace_back([&, t] {
                    Model &g = grads[t];
                    std::fill(g.w1.begin(), g.w1.end(), 0.0f);
                    std::fill(g.b1.begin(), g.b1.end(), 0.0f);
                    std::fill(g.w2.begin(), g.w2.end(), 0.0f);
                    std::fill(g.b2.begin(), g.b2.end(), 0.0f);
                    for (size_t i = start + t; i < start + BATCH; i += THREADS)
                        losses[t] += run(m, data[i], &g, (i + epoch) % 2 == 1);
                });
            for (std::thread &w : workers)
                w.join();
            for (int32_t t = 0; t < THREADS; ++t)
                train_loss += losses[t];
            const double c1 = 1 - std::pow(beta1, step), c2 = 1 - std::pow(beta2, step);
            for (size_t i = 0; i < n; ++i) {
                double g = 0;
                for (Model &gm : grads)
                    g += gm.at(i);
                g /= BATCH;
                float &a = first.at(i), &b = second.at(i);
                a = static_cast<float>(beta1 * a + (1 - beta1) * g);
                b = static_cast<float>(beta2 * b + (1 - beta2) * g * g);
                m.at(i) -= static_cast<float>(rate * (a / c1) / (std::sqrt(b / c2) + 1e-8));
            }
            step += 1;
        }
        std::fprintf(stderr, "epoch %d rate %.5f train %.6f held %.6f\n", epoch + 1, rate,
                     train_loss / static_cast<double>(train_end),
                     mean_loss(m, data, train_end, data.size()));
        write_weights(m, out_path);
    }
    return 0;
}
