#include "net_trainer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <thread>

#include "board/fen.h"
#include "movegen/bitboard.h"

namespace {

int32_t as_black_sees(int32_t input) {
    const int32_t own = input < 384 ? 384 : 0;
    const int32_t rest = input % 384;
    return own + (rest & ~63) + ((rest & 63) ^ 7);
}

// The same input with the board's files turned a to h: the network does not see
// castling rights, so a position and its mirror image score alike, which
// doubles the positions it learns from.
int32_t mirrored(int32_t input) {
    return (input & ~63) | ((input & 63) ^ 56);
}

double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

size_t parameter_count(const NetModel &m) {
    return m.w1.size() + m.b1.size() + m.w2.size() + m.b2.size();
}

float &parameter(NetModel &m, size_t i) {
    if (i < m.w1.size()) return m.w1[i];
    i -= m.w1.size();
    if (i < m.b1.size()) return m.b1[i];
    i -= m.b1.size();
    if (i < m.w2.size()) return m.w2[i];
    return m.b2[i - m.w2.size()];
}

// The network's output and its loss; with `grad`, the gradient of the loss is
// added to it.
double run(const NetModel &m, const NetSample &s, NetModel *grad, bool mirror, double *output) {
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
    if (output) *output = out;
    const double p = sigmoid(out), t = sigmoid(s.score / double{NET_CENTIPAWNS});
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

int16_t quantised(double x, double scale) {
    return static_cast<int16_t>(std::clamp(std::lround(x * scale), -32767l, 32767l));
}

void put_u32(std::string &out, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_i16s(std::string &out, const int16_t *v, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto u = static_cast<uint16_t>(v[i]);
        out.push_back(static_cast<char>(u & 0xff));
        out.push_back(static_cast<char>(u >> 8));
    }
}

} // namespace

bool parse_net_sample(const std::string &line, NetSample &s) {
    const size_t semi = line.find(';');
    if (semi == std::string::npos) return false;
    Position pos;
    load_fen(pos, line.substr(0, semi));
    const BoardBits &bits = pos.board.bits;
    if (popcount(bits.occupied) > NET_SAMPLE_MEN) return false;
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

bool read_net_samples(const std::string &path, std::vector<NetSample> &samples) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    NetSample s;
    while (std::getline(in, line))
        if (parse_net_sample(line, s)) samples.push_back(s);
    return true;
}

double net_model_score(const NetModel &model, const NetSample &sample) {
    double out = 0;
    run(model, sample, nullptr, false, &out);
    return out * NET_CENTIPAWNS;
}

double net_loss(const NetModel &model, const std::vector<NetSample> &samples, size_t from,
                size_t to) {
    double total = 0;
    for (size_t i = from; i < to; ++i)
        total += run(model, samples[i], nullptr, false, nullptr);
    return total / static_cast<double>(std::max<size_t>(to - from, 1));
}

NetModel train_net(std::vector<NetSample> &data, const NetTrainSettings &settings,
                   const std::function<void(const NetEpoch &, const NetModel &)> &after) {
    std::mt19937_64 rng(settings.seed);
    std::shuffle(data.begin(), data.end(), rng);
    const size_t held = data.size() / static_cast<size_t>(settings.held_out);
    const size_t train_end = data.size() - held;
    const auto batch = static_cast<size_t>(settings.batch);
    const auto threads = static_cast<size_t>(settings.threads);

    NetModel m, first, second;
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float &w : m.w1)
        w = uniform(rng) * 0.15f;
    for (float &b : m.b1)
        b = 0.2f + uniform(rng) * 0.1f;
    for (float &w : m.w2)
        w = uniform(rng) * 0.1f;
    after({0, 0, net_loss(m, data, 0, train_end), net_loss(m, data, train_end, data.size())}, m);

    const size_t n = parameter_count(m);
    const double beta1 = 0.9, beta2 = 0.999;
    double step = 1;
    for (int32_t epoch = 0; epoch < settings.epochs; ++epoch) {
        const double rate = settings.rate * std::pow(0.3, epoch * 3 / settings.epochs);
        std::shuffle(data.begin(), data.begin() + static_cast<long>(train_end), rng);
        double train_loss = 0;
        for (size_t start = 0; start + batch <= train_end; start += batch) {
            std::vector<NetModel> grads(threads);
            std::vector<double> losses(threads);
            std::vector<std::thread> workers;
            for (size_t t = 0; t < threads; ++t)
                workers.emplace_back([&, t] {
                    for (size_t i = start + t; i < start + batch; i += threads)
                        losses[t] += run(m, data[i], &grads[t], (i + epoch) % 2 == 1, nullptr);
                });
            for (std::thread &w : workers)
                w.join();
            for (size_t t = 0; t < threads; ++t)
                train_loss += losses[t];
            const double c1 = 1 - std::pow(beta1, step), c2 = 1 - std::pow(beta2, step);
            for (size_t i = 0; i < n; ++i) {
                double g = 0;
                for (NetModel &gm : grads)
                    g += parameter(gm, i);
                g /= static_cast<double>(batch);
                float &a = parameter(first, i), &b = parameter(second, i);
                a = static_cast<float>(beta1 * a + (1 - beta1) * g);
                b = static_cast<float>(beta2 * b + (1 - beta2) * g * g);
                parameter(m, i) -= static_cast<float>(rate * (a / c1) / (std::sqrt(b / c2) + 1e-8));
            }
            step += 1;
        }
        after({epoch + 1, rate, train_loss / static_cast<double>(std::max<size_t>(train_end, 1)),
               net_loss(m, data, train_end, data.size())},
              m);
    }
    return m;
}

std::unique_ptr<NetWeights> quantise_net(const NetModel &m) {
    auto w = std::make_unique<NetWeights>();
    for (int32_t in = 0; in < NET_INPUTS; ++in)
        for (int32_t i = 0; i < NET_HIDDEN; ++i)
            w->input[in][i] = quantised(m.w1[in * NET_HIDDEN + i], NET_CLIP);
    for (int32_t i = 0; i < NET_HIDDEN; ++i)
        w->input_bias[i] = quantised(m.b1[i], NET_CLIP);
    for (int32_t b = 0; b < NET_BUCKETS; ++b) {
        for (int32_t i = 0; i < 2 * NET_HIDDEN; ++i)
            w->output[b][i] = quantised(m.w2[b * 2 * NET_HIDDEN + i], NET_OUTPUT_SCALE);
        w->output_bias[b] =
            static_cast<int32_t>(std::lround(m.b2[b] * NET_CLIP * NET_OUTPUT_SCALE));
    }
    return w;
}

bool write_net_file(const NetWeights &w, const std::string &path) {
    std::string out = "VSKN";
    for (int32_t field :
         {1, NET_INPUTS, NET_HIDDEN, NET_BUCKETS, NET_CLIP, NET_OUTPUT_SCALE, NET_CENTIPAWNS})
        put_u32(out, static_cast<uint32_t>(field));
    put_i16s(out, &w.input[0][0], NET_INPUTS * NET_HIDDEN);
    put_i16s(out, w.input_bias, NET_HIDDEN);
    put_i16s(out, &w.output[0][0], NET_BUCKETS * 2 * NET_HIDDEN);
    for (int32_t b = 0; b < NET_BUCKETS; ++b)
        put_u32(out, static_cast<uint32_t>(w.output_bias[b]));
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}
