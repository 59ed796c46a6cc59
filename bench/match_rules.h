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
    // The standard start position, or the position of a FEN text.
    explicit Game(const std::string &fen = "");

    // Plays a move written as UCI long algebraic ("e2e4", "e7e8q", "e1g1");
    // false, and nothing changes, when it names no legal move.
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
    const std::vector<std::string> &moves() const { return moves_; }
    // The fullmove number of the start position.
    int first_move_number() const { return first_move_number_; }
    // "position startpos moves ..." or "position fen ... moves ...".
    std::string position_command() const;

  private:
    std::string repetition_key();

    // A board and a move store cannot be copied; a game can be moved.
    std::unique_ptr<Position> position_;
    std::unique_ptr<MoveStore> store_;

    std::string start_fen_;
    int first_move_number_ = 1;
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
};

// Reads an openings file: one opening per line, UCI moves from the start
// position, or "fen <FEN>" optionally followed by "moves ..."; "#" starts a
// comment, and a comment on the opening's own line names it. Every move is
// checked; a line that is not a legal opening is an error naming the line.
bool parse_openings(const std::string &text, std::vector<Opening> &openings, std::string &error);

// Whether a line an engine writes is UCI output: its first word is one a GUI
// expects from an engine.
bool is_uci_output(const std::string &line);

// The Elo difference a score implies (logistic model) and its 95% interval from
// the observed wins, draws and losses (trinomial variance). Infinite values
// stand for a score of 0% or 100%, or an interval end past them.
struct EloEstimate {
    double score = 0; // 0..1
    double elo = 0, low = 0, high = 0;
};

EloEstimate estimate_elo(int wins, int draws, int losses);
// -400 log10(1/s - 1); infinite at 0 and 1.
double elo_of_score(double score);
// "+35.2 [-20.1, +92.3]", or the reason there is no finite estimate.
std::string elo_text(const EloEstimate &estimate);

// One finished game for the PGN file.
struct PgnGame {
    std::string event, white, black, result, termination, opening;
    int round = 1;
    std::string date; // "2026.12.15"
};

// The game's PGN record with its moves in SAN.
std::string pgn_text(const PgnGame &info, const Game &game);
