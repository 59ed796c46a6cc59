// What GUIs and test tools expect of the standard dialect beyond the handshake:
// the start position, options, mate search, searchmoves, pondering, the root-move
// reports, "d" and "go perft".

#include <gtest/gtest.h>
#include <regex>
#include <set>

#include "board/fen.h"
#include "board/make_move.h"
#include "movegen/apply_moves.h"
#include "movegen/attack.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "protocol/options.h"
#include "support/child_process.h"
#include "support/programs.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

Lines run_uci_script(const std::string &script) {
    ChildProcess engine({uci_engine_path()});
    engine.send(script);
    engine.close_input();
    Lines lines = engine.read_all(30000);
    EXPECT_EQ(engine.wait_exit(), 0) << script;
    return lines;
}

// The legal moves after the FEN (or the start position) and the moves, by the
// engine's own generator; *mated tells whether the side to move is checkmated.
std::vector<std::string> legal_after(const std::string &fen, const std::string &moves,
                                     bool *mated = nullptr) {
    // Each call builds an engine of its own, so no position carries over from one question to the
    // next. With an empty FEN the start position set by new_game stays, and the moves are played
    // on from there.
    const auto engine = make_engine();
    Position &position = engine->position;
    new_game(position);
    if (!fen.empty()) load_fen(position, fen);
    apply_move_text(engine->move_store, position, moves);
    std::vector<std::string> texts;
    for (const Move &move : generate_legal_moves(engine->move_store, position, nullptr))
        texts.push_back(standard_move_text(move));
    // Having no move is not enough, for a stalemated side has none either; its king must also be
    // in check. side_to_move is read after the moves were played, so it is the side that has to
    // answer the last of them.
    if (mated) *mated = texts.empty() && in_check(position.board, position.side_to_move);
    return texts;
}

// Each search the standard dialect offers, as the line that chooses it.
const std::string searches[] = {"setoption name Search value Classic\n",
                                "setoption name Search value Strong\n"};

bool contains(const std::vector<std::string> &list, const std::string &item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Takes the first "bestmove" line and cuts it before " ponder". It checks no form: a missing line
// gives "" and "(none)" is returned as it stands. Neither is in a list of legal moves, so the
// callers' contains() checks fail on both.
std::string bestmove_in(const Lines &lines) {
    for (const std::string &line : lines)
        if (line.rfind("bestmove ", 0) == 0) return line.substr(9, line.find(" ponder") - 9);
    return "";
}

// Returns text, not a number, so it serves moves too: for "pv" it gives the first move of the
// line. In "score mate 2 nodes 50" the name "mate" gives "2". A missing name gives "", and a value
// that ends the line is returned whole.
std::string field_after(const std::string &line, const std::string &name) {
    const size_t at = line.find(" " + name + " ");
    if (at == std::string::npos) return "";
    const std::string rest = line.substr(at + name.size() + 2);
    return rest.substr(0, rest.find(' '));
}

TEST(StandardFeatures, StartsFromTheStartPositionAndUcinewgameSetsItUp) {
    const std::string start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // The first three commands come before any "position" line, so 8902, the number of three-ply
    // move sequences from the start position, shows that it was set up at launch. The bare kings
    // are then loaded so that the second "d" can show the start position again only if
    // "ucinewgame" put it back.
    const Lines lines =
        run_uci_script("d\nperfit 3\ngo depth 2\nposition fen 8/8/8/8/8/8/8/K6k w - - 0 1\n"
                       "ucinewgame\nd\n");
    EXPECT_TRUE(contains(lines, "Fen: " + start_fen));
    EXPECT_TRUE(contains(lines, "perfit result for depth 3 is:8902"));
    EXPECT_TRUE(contains(legal_after("", ""), bestmove_in(lines)));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Fen: " + start_fen), 2);
    // The default dialect still starts from an empty board.
    EXPECT_EQ(run_engine_script("ev\nquit\n"), Lines{"0"});
}

// "ucinewgame" then "go" searches the start position as a fresh engine does: the
// old game's positions count for no repetition and its moves for no fifty-move count.
TEST(StandardFeatures, UcinewgameForgetsTheOldGameForTheStrongSearch) {
    const std::string strong = "setoption name Search value Strong\n";
    // Both knights go out and home again in four plies. Played twice, this makes the start
    // position stand on the board three times and lets eight plies pass without a capture or a
    // pawn move: enough to change the scores if any of it outlived "ucinewgame".
    const std::string dance = "g1f3 g8f6 f3g1 f6g8 ";
    // Time and speed differ from run to run, so they are cut out. Depth, score, node count and
    // moves remain, and they must agree exactly, which catches a leftover that changes the tree
    // without changing the move.
    const auto reports = [](const Lines &lines) {
        Lines kept;
        const std::regex timing(" time [0-9]+ nps [0-9]+");
        for (const std::string &line : lines)
            if (line.rfind("info depth", 0) == 0 || line.rfind("bestmove", 0) == 0)
                kept.push_back(std::regex_replace(line, timing, ""));
        return kept;
    };
    const Lines fresh = reports(run_uci_script(strong + "ucinewgame\ngo depth 8\n"));
    const Lines after_game = reports(run_uci_script(strong + "position startpos moves " + dance +
                                                    dance + "e2e4\nucinewgame\ngo depth 8\n"));
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(contains(legal_after("", ""), bestmove_in(fresh)));
    EXPECT_EQ(after_game, fresh);
}

TEST(StandardFeatures, DisplayWritesTheBoardAndAFenThatReadsBackTheSame) {
    // Between them these set full, partial and no castling rights, an en-passant square, either
    // side to move and counters away from their starting values, so a field that "d" left out or
    // fixed would show.
    const char *const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w Kq f6 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 12 40",
        "r3k3/8/8/8/8/8/8/4K2R w Kq - 3 9",
    };
    for (const char *fen : fens) {
        SCOPED_TRACE(fen);
        const Lines lines = run_uci_script("position fen " + std::string(fen) + "\nd\n");
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines.back(), "Fen: " + std::string(fen));
        EXPECT_EQ(lines[0].size(), 8u);
    }
    // A rook that moves takes its castling away; a king's move takes both.
    const Lines after =
        run_uci_script("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves h1g1 e8d8\nd\n");
    ASSERT_FALSE(after.empty());
    // h1g1 ends White's right on the king's side and e8d8 both of Black's, which leaves "Q". The
    // comparison stops after the en-passant field, so the two counters are not part of it.
    EXPECT_EQ(after.back().rfind("Fen: r2k3r/8/8/8/8/8/8/R3K1R1 w Q - ", 0), 0u) << after.back();
}

TEST(StandardFeatures, GoPerftCountsEachRootMoveAsStockfishDoes) {
    const std::string fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const Lines ours = run_uci_script("position fen " + fen + "\ngo perft 3\n");
    ASSERT_GE(ours.size(), 3u);
    EXPECT_EQ(ours.back(), "Nodes searched: 97862");
    EXPECT_EQ(ours[ours.size() - 2], "");
    // The last two lines are the blank one and the total; what stands before them is one line per
    // root move. The size check above keeps this range from running backwards.
    const Lines root(ours.begin(), ours.end() - 2);
    // One line per legal move, in the generator's order.
    const auto engine = make_engine();
    Position &position = engine->position;
    load_fen(position, fen);
    PositionBits pb;
    // The generator below takes its facts about the position from pb, so this call has to come
    // first.
    analyse_position(position, pb, false);
    std::vector<std::string> order;
    for (const Move &move : generate_unordered_moves(engine->move_store, position, pb))
        order.push_back(standard_move_text(move));
    ASSERT_EQ(root.size(), order.size());
    for (size_t i = 0; i < root.size(); ++i)
        EXPECT_EQ(root[i].substr(0, root[i].find(':')), order[i]);

    REQUIRE_PROGRAM(stockfish, "stockfish");
    ChildProcess reference({stockfish});
    reference.send_line("position fen " + fen);
    reference.send_line("go perft 3");
    const Lines theirs = reference.read_until("Nodes searched: ");
    // Stockfish lists the root moves in an order of its own, so its lines go into a set and are
    // looked up by their whole text, move and count together. The order of our lines was compared
    // with the generator above.
    std::set<std::string> their_lines(theirs.begin(), theirs.end());
    for (const std::string &line : root)
        EXPECT_TRUE(their_lines.count(line)) << line;
    reference.send_line("quit");
}

TEST(StandardFeatures, SetoptionChangesKnownOptionsSilentlyAndExplainsTheRest) {
    struct Case {
        const char *line, *answer; // nullptr: silent
        int32_t overhead;          // afterwards
        bool ponder;
    };
    // Names match in any letter case and with any run of blanks between their words. A refused
    // line must leave the value alone, which is why the overhead after each of them is still the
    // default of 10.
    const Case cases[] = {
        {"setoption name Move Overhead value 250", nullptr, 250, false},
        {"setoption name move   OVERHEAD value 0", nullptr, 0, false},
        {"setoption name Ponder value true", nullptr, 10, true},
        {"setoption name Move Overhead value 5001", "Move Overhead takes a number from 0 to 5000",
         10, false},
        {"setoption name Move Overhead value -1", "Move Overhead takes a number from 0 to 5000", 10,
         false},
        {"setoption name Move Overhead value 12ms", "Move Overhead takes a number from 0 to 5000",
         10, false},
        {"setoption name Move Overhead", "Move Overhead needs a value", 10, false},
        {"setoption name Ponder value yes", "Ponder takes true or false", 10, false},
        {"setoption name Overhead value 5", "unknown option: Overhead", 10, false},
        {"setoption value 5", "setoption needs: name <name> [value <value>]", 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto engine = make_engine(standard_dialect);
        const StandardOptions &options = engine->options;
        reset_options(*engine);
        // "setoption " is 10 characters; set_option gets the stream as it stands once the command
        // word has been read.
        TextStream in(std::string(c.line).substr(10));
        EXPECT_EQ(set_option(in, *engine), c.answer ? c.answer : "");
        EXPECT_EQ(options.move_overhead_ms, c.overhead);
        EXPECT_EQ(options.ponder, c.ponder);
    }
    // Through the pipes: the reason as "info string", nothing for a known option.
    EXPECT_EQ(run_uci_script("setoption name Ponder value true\nsetoption name Hashes value 1\n"),
              Lines{"info string unknown option: Hashes"});
}

// Every type an option may have, as the table describes and checks it.
TEST(StandardFeatures, OptionTableWritesAndChecksEveryType) {
    // The handlers write to options they have nothing to do with, simply to leave a trace: Style
    // sets the overhead to 1 or 2 and Flip turns ponder over. The text a handler returns becomes
    // the answer of set_option, and an empty one means the value was taken.
    const OptionTable table = {
        {"Style",
         OptionType::COMBO,
         "Calm",
         0,
         0,
         {"Calm", "Wild"},
         [](Engine &e, const OptionValue &value) {
             e.options.move_overhead_ms = value.text == "Wild" ? 2 : 1;
             return std::string();
         }},
        {"Flip",
         OptionType::BUTTON,
         "",
         0,
         0,
         {},
         [](Engine &e, const OptionValue &) {
             e.options.ponder = !e.options.ponder;
             return std::string();
         }},
        {"Book File",
         OptionType::STRING,
         "",
         0,
         0,
         {},
         [](Engine &, const OptionValue &value) {
             return value.text == "missing.bin" ? "cannot open " + value.text : std::string();
         }},
    };
    EXPECT_EQ(option_lines(table),
              (Lines{"option name Style type combo default Calm var Calm var Wild",
                     "option name Flip type button",
                     "option name Book File type string default <empty>"}));
    const auto engine = make_engine(standard_dialect);
    const StandardOptions &options = engine->options;
    reset_options(*engine, table);
    // A reset runs the handlers with the defaults of the table it is given: "Calm" sets the
    // overhead to 1 in place of the usual 10.
    EXPECT_EQ(options.move_overhead_ms, 1);
    EXPECT_FALSE(options.ponder); // a button is never pressed by its default
    // "WILD" is accepted for "Wild" and must reach the handler in the table's spelling, because
    // the handler compares with "Wild" exactly and would otherwise store 1. "Tame" is refused
    // before the handler runs, so the overhead is still 2 at the end. The lines share one engine,
    // and the single "Flip" leaves ponder on.
    const std::pair<const char *, const char *> lines[] = {
        {"name style value WILD", ""},
        {"name Style value Tame", "Style takes none of that: Tame"},
        {"name Flip", ""},
        {"name book file value my  book.bin", ""},
        {"name Book File value missing.bin", "cannot open missing.bin"},
    };
    for (const auto &[line, answer] : lines) {
        TextStream in(line);
        EXPECT_EQ(set_option(in, *engine, table), answer) << line;
    }
    EXPECT_EQ(options.move_overhead_ms, 2);
    EXPECT_TRUE(options.ponder);
}

TEST(StandardFeatures, GoMatePlaysAMoveThatMatesWithinTheMoves) {
    struct Case {
        const char *fen;
        int moves;
    };
    const Case cases[] = {
        {"8/8/3R4/8/8/8/8/5K1k w - - 0 1", 1}, {"k7/8/K5Q1/8/3p4/8/8/8 w - - 0 1", 1},
        {"1k6/3K4/8/8/8/8/Q7/8 w - - 0 1", 2}, {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 2},
        {"7k/8/8/6RK/8/8/8/8 w - - 0 1", 3},
    };
    const std::string stockfish = find_program("stockfish");
    for (const std::string &search : searches)
        for (const Case &c : cases) {
            SCOPED_TRACE(search + c.fen);
            const Lines lines = run_uci_script(search + "position fen " + std::string(c.fen) +
                                               "\ngo mate " + std::to_string(c.moves) + "\n");
            const std::string best = bestmove_in(lines);
            ASSERT_TRUE(contains(legal_after(c.fen, ""), best)) << best;
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(field_after(lines[lines.size() - 2], "mate"), std::to_string(c.moves));
            // A mate in one can be checked by the engine's own rules: after the move the other
            // side has no legal move and stands in check. Longer mates need an outside judge.
            if (c.moves == 1) {
                bool mated = false;
                legal_after(c.fen, best, &mated);
                EXPECT_TRUE(mated) << best;
                continue;
            }
            // The defender, to move after it, is mated in at most one move less.
            if (stockfish.empty() && !programs_required()) continue;
            ASSERT_FALSE(stockfish.empty()) << "stockfish is not installed";
            ChildProcess referee({stockfish});
            referee.send_line("position fen " + std::string(c.fen) + " moves " + best);
            referee.send_line("go mate " + std::to_string(c.moves));
            const Lines answer = referee.read_until("bestmove");
            ASSERT_GE(answer.size(), 2u);
            const std::string score = field_after(answer[answer.size() - 2], "mate");
            ASSERT_FALSE(score.empty()) << answer[answer.size() - 2];
            // The referee scores for the side to move, here the defender, so being mated is a
            // negative number. For a mate in 3 with one move already played, -2 and -1 pass; -3
            // would mean the move lost time.
            EXPECT_LT(std::stoi(score), 0);
            EXPECT_GE(std::stoi(score), -(c.moves - 1));
            referee.send_line("quit");
        }
}

TEST(StandardFeatures, SearchmovesLimitsTheRootToTheLegalMovesNamed) {
    for (const std::string &search : searches) {
        SCOPED_TRACE(search);
        const std::string plain = bestmove_in(run_uci_script(search + "go depth 3\n"));
        struct Case {
            const char *words;
            std::vector<std::string> allowed; // empty: the search as without searchmoves
        };
        // The second case has one legal move, written in capitals, so letter case must not matter.
        // In the last case no word names a legal move; the list then counts as not given, and the
        // answer must equal that of the plain search to the same depth.
        const Case cases[] = {
            {"searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},
            {"searchmoves e2e5 A2A3 xyz", {"a2a3"}}, // words naming no legal move are passed over
            {"searchmoves g1f3", {"g1f3"}},
            {"searchmoves e1e2 a1a2", {}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.words);
            const Lines lines =
                run_uci_script(search + "go depth 3 " + std::string(c.words) + "\n");
            const std::string best = bestmove_in(lines);
            if (c.allowed.empty()) {
                EXPECT_EQ(best, plain);
                continue;
            }
            EXPECT_TRUE(contains(c.allowed, best)) << best;
            for (const std::string &line : lines)
                if (line.rfind("info depth", 0) == 0) {
                    // For "pv" this is the first move of the line, so the limit is checked in each
                    // iteration reported and not just in the final answer.
                    EXPECT_TRUE(contains(c.allowed, field_after(line, "pv"))) << line;
                }
        }
    }
}

// A GUI that ponders: it searches, ponders on the predicted reply, and either
// has its guess played (ponderhit) or stops and starts anew.
TEST(StandardFeatures, PonderingAsAGuiDrivesIt) {
    for (const std::string &search : searches) {
        SCOPED_TRACE(search);
        ChildProcess engine({uci_engine_path()});
        engine.send("uci\nsetoption name Ponder value true\n" + search + "isready\n");
        ASSERT_EQ(engine.read_until("readyok").back(), "readyok");
        const std::string clock = " wtime 1000 btime 1000 winc 0 binc 0";
        // A depth, not the clock, so that even a slow (emulated) run has a reply to ponder.
        engine.send("position startpos\ngo depth 3\n");
        Lines lines = engine.read_until("bestmove");
        ASSERT_EQ(lines.back().rfind("bestmove ", 0), 0u);
        const std::string best = bestmove_in(lines);
        const size_t ponder_at = lines.back().find(" ponder ");
        ASSERT_NE(ponder_at, std::string::npos) << lines.back();
        const std::string guess = lines.back().substr(ponder_at + 8);
        const std::string moves = best + " " + guess;
        ASSERT_TRUE(contains(legal_after("", best), guess));

        // Its clock would have ended the search long ago: pondering has none.
        engine.send("position startpos moves " + moves + "\ngo ponder" + clock + "\n");
        // The wait of 1500 ms is longer than the whole clock of 1000 ms, so a search that counted
        // its clock would have answered by now. The read is meant to time out and return the
        // reports that came in the meantime.
        for (const std::string &line : engine.read_until("bestmove", 1500))
            ASSERT_NE(line.rfind("bestmove", 0), 0u) << "bestmove while pondering";
        engine.send_line("isready");
        lines = engine.read_until("readyok");
        ASSERT_EQ(lines.back(), "readyok");
        // After ponderhit the clock counts, and the move comes within it.
        engine.send_line("ponderhit");
        lines = engine.read_until("bestmove", 5000);
        ASSERT_EQ(lines.back().rfind("bestmove ", 0), 0u);
        EXPECT_TRUE(contains(legal_after("", moves), bestmove_in(lines)));

        // A wrong guess: stop answers at once, and the real reply gets a search of its own.
        engine.send("position startpos moves e2e4 e7e5\ngo ponder" + clock + "\n");
        engine.read_until("info depth 2");
        engine.send_line("stop");
        lines = engine.read_until("bestmove", 2000);
        ASSERT_EQ(lines.back().rfind("bestmove ", 0), 0u);
        EXPECT_TRUE(contains(legal_after("", "e2e4 e7e5"), bestmove_in(lines)));
        // The stopped search's "bestmove" was read above, so the next one belongs to this search.
        // It must be legal after d7d5, the reply actually played, not after the guess.
        engine.send("position startpos moves e2e4 d7d5\ngo" + clock + "\n");
        lines = engine.read_until("bestmove", 5000);
        EXPECT_TRUE(contains(legal_after("", "e2e4 d7d5"), bestmove_in(lines)));

        // A ponder search that reaches its depth waits for ponderhit before it answers.
        engine.send("position startpos\ngo ponder depth 2\n");
        // Depth 2 is reached long before the 700 ms are over, so silence here means the finished
        // search is holding its move back. The answer may come only once "ponderhit" has been
        // sent.
        lines = engine.read_until("bestmove", 700);
        EXPECT_NE(lines.back().rfind("bestmove", 0), 0u) << "bestmove while pondering";
        engine.send_line("ponderhit");
        lines = engine.read_until("bestmove", 2000);
        EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u);
        engine.send_line("quit");
        EXPECT_EQ(engine.wait_exit(), 0);
    }
}

TEST(StandardFeatures, RootMovesAreReportedOnlyOnceTheSearchHasRunASecond) {
    const Lines quick = run_uci_script("go depth 4\n");
    for (const std::string &line : quick)
        EXPECT_NE(line.rfind("info currmove", 0), 0u) << line;

    ChildProcess engine({uci_engine_path()});
    engine.send_line("go infinite");
    Lines lines = engine.read_until("info currmove", 30000);
    ASSERT_EQ(lines.back().rfind("info currmove", 0), 0u);
    engine.send_line("stop");
    const Lines rest = engine.read_until("bestmove");
    lines.insert(lines.end(), rest.begin(), rest.end());
    bool reported = false;
    for (const std::string &line : lines) {
        // The flag is set at the first root-move report, and depth lines before it are not
        // checked: an iteration may well end at 900 ms. From then on each finished iteration must
        // show a time of at least 1000, or a root move was reported too early.
        reported = reported || line.rfind("info currmove", 0) == 0;
        // An iteration that ends after root moves were reported ends after a second.
        if (reported && line.rfind("info depth", 0) == 0) {
            EXPECT_GE(std::stoi(field_after(line, "time")), 1000) << line;
        }
    }
    EXPECT_TRUE(reported);
    engine.send_line("quit");
}

} // namespace
