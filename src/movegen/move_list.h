#pragma once

#include <cstdint>
#include <memory>

#include "board/move.h"
#include "movegen/move_count.h"

// The room move lists take their moves from, which grows and shrinks with the
// search so that no node allocates. Whoever lists moves owns one and hands it to
// the generators, so two searches with a store each share nothing. Its arrays
// are left uninitialised: pages never reached take no memory.
class MoveStore {
  public:
    MoveStore();
    MoveStore(const MoveStore &) = delete;
    MoveStore &operator=(const MoveStore &) = delete;

    // More than one side's legal moves in any placement of pieces: on each target
    // square at most 17 moves along the eight lines (promotions counted four
    // times) and 8 knight jumps, plus four castlings.
    static constexpr int32_t MOST_MOVES = 2048;
    // Where a generator may sort one side's moves before they go on a list:
    // room for 2 * MOST_MOVES.
    Move *ordering_room() { return ordering_.get(); }

  private:
    friend class MoveList;
    std::unique_ptr<Move[]> moves_;
    int32_t top_ = 0;
    int32_t live_lists_ = 0;
    std::unique_ptr<Move[]> ordering_;
};

// A list of moves kept in a store. Lists are meant to live like local
// variables: a list made later is given up before one made earlier. A list
// cannot be copied; its moves stay in place until it is given up.
class MoveList {
  public:
    MoveList(const MoveList &) = delete;
    MoveList &operator=(const MoveList &) = delete;
    MoveList(MoveList &&other) noexcept;
    MoveList &operator=(MoveList &&) = delete;
    ~MoveList();

    const Move *begin() const { return store_->moves_.get() + first_; }
    const Move *end() const { return store_->moves_.get() + last_; }
    int32_t size() const { return last_ - first_; }
    bool empty() const { return first_ == last_; }
    const Move &operator[](int32_t i) const { return *(begin() + i); }
    const Move &front() const { return *begin(); }
    const Move &back() const { return *(end() - 1); }

    // Adds a move behind the last one; only while this is the newest list.
    void push_back(const Move &move);
    // Adds the moves from first to last behind the last one; the same.
    void append(const Move *first, const Move *last);
    // Turns the order of the moves around.
    void reverse();
    // Opens an empty list at the top of the store.
    static MoveList open(MoveStore &store);

  private:
    MoveList(MoveStore &store, int32_t first, int32_t last);
    MoveStore *store_;
    int32_t first_, last_;
    bool owns_;
};

// The legal moves of one piece of the position, in its generator's order,
// judged against the king of its own colour whoever is to move.
MoveList generate_piece_moves(MoveStore &store, Position &pos, const Piece *piece);

// Every legal move of the side to move in search order: captures, promotions and
// a quiet move equal to the preferred one go to the front (the last such move
// generated stands first); all other moves follow in board order.
MoveList generate_legal_moves(MoveStore &store, Position &pos, const Move *preferred);

// The same with the masks of the position already worked out.
MoveList generate_legal_moves(MoveStore &store, Position &pos, const PositionBits &pb,
                              const Move *preferred);

// Only the moves of generate_legal_moves(pos, nullptr) that take a piece, in the
// same order.
MoveList generate_captures(MoveStore &store, Position &pos, const PositionBits &pb);

// The same with both sides' attacks already found (see evaluate).
MoveList generate_captures(MoveStore &store, Position &pos, const PositionBits &pb,
                           const SideAttacks attacks[2]);

// Whether the side to move has the legal move from one square to another,
// promoting to the type given (0: no promotion); if so it goes to out, exactly
// as generate_legal_moves would list it. Only the mover's moves are generated.
bool find_legal_move(Position &pos, const PositionBits &pb, int32_t from, int32_t to,
                     PieceCode promotion, Move &out);

// Every legal move of the side to move in generation order, with no ordering.
MoveList generate_unordered_moves(MoveStore &store, Position &pos, const PositionBits &pb);

// Where the masks cannot be trusted, the generators play each move on pos and
// take it back.
