// Trains the strong evaluation's network on scored positions and writes it as a
// network file (net_trainer.h), again after every epoch.
//
//   vaskel_train_net [--batch N] [--rate R] [--seed S] [--threads T] [--hidden H]
//                    [--squared] OUT.net EPOCHS DATA...
//   vaskel_train_net --loss NET.net DATA...
//
// Each line of DATA is "FEN;SCORE", the score in centipawns for the side to move.
// The loss is the squared gap between the win chances the two imply, so that a
// pawn in an equal position counts more than in a won one. The files are read
// in the order given; the same files and settings give the same network. The
// defaults are NetTrainSettings': the shipped network's hidden width and
// activation. --hidden sets another width (a multiple of 16), --squared the
// squared clipped activation. --loss reports the loss of a network file on all
// of DATA, to set a network against one trained on other positions. --threads
// sets the threads that read the files, train and measure the loss.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "net_trainer.h"

int main(int argc, char **argv) {
    NetTrainSettings settings;
    std::vector<std::string> args;
    std::string loss_of;
    bool usable = true;
    for (int32_t a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg.rfind("--", 0) != 0) {
            args.push_back(arg);
        } else if (arg == "--loss") {
            loss_of = argv[++a];
        } else if (arg == "--squared") {
            settings.shape.activation = NET_SQUARED_CLIPPED_RELU;
        } else if (a + 1 == argc) {
            usable = false;
        } else if (arg == "--batch") {
            settings.batch = std::stoi(argv[++a]);
        } else if (arg == "--rate") {
            settings.rate = std::stod(argv[++a]);
        } else if (arg == "--seed") {
            settings.seed = std::stoull(argv[++a]);
        } else if (arg == "--threads") {
            settings.threads = std::stoi(argv[++a]);
        } else if (arg == "--hidden") {
            settings.shape.hidden = std::stoi(argv[++a]);
        } else {
            usable = false;
        }
    }
    if (!loss_of.empty() && usable && !args.empty()) {
        QuantisedNet net;
        if (!read_net_file(loss_of, net)) {
            std::cerr << "cannot read " << loss_of << " as a network file\n";
            return 1;
        }
        std::vector<NetSample> data;
        const std::string unread = read_net_files(args, settings.threads, data);
        if (!unread.empty()) {
            std::cerr << "cannot read " << unread << "\n";
            return 1;
        }
        std::printf("%s: loss %.6f on %zu positions\n", loss_of.c_str(),
                    net_loss(dequantise_net(net), data, 0, data.size(), settings.threads),
                    data.size());
        return 0;
    }
    if (!loss_of.empty() || !usable || args.size() < 3 || settings.batch < 1 ||
        settings.threads < 1 || !net_shape_usable(settings.shape)) {
        std::cerr << "usage: vaskel_train_net [--batch N] [--rate R] [--seed S] [--threads T] "
                     "[--hidden H] [--squared] OUT.net EPOCHS DATA...\n"
                     "       vaskel_train_net --loss NET.net DATA...\n";
        return 2;
    }
    const std::string out_path = args[0];
    settings.epochs = std::stoi(args[1]);
    std::vector<NetSample> data;
    const std::string unread = read_net_files(
        std::vector<std::string>(args.begin() + 2, args.end()), settings.threads, data);
    if (!unread.empty()) {
        std::cerr << "cannot read " << unread << "\n";
        return 1;
    }
    std::cerr << data.size() << " positions, "
              << data.size() / static_cast<size_t>(settings.held_out) << " held out; "
              << settings.shape.hidden << " hidden, "
              << (settings.shape.activation == NET_SQUARED_CLIPPED_RELU ? "squared " : "")
              << "clipped activation\n";
    bool written = true;
    train_net(data, settings, [&](const NetEpoch &e, const NetModel &model) {
        if (e.epoch == 0) {
            std::fprintf(stderr, "untrained train %.6f held %.6f\n", e.train_loss, e.held_loss);
            return;
        }
        std::fprintf(stderr, "epoch %d rate %.5f train %.6f held %.6f\n", e.epoch, e.rate,
                     e.train_loss, e.held_loss);
        written = written && write_net_file(quantise_net(model), out_path);
    });
    if (!written) {
        std::cerr << "cannot write " << out_path << "\n";
        return 1;
    }
    return 0;
}
