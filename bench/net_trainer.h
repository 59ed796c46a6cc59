#pragma once

// Training the strong evaluation's network on scored positions, and writing it
// as the network file the build embeds (cmake/embed_net.cmake reads it).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eval/strong_net.h"

constexpr int32_t NET_SAMPLE_MEN = 32;

// One scored position: its men's inputs as White sees the board, and the score
// in centipawns for the side to move.
struct NetSample {
    int16_t score;
    uint8_t to_move; // 0 White, 1 Black
    uint8_t count;
    uint16_t input[NET_SAMPLE_MEN];
};

// Reads a "FEN;SCORE" line; false for a line that is not one. Scores are
// clamped to ±3000.
bool parse_net_sample(const std::string &line, NetSample &sample);
// Appends the positions of a file of such lines; false if it cannot be read.
bool read_net_samples(const std::string &path, std::vector<NetSample> &samples);
// Appends the positions of the files in their order, reading up to `threads`
// files at once; the path of the first file that cannot be read, or empty.
std::string read_net_files(const std::vector<std::string> &paths, int32_t threads,
                           std::vector<NetSample> &samples);

// The hidden width and activation of a network the trainer makes; the
// engine's build takes them from the file it embeds.
struct NetShape {
    int32_t hidden = NET_HIDDEN; // a multiple of 16, at most NET_TRAIN_MAX_HIDDEN
    int32_t activation = NET_ACTIVATION;
};
constexpr int32_t NET_TRAIN_MAX_HIDDEN = 1024;
bool net_shape_usable(const NetShape &shape);

// The network in floating point, hidden values clipped to [0, 1] (and squared,
// with that activation) and the output in units of NET_CENTIPAWNS.
struct NetModel {
    NetShape shape;
    std::vector<float> w1, b1, w2, b2;
    explicit NetModel(const NetShape &shape = {});
};

// The network as the file holds it: inputs [NET_INPUTS][hidden], input_bias
// [hidden], output [NET_BUCKETS][2 * hidden], output_bias [NET_BUCKETS].
struct QuantisedNet {
    NetShape shape;
    std::vector<int16_t> input, input_bias, output;
    std::vector<int32_t> output_bias;
};

struct NetTrainSettings {
    NetShape shape;
    int32_t epochs = 20;
    int32_t batch = 16384;
    int32_t threads = 2;
    double rate = 0.002; // Adam's step, times 0.3 after each third of the epochs
    uint64_t seed = 12345;
    int32_t held_out = 50; // one position in this many is kept out of training
};

struct NetEpoch {
    int32_t epoch; // 0 for the random network before training
    double rate;
    double train_loss;
    double held_loss;
};

// The score of a position in centipawns for the side to move, and the loss:
// the squared gap between the win chances that score and the label imply.
double net_model_score(const NetModel &model, const NetSample &sample);
// The mean loss of samples [from, to), summed by `threads` threads.
double net_loss(const NetModel &model, const std::vector<NetSample> &samples, size_t from,
                size_t to, int32_t threads = 1);

// Shuffles `samples`, keeps the last of them out of training, and trains a
// network from random weights with Adam, mirroring files a to h for every
// second position. Calls `after` before the first epoch and after each one.
// The same samples in the same order and settings give the same network.
NetModel train_net(std::vector<NetSample> &samples, const NetTrainSettings &settings,
                   const std::function<void(const NetEpoch &, const NetModel &)> &after);

QuantisedNet quantise_net(const NetModel &model);
// The network as the engine holds it, for a network of the build's shape; null
// for another.
std::unique_ptr<NetWeights> engine_weights(const QuantisedNet &net);
// The quantised network back in floating point, to measure its loss.
NetModel dequantise_net(const QuantisedNet &net);
// Reads a network file the trainer can hold; false for another file.
bool read_net_file(const std::string &path, QuantisedNet &net);
// Writes the network file, version 1 for the clipped activation and 2 (which
// names the activation) for another; false if it cannot be written.
bool write_net_file(const QuantisedNet &net, const std::string &path);
