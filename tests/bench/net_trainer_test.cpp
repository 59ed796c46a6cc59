/*
 * Trains small networks on one fixed set of positions and follows them through quantising,
 * writing, reading and scoring. Most tests repeat this for four shapes, differing in layer width
 * and activation. Two helpers stand apart from the code under test: one decodes the network file
 * byte by byte, the other scores a position with the engine's plain kernels. They let the trainer,
 * the file format and the engine's built-in weights be checked against something other than
 * themselves. The last tests cover summing the loss on several threads and reading several files
 * at once.
 */
#include "net_trainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/net_kernels.h"
#include "movegen/bitboard.h"

namespace {

// 1,000 quiet positions of stockfish self-play scored at depth 5
// (bench/net_data.py --positions 1000 --seed 29 --depth 5).
std::vector<NetSample> fixture(std::vector<std::string> *fens = nullptr) {
    // Lines that do not parse are skipped, and a FEN is stored only together with its sample, so
    // fens[i] always belongs to samples[i]. A file that cannot be opened gives an empty vector.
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

// Fields not set here keep the defaults of NetTrainSettings. Tests change single fields on the
// returned copy, such as the shape or the number of epochs.
NetTrainSettings small_settings() {
    NetTrainSettings settings;
    settings.epochs = 4;
    settings.batch = 100;
    settings.held_out = 5;
    return settings;
}

// The network file read without the trainer's or the build's code: a check of
// both against the format cmake/embed_net.cmake documents.
std::unique_ptr<QuantisedNet> decode_net_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    // Reads the next width bytes as a little-endian number and moves on: 2C 01 00 00 gives 0x2C +
    // (0x01 << 8) = 300. The cast to uint8_t keeps a byte above 127 from being sign-extended. A
    // file that ends too soon makes at() throw instead of reading past the end.
    auto next = [&](int32_t width) {
        uint32_t v = 0;
        for (int32_t i = 0; i < width; ++i)
            v |= uint32_t{static_cast<uint8_t>(bytes.at(at++))} << (8 * i);
        return v;
    };
    if (bytes.substr(0, 4) != "VSKN") return nullptr;
    at = 4;
    const uint32_t version = next(4);
    if (version != 1 && version != 2) return nullptr;
    auto q = std::make_unique<QuantisedNet>();
    if (next(4) != NET_INPUTS) return nullptr;
    // The width is taken from the file, while the inputs and the constants below must equal the
    // build's. The lengths of the weight arrays follow from it.
    q->shape.hidden = static_cast<int32_t>(next(4));
    for (const uint32_t field : {NET_BUCKETS, NET_CLIP, NET_OUTPUT_SCALE, NET_CENTIPAWNS})
        if (next(4) != field) return nullptr;
    // Version 1 has no activation field, so nothing may be read for it: taking four bytes there
    // would shift all the weights that follow.
    q->shape.activation = version == 1 ? NET_CLIPPED_RELU : static_cast<int32_t>(next(4));
    const auto hidden = static_cast<size_t>(q->shape.hidden);
    // Weights are stored in two bytes, and the cast to int16_t brings back the sign: FF FF is read
    // as 65535 and becomes -1.
    auto int16s = [&](std::vector<int16_t> &v, size_t count) {
        for (size_t i = 0; i < count; ++i)
            v.push_back(static_cast<int16_t>(next(2)));
    };
    // The calls must keep the file's order, since each one starts where the last stopped. Every
    // bucket has two output weights per hidden unit, one for each side's layer.
    int16s(q->input, NET_INPUTS * hidden);
    int16s(q->input_bias, hidden);
    int16s(q->output, NET_BUCKETS * 2 * hidden);
    for (int32_t b = 0; b < NET_BUCKETS; ++b)
        q->output_bias.push_back(static_cast<int32_t>(next(4)));
    // Leftover bytes also reject the file, which catches a wrong width or a missed field. The
    // explicit std::move is needed because a conditional expression, unlike a plain return of a
    // local, does not move by itself.
    return at == bytes.size() ? std::move(q) : nullptr;
}

// Comparing vectors covers their lengths as well as their values.
bool same_net(const QuantisedNet &a, const QuantisedNet &b) {
    return a.shape.hidden == b.shape.hidden && a.shape.activation == b.shape.activation &&
           a.input == b.input && a.input_bias == b.input_bias && a.output == b.output &&
           a.output_bias == b.output_bias;
}

// Works on the raw bytes of the whole object, so a weight array added to NetWeights is covered
// without a change here.
bool same_weights(const NetWeights &a, const NetWeights &b) {
    const auto *x = reinterpret_cast<const unsigned char *>(&a);
    const auto *y = reinterpret_cast<const unsigned char *>(&b);
    return std::equal(x, x + sizeof(NetWeights), y);
}

// The build's shape, a wider layer, and both with the squared activation.
std::vector<NetShape> shapes() {
    return {NetShape{}, NetShape{256, NET_CLIPPED_RELU},
            NetShape{NET_HIDDEN, NET_SQUARED_CLIPPED_RELU},
            NetShape{256, NET_SQUARED_CLIPPED_RELU}};
}

// The score of the quantised network by the engine's plain kernels, for any shape.
int32_t kernel_score(const QuantisedNet &q, const Position &pos) {
    const int32_t width = q.shape.hidden;
    // One layer for each side's view of the board: net_input is given the side, so the same piece
    // selects different rows in the two.
    std::vector<int16_t> layer[2];
    for (int32_t side = 0; side < 2; ++side) {
        std::vector<const int16_t *> rows;
        const BoardBits &bits = pos.board.bits;
        // Collects one row of input weights for each piece on the board. The step b &= b - 1
        // clears the lowest set bit, so 1010 becomes 1000 and then 0, and each square is visited
        // once. The pointers lead into q.input, which must stay unchanged until accumulate has
        // run.
        for (int32_t colour = 0; colour < 2; ++colour)
            for (PieceCode type = PAWN; type <= KING; ++type)
                for (Bitboard b = bits.colour[colour] & bits.type[type]; b; b &= b - 1)
                    rows.push_back(&q.input[static_cast<size_t>(
                                                net_input(side, colour, type, lowest_square(b))) *
                                            width]);
        layer[side].resize(static_cast<size_t>(width));
        NET_PLAIN_KERNELS.accumulate(width, q.input_bias.data(), layer[side].data(), rows.data(),
                                     static_cast<int32_t>(rows.size()), nullptr, 0);
    }
    const int32_t us = side_index(pos.side_to_move);
    const int32_t bucket = net_bucket(popcount(pos.board.bits.occupied));
    // Each bucket owns 2 * width weights in a row: with a width of 256, bucket 1 starts at 512.
    const int16_t *w = &q.output[static_cast<size_t>(bucket) * 2 * width];
    // The kernel has to fit the activation the network was trained with, and net_centipawns below
    // is told the same activation.
    const auto output = q.shape.activation == NET_SQUARED_CLIPPED_RELU
                            ? NET_PLAIN_KERNELS.output_squared
                            : NET_PLAIN_KERNELS.output;
    // The layer of the side to move goes first, to meet the first half of the bucket's weights;
    // swapping the two would score the position with the wrong halves.
    return net_centipawns(q.shape.activation,
                          output(width, layer[us].data(), layer[1 - us].data(), w),
                          q.output_bias[bucket]);
}

TEST(NetTrainer, TrainingLowersTheLossOnPositionsItNeverSaw) {
    for (const NetShape &shape : shapes()) {
        SCOPED_TRACE(testing::Message()
                     << shape.hidden << " hidden, activation " << shape.activation);
        // Loaded anew for each shape, because train_net gets a vector it may change and every
        // shape should start from the same data.
        std::vector<NetSample> samples = fixture();
        ASSERT_EQ(samples.size(), 1000u);
        NetTrainSettings settings = small_settings();
        settings.shape = shape;
        // The squared activation starts slower: eight epochs for every shape.
        settings.epochs = 8;
        std::vector<NetEpoch> epochs;
        train_net(samples, settings,
                  [&](const NetEpoch &e, const NetModel &) { epochs.push_back(e); });
        // Eight epochs give nine reports: the first is the starting point that the later losses
        // are compared with.
        ASSERT_EQ(epochs.size(), 9u);
        EXPECT_LT(epochs.back().held_loss, 0.5 * epochs.front().held_loss);
        EXPECT_LT(epochs.back().train_loss, 0.5 * epochs.front().train_loss);
        // While the step is large; later, on 800 positions, it wavers.
        for (size_t i = 1; i <= 4; ++i)
            EXPECT_LT(epochs[i].train_loss, epochs[i - 1].train_loss) << "epoch " << i;
    }
}

// The same samples and settings give the same network.
TEST(NetTrainer, SameDataAndSettingsGiveTheSameNetwork) {
    // Two separate loads, so whatever the first run does to its vector cannot reach the second.
    std::vector<NetSample> a = fixture(), b = fixture();
    const auto quiet = [](const NetEpoch &, const NetModel &) {};
    const NetModel first = train_net(a, small_settings(), quiet);
    const NetModel second = train_net(b, small_settings(), quiet);
    // Equality is asked of the quantised weights, that is, after rounding.
    EXPECT_TRUE(same_net(quantise_net(first), quantise_net(second)));
}

// The quantised network, as the engine's kernels score it, scores positions as
// the trained floating-point network does, up to rounding: about 8 cp on
// average for these barely trained networks, whose scores spread about 170 cp
// from zero, and at most 60 cp. For the build's shape the engine's own code
// gives the same scores.
TEST(NetTrainer, QuantisedNetworkScoresAsTheTrainedNetwork) {
    std::vector<std::string> fens;
    const std::vector<NetSample> samples = fixture(&fens);
    for (const NetShape &shape : shapes()) {
        SCOPED_TRACE(testing::Message()
                     << shape.hidden << " hidden, activation " << shape.activation);
        // Training works on a copy, so samples[i] still belongs to fens[i] in the loop below.
        std::vector<NetSample> training = samples;
        NetTrainSettings settings = small_settings();
        settings.shape = shape;
        const NetModel model =
            train_net(training, settings, [](const NetEpoch &, const NetModel &) {});
        const QuantisedNet q = quantise_net(model);
        const NetModel dequantised = dequantise_net(q);
        const auto weights = engine_weights(q);
        // Checked in both directions: engine_weights must give weights for the build's shape and a
        // null pointer for every other one.
        ASSERT_EQ(weights != nullptr,
                  shape.hidden == NET_HIDDEN && shape.activation == NET_ACTIVATION);
        double total_gap = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            Position pos;
            load_fen(pos, fens[i]);
            const int32_t quantised = kernel_score(q, pos);
            const double trained = net_model_score(model, samples[i]);
            total_gap += std::abs(quantised - trained);
            // The loss of a network file is measured on it in floating point.
            ASSERT_NEAR(net_model_score(dequantised, samples[i]), quantised, 3) << fens[i];
            // This bounds any single position, while the average taken after the loop has the much
            // tighter limit of 15.
            ASSERT_NEAR(quantised, trained, 60) << fens[i];
            // Other shapes end here, since the engine's own code has no weights for them.
            if (!weights) continue;
            NetAccumulator acc;
            net_refresh(*weights, pos.board.bits, acc);
            ASSERT_EQ(net_output(*weights, acc, side_index(pos.side_to_move),
                                 popcount(pos.board.bits.occupied)),
                      quantised)
                << fens[i];
        }
        // With 1,000 positions the gaps may add up to just under 15,000 centipawns.
        EXPECT_LT(total_gap / static_cast<double>(samples.size()), 15.0);
    }
}

TEST(NetTrainer, WrittenFileHoldsTheNetwork) {
    for (const NetShape &shape : shapes()) {
        SCOPED_TRACE(testing::Message()
                     << shape.hidden << " hidden, activation " << shape.activation);
        std::vector<NetSample> samples = fixture();
        NetTrainSettings settings = small_settings();
        // One epoch is enough here, as only the exact copy of the weights matters and not how well
        // they score.
        settings.epochs = 1;
        settings.shape = shape;
        const QuantisedNet q =
            quantise_net(train_net(samples, settings, [](const NetEpoch &, const NetModel &) {}));
        const std::string path = testing::TempDir() + "net_trainer_test.net";
        ASSERT_TRUE(write_net_file(q, path));
        // A round trip through the trainer's own reader would miss a mistake made alike in writing
        // and reading, so the file is decoded independently first.
        const auto read = decode_net_file(path);
        ASSERT_TRUE(read);
        EXPECT_TRUE(same_net(*read, q));
        QuantisedNet read_back;
        // The same object is filled twice on purpose: the comparison below holds only if the
        // second read replaces everything the first left in it.
        EXPECT_TRUE(read_net_file(VASKEL_NET_FILE, read_back));
        EXPECT_TRUE(read_net_file(path, read_back));
        EXPECT_TRUE(same_net(read_back, q));
        // A text file of positions is no network file and must be refused. This comes last because
        // read_back is not used afterwards.
        EXPECT_FALSE(read_net_file(VASKEL_NET_FIXTURE, read_back));
        std::remove(path.c_str());
    }
}

// The build turned the network file into the engine's weights unchanged, and
// took its shape from it.
TEST(NetTrainer, EngineHoldsTheNetworkFileItWasBuiltWith) {
    const auto read = decode_net_file(VASKEL_NET_FILE);
    ASSERT_TRUE(read) << VASKEL_NET_FILE;
    // A null pointer here would mean that the file's shape is not the one the engine was built
    // for.
    const auto weights = engine_weights(*read);
    ASSERT_TRUE(weights);
    EXPECT_TRUE(same_weights(*weights, strong_net_weights));
}

} // namespace

// The loss is the same whatever the number of threads that sum it, up to the
// rounding of the sums.
TEST(NetTrainer, LossDoesNotDependOnTheThreads) {
    std::vector<NetSample> samples = fixture();
    NetTrainSettings settings = small_settings();
    settings.epochs = 1;
    const NetModel model = train_net(samples, settings, [](const NetEpoch &, const NetModel &) {});
    // The range starts after the first sample and stops before the last, so a split that counted
    // from 0 or ran to the end of the vector would give another loss.
    const double alone = net_loss(model, samples, 10, 990, 1);
    // Without this, a loss of zero for every number of threads would pass as agreement.
    EXPECT_GT(alone, 0.0);
    for (const int32_t threads : {2, 3, 7})
        EXPECT_NEAR(net_loss(model, samples, 10, 990, threads), alone, 1e-12) << threads;
}

// Files read several at once keep their order, even when a later file is read
// first; a missing one is named.
TEST(NetTrainer, FilesReadTogetherKeepTheirOrder) {
    const std::string dir = testing::TempDir();
    std::vector<std::string> fens;
    const std::vector<NetSample> all = fixture(&fens);
    std::vector<std::string> paths;
    size_t begin = 0;
    // The sizes add up to the fixture's 1,000 samples. The first file is the longest, so with
    // three read at once a short later one can finish before it. The first takes samples 0 to 399,
    // the second 400 to 449.
    for (const size_t size : {400, 50, 50, 250, 250}) {
        paths.push_back(dir + "net_trainer_part" + std::to_string(paths.size()) + ".txt");
        std::ofstream out(paths.back());
        for (size_t i = begin; i < begin + size; ++i)
            out << fens[i] << ";" << all[i].score << "\n";
        begin += size;
    }
    std::vector<NetSample> read;
    EXPECT_EQ(read_net_files(paths, 3, read), "");
    ASSERT_EQ(read.size(), all.size());
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(read[i].score, all[i].score) << i;
        ASSERT_EQ(read[i].count, all[i].count) << i;
        // Only the first count entries of input are compared, as the rest do not belong to the
        // sample.
        ASSERT_TRUE(std::equal(read[i].input, read[i].input + read[i].count, all[i].input)) << i;
    }
    std::vector<std::string> with_missing = paths;
    // The missing path goes in fourth, between files that exist, so the name returned must be that
    // of the file that failed and not of the first or last one.
    with_missing.insert(with_missing.begin() + 3, dir + "net_trainer_missing.txt");
    std::vector<NetSample> partial;
    EXPECT_EQ(read_net_files(with_missing, 2, partial), dir + "net_trainer_missing.txt");
    // Goes through paths and not with_missing, whose extra file was never written.
    for (const std::string &p : paths)
        std::remove(p.c_str());
}
