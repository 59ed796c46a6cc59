#pragma once

// The parts of the match tool that need no child process: the game's rules as
// the engine's own move generator sees them, the openings file, UCI output
// lines, the Elo estimate and the PGN text.

#include <memory>
#include <string>
#include <vector>

#include "board/piece.h"
#include "movegen/move_list.h"

// How a position ends the game, if it does.
enum class Ending { NONE, CHECKMATE, STALEMATE, INSUFFICIENT_MATERIAL, THREEFOLD, FIFTY_MOVES };

const char *ending_name(Ending ending);

// One game's moves from its start position, on a board of its own.
class Game {
  public:
    // The standard start position, or the position of a FEN text; in Chess960
    // castling follows its rules and is written as the king taking its rook.
    explicit Game(const std::string &fen = "", bool chess960 = false);

    // Plays a move written as UCI long algebraic ("e2e4", "e7e8q", "e1g1", or
    // "e1h1" in Chess960); false, and nothing changes, when it names no legal move.
    bool play(const std::string &uci);
    // The move in standard algebraic notation ("Nf3", "exd5", "O-O", "e8=Q#");
    // empty when it names no legal move.
    std::string san(const std::string &uci);
    // Every legal move of the side to move, in UCI long algebraic.
    std::vector<std::string> legal_moves();
    // What ends the game in the current position: mate and stalemate first,
    // then dead material, threefold repetition and the fifty-move rule.
    Ending ending();

    bool white_to_move();
    // The current position as FEN.
    std::string fen() const;
    const std::string &start_fen() const { return start_fen_; }
    bool chess960() const { return chess960_; }
    const std::vector<std::string> &moves() const { return moves_; }
    // The fullmove number of the start position, and of the current one.
    int first_move_number() const { return first_move_number_; }
    int move_number() const {
        return first_move_number_ + static_cast<int>(moves_.size() + (first_white_ ? 0 : 1)) / 2;
    }
    // "position startpos moves ..." or "position fen ... moves ...".
    std::string position_command() const;

  private:
    std::string repetition_key();

    // A board and a move store cannot be copied; a game can be moved.
    std::unique_ptr<Position> position_;
    std::unique_ptr<MoveStore> store_;

    std::string start_fen_;
    bool chess960_ = false;
    int first_move_number_ = 1;
    bool first_white_ = true;
    std::vector<std::string> moves_;
    // One key per position reached, the start position first.
    std::vector<std::string> keys_;
    // Plies since the last capture or pawn move, the FEN's count included.
    std::vector<int> halfmove_clocks_;
};

// One line of the openings file: an optional FEN, the moves played from it and
// a name.
struct Opening {
    std::string fen; // empty: the start position
    std::vector<std::string> moves;
    std::string name;
    bool chess960 = false; // read and to be played by the Chess960 rules
};

// Reads an openings file: one opening per line, UCI moves from the start
// position, or "fen <FEN>" optionally followed by "moves ..."; "#" starts a
// comment, and a comment on the opening's own line names it. Every move is
// checked (by the Chess960 rules when asked); a line that is not a legal
// opening is an error naming the line.
bool parse_openings(const std::string &text, std::vector<Opening> &openings, std::string &error,
                    bool chess960 = false);

// Whether an engine option given to the match tool asks for Chess960
// ("UCI_Chess960" set to true, in any case).
bool is_chess960_option(const std::string &name, const std::string &value);

// Whether a line an engine writes is UCI output: its first word is one a GUI
// expects from an engine.
bool is_uci_output(const std::string &line);

// The score and depth of an "info" line as a PGN move comment, from the engine's
// side: "+0.35/12", "-1.20/9", "+M5/14" (mates in 5), "-M3/20" (is mated in 3).
// Empty for a line with no exact score: no score, a bound, or a multipv line
// other than the first.
std::string info_comment(const std::string &line);

// The Elo difference a score implies (logistic model) and its 95% interval from
// the observed wins, draws and losses (trinomial variance). Infinite values
// stand for a score of 0% or 100%, or an interval end past them.
struct EloEstimate {
    double score = 0; // 0..1
    double elo = 0, low = 0, high = 0;
};

EloEstimate estimate_elo(int wins, int draws, int losses);
// The estimate from the mean of some samples of a score and their variance:
// the mean plus or minus 1.96 standard errors, each end turned into Elo.
EloEstimate elo_from_mean(double mean, double variance, double samples);
// -400 log10(1/s - 1); infinite at 0 and 1.
double elo_of_score(double score);
// "+35.2 [-20.1, +92.3]", or the reason there is no finite estimate.
std::string elo_text(const EloEstimate &estimate);

// A game's clock: `moves` moves in `base_ms`, the same again after every
// `moves` moves of a side (0: one period for the whole game, sudden death
// unless there is an increment), and `increment_ms` added after every move.
struct TimeControl {
    int moves = 0;
    long long base_ms = 10000, increment_ms = 100;
};

// Reads "BASE", "BASE+INC", "MOVES/BASE" or "MOVES/BASE+INC", in seconds
// ("10+0.1", "40/10", "40/60+0.5"); false for anything else.
bool parse_time_control(const std::string &text, TimeControl &control);
// The control as given: "10+0.1 s", "10+0 s", "40/10 s", "40/10+0.1 s".
std::string time_control_text(const TimeControl &control);

// One side's clock under a control.
class SideClock {
  public:
    explicit SideClock(const TimeControl &control) : control_(control), left_ms_(control.base_ms) {}
    long long left_ms() const { return left_ms_; }
    // The moves, this one included, before the next period's time is added;
    // 0 when none will be.
    int moves_to_go() const {
        return control_.moves > 0 ? control_.moves - moves_made_ % control_.moves : 0;
    }
    // After a move that used no more than what was left: the increment, and
    // the next period's time once the period's moves are made.
    void after_move(long long used_ms);

  private:
    TimeControl control_;
    long long left_ms_;
    int moves_made_ = 0;
};

// How much of its clock an engine spent, by the phase of the game the moves
// were made in (their fullmove numbers: 1-10, 11-20, 21-30, 31-40, 41-60, 61
// on): the moves, the time they used, and the share of the clock each took
// (the time used over the time left when asked for the move).
struct ClockUse {
    static constexpr int PHASES = 6;
    long long moves[PHASES] = {};
    long long used_ms[PHASES] = {};
    double share_sum[PHASES] = {};
    double most_share[PHASES] = {};

    void add(int move_number, long long used_ms, long long left_ms);
    void merge(const ClockUse &other);
};

int clock_phase(int move_number);
// "1-10", ..., "61-".
const char *clock_phase_name(int phase);
// One line per phase with moves in it: "  moves 11-20: 120 moves, 215 ms a move,
// 3.1% of the clock a move (most 9.8%)"; empty when no move was timed.
std::string clock_use_text(const ClockUse &use);

// One finished game for the PGN file.
struct PgnGame {
    std::string event, white, black, result, termination, opening;
    int round = 1;
    std::string date; // "2026.12.15"
    // One per move of the game (empty: none), written as "{...}" after the move.
    std::vector<std::string> comments;
};

// The game's PGN record with its moves in SAN and their comments.
std::string pgn_text(const PgnGame &info, const Game &game);
