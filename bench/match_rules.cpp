/*
 * Holds the rules and arithmetic of a match: legal moves, game endings, clocks, Elo, and the
 * reading and writing of openings, time controls and PGN. Game wraps a position and keeps three
 * histories that grow together in play: moves, halfmove clocks and repetition keys, the last two
 * with an extra entry for the start. ending judges by the position and those histories, while
 * pgn_text replays the moves on a second Game, since SAN depends on the position before each move.
 * parse_openings also plays its moves on a Game to check them.
 */
#include "match_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "board/castling.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/move.h"
#include "movegen/attack.h"
#include "movegen/move_list.h"

namespace {

std::string uci_of(const Move &move) {
    std::string text =
        square_to_text(move.from_file, move.from_rank) + square_to_text(move.to_file, move.to_rank);
    // The string is indexed by piece type, with a space in slot 0 and the pawn in slot 1: a queen,
    // type 5, gives "e7e8q".
    if (move.is_promotion) text += " pnbrqk"[type_of(move.promotion)];
    return text;
}

// The legal move the text names, if any; the position must be set up.
bool find_legal(MoveStore &store, Position &position, const std::string &uci, Move &out) {
    MoveList legal = generate_legal_moves(store, position, nullptr);
    // The whole text has to match, so a promotion without its letter, "e7e8", names no move.
    for (const Move &move : legal)
        if (uci_of(move) == uci) {
            out = move;
            return true;
        }
    return false;
}

bool has_legal_move(MoveStore &store, Position &position) {
    return !generate_legal_moves(store, position, nullptr).empty();
}

// Neither side can ever mate: kings alone, one minor piece, or only bishops
// that all stand on squares of one colour.
bool dead_material(const Board &board) {
    int knights = 0, bishops = 0;
    bool bishop_on[2] = {false, false};
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank) {
            const Piece *piece = board.squares[file][rank];
            if (!piece) continue;
            switch (type_of(piece->code)) {
            case KING:
                break;
            case KNIGHT:
                ++knights;
                break;
            case BISHOP:
                ++bishops;
                // File plus rank is even on squares of one colour and odd on the other, so the two
                // flags show whether both colours are in use.
                bishop_on[(file + rank) % 2] = true;
                break;
            default:
                return false;
            }
        }
    if (knights + bishops <= 1) return true;
    // One minor piece was settled above. From here a knight means that mate is still possible,
    // even if it cannot be forced, as with two knights.
    return knights == 0 && !(bishop_on[0] && bishop_on[1]);
}

// The piece must have this exact colour and type and still carry its castling flag; an empty
// square gives false.
bool never_moved(const Piece *piece, PieceCode code) {
    return piece && piece->code == code && piece->moved == MAY_CASTLE;
}

std::string signed_elo(double elo) {
    if (std::isinf(elo)) return elo > 0 ? "+inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", elo);
    return text;
}

} // namespace

const char *ending_name(Ending ending) {
    switch (ending) {
    case Ending::CHECKMATE:
        return "checkmate";
    case Ending::STALEMATE:
        return "stalemate";
    case Ending::INSUFFICIENT_MATERIAL:
        return "insufficient material";
    case Ending::THREEFOLD:
        return "threefold repetition";
    case Ending::FIFTY_MOVES:
        return "fifty-move rule";
    case Ending::NONE:
        break;
    }
    return "none";
}

Game::Game(const std::string &fen, bool chess960)
    : position_(std::make_unique<Position>()), store_(std::make_unique<MoveStore>()),
      start_fen_(fen), chess960_(chess960) {
    Position &position = *position_;
    new_game(position, chess960);
    if (!fen.empty()) load_fen(position, fen, chess960);
    // A missing or zero move number becomes 1, so that PGN numbering has a usable start.
    first_move_number_ = position.fullmove_number > 0 ? position.fullmove_number : 1;
    first_white_ = position.side_to_move == WHITE;
    // Both histories get an entry for the starting position, so back() is valid before the first
    // move and the start counts towards a repetition.
    halfmove_clocks_.push_back(position.halfmove_clock > 0 ? position.halfmove_clock : 0);
    keys_.push_back(repetition_key());
}

bool Game::play(const std::string &uci) {
    Position &position = *position_;
    Move move{};
    if (!find_legal(*store_, position, uci, move)) return false;
    // Read before make_move, which takes the piece off this square. En passant needs no test of
    // its own below, as it is a pawn move.
    const bool pawn = type_of(position.board.squares[move.from_file][move.from_rank]->code) == PAWN;
    const bool resets = pawn || move.captured != nullptr;
    make_move(position, move);
    moves_.push_back(uci);
    halfmove_clocks_.push_back(resets ? 0 : halfmove_clocks_.back() + 1);
    keys_.push_back(repetition_key());
    return true;
}

std::string Game::fen() const {
    return position_to_fen(*position_);
}

// Writes the move in SAN for the current position; an empty string means that it is not legal
// there. The move is made for a moment, because the check or mate sign depends on the position
// after it, and is then taken back.
std::string Game::san(const std::string &uci) {
    Position &position = *position_;
    Move move{};
    std::string text;
    {
        MoveList legal = generate_legal_moves(*store_, position, nullptr);
        const Move *found = nullptr;
        for (const Move &m : legal)
            if (uci_of(m) == uci) found = &m;
        if (!found) return "";
        // Copied out because found points into legal, which ends with this block.
        move = *found;
        const PieceCode type =
            type_of(position.board.squares[move.from_file][move.from_rank]->code);
        const std::string from = square_to_text(move.from_file, move.from_rank);
        const bool capture = move.captured != nullptr || move.is_en_passant;
        if (type == KING && (move.is_castling || castling_toward(move.from_file, move.to_file))) {
            text = move.to_file > move.from_file ? "O-O" : "O-O-O";
        } else if (type == PAWN) {
            if (capture) text = std::string(1, from[0]) + "x";
            text += square_to_text(move.to_file, move.to_rank);
            if (move.is_promotion) text += std::string("=") + " PNBRQK"[type_of(move.promotion)];
        } else {
            // Name the file, else the rank, else both, when another piece of the
            // same type can go to the same square.
            bool rival = false, same_file = false, same_rank = false;
            // The rivals come from the legal moves, so a pinned piece that cannot go there adds no
            // letter.
            for (const Move &m : legal) {
                const Piece *other = position.board.squares[m.from_file][m.from_rank];
                if (m.to_file != move.to_file || m.to_rank != move.to_rank ||
                    type_of(other->code) != type ||
                    (m.from_file == move.from_file && m.from_rank == move.from_rank))
                    continue;
                rival = true;
                same_file |= m.from_file == move.from_file;
                same_rank |= m.from_rank == move.from_rank;
            }
            text = " PNBRQK"[type];
            // Knights on b1 and f3 that both reach d2 share no file: Nbd2. Rooks on a1 and a5 that
            // both reach a3 share one: R1a3. A queen on h4 with rivals on e4 and h1 needs both:
            // Qh4e1.
            if (rival && (!same_file || same_rank)) text += from[0];
            if (rival && same_file) text += from[1];
            if (capture) text += "x";
            text += square_to_text(move.to_file, move.to_rank);
        }
    }
    make_move(position, move);
    // The side to move is now the opponent: in check with a legal reply is "+", without one "#".
    if (in_check(position.board, position.side_to_move))
        text += has_legal_move(*store_, position) ? "+" : "#";
    unmake_move(position, move);
    return text;
}

std::vector<std::string> Game::legal_moves() {
    Position &position = *position_;
    std::vector<std::string> list;
    for (const Move &move : generate_legal_moves(*store_, position, nullptr))
        list.push_back(uci_of(move));
    return list;
}

Ending Game::ending() {
    Position &position = *position_;
    // Mate is tested before the draws, so a mating move that is also the hundredth quiet halfmove
    // still wins.
    if (!has_legal_move(*store_, position))
        return in_check(position.board, position.side_to_move) ? Ending::CHECKMATE
                                                               : Ending::STALEMATE;
    if (dead_material(position.board)) return Ending::INSUFFICIENT_MATERIAL;
    int seen = 0;
    // The last key also matches itself, so 3 means that the position stood on the board twice
    // before.
    for (const std::string &key : keys_)
        seen += key == keys_.back();
    if (seen >= 3) return Ending::THREEFOLD;
    // The clocks count halfmoves: 100 are 50 moves by each side.
    if (halfmove_clocks_.back() >= 100) return Ending::FIFTY_MOVES;
    return Ending::NONE;
}

bool Game::white_to_move() {
    Position &position = *position_;
    return position.side_to_move == WHITE;
}

// Gives the start and the moves, not the current FEN, so that the engine can see repetitions.
// After two moves: "position startpos moves e2e4 e7e5".
std::string Game::position_command() const {
    std::string text = start_fen_.empty() ? "position startpos" : "position fen " + start_fen_;
    if (!moves_.empty()) {
        text += " moves";
        for (const std::string &uci : moves_)
            text += " " + uci;
    }
    return text;
}

// The placement, the side to move, the castling rights left and the en-passant
// square when a capture there is legal: equal keys are the same position for
// the repetition rule.
std::string Game::repetition_key() {
    Position &position = *position_;
    const Board &board = position.board;
    std::string key = board_to_text(board);
    key += position.side_to_move == WHITE ? 'w' : 'b';
    // In Chess960 the FEN's castling field: the files of the rooks that may castle.
    if (chess960_) {
        std::istringstream fen(position_to_fen(position));
        std::string placement, side, castling;
        fen >> placement >> side >> castling;
        key += castling;
    }
    for (const CastlingLetter &right : castling_letters) {
        if (chess960_) break;
        // Rank index 7 is White's back rank in this board's numbering. A right counts while king
        // and rook stand unmoved, even if castling is not possible at the moment.
        const PieceCode colour = right.rank == 7 ? WHITE : BLACK;
        if (never_moved(board.squares[CASTLING_KING_FILE][right.rank], colour | KING) &&
            never_moved(board.squares[right.rook_file][right.rank], colour | ROOK))
            key += right.letter;
    }
    // Legal moves decide here, because a square where no pawn may capture must not make two equal
    // positions differ. Two pawns able to capture share the target square, so the first one found
    // is enough.
    for (const Move &move : generate_legal_moves(*store_, position, nullptr))
        if (move.is_en_passant) {
            key += square_to_text(move.to_file, move.to_rank);
            break;
        }
    return key;
}

// Reads one opening a line, such as "e2e4 e7e5 # Open Game", or "fen" with a position and, after
// "moves", its moves. The first bad line stops the reading with false and an error that names it;
// openings added before it stay in the vector.
bool parse_openings(const std::string &text, std::vector<Opening> &openings, std::string &error,
                    bool chess960) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        Opening opening;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            const size_t start = line.find_first_not_of(" \t", hash + 1);
            const size_t end = line.find_last_not_of(" \t\r");
            // For a # followed by just a carriage return, start lands on the \r and end on the #,
            // so end >= start fails and the name stays empty.
            if (start != std::string::npos && end >= start)
                opening.name = line.substr(start, end - start + 1);
            line.resize(hash);
        }
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        // Blank lines and pure comments are skipped but still counted, so the numbers in errors
        // match the text.
        if (tokens.empty()) continue;
        size_t i = 0;
        if (tokens[0] == "fen") {
            // The split into words broke up the FEN too; its fields are joined again up to "moves"
            // or the end of the line.
            for (i = 1; i < tokens.size() && tokens[i] != "moves"; ++i)
                opening.fen += (opening.fen.empty() ? "" : " ") + tokens[i];
            if (opening.fen.empty()) {
                error = "line " + std::to_string(number) + ": fen without a position";
                return false;
            }
            if (i < tokens.size()) ++i;
        }
        opening.chess960 = chess960;
        Game game(opening.fen, chess960);
        for (; i < tokens.size(); ++i) {
            if (!game.play(tokens[i])) {
                error = "line " + std::to_string(number) + ": illegal move " + tokens[i];
                return false;
            }
            opening.moves.push_back(tokens[i]);
        }
        // From such a position play_game would return before an engine had moved.
        if (game.ending() != Ending::NONE) {
            error = "line " + std::to_string(number) + ": the game is over (" +
                    ending_name(game.ending()) + ")";
            return false;
        }
        openings.push_back(opening);
    }
    if (openings.empty()) {
        error = "no openings";
        return false;
    }
    return true;
}

bool is_chess960_option(const std::string &name, const std::string &value) {
    auto lower = [](std::string text) {
        // tolower is undefined for negative values, which a plain char can hold, hence the cast.
        for (char &c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    return lower(name) == "uci_chess960" && lower(value) == "true";
}

// The first word alone decides, compared whole and with its case: "information" is not "info", and
// a blank line is not UCI output.
bool is_uci_output(const std::string &line) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) return false;
    for (const char *known :
         {"id", "option", "uciok", "readyok", "info", "bestmove", "copyprotection", "registration"})
        if (word == known) return true;
    return false;
}

// Turns an info line into a move comment: "info depth 12 score cp -35" gives "-0.35/12", and
// "score mate 3" at that depth gives "+M3/12". Lines without a depth and an exact score give an
// empty string.
std::string info_comment(const std::string &line) {
    std::istringstream in(line);
    std::string word, kind;
    long long depth = -1, value = 0;
    bool scored = false;
    if (!(in >> word) || word != "info") return "";
    while (in >> word) {
        if (word == "pv" || word == "string") break; // the rest is moves or free text
        if (word == "depth") {
            in >> depth;
        } else if (word == "multipv") {
            long long line_number = 0;
            // Lines numbered 2 and up score moves other than the engine's first choice.
            if (in >> line_number && line_number != 1) return "";
        } else if (word == "lowerbound" || word == "upperbound") {
            // The word may follow a score already read, so the whole line is dropped: a bound is
            // not an exact score.
            return "";
        } else if (word == "score") {
            scored = static_cast<bool>(in >> kind >> value) && (kind == "cp" || kind == "mate");
            if (!scored) return "";
        }
    }
    if (!scored || depth < 0) return "";
    char text[48];
    // The sign is written apart from the digits: -35 / 100 is 0 in integers and would lose the
    // minus.
    if (kind == "mate")
        std::snprintf(text, sizeof text, "%cM%lld/%lld", value > 0 ? '+' : '-', std::llabs(value),
                      depth);
    else
        std::snprintf(text, sizeof text, "%c%lld.%02lld/%lld", value < 0 ? '-' : '+',
                      std::llabs(value) / 100, std::llabs(value) % 100, depth);
    return text;
}

// A score of 0.5 gives 0, and 0.75 gives 400 * log10(3), about +191. The two ends return early, as
// the formula would take the logarithm of 0 or divide by 0.
double elo_of_score(double score) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (score <= 0) return -inf;
    if (score >= 1) return inf;
    return 400.0 * std::log10(score / (1.0 - score));
}

EloEstimate estimate_elo(int wins, int draws, int losses) {
    const int games = wins + draws + losses;
    // No games would mean dividing by 0 below, so the default estimate is returned.
    if (games == 0) return EloEstimate{};
    const double n = games;
    const double s = (wins + 0.5 * draws) / n;
    // The mean squared distance of the results 1, 0.5 and 0 from s. With 10 wins, 20 draws and 10
    // losses s is 0.5 and the variance (2.5 + 0 + 2.5) / 40 = 0.125.
    const double variance =
        (wins * (1 - s) * (1 - s) + draws * (0.5 - s) * (0.5 - s) + losses * s * s) / n;
    return elo_from_mean(s, variance, n);
}

EloEstimate elo_from_mean(double mean, double variance, double samples) {
    // The margin is in points of score, and each end is converted by itself, so the Elo interval
    // is in general not symmetric. A mean of 0.5 with variance 0.125 over 40 samples has a margin
    // of 0.1096, about -77.4 to +77.4 Elo. An end at or past 0 or 1 becomes infinite. samples must
    // be above 0.
    const double margin = 1.959964 * std::sqrt(variance / samples);
    EloEstimate estimate;
    estimate.score = mean;
    estimate.elo = elo_of_score(mean);
    estimate.low = elo_of_score(mean - margin);
    estimate.high = elo_of_score(mean + margin);
    return estimate;
}

std::string elo_text(const EloEstimate &estimate) {
    // With a score of 0 or 1 the results do not vary, so the computed interval has no width and
    // would say nothing.
    if (std::isinf(estimate.elo))
        return signed_elo(estimate.elo) + " (score " + (estimate.elo > 0 ? "100" : "0") +
               "%: no finite estimate or interval)";
    return signed_elo(estimate.elo) + " [" + signed_elo(estimate.low) + ", " +
           signed_elo(estimate.high) + "]";
}

namespace {

// Seconds as written in a control: "10", "0.1", "2.5".
bool read_seconds(const char *text, const char *&end, double &seconds) {
    char *stop = nullptr;
    seconds = std::strtod(text, &stop);
    end = stop;
    const unsigned char first = static_cast<unsigned char>(*text);
    // strtod also takes leading spaces, signs, "inf" and "nan"; the test of the first character
    // refuses those, and isfinite refuses an overflow.
    return stop != text && (std::isdigit(first) || first == '.') && std::isfinite(seconds);
}

long long milliseconds_of(double seconds) {
    // Adding 0.5 before the cut rounds to the nearest millisecond, for values that are not
    // negative.
    return static_cast<long long>(seconds * 1000 + 0.5);
}

std::string seconds_text(long long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", ms / 1000.0);
    return text;
}

} // namespace

// "40/10+0.1" reads as 40 moves, 10000 ms and an increment of 100 ms; the part before the slash
// and the increment may be left out. control is written on success alone, so a refused text leaves
// it unchanged.
bool parse_time_control(const std::string &text, TimeControl &control) {
    TimeControl read;
    const char *at = text.c_str();
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        // No more than six digits, so the value fits an int.
        if (slash == 0 || slash > 6) return false;
        for (size_t i = 0; i < slash; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        read.moves = std::atoi(text.substr(0, slash).c_str());
        if (read.moves <= 0) return false;
        at += slash + 1;
    }
    double base = 0, increment = 0;
    const char *end = nullptr;
    if (!read_seconds(at, end, base) || base <= 0) return false;
    if (*end == '+') {
        const char *rest = end + 1;
        if (!read_seconds(rest, end, increment)) return false;
    }
    // end now stands after the last number read, so trailing text such as "10s" is refused.
    if (*end != '\0') return false;
    read.base_ms = milliseconds_of(base);
    read.increment_ms = milliseconds_of(increment);
    // A base such as 0.0004 is above zero but rounds to 0 ms.
    if (read.base_ms <= 0) return false;
    control = read;
    return true;
}

std::string time_control_text(const TimeControl &control) {
    std::string text = control.moves > 0 ? std::to_string(control.moves) + "/" : "";
    text += seconds_text(control.base_ms);
    // Without a move count a zero increment is still shown: "10+0 s", but "40/10 s".
    if (control.increment_ms > 0 || control.moves == 0)
        text += "+" + seconds_text(control.increment_ms);
    return text + " s";
}

// With 10000 ms left, 300 used and an increment of 100, 9800 remain. Under a control of 40 moves,
// the 40th, 80th and so on add the base to what is left; the clock is not set back to it.
void SideClock::after_move(long long used_ms) {
    left_ms_ += control_.increment_ms - used_ms;
    ++moves_made_;
    if (control_.moves > 0 && moves_made_ % control_.moves == 0) left_ms_ += control_.base_ms;
}

int clock_phase(int move_number) {
    // Moves 1 to 10 give 0, 11 to 20 give 1, and 31 to 40 give 3; the max keeps a number below 1
    // in the first phase. The bounds must agree with the names in clock_phase_name.
    if (move_number <= 40) return std::max(move_number - 1, 0) / 10;
    return move_number <= 60 ? 4 : 5;
}

const char *clock_phase_name(int phase) {
    static const char *const names[ClockUse::PHASES] = {"1-10",  "11-20", "21-30",
                                                        "31-40", "41-60", "61-"};
    return names[phase];
}

void ClockUse::add(int move_number, long long used, long long left_ms) {
    const int phase = clock_phase(move_number);
    // 500 ms used of 10000 is a share of 0.05. An empty clock counts as fully used, which also
    // avoids dividing by 0.
    const double share = left_ms > 0 ? static_cast<double>(used) / static_cast<double>(left_ms) : 1;
    ++moves[phase];
    used_ms[phase] += used;
    share_sum[phase] += share;
    most_share[phase] = std::max(most_share[phase], share);
}

void ClockUse::merge(const ClockUse &other) {
    for (int p = 0; p < PHASES; ++p) {
        moves[p] += other.moves[p];
        used_ms[p] += other.used_ms[p];
        share_sum[p] += other.share_sum[p];
        // The largest share is a maximum, so it is compared where the other fields are added.
        most_share[p] = std::max(most_share[p], other.most_share[p]);
    }
}

std::string clock_use_text(const ClockUse &use) {
    std::string text;
    for (int p = 0; p < ClockUse::PHASES; ++p) {
        if (use.moves[p] == 0) continue;
        const double n = static_cast<double>(use.moves[p]);
        char line[160];
        // The percentage is the mean of the moves' own shares, not total time over total clock, so
        // a move made with little time left weighs as much as an early one.
        std::snprintf(line, sizeof line,
                      "  moves %s: %lld moves, %.0f ms a move, %.1f%% of the clock a move "
                      "(most %.1f%%)\n",
                      clock_phase_name(p), use.moves[p], static_cast<double>(use.used_ms[p]) / n,
                      100 * use.share_sum[p] / n, 100 * use.most_share[p]);
        text += line;
    }
    return text;
}

std::string pgn_text(const PgnGame &info, const Game &game) {
    std::string text;
    auto tag = [&text](const char *name, const std::string &value) {
        std::string escaped;
        for (const char c : value) {
            // Quotes and backslashes would end or distort the quoted tag value, so each gets a
            // backslash before it.
            if (c == '"' || c == '\\') escaped += '\\';
            escaped += c;
        }
        text += std::string("[") + name + " \"" + escaped + "\"]\n";
    };
    tag("Event", info.event);
    tag("Site", "?");
    tag("Date", info.date);
    tag("Round", std::to_string(info.round));
    tag("White", info.white);
    tag("Black", info.black);
    tag("Result", info.result);
    if (game.chess960()) tag("Variant", "Chess960");
    // A reader assumes the standard start unless these two tags give another.
    if (!game.start_fen().empty()) {
        tag("SetUp", "1");
        tag("FEN", game.start_fen());
    }
    if (!info.opening.empty()) tag("Opening", info.opening);
    tag("Termination", info.termination);
    tag("PlyCount", std::to_string(game.moves().size()));
    text += "\n";

    Game replay(game.start_fen(), game.chess960());
    std::vector<std::string> words;
    int number = replay.first_move_number();
    bool white = replay.white_to_move();
    // When Black moves first, the text opens with a number such as "12..." to show it.
    if (!white) words.push_back(std::to_string(number) + "...");
    for (size_t ply = 0; ply < game.moves().size(); ++ply) {
        const std::string &uci = game.moves()[ply];
        if (white) words.push_back(std::to_string(number) + ".");
        // san has to come before play, as it writes the move from the position in which it is
        // made.
        words.push_back(replay.san(uci));
        if (ply < info.comments.size() && !info.comments[ply].empty())
            words.push_back("{" + info.comments[ply] + "}");
        replay.play(uci);
        // The move number goes up after Black's move, also when Black began.
        if (!white) ++number;
        white = !white;
    }
    words.push_back("{" + info.termination + "}");
    words.push_back(info.result);
    size_t column = 0;
    for (const std::string &word : words) {
        // Lines are kept to 79 characters by breaking between words. A comment in braces is one
        // word here, so it is not split, and one longer than that gets a line of its own.
        if (column > 0 && column + 1 + word.size() > 79) {
            text += "\n";
            column = 0;
        } else if (column > 0) {
            text += " ";
            ++column;
        }
        text += word;
        column += word.size();
    }
    return text + "\n\n";
}
