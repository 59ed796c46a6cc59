// Quiet positions of PGN games, for the network's data:
//
//   vaskel_positions OUT PGN...
//
// writes "FEN;RESULT" lines, the game's result from White's side (1, 0.5, 0).

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "match_rules.h"

namespace {

struct GameRecord {
    std::vector<std::string> moves; // in SAN
    const char *result = "0.5";     // White's score
};

// The games of a PGN file with a decided or drawn result, tags and comments
// left out.
std::vector<GameRecord> read_pgn_games(const std::string &path) {
    std::ifstream in(path);
    std::vector<GameRecord> games;
    GameRecord game;
    std::string line;
    bool in_comment = false;
    auto finish = [&]() {
        if (!game.moves.empty()) games.push_back(game);
        game = GameRecord{};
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
        for (const GameRecord &record : read_pgn_games(path)) {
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

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::cerr << "usage: vaskel_positions OUT PGN...\n";
        return 2;
    }
    return write_positions(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}
