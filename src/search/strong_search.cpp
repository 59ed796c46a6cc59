#include "search/strong_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "board/make_move.h"
#include "eval/lone_king.h"
#include "eval/material_checks.h"
#include "eval/net_stack.h"
#include "eval/piece_values.h"
#include "eval/strong_net.h"
#include "movegen/move_list.h"
#include "platform/platform.h"
#include "search/exchange.h"
#include "search/history.h"
#include "search/move_code.h"
#include "search/move_picker.h"
#include "search/search_stack.h"
#include "search/strong_team.h"
#include "search/strong_time.h"
#include "search/tablebases.h"

namespace {

constexpr int32_t INFINITE_SCORE = MATE_VALUE + 1;
// A position the endgame tables call won: below every mate the search finds,
// above every other score, less a ply for each ply from the root.
constexpr int32_t TABLE_WIN = MATE_BOUND - 1 - STRONG_MAX_PLY;
// The deepest node that tries the table's move before generating the others:
// the journal holds what the search below writes, which grows with the depth.
constexpr int32_t STAGING_DEPTH = 7;

PieceCode other(PieceCode side) {
    return side == WHITE ? BLACK : WHITE;
}

bool same_move(const Move &a, const Move &b) {
    return a.from_file == b.from_file && a.from_rank == b.from_rank && a.to_file == b.to_file &&
           a.to_rank == b.to_rank && (a.is_promotion != 0) == (b.is_promotion != 0) &&
           (!a.is_promotion || type_of(a.promotion) == type_of(b.promotion));
}

bool is_quiet(const Move &move) {
    return !move.captured && !move.is_promotion;
}

int32_t from_square(const Move &m) {
    return square_of(m.from_file, m.from_rank);
}
int32_t to_square(const Move &m) {
    return square_of(m.to_file, m.to_rank);
}

StrongScore user_score(int32_t score) {
    if (score >= MATE_BOUND) return {true, (MATE_VALUE - score + 1) / 2};
    if (score <= -MATE_BOUND) return {true, -(MATE_VALUE + score) / 2};
    return {false, score};
}

// Whether the king of the side (0 White, 1 Black) stands attacked.
bool king_attacked(const BoardBits &bits, int32_t side) {
    const int32_t king = lowest_square(bits.type[KING] & bits.colour[side]);
    return square_attacked(bits, king, side, bits.occupied);
}

// Whether the board is one the search can describe: one king of each colour,
// White or Black to move, no odd pieces, and the side not to move not in check.
bool sound_board(const Position &pos) {
    const BoardBits &bits = pos.board.bits;
    if (pos.side_to_move != WHITE && pos.side_to_move != BLACK) return false;
    if (bits.odd_pieces != 0) return false;
    for (int32_t side = 0; side < 2; ++side)
        if (popcount(bits.type[KING] & bits.colour[side]) != 1) return false;
    return !king_attacked(bits, 1 - side_index(pos.side_to_move));
}

// Reductions for late quiet moves, by depth and move number.
struct ReductionTable {
    int8_t r[64][64];
};

ReductionTable make_reductions() {
    ReductionTable t{};
    for (int32_t d = 1; d < 64; ++d)
        for (int32_t n = 1; n < 64; ++n)
            t.r[d][n] = static_cast<int8_t>(0.75 + std::log(d) * std::log(n) / 2.25);
    return t;
}

const ReductionTable reductions = make_reductions();

// Whether a stored result answers the window: an exact score, or a bound on the
// side of the window it proves.
bool settles(const HashEntry &entry, int32_t ply, int32_t alpha, int32_t beta) {
    const int32_t score = score_from_hash(entry.score, ply);
    const Bound bound = entry.bound();
    return bound == Bound::EXACT || (bound == Bound::LOWER && score >= beta) ||
           (bound == Bound::UPPER && score <= alpha);
}

// The static score, or a stored score when it bounds the true score beyond it:
// the better estimate of the two.
int32_t sharpened(int32_t eval, int32_t stored, Bound bound) {
    if (std::abs(stored) >= MATE_BOUND) return eval;
    const bool beyond = bound == Bound::EXACT || (bound == Bound::LOWER && stored > eval) ||
                        (bound == Bound::UPPER && stored < eval);
    return beyond ? stored : eval;
}

// A root move with its last scores and line.
struct RootMove {
    Move move;
    int32_t score = -INFINITE_SCORE;
    int32_t previous = -INFINITE_SCORE;
    std::vector<Move> pv;
    uint64_t nodes = 0; // spent on it over all iterations
};

bool higher(const RootMove &a, const RootMove &b) {
    return a.score > b.score;
}

// The move the search would play, with what it knows of it.
struct Choice {
    Move best{};
    int32_t score = 0;
    int32_t depth = 0; // of the last iteration that counted
    bool has_ponder = false;
    Move ponder{};
};

// The line's move, score and expected reply become the choice.
void follow(Choice &choice, const RootMove &line) {
    choice.best = line.move;
    choice.score = line.score;
    choice.has_ponder = line.pv.size() > 1;
    if (choice.has_ponder) choice.ponder = line.pv[1];
}

class Searcher {
  public:
    // Thread 0 of the team, or the only one when there is none, polls and reports.
    Searcher(StrongEngine &engine, StrongThreadData &data, Position &pos,
             const GameHistory &history, const StrongLimits &limits, StrongReporter &reporter,
             StrongPoll &poll, StrongTeam *team = nullptr, size_t thread = 0)
        : engine_(engine), data_(data), table_(engine.hash), store_(data.move_store), pos_(pos),
          history_(history), limits_(limits), reporter_(reporter), poll_(poll), team_(team),
          thread_(thread) {
        root_index_ = static_cast<int32_t>(history.keys.size());
        root_fifty_ = history.fifty_count;
    }

    StrongResult run();
    uint64_t nodes() const { return nodes_; }

  private:
    // A cut node is one expected to fail high: a zero-window search whose parent
    // is expected to fail low, or the first reply at a node expected to fail low.
    int32_t search(int32_t alpha, int32_t beta, int32_t depth, int32_t ply, bool null_allowed,
                   bool cut_node);
    int32_t quiescence(int32_t alpha, int32_t beta, int32_t ply);
    // The score of the first good capture that reaches probe_beta in a shallow
    // search, or -INFINITE_SCORE.
    int32_t probe_captures(const PositionBits &pb, int32_t probe_beta, int32_t depth, int32_t ply,
                           int32_t static_eval);
    int32_t search_root(int32_t alpha, int32_t beta, int32_t depth, int32_t line);
    // The moves the go line names, or every legal move when it names none of them.
    void gather_root_moves(const MoveList &legal);
    // Where the endgame tables hold the root, only the moves that keep their best
    // result stay (thread 0, before the others start).
    void keep_table_moves();
    // Whether a position since the last capture or pawn move has come twice.
    bool repeated_since_reset() const;
    // Earlier scores order the root moves: captures and the table's move first.
    void order_root_moves(const MoveList &legal);
    // The result and reports of a board with no legal move.
    StrongResult no_moves(bool checked);
    // The deepest iteration the limits allow.
    int32_t depth_limit() const;
    // One iteration: each of the first `lines` root moves searched in turn for
    // the best of those left.
    void search_lines(int32_t depth, int32_t lines);
    // The line searched in a narrow window around its last score, widened on
    // failure until the score falls inside.
    void aspirate(int32_t depth, int32_t line);
    // Reports the first `shown` of the lines, ordered by their scores.
    void report_lines(int32_t depth, int32_t lines, int32_t shown);
    // Without a line of two moves, the table may know the reply.
    void ponder_from_table(Choice &choice);
    bool is_repetition(int32_t ply) const;
    // The static score drawn toward zero as the fifty-move count grows, so that a
    // side ahead makes progress before the rule takes the win away.
    int32_t toward_fifty(int32_t eval, int32_t ply) const {
        return eval * (200 - std::min(stack_[ply].fifty, 100)) / 200;
    }
    // The static score with what searches found it missed in this pawn structure.
    int32_t corrected(int32_t raw_eval, int32_t ply) const;
    // The static score at this ply: the network's; with a bare king on the
    // board the lone-king rule's, which knows how to drive it to the edge and mate.
    int32_t evaluate(int32_t ply);
    void count_node();
    void check_limits();
    // The nodes of every thread of the search.
    uint64_t all_nodes() const { return team_ ? nodes_ + team_->nodes_of_others(thread_) : nodes_; }
    // Thread 0 starts the others on the same root, and at the end stops them
    // and takes a helper's line that went deeper (or as deep, to a better score).
    void start_helpers();
    void finish_helpers(Choice &choice);
    // Thread 0 tells the others when its clock runs out, once it runs.
    void share_deadline() {
        if (own_team_ && !pondering_ && !limits_.infinite && plan_.timed)
            own_team_->set_deadline(start_ms_ + static_cast<uint32_t>(plan_.hard_ms));
    }
    // A mate search proves its mate in full width: nothing is pruned or reduced.
    bool pruning() const { return limits_.mate <= 0; }
    int64_t elapsed() const { return static_cast<int32_t>(clock_ms() - start_ms_); }
    // What the ordering at this ply reads besides the board.
    OrderingHints hints(int32_t ply);
    void remember_quiet(const Move &best, const MovePicker &picker, int32_t depth, int32_t ply);
    void update_pv(int32_t ply, const Move &move);
    void report_line(int32_t depth, int32_t line);
    void play(const Move &move, int32_t ply);
    // The entries of every move after the move `back` plies before: indexed by
    // piece * 64 + destination.
    int16_t *continuation_row(int32_t ply, int32_t back);
    int32_t quiet_score(const Move &move, int32_t ply);
    void remember_captures(const Move &best, const MovePicker &picker, int32_t depth);
    void reward_refutation(int32_t depth, int32_t ply);
    void take_back(const Move &move);
    // Whether the move, not yet played, checks the other side's king.
    bool gives_check(const Move &move);

    // Writes to the move statistics are journaled while any node has its
    // table's move searched ahead of the others.
    StatJournal journal_;

    StrongEngine &engine_;
    StrongThreadData &data_;
    HashTable &table_;
    MoveStore &store_;
    Position &pos_;
    const GameHistory &history_;
    const StrongLimits &limits_;
    StrongReporter &reporter_;
    StrongPoll &poll_;
    StrongTeam *team_;
    size_t thread_;
    // Thread 0's: the team it leads, and the others' boards and limits.
    std::unique_ptr<StrongTeam> own_team_;
    std::vector<std::unique_ptr<Position>> helper_boards_;
    StrongLimits helper_limits_;
    uint64_t others_nodes_ = 0; // the other threads' nodes at the last poll

    // The path's positions are in stack_; the game's before the root stay in
    // history_.keys, where repetitions reach back to them.
    int32_t root_index_ = 0; // the number of the game's keys
    int32_t root_fifty_ = 0;
    SearchStack<STRONG_MAX_PLY + 2> stack_;
    NetStack net_stack_{STRONG_MAX_PLY + 2}; // the network's hidden layer at each ply

    Move pv_[STRONG_MAX_PLY + 2][STRONG_MAX_PLY + 2];
    int32_t pv_length_[STRONG_MAX_PLY + 2] = {};
    // Where each ply's moves are scored for picking. A node's own searches at its
    // ply (a singularity test, a capture probe, the capture search) end before it
    // orders its moves, so one row per ply serves them all.
    std::vector<std::array<ScoredMove, PICKER_MOST_MOVES>> scored_ =
        std::vector<std::array<ScoredMove, PICKER_MOST_MOVES>>(STRONG_MAX_PLY + 2);

    // Root moves with their last scores and lines, best first.
    std::vector<RootMove> root_;
    // The search probes the endgame tables at or below this many men (0: never),
    // and the root moves are those the tables keep.
    int32_t table_men_ = 0;
    bool table_root_ = false;

    uint64_t nodes_ = 0;
    int64_t node_cap_ = 0; // the go line's nodes, or the strength's budget once it applies
    StrengthPlan strength_;
    uint64_t next_poll_ = 0;
    uint64_t poll_interval_ = std::max<uint32_t>(poll_.interval(), 1);
    int32_t seldepth_ = 0;
    bool stop_ = false;
    bool pondering_ = false;
    uint32_t start_ms_ = 0;
    TimePlan plan_;
};

void Searcher::check_limits() {
    if (team_) {
        team_->publish_nodes(thread_, nodes_);
        // A sum over every thread: only a node limit needs it this often.
        if (node_cap_ > 0) others_nodes_ = team_->nodes_of_others(thread_);
    }
    const PollAnswer answer = poll_.poll();
    if (answer == PollAnswer::STOP) {
        stop_ = true;
        return;
    }
    if (pondering_ && answer == PollAnswer::GO_ON) {
        // The opponent played the expected move: the clock starts now.
        pondering_ = false;
        start_ms_ = clock_ms();
        share_deadline();
    }
    if (!pondering_ && !limits_.infinite && plan_.timed && elapsed() >= plan_.hard_ms) stop_ = true;
    // A helper may have found the deadline passed while this thread waited.
    if (own_team_ && own_team_->stopped()) stop_ = true;
}

int32_t Searcher::corrected(int32_t raw_eval, int32_t ply) const {
    const int32_t fix = data_.history.correction_of(pos_);
    return std::clamp(toward_fifty(raw_eval + fix, ply), -MATE_BOUND + 1, MATE_BOUND - 1);
}

int32_t Searcher::evaluate(int32_t ply) {
    const BoardBits &bits = pos_.board.bits;
    if (has_lone_king(bits)) return lone_king_score(pos_);
    return net_output(strong_net_weights, net_stack_.layer_at(ply, bits),
                      side_index(pos_.side_to_move), popcount(bits.occupied)) +
           strength_eval_noise(strength_, stack_[ply].key);
}

void Searcher::count_node() {
    ++nodes_;
    if (node_cap_ > 0 && nodes_ + others_nodes_ >= static_cast<uint64_t>(node_cap_)) stop_ = true;
    if (nodes_ >= next_poll_) {
        next_poll_ = nodes_ + poll_interval_;
        check_limits();
    }
}

bool Searcher::is_repetition(int32_t ply) const {
    const uint64_t key = stack_[ply].key;
    const int32_t reach = std::min(stack_[ply].fifty, root_index_ + ply);
    for (int32_t back = 4; back <= reach; back += 2) {
        const int32_t at = ply - back; // below 0: a position of the game before the root
        const uint64_t earlier =
            at >= 0 ? stack_[at].key : history_.keys[static_cast<size_t>(root_index_ + at)];
        if (earlier == key) return true;
    }
    return false;
}

void Searcher::play(const Move &move, int32_t ply) {
    PlyState &here = stack_[ply];
    PlyState &after = stack_[ply + 1];
    const uint64_t key = key_after_move(pos_, here.key, move);
    table_.prefetch(key);
    const Piece *mover = pos_.board.squares[move.from_file][move.from_rank];
    const bool resets = move.captured || type_of(mover->code) == PAWN;
    after.fifty = resets ? 0 : here.fifty + 1;
    after.key = key;
    after.double_extensions = here.double_extensions;
    here.move = encode_move(move);
    here.piece = static_cast<int8_t>(piece_index(pos_, move));
    here.to = static_cast<int8_t>(to_square(move));
    here.quiet = is_quiet(move);
    net_stack_.leave_board(ply, pos_.board.bits);
    make_move(pos_, move);
}

int16_t *Searcher::continuation_row(int32_t ply, int32_t back) {
    if (ply < back) return nullptr;
    const PlyState &then = stack_[ply - back];
    if (then.piece < 0) return nullptr;
    return data_.history.continuation_row(then.piece, then.to);
}

int32_t Searcher::quiet_score(const Move &move, int32_t ply) {
    const int16_t *const rows[2] = {continuation_row(ply, 1), continuation_row(ply, 2)};
    return data_.history.quiet_score(side_index(pos_.side_to_move), from_square(move),
                                     to_square(move), piece_index(pos_, move), rows);
}

void Searcher::take_back(const Move &move) {
    unmake_move(pos_, move);
}

bool Searcher::gives_check(const Move &move) {
    const int32_t them = 1 - side_index(pos_.side_to_move);
    make_move(pos_, move);
    const bool check = king_attacked(pos_.board.bits, them);
    unmake_move(pos_, move);
    return check;
}

void Searcher::update_pv(int32_t ply, const Move &move) {
    pv_[ply][ply] = move;
    for (int32_t j = ply + 1; j < pv_length_[ply + 1]; ++j)
        pv_[ply][j] = pv_[ply + 1][j];
    pv_length_[ply] = std::max(pv_length_[ply + 1], ply + 1);
}

OrderingHints Searcher::hints(int32_t ply) {
    OrderingHints h;
    h.history = &data_.history;
    h.killers = stack_[ply].killers;
    if (const uint16_t previous = ply > 0 ? stack_[ply - 1].move : 0)
        h.counter = &data_.history.counter_moves[code_from(previous)][code_to(previous)];
    h.rows[0] = continuation_row(ply, 1);
    h.rows[1] = continuation_row(ply, 2);
    return h;
}

void Searcher::remember_quiet(const Move &best, const MovePicker &picker, int32_t depth,
                              int32_t ply) {
    const uint16_t code = encode_move(best);
    uint16_t *const killers = stack_[ply].killers;
    if (killers[0] != code) {
        journal_.write(killers[1], killers[0]);
        journal_.write(killers[0], code);
    }
    SearchHistory &history = data_.history;
    if (const uint16_t previous = ply > 0 ? stack_[ply - 1].move : 0)
        journal_.write(history.counter_moves[code_from(previous)][code_to(previous)], code);
    const int32_t side = side_index(pos_.side_to_move);
    const int32_t bonus = history_bonus(depth);
    int16_t *const rows[2] = {continuation_row(ply, 1), continuation_row(ply, 2)};
    auto adjust = [&](const Move &m, int32_t delta) {
        history.adjust_quiet(journal_, side, from_square(m), to_square(m), piece_index(pos_, m),
                             rows, delta);
    };
    adjust(best, bonus);
    // The quiet moves tried before it failed to do what it did.
    for (int32_t i = 0; i < picker.tried_count(); ++i) {
        const Move &m = picker.tried(i);
        if (is_quiet(m) && encode_move(m) != code) adjust(m, -bonus);
    }
}

// The move that cut the node off is rewarded if a capture, and the captures
// tried before it, which did not, are marked down.
void Searcher::remember_captures(const Move &best, const MovePicker &picker, int32_t depth) {
    const int32_t bonus = history_bonus(depth);
    SearchHistory &history = data_.history;
    if (best.captured) history.adjust_capture(journal_, pos_, best, bonus);
    const uint16_t code = encode_move(best);
    for (int32_t i = 0; i < picker.tried_count(); ++i) {
        const Move &m = picker.tried(i);
        if (m.captured && encode_move(m) != code) history.adjust_capture(journal_, pos_, m, -bonus);
    }
}

// Every move here failed low: the other side's quiet move that led here
// refuted the line before it, and is taught as a cut-off would teach it.
void Searcher::reward_refutation(int32_t depth, int32_t ply) {
    const PlyState &then = stack_[ply - 1];
    int16_t *const rows[2] = {continuation_row(ply - 1, 1), continuation_row(ply - 1, 2)};
    data_.history.adjust_quiet(journal_, 1 - side_index(pos_.side_to_move), code_from(then.move),
                               code_to(then.move), then.piece, rows, history_bonus(depth));
}

int32_t Searcher::probe_captures(const PositionBits &pb, int32_t probe_beta, int32_t depth,
                                 int32_t ply, int32_t static_eval) {
    MovePicker picker(store_, pos_, pb, MovePicker::Kind::CAPTURES, scored_[ply].data(), 0,
                      hints(ply));
    while (const Move *next = picker.next()) {
        const Move &move = *next;
        // The captures that lose material come last.
        if (picker.score() < 0) break;
        if (static_exchange(pos_, move) < probe_beta - static_eval) continue;
        play(move, ply);
        int32_t score = -quiescence(-probe_beta, -probe_beta + 1, ply + 1);
        if (score >= probe_beta && !stop_)
            score = -search(-probe_beta, -probe_beta + 1, depth - 4, ply + 1, true, false);
        take_back(move);
        if (stop_) return 0;
        if (score >= probe_beta) return score;
    }
    return -INFINITE_SCORE;
}

int32_t Searcher::quiescence(int32_t alpha, int32_t beta, int32_t ply) {
    count_node();
    if (stop_) return 0;
    pv_length_[ply] = ply;
    seldepth_ = std::max(seldepth_, ply);
    if (insufficient_material(pos_.board.bits)) return 0;
    if (ply >= STRONG_MAX_PLY) return evaluate(ply);

    const uint64_t key = stack_[ply].key;
    const std::optional<HashEntry> entry = table_.probe(key);
    if (entry && settles(*entry, ply, alpha, beta)) return score_from_hash(entry->score, ply);

    PositionBits pb;
    analyse_position(pos_, pb, false);
    const bool checked = side_in_check(pos_, pb);
    int32_t best = -INFINITE_SCORE;
    int32_t stand = 0, raw_eval = 0;
    if (!checked) {
        raw_eval = entry ? entry->static_eval : evaluate(ply);
        stand = corrected(raw_eval, ply);
        if (entry) stand = sharpened(stand, score_from_hash(entry->score, ply), entry->bound());
        if (stand >= beta) return stand;
        alpha = std::max(alpha, stand);
        best = stand;
    }
    MovePicker picker(store_, pos_, pb,
                      checked ? MovePicker::Kind::ALL : MovePicker::Kind::CAPTURES,
                      scored_[ply].data(), entry ? entry->move : 0, hints(ply));
    if (checked && picker.none()) return -MATE_VALUE + ply;

    Move best_move{};
    bool has_best = false;
    while (const Move *next = picker.next()) {
        const Move &move = *next;
        if (!checked && move.captured) {
            // Captures that cannot lift the score to alpha, or that lose material.
            if (stand + strong_piece_value[type_of(move.captured->code)] + 200 <= alpha &&
                !move.is_promotion)
                continue;
            // The ordering put captures that lose material below zero, behind
            // every other: none of those left is tried.
            if (picker.score() < 0) break;
        }
        play(move, ply);
        const int32_t score = -quiescence(-beta, -alpha, ply + 1);
        take_back(move);
        if (stop_) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                best_move = move;
                has_best = true;
                if (score >= beta) break;
            }
        }
    }
    const Bound bound = best >= beta ? Bound::LOWER : Bound::UPPER;
    table_.store(key, score_to_hash(best, ply), raw_eval, has_best ? encode_move(best_move) : 0, 0,
                 bound);
    return best;
}

int32_t Searcher::search(int32_t alpha, int32_t beta, int32_t depth, int32_t ply, bool null_allowed,
                         bool cut_node) {
    if (depth <= 0) return quiescence(alpha, beta, ply);
    count_node();
    if (stop_) return 0;
    pv_length_[ply] = ply;
    const bool pv_node = beta - alpha > 1;

    if (insufficient_material(pos_.board.bits) || is_repetition(ply)) return 0;
    if (ply >= STRONG_MAX_PLY) return evaluate(ply);
    // No line from here can end sooner than a mate right now.
    alpha = std::max(alpha, -MATE_VALUE + ply);
    beta = std::min(beta, MATE_VALUE - ply - 1);
    if (alpha >= beta) return alpha;

    PlyState &here = stack_[ply];
    const uint64_t key = here.key;
    const uint16_t excluded = here.excluded;
    stack_[ply + 2].cutoffs = 0;
    const std::optional<HashEntry> entry = table_.probe(key);
    const uint16_t hash_move = entry ? entry->move : 0;
    if (entry && !excluded && !pv_node && entry->depth >= depth && here.fifty < 90 &&
        settles(*entry, ply, alpha, beta))
        return score_from_hash(entry->score, ply);
    // Read now: the searches below may overwrite the entry.
    const int32_t hash_depth = entry ? entry->depth : 0;
    const Bound hash_bound = entry ? entry->bound() : Bound::NONE;
    const int32_t hash_score = entry ? score_from_hash(entry->score, ply) : 0;

    // After a capture or pawn move the endgame tables know the result: a bound
    // that settles the window ends the node; in a PV line it bounds the score.
    int32_t table_floor = -INFINITE_SCORE, table_ceiling = INFINITE_SCORE;
    if (table_men_ > 0 && here.fifty == 0 && ply > 0 && !excluded && depth >= limits_.table_depth &&
        popcount(pos_.board.bits.occupied) <= table_men_) {
        TableResult result;
        if (probe_wdl(pos_, result)) {
            count_tablebase_hit();
            const int32_t wdl = static_cast<int32_t>(result);
            const int32_t drawn = limits_.table_fifty_rule ? 1 : 0;
            const int32_t score = wdl > drawn    ? TABLE_WIN - ply
                                  : wdl < -drawn ? -TABLE_WIN + ply
                                                 : 0;
            const Bound bound = wdl > drawn    ? Bound::LOWER
                                : wdl < -drawn ? Bound::UPPER
                                               : Bound::EXACT;
            if (bound == Bound::EXACT || (bound == Bound::LOWER && score >= beta) ||
                (bound == Bound::UPPER && score <= alpha)) {
                table_.store(key, score_to_hash(score, ply),
                             entry ? entry->static_eval : evaluate(ply), hash_move,
                             std::min(depth + 6, STRONG_MAX_PLY - 1), bound);
                return score;
            }
            if (pv_node && bound == Bound::LOWER) table_floor = score;
            if (pv_node && bound == Bound::UPPER) table_ceiling = score;
        }
    }

    PositionBits pb;
    analyse_position(pos_, pb, false);
    const bool checked = side_in_check(pos_, pb);
    const int32_t side = side_index(pos_.side_to_move);
    int32_t static_eval = 0, raw_eval = 0;
    if (!checked) {
        raw_eval = entry ? entry->static_eval : evaluate(ply);
        static_eval = corrected(raw_eval, ply);
    }
    here.eval = checked ? -INFINITE_SCORE : static_eval;
    const bool improving = !checked && ply >= 2 && static_eval > stack_[ply - 2].eval;
    const int32_t eval = checked ? static_eval : sharpened(static_eval, hash_score, hash_bound);

    if (pruning() && !pv_node && !checked && !excluded) {
        // Far enough above beta that a shallow search would not bring it down.
        if (depth <= 8 && eval - 80 * depth + (improving ? 40 : 0) >= beta &&
            std::abs(beta) < MATE_BOUND)
            return eval;
        // Far below alpha near the horizon: only captures could help.
        if (depth <= 2 && eval + 250 * depth <= alpha) {
            const int32_t score = quiescence(alpha, beta, ply);
            if (score <= alpha) return score;
        }
        // Passing the move still holds beta: a real move would too, unless the side
        // has only pawns left, where zugzwang is common.
        if (null_allowed && depth >= 3 && eval >= beta && has_pieces(pos_.board.bits, side) &&
            std::abs(beta) < MATE_BOUND) {
            const int32_t reduction = 3 + depth / 4 + std::min((eval - beta) / 200, 3);
            const int32_t ep_file = pos_.ep_file, ep_rank = pos_.ep_rank;
            stack_[ply + 1].key = key_after_null(pos_, key);
            stack_[ply + 1].fifty = here.fifty + 1;
            stack_[ply + 1].double_extensions = here.double_extensions;
            here.move = 0;
            here.piece = -1;
            here.quiet = false;
            net_stack_.leave_board(ply, pos_.board.bits);
            pos_.ep_file = pos_.ep_rank = -1;
            pos_.side_to_move = other(pos_.side_to_move);
            const int32_t score =
                -search(-beta, -beta + 1, depth - 1 - reduction, ply + 1, false, !cut_node);
            pos_.side_to_move = other(pos_.side_to_move);
            pos_.ep_file = ep_file;
            pos_.ep_rank = ep_rank;
            if (stop_) return 0;
            if (score >= beta) return score >= MATE_BOUND ? beta : score;
        }
        // A capture that holds a margin above beta in a shallow search would
        // very likely hold beta in the full one.
        const int32_t probe_beta = beta + 200;
        if (depth >= 5 && std::abs(beta) < MATE_BOUND &&
            !(entry && hash_depth >= depth - 3 && hash_score < probe_beta)) {
            const int32_t score = probe_captures(pb, probe_beta, depth, ply, eval);
            if (stop_) return 0;
            if (score >= probe_beta) {
                table_.store(key, score_to_hash(score, ply), raw_eval, 0, depth - 3, Bound::LOWER);
                return score;
            }
        }
    }
    // Without a move from the table, a shallower search here is cheaper than a
    // poorly ordered full one.
    if (pruning() && !hash_move && depth >= 4 && !checked) --depth;

    // Singular extension: when every other move falls well short of the table's
    // score, the table's move is the only one and gets a ply more. When even the
    // others reach beta, several moves refute and the node is cut at once; when
    // only the table's score reaches beta, another move likely refutes too and the
    // table's move gets a ply less.
    int32_t hash_move_extension = 0;
    if (pruning() && !excluded && ply > 0 && depth >= 8 && hash_move &&
        hash_bound != Bound::UPPER && hash_depth >= depth - 3 &&
        std::abs(hash_score) < MATE_BOUND) {
        const int32_t singular_beta = hash_score - 2 * depth;
        here.excluded = hash_move;
        const int32_t score =
            search(singular_beta - 1, singular_beta, (depth - 1) / 2, ply, false, cut_node);
        here.excluded = 0;
        if (stop_) return 0;
        // Far short, the table's move gets two plies, a few times on a path at most.
        if (score < singular_beta)
            hash_move_extension =
                !pv_node && score < singular_beta - 20 && here.double_extensions < 6 ? 2 : 1;
        else if (singular_beta >= beta)
            return singular_beta;
        else if (hash_score >= beta)
            hash_move_extension = -1;
    }

    // A legal move from the table is tried before the others are generated: when
    // it cuts the node off, they never are. Its search writes to the move
    // statistics that order the others: the writes are journaled and looked past.
    Move staged{};
    const bool staging = depth <= STAGING_DEPTH && hash_move && hash_move != excluded &&
                         find_legal_move(pos_, pb, code_from(hash_move), code_to(hash_move),
                                         code_promotion(hash_move), staged);
    StatJournal::Span journal(journal_, staging);
    MovePicker picker(store_, pos_, pb, MovePicker::Kind::ALL, scored_[ply].data(), hash_move,
                      hints(ply), staging ? &staged : nullptr, staging ? &journal : nullptr);
    if (picker.none()) return checked ? -MATE_VALUE + ply : 0;
    if (here.fifty >= 100) return 0;

    const int32_t original_alpha = alpha;
    int32_t best = -INFINITE_SCORE;
    Move best_move{};
    bool has_best = false;
    int32_t searched = 0;
    bool hash_move_captures = false;
    const int32_t them = 1 - side;
    while (const Move *next = picker.next()) {
        const Move &move = *next;
        const bool quiet = is_quiet(move);

        const uint16_t code = encode_move(move);
        if (code == excluded) continue;
        if (code == hash_move) hash_move_captures = move.captured != nullptr;
        // The move's history, read only where a rule below uses it.
        int32_t move_history = 0;
        bool history_read = false;
        if (pruning() && ply > 0 && best > -MATE_BOUND && !checked) {
            // Late quiet moves at shallow depth, and quiet moves that cannot
            // bring the score near alpha, unless they give check: a quiet check
            // may mate, and a mate pruned here hides the line above it.
            if (quiet && depth <= 6 &&
                ((!pv_node && searched >= 3 + depth * depth / (improving ? 1 : 2)) ||
                 eval + 100 + 100 * depth <= alpha) &&
                !gives_check(move))
                continue;
            // Quiet moves that have kept failing here and in like positions.
            if (quiet && !pv_node && depth <= 4) {
                move_history = quiet_score(move, ply);
                history_read = true;
                if (move_history < -3000 * depth) continue;
            }
            // Quiet moves whose square loses the man by exchange: more than half
            // a pawn for each ply left.
            if (quiet && depth <= 8 && static_exchange(pos_, move) < -50 * depth) continue;
            // Captures the ordering found losing, by how much they lose.
            if (move.captured && picker.score() < 0 && depth <= 4 &&
                static_exchange(pos_, move) < -100 * depth)
                continue;
        }
        // The reductions read it too, from the board before the move.
        if (quiet && !history_read && pruning() && depth >= 3 && searched >= 2 && !checked)
            move_history = quiet_score(move, ply);
        play(move, ply);
        const bool checks = king_attacked(pos_.board.bits, them);
        // A check gets a ply more unless the checking man is simply lost, which
        // the board before the move tells.
        int32_t extension = 0;
        if (checks) {
            take_back(move);
            extension = static_exchange(pos_, move) >= 0 ? 1 : 0;
            play(move, ply);
        }
        if (code == hash_move && hash_move_extension != 0) extension = hash_move_extension;
        const int32_t new_depth = depth - 1 + extension;
        if (extension == 2) ++stack_[ply + 1].double_extensions;
        int32_t score;
        if (searched == 0) {
            score = -search(-beta, -alpha, new_depth, ply + 1, true, !pv_node && !cut_node);
        } else {
            int32_t reduction = 0;
            if (pruning() && depth >= 3 && searched >= 2 && quiet && !checked && !checks) {
                reduction = reductions.r[std::min(depth, 63)][std::min(searched, 63)];
                if (pv_node) --reduction;
                if (!improving) ++reduction;
                if (cut_node) reduction += 2;
                if (hash_move_captures) ++reduction;
                // The replies have kept refuting the moves here.
                if (stack_[ply + 1].cutoffs > 3) ++reduction;
                if (code == here.killers[0] || code == here.killers[1]) --reduction;
                reduction -= move_history / 8000;
                reduction = std::clamp(reduction, 0, new_depth - 1);
            } else if (pruning() && depth >= 3 && searched >= 2 && move.captured &&
                       picker.score() < 0 && !checked && !checks) {
                reduction = std::min(1, new_depth - 1);
            }
            score = -search(-alpha - 1, -alpha, new_depth - reduction, ply + 1, true, true);
            // A reduced move that beats the best so far by a wide margin is
            // searched a ply deeper than the others.
            int32_t full_depth = new_depth;
            if (score > alpha && reduction > 0) {
                if (score > best + 50 + 2 * new_depth) ++full_depth;
                score = -search(-alpha - 1, -alpha, full_depth, ply + 1, true, !cut_node);
            }
            if (score > alpha && score < beta)
                score = -search(-beta, -alpha, full_depth, ply + 1, true, false);
        }
        take_back(move);
        if (stop_) return 0;
        ++searched;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                best_move = move;
                has_best = true;
                update_pv(ply, move);
                if (score >= beta) {
                    ++here.cutoffs;
                    if (quiet) remember_quiet(move, picker, depth, ply);
                    remember_captures(move, picker, depth);
                    break;
                }
            }
        }
    }
    // Every move was pruned: the position is no better than alpha.
    if (searched == 0) return alpha;
    if (excluded) return best;
    best = std::clamp(best, table_floor, table_ceiling);
    const Bound bound = best >= beta            ? Bound::LOWER
                        : best > original_alpha ? Bound::EXACT
                                                : Bound::UPPER;
    if (bound == Bound::UPPER && ply > 0 && stack_[ply - 1].quiet) reward_refutation(depth, ply);
    // A quiet result the bound does not contradict teaches the static score. Without
    // pawns every position would share one correction: none is kept.
    if (!checked && pos_.board.bits.type[PAWN] && (!has_best || is_quiet(best_move)) &&
        std::abs(best) < MATE_BOUND && !(bound == Bound::LOWER && best <= static_eval) &&
        !(bound == Bound::UPPER && best >= static_eval))
        data_.history.learn_correction(pos_, raw_eval, best, depth);
    table_.store(key, score_to_hash(best, ply), raw_eval, has_best ? encode_move(best_move) : 0,
                 depth, bound);
    return best;
}

int32_t Searcher::search_root(int32_t alpha, int32_t beta, int32_t depth, int32_t line) {
    int32_t best = -INFINITE_SCORE;
    pv_length_[0] = 0;
    stack_[2].cutoffs = 0;
    for (size_t i = static_cast<size_t>(line); i < root_.size(); ++i) {
        RootMove &root = root_[i];
        const Move &move = root.move;
        if (line == 0)
            reporter_.root_move_started({depth, move, static_cast<int32_t>(i) + 1, all_nodes()});
        const uint64_t nodes_before = nodes_;
        play(move, 0);
        const bool checks = king_attacked(pos_.board.bits, side_index(pos_.side_to_move));
        const int32_t new_depth = depth - 1 + (checks ? 1 : 0);
        int32_t score;
        if (i == static_cast<size_t>(line)) {
            score = -search(-beta, -alpha, new_depth, 1, true, false);
        } else {
            const int32_t reduction = pruning() && depth >= 3 &&
                                              i >= static_cast<size_t>(line) + 3 &&
                                              is_quiet(move) && !checks
                                          ? 1
                                          : 0;
            score = -search(-alpha - 1, -alpha, new_depth - reduction, 1, true, true);
            if (score > alpha && reduction > 0)
                score = -search(-alpha - 1, -alpha, new_depth, 1, true, false);
            if (score > alpha && score < beta)
                score = -search(-beta, -alpha, new_depth, 1, true, false);
        }
        take_back(move);
        root.nodes += nodes_ - nodes_before;
        if (stop_) break;
        if (score > best) best = score;
        if (score > alpha) {
            root.score = score;
            update_pv(0, move);
            root.pv.assign(pv_[0], pv_[0] + pv_length_[0]);
            // The new best line moves to the front of the lines still open.
            std::rotate(root_.begin() + line, root_.begin() + static_cast<long>(i),
                        root_.begin() + static_cast<long>(i) + 1);
            alpha = score;
            if (score >= beta) break;
        } else {
            root.score = -INFINITE_SCORE;
        }
    }
    return best;
}

void Searcher::report_line(int32_t depth, int32_t line) {
    StrongIteration it;
    it.depth = depth;
    it.seldepth = std::max(seldepth_, depth);
    it.multipv = line + 1;
    it.score = user_score(root_[line].score);
    it.nodes = all_nodes();
    it.time_ms = elapsed();
    it.nps = it.time_ms > 0 ? it.nodes * 1000 / static_cast<uint64_t>(it.time_ms) : 0;
    it.hashfull = table_.hashfull();
    it.pv = root_[line].pv;
    it.tbhits = tablebase_hits();
    reporter_.iteration_done(it);
}

void Searcher::gather_root_moves(const MoveList &legal) {
    for (const Move &move : legal) {
        bool wanted = limits_.only.empty();
        for (const Move &only : limits_.only)
            wanted = wanted || same_move(only, move);
        if (wanted) root_.push_back({move, -INFINITE_SCORE, -INFINITE_SCORE, {move}});
    }
    if (root_.empty())
        for (const Move &move : legal)
            root_.push_back({move, -INFINITE_SCORE, -INFINITE_SCORE, {move}});
}

bool Searcher::repeated_since_reset() const {
    const size_t reach =
        std::min(static_cast<size_t>(std::max(root_fifty_, 0)), history_.keys.size());
    std::vector<uint64_t> keys(history_.keys.end() - static_cast<long>(reach), history_.keys.end());
    keys.push_back(stack_[0].key);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

void Searcher::keep_table_moves() {
    if (table_men_ == 0 || popcount(pos_.board.bits.occupied) > table_men_) return;
    std::vector<TableRootMove> ranked;
    if (!rank_root_moves(pos_, root_fifty_, repeated_since_reset(), limits_.table_fifty_rule,
                         ranked))
        return;
    count_tablebase_hit();
    auto rank_of = [&ranked](const Move &move) {
        for (const TableRootMove &m : ranked)
            if (m.from_file == move.from_file && m.from_rank == move.from_rank &&
                m.to_file == move.to_file && m.to_rank == move.to_rank &&
                m.promotion == (move.is_promotion ? type_of(move.promotion) : 0))
                return m.rank;
        return std::numeric_limits<int32_t>::min();
    };
    int32_t best = std::numeric_limits<int32_t>::min();
    for (const RootMove &root : root_)
        best = std::max(best, rank_of(root.move));
    root_.erase(std::remove_if(root_.begin(), root_.end(),
                               [&](const RootMove &root) { return rank_of(root.move) < best; }),
                root_.end());
    table_root_ = true;
}

void Searcher::order_root_moves(const MoveList &legal) {
    ScoredMove *scored = scored_[0].data();
    const std::optional<HashEntry> entry = table_.probe(stack_[0].key);
    const int32_t count = std::min(legal.size(), PICKER_MOST_MOVES);
    score_moves(pos_, legal, scored, entry ? entry->move : 0, hints(0));
    std::stable_sort(root_.begin(), root_.end(), [&](const RootMove &a, const RootMove &b) {
        int32_t sa = 0, sb = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (same_move(legal[scored[i].index], a.move)) sa = scored[i].score;
            if (same_move(legal[scored[i].index], b.move)) sb = scored[i].score;
        }
        return sa > sb;
    });
}

StrongResult Searcher::no_moves(bool checked) {
    StrongIteration it;
    it.score = {checked, 0};
    reporter_.iteration_done(it);
    reporter_.search_finished({});
    StrongResult result;
    result.score = it.score;
    return result;
}

int32_t Searcher::depth_limit() const {
    int32_t limit = STRONG_MAX_PLY - 1;
    if (limits_.depth > 0) limit = std::min(limit, limits_.depth);
    if (limits_.mate > 0 && limits_.depth <= 0)
        limit = std::min<int64_t>(limit, 4 * int64_t{limits_.mate} + 2);
    return limit;
}

void Searcher::aspirate(int32_t depth, int32_t line) {
    const int32_t last = root_[line].previous;
    int32_t delta = 25;
    int32_t alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
    if (depth >= 5 && std::abs(last) < MATE_BOUND) {
        alpha = std::max(last - delta, -INFINITE_SCORE);
        beta = std::min(last + delta, INFINITE_SCORE);
    }
    while (true) {
        const int32_t score = search_root(alpha, beta, depth, line);
        if (stop_) return;
        if (score <= alpha) {
            beta = (alpha + beta) / 2;
            alpha = std::max(score - delta, -INFINITE_SCORE);
        } else if (score >= beta) {
            beta = std::min(score + delta, INFINITE_SCORE);
        } else {
            return;
        }
        delta += delta;
    }
}

void Searcher::search_lines(int32_t depth, int32_t lines) {
    for (RootMove &r : root_)
        r.previous = r.score;
    seldepth_ = 0;
    for (int32_t line = 0; line < lines && !stop_; ++line) {
        aspirate(depth, line);
        if (stop_) break;
        // Lines below this one are sorted among themselves by their scores.
        std::stable_sort(root_.begin() + line + 1, root_.end(), higher);
    }
}

void Searcher::report_lines(int32_t depth, int32_t lines, int32_t shown) {
    // A later line can come out higher than an earlier one whose window was
    // narrower: the lines are reported in the order of their scores.
    std::stable_sort(root_.begin(), root_.begin() + lines, higher);
    for (int32_t line = 0; line < shown; ++line)
        report_line(depth, line);
}

void Searcher::ponder_from_table(Choice &choice) {
    play(choice.best, 0);
    if (const std::optional<HashEntry> entry = table_.probe(stack_[1].key)) {
        PositionBits after;
        analyse_position(pos_, after, false);
        for (const Move &reply : generate_legal_moves(store_, pos_, after, nullptr))
            if (encode_move(reply) == entry->move) {
                choice.ponder = reply;
                choice.has_ponder = true;
            }
    }
    take_back(choice.best);
}

StrongResult Searcher::run() {
    start_ms_ = clock_ms();
    plan_ = plan_strong_time(limits_);
    stack_[0].key = position_key(pos_);
    node_cap_ = limits_.nodes;
    // Analysis (an endless or a mate search) runs at full strength.
    if (!limits_.infinite && limits_.mate <= 0)
        strength_ = plan_strength(engine_.strength, stack_[0].key);
    stack_[0].fifty = root_fifty_;
    net_stack_.forget_all();
    if (thread_ == 0) table_.new_search();

    PositionBits pb;
    analyse_position(pos_, pb, false);
    const MoveList legal = generate_legal_moves(store_, pos_, pb, nullptr);
    gather_root_moves(legal);
    if (root_.empty()) return no_moves(side_in_check(pos_, pb));
    table_men_ = std::min(limits_.table_men, tablebase_men());
    if (thread_ == 0) {
        reset_tablebase_hits();
        keep_table_moves();
    }
    pondering_ = poll_.poll() == PollAnswer::PONDERING;
    next_poll_ = poll_interval_;
    // A side with its king alone: a weakened search still plays its best and
    // searches in full, or the mate wanders until the fifty-move rule ends it.
    const bool lone_king = has_lone_king(pos_.board.bits);
    order_root_moves(legal);

    const int32_t shown = std::clamp(limits_.multipv, 1, static_cast<int32_t>(root_.size()));
    const int32_t lines = std::clamp(std::max(limits_.multipv, strength_.lines), 1,
                                     static_cast<int32_t>(root_.size()));
    // The lines of the last finished iteration, best first, to choose among.
    std::vector<RootMove> finished;
    const int32_t last_depth = depth_limit();
    Choice choice;
    choice.best = root_[0].move;
    int32_t stable = 0, previous_score = 0;
    if (!engine_.helpers.empty() && thread_ == 0 && !strength_.limited) start_helpers();
    for (int32_t depth = 1; depth <= last_depth && !stop_; ++depth) {
        search_lines(depth, lines);
        if (!stop_) {
            report_lines(depth, lines, shown);
            if (strength_.limited) {
                finished.assign(root_.begin(), root_.begin() + lines);
                // The budget cuts a search short only once a few iterations have ended.
                if (strength_.nodes > 0 && !lone_king && depth >= strength_.min_depth &&
                    (node_cap_ <= 0 || strength_.nodes < node_cap_))
                    node_cap_ = strength_.nodes;
            }
        }
        // An iteration cut short counts only for a new best move it proved better,
        // or when no iteration has ended.
        if (stop_ && choice.depth > 0 &&
            (same_move(root_[0].move, choice.best) || root_[0].score < choice.score))
            break;
        const bool changed = !same_move(root_[0].move, choice.best);
        follow(choice, root_[0]);
        if (stop_) break;
        choice.depth = depth;
        stable = changed ? 0 : stable + 1;
        if (limits_.mate > 0 && choice.score >= MATE_BOUND &&
            MATE_VALUE - choice.score <= 2 * int64_t{limits_.mate} - 1)
            break;
        IterationFigures figures;
        figures.pondering = pondering_;
        figures.elapsed_ms = elapsed();
        figures.depth = depth;
        figures.stable_iterations = stable;
        figures.score_drop_cp = previous_score - choice.score;
        figures.best_move_nodes = root_[0].nodes;
        figures.nodes = nodes_;
        if (stop_after_iteration(plan_, figures)) break;
        previous_score = choice.score;
    }

    if (own_team_) finish_helpers(choice);
    // Against a lone king, or with one, the best line: the mate must not wander.
    if (!finished.empty() && !lone_king) {
        std::vector<int32_t> scores;
        for (const RootMove &line : finished)
            scores.push_back(line.score);
        follow(choice, finished[static_cast<size_t>(choose_line(strength_, scores))]);
    }
    if (!choice.has_ponder) ponder_from_table(choice);
    StrongResult result;
    result.has_best = true;
    result.best = choice.best;
    result.has_ponder = choice.has_ponder;
    result.ponder = choice.ponder;
    result.score = user_score(choice.score);
    result.depth = choice.depth;
    result.nodes = all_nodes();
    reporter_.search_finished({true, choice.best, choice.has_ponder, choice.ponder});
    return result;
}

// A helper's poll: thread 0's word to stop, or the deadline passed.
class TeamPoll : public StrongPoll {
  public:
    explicit TeamPoll(StrongTeam &team) : team_(team) {}
    PollAnswer poll() override {
        return team_.should_stop() ? PollAnswer::STOP : PollAnswer::GO_ON;
    }
    uint32_t interval() const override { return 32; }

  private:
    StrongTeam &team_;
};

// A helper's reports: its best line, kept for thread 0.
class TeamReporter : public StrongReporter {
  public:
    explicit TeamReporter(StrongIteration &line) : line_(line) {}
    void iteration_done(const StrongIteration &it) override {
        if (it.multipv == 1) line_ = it;
    }

  private:
    StrongIteration &line_;
};

void Searcher::start_helpers() {
    const size_t helpers = engine_.helpers.size();
    own_team_ = std::make_unique<StrongTeam>(helpers + 1);
    team_ = own_team_.get();
    share_deadline();
    // The helpers search until told to stop, thread 0 keeping the clock; each
    // thread stops at the node limit, which counts all.
    helper_limits_ = limits_;
    helper_limits_.infinite = true;
    if (table_root_) {
        helper_limits_.only.clear();
        for (const RootMove &root : root_)
            helper_limits_.only.push_back(root.move);
    }
    for (size_t i = 0; i < helpers; ++i) {
        helper_boards_.push_back(std::make_unique<Position>());
        copy_position(pos_, *helper_boards_.back());
    }
    engine_.pool.start([this](size_t i) {
        StrongTeam &team = *team_;
        // A helper that wakes after the end (many threads on few processors) has
        // nothing to add.
        if (team.should_stop()) return;
        TeamReporter reporter(team.line(i + 1));
        TeamPoll poll(team);
        const auto helper =
            std::make_unique<Searcher>(engine_, *engine_.helpers[i], *helper_boards_[i], history_,
                                       helper_limits_, reporter, poll, &team, i + 1);
        helper->run();
        team.publish_nodes(i + 1, helper->nodes());
    });
}

// The move of this board that is the same as a move found on another.
std::optional<Move> same_on_board(MoveStore &store, Position &pos, const Move &move) {
    for (const Move &m : generate_legal_moves(store, pos, nullptr))
        if (same_move(m, move)) return m;
    return std::nullopt;
}

void Searcher::finish_helpers(Choice &choice) {
    team_->stop();
    engine_.pool.wait();
    // Several lines are shown as thread 0 found them, and its best line is the first.
    if (limits_.multipv > 1) return;
    const size_t helper = team_->better_helper(choice.depth, user_score(choice.score));
    if (helper == 0) return;
    StrongIteration line = team_->line(helper);
    const std::optional<Move> move = same_on_board(store_, pos_, line.pv[0]);
    if (!move) return;
    choice.best = *move;
    choice.score = line.score.mate ? (line.score.value > 0 ? MATE_VALUE + 1 - 2 * line.score.value
                                                           : -MATE_VALUE - 2 * line.score.value)
                                   : line.score.value;
    choice.depth = line.depth;
    choice.has_ponder = false;
    if (line.pv.size() > 1) {
        play(choice.best, 0);
        if (const std::optional<Move> reply = same_on_board(store_, pos_, line.pv[1])) {
            choice.ponder = *reply;
            choice.has_ponder = true;
        }
        take_back(choice.best);
    }
    // The line played is the last one shown.
    line.nodes = all_nodes();
    line.time_ms = elapsed();
    line.nps = line.time_ms > 0 ? line.nodes * 1000 / static_cast<uint64_t>(line.time_ms) : 0;
    line.hashfull = table_.hashfull();
    reporter_.iteration_done(line);
}

// A board the search cannot describe: the first legal move, searched no further.
StrongResult plain_result(MoveStore &store, Position &pos, StrongReporter &reporter) {
    StrongResult result;
    const MoveList legal = generate_legal_moves(store, pos, nullptr);
    StrongIteration it;
    if (!legal.empty()) {
        result.has_best = true;
        result.best = legal.front();
        it.depth = 1;
        it.pv = {legal.front()};
    }
    reporter.iteration_done(it);
    reporter.search_finished({result.has_best, result.best, false, Move{}});
    return result;
}

} // namespace

void StrongEngine::new_game() {
    hash.clear();
    main.clear();
    for (const std::unique_ptr<StrongThreadData> &data : helpers)
        data->clear();
}

void StrongEngine::set_threads(int32_t count) {
    const size_t helper_count = static_cast<size_t>(std::clamp(count, 1, STRONG_MAX_THREADS) - 1);
    if (helper_count == helpers.size()) return;
    pool.resize(0);
    helpers.resize(helper_count);
    for (std::unique_ptr<StrongThreadData> &data : helpers)
        if (!data) data = std::make_unique<StrongThreadData>();
    pool.resize(helper_count);
}

void StrongThreadData::clear() {
    history.clear();
}

StrongResult strong_search(StrongEngine &engine, Position &pos, const GameHistory &history,
                           const StrongLimits &limits, StrongReporter &reporter, StrongPoll &poll) {
    if (!sound_board(pos)) return plain_result(engine.main.move_store, pos, reporter);
    // The searcher's arrays by ply are large: they live on the heap, so that a deep
    // search needs little of the thread's stack.
    const auto searcher =
        std::make_unique<Searcher>(engine, engine.main, pos, history, limits, reporter, poll);
    return searcher->run();
}
