// The standard UCI dialect through pipes, as chess programs drive it: move text,
// the answers during a search, the combined "go" limits and the end of input.

#include <gtest/gtest.h>
#include <regex>

#include "board/fen.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "search/strong_search.h"
#include "support/child_process.h"
#include "support/programs.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// Written out as a FEN because legal_moves() and the case tables take FEN text. It is the position
// that "position startpos" sets, so moves from either can be compared.
const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char *const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Black to move after White castled: the capture search below depth 1 runs to
// millions of nodes, so only the poll's deadline ends it in time.
const char *const KIWIPETE_CASTLED =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R4RK1 b kq - 1 1";
// Ra1-a8 mates at once: the king on g8 is shut in by its own pawns on f7, g7 and h7.
const char *const BACK_RANK_MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

// Strong adds its line's rank and the table's fill.
const std::regex
    DEPTH_LINE("info depth (\\d+) seldepth (\\d+)( multipv \\d+)? score (cp|mate) -?\\d+ "
               "nodes \\d+ time \\d+ nps \\d+( hashfull \\d+)? "
               "pv( [a-h][1-8][a-h][1-8][qrbn]?)+");
// Used with regex_match, so the whole line has to fit: a stray blank or a dash in the move fails
// it. The ponder move is optional.
const std::regex BESTMOVE_LINE("bestmove (\\(none\\)|[a-h][1-8][a-h][1-8][qrbn]?)"
                               "( ponder [a-h][1-8][a-h][1-8][qrbn]?)?");
const std::regex CURRMOVE_LINE("info currmove [a-h][1-8][a-h][1-8][qrbn]? currmovenumber \\d+");
const std::regex NPS_LINE("info nps \\d+");
const std::regex INFO_STRING_LINE("info string .+");

// Checks that every line of a search has the standard form (the deepest ply at
// least the iteration's depth) and that it ends with "bestmove"; returns the move
// (empty when there is none).
std::string bestmove_of(const Lines &lines) {
    // Filled by the match below: parts[1] is the depth and parts[2] the seldepth.
    std::smatch parts;
    // The last line is left out because it has to be the bestmove. Writing the bound as i + 1 also
    // keeps an empty list out of the loop, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (std::regex_match(lines[i], parts, DEPTH_LINE)) {
            EXPECT_GE(std::stoi(parts[2]), std::stoi(parts[1])) << lines[i];
            continue;
        }
        // "info depth 0 score mate 0" fits none of these forms since it has no pv, so tests of
        // finished games compare the whole output instead of calling this.
        EXPECT_TRUE(std::regex_match(lines[i], CURRMOVE_LINE) ||
                    std::regex_match(lines[i], NPS_LINE) ||
                    std::regex_match(lines[i], INFO_STRING_LINE))
            << lines[i];
    }
    // ADD_FAILURE and a return stand here because the fatal ASSERT macros cannot be used in a
    // function that returns a value. The caller goes on with an empty move.
    if (lines.empty() || !std::regex_match(lines.back(), BESTMOVE_LINE)) {
        ADD_FAILURE() << "no bestmove: " << (lines.empty() ? "" : lines.back());
        return "";
    }
    // "bestmove " is 9 characters long. For "bestmove e2e4 ponder e7e5" the " ponder" is found at
    // 13, so 13 - 9 = 4 characters are taken: "e2e4". Without a ponder move find() gives npos, the
    // count becomes huge and substr() stops at the end of the line.
    const std::string move = lines.back().substr(9, lines.back().find(" ponder") - 9);
    return move == "(none)" ? "" : move;
}

// Builds the reference list inside the test process with the move generator, spelled in the
// standard dialect so that it compares directly with the text after "bestmove".
std::vector<std::string> legal_moves(const std::string &fen) {
    const auto engine = make_engine();
    Position &position = engine->position;
    new_game(position);
    load_fen(position, fen);
    std::vector<std::string> texts;
    for (const Move &move : generate_legal_moves(engine->move_store, position, nullptr))
        texts.push_back(standard_move_text(move));
    return texts;
}

// Sends the whole script and then closes the input, so a script needs no "quit" and an open search
// is ended by the end of input. The output is read to its end before the exit status is taken. A
// status other than 0 fails the calling test whatever the lines say.
Lines run_uci_script(const std::string &script) {
    ChildProcess engine({uci_engine_path()});
    engine.send(script);
    engine.close_input();
    Lines lines = engine.read_all(20000);
    EXPECT_EQ(engine.wait_exit(), 0) << script;
    return lines;
}

// The script after choosing the search.
Lines run_search_script(const char *search, const std::string &script) {
    // The option comes first so that it is in force before any "go" of the script. Classic has to
    // be asked for, as the option's default is Strong.
    return run_uci_script(std::string("setoption name Search value ") + search + "\n" + script);
}

// These are the exact values the Search option offers in the handshake.
const char *const SEARCHES[] = {"Classic", "Strong"};

// Keeps the iteration reports in their order and drops currmove, nps and string lines, so back()
// is the last iteration reported.
Lines depth_lines(const Lines &lines) {
    Lines found;
    for (const std::string &line : lines)
        if (line.rfind("info depth ", 0) == 0) found.push_back(line);
    return found;
}

// Returns the number behind a name, or -1 when the name is missing. The blanks on both sides keep
// "depth" from matching inside "seldepth". In "info depth 3 seldepth 5" the match for "depth" is
// at 4, so reading starts at 4 + 5 + 2 = 11, the "3"; stoll stops at the blank behind it.
int64_t field(const std::string &line, const std::string &name) {
    const size_t at = line.find(" " + name + " ");
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + name.size() + 2));
}

// The list is compared as a whole, so silence is checked too: between "uciok" and "readyok" just
// the unknown word may be reported, by its first word "foo" without "bar". Setting an option,
// "debug", "register", "ponderhit", blank lines and a "stop" with no search running must write
// nothing.
TEST(StandardDialect, AnswersTheHandshakeAndPassesOverCommandsItHasNoUseFor) {
    const std::string script = "uci\nsetoption name Move Overhead value 30\ndebug on\n"
                               "register later\nponderhit\n\n \t\nfoo bar\nstop\nisready\n";
    // The order of the options matters as well. VASKEL_TABLEBASES has to be set alike for this
    // test and the engine, or the lists differ by the four Syzygy lines.
    const Lines expected = {"id name Vaskel 0.1",
                            "id author Quillworth",
                            "option name Ponder type check default false",
                            "option name Move Overhead type spin default 10 min 0 max 5000",
                            "option name Search type combo default Strong var Classic var Strong",
                            "option name Hash type spin default 16 min 1 max 4096",
                            "option name Threads type spin default 1 min 1 max " +
                                std::to_string(STRONG_MAX_THREADS),
                            "option name Clear Hash type button",
                            "option name MultiPV type spin default 1 min 1 max 64",
                            "option name UCI_Chess960 type check default false",
                            "option name UCI_LimitStrength type check default false",
                            "option name UCI_Elo type spin default 1500 min 1000 max 2600",
                            "option name UCI_ShowWDL type check default false",
                            "option name Debug Log File type string default <empty>",
#ifdef VASKEL_TABLEBASES
                            "option name SyzygyPath type string default <empty>",
                            "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
                            "option name Syzygy50MoveRule type check default true",
                            "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
#endif
                            "uciok",
                            "info string unknown command: foo",
                            "readyok"};
    EXPECT_EQ(run_uci_script(script), expected);

    // The binary that otherwise speaks the default dialect must give the same lines when started
    // with "--uci".
    ChildProcess by_option({engine_path(), "--uci"});
    by_option.send(script);
    by_option.close_input();
    EXPECT_EQ(by_option.read_all(), expected);
}

// The input is left open in these runs, so the process has to end by itself instead of waiting for
// commands. The exit status is 0 for a known option and 2 for a misspelt one, which must leave the
// output empty.
TEST(StandardDialect, CommandLineOptions) {
    ChildProcess version({engine_path(), "--version"});
    EXPECT_EQ(version.read_all(), Lines{"Vaskel 0.1"});
    EXPECT_EQ(version.wait_exit(), 0);

    // Both spellings give the usage and the standard dialect's options.
    for (const char *option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        ChildProcess help({engine_path(), option});
        const Lines text = help.read_all();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text[0].rfind("Usage: vaskel", 0), 0u) << text[0];
        // The same text that the handshake writes behind "option name", here indented by two
        // blanks.
        EXPECT_NE(std::find(text.begin(), text.end(),
                            "  Search type combo default Strong var Classic var Strong"),
                  text.end());
        EXPECT_EQ(help.wait_exit(), 0);
    }

    ChildProcess wrong({engine_path(), "--uic"});
    EXPECT_TRUE(wrong.read_all().empty());
    EXPECT_EQ(wrong.wait_exit(), 2);
}

TEST(StandardDialect, MovesAreLongAlgebraicAndCastlingIsTheKingsMove) {
    const Lines promotion =
        run_search_script("Classic", "position fen 7k/P7/8/8/8/8/8/K7 w - - 0 1\ngo depth 2\n");
    EXPECT_EQ(bestmove_of(promotion), "a7a8q");
    // Guards the size() - 2 below, which would wrap around on a shorter list.
    ASSERT_GE(promotion.size(), 2u);
    // The report of depth 2 stands directly before the bestmove. Comparing from " pv" to the end
    // of the line fixes both moves of the line and that nothing follows them.
    EXPECT_EQ(promotion[promotion.size() - 2].substr(promotion[promotion.size() - 2].find(" pv")),
              " pv a7a8q h8g7");

    // Both castlings given as the king's two-square move, then played.
    const Lines board = run_uci_script(
        "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8\nprint\n");
    // Ranks run from 8 down to 1. White's e1g1 leaves the rooks on a1 and f1 and the king on g1;
    // Black's e8c8 puts the king on c8 and the rook on d8. The closing "8" means White to move, as
    // two plies have been played.
    const Lines expected = {"..kr...r", "........", "........", "........", "........",
                            "........", "........", "R....RK.", "8"};
    EXPECT_EQ(board, expected);
}

// Whatever the limit, a finished game gives one report at depth 0 and no pv: mate 0 when the side
// to move is in check, cp 0 when it is not. These scripts leave the Search option at its default.
TEST(StandardDialect, NoLegalMoveIsBestmoveNone) {
    struct Case {
        const char *name, *setup, *go, *report;
    };
    const Case cases[] = {
        {"checkmate", "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\n", "go depth 5\n",
         "info depth 0 score mate 0"},
        {"stalemate", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\n", "go infinite\n",
         "info depth 0 score cp 0"},
        // Pondering on a finished game still waits for the end of input.
        {"pondering", "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\n", "go ponder\n",
         "info depth 0 score mate 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Lines expected = {c.report, "bestmove (none)"};
        EXPECT_EQ(run_uci_script(std::string(c.setup) + c.go), expected);
    }
}

TEST(StandardDialect, BestmoveIsLegalHoweverEarlyTheSearchEnds) {
    struct Case {
        // The go text carries its own line end here, because some cases hold a second command,
        // "stop", that must arrive in the same write.
        const char *fen, *go;
    };
    const Case cases[] = {
        {START, "go infinite\nstop\n"},
        {START, "go depth 0\n"},
        {START, "go nodes 1\n"},
        {START, "go movetime 0\n"},
        {START, "go wtime 0 btime 0\n"},
        // A GUI that lagged may send a clock already run out.
        {START, "go wtime -17 btime 1000 winc 10 binc 10\n"},
        {KIWIPETE, "go movetime 50\n"},
        {KIWIPETE, "go infinite\nstop\n"},
        {KIWIPETE_CASTLED, "go movetime 50\n"},
        {KIWIPETE_CASTLED, "go btime 300 wtime 300 binc 10 winc 10\n"},
    };
    for (const char *search : SEARCHES)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(search) + ": " + c.fen + " / " + c.go);
            const Lines lines =
                run_search_script(search, "position fen " + std::string(c.fen) + "\n" + c.go);
            const std::vector<std::string> legal = legal_moves(c.fen);
            const std::string best = bestmove_of(lines);
            // "(none)" comes back from bestmove_of() as an empty text, which is not in the list
            // either, so a search that ends before its first iteration cannot pass by naming no
            // move.
            EXPECT_NE(std::find(legal.begin(), legal.end(), best), legal.end()) << best;
        }
}

TEST(StandardDialect, GoReadsEveryLimitAndTheFirstReachedEndsTheSearch) {
    struct Case {
        const char *fen, *go;
        int64_t last_depth;           // -1: any
        int64_t most_nodes;           // -1: no bound
        const char *best;             // nullptr: any
        const char *search = nullptr; // the Search option; nullptr: Classic
    };
    // White cannot mate within three moves here, so a mate search has nothing to end it early and
    // must go on to the depth it was given.
    const char *const KING_AND_PAWN = "8/8/4k3/8/8/3K4/4P3/8 w - - 0 1";
    // The limits not meant to act are set far out: a movetime of 600000 ms is ten minutes, while
    // run_uci_script() reads for 20000 at most, so ignoring the nearer limit shows up as a
    // failure. "go mate 1" finds no mate from the start and ends at 2 * 1 = 2 plies. In the
    // searchmoves case, "depth" must end the list of moves.
    const Case cases[] = {
        {START, "go depth 3 movetime 600000", 3, -1, nullptr},
        {START,
         "go wtime 600000 btime 600000 winc 100 binc 100 movestogo 40 movetime 600000 depth 3", 3,
         -1, nullptr},
        {START, "go searchmoves e2e4 d2d4 depth 2", 2, -1, nullptr},
        // A value that is no number leaves the next word a keyword; a huge one is held.
        {START, "go depth x movetime 600000 nodes 99999999999 depth 2", 2, -1, nullptr},
        {START, "go nodes 3000 depth 40", -1, 3000, nullptr},
        {START, "go mate 1", 2, -1, nullptr},
        // A mate found ends the search long before 2N plies: one ply past the mated
        // position shows that it has no move.
        {BACK_RANK_MATE_IN_ONE, "go mate 5", 2, -1, "a1a8"},
        {BACK_RANK_MATE_IN_ONE, "go mate 5", -1, -1, "a1a8", "Strong"},
        // A depth given with a mate search holds; the node limit only bounds a failure.
        {KING_AND_PAWN, "go mate 3 depth 6 nodes 2000000", 6, -1, nullptr, "Classic"},
        {KING_AND_PAWN, "go mate 3 depth 6 nodes 2000000", 6, -1, nullptr, "Strong"},
        {START, "go nodes 3000 depth 40", -1, 3000, nullptr, "Strong"},
        {START, "go depth 3 movetime 600000", 3, -1, nullptr, "Strong"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.go) + " " + (c.search ? c.search : ""));
        const Lines lines =
            run_search_script(c.search ? c.search : "Classic",
                              "position fen " + std::string(c.fen) + "\n" + c.go + "\n");
        const std::string best = bestmove_of(lines);
        const Lines reports = depth_lines(lines);
        // back() below needs at least one report, so even the tightest case here has to finish an
        // iteration.
        ASSERT_FALSE(reports.empty());
        if (c.last_depth >= 0) {
            // Equality catches both a search that stopped short and one that ran past its depth.
            EXPECT_EQ(field(reports.back(), "depth"), c.last_depth);
        }
        if (c.most_nodes >= 0) {
            EXPECT_LE(field(reports.back(), "nodes"), c.most_nodes);
        }
        if (c.best) {
            EXPECT_EQ(best, c.best);
        }
    }
}

TEST(StandardDialect, IsreadyIsAnsweredDuringASearchAndOtherCommandsWait) {
    ChildProcess engine({uci_engine_path()});
    engine.send("position startpos\ngo infinite\n");
    // Waiting for the second iteration makes sure that the next input arrives while the search is
    // running.
    ASSERT_EQ(engine.read_until("info depth 2").back().rfind("info depth 2", 0), 0u);

    // "isready" is last in this write, yet its answer must overtake the two commands in front of
    // it, which are held back until the search is over.
    engine.send("ev\nposition startpos moves e2e4\nisready\n");
    const Lines during = engine.read_until("readyok");
    ASSERT_EQ(during.back(), "readyok");
    for (const std::string &line : during)
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << "the search ended before stop";

    engine.send_line("stop");
    const Lines search = engine.read_until("bestmove");
    ASSERT_FALSE(search.empty());
    EXPECT_EQ(search.back().rfind("bestmove ", 0), 0u);
    // The commands that waited run after the search, in order.
    EXPECT_EQ(engine.read_line(), "0");
    engine.send_line("print");
    // "16" is the side line for Black to move, which shows that the waiting position command was
    // carried out. With rank 8 at index 0, index 4 is rank 4, where the pawn from e2 now stands.
    const Lines board = engine.read_until("16");
    EXPECT_EQ(board.size(), 9u);
    EXPECT_EQ(board[4], "....P...");
}

// The output is taken apart in sequence: the first search up to its bestmove, then the answers of
// the waiting commands, then whatever is left, which may belong to a second search.
TEST(StandardDialect, QuitDuringASearchWritesBestmoveAndExits) {
    struct Case {
        const char *name, *with_go, *later;
        Lines waiting; // what the commands sent between "go" and "quit" write
        bool second_search;
    };
    const Case cases[] = {
        {"quit sent later", "", "quit\n", {}, false},
        {"quit sent with go", "quit\n", "", {}, false},
        // The lines before "quit" run, even another search; nothing behind it does.
        {"behind waiting lines", "", "ev\ngo infinite\nquit\nev\n", {"0"}, true},
    };
    const std::vector<std::string> legal = legal_moves(START);
    for (const char *search : SEARCHES)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(search) + ": " + c.name);
            ChildProcess engine({uci_engine_path()});
            engine.send(std::string("setoption name Search value ") + search +
                        "\nposition startpos\ngo infinite\n" + c.with_go);
            // An empty text means that "quit" already went out with "go". Otherwise the first
            // iteration is awaited, so that the text arrives during the search.
            if (*c.later) {
                engine.read_until("info depth 1");
                engine.send(c.later);
            }
            Lines lines = engine.read_until("bestmove");
            EXPECT_NE(std::find(legal.begin(), legal.end(), bestmove_of(lines)), legal.end());
            lines = engine.read_all();
            // The smaller count keeps the range inside the list when too few lines came; the
            // comparison then fails instead of reading past the end.
            const size_t waiting = std::min(lines.size(), c.waiting.size());
            EXPECT_EQ(Lines(lines.begin(), lines.begin() + waiting), c.waiting);
            // The waiting search ends at once, with a legal move too.
            const Lines second(lines.begin() + waiting, lines.end());
            // In the first two cases nothing may follow. In the third, the "ev" behind "quit"
            // would add a "0" after the second bestmove if it ran, and bestmove_of() would reject
            // that as the last line.
            EXPECT_EQ(!second.empty(), c.second_search);
            if (!second.empty()) {
                EXPECT_NE(std::find(legal.begin(), legal.end(), bestmove_of(second)), legal.end());
            }
            EXPECT_EQ(engine.wait_exit(), 0);
        }
}

TEST(StandardDialect, EndOfInputStopsAnOpenSearchAndLetsALimitedOneFinish) {
    for (const char *search : SEARCHES) {
        SCOPED_TRACE(search);
        // None of these sets a limit, so the end of input alone can finish them, "go ponder"
        // included although no "ponderhit" comes.
        for (const char *go : {"go infinite", "go", "go ponder"}) {
            SCOPED_TRACE(go);
            EXPECT_FALSE(bestmove_of(run_search_script(search, std::string("position startpos\n") +
                                                                   go + "\n"))
                             .empty());
        }
        const Lines limited = run_search_script(search, "position startpos\ngo depth 3\n");
        // Called for its checks of the line forms; the move itself does not matter here.
        bestmove_of(limited);
        ASSERT_FALSE(depth_lines(limited).empty());
        EXPECT_EQ(field(depth_lines(limited).back(), "depth"), 3);
    }
}

TEST(StandardDialect, SearchesExactlyAsTheDefaultDialect) {
    const std::string script = "position startpos moves e2e4 e7e5\ngo depth 4\n";
    const Lines standard = depth_lines(run_search_script("Classic", script));
    const Lines plain = depth_lines(run_engine_script(script));
    // Depth 4 gives one report per iteration in both dialects. The sizes are asserted because the
    // loop indexes both lists together.
    ASSERT_EQ(standard.size(), 4u);
    ASSERT_EQ(plain.size(), 4u);
    int64_t total = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(plain[i]);
        // The standard report counts the nodes of all iterations so far.
        total += field(plain[i], "nodes");
        // If the default dialect reported 20 and then 100 nodes, the standard one would have to
        // report 20 and then 120.
        EXPECT_EQ(field(standard[i], "nodes"), total);
        const auto score = [](const std::string &line) {
            // Cuts from " score " up to " nodes ", so the unit, cp or mate, is compared along with
            // the number.
            return line.substr(line.find(" score "), line.find(" nodes ") - line.find(" score "));
        };
        EXPECT_EQ(score(standard[i]), score(plain[i]));
        // Dashes are removed to turn "g1-f3" into "g1f3". The offsets differ on purpose: the
        // standard text keeps the blank before its first move, so the default line must have a
        // second blank behind "pv" for the two to match.
        std::string pv = plain[i].substr(plain[i].find(" pv ") + 4);
        pv.erase(std::remove(pv.begin(), pv.end(), '-'), pv.end());
        EXPECT_EQ(standard[i].substr(standard[i].find(" pv") + 3), pv);
    }
}

} // namespace

// One search, one clock: the go line's clock reaches the search as given, the
// dialect keeps a deadline for Classic and none for the strong search, which
// plans its own time.
TEST(StandardDialect, OnlyClassicRunsUnderTheDialectsDeadline) {
    for (const std::string search : {"Classic", "Strong"}) {
        SCOPED_TRACE(search);
        // The session runs inside the test process, because the limits and the plan have to be
        // read from the engine after the search, which a pipe would not show.
        const auto engine = make_engine(standard_dialect);
        run_session(*engine,
                    "setoption name Search value " + search +
                        "\nposition startpos\n"
                        "go wtime 10000 btime 9000 winc 100 binc 50 movestogo 7 depth 2\n");
        const SearchLimits &limits = engine->search.limits;
        EXPECT_TRUE(limits.clock);
        // White is to move, so its clock of 10000 and increment of 100 are expected, not Black's
        // 9000 and 50.
        EXPECT_EQ(limits.own_ms, 10000);
        EXPECT_EQ(limits.increment_ms, 100);
        EXPECT_EQ(limits.moves_to_go, 7);
        EXPECT_EQ(limits.depth, 2);
        EXPECT_EQ(engine->search.plan.timed, search == "Classic");
    }
}
