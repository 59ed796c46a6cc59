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

// The network in floating point, hidden values in [0, 1] and the output in
// units of NET_CENTIPAWNS.
struct NetModel {
    std::vector<float> w1 = std::vector<float>(NET_INPUTS * NET_HIDDEN);
    std::vector<float> b1 = std::vector<float>(NET_HIDDEN);
    std::vector<float> w2 = std::vector<float>(NET_BUCKETS * 2 * NET_HIDDEN);
    std::vector<float> b2 = std::vector<float>(NET_BUCKETS);
};

struct NetTrainSettings {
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
double net_loss(const NetModel &model, const std::vector<NetSample> &samples, size_t from,
                size_t to);

// Shuffles `samples`, keeps the last of them out of training, and trains a
// network from random weights with Adam, mirroring files a to h for every
// second position. Calls `after` before the first epoch and after each one.
// The same samples in the same order and settings give the same network.
NetModel train_net(std::vector<NetSample> &samples, const NetTrainSettings &settings,
                   const std::function<void(const NetEpoch &, const NetModel &)> &after);

// The network as the engine holds it.
std::unique_ptr<NetWeights> quantise_net(const NetModel &model);
// Writes the network file; false if it cannot be written.
bool write_net_file(const NetWeights &weights, const std::string &path);
