#include "net_trainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/fen.h"
#include "movegen/bitboard.h"

namespace {

// 1,000 quiet positions of stockfish self-play scored at depth 5
// (bench/net_data.py --positions 1000 --seed 29 --depth 5).
std::vector<NetSample> fixture(std::vector<std::string> *fens = nullptr) {
    std::ifstream in(VASKEL_NET_FIXTURE);
    std::vector<NetSample> samples;
    std::string line;
    NetSample s;
    while (std::getline(in, line))
        if (parse_net_sample(line, s)) {
            samples.push_back(s);
            if (fens) fens->push_back(line.substr(0, line.find(';')));
        }
    return samples;
}

NetTrainSettings small_settings() {
    NetTrainSettings settings;
    settings.epochs = 4;
    settings.batch = 100;
    settings.held_out = 5;
    return settings;
}

// The network file read without the trainer's or the build's code: a check of
// both against the format cmake/embed_net.cmake documents.
std::unique_ptr<NetWeights> decode_net_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    auto next = [&](int32_t width) {
        uint32_t v = 0;
        for (int32_t i = 0; i < width; ++i)
            v |= uint32_t{static_cast<uint8_t>(bytes.at(at++))} << (8 * i);
        return v;
    };
    if (bytes.substr(0, 4) != "VSKN") return nullptr;
    at = 4;
    for (const uint32_t field :
         {1, NET_INPUTS, NET_HIDDEN, NET_BUCKETS, NET_CLIP, NET_OUTPUT_SCALE, NET_CENTIPAWNS})
        if (next(4) != field) return nullptr;
    auto w = std::make_unique<NetWeights>();
    for (auto &row : w->input)
        for (int16_t &v : row)
            v = static_cast<int16_t>(next(2));
    for (int16_t &v : w->input_bias)
        v = static_cast<int16_t>(next(2));
    for (auto &row : w->output)
        for (int16_t &v : row)
            v = static_cast<int16_t>(next(2));
    for (int32_t &v : w->output_bias)
        v = static_cast<int32_t>(next(4));
    return at == bytes.size() ? std::move(w) : nullptr;
}

bool same_weights(const NetWeights &a, const NetWeights &b) {
    const auto *x = reinterpret_cast<const unsigned char *>(&a);
    const auto *y = reinterpret_cast<const unsigned char *>(&b);
    return std::equal(x, x + sizeof(NetWeights), y);
}

TEST(NetTrainer, TrainingLowersTheLossOnPositionsItNeverSaw) {
    std::vector<NetSample> samples = fixture();
    ASSERT_EQ(samples.size(), 1000u);
    std::vector<NetEpoch> epochs;
    train_net(samples, small_settings(),
              [&](const NetEpoch &e, const NetModel &) { epochs.push_back(e); });
    ASSERT_EQ(epochs.size(), 5u);
    EXPECT_LT(epochs.back().held_loss, 0.5 * epochs.front().held_loss);
    EXPECT_LT(epochs.back().train_loss, 0.5 * epochs.front().train_loss);
    for (size_t i = 1; i < epochs.size(); ++i)
        EXPECT_LT(epochs[i].train_loss, epochs[i - 1].train_loss) << "epoch " << i;
}

// The same samples and settings give the same network.
TEST(NetTrainer, SameDataAndSettingsGiveTheSameNetwork) {
    std::vector<NetSample> a = fixture(), b = fixture();
    const auto quiet = [](const NetEpoch &, const NetModel &) {};
    const NetModel first = train_net(a, small_settings(), quiet);
    const NetModel second = train_net(b, small_settings(), quiet);
    EXPECT_TRUE(same_weights(*quantise_net(first), *quantise_net(second)));
}

// The engine, reading the quantised network, scores positions as the trained
// floating-point network does, up to rounding: about 8 cp on average for this
// barely trained network, whose scores spread about 170 cp from zero.
TEST(NetTrainer, EngineScoresAsTheTrainedNetwork) {
    std::vector<std::string> fens;
    std::vector<NetSample> samples = fixture(&fens);
    std::vector<NetSample> training = samples;
    const NetModel model =
        train_net(training, small_settings(), [](const NetEpoch &, const NetModel &) {});
    const auto weights = quantise_net(model);
    double total_gap = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        Position pos;
        load_fen(pos, fens[i]);
        NetAccumulator acc;
        net_refresh(*weights, pos.board.bits, acc);
        const int32_t engine = net_output(*weights, acc, side_index(pos.side_to_move),
                                          popcount(pos.board.bits.occupied));
        const double trained = net_model_score(model, samples[i]);
        total_gap += std::abs(engine - trained);
        ASSERT_NEAR(engine, trained, 40) << fens[i];
    }
    EXPECT_LT(total_gap / static_cast<double>(samples.size()), 15.0);
}

TEST(NetTrainer, WrittenFileHoldsTheWeights) {
    std::vector<NetSample> samples = fixture();
    NetTrainSettings settings = small_settings();
    settings.epochs = 1;
    const auto weights =
        quantise_net(train_net(samples, settings, [](const NetEpoch &, const NetModel &) {}));
    const std::string path = testing::TempDir() + "net_trainer_test.net";
    ASSERT_TRUE(write_net_file(*weights, path));
    const auto read = decode_net_file(path);
    std::remove(path.c_str());
    ASSERT_TRUE(read);
    EXPECT_TRUE(same_weights(*read, *weights));
}

// The build turned the network file into the engine's weights unchanged.
TEST(NetTrainer, EngineHoldsTheNetworkFileItWasBuiltWith) {
    const auto read = decode_net_file(VASKEL_NET_FILE);
    ASSERT_TRUE(read) << VASKEL_NET_FILE;
    EXPECT_TRUE(same_weights(*read, strong_net_weights));
}

} // namespace
