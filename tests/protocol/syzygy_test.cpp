#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/fen.h"
#include "board/make_move.h"
#include "movegen/attack.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "search/tablebases.h"
#include "support/child_process.h"
#include "support/programs.h"

namespace {

using Lines = std::vector<std::string>;

#ifdef VASKEL_TABLEBASES

// The tables copied beside the search's tests (tests/search/syzygy).
std::string table_folder() {
    const std::string file = __FILE__;
    const std::string tests = file.substr(0, file.find_last_of("/\\"));
    return tests.substr(0, tests.find_last_of("/\\")) + "/search/syzygy";
}

bool starts(const std::string &line, const std::string &prefix) {
    return line.rfind(prefix, 0) == 0;
}

// The answers of vaskel-uci to the script, up to and with the bestmove of its one `go`.
Lines search_with_tables(const std::string &script) {
    ChildProcess engine({uci_engine_path()});
    engine.send("setoption name SyzygyPath value " + table_folder() + "\n" + script);
    Lines lines = engine.read_until("bestmove", 60000);
    engine.send("quit\n");
    engine.close_input();
    engine.wait_exit();
    return lines;
}

std::string bestmove_in(const Lines &lines) {
    for (const std::string &line : lines)
        if (starts(line, "bestmove ")) return line.substr(9, line.find(" ponder") - 9);
    return "";
}

// A move's worth by the tables, for the side that plays it: 1 a win, 0 a draw,
// -1 a loss, with the fifty-move rule (a win or loss it takes away is a draw),
// and the distance the other side has then to its next capture or pawn move.
struct MoveWorth {
    std::string text;
    int32_t result;
    int32_t dtz;
};

std::vector<MoveWorth> worth_of_moves(const std::string &fen) {
    Position pos;
    load_fen(pos, fen);
    MoveStore store;
    std::vector<MoveWorth> worths;
    for (const Move &move : generate_legal_moves(store, pos, nullptr)) {
        const Piece *mover = pos.board.squares[move.from_file][move.from_rank];
        const int32_t fifty =
            move.captured || type_of(mover->code) == PAWN ? 0 : pos.halfmove_clock + 1;
        make_move(pos, move);
        TableResult after;
        int32_t dtz = 0;
        const bool probed = probe_dtz(pos, fifty, after, dtz);
        unmake_move(pos, move);
        EXPECT_TRUE(probed) << standard_move_text(move);
        const int32_t result = after == TableResult::LOSS ? 1 : after == TableResult::WIN ? -1 : 0;
        worths.push_back({standard_move_text(move), result, dtz});
    }
    return worths;
}

struct EndingCase {
    const char *name;
    const char *fen;
    int32_t result; // the best move's worth
};

// Won, drawn and lost endings where a move chosen without the tables may throw
// the result away: a queen or rook left to a skewer, a pawn pushed too soon, a
// king that leaves its pawn, a mate that takes too long for the fifty-move rule.
const EndingCase endings[] = {
    {"KQvKR won", "8/8/8/3k4/8/8/1K6/Q6r w - - 0 1", 1},
    {"KRvKP won", "8/8/8/8/2k5/8/2p5/K6R w - - 0 1", 1},
    {"KRvKP drawn", "8/8/8/8/8/8/1kp4R/4K3 b - - 0 1", 0},
    {"KRvKP lost", "8/8/8/8/8/5k2/4p3/1R4K1 b - - 0 1", -1},
    {"KPvK won near the fifty-move count's end", "4k3/8/3K4/4P3/8/8/8/8 w - - 94 80", 1},
    {"KBNvK won with no move to spare", "8/8/8/8/8/k7/8/KBN5 w - - 52 80", 1},
};

TEST(SyzygyRoot, TheMovePlayedKeepsTheTablesBestResult) {
    ASSERT_EQ(load_tablebases(table_folder()).most_men, 4);
    for (const EndingCase &ending : endings) {
        SCOPED_TRACE(ending.name);
        const std::vector<MoveWorth> worths = worth_of_moves(ending.fen);
        ASSERT_FALSE(worths.empty());
        int32_t best = -1, worst = 1;
        for (const MoveWorth &w : worths) {
            best = std::max(best, w.result);
            worst = std::min(worst, w.result);
        }
        ASSERT_EQ(best, ending.result);
        // Short searches: the tables, not the depth, must find the move.
        for (const char *go : {"go depth 1", "go nodes 3000", "go depth 8"}) {
            SCOPED_TRACE(go);
            const Lines lines =
                search_with_tables(std::string("position fen ") + ending.fen + "\n" + go + "\n");
            const std::string played = bestmove_in(lines);
            const auto it = std::find_if(worths.begin(), worths.end(),
                                         [&](const MoveWorth &w) { return w.text == played; });
            ASSERT_NE(it, worths.end()) << played;
            EXPECT_EQ(it->result, best) << played;
            // Lost, the longest resistance.
            if (best < 0) {
                for (const MoveWorth &w : worths)
                    EXPECT_LE(w.dtz, it->dtz) << played << " before " << w.text;
                EXPECT_LT(worst, 1);
            }
            bool tbhits = false;
            for (const std::string &line : lines)
                tbhits = tbhits ||
                         (starts(line, "info depth") && line.find(" tbhits ") != std::string::npos);
            EXPECT_TRUE(tbhits);
        }
        if (best >= 0) {
            EXPECT_LT(worst, best) << "every move keeps the result: no test";
        }
    }
    load_tablebases("");
}

TEST(SyzygyRoot, WonEndingsAreWonWithinTheFiftyMoveRule) {
    // The engine plays both sides at a few thousand nodes a move: the winner
    // must mate before the fifty-move rule draws, the loser resisting.
    const char *const starts_won[] = {
        "8/8/8/8/8/k7/8/KBN5 w - - 0 1",   // KBNvK, 48 plies to mate
        "8/8/8/8/2k5/8/2p5/K6R w - - 0 1", // KRvKP
        "8/8/8/3k4/8/8/1K6/Q6r w - - 0 1", // KQvKR
        "4k3/8/3K4/4P3/8/8/8/8 w - - 0 1", // KPvK, through a new queen
    };
    for (const char *fen : starts_won) {
        SCOPED_TRACE(fen);
        ChildProcess engine({uci_engine_path()});
        engine.send("setoption name SyzygyPath value " + table_folder() + "\n");
        Position pos;
        load_fen(pos, fen);
        const int32_t winner = pos.side_to_move;
        MoveStore store;
        std::string moves;
        int32_t fifty = 0, plies = 0;
        bool mated = false;
        while (plies < 300) {
            engine.send(std::string("position fen ") + fen + (moves.empty() ? "" : " moves") +
                        moves + "\ngo nodes 3000\n");
            const std::string played = bestmove_in(engine.read_until("bestmove"));
            const MoveList legal = generate_legal_moves(store, pos, nullptr);
            const auto move = std::find_if(legal.begin(), legal.end(), [&](const Move &m) {
                return standard_move_text(m) == played;
            });
            ASSERT_NE(move, legal.end()) << "after" << moves << ": " << played;
            const Piece *mover = pos.board.squares[move->from_file][move->from_rank];
            fifty = move->captured || type_of(mover->code) == PAWN ? 0 : fifty + 1;
            make_move(pos, *move);
            moves += " " + played;
            ++plies;
            if (generate_legal_moves(store, pos, nullptr).empty()) {
                mated = in_check(pos.board, pos.side_to_move);
                break;
            }
            ASSERT_LT(fifty, 100) << "the fifty-move rule draws after" << moves;
        }
        engine.send("quit\n");
        engine.close_input();
        engine.wait_exit();
        EXPECT_TRUE(mated) << moves;
        EXPECT_NE(pos.side_to_move, winner) << moves;
        std::printf("%s: mate in %d plies:%s\n", fen, plies, moves.c_str());
    }
}

TEST(SyzygyRoot, SearchmovesAndMultipvStayWithinTheMovesKept) {
    // KPvK: only Ke6 wins; among c5, d5 and e6 every move draws.
    const std::string fen = "position fen 4k3/8/3K4/4P3/8/8/8/8 w - - 0 1\n";
    EXPECT_EQ(bestmove_in(search_with_tables(fen + "go depth 6 searchmoves d6c5 d6e6 e5e6\n")),
              "d6e6");
    const std::string drawn =
        bestmove_in(search_with_tables(fen + "go depth 6 searchmoves d6c5 e5e6\n"));
    EXPECT_TRUE(drawn == "d6c5" || drawn == "e5e6") << drawn;
    // Three lines asked for, one move kept: one line shown.
    const Lines lines =
        search_with_tables("setoption name MultiPV value 3\n" + fen + "go depth 6\n");
    EXPECT_EQ(bestmove_in(lines), "d6e6");
    for (const std::string &line : lines)
        EXPECT_EQ(line.find(" multipv 2 "), std::string::npos) << line;
}

// The tbhits of the last info line with a score, or -1 without the field.
int64_t last_tbhits(const Lines &lines) {
    int64_t hits = -1;
    for (const std::string &line : lines) {
        if (!starts(line, "info depth")) continue;
        const size_t at = line.find(" tbhits ");
        hits = at == std::string::npos ? -1 : std::stoll(line.substr(at + 8));
    }
    return hits;
}

TEST(SyzygyRoot, ProbeLimitAndDepthGovernTheProbes) {
    const std::string krvkp = "position fen 8/8/8/8/2k5/8/2p5/K6R w - - 0 1\ngo depth 10\n";
    EXPECT_GT(last_tbhits(search_with_tables(krvkp)), 1);
    // No probe at all, the root's included.
    EXPECT_EQ(last_tbhits(search_with_tables("setoption name SyzygyProbeLimit value 0\n" + krvkp)),
              -1);
    // Only the root's: the search is never that deep.
    EXPECT_EQ(
        last_tbhits(search_with_tables("setoption name SyzygyProbeDepth value 100\n" + krvkp)), 1);
}

TEST(SyzygyRoot, AWonTablePositionShowsAsALargeCentipawnScore) {
    // KRvKP: the search reads the tables after every capture and pawn move.
    const Lines lines =
        search_with_tables("position fen 8/8/8/8/2k5/8/2p5/K6R w - - 0 1\ngo depth 10\n");
    std::string last;
    for (const std::string &line : lines)
        if (starts(line, "info depth")) last = line;
    EXPECT_EQ(last.find(" mate "), std::string::npos) << last;
    const size_t cp = last.find(" score cp ");
    ASSERT_NE(cp, std::string::npos) << last;
    EXPECT_GT(std::stoi(last.substr(cp + 10)), 20000) << last;
}

// A fresh folder under the system's temporary one, removed at the end.
class TableFolder {
  public:
    explicit TableFolder(const std::string &name)
        : path_(std::filesystem::temp_directory_path() / name) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TableFolder() { std::filesystem::remove_all(path_); }
    std::string path() const { return path_.string(); }
    void copy(const std::string &table) const {
        std::filesystem::copy_file(table_folder() + "/" + table, path_ / table);
    }
    // The first bytes of a table only, as a download cut short leaves it.
    void truncated(const std::string &table, size_t bytes) const {
        std::ifstream in(table_folder() + "/" + table, std::ios::binary);
        std::string data(bytes, '\0');
        in.read(&data[0], static_cast<std::streamsize>(bytes));
        std::ofstream(path_ / table, std::ios::binary) << data;
    }

  private:
    std::filesystem::path path_;
};

Lines answers(const std::string &script) {
    ChildProcess engine({uci_engine_path()});
    engine.send(script);
    engine.close_input();
    return engine.read_all(30000);
}

TEST(SyzygyOptions, SayWhatThePathHolds) {
    const TableFolder spaced("vaskel syzygy test " + std::to_string(::getpid()));
    spaced.copy("KRvK.rtbw");
    spaced.copy("KRvK.rtbz");
    const TableFolder cut("vaskel-syzygy-cut-" + std::to_string(::getpid()));
    cut.truncated("KQvKR.rtbw", 1000);
    const Lines lines = answers("setoption name SyzygyPath value /no/such/folder\n"
                                "setoption name SyzygyPath value " +
                                spaced.path() + "\n" +
                                "position fen 8/8/8/8/8/8/2k5/K1R5 b - - 0 1\nd\n"
                                "setoption name SyzygyPath value " +
                                cut.path() + "\n" +
                                "position fen 8/8/8/3k4/8/8/1K6/Q6r w - - 0 1\nd\ngo depth 4\n"
                                "setoption name SyzygyPath value " +
                                spaced.path() + TABLEBASE_PATH_SEPARATOR +
                                "/no/such/folder\n"
                                "setoption name SyzygyPath value <empty>\nd\n");
    const Lines said = [&] {
        Lines s;
        for (const std::string &line : lines)
            if (starts(line, "info string") || starts(line, "Tablebases") ||
                starts(line, "bestmove"))
                s.push_back(line);
        return s;
    }();
    const Lines expected = {
        "info string no folder /no/such/folder; no tables found in /no/such/folder; the tables "
        "loaded stay (none)",
        "info string 2 table files found, up to 3 men",
        "Tablebases: draw, DTZ 0",
        "info string no tables found in " + cut.path() + "; the tables loaded stay (up to 3 men)",
        "Tablebases: not within the tables",
        said.size() > 5 ? said[5] : "",
        "info string no folder /no/such/folder; 2 table files found, up to 3 men",
    };
    ASSERT_EQ(said.size(), expected.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ(said, expected);
    EXPECT_TRUE(starts(said[5], "bestmove "));
    // Unloaded, d says nothing of tables.
    EXPECT_TRUE(starts(lines.back(), "Fen: ")) << lines.back();
}

TEST(SyzygyOptions, DGivesTheResultAtTheGamesFiftyMoveCount) {
    // KPvK: won at once, but two king moves after a count of 97 the pawn's next
    // step comes too late for the fifty-move rule.
    const std::string fen = "position fen 4k3/8/3K4/4P3/8/8/8/8 w - - ";
    Lines said;
    for (const std::string &line : answers(
             "setoption name SyzygyPath value " + table_folder() + "\n" + fen + "0 1\nd\n" + fen +
             "97 80 moves d6e6 e8d8\nd\nposition fen 8/8/8/3k4/8/8/1K6/QQ5r w - - 0 1\nd\n"))
        if (starts(line, "Tablebases: ")) said.push_back(line);
    EXPECT_EQ(said, (Lines{"Tablebases: win, DTZ 5", "Tablebases: cursed win, DTZ 3",
                           "Tablebases: not within the tables"}));
}

TEST(SyzygyOptions, APathSetDuringASearchTakesEffectAfterIt) {
    const TableFolder other("vaskel-syzygy-next-" + std::to_string(::getpid()));
    other.copy("KRvK.rtbw");
    // Four threads probe the tables while the path waits for the search to end.
    ChildProcess engine({uci_engine_path()});
    engine.send("setoption name Threads value 4\nsetoption name SyzygyPath value " +
                table_folder() + "\nposition fen 8/8/8/8/2k5/8/2p5/K6R w - - 0 1\ngo infinite\n");
    const Lines searching = engine.read_until("info depth 6");
    ASSERT_FALSE(searching.empty());
    engine.send("setoption name SyzygyPath value " + other.path() + "\nstop\n");
    const Lines after = engine.read_until("info string");
    engine.send("quit\n");
    engine.close_input();
    engine.wait_exit();
    ASSERT_GE(after.size(), 2u);
    EXPECT_TRUE(starts(after[after.size() - 2], "bestmove ")) << after[after.size() - 2];
    EXPECT_EQ(after.back(), "info string 1 table file found, up to 3 men");
}

#endif

TEST(SyzygyOptions, OfferedOnlyWhereTheBuildReadsTables) {
    const Lines lines = [] {
        ChildProcess engine({uci_engine_path()});
        engine.send("uci\n");
        engine.close_input();
        return engine.read_all(30000);
    }();
    const auto offered = std::count_if(lines.begin(), lines.end(), [](const std::string &line) {
        return line.rfind("option name Syzygy", 0) == 0;
    });
    EXPECT_EQ(offered, tablebases_built() ? 4 : 0);
}

} // namespace
