/*
 * Checks what a match between UCI engines rests on: the rules and notation of a game, the Elo
 * estimate, the opening lines, the clocks and the reading of engine output. Most cases are tables
 * of inputs and expected values run through one loop, with the failing input added to the message.
 * Tests of games build a Game from a FEN and a list of moves, mostly through played, and then ask
 * for its ending, its move names or its PGN text. The two tests of shipped openings read files,
 * whose folder comes from the macro VASKEL_OPENINGS.
 */
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "match_rules.h"

namespace {

// Splits at runs of whitespace, so move lists may begin with a blank or be joined by several; the
// repetition tests rely on that when they glue strings together. An empty text gives an empty
// list.
std::vector<std::string> words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string word; in >> word;)
        list.push_back(word);
    return list;
}

// Plays the moves; every one must be legal.
Game played(const std::string &fen, const std::string &moves) {
    // An empty FEN stands for the standard start position. A refused move is reported with EXPECT,
    // since ASSERT cannot be used in a function that returns a value, and the moves after it are
    // still tried.
    Game game(fen);
    for (const std::string &move : words(moves))
        EXPECT_TRUE(game.play(move)) << move;
    return game;
}

} // namespace

TEST(MatchElo, EstimateAndIntervalFromWinsDrawsLosses) {
    // Worked by hand: s = (W + D/2) / N, Elo = -400 log10(1/s - 1), variance
    // = (W (1-s)^2 + D (1/2-s)^2 + L s^2) / N, ends s -+ 1.96 sqrt(variance / N).
    struct Case {
        int w, d, l;
        double score, elo, low, high;
    };
    const double inf = INFINITY;
    // The first row traced: s = (6 + 1) / 10 = 0.7, and 1.96 sqrt(0.16 / 10) = 0.248, so the ends
    // are the Elo of 0.452 and 0.948. In the last row s = 0.75 and the half-width is 0.424; the
    // upper end 1.174 has no Elo and becomes infinity.
    const Case cases[] = {
        {6, 2, 2, 0.7, 147.19, -33.40, 504.03},   // variance 0.16
        {5, 0, 5, 0.5, 0.0, -251.78, 251.78},     // variance 0.25
        {2, 5, 3, 0.45, -34.86, -206.91, 120.62}, // variance 0.1225
        {3, 0, 1, 0.75, 190.85, -126.45, inf},    // the upper end is past 100%
    };
    for (const Case &c : cases) {
        const EloEstimate e = estimate_elo(c.w, c.d, c.l);
        SCOPED_TRACE(testing::Message() << c.w << "/" << c.d << "/" << c.l);
        EXPECT_NEAR(e.score, c.score, 1e-9);
        EXPECT_NEAR(e.elo, c.elo, 0.01);
        EXPECT_NEAR(e.low, c.low, 0.01);
        // The difference of two infinities is not a number and fits no tolerance, so an infinite
        // end is checked by its kind and sign instead.
        if (std::isinf(c.high))
            EXPECT_TRUE(std::isinf(e.high) && e.high > 0);
        else
            EXPECT_NEAR(e.high, c.high, 0.01);
    }
    EXPECT_EQ(elo_text(estimate_elo(6, 2, 2)), "+147.2 [-33.4, +504.0]");
    // The estimate is 400 log10(3) = 190.8485, which gives 190.8 at one decimal; rounding the
    // table's 190.85 once more could give 190.9.
    EXPECT_EQ(elo_text(estimate_elo(3, 0, 1)), "+190.8 [-126.4, +inf]");
}

TEST(MatchElo, AllWonOrAllLostHasNoFiniteEstimate) {
    // With s = 1 the logarithm is taken of 0, and with s = 0 its argument is infinite. The
    // variance is 0 in both cases, so there is no interval either, and the text says so in place
    // of the brackets.
    const EloEstimate won = estimate_elo(4, 0, 0);
    EXPECT_TRUE(std::isinf(won.elo) && won.elo > 0);
    EXPECT_EQ(elo_text(won), "+inf (score 100%: no finite estimate or interval)");
    const EloEstimate lost = estimate_elo(0, 0, 7);
    EXPECT_TRUE(std::isinf(lost.elo) && lost.elo < 0);
    EXPECT_EQ(elo_text(lost), "-inf (score 0%: no finite estimate or interval)");
    // Draws only: an even score with no spread.
    EXPECT_EQ(elo_text(estimate_elo(0, 3, 0)), "+0.0 [+0.0, +0.0]");
}

TEST(MatchRules, MateAndStalemate) {
    Game fools_mate = played("", "f2f3 e7e5 g2g4 d8h4");
    EXPECT_EQ(fools_mate.ending(), Ending::CHECKMATE);
    // The side to move is the mated one, so this tells who lost.
    EXPECT_TRUE(fools_mate.white_to_move());
    EXPECT_TRUE(fools_mate.legal_moves().empty());

    EXPECT_EQ(Game("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1").ending(), Ending::CHECKMATE);
    EXPECT_EQ(Game("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1").ending(), Ending::STALEMATE);
    // Only the side to move differs from the stalemate above: White has moves, so the game goes
    // on.
    EXPECT_EQ(Game("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1").ending(), Ending::NONE);
}

TEST(MatchRules, InsufficientMaterial) {
    struct Case {
        const char *fen;
        Ending ending;
    };
    // The game ends only where no sequence of moves could lead to mate. Two knights, or a knight
    // on each side, cannot force one, but mating positions exist, so play continues. Bishops on
    // one colour leave the other colour's squares uncovered, which rules mate out; on opposite
    // colours it is possible.
    const Case cases[] = {
        {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", Ending::INSUFFICIENT_MATERIAL},   // kings alone
        {"8/8/4k3/8/8/3KN3/8/8 w - - 0 1", Ending::INSUFFICIENT_MATERIAL},  // one knight
        {"8/8/4kb2/8/8/3K4/8/8 w - - 0 1", Ending::INSUFFICIENT_MATERIAL},  // one bishop
        {"8/8/4kb2/8/8/3KB3/8/8 w - - 0 1", Ending::INSUFFICIENT_MATERIAL}, // f6, e3: one colour
        {"8/8/4k1b1/8/8/3KB3/8/8 w - - 0 1", Ending::NONE}, // g6, e3: opposite colours
        {"8/8/4kn2/8/8/3KN3/8/8 w - - 0 1", Ending::NONE},  // a knight each
        {"8/8/4k3/8/8/3KNN2/8/8 w - - 0 1", Ending::NONE},  // two knights
        {"8/8/4k3/8/8/3K4/7P/8 w - - 0 1", Ending::NONE},   // a pawn
        {"8/8/4k3/8/8/3K4/8/7R w - - 0 1", Ending::NONE},   // a rook
    };
    for (const Case &c : cases)
        EXPECT_EQ(Game(c.fen).ending(), c.ending) << c.fen;
}

TEST(MatchRules, FiftyMovesCountFromTheFenClock) {
    // The FEN clock counts plies. At 99 the position itself is not yet a draw; one quiet king move
    // makes it 100, fifty moves by each side.
    const std::string fen = "8/8/4k3/8/8/3K4/4P3/8 w - - 99 80";
    EXPECT_EQ(Game(fen).ending(), Ending::NONE);
    EXPECT_EQ(played(fen, "d3d4").ending(), Ending::FIFTY_MOVES);
    // A pawn move starts the count again.
    EXPECT_EQ(played(fen, "e2e4").ending(), Ending::NONE);
    // So does a capture.
    EXPECT_EQ(played("8/8/4k3/8/8/3K4/4p3/7R w - - 99 80", "d3e2").ending(), Ending::NONE);
    // Mate on the hundredth ply is mate.
    EXPECT_EQ(played("7k/8/6K1/8/8/8/8/5Q2 w - - 99 80", "f1f8").ending(), Ending::CHECKMATE);
}

TEST(MatchRules, ThreefoldRepetition) {
    // Four plies bring the knights home, so each round adds one occurrence of the position it
    // began from. The leading blank lets the text be appended to other moves.
    const std::string shuffle = " g1f3 g8f6 f3g1 f6g8";
    // The start position, then twice more.
    EXPECT_EQ(played("", shuffle + shuffle).ending(), Ending::THREEFOLD);
    // After seven plies the start position has been met twice; the eighth, f6g8, brings it up the
    // third time. The ending must therefore change with that single move.
    Game twice = played("", shuffle + " g1f3 g8f6 f3g1");
    EXPECT_EQ(twice.ending(), Ending::NONE);
    ASSERT_TRUE(twice.play("f6g8"));
    EXPECT_EQ(twice.ending(), Ending::THREEFOLD);

    // The kings come back, but without castling rights: a different position.
    const std::string rooks = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    // The first king moves give up the rights, so the opening position occurs once. The position
    // without rights is met at the end of each round: twice after two rounds, a third time after
    // three.
    const std::string kings = " e1f1 e8f8 f1e1 f8e8";
    EXPECT_EQ(played(rooks, kings + kings).ending(), Ending::NONE);
    // In the third round the position with both kings on the f-file has already come up three
    // times, two plies before the end. play must therefore accept moves after a repetition, and
    // ending judges the position reached last.
    EXPECT_EQ(played(rooks, kings + kings + kings).ending(), Ending::THREEFOLD);

    // An en-passant square counts only when the capture is legal: after 1. e4
    // nothing can take, so the position recurs without it.
    const std::string knights = " g8f6 g1f3 f6g8 f3g1";
    EXPECT_EQ(played("", "e2e4" + knights + knights).ending(), Ending::THREEFOLD);
    // Here d4xe3 is legal, so the position after e2e4 is not met again.
    const std::string pawns = "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1";
    // The position right after e2e4 allows d4xe3 and counts apart. Each round of king moves ends
    // in the same placement without that capture, so three rounds are needed, where the knights
    // above needed two.
    const std::string steps = " e8d8 e1d1 d8e8 d1e1";
    EXPECT_EQ(played(pawns, "e2e4" + steps + steps).ending(), Ending::NONE);
    EXPECT_EQ(played(pawns, "e2e4" + steps + steps + steps).ending(), Ending::THREEFOLD);
}

TEST(MatchRules, IllegalMovesAreRefusedAndChangeNothing) {
    Game game;
    // Each text fails in its own way: a pawn step too long, a pawn of the side not to move,
    // castling through its own men, a promotion letter on a plain move, empty, short and off-board
    // squares, and capitals.
    for (const char *move : {"e2e5", "e7e5", "e1g1", "e2e4q", "", "e2", "zz99", "E2E4"})
        EXPECT_FALSE(game.play(move)) << move;
    EXPECT_TRUE(game.moves().empty());
    // Sixteen pawn moves and four knight moves: the start position is untouched by the refused
    // texts.
    EXPECT_EQ(game.legal_moves().size(), 20u);
    // A promotion must name its piece.
    Game promotion("k7/4P3/1K6/8/8/8/8/8 w - - 0 1");
    EXPECT_FALSE(promotion.play("e7e8"));
    EXPECT_TRUE(promotion.play("e7e8n"));
}

TEST(MatchRules, GamesSetTheSharedBoardUpAgain) {
    Game a = played("", "e2e4");
    Game b("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    // a's board was replaced by b's: e7e5 is still Black's reply in a.
    EXPECT_TRUE(a.play("e7e5"));
    // The move in a has put its position on the shared board, so b must set up its own again
    // before it can judge the stalemate.
    EXPECT_EQ(b.ending(), Ending::STALEMATE);
    // A game from the standard start is told as startpos and any other by its FEN; the word moves
    // is left out while nothing has been played.
    EXPECT_EQ(a.position_command(), "position startpos moves e2e4 e7e5");
    EXPECT_EQ(b.position_command(), "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
}

TEST(MatchRules, StandardAlgebraicNotation) {
    struct Case {
        const char *fen, *before, *uci, *san;
    };
    // A name gets the least that tells rivals apart: the file first, the rank when the file is
    // shared, both when neither is enough. For a1b2 the queen on a3 shares the file and the one on
    // c1 the rank, so the name is Qa1b2. Rooks on a1 and h1 share a rank, so the file does: Rad1.
    const Case cases[] = {
        {"", "", "g1f3", "Nf3"},
        {"", "e2e4 d7d5", "e4d5", "exd5"},
        {"", "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6", "h5f7", "Qxf7#"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "", "e5d6", "exd6"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "", "e1c1", "O-O-O"},
        {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "", "e7e8q", "e8=Q#"},
        {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "", "e7e8r", "e8=R#"},
        {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "", "e7e8n", "e8=N"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "", "b1d2", "Nbd2"},   // by file
        {"4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", "", "a1a4", "R1a4"},    // by rank
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "", "a1b2", "Qa1b2"}, // by both
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "", "a1d1", "Rad1"},    // by file, same rank
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "", "h1h8", "Rh8+"},
    };
    for (const Case &c : cases) {
        Game game = played(c.fen, c.before);
        // san names a move that has not been played yet, in the current position; for an illegal
        // move it returns an empty text, as the check after the loop shows.
        EXPECT_EQ(game.san(c.uci), c.san) << c.fen << " " << c.before << " " << c.uci;
    }
    EXPECT_EQ(Game().san("e2e5"), "");

    // No two legal moves share a name, in positions full of rivals.
    for (const char *fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "1n1qk3/PPP1P3/8/8/8/8/2N1N3/Q3K2Q w - - 0 1"}) {
        Game game(fen);
        // The set keeps equal names once, so it is smaller than the move list as soon as two moves
        // share a name. The second position makes promotions compete: the pawns on a7 and c7 can
        // both take on b8, those on c7 and e7 both on d8, each with four choices of piece.
        std::set<std::string> names;
        for (const std::string &uci : game.legal_moves())
            names.insert(game.san(uci));
        EXPECT_EQ(names.size(), game.legal_moves().size()) << fen;
    }
}

TEST(MatchRules, PgnHasTheTagsAndNumberedMoves) {
    // The FEN has Black to move at move 30, so the move text must open with "30..." and White's
    // first move is numbered 31. A start other than the standard one also needs the SetUp and FEN
    // tags.
    Game game = played("4k3/8/8/8/8/8/8/R3K2R b - - 0 30", "e8d7 h1h7 d7c6");
    PgnGame info;
    info.event = "test";
    info.date = "2026.12.15";
    info.round = 3;
    info.white = "A";
    // A quote inside a tag value would end it early, so the text must carry it with a backslash.
    info.black = "B \"quoted\"";
    info.result = "1-0";
    info.termination = "Black lost on time";
    const std::string text = pgn_text(info, game);
    // The parts are searched for one by one, so the order of the tags is left open. The reason for
    // the ending appears twice: as a tag and as a comment before the result.
    for (const char *part :
         {"[Round \"3\"]\n", "[Black \"B \\\"quoted\\\"\"]\n", "[Result \"1-0\"]\n",
          "[SetUp \"1\"]\n", "[FEN \"4k3/8/8/8/8/8/8/R3K2R b - - 0 30\"]\n",
          "[Termination \"Black lost on time\"]\n", "[PlyCount \"3\"]\n",
          "\n30... Kd7 31. Rh7+ Kc6 {Black lost on time} 1-0\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(MatchRules, InfoLinesGiveTheScoreAndDepthAsAComment) {
    // Centipawns are shown in pawns with a sign, which must survive a whole part of 0: -7 gives
    // -0.07. Empty text is expected where a line lacks an exact score or a depth: bounds, second
    // lines of multipv, and "info string", whose rest is free text even if it looks like a score.
    const std::pair<const char *, const char *> cases[] = {
        {"info depth 12 seldepth 18 score cp 35 nodes 5000 pv e2e4 e7e5", "+0.35/12"},
        {"info depth 9 score cp -120 wdl 50 300 650 nodes 10", "-1.20/9"},
        {"info depth 3 score cp -7 pv e2e4", "-0.07/3"},
        {"info depth 1 score cp 0", "+0.00/1"},
        {"info depth 14 score mate 5 pv a1a8", "+M5/14"},
        {"info depth 20 score mate -3", "-M3/20"},
        {"info depth 8 multipv 1 score cp 250", "+2.50/8"},
        {"info depth 8 multipv 2 score cp 20", ""},
        {"info depth 8 score cp 40 lowerbound", ""},
        {"info depth 8 score cp 40 upperbound nodes 3", ""},
        {"info depth 8 nodes 300 pv e2e4", ""},
        {"info string score cp 40 depth 3", ""},
        {"info currmove e2e4 currmovenumber 1", ""},
        {"info score cp 40", ""},
        {"bestmove e2e4", ""},
    };
    for (const auto &[line, comment] : cases)
        EXPECT_EQ(info_comment(line), comment) << line;
}

TEST(MatchRules, PgnCommentsFollowTheirMoves) {
    Game game = played("", "e2e4 e7e5 g1f3");
    PgnGame info;
    info.result = "*";
    info.termination = "unterminated";
    // Comments are matched to moves by position, so a move without one needs an empty entry to
    // keep the later ones in place. The empty entry leaves no braces behind, and the termination
    // follows the last move's comment.
    info.comments = {"", "-0.10/12", "+M3/9"}; // the first move was the opening's
    EXPECT_NE(pgn_text(info, game).find("\n1. e4 e5 {-0.10/12} 2. Nf3 {+M3/9} {unterminated} *\n"),
              std::string::npos)
        << pgn_text(info, game);
}

TEST(MatchOpenings, TheShippedFileIsLegalAndLongEnoughForFortyGames) {
    std::ifstream file(VASKEL_OPENINGS);
    ASSERT_TRUE(file) << VASKEL_OPENINGS;
    std::stringstream text;
    text << file.rdbuf();
    std::vector<Opening> openings;
    std::string error;
    ASSERT_TRUE(parse_openings(text.str(), openings, error)) << error;
    // Forty games from twenty openings means using each one twice.
    EXPECT_GE(openings.size(), 20u);
    for (size_t i = 0; i < openings.size(); ++i) {
        EXPECT_FALSE(openings[i].name.empty()) << i;
        // Every pair is compared once, by moves alone: two lines with the same moves from
        // different FENs would count as duplicates here.
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(openings[i].moves, openings[j].moves) << openings[i].name;
    }
}

TEST(MatchOpenings, LinesCommentsFensAndErrors) {
    std::vector<Opening> openings;
    std::string error;
    // Blank lines and lines that hold just a comment yield no opening, which is why five lines
    // give three. A comment after the moves becomes the name, without the blanks around it. After
    // "fen" the position runs up to the word "moves" or, if that is absent, to the end of the
    // line.
    ASSERT_TRUE(parse_openings("# a comment\n\n"
                               "e2e4 e7e5   # Open Game  \n"
                               "fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 e8d7\n"
                               "fen 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\n",
                               openings, error))
        << error;
    ASSERT_EQ(openings.size(), 3u);
    EXPECT_EQ(openings[0].name, "Open Game");
    EXPECT_TRUE(openings[0].fen.empty());
    EXPECT_EQ(openings[0].moves, words("e2e4 e7e5"));
    EXPECT_EQ(openings[1].fen, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(openings[1].moves, words("e2e4 e8d7"));
    EXPECT_TRUE(openings[2].moves.empty());

    struct Case {
        const char *text, *error;
    };
    // Lines are counted from 1. In the first text the second e2e4 is refused because Black is to
    // move. A line that ends in mate is an error although its moves are legal, since it leaves no
    // game to play. A text without any opening has no line to blame, so its message has no number.
    const Case errors[] = {
        {"e2e4 e7e5\ne2e4 e2e4\n", "line 2: illegal move e2e4"},
        {"fen\n", "line 1: fen without a position"},
        {"f2f3 e7e5 g2g4 d8h4\n", "line 1: the game is over (checkmate)"},
        {"# nothing\n", "no openings"},
    };
    for (const Case &c : errors) {
        openings.clear();
        EXPECT_FALSE(parse_openings(c.text, openings, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(MatchOutput, UciLinesAndStrayOnes) {
    // The first word decides, after leading blanks, and must match whole and in lower case:
    // "infostring", "bestmove:" and "Info" are strays. What follows the word is not judged.
    for (const char *line : {"id name X", "option name Hash type spin", "uciok", "readyok",
                             "info depth 3", "bestmove e2e4", "copyprotection ok",
                             "registration checking", "  info string leading blanks"})
        EXPECT_TRUE(is_uci_output(line)) << line;
    for (const char *line : {"", "   ", "Hello", "infostring", "bestmove:", "e2e4", "Info depth 1"})
        EXPECT_FALSE(is_uci_output(line)) << line;
}

TEST(MatchRules, Chess960GamesCastleAsTheKingTakingItsRook) {
    // The rights name the files of the rooks, as Chess960 needs: H and A for White, h and b for
    // Black. Without the second constructor argument the game follows standard rules, where a king
    // cannot move onto its own rook.
    const std::string fen = "1r2k2r/8/8/8/8/8/8/R5KR w HAhb - 0 1";
    Game standard(fen);
    EXPECT_FALSE(standard.play("g1h1"));
    Game game(fen, true);
    // The rook taken tells the side, not the squares the king crosses: towards h1 the king ends on
    // g1, where it already stands, and towards a1 it ends on c1 with the rook on d1.
    EXPECT_EQ(game.san("g1h1"), "O-O");
    EXPECT_EQ(game.san("g1a1"), "O-O-O");
    EXPECT_TRUE(game.play("g1a1"));
    // The rook on d1 now guards d8, which the black king would cross.
    EXPECT_EQ(game.san("e8b8"), "");
    EXPECT_EQ(game.san("e8h8"), "O-O");
    EXPECT_TRUE(game.play("e8h8"));
    EXPECT_EQ(game.fen(), "1r3rk1/8/8/8/8/8/8/2KR3R w - - 0 1");
    // The rights count for repetition: the rook's trip back and forth loses one.
    Game rights("4k3/8/8/8/8/8/8/R5KR w HA - 0 1", true);
    for (const char *move : {"h1h2", "e8d8", "h2h1", "d8e8"})
        EXPECT_TRUE(rights.play(move)) << move;
    for (const char *move : {"h1h2", "e8d8", "h2h1", "d8e8"})
        EXPECT_TRUE(rights.play(move)) << move;
    // The placement has now occurred three times, but the first time White could still castle with
    // the h-rook. With the a-rook's right alone it has occurred twice, so there is no threefold
    // repetition yet.
    EXPECT_EQ(rights.ending(), Ending::NONE);
    PgnGame info;
    info.result = "*";
    // info.comments is left empty although two moves were played: missing entries are accepted as
    // no comment. The empty termination still leaves its braces before the result.
    const std::string text = pgn_text(info, game);
    for (const char *part : {"[Variant \"Chess960\"]\n", "1. O-O-O O-O {} *"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST(MatchOpenings, TheChess960FileIsLegalByTheChess960Rules) {
    std::string path = VASKEL_OPENINGS;
    // The macro's path must contain "openings.txt". If it did not, rfind would return npos and
    // replace would throw std::out_of_range.
    path.replace(path.rfind("openings.txt"), std::string::npos, "openings960.txt");
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::stringstream text;
    text << file.rdbuf();
    std::vector<Opening> openings;
    std::string error;
    ASSERT_TRUE(parse_openings(text.str(), openings, error, true)) << error;
    EXPECT_GE(openings.size(), 20u);
    for (const Opening &opening : openings)
        EXPECT_TRUE(opening.chess960) << opening.name;
    // Castling written as the king taking its rook is an error in a standard opening.
    const std::string line = "fen 4k3/8/8/8/8/8/8/R5KR w HA - 0 1 moves g1h1\n";
    // The same line is parsed twice, and only the last argument differs: with true the castling is
    // legal, with the default it is refused.
    EXPECT_TRUE(parse_openings(line, openings, error, true)) << error;
    EXPECT_FALSE(parse_openings(line, openings, error));
}

TEST(MatchClock, TimeControlsAsWrittenAndRefused) {
    struct Case {
        const char *text;
        bool ok;
        int moves;
        long long base_ms, increment_ms;
        const char *shown;
    };
    // The form is moves/base+increment in seconds, with the moves and the increment optional;
    // without moves the count is 0. The base must be above 0, while an increment of 0 is fine. The
    // whole text must fit, so a leading blank, a trailing letter or a second slash is refused. The
    // shown text is normalised: ".05" comes back as "0.05".
    const Case cases[] = {
        {"10+0.1", true, 0, 10000, 100, "10+0.1 s"},
        {"10", true, 0, 10000, 0, "10+0 s"},
        {"10+0", true, 0, 10000, 0, "10+0 s"},
        {"60+0.6", true, 0, 60000, 600, "60+0.6 s"},
        {"0.5+.05", true, 0, 500, 50, "0.5+0.05 s"},
        {"40/10", true, 40, 10000, 0, "40/10 s"},
        {"40/10+0.1", true, 40, 10000, 100, "40/10+0.1 s"},
        {"1/2.5", true, 1, 2500, 0, "1/2.5 s"},
        {"", false, 0, 0, 0, ""},
        {"0", false, 0, 0, 0, ""},
        {"10+", false, 0, 0, 0, ""},
        {"10+-1", false, 0, 0, 0, ""},
        {"-10", false, 0, 0, 0, ""},
        {"+10", false, 0, 0, 0, ""},
        {"10++1", false, 0, 0, 0, ""},
        {"10x", false, 0, 0, 0, ""},
        {"inf", false, 0, 0, 0, ""},
        {"/10", false, 0, 0, 0, ""},
        {"0/10", false, 0, 0, 0, ""},
        {"4a/10", false, 0, 0, 0, ""},
        {"40/", false, 0, 0, 0, ""},
        {"40/10/2", false, 0, 0, 0, ""},
        {" 10", false, 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TimeControl control;
        // For an accepted text without a slash the 7 must be overwritten with 0, so the value also
        // shows that old moves do not linger.
        control.moves = 7; // a refused text leaves the control as it was
        ASSERT_EQ(parse_time_control(c.text, control), c.ok);
        if (!c.ok) {
            EXPECT_EQ(control.moves, 7);
            continue;
        }
        EXPECT_EQ(control.moves, c.moves);
        EXPECT_EQ(control.base_ms, c.base_ms);
        EXPECT_EQ(control.increment_ms, c.increment_ms);
        EXPECT_EQ(time_control_text(control), c.shown);
    }
}

TEST(MatchClock, ARepeatingControlAddsItsTimeAfterEachPeriod) {
    // 3 moves in 1 s with 0.1 s a move: the moves to go count down 3, 2, 1 and
    // the period's second comes with the third move, on top of the increment.
    TimeControl control;
    ASSERT_TRUE(parse_time_control("3/1+0.1", control));
    SideClock clock(control);
    struct Step {
        long long used_ms;
        int to_go_before;
        long long left_after;
    };
    // Traced from 1000 ms: 1000 - 200 + 100 = 900, then 900 - 300 + 100 = 700, and the third move
    // adds the period: 700 - 600 + 100 + 1000 = 1200. The fifth uses up all 1300 ms and still gets
    // its increment, leaving 100.
    const Step steps[] = {{200, 3, 900}, {300, 2, 700},  {600, 1, 1200},
                          {0, 3, 1300},  {1300, 2, 100}, {100, 1, 1100}};
    for (const Step &s : steps) {
        EXPECT_EQ(clock.moves_to_go(), s.to_go_before);
        clock.after_move(s.used_ms);
        EXPECT_EQ(clock.left_ms(), s.left_after);
    }

    // Sudden death: no moves to go, and only the time used comes off.
    ASSERT_TRUE(parse_time_control("10", control));
    SideClock sudden(control);
    for (int move = 0; move < 100; ++move) {
        EXPECT_EQ(sudden.moves_to_go(), 0);
        sudden.after_move(50);
    }
    // A hundred moves of 50 ms take 5000 of the 10000 ms.
    EXPECT_EQ(sudden.left_ms(), 5000);
}

TEST(MatchClock, ShareOfTheClockByPhase) {
    // Pairs of move number and phase, chosen around the edges: 10 and 11, 20 and 21, 40 and 41, 60
    // and 61. Move 0 falls into the first phase, and the last has no upper end.
    const int phases[][2] = {{1, 0},  {10, 0}, {11, 1}, {20, 1},  {21, 2}, {40, 3},
                             {41, 4}, {60, 4}, {61, 5}, {300, 5}, {0, 0}};
    for (const auto &p : phases)
        EXPECT_EQ(clock_phase(p[0]), p[1]) << p[0];

    ClockUse use;
    EXPECT_EQ(clock_use_text(use), "");
    // The arguments are the move number, the time used and the time that was left. A share is
    // worked out for each move before averaging: moves 41-60 give (25 + 100 + 5) / 3 = 43.3%,
    // where total time over total clock would give 10%.
    use.add(5, 100, 1000); // 10%
    use.add(8, 300, 1000); // 30%
    use.add(45, 50, 200);  // 25%
    use.add(46, 10, 0);    // asked with nothing left: all of it
    ClockUse other;
    other.add(50, 40, 800); // 5%
    // Merging must add up the counts, times and shares, and keep the larger maximum. The text then
    // has lines just for the phases in which moves were made.
    use.merge(other);
    EXPECT_EQ(use.moves[0], 2);
    EXPECT_EQ(use.moves[4], 3);
    EXPECT_EQ(use.used_ms[4], 100);
    EXPECT_EQ(clock_use_text(use),
              "  moves 1-10: 2 moves, 200 ms a move, 20.0% of the clock a move (most 30.0%)\n"
              "  moves 41-60: 3 moves, 33 ms a move, 43.3% of the clock a move (most 100.0%)\n");
}

TEST(MatchRules, MoveNumbersFollowTheStartPosition) {
    Game game = played("", "e2e4 e7e5 g1f3");
    // The number is that of the move about to be made: after three plies Black still has to answer
    // at move 2. It rises after Black's move, so a FEN that starts at 7 with Black to move gives 8
    // one ply later.
    EXPECT_EQ(game.move_number(), 2);
    Game black("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 7");
    EXPECT_EQ(black.move_number(), 7);
    ASSERT_TRUE(black.play("e7e5"));
    EXPECT_EQ(black.move_number(), 8);
}
