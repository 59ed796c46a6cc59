/*
 * Trains a small two-layer network on scored chess positions and converts it between float
 * weights, integer weights and a binary file. Text lines become samples that hold one view of the
 * board, and the forward pass derives the other. Training shuffles the samples, keeps a tail back
 * for measuring loss, then for each batch lets threads sum gradients into models of their own
 * before an Adam step reads them all. The trained model is quantised, and that form is what gets
 * written, read back, copied into the engine's arrays or turned into floats again.
 */
#include "net_trainer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "board/fen.h"
#include "movegen/bitboard.h"

namespace {

// Inputs fall into two blocks of 384, one per piece owner, each made of 64 squares per piece type.
// Swapping the block swaps the owner, and XOR 7 flips the low three bits of the square, its rank.
// Input 0 becomes 384 + 0 + 7 = 391, and 391 turns back into 0, so applying it twice changes
// nothing.
int32_t as_black_sees(int32_t input) {
    const int32_t own = input < 384 ? 384 : 0;
    const int32_t rest = input % 384;
    return own + (rest & ~63) + ((rest & 63) ^ 7);
}

// The same input with the board's files turned a to h: the network does not see
// castling rights, so a position and its mirror image score alike, which
// doubles the positions it learns from.
int32_t mirrored(int32_t input) {
    // The file sits in bits 3 to 5 of the square, so XOR 56 reverses it and leaves rank, piece
    // type and owner alone: 0 becomes 56. It touches other bits than as_black_sees does, so the
    // two can be applied in either order.
    return (input & ~63) | ((input & 63) ^ 56);
}

double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// Runs job(t) for each t below `threads` at once, and waits for them all.
template <typename Job> void on_threads(size_t threads, const Job &job) {
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back(job, t);
    // The calling thread does share 0 itself, so one thread starts no worker. Workers hold copies
    // of the job; the lambdas passed here capture by reference, so the copies still work on the
    // same data.
    job(size_t{0});
    for (std::thread &w : workers)
        w.join();
}

// Gives the four parameter arrays in a fixed order, so that index k means the same tensor in the
// model, its gradients and both Adam moments.
std::array<std::vector<float> *, 4> tensors(NetModel &m) {
    return {&m.w1, &m.b1, &m.w2, &m.b2};
}

void clear(NetModel &m) {
    for (std::vector<float> *v : tensors(m))
        std::fill(v->begin(), v->end(), 0.0f);
}

constexpr double ADAM_BETA1 = 0.9, ADAM_BETA2 = 0.999;

// Adam's step for the parameters of thread t's share of each tensor, from the
// gradients the threads summed; each parameter is worked out alone, so the
// result does not depend on the number of threads.
struct AdamStep {
    // One gradient model per thread, each a sum over that thread's samples and not yet divided by
    // the batch size.
    std::vector<NetModel> &grads;
    // The running averages of the gradient and of its square; they must persist from step to step
    // and start at zero.
    NetModel &model, &first, &second;
    // c1 and c2 are 1 - beta^step and undo the pull of the zero start. At step 1 with gradient g,
    // a is 0.1g and c1 is 0.1, b is 0.001g² and c2 is 0.001, so the weight moves by about the rate
    // whatever the size of g.
    double rate, c1, c2, batch;

    void operator()(size_t t, size_t threads) const {
        for (size_t k = 0; k < 4; ++k) {
            std::vector<float> &w = *tensors(model)[k];
            float *a = tensors(first)[k]->data(), *b = tensors(second)[k]->data();
            std::vector<const float *> summed;
            for (NetModel &gm : grads)
                summed.push_back(tensors(gm)[k]->data());
            // Neighbouring shares meet exactly, with no gap or overlap, so no two threads write
            // the same parameter: 10 values over 3 threads give 0-3, 3-6 and 6-10, each end
            // excluded.
            const size_t begin = w.size() * t / threads, end = w.size() * (t + 1) / threads;
            for (size_t i = begin; i < end; ++i) {
                double g = 0;
                for (const float *grad : summed)
                    g += grad[i];
                g /= batch;
                a[i] = static_cast<float>(ADAM_BETA1 * a[i] + (1 - ADAM_BETA1) * g);
                b[i] = static_cast<float>(ADAM_BETA2 * b[i] + (1 - ADAM_BETA2) * g * g);
                // The 1e-8 keeps the division finite for a parameter that has had no gradient yet,
                // such as the row of an input not met so far; its step is then 0.
                w[i] -= static_cast<float>(rate * (a[i] / c1) / (std::sqrt(b[i] / c2) + 1e-8));
            }
        }
    }
};

// The activation of a hidden value and its slope.
float activated(const NetShape &shape, float h) {
    const float c = std::clamp(h, 0.0f, 1.0f);
    return shape.activation == NET_SQUARED_CLIPPED_RELU ? c * c : c;
}

// Zero at and beyond both ends of the clip, so a hidden value outside 0..1 passes no gradient back
// for that sample.
float slope(const NetShape &shape, float h) {
    if (h <= 0 || h >= 1) return 0;
    return shape.activation == NET_SQUARED_CLIPPED_RELU ? 2 * h : 1;
}

// The network's output and its loss; with `grad`, the gradient of the loss is
// added to it.
double run(const NetModel &m, const NetSample &s, NetModel *grad, bool mirror, double *output) {
    const int32_t width = m.shape.hidden;
    // Fixed stack arrays, so the width must not exceed NET_TRAIN_MAX_HIDDEN, which
    // net_shape_usable tests.
    float hidden[2][NET_TRAIN_MAX_HIDDEN];
    for (int32_t side = 0; side < 2; ++side) {
        // Each side's hidden layer is the bias plus one weight row per piece. Both sides use the
        // same rows and biases and differ only in which input number a piece gets.
        std::copy(m.b1.begin(), m.b1.end(), hidden[side]);
        for (int32_t k = 0; k < s.count; ++k) {
            const int32_t seen = mirror ? mirrored(s.input[k]) : s.input[k];
            const int32_t in = side == 0 ? seen : as_black_sees(seen);
            const float *row = &m.w1[static_cast<size_t>(in) * width];
            for (int32_t i = 0; i < width; ++i)
                hidden[side][i] += row[i];
        }
    }
    const int32_t bucket = net_bucket(s.count);
    // Each bucket has its own output row of 2 * width weights. The first half belongs to the side
    // to move and the second to its opponent, so the output is from the mover's point of view.
    const float *w2 = &m.w2[static_cast<size_t>(bucket) * 2 * width];
    double out = m.b2[bucket];
    for (int32_t half = 0; half < 2; ++half) {
        const float *h = hidden[half == 0 ? s.to_move : 1 - s.to_move];
        for (int32_t i = 0; i < width; ++i)
            out += activated(m.shape, h[i]) * w2[half * width + i];
    }
    if (output) *output = out;
    // Prediction and target are compared after the sigmoid, so an error between two large scores
    // counts for less than the same error near 0. Dividing by NET_CENTIPAWNS puts the sample's
    // score in the output's unit.
    const double p = sigmoid(out), t = sigmoid(s.score / double{NET_CENTIPAWNS});
    if (!grad) return (p - t) * (p - t);
    // The derivative of (p - t)² by the output, using p(1 - p) as the sigmoid's slope. With p =
    // 0.5 and t near 1 it is 2 * -0.5 * 0.25 = -0.25; being negative, it makes a descent step
    // raise the output.
    const float d = static_cast<float>(2 * (p - t) * p * (1 - p));
    grad->b2[bucket] += d;
    float *g2 = &grad->w2[static_cast<size_t>(bucket) * 2 * width];
    for (int32_t half = 0; half < 2; ++half) {
        const int32_t side = half == 0 ? s.to_move : 1 - s.to_move;
        const float *h = hidden[side];
        float back[NET_TRAIN_MAX_HIDDEN];
        for (int32_t i = 0; i < width; ++i) {
            g2[half * width + i] += d * activated(m.shape, h[i]);
            // Chain rule back to the hidden value before clipping. It is also the gradient of the
            // bias and of each input row that was added in, and both halves add to the same b1 and
            // w1 because the sides share them.
            back[i] = d * w2[half * width + i] * slope(m.shape, h[i]);
            grad->b1[i] += back[i];
        }
        for (int32_t k = 0; k < s.count; ++k) {
            // The input must be mapped exactly as in the forward pass, mirroring included, or the
            // gradient would land in rows that took no part in the output.
            const int32_t seen = mirror ? mirrored(s.input[k]) : s.input[k];
            const int32_t in = side == 0 ? seen : as_black_sees(seen);
            float *row = &grad->w1[static_cast<size_t>(in) * width];
            for (int32_t i = 0; i < width; ++i)
                row[i] += back[i];
        }
    }
    return (p - t) * (p - t);
}

// Rounds to the nearest integer and clamps evenly on both sides, so -32768 is never produced. With
// scale 100, 1.234 gives 123, and 400 gives 32767.
int16_t quantised(double x, double scale, long limit = 32767) {
    return static_cast<int16_t>(std::clamp(std::lround(x * scale), -limit, limit));
}

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void put_u32(std::string &out, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_i16s(std::string &out, const int16_t *v, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Going through uint16_t makes the shift bring down plain bits rather than copies of the
        // sign: -2 is 0xFFFE and is written as FE FF.
        const auto u = static_cast<uint16_t>(v[i]);
        out.push_back(static_cast<char>(u & 0xff));
        out.push_back(static_cast<char>(u >> 8));
    }
}

} // namespace

bool net_shape_usable(const NetShape &shape) {
    return shape.hidden > 0 && shape.hidden % 16 == 0 && shape.hidden <= NET_TRAIN_MAX_HIDDEN &&
           (shape.activation == NET_CLIPPED_RELU || shape.activation == NET_SQUARED_CLIPPED_RELU);
}

// The vectors start at zero, which train_net relies on for the Adam moments and for the output
// biases, which it never initialises itself. w1 holds one row of `hidden` weights per input, w2
// one row of twice that per bucket.
NetModel::NetModel(const NetShape &shape)
    : shape(shape), w1(static_cast<size_t>(NET_INPUTS) * shape.hidden), b1(shape.hidden),
      w2(static_cast<size_t>(NET_BUCKETS) * 2 * shape.hidden), b2(NET_BUCKETS) {}

// Expects a FEN, a semicolon and a score. Pieces are stored once, as side 0 sees them, since run
// works out the other view when it needs it.
bool parse_net_sample(const std::string &line, NetSample &s) {
    const size_t semi = line.find(';');
    if (semi == std::string::npos) return false;
    Position pos;
    load_fen(pos, line.substr(0, semi));
    const BoardBits &bits = pos.board.bits;
    // Must come before the loop, which writes one entry per piece into an array with no check of
    // its own.
    if (popcount(bits.occupied) > NET_SAMPLE_MEN) return false;
    s.count = 0;
    for (int32_t colour = 0; colour < 2; ++colour)
        for (PieceCode type = PAWN; type <= KING; ++type)
            for (Bitboard b = bits.colour[colour] & bits.type[type]; b; b &= b - 1)
                s.input[s.count++] =
                    static_cast<uint16_t>(net_input(0, colour, type, lowest_square(b)));
    s.to_move = static_cast<uint8_t>(side_index(pos.side_to_move));
    // Limits extreme scores and keeps the value within int16: 5000 is stored as 3000.
    s.score = static_cast<int16_t>(std::clamp(std::stoi(line.substr(semi + 1)), -3000, 3000));
    return true;
}

bool read_net_samples(const std::string &path, std::vector<NetSample> &samples) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    NetSample s;
    // Lines that parse_net_sample turns down are skipped, so false means only that the file could
    // not be opened. Samples are added to what the vector already holds.
    while (std::getline(in, line))
        if (parse_net_sample(line, s)) samples.push_back(s);
    return true;
}

double net_model_score(const NetModel &model, const NetSample &sample) {
    double out = 0;
    run(model, sample, nullptr, false, &out);
    return out * NET_CENTIPAWNS;
}

// Returns the path of the first file in the list that could not be read, or an empty string when
// all were. After a failure, samples from the files before it stay in the vector.
std::string read_net_files(const std::vector<std::string> &paths, int32_t threads,
                           std::vector<NetSample> &samples) {
    // A wave of files at a time, so that no more than a wave is held twice.
    const auto wave = static_cast<size_t>(std::max(threads, 1));
    for (size_t first = 0; first < paths.size(); first += wave) {
        const size_t count = std::min(wave, paths.size() - first);
        std::vector<std::vector<NetSample>> parts(count);
        // Not vector<bool>, which packs its flags into shared bytes that threads could not write
        // at the same time.
        std::vector<char> read(count);
        on_threads(count,
                   [&](size_t t) { read[t] = read_net_samples(paths[first + t], parts[t]); });
        for (size_t t = 0; t < count; ++t) {
            if (!read[t]) return paths[first + t];
            // Joined in the order of the paths and not in the order the threads finish, so the
            // same files give the same sample order and a seeded shuffle can be repeated.
            samples.insert(samples.end(), parts[t].begin(), parts[t].end());
        }
    }
    return {};
}

double net_loss(const NetModel &model, const std::vector<NetSample> &samples, size_t from,
                size_t to, int32_t threads) {
    const auto n = static_cast<size_t>(std::max(threads, 1));
    std::vector<double> parts(n);
    on_threads(n, [&](size_t t) {
        // Threads take every n-th sample: with 4 threads and from = 100, thread 1 runs 101, 105,
        // 109 and so on. Each adds to its own slot, so no lock is needed.
        for (size_t i = from + t; i < to; i += n)
            parts[t] += run(model, samples[i], nullptr, false, nullptr);
    });
    double total = 0;
    for (const double part : parts)
        total += part;
    // An empty range gives 0 instead of dividing by zero.
    return total / static_cast<double>(std::max<size_t>(to - from, 1));
}

NetModel train_net(std::vector<NetSample> &data, const NetTrainSettings &settings,
                   const std::function<void(const NetEpoch &, const NetModel &)> &after) {
    std::mt19937_64 rng(settings.seed);
    std::shuffle(data.begin(), data.end(), rng);
    // A fraction 1/held_out is kept back at the end of the shuffled data: 1000 samples with
    // held_out 20 leave 950 to train on and 50 to test. The shuffles in each epoch stop at
    // train_end, so the held-out samples never enter training.
    const size_t held = data.size() / static_cast<size_t>(settings.held_out);
    const size_t train_end = data.size() - held;
    const auto batch = static_cast<size_t>(settings.batch);
    const auto threads = static_cast<size_t>(settings.threads);

    NetModel m(settings.shape), first(settings.shape), second(settings.shape);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float &w : m.w1)
        w = uniform(rng) * 0.15f;
    // Biases start between 0.1 and 0.3, inside the clip's sloping range, so that hidden units can
    // learn from the first batch on.
    for (float &b : m.b1)
        b = 0.2f + uniform(rng) * 0.1f;
    for (float &w : m.w2)
        w = uniform(rng) * 0.1f;
    // Reports the untrained network as epoch 0 with rate 0, a baseline for the later epochs.
    after({0, 0, net_loss(m, data, 0, train_end, settings.threads),
           net_loss(m, data, train_end, data.size(), settings.threads)},
          m);

    // Counts from 1 because 1 - beta^0 is 0 and AdamStep divides by it. It runs on across epochs,
    // as the moments do.
    double step = 1;
    std::vector<NetModel> grads(threads, NetModel(settings.shape));
    for (int32_t epoch = 0; epoch < settings.epochs; ++epoch) {
        // The integer division makes three stages: with 30 epochs, 0-9 use the full rate, 10-19
        // use 0.3 of it and 20-29 use 0.09.
        const double rate = settings.rate * std::pow(0.3, epoch * 3 / settings.epochs);
        std::shuffle(data.begin(), data.begin() + static_cast<long>(train_end), rng);
        double train_loss = 0;
        // Only full batches are run, so AdamStep can divide by a constant size. Samples left over
        // at the end sit out this epoch, and the next shuffle picks others.
        for (size_t start = 0; start + batch <= train_end; start += batch) {
            std::vector<double> losses(threads);
            on_threads(threads, [&](size_t t) {
                clear(grads[t]);
                // Every second slot is run mirrored, so a batch mixes both forms, and adding the
                // epoch swaps which slots they are.
                for (size_t i = start + t; i < start + batch; i += threads)
                    losses[t] += run(m, data[i], &grads[t], (i + epoch) % 2 == 1, nullptr);
            });
            for (size_t t = 0; t < threads; ++t)
                train_loss += losses[t];
            const AdamStep adam{grads,
                                m,
                                first,
                                second,
                                rate,
                                1 - std::pow(ADAM_BETA1, step),
                                1 - std::pow(ADAM_BETA2, step),
                                static_cast<double>(batch)};
            // Starts only after the gradient threads have been joined, because each share reads
            // the gradients of all of them and changes the weights they were reading.
            on_threads(threads, [&](size_t t) { adam(t, threads); });
            step += 1;
        }
        after({epoch + 1, rate, train_loss / static_cast<double>(std::max<size_t>(train_end, 1)),
               net_loss(m, data, train_end, data.size(), settings.threads)},
              m);
    }
    return m;
}

QuantisedNet quantise_net(const NetModel &m) {
    // A clipped value times an output weight must fit an int16 for the squared activation.
    const long output_limit =
        m.shape.activation == NET_SQUARED_CLIPPED_RELU ? NET_SQUARED_WEIGHT_LIMIT : 32767;
    QuantisedNet q;
    q.shape = m.shape;
    for (float w : m.w1)
        q.input.push_back(quantised(w, NET_CLIP));
    for (float b : m.b1)
        q.input_bias.push_back(quantised(b, NET_CLIP));
    for (float w : m.w2)
        q.output.push_back(quantised(w, NET_OUTPUT_SCALE, output_limit));
    // The output sums hidden values scaled by NET_CLIP times weights scaled by NET_OUTPUT_SCALE,
    // so the bias needs both factors to be in the same unit, and an int32 to hold them.
    for (float b : m.b2)
        q.output_bias.push_back(static_cast<int32_t>(std::lround(b * NET_CLIP * NET_OUTPUT_SCALE)));
    return q;
}

std::unique_ptr<NetWeights> engine_weights(const QuantisedNet &q) {
    // The engine's arrays have fixed sizes, so a net of another width or activation gives null;
    // the flat copies below depend on this check.
    if (q.shape.hidden != NET_HIDDEN || q.shape.activation != NET_ACTIVATION) return nullptr;
    auto w = std::make_unique<NetWeights>();
    std::copy(q.input.begin(), q.input.end(), &w->input[0][0]);
    std::copy(q.input_bias.begin(), q.input_bias.end(), w->input_bias);
    std::copy(q.output.begin(), q.output.end(), &w->output[0][0]);
    std::copy(q.output_bias.begin(), q.output_bias.end(), w->output_bias);
    return w;
}

// Reverses the scaling of quantise_net but not its rounding or clamping, so the result scores as
// the integer weights do up to those float divisions, not as the model first trained.
NetModel dequantise_net(const QuantisedNet &q) {
    NetModel m(q.shape);
    std::transform(q.input.begin(), q.input.end(), m.w1.begin(),
                   [](int16_t v) { return static_cast<float>(v) / NET_CLIP; });
    std::transform(q.input_bias.begin(), q.input_bias.end(), m.b1.begin(),
                   [](int16_t v) { return static_cast<float>(v) / NET_CLIP; });
    std::transform(q.output.begin(), q.output.end(), m.w2.begin(),
                   [](int16_t v) { return static_cast<float>(v) / NET_OUTPUT_SCALE; });
    std::transform(q.output_bias.begin(), q.output_bias.end(), m.b2.begin(),
                   [](int32_t v) { return static_cast<float>(v) / (NET_CLIP * NET_OUTPUT_SCALE); });
    return m;
}

bool read_net_file(const std::string &path, QuantisedNet &q) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // Starts past the four-byte tag. Reading beyond the end yields zero bytes instead of failing,
    // and the checks below reject such a short file. A file that cannot be opened gives no bytes
    // and fails at the tag.
    size_t at = 4;
    auto next = [&](size_t width) {
        uint32_t v = 0;
        for (size_t i = 0; i < width && at < bytes.size(); ++i)
            v |= uint32_t{static_cast<uint8_t>(bytes[at++])} << (8 * i);
        return v;
    };
    if (bytes.compare(0, 4, "VSKN") != 0) return false;
    // Each declarator is finished before the next begins, so these calls read the fields in file
    // order, which must match write_net_file.
    const uint32_t version = next(4), inputs = next(4);
    q.shape.hidden = static_cast<int32_t>(next(4));
    const uint32_t buckets = next(4), clip = next(4), scale = next(4), centipawns = next(4);
    // Version 1 has no activation field and means the plain clipped form. The header thus ends at
    // byte 32 in version 1 and at byte 36 in version 2.
    q.shape.activation = version == 2 ? static_cast<int32_t>(next(4)) : NET_CLIPPED_RELU;
    if ((version != 1 && version != 2) || inputs != NET_INPUTS || buckets != NET_BUCKETS ||
        clip != NET_CLIP || scale != NET_OUTPUT_SCALE || centipawns != NET_CENTIPAWNS ||
        !net_shape_usable(q.shape))
        return false;
    const auto hidden = static_cast<size_t>(q.shape.hidden);
    // The size must match exactly, two bytes per weight and four per output bias, so truncated
    // files and files with extra bytes are both refused. The width has been checked by now, which
    // keeps the product in bounds.
    if (bytes.size() !=
        at + 2 * (NET_INPUTS * hidden + hidden + NET_BUCKETS * 2 * hidden) + 4 * NET_BUCKETS)
        return false;
    auto int16s = [&](std::vector<int16_t> &v, size_t count) {
        v.clear();
        for (size_t i = 0; i < count; ++i)
            v.push_back(static_cast<int16_t>(next(2)));
    };
    int16s(q.input, NET_INPUTS * hidden);
    int16s(q.input_bias, hidden);
    int16s(q.output, NET_BUCKETS * 2 * hidden);
    q.output_bias.clear();
    for (int32_t b = 0; b < NET_BUCKETS; ++b)
        q.output_bias.push_back(static_cast<int32_t>(next(4)));
    return true;
}

bool write_net_file(const QuantisedNet &q, const std::string &path) {
    std::string out = "VSKN";
    const bool clipped = q.shape.activation == NET_CLIPPED_RELU;
    // The plain clipped activation is written as version 1, without the extra field; any other
    // becomes version 2, with the activation after the seven common fields.
    for (int32_t field : {clipped ? 1 : 2, NET_INPUTS, q.shape.hidden, NET_BUCKETS, NET_CLIP,
                          NET_OUTPUT_SCALE, NET_CENTIPAWNS})
        put_u32(out, static_cast<uint32_t>(field));
    if (!clipped) put_u32(out, static_cast<uint32_t>(q.shape.activation));
    put_i16s(out, q.input.data(), q.input.size());
    put_i16s(out, q.input_bias.data(), q.input_bias.size());
    put_i16s(out, q.output.data(), q.output.size());
    for (int32_t b : q.output_bias)
        put_u32(out, static_cast<uint32_t>(b));
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // False when the file could not be opened or the write failed, since either leaves the stream
    // in a failed state.
    return static_cast<bool>(file);
}
